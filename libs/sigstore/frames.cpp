// Frame data: the frame-data block (140) with its frame records (145), the write
// buffers with their decimation and the event-code rule, the read window, the copy-out
// calls and the in-place overwrite of one event code.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "biofile.h"
#include "platform/cpuchoice.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace sigstore {
namespace {

using plat::ByteReader;
using plat::ByteWriter;

constexpr size_t kSlackSamples = 512;  // 1024 bytes behind every buffer
constexpr int kEventQueue = 1024;

// The first frame record: item 8 points at the head while this handle writes the frames.
int64_t FirstRecord(const SectionRecord& s) { return int64_t(uint32_t(s.wave[8])) + (s.framesCreated ? 32 : 0); }
int64_t RecordedFrames(const SectionRecord& s) { return s.framesCreated ? std::max(s.wave[4], s.framesWritten) : s.wave[4]; }


void FreeBuffers(BioFile& f, SectionRecord& s) {
  auto& records = FrameRecords(f, s);
  if (records.made())
    for (ChannelRecord& c : records) std::vector<int16_t>().swap(c.buffer);
  std::vector<uint8_t>().swap(s.readRecords);
  s.readLayout.clear();
  s.slotsLoaded = 0;
  s.haveBuffers = s.readBuffers = false;
}

// Samples of one channel in one frame.
int64_t FrameSamples(const SectionRecord& s, const ChannelRecord& c) { return int64_t(c.Rate()) * s.wave[3]; }

// The frame layout of a section is usable when its record size is what its frame
// sizes add up to and a frame lasts at least a second.
bool LayoutValid(BioFile& f, SectionRecord& s) {
  return s.wave[3] > 0 && s.wave[5] >= 24 && uint32_t(s.wave[5]) <= kMaxFrameRecord &&
         FrameRecordSize(f, s) == s.wave[5];
}

// A write set holds each channel's frames; a read set holds the window's frame records.
bool MakeBuffers(BioFile& f, SectionRecord& s, int64_t frames, bool read) {
  FreeBuffers(f, s);
  const int n = FrameRecordCount(f, s);
  auto& records = FrameRecords(f, s);
  try {
    if (read) {
      const int64_t size = FrameRecordSize(f, s);
      if (size > kMaxFrameRecord || frames > int64_t(SIZE_MAX / 2) / size) return false;
      s.readRecords.resize(size_t(size * frames));
    } else {
      for (int i = 0; i < n; ++i) {
        int64_t samples = FrameSamples(s, records[i]) * frames;
        if (samples > 0) records[i].buffer.assign(size_t(samples) + kSlackSamples, 0);
      }
    }
  } catch (const std::bad_alloc&) {
    FreeBuffers(f, s);
    return false;
  }
  s.haveBuffers = true;
  s.readBuffers = read;
  return true;
}

// The write-side channel of a point call: a buffer of the write set and a rate.
ChannelRecord* WriteChannel(BioFile& f, SectionRecord& s, int32_t channel, int32_t slot, int32_t frames) {
  if (channel < 0 || channel >= FrameRecordCount(f, s) || !s.haveBuffers || s.readBuffers) return nullptr;
  ChannelRecord& c = FrameRecords(f, s)[channel];
  if (c.Rate() == 0 || c.buffer.empty()) return nullptr;
  // Slots outside the buffer are refused rather than written past it.
  if (slot < 0 || frames < 0 || int64_t(slot) + frames > int64_t(f.framesPerBuffer)) return nullptr;
  return &c;
}

int16_t SourceSample(const uint8_t* base, int64_t byteOffset) {
  int16_t v;
  std::memcpy(&v, base + byteOffset, 2);
  return v;
}

int32_t PointWave(HBIOFILE handle, int32_t ratio, int32_t slot, int32_t frames, int32_t channel, int32_t stride,
                  const int16_t* samples, int kind) {
  SectionRef r = LockLastSection(handle);
  if (!r || !samples) return 0;
  SectionRecord& s = *r.s;
  ChannelRecord* c = WriteChannel(*r.f, s, channel, slot, frames);
  if (!c) return 0;
  if (kind == 0) ratio = std::max(1, s.wave[21] / c->Rate());
  else if (kind == 2) ratio = c->item[15] == 0 ? 1 : std::max(1, c->item[15] / c->Rate());
  else ratio = 1;
  const int64_t perFrame = FrameSamples(s, *c);
  const int64_t count = perFrame * frames;
  int16_t* out = c->buffer.data() + perFrame * slot;
  const auto* src = reinterpret_cast<const uint8_t*>(samples);
  const int64_t step = int64_t(stride) * ratio;
  for (int64_t k = 0; k < count; ++k) out[k] = SourceSample(src, k * step);
  return uint16_t(frames);
}

bool ReadReady(BioFile& f, SectionRecord& s) { return s.haveBuffers && s.readBuffers && LayoutValid(f, s); }

// The section of a frame read, locked: empty without a handle, a section or buffers to read into.
SectionRef LockReadySection(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  return r && ReadReady(*r.f, *r.s) ? r : SectionRef{};
}

// Starts a read of the window: slots [0, valid) will hold frames base to base + valid - 1,
// none of them taken from the file yet, in the section's layout as it is now. False when the
// records do not fit in memory.
bool BeginRead(const BioFile& f, SectionRecord& s, int64_t base, int64_t valid) {
  const size_t size = size_t(s.wave[5]);
  const int n = FrameRecordCount(f, s);
  const auto& records = FrameRecords(f, std::as_const(s));
  try {
    if (s.readRecords.size() < size * size_t(s.bufferFrames)) s.readRecords.resize(size * size_t(s.bufferFrames));
    s.readLayout.resize(size_t(n));
  } catch (const std::exception&) {
    return false;
  }
  int64_t at = 24;
  for (int i = 0; i < n; ++i) {
    const int64_t per = FrameSamples(s, records[i]);
    s.readLayout[size_t(i)] = {at, per};
    at += per * 2;
  }
  s.readLayoutChanges = records.changes();
  s.readLayoutFrameLength = s.wave[3];
  s.readLayoutElements = f.elementFile();
  s.readBase = base;
  s.readTotal = RecordedFrames(s);
  s.readRecordSize = int32_t(size);
  s.framesRead = int32_t(valid);
  s.slotsLoaded = 0;
  return true;
}

// Makes slots up to `slots` hold their frames. The frames lie one after the other in the
// file, so they are read in one run; frames outside the recorded ones (before the start,
// past the end, a short read) are silence.
void LoadSlots(BioFile& f, SectionRecord& s, int64_t slots) {
  slots = std::min<int64_t>(slots, std::min(s.framesRead, s.bufferFrames));
  if (slots <= s.slotsLoaded) return;
  const int64_t size = s.readRecordSize;
  uint8_t* records = s.readRecords.data();
  const int64_t from = s.slotsLoaded;
  const int64_t lo = std::clamp<int64_t>(-s.readBase, from, slots);
  const int64_t hi = std::clamp<int64_t>(s.readTotal - s.readBase, lo, slots);
  int64_t got = 0;
  if (hi > lo) {
    got = f.file.ReadUpTo(FirstRecord(s) + (s.readBase + lo) * size, records + lo * size, size_t((hi - lo) * size));
    got = std::max<int64_t>(got, 0);
  }
  std::memset(records + from * size, 0, size_t((lo - from) * size));
  std::memset(records + lo * size + got, 0, size_t((slots - lo) * size - got));
  s.slotsLoaded = int32_t(slots);
}

// Where channel's samples start in a frame record of the window (bytes), -1 when the window
// cannot hand them out: its layout is the one it was read with, as long as every record
// still has its frame size then; otherwise the section's layout now, if the record size is
// still the window's.
int64_t PlaceInWindow(const BioFile& f, const SectionRecord& s, int32_t channel) {
  const int n = FrameRecordCount(f, s);
  const auto& records = FrameRecords(f, s);
  bool same = s.readLayout.size() == size_t(n);
  // Records untouched since the window was read still have the sizes it was read with.
  if (same && records.changes() == s.readLayoutChanges && s.wave[3] == s.readLayoutFrameLength &&
      f.elementFile() == s.readLayoutElements)
    return s.readLayout[size_t(channel)].at;
  for (int i = 0; i < n && same; ++i) same = s.readLayout[size_t(i)].samples == FrameSamples(s, records[i]);
  if (same) return s.readLayout[size_t(channel)].at;
  if (FrameRecordSize(f, s) != s.readRecordSize && s.framesRead > 0) return -1;
  int64_t at = 24;
  for (int i = 0; i < channel; ++i) at += FrameSamples(s, records[i]) * 2;
  return at;
}

// Copies `runs` runs of `bytes` bytes each, one every `stride` bytes from `from`, one after
// the other into out: a channel's share of each frame record of the window, in the build for
// every processor and in one for processors with AVX2 (chosen at run time); both copy the
// same bytes.
void PlainRuns(uint8_t* out, const uint8_t* from, int64_t stride, int64_t bytes, int64_t runs) {
  for (int64_t r = 0; r < runs; ++r, out += bytes, from += stride) std::memcpy(out, from, size_t(bytes));
}

#if defined(__x86_64__) || defined(_M_X64)
// A run of 32 bytes or more goes in 32-byte moves, its last one ending at the run's end (it may
// overlap the one before); shorter runs go through the plain copy.
__attribute__((target("avx2"))) void WideRuns(uint8_t* out, const uint8_t* from, int64_t stride, int64_t bytes,
                                              int64_t runs) {
  if (bytes < 32) return PlainRuns(out, from, stride, bytes, runs);
  for (int64_t r = 0; r < runs; ++r, out += bytes, from += stride) {
    int64_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 32));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), b);
    }
    if (i + 32 <= bytes) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
      i += 32;
    }
    if (i < bytes)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + bytes - 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + bytes - 32)));
  }
}
#endif

using Wide = plat::ProcessorChoice<struct WideRunsBuild, plat::ProcessorHasAvx2>;

void CopyRuns(uint8_t* out, const uint8_t* from, int64_t stride, int64_t bytes, int64_t runs) {
#if defined(__x86_64__) || defined(_M_X64)
  if (Wide::On()) return WideRuns(out, from, stride, bytes, runs);
#endif
  PlainRuns(out, from, stride, bytes, runs);
}

// Copies seconds x rate samples of a channel from the window, starting `from` seconds
// into its slots; what lies outside the frames read is silence.
int32_t CopyOut(BioFile& f, SectionRecord& s, int32_t channel, int16_t* out, int64_t from, int64_t seconds) {
  if (!out || channel < 0 || channel >= FrameRecordCount(f, s) || !s.haveBuffers || !s.readBuffers) return 0;
  const ChannelRecord& c = FrameRecords(std::as_const(f), std::as_const(s))[channel];
  if (c.Rate() == 0 || seconds <= 0) return 0;
  const int64_t at = PlaceInWindow(f, s, channel);
  if (at < 0) return 0;
  const int64_t count = seconds * c.Rate();
  if (count > INT32_MAX) return 0;
  const int64_t per = FrameSamples(s, c);
  const int64_t start = from * c.Rate();
  const int64_t valid = per * std::min(s.framesRead, s.bufferFrames);
  const int64_t lo = std::clamp<int64_t>(-start, 0, count);          // outputs before the window
  const int64_t hi = std::clamp<int64_t>(valid - start, lo, count);  // outputs inside it
  std::fill_n(out, size_t(lo), int16_t(0));
  if (hi > lo) {
    LoadSlots(f, s, (start + hi - 1) / per + 1);
    const uint8_t* records = s.readRecords.data() + at;
    const int64_t size = s.readRecordSize;
    // Only the first run may start inside a frame and only the last one end inside it; every
    // run between is a whole frame's share.
    int64_t slot = (start + lo) / per, within = (start + lo) % per, k = lo;
    if (within > 0) {
      const int64_t n = std::min(per - within, hi - k);
      std::memcpy(out + k, records + slot * size + within * 2, size_t(n) * 2);
      k += n, ++slot;
    }
    if (const int64_t whole = (hi - k) / per; whole > 0) {
      CopyRuns(reinterpret_cast<uint8_t*>(out + k), records + slot * size, size, per * 2, whole);
      k += whole * per, slot += whole;
    }
    if (k < hi) std::memcpy(out + k, records + slot * size, size_t(hi - k) * 2);
    if ((f.order() == plat::ByteOrder::Big) != (std::endian::native == std::endian::big))
      for (int64_t q = lo; q < hi; ++q) out[q] = int16_t(uint16_t(out[q]) << 8 | uint16_t(out[q]) >> 8);
  }
  std::fill_n(out + hi, size_t(count - hi), int16_t(0));
  return int32_t(count);
}

void WriteFrameHead(BioFile& f, SectionRecord& s) {
  uint8_t head[32];
  ByteWriter w(head, sizeof head, f.order());
  w.U32(uint32_t(int64_t(s.wave[5]) * s.framesWritten + 32)), w.U32(PSGBLK_FRAMEDATA), w.U32(0), w.U32(0);
  w.I32(s.wave[3]), w.I32(s.wave[5]), w.I32(s.framesWritten), w.U32(0);
  f.file.WriteAt(uint32_t(s.wave[8]), head, sizeof head);
}

// Where the read position lies within its frame (wave[3] > 0), in 64 bits: a frame length
// near the 32-bit limit read from a file would overflow the sum of the two.
int64_t PageStart(const SectionRecord& s) {
  const int64_t len = s.wave[3];
  return ((int64_t(s.readPosition) % len) + len) % len;
}

}  // namespace

bool FindFrameData(BioFile& f, int section, FrameData& d) {
  uint8_t head[32];
  d = FrameData();
  d.at = FindBlock(f, section, PSGBLK_FRAMEDATA, 0, sizeof head, head, nullptr);
  if (!d.at) return false;
  ByteReader rd(head, sizeof head, f.order());
  d.length = rd.U32();
  rd.Skip(12);
  d.frameLength = rd.I32(), d.recordSize = rd.I32(), d.written = rd.I32();
  const int64_t end = int64_t(d.at) + d.length;
  const int64_t size = f.file.Size();
  d.cutShort = size >= 0 && end > size;
  if (d.recordSize > 0) d.held = std::max<int64_t>(0, (std::min(end, SectionEnd(f, section)) - d.at - 32) / d.recordSize);
  return true;
}

int32_t BoundByFramesHeld(BioFile& f, int section, const SectionRecord& s, int32_t total) {
  FrameData d;
  if (s.wave[8] <= 0 || s.framesCreated || !FindFrameData(f, section, d) || d.recordSize != s.wave[5]) return total;
  return int32_t(std::min<int64_t>(total, d.held));
}

bool CutShort(BioFile& f) {
  if (f.cutShort) return true;
  for (int k = 0; k < f.sectionCount(); ++k) {
    FrameData d;
    if (FindFrameData(f, k, d) && d.cutShort) return true;
  }
  return false;
}

}  // namespace sigstore

using namespace sigstore;

extern "C" {

int32_t WINAPI PSGFILECreateFrameBuf(HBIOFILE handle, int32_t frames) {
  SectionRef r = LockLastSection(handle);
  if (!r) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  if (uint16_t(frames) != 0) f.framesPerBuffer = uint16_t(frames);
  const int64_t size = FrameRecordSize(f, s);
  if (s.wave[3] <= 0 || size > kMaxFrameRecord) return 0;
  if (!MakeBuffers(f, s, f.framesPerBuffer, false)) return 0;
  s.framesWritten = 0;
  s.wave[5] = int32_t(size);
  const uint32_t at = f.writeOffset;
  uint8_t head[32];
  ByteWriter w(head, sizeof head, f.order());
  w.U32(32), w.U32(PSGBLK_FRAMEDATA), w.U32(0), w.U32(0), w.I32(s.wave[3]), w.I32(s.wave[5]), w.U32(0), w.U32(0);
  if (!AppendBlock(f, head, sizeof head)) return 0;
  s.wave[8] = int32_t(at);
  s.framesCreated = true;
  return s.wave[5];
}

int32_t WINAPI PSGFILESetFramePointWave(HBIOFILE handle, int32_t slot, int32_t frames, int32_t channel, int32_t stride,
                                        const int16_t* samples) {
  return PointWave(handle, 0, slot, frames, channel, stride, samples, 0);
}

int32_t WINAPI PSGFILESetFramePointWaveEx(HBIOFILE handle, int32_t kind, int32_t slot, int32_t frames,
                                          int32_t channel, int32_t stride, const int16_t* samples) {
  return PointWave(handle, 0, slot, frames, channel, stride, samples, kind == 0 || kind == 2 ? kind : 1);
}

int32_t WINAPI PSGFILESetFramePointEvent(HBIOFILE handle, int32_t slot, int32_t frames, int32_t channel,
                                         int32_t stride, int32_t step, const int16_t* samples) {
  SectionRef r = LockLastSection(handle);
  if (!r || !samples) return 0;
  SectionRecord& s = *r.s;
  ChannelRecord* c = WriteChannel(*r.f, s, channel, slot, frames);
  if (!c) return 0;
  const int64_t perSource = std::max<int64_t>(1, int64_t(step) * s.wave[21] / c->Rate());
  const int64_t perFrame = FrameSamples(s, *c);
  const int64_t count = perFrame * frames;
  int16_t* out = c->buffer.data() + perFrame * slot;
  const auto* src = reinterpret_cast<const uint8_t*>(samples);
  // A queue keeps every code of a short burst, so decimation loses none of them.
  int16_t queue[kEventQueue];
  int head = 0, size = 0;
  int64_t source = 0;
  for (int64_t k = 0; k < count; ++k) {
    for (int64_t j = 0; j < perSource; ++j, ++source) {
      int16_t v = SourceSample(src, source * stride);
      if (v != 0 && size < kEventQueue) queue[(head + size++) % kEventQueue] = v;
    }
    if (size > 0) {
      out[k] = queue[head];
      head = (head + 1) % kEventQueue;
      --size;
    } else {
      out[k] = 0;
    }
  }
  return uint16_t(frames);
}

int32_t WINAPI PSGFILESaveFrameWave(HBIOFILE handle, int32_t frames) {
  SectionRef r = LockLastSection(handle);
  if (!r) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  if (!s.haveBuffers || s.readBuffers || frames <= 0 || uint32_t(frames) > f.framesPerBuffer || s.wave[8] == 0 ||
      !LayoutValid(f, s))
    return 0;
  const uint32_t size = uint32_t(s.wave[5]);
  std::vector<uint8_t> record;
  try {
    record.resize(size + 64);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const int n = FrameRecordCount(f, s);
  auto& records = FrameRecords(f, s);
  int64_t seconds = int64_t(s.wave[13]) * 3600 + int64_t(s.wave[14]) * 60 + s.wave[15] +
                    int64_t(s.framesWritten) * s.wave[3];
  bool last = false;
  for (int k = 0; k < frames; ++k) {
    // The clock wraps at midnight however many days the recording runs.
    const int64_t clock = seconds % 86400;
    ByteWriter w(record.data(), size, f.order());
    w.U32(size), w.U32(PSGBLK_FRAME), w.U32(uint32_t(s.framesWritten + 1)), w.U32(0);
    w.U16(uint16_t(clock / 3600)), w.U16(uint16_t(clock % 3600 / 60)), w.U16(uint16_t(clock % 60)), w.U16(0);
    for (int i = 0; i < n; ++i) {
      const ChannelRecord& c = records[i];
      const int64_t per = FrameSamples(s, c);
      const int16_t* in = c.buffer.data() + per * k;
      for (int64_t j = 0; j < per; ++j) w.I16(in[j]);
    }
    last = AppendBlock(f, record.data(), size);
    if (last) ++s.framesWritten;
    seconds += s.wave[3];
  }
  WriteFrameHead(f, s);
  return last ? uint16_t(frames) : 0;
}

int32_t WINAPI PSGFILEReadFrameInfo(HBIOFILE handle, int32_t section) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  FrameData d;
  if (!FindFrameData(*r.f, section, d)) return 0;
  if (d.frameLength <= 0 || d.recordSize < 24 || uint32_t(d.recordSize) > kMaxFrameRecord) return 0;
  SectionRecord& s = *r.s;
  const int32_t oldLength = s.wave[3];
  s.wave[3] = d.frameLength;
  // Once the channels are known, the stored record size must be what they add up to.
  if (s.channelsRead && FrameRecordSize(*r.f, s) != d.recordSize) {
    s.wave[3] = oldLength;
    return 0;
  }
  s.wave[5] = d.recordSize;
  // No more frames than the block holds inside the file.
  s.wave[4] = int32_t(std::clamp<int64_t>(d.written, 0, d.held));
  s.wave[8] = int32_t(d.at + 32);
  s.framesCreated = false;
  return 1;
}

int32_t WINAPI PSGFILECreateReadFrameBuf(HBIOFILE handle, int32_t section, int32_t seconds) {
  SectionRef r = LockSection(handle, section);
  if (!r) return 0;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  FreeBuffers(f, s);
  s.firstFrame = s.endFrame = s.framesRead = 0;
  if (s.wave[3] <= 0) return 0;
  if (seconds < 0) seconds = 0;
  const int64_t frames = std::max<int64_t>(seconds, 2 * int64_t(s.wave[3])) / s.wave[3] + 2;
  if (frames > INT32_MAX || !MakeBuffers(f, s, frames, true)) return 0;
  s.bufferFrames = int32_t(frames);
  f.framesPerBuffer = uint32_t(frames);
  s.window = seconds;
  return 0;
}

int32_t WINAPI PSGFILEReadFrameWave(HBIOFILE handle, int32_t section, int32_t seconds) {
  SectionRef r = LockReadySection(handle, section);
  if (!r) return -1;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  const int64_t len = s.wave[3];
  // A position before the start reads silence for the frames before frame 0.
  const int64_t first = seconds >= 0 ? seconds / len : -((-int64_t(seconds) + len - 1) / len);
  if (!BeginRead(f, s, first, s.bufferFrames)) return -1;
  s.readPosition = seconds >= 0 ? seconds : int32_t(seconds - first * len);
  s.firstFrame = int32_t(first);
  s.endFrame = int32_t(first + s.bufferFrames);
  // The frames the window covers are read now; the buffers' further frames when a copy asks for them.
  LoadSlots(f, s, (s.readPosition % len + s.window + len - 1) / len);
  return int32_t(int64_t(s.framesRead) * s.wave[5] / 2);
}

int32_t WINAPI PSGFILEReadFrameWaveEx(HBIOFILE handle, int32_t section, int32_t seconds, int32_t span) {
  SectionRef r = LockReadySection(handle, section);
  if (!r) return -1;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  const int64_t len = s.wave[3];
  int64_t zeros = 0, first, end;
  if (!f.elementFile() && seconds < 0) {
    zeros = std::min<int64_t>(-(int64_t(seconds) / len), s.bufferFrames);
    first = 0;
    end = std::max<int64_t>((int64_t(seconds) + len + span - 1) / len, 1);
  } else {
    first = (f.elementFile() ? int64_t(uint32_t(seconds)) : seconds) / len;
    end = std::max(first + (int64_t(span) + len - 1) / len, first + 1);
  }
  const int64_t count = std::clamp<int64_t>(end - first, 0, s.bufferFrames - zeros);
  // The frames of silence take the slots before frame `first`.
  if (!BeginRead(f, s, first - zeros, zeros + count)) return -1;
  s.readPosition = !f.elementFile() && seconds < 0 ? 0 : seconds;
  s.firstFrame = int32_t(first);
  s.endFrame = int32_t(end);
  LoadSlots(f, s, s.framesRead);
  return int32_t(int64_t(s.framesRead) * s.wave[5] / 2);
}

int32_t WINAPI PSGFILEGetFrameWave(HBIOFILE handle, int32_t section, int32_t channel, int16_t* out) {
  SectionRef r = LockSection(handle, section);
  if (!r || r.s->wave[3] <= 0) return 0;
  SectionRecord& s = *r.s;
  return CopyOut(*r.f, s, channel, out, PageStart(s), s.window);
}

int32_t WINAPI PSGFILEGetFrameWaveEx(HBIOFILE handle, int32_t section, int32_t channel, int16_t* out, int32_t offset,
                                     int32_t seconds) {
  SectionRef r = LockSection(handle, section);
  if (!r || r.s->wave[3] <= 0) return 0;
  SectionRecord& s = *r.s;
  return CopyOut(*r.f, s, channel, out, int64_t(offset) + PageStart(s), seconds);
}

int32_t WINAPI PSGFILEChangeEventData(HBIOFILE handle, int32_t section, int32_t code, int32_t channel, int32_t frame,
                                      int32_t sample) {
  SectionRef r = LockSection(handle, section);
  if (!r || section >= r.f->sectionCount() || r.f->readOnly) return -1;
  BioFile& f = *r.f;
  SectionRecord& s = *r.s;
  if (channel < 0 || channel >= FrameRecordCount(f, s) || !LayoutValid(f, s) || s.wave[8] <= 0) return -1;
  auto& records = FrameRecords(f, s);
  const int64_t per = FrameSamples(s, records[channel]);
  // Only a sample of a recorded frame is overwritten.
  const int64_t frames = RecordedFrames(s);
  if (frame < 0 || frame >= frames || sample < 0 || sample >= per) return -1;
  int64_t offset = FirstRecord(s) + int64_t(frame) * s.wave[5] + 24;
  for (int i = 0; i < channel; ++i) offset += FrameSamples(s, records[i]) * 2;
  offset += int64_t(sample) * 2;
  if (offset > INT32_MAX) return -1;
  uint8_t v[2];
  plat::Store16(v, uint16_t(code), f.order());
  if (!f.file.WriteAt(offset, v, 2)) return -1;
  return int32_t(offset);
}

}  // extern "C"

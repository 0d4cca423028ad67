// The recording reader interface: record, section and signal items, texts, and the
// read window that turns a position in seconds into one page per signal.
#include <string>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "libs/exchanger/recordfile.h"
#include "platform/mbcs.h"

namespace exchanger {

namespace {

int SectionCount(const RecordFile& f) { return std::min<int>(f.info[RECFILEINFO_SECTIONS], RECFILE_SECTIONS); }

// A section that exists in the file (for reading).
Section* ReadableSection(RecordFile& f, int32_t section) {
  uint16_t s = uint16_t(section);
  return s < SectionCount(f) ? &f.sections[s] : nullptr;
}

// Any of the four sections (the set calls describe sections not written yet).
Section* AnySection(RecordFile& f, int32_t section) {
  uint16_t s = uint16_t(section);
  return s < RECFILE_SECTIONS ? &f.sections[s] : nullptr;
}

Signal* SignalOf(Section& s, int32_t signal) {
  uint16_t i = uint16_t(signal);
  return i < s.signalCount && i < RECFILE_SIGNALS ? &s.signals[i] : nullptr;
}

// A signal of a section in the file of a live handle (for reading).
Signal* ReadableSignal(HRECORDFILE h, int32_t section, int32_t signal) {
  RecordFile* f = Live(h);
  Section* s = f ? ReadableSection(*f, section) : nullptr;
  return s ? SignalOf(*s, signal) : nullptr;
}

// RECCHINFO as data: one row per item, its field and whether it is read and stored.
struct ChItem {
  uint16_t item;
  int32_t Signal::*wide;
  uint16_t Signal::*narrow;
  bool get;
};
const ChItem kChItems[] = {
    {RECCHINFO_USER1, &Signal::user1, nullptr, true},
    {RECCHINFO_NUMBER, nullptr, &Signal::number, true},
    {RECCHINFO_TYPE, nullptr, &Signal::type, true},
    {RECCHINFO_RATE, &Signal::rate, nullptr, true},
    {RECCHINFO_SOURCERATE, &Signal::sourceRate, nullptr, false},
    {RECCHINFO_PHYSSPAN, &Signal::physSpan, nullptr, true},
    {RECCHINFO_DIGSPAN, &Signal::digSpan, nullptr, true},
    {RECCHINFO_PHYSOFFSET, &Signal::physOffset, nullptr, true},
    {RECCHINFO_DIGCENTRE, &Signal::digCentre, nullptr, true},
    {RECCHINFO_USER11, &Signal::user11, nullptr, true},
    {RECCHINFO_USER12, &Signal::user12, nullptr, true},
    {RECCHINFO_USER13, &Signal::user13, nullptr, true},
    {RECCHINFO_SENSITIVITY, &Signal::sensitivity, nullptr, true},
};

// The row of an item table that serves item, nullptr for an item it does not know.
template <typename Row, size_t N>
const Row* FindItem(const Row (&rows)[N], int32_t item) {
  for (const Row& r : rows)
    if (r.item == uint16_t(item)) return &r;
  return nullptr;
}

const ChItem* FindChItem(int32_t item) { return FindItem(kChItems, item); }

// RECWAVEINFO items without an index: field, width, and whether Set stores it.
struct WaveItem {
  uint16_t item;
  int32_t Section::*wide;
  uint16_t Section::*narrow;
  bool set;
};
const WaveItem kWaveItems[] = {
    {RECWAVEINFO_USER1, nullptr, &Section::user1, true},
    {RECWAVEINFO_SIGNALS, nullptr, &Section::signalCount, true},
    {RECWAVEINFO_RECORDS, &Section::recordCount, nullptr, true},
    {RECWAVEINFO_YEAR, nullptr, &Section::year, true},
    {RECWAVEINFO_MONTH, nullptr, &Section::month, true},
    {RECWAVEINFO_DAY, nullptr, &Section::day, true},
    {RECWAVEINFO_HOUR, nullptr, &Section::hour, true},
    {RECWAVEINFO_MINUTE, nullptr, &Section::minute, true},
    {RECWAVEINFO_SECOND, nullptr, &Section::second, true},
    {RECWAVEINFO_FASTESTSAMPLES, &Section::fastestSamples, nullptr, true},
    {RECWAVEINFO_HIGHESTRATE, &Section::highestRate, nullptr, true},
    {RECWAVEINFO_USER22, &Section::user22, nullptr, true},
    {RECWAVEINFO_A1, nullptr, &Section::a1, false},
    {RECWAVEINFO_A2, nullptr, &Section::a2, false},
    {RECWAVEINFO_POSLABELS, nullptr, &Section::positionCount, false},
    {RECWAVEINFO_POSSIGNAL, nullptr, &Section::positionSignal, false},
};

const WaveItem* FindWaveItem(int32_t item) { return FindItem(kWaveItems, item); }

// The slots of the time line from slot r on (at most limit) that one read can fill: the
// file record that holds slot r and how many slots after it lie in the records that follow
// it, or record -1 and the number of slots up to the next record (a gap, read as zeros).
struct Run {
  int64_t record;
  int64_t slots;
};

Run RunAt(const Section& s, int64_t r, int64_t limit) {
  if (r < 0) return {-1, std::min(limit, -r)};  // before the recording
  if (s.recordSlots.empty()) return {r, limit};
  const std::vector<int32_t>& slots = s.recordSlots;
  const auto it = std::lower_bound(slots.begin(), slots.end(), r);
  if (it == slots.end() || *it != r) return {-1, it == slots.end() ? limit : std::min<int64_t>(limit, *it - r)};
  int64_t n = 1;
  while (n < limit && it + n != slots.end() && it[n] == r + n) ++n;
  return {int64_t(it - slots.begin()), n};
}

// Where a signal's page starts in the window, in samples (the position's place in its first
// record), and how many samples the page takes.
int64_t PageOffset(const Section& s, const Signal& g) {
  const int64_t period = int64_t(std::trunc(std::min(double(s.duration) * 100.0, 9.0e15)));
  return period > 0 ? int64_t(g.rate) * ((int64_t(s.position) * 100) % period) / 100 : 0;
}

int64_t PageCount(const Section& s, const Signal& g) {
  return std::clamp<int64_t>(int64_t(g.rate) * s.windowLength, 0, 0x7fffffff);
}

// The records of the window that the pages of the current position draw on, over all signals.
int64_t PageRecords(const Section& s) {
  int64_t records = 0;
  for (int i = 0; i < s.signalCount; ++i) {
    const Signal& g = s.signals[i];
    const int64_t spr = g.bytesPerRecord / 2;
    const int64_t last = PageOffset(s, g) + PageCount(s, g);
    if (spr > 0 && last > 0) records = std::max(records, (last + spr - 1) / spr);
  }
  return records;
}

int32_t CopyOut(char* out, const char* text, size_t max) {
  if (!out) return 0;
  return int32_t(uint16_t(plat::CopyText932(out, max + 1, text)));
}

}  // namespace

}  // namespace exchanger

using namespace exchanger;

extern "C" int32_t WINAPI EXCHANGERGetWaveInfo(HRECORDFILE h, int32_t section, int32_t item, int32_t index) {
  RecordFile* f = Live(h);
  if (!f) return 0;
  Section* s = ReadableSection(*f, section);
  if (!s) return 0;
  const uint16_t i = uint16_t(item), x = uint16_t(index);
  if (const WaveItem* r = FindWaveItem(item)) return r->wide ? s->*(r->wide) : int32_t(s->*(r->narrow));
  switch (i) {
    case RECWAVEINFO_DURATION: {
      int32_t v = x == 0 ? SatInt32(double(s->duration)) : x == 1 ? SatInt32(double(s->duration) * 1000.0) : 1;
      return v == 0 ? 1 : v;
    }
    case RECWAVEINFO_POSCODE: return x < 8 ? s->positionLabels[x].code : 0;
    case RECWAVEINFO_POSCLASS: return x < 8 ? s->positionLabels[x].cls : 0;
    case RECWAVEINFO_GAIN:
      if (x > 31) return 0;
      if (s->gain[x] == 0) s->gain[x] = 1;
      return s->gain[x];
  }
  return 0;
}

extern "C" int32_t WINAPI EXCHANGERSetWaveInfo(HRECORDFILE h, int32_t section, int32_t item, int32_t index,
                                               int32_t value) {
  RecordFile* f = Live(h);
  if (!f) return 0;
  Section* s = AnySection(*f, section);
  if (!s) return 0;
  const uint16_t i = uint16_t(item), x = uint16_t(index);
  if (i == RECWAVEINFO_SIGNALS && (value < 0 || value > RECFILE_SIGNALS)) return 0;  // beyond the signal records
  if (const WaveItem* r = FindWaveItem(item)) {
    if (!r->set) return 0;
    if (r->wide) s->*(r->wide) = value;
    else s->*(r->narrow) = uint16_t(value);
    return 1;
  }
  switch (i) {
    case RECWAVEINFO_DURATION: s->durationSeconds = value; return 1;
    case RECWAVEINFO_GAIN:
      if (x > 31) return 0;
      s->gain[x] = value;
      return 1;
  }
  return 0;
}

extern "C" int32_t WINAPI EXCHANGERGetWaveText(HRECORDFILE h, int32_t section, int32_t item, int32_t index,
                                               char* text) {
  if (text) text[0] = 0;
  RecordFile* f = Live(h);
  if (!f) return 0;
  Section* s = ReadableSection(*f, section);
  if (!s) return 0;
  const uint16_t x = uint16_t(index);
  switch (uint16_t(item)) {
    case RECWAVETEXT_PATIENT: {
      // The field as read keeps its padding to 80 characters: the text ends at its last word.
      std::string patient = f->patient;
      patient.erase(patient.find_last_not_of(' ') + 1);
      return CopyOut(text, patient.c_str(), 80);
    }
    case RECWAVETEXT_PATH: return CopyOut(text, f->path.c_str(), plat::kMaxPath);
    case RECWAVETEXT_POSLABEL: return x < 8 ? CopyOut(text, s->positionLabels[x].text, 31) : 0;
  }
  return 0;
}

extern "C" int32_t WINAPI EXCHANGERGetChInfo(HRECORDFILE h, int32_t section, int32_t item, int32_t signal) {
  Signal* g = ReadableSignal(h, section, signal);
  const ChItem* r = FindChItem(item);
  if (!g || !r || !r->get) return 0;
  return r->wide ? g->*(r->wide) : int32_t(g->*(r->narrow));
}

extern "C" int32_t WINAPI EXCHANGERSetChInfo(HRECORDFILE h, int32_t section, int32_t item, int32_t signal,
                                             int32_t value) {
  RecordFile* f = Live(h);
  if (!f) return 0;
  Section* s = AnySection(*f, section);
  Signal* g = s ? SignalOf(*s, signal) : nullptr;
  const ChItem* r = FindChItem(item);
  if (!g || !r) return 0;
  if (r->wide) g->*(r->wide) = value;
  else g->*(r->narrow) = uint16_t(value);
  return 1;
}

extern "C" int32_t WINAPI EXCHANGERGetChText(HRECORDFILE h, int32_t section, int32_t item, int32_t signal,
                                             char* text) {
  if (text) text[0] = 0;
  Signal* g = ReadableSignal(h, section, signal);
  if (!g) return 0;
  switch (uint16_t(item)) {
    case RECCHTEXT_LABEL: return CopyOut(text, g->labelText, 30);
    case RECCHTEXT_UNIT: return CopyOut(text, g->unit, 8);
    case RECCHTEXT_TRANSDUCER: return CopyOut(text, g->transducerWord, 30);
    case RECCHTEXT_WHOLELABEL: return CopyOut(text, g->label, 30);
  }
  return 0;
}

extern "C" int32_t WINAPI EXCHANGERSetChText(HRECORDFILE h, int32_t section, int32_t item, int32_t signal,
                                             const char* text) {
  RecordFile* f = Live(h);
  if (!f || !text) return 0;
  const int32_t length = int32_t(uint16_t(std::strlen(text)));
  Section* s = AnySection(*f, section);
  Signal* g = s ? SignalOf(*s, signal) : nullptr;
  if (!g) return length;
  switch (uint16_t(item)) {
    case RECCHTEXT_LABEL:
      plat::CopyText932(g->label, sizeof g->label, text);
      plat::CopyText932(g->labelText, sizeof g->labelText, text);
      break;
    case RECCHTEXT_UNIT: plat::CopyText932(g->unit, sizeof g->unit, text); break;
    case RECCHTEXT_TRANSDUCERTYPE: plat::CopyText932(g->transducer, sizeof g->transducer, text); break;
    case RECCHTEXT_PREFILTER: plat::CopyText932(g->prefilter, sizeof g->prefilter, text); break;
  }
  return length;
}

extern "C" int32_t WINAPI EXCHANGERCreateReadFrameBuf(HRECORDFILE h, int32_t section, int32_t window) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    RecordFile* f = Live(h);
    if (!f) return 0;
    Section* s = ReadableSection(*f, section);
    if (!s || !(s->duration > 0)) return 0;
    const double d = s->duration;
    const double sizing = window < 2 * d ? std::trunc(2 * d) : double(window);
    int64_t records = int64_t(std::min(sizing / d, 65533.0)) + 2;
    // The window is held in memory whole: a huge one is cut to what can be held, and
    // the pages read from it then end in zeros instead of overrunning the buffers.
    const int64_t perRecord = std::max<int64_t>(s->readerBytesPerRecord, 1);
    if (2 * records * perRecord > kMaxWindowBytes) records = std::max<int64_t>(kMaxWindowBytes / (2 * perRecord), 1);
    s->recordsPerWindow = uint16_t(records);
    f->recordsPerWindow = int32_t(records);
    for (Signal& g : s->signals) {
      std::vector<uint8_t>().swap(g.buffer);
      g.windowAt = -1;
    }
    int64_t bytes = 0;
    for (int i = 0; i < s->signalCount; ++i) bytes += s->signals[i].bytesPerRecord;
    std::vector<uint8_t>().swap(s->window);
    try {
      s->window.assign(size_t(records * bytes), 0);
      int64_t at = 0;
      for (int i = 0; i < s->signalCount; ++i) {
        s->signals[i].windowAt = int32_t(at);
        at += s->signals[i].bytesPerRecord;
      }
    } catch (const std::bad_alloc&) {
      std::vector<uint8_t>().swap(s->window);
    }
    s->readerBytesPerRecord = int32_t(bytes);
    s->windowLength = window;
    s->firstRecord = s->endRecord = 0;
    return 0;
  });
}

extern "C" int32_t WINAPI EXCHANGERReadFrameWave(HRECORDFILE h, int32_t section, int32_t position) {
  return Guarded<int32_t>(-1, [&]() -> int32_t {
    RecordFile* f = Live(h);
    if (!f) return -1;
    Section* s = ReadableSection(*f, section);
    if (!s || !(s->duration > 0)) return -1;
    const int64_t first = int64_t(std::trunc(std::clamp(double(position) / s->duration, -2.0e9, 2.0e9)));
    s->position = position;
    s->firstRecord = int32_t(first);
    const int64_t perRecord = s->readerBytesPerRecord;
    int64_t end = first + s->recordsPerWindow;
    if (end <= first) end = first + 1;
    s->endRecord = int32_t(end);
    // The records go straight into the window, in as few reads as they allow: the records of
    // a window follow one another in the file (one seek), except in EDF+D files, where a gap
    // between them reads as zeros and the next record is sought. Without a window (none
    // created, or it could not be held) the records are only counted.
    // Only the records that a page of this position can hand out are read (the window is
    // sized for any position; a page from early in a record ends before the window does).
    const int64_t held = perRecord > 0 ? std::min(int64_t(s->window.size()) / perRecord, PageRecords(*s)) : 0;
    int64_t next = -1;
    bool readable = false;
    for (int64_t r = first, k = 0; r < end && k < held;) {
      const Run run = RunAt(*s, r, std::min(end - r, held - k));
      const int64_t n = run.slots;
      const int64_t want = n * perRecord;
      uint8_t* p = s->window.data() + k * perRecord;
      if (run.record >= 0 && run.record != next)
        readable = f->file.Seek(int64_t(f->headerSize) + run.record * perRecord);
      if (run.record >= 0) next = run.record + n;
      // A short read is completed with zeros: the rest of the window lies past the end.
      int64_t got = 0;
      while (run.record >= 0 && readable && got < want) {
        int64_t m = f->file.Read(p + got, size_t(want - got));
        if (m <= 0) break;
        got += m;
      }
      if (got < want) {
        if (run.record >= 0) readable = false;
        std::memset(p + got, 0, size_t(want - got));
      }
      if (f->info[RECFILEINFO_BYTEORDER] == 1) {
        const int64_t swapped = std::min(want, got + (got & 1));  // zeros stay zeros
        for (int64_t b = 0; b + 1 < swapped; b += 2) std::swap(p[b], p[b + 1]);
      }
      r += n, k += n;
    }
    return SatInt32((end - first) * (perRecord / 2));
  });
}

extern "C" int32_t WINAPI EXCHANGERGetFrameWave(HRECORDFILE h, int32_t section, int32_t signal, int16_t* out) {
  RecordFile* f = Live(h);
  if (!f || !out) return 0;
  Section* s = ReadableSection(*f, section);
  Signal* g = s ? SignalOf(*s, signal) : nullptr;
  const bool windowed = g && g->windowAt >= 0 && !s->window.empty();
  if (!g || (!windowed && g->buffer.empty())) return 0;
  const int64_t offset = PageOffset(*s, *g), count = PageCount(*s, *g);
  // The samples the window holds: its records' share of this signal, one after another
  // (a writer's handle: the signal's slots).
  const int64_t perRecord = std::max<int64_t>(s->readerBytesPerRecord, 1);
  const int64_t spr = g->bytesPerRecord / 2;
  const int64_t held = !windowed ? int64_t(g->buffer.size() / 2)
                       : spr > 0  ? int64_t(s->window.size()) / perRecord * spr
                                  : 0;
  int32_t gain = 1;
  const bool centred = g->type >= 4 && g->type <= 7;
  if (centred) {
    int32_t& entry = s->gain[g->type & 31];
    gain = entry == 0 ? 1 : entry;
  }
  // The page in plain runs: the samples the window holds, with zeros before and after them,
  // each value mirrored and centred on the way. The page is read often (every redraw of every
  // channel), so the runs are kept free of branches per sample.
  const int64_t first = std::clamp<int64_t>(-offset, 0, count);
  const int64_t end = std::clamp<int64_t>(held - offset, first, count);
  // A falling mapping is mirrored; the biosignals about their digital offset, so that the
  // centre that is taken off below stays the centre.
  const int32_t about = centred ? 2 * g->digOffset : g->digMin + g->digMax;
  // The centred value keeps the low 16 bits of (v - digOffset) x gain, and those depend only on
  // the low 16 bits of each operand: the sum and the product are taken modulo 2^16, which lets
  // the copy run eight samples to an instruction.
  const uint32_t offset16 = uint16_t(uint32_t(g->digOffset)), gain16 = uint16_t(uint32_t(gain));
  auto run = [&]<bool Mirrored, bool Centred>() {
    auto value = [&](int16_t v) {
      if constexpr (Mirrored) v = int16_t(std::clamp<int32_t>(about - v, -32768, 32767));
      if constexpr (Centred) v = int16_t(uint16_t(uint16_t(uint32_t(uint16_t(v)) - offset16) * gain16));
      return v;
    };
    auto copy = [&](int16_t* to, const uint8_t* p, int64_t n) {
      if constexpr (!Mirrored && !Centred && std::endian::native == std::endian::little) {
        std::memcpy(to, p, size_t(n) * 2);  // the file's values as they are: one block copy
      } else {
        for (int64_t k = 0; k < n; ++k, p += 2) {
          int16_t v;
          if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&v, p, 2);
          else
            v = int16_t(uint16_t(p[0] | (p[1] << 8)));
          to[k] = value(v);
        }
      }
    };
    const int16_t zero = value(0);
    std::fill(out, out + first, zero);
    if (!windowed) {
      copy(out + first, g->buffer.data() + 2 * (offset + first), end - first);
    } else {
      // Record by record: each record holds spr samples of the signal at windowAt. Only the
      // first run starts inside a record; every later one is a whole record's share.
      const uint8_t* at = s->window.data() + g->windowAt;
      if (first < end) {
        const int64_t i = offset + first;
        at += i / spr * perRecord;
        int64_t within = i % spr;
        for (int64_t k = first; k < end; at += perRecord, within = 0) {
          const int64_t n = std::min(spr - within, end - k);
          copy(out + k, at + 2 * within, n);
          k += n;
        }
      }
    }
    std::fill(out + end, out + count, zero);
  };
  if (g->mirrored)
    centred ? run.operator()<true, true>() : run.operator()<true, false>();
  else
    centred ? run.operator()<false, true>() : run.operator()<false, false>();
  return int32_t(count);
}

// The EDF+ (continuous) writer: header, data records from per-signal slots, and the
// annotation signal with each record's time-keeping annotation and the event table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "libs/exchanger/recordfile.h"
#include "platform/mbcs.h"

namespace exchanger {

namespace {

// A field of width w, left-aligned and filled with blanks.
void PutField(std::string& out, const char* text, size_t w) {
  std::string t = text ? text : "";
  if (t.size() > w) t.resize(w);
  t.resize(w, ' ');
  out += t;
}

void PutNumber(std::string& out, int64_t v, size_t w) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  PutField(out, text, w);
}

// The section the writer works on: the last one whose header was written.
Section* WrittenSection(RecordFile& f) {
  int count = std::min<int>(f.info[RECFILEINFO_SECTIONS], RECFILE_SECTIONS);
  return count > 0 ? &f.sections[count - 1] : nullptr;
}

Signal* WrittenSignal(Section& s, int32_t signal) {
  uint16_t i = uint16_t(signal);
  if (i >= s.signalCount) return nullptr;
  Signal& g = s.signals[i];
  return g.buffer.empty() ? nullptr : &g;
}

// Control bytes that would end an annotation early are not copied into it.
void PutAnnotationText(std::string& out, const char* text, size_t room) {
  size_t n = plat::BoundedLength932(text, room);
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    out += (c == 0x14 || c == 0x15) ? ' ' : c;
  }
}

}  // namespace

}  // namespace exchanger

using namespace exchanger;

extern "C" int32_t WINAPI EXCHANGERCreateEventTable(HRECORDFILE h, int32_t capacity) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    RecordFile* f = Live(h);
    if (!f) return 0;
    f->events.clear();
    f->hasEventTable = false;
    // The table is held whole; a capacity beyond any night's events is refused.
    if (capacity < 0 || capacity > (1 << 20)) return 0;
    f->events.assign(size_t(capacity), EventItem{});
    f->hasEventTable = true;
    f->eventCapacity = capacity;
    f->eventCount = 0;
    f->eventsWritten = 0;
    f->info[RECFILEINFO_ANNOTATIONS] = 1;
    return 1;
  });
}

extern "C" int32_t WINAPI EXCHANGERSetEventItem(HRECORDFILE h, int32_t code, int32_t time, const char* text) {
  RecordFile* f = Live(h);
  if (!f || !f->hasEventTable || f->eventCount >= f->eventCapacity) return 0;
  EventItem& e = f->events[size_t(f->eventCount)];
  e.code = code;
  e.time = time;
  plat::CopyText932(e.text, sizeof e.text, text ? text : "");
  return ++f->eventCount;
}

extern "C" int32_t WINAPI EXCHANGERGetEventItem(HRECORDFILE h, int32_t index, int32_t* time, char* text) {
  RecordFile* f = Live(h);
  if (!f || !f->hasEventTable || !f->info[RECFILEINFO_ANNOTATIONS] || index < 0 || index >= f->eventCount) return 0;
  const EventItem& e = f->events[size_t(index)];
  if (time) *time = e.time;
  if (text) std::memcpy(text, e.text, std::strlen(e.text) + 1);
  return uint16_t(e.code);
}

extern "C" int32_t WINAPI EXCHANGERCreateBaseHeader(HRECORDFILE h, const char* patient, const char* recording) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    RecordFile* f = Live(h);
    if (!f) return 0;
    const int index = f->info[RECFILEINFO_SECTIONS];
    if (index >= RECFILE_SECTIONS) return 0;
    Section& s = f->sections[index];
    std::vector<uint8_t>().swap(s.recordBuffer);
    const int ns = s.signalCount;
    const int64_t duration = s.durationSeconds;
    // The record count divides by the highest rate and the duration: without them, or
    // without signals, no readable file can be described.
    if (ns == 0 || duration <= 0 || s.highestRate == 0) return 0;
    for (int i = 0; i < ns; ++i) {
      int64_t bytes = int64_t(s.signals[i].rate) * duration * 2;
      if (s.signals[i].rate <= 0 || bytes > kMaxRecordBytes) return 0;
    }
    f->headerSize = (ns + 1) * 256;

    const int year = s.year >= 2000 ? s.year - 2000 : s.year - 1900;
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02i.%02i.%02i ", int(s.day), int(s.month), year);
    std::snprintf(time, sizeof time, "%02i.%02i.%02i ", int(s.hour), int(s.minute), int(s.second));
    const uint32_t records = uint32_t(s.fastestSamples) / uint32_t(s.highestRate) / uint32_t(duration);
    s.recordCount = int32_t(records);

    std::string fixed;
    PutField(fixed, "0", 8);
    PutField(fixed, patient, 80);
    PutField(fixed, recording, 80);
    PutField(fixed, date, 8);
    PutField(fixed, time, 8);
    PutNumber(fixed, f->headerSize, 8);
    PutField(fixed, f->info[RECFILEINFO_ANNOTATIONS] ? "EDF+C" : "", 44);
    PutNumber(fixed, records, 8);
    PutNumber(fixed, duration, 8);
    PutNumber(fixed, ns, 4);
    if (!f->file.WriteAt(0, fixed.data(), fixed.size())) return 0;
    f->writePosition = 256;

    int64_t total = 0;
    const int64_t frames = std::max(f->recordsPerWindow, 1);
    for (int i = 0; i < ns; ++i) {
      Signal& g = s.signals[i];
      g.samplesPerRecord = int32_t(int64_t(g.rate) * duration);
      g.bytesPerRecord = g.samplesPerRecord * 2;
      g.buffer.assign(size_t(frames * g.bytesPerRecord + 2048), 0);
      total += g.bytesPerRecord;
    }
    if (total > kMaxRecordBytes) return 0;
    s.writerBytesPerRecord = int32_t(total);
    s.recordBuffer.assign(size_t(frames * total + 2048), 0);
    s.recordsWritten = 0;

    // An annotation signal spans the whole 16-bit range, as EDF+ requires of it.
    auto isAnnotation = [&](int i) { return s.signals[i].type == 1; };
    std::string blocks;
    for (int i = 0; i < ns; ++i) PutField(blocks, s.signals[i].label, 16);
    for (int i = 0; i < ns; ++i) PutField(blocks, s.signals[i].transducer, 80);
    for (int i = 0; i < ns; ++i) PutField(blocks, s.signals[i].unit, 8);
    for (int i = 0; i < ns; ++i)
      PutNumber(blocks, isAnnotation(i) ? -32768 : int64_t(s.signals[i].physOffset) - s.signals[i].physSpan, 8);
    for (int i = 0; i < ns; ++i)
      PutNumber(blocks, isAnnotation(i) ? 32767 : int64_t(s.signals[i].physOffset) + s.signals[i].physSpan, 8);
    for (int i = 0; i < ns; ++i)
      PutNumber(blocks, isAnnotation(i) ? -32768 : int64_t(s.signals[i].digCentre) - s.signals[i].digSpan, 8);
    for (int i = 0; i < ns; ++i)
      PutNumber(blocks, isAnnotation(i) ? 32767 : int64_t(s.signals[i].digCentre) + s.signals[i].digSpan, 8);
    for (int i = 0; i < ns; ++i) PutField(blocks, s.signals[i].prefilter, 80);
    for (int i = 0; i < ns; ++i) PutNumber(blocks, s.signals[i].samplesPerRecord, 8);
    for (int i = 0; i < ns; ++i) PutField(blocks, "", 32);
    // A header cut short is no header: the section is not counted then.
    if (!f->file.WriteAt(f->writePosition, blocks.data(), blocks.size())) return 0;
    f->writePosition += int64_t(blocks.size());

    f->info[RECFILEINFO_SECTIONS] = uint16_t(index + 1);
    return 1;
  });
}

extern "C" int32_t WINAPI EXCHANGERSetFramePointWave(HRECORDFILE h, int32_t kind, int32_t slot, int32_t records,
                                                     int32_t signal, int32_t stride, const int16_t* samples) {
  RecordFile* f = Live(h);
  if (!f || !samples) return 0;
  Section* s = WrittenSection(*f);
  Signal* g = s ? WrittenSignal(*s, signal) : nullptr;
  if (!g) return 0;
  // Slots beyond the buffers would be written past them.
  const int64_t frames = std::max(f->recordsPerWindow, 1);
  if (slot < 0 || records < 0 || int64_t(slot) + records > frames) return 0;
  uint32_t ratio = 1;
  if (kind == 0 && g->rate > 0)
    ratio = uint32_t(s->highestRate) / uint32_t(g->rate);
  else if (kind == 2 && g->sourceRate > 0 && g->rate > 0)
    ratio = uint32_t(g->sourceRate) / uint32_t(g->rate);
  if (ratio == 0) ratio = 1;
  const int64_t step = int64_t(ratio) * stride / 2;
  const int64_t count = int64_t(records) * g->samplesPerRecord;
  uint8_t* dst = g->buffer.data() + int64_t(slot) * g->bytesPerRecord;
  for (int64_t k = 0; k < count; ++k) {
    const uint16_t v = uint16_t(samples[k * step]);
    dst[2 * k] = uint8_t(v);
    dst[2 * k + 1] = uint8_t(v >> 8);
  }
  return uint16_t(records);
}

extern "C" int32_t WINAPI EXCHANGERSetFrameAnnotation(HRECORDFILE h, int32_t record, int32_t signal) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    RecordFile* f = Live(h);
    if (!f) return 0;
    Section* s = WrittenSection(*f);
    Signal* g = s ? WrittenSignal(*s, signal) : nullptr;
    if (!g) return 0;
    const size_t room = size_t(g->bytesPerRecord);
    std::memset(g->buffer.data(), 0, room);

    char onset[40];
    std::snprintf(onset, sizeof onset, "%+lld", static_cast<long long>(int64_t(record) * s->durationSeconds));
    std::string tal = onset;
    tal += "\x14\x14";
    tal += '\0';
    // The record's own time must fit, or the record would carry no time at all.
    if (tal.size() > room) return 0;

    if (f->hasEventTable && f->eventsWritten < f->eventCount) {
      const EventItem& e = f->events[size_t(f->eventsWritten)];
      if (e.text[0] == 0) {
        ++f->eventsWritten;
      } else {
        char at[48];
        std::snprintf(at, sizeof at, "%+.3f", s->highestRate > 0 ? double(e.time) / s->highestRate : 0.0);
        const size_t fixedPart = std::strlen(at) + 3;  // 20, the text's closing 20 and the zero
        // A text longer than the annotation signal holds is cut; an event that finds no room
        // at all waits for the next record.
        if (tal.size() + fixedPart < room) {
          tal += at;
          tal += '\x14';
          PutAnnotationText(tal, e.text, room - tal.size() - 2);
          tal += '\x14';
          tal += '\0';
          ++f->eventsWritten;
        }
      }
    }
    std::memcpy(g->buffer.data(), tal.data(), tal.size());
    return 1;
  });
}

extern "C" int32_t WINAPI EXCHANGERSaveFrameWave(HRECORDFILE h, int32_t records) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    RecordFile* f = Live(h);
    if (!f) return 0;
    Section* s = WrittenSection(*f);
    if (!s || s->recordBuffer.empty()) return 0;
    const int64_t frames = std::max(f->recordsPerWindow, 1);
    if (records <= 0 || records > frames) return 0;  // the slots hold no more records
    int32_t written = 0;
    for (int32_t k = 0; k < records; ++k) {
      size_t at = 0;
      for (int i = 0; i < s->signalCount; ++i) {
        const Signal& g = s->signals[i];
        const size_t part = size_t(g.bytesPerRecord);
        const size_t from = size_t(k) * part;
        if (from + part <= g.buffer.size()) std::memcpy(s->recordBuffer.data() + at, g.buffer.data() + from, part);
        at += part;
      }
      if (f->file.WriteAt(f->writePosition, s->recordBuffer.data(), at)) {
        f->writePosition += int64_t(at);
        ++written;
      }
      ++s->recordsWritten;
    }
    return uint16_t(written);
  });
}

extern "C" int32_t WINAPI EXCHANGREndRecordWave(HRECORDFILE h) {
  (void)Live(h);
  return 0;
}

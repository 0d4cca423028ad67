/*
 * Checks a recording held in memory, then passes it through the EXCHANGER writer calls into a
 * temporary file. WriteEdfPlus validates before opening anything, because WriteTo slices the
 * sample vectors without further checks, and it commits the save after WriteTo has closed the
 * file. WriteTo keeps a fixed order: file and channel settings, event table, base header, then one
 * pass per second that fills the channel frames, adds the annotation and saves the record. A
 * failed checked call clears ok, which skips the later checked steps but still ends and closes the
 * file.
 */
#include "libs/exchanger/edfplus_recording.h"

#include <algorithm>
#include <cstdio>

#include "exchanger.h"
#include "platform/file.h"

namespace exchanger {

namespace {

std::string DefaultRecordingField(const Recording& r) {
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  char text[64];
  // The range check keeps the index inside kMonths: month 12 reads entry 11, DEC, while 0 or 13
  // falls back to JAN.
  const char* month = r.month >= 1 && r.month <= 12 ? kMonths[r.month - 1] : "JAN";
  std::snprintf(text, sizeof text, "Startdate %02d-%s-%04d X X X", int(r.day), month, int(r.year));
  return text;
}

// Bytes an event's annotation takes in a record, with the record's own time ahead of it.
size_t AnnotationBytes(const RecordingEvent& e, int32_t seconds) {
  char onset[48];
  // Just the lengths count, so both prints share one buffer. Each 3 covers the separator and
  // terminator bytes of one time-stamped entry. For 120 seconds and "Stage N2" at 119.995 the sum
  // is 4 + 3 + 8 + 3 + 8 = 26 bytes.
  int n = std::snprintf(onset, sizeof onset, "+%d", int(seconds));
  int m = std::snprintf(onset, sizeof onset, "%+.3f", e.onset);
  return size_t(n + 3 + m + 3) + e.text.size();
}

bool WriteTo(const char* path, const Recording& r) {
  const int32_t ns = int32_t(r.channels.size()) + 1;
  int32_t highest = 0;
  for (const RecordingChannel& c : r.channels) highest = std::max(highest, c.rate);
  size_t annotationBytes = 16;
  for (const RecordingEvent& e : r.events) annotationBytes = std::max(annotationBytes, AnnotationBytes(e, r.seconds));
  // A sample holds two bytes, so the count rounds up: 27 bytes need 14 samples. The longest event
  // sets it, since a signal has the same sample count in every record.
  const int32_t annotationSamples = int32_t((annotationBytes + 1) / 2);

  HRECORDFILE h = EXCHANGEROpenFile(path, RECFILE_CREATE, 1);
  if (!h) return false;
  bool ok = EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0, ns) == 1;
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_DURATION, 0, 1);
  const int32_t start[6] = {r.year, r.month, r.day, r.hour, r.minute, r.second};
  for (int i = 0; i < 6; ++i) EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_YEAR + i, 0, start[i]);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_FASTESTSAMPLES, 0, highest * r.seconds);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_HIGHESTRATE, 0, highest);
  for (int32_t i = 0; i < ns - 1; ++i) {
    const RecordingChannel& c = r.channels[size_t(i)];
    EXCHANGERSetChInfo(h, 0, RECCHINFO_TYPE, i, c.type);
    EXCHANGERSetChInfo(h, 0, RECCHINFO_RATE, i, c.rate);
    EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSSPAN, i, c.physicalHalfRange);
    EXCHANGERSetChInfo(h, 0, RECCHINFO_DIGSPAN, i, c.digitalHalfRange);
    EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSOFFSET, i, c.physicalCentre);
    EXCHANGERSetChInfo(h, 0, RECCHINFO_DIGCENTRE, i, c.digitalCentre);
    EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, i, c.label.c_str());
    EXCHANGERSetChText(h, 0, RECCHTEXT_UNIT, i, c.unit.c_str());
    EXCHANGERSetChText(h, 0, RECCHTEXT_TRANSDUCERTYPE, i, c.transducer.c_str());
    EXCHANGERSetChText(h, 0, RECCHTEXT_PREFILTER, i, c.prefilter.c_str());
  }
  const int32_t a = ns - 1;
  EXCHANGERSetChInfo(h, 0, RECCHINFO_TYPE, a, 1);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_RATE, a, annotationSamples);
  EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, a, "EDF Annotations");

  std::vector<RecordingEvent> events = r.events;
  // The stable sort on a copy leaves the caller's recording untouched and keeps events with equal
  // onsets in their given order.
  std::stable_sort(events.begin(), events.end(),
                   [](const RecordingEvent& x, const RecordingEvent& y) { return x.onset < y.onset; });
  ok = ok && EXCHANGERCreateEventTable(h, int32_t(events.size())) == 1;
  for (const RecordingEvent& e : events) {
    // Times are samples at the highest rate; the annotation gives them to the millisecond.
    const int32_t time = int32_t(e.onset * highest + (e.onset >= 0 ? 0.5 : -0.5));
    ok = ok && EXCHANGERSetEventItem(h, 1, time, e.text.empty() ? " " : e.text.c_str()) > 0;
  }
  ok = ok && EXCHANGERCreateBaseHeader(h, r.patient.c_str(),
                                       (r.recording.empty() ? DefaultRecordingField(r) : r.recording).c_str()) == 1;
  for (int32_t rec = 0; ok && rec < r.seconds; ++rec) {
    for (int32_t i = 0; ok && i < ns - 1; ++i) {
      const RecordingChannel& c = r.channels[size_t(i)];
      // Record 3 of a 200 Hz channel starts at sample 600.
      ok = EXCHANGERSetFramePointWave(h, 1, 0, 1, i, 2, c.samples.data() + size_t(rec) * size_t(c.rate)) == 1;
    }
    ok = ok && EXCHANGERSetFrameAnnotation(h, rec, a) == 1;
    ok = ok && EXCHANGERSaveFrameWave(h, 1) == 1;
  }
  EXCHANGREndRecordWave(h);
  EXCHANGERCloseFile(h);
  return ok;
}

}  // namespace

bool WriteEdfPlus(const char* path, const Recording& r) {
  if (!path || r.channels.empty() || r.seconds <= 0 || r.events.size() > size_t(r.seconds)) return false;
  // The extra one is the annotation signal that WriteTo appends after the channels.
  if (r.channels.size() + 1 > RECFILE_SIGNALS) return false;
  for (const RecordingChannel& c : r.channels)
    if (c.rate <= 0 || c.samples.size() != size_t(c.rate) * size_t(r.seconds) || c.label.size() > 16) return false;
  plat::SaveTransaction save(path);
  if (!save.ok()) return false;
  if (!WriteTo(save.temp_path().c_str(), r)) return false;
  return save.Commit();
}

}  // namespace exchanger

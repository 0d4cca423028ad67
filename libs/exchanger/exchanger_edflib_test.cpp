// Interoperability with EDFlib, an independent EDF/EDF+ implementation: files that EDFlib
// writes read the same through our reader, and files that our EDF+ writer makes open in
// EDFlib with the same signals, samples and annotations.
#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchanger.h"
#include "libs/exchanger/edf_fixture.h"
#include "libs/exchanger/edfplus_recording.h"

namespace fs = std::filesystem;

namespace {

// The names are fixed, so a later run overwrites a file that an aborted one left behind.
std::string TempPath(const std::string& name) {
  return (fs::temp_directory_path() / ("exchanger-edflib-" + name)).string();
}

// Header fields are padded with blanks at the end; blanks inside a label such as "EEG C3-A2" stay.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One signal as the tests define it, with the rate per second and not per record. WriteWithEdflib
// turns it into EDFlib settings and Night into a RecordingChannel; Wave supplies the samples for
// both.
struct EdflibSignal {
  const char* label;
  const char* unit;
  int rate;
  double physMin, physMax;
  int digMin, digMax;
};

// The digital sample n of a signal: a slow wave with a fast ripple over most of the range.
int16_t Wave(const EdflibSignal& g, int64_t n) {
  // The two sines add up to at most 0.95 of the half range, so a range of 0 to 4 gives values from
  // 0.1 to 3.9 before rounding. The value depends on nothing but the signal and n, so samples can
  // be produced record by record or in one run with the same result.
  const double centre = (g.digMin + g.digMax) / 2.0, half = (g.digMax - g.digMin) / 2.0;
  const double t = double(n) / g.rate;
  double v = centre + half * (0.8 * std::sin(2 * M_PI * 0.7 * t) + 0.15 * std::sin(2 * M_PI * 13.0 * t + n % 7));
  return int16_t(std::lround(std::clamp(v, double(g.digMin), double(g.digMax))));
}

struct EdflibAnnotation {
  double onset, duration;  // seconds; duration < 0: none
  const char* text;
};

// Writes a file with EDFlib: records of durationUs microseconds.
void WriteWithEdflib(const std::string& path, int filetype, int64_t duration10us, int records,
                     const std::vector<EdflibSignal>& signals, const std::vector<EdflibAnnotation>& annotations) {
  int h = edfopen_file_writeonly(path.c_str(), filetype, int(signals.size()));
  ASSERT_GE(h, 0);
  // The duration counts units of 10 microseconds: 50000 is half a second and 3000000 is 30
  // seconds.
  const double seconds = duration10us / 100000.0;
  for (size_t i = 0; i < signals.size(); ++i) {
    const EdflibSignal& g = signals[i];
    const int s = int(i);
    // The count passed is per record, not per second: 200 Hz in half-second records gives 100.
    // Rate times record length therefore has to be a whole number for each signal.
    ASSERT_EQ(edf_set_samplefrequency(h, s, int(std::lround(g.rate * seconds))), 0);
    ASSERT_EQ(edf_set_physical_maximum(h, s, g.physMax), 0);
    ASSERT_EQ(edf_set_physical_minimum(h, s, g.physMin), 0);
    ASSERT_EQ(edf_set_digital_maximum(h, s, g.digMax), 0);
    ASSERT_EQ(edf_set_digital_minimum(h, s, g.digMin), 0);
    ASSERT_EQ(edf_set_label(h, s, g.label), 0);
    ASSERT_EQ(edf_set_physical_dimension(h, s, g.unit), 0);
    ASSERT_EQ(edf_set_transducer(h, s, "AgAgCl electrode"), 0);
    ASSERT_EQ(edf_set_prefilter(h, s, "HP:0.1Hz"), 0);
  }
  ASSERT_EQ(edf_set_startdatetime(h, 2026, 12, 16, 22, 31, 4), 0);
  ASSERT_EQ(edf_set_datarecord_duration(h, int(duration10us)), 0);
  for (int r = 0; r < records; ++r) {
    // Each EDFlib write call takes one signal's samples for the current record and moves on to the
    // next signal, so the signals must be the inner loop, in the order they were defined.
    for (const EdflibSignal& g : signals) {
      const int spr = int(std::lround(g.rate * seconds));
      std::vector<short> buf(static_cast<size_t>(spr));
      // The index runs on across records, so the wave has no jump at a record boundary: with 100
      // samples per record, record 2 starts at n = 200.
      for (int k = 0; k < spr; ++k) buf[size_t(k)] = Wave(g, int64_t(r) * spr + k);
      ASSERT_EQ(edfwrite_digital_short_samples(h, buf.data()), 0);
    }
  }
  // EDFlib takes these times in units of 100 microseconds, so an onset of 1.5 s is passed as
  // 15000; -1 marks an annotation without a duration.
  for (const EdflibAnnotation& a : annotations)
    ASSERT_EQ(edfwrite_annotation_latin1(h, std::llround(a.onset * 10000), a.duration < 0 ? -1 : std::llround(a.duration * 10000), a.text), 0);
  ASSERT_EQ(edfclose_file(h), 0);
}

// A signal's physical value as the reader's items give it to the callers:
// (sample - item 9) x item 6 / item 7 + item 8.
struct Calibration {
  double physSpan, digSpan, physOffset, digOffset;
  // With spans of 1000 and 65535 and both offsets 0, sample 32767 gives about 499.99. The fields
  // are doubles so that the division keeps its fraction.
  double Physical(int sample) const { return (sample - digOffset) * physSpan / digSpan + physOffset; }
};

Calibration CalibrationOf(HRECORDFILE h, int s) {
  return {double(EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSSPAN, s)), double(EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGSPAN, s)),
          double(EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSOFFSET, s)), double(EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGCENTRE, s))};
}

std::string ChText(HRECORDFILE h, int item, int s) {
  // The buffer is not cleared first, so the result relies on the call leaving a terminated text of
  // less than 300 bytes.
  char text[300];
  EXCHANGERGetChText(h, 0, item, s, text);
  return text;
}

// Reads every sample of every signal through our reader's pages and compares each with
// EDFlib's digital and physical values.
void CompareWithEdflib(const std::string& path, int window, bool plus, const std::vector<EdflibAnnotation>& annotations) {
  edf_hdr_struct hdr;
  // Reading all annotations at opening is what makes the annotation count in the header struct
  // usable further down.
  ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
  HRECORDFILE h = EXCHANGEROpenFile(path.c_str(), RECFILE_READ, 1);
  ASSERT_NE(h, nullptr);

  const int ns = hdr.edfsignals;
  // EDFlib leaves the annotation signal out of its signal count, while our reader counts it as the
  // last signal.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0), ns + (plus ? 1 : 0));
  EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_ANNOTATIONS), plus ? 1 : 0);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0), hdr.datarecords_in_file);
  // EDFlib gives the duration in units of 100 nanoseconds; dividing by 10000 yields milliseconds,
  // so a half-second record gives 5000000 / 10000 = 500.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_DURATION, 1), hdr.datarecord_duration / 10000);
  const int start[6] = {hdr.startdate_year, hdr.startdate_month, hdr.startdate_day,
                        hdr.starttime_hour, hdr.starttime_minute, hdr.starttime_second};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_YEAR + i, 0), start[i]) << i;
  const double duration = double(hdr.datarecord_duration) / EDFLIB_TIME_DIMENSION;
  // The page loops below step in whole seconds: 120 records of 0.5 s make 60, and 61 records of 1
  // s make 61.
  const int64_t totalSeconds = int64_t(std::llround(hdr.datarecords_in_file * duration));

  // The frame is sized once, in seconds, before the first page is read; all the page buffers below
  // are sized from the same window.
  EXCHANGERCreateReadFrameBuf(h, 0, window);
  for (int s = 0; s < ns; ++s) {
    const edf_param_struct& p = hdr.signalparam[s];
    SCOPED_TRACE(p.label);
    EXPECT_EQ(ChText(h, RECCHTEXT_WHOLELABEL, s), Trim(p.label));
    // Millivolts are read in microvolts, the unit of the biosignals' sensitivities.
    const std::string unit = Trim(p.physdimension);
    const bool millivolts = unit.find("mV") != std::string::npos;
    EXPECT_EQ(ChText(h, RECCHTEXT_UNIT, s), millivolts ? std::string(unit).replace(unit.find("mV"), 2, "uV") : unit);
    // Our values in microvolts are divided by this before they are compared with EDFlib's, which
    // stay in millivolts.
    const double perUnit = millivolts ? 1000.0 : 1.0;
    // 100 samples in a half-second record are 200 Hz.
    const int rate = int(std::lround(p.smp_in_datarecord / duration));
    ASSERT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, s), rate);
    // Sample counts: the records times the samples per record.
    EXPECT_EQ(int64_t(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0)) * p.smp_in_datarecord, p.smp_in_file);

    std::vector<int> digital(size_t(p.smp_in_file));
    std::vector<double> physical(size_t(p.smp_in_file));
    edfrewind(hdr.handle, s);
    ASSERT_EQ(edfread_digital_samples(hdr.handle, s, int(p.smp_in_file), digital.data()), p.smp_in_file);
    // Reading moves the signal's position to the end, so the physical pass has to start with a
    // rewind.
    edfrewind(hdr.handle, s);
    ASSERT_EQ(edfread_physical_samples(hdr.handle, s, int(p.smp_in_file), physical.data()), p.smp_in_file);

    const int type = EXCHANGERGetChInfo(h, 0, RECCHINFO_TYPE, s);
    const bool centred = type >= 4 && type <= 7;
    const bool mirrored = p.phys_min > p.phys_max;
    const Calibration cal = CalibrationOf(h, s);
    // Integer division truncates towards zero: 0 to 4095 gives 2047, and -2048 to 2047 gives 0.
    const int digOffset = (p.dig_max + p.dig_min) / 2;
    // The physical size of one digital step, negative for a falling mapping. For a centred signal
    // with -200 to 200 over 0 to 4095, the constant computed from it below is -200 + 2047 x 400 /
    // 4095, about -0.049 or half a step.
    const double step = (p.phys_max - p.phys_min) / (p.dig_max - p.dig_min);
    // The biosignals are handed out centred on the digital offset, with no physical offset:
    // EDFlib's value there is the constant that our reader leaves out.
    const double removed = centred ? p.phys_min + (digOffset - p.dig_min) * step : 0.0;
    std::vector<int16_t> page(size_t(rate) * size_t(window));
    int64_t n = 0;
    double worst = 0;  // in steps of the signal's resolution
    // Position is in seconds. A file of 61 s with a window of 30 is read at 0, 30 and 60, and the
    // last page must still report the full sample count although a single second of it lies inside
    // the file.
    for (int64_t position = 0; position < totalSeconds; position += window) {
      EXCHANGERReadFrameWave(h, 0, int32_t(position));
      ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, s, page.data()), rate * window);
      // The second condition ends the comparison at the last sample of the file, so the rest of a
      // final partial page is not compared.
      for (int k = 0; k < rate * window && n < p.smp_in_file; ++k, ++n) {
        // For a falling signal of 0 to 4095 that is not centred, a handed-out 95 stands for the
        // stored 4000. For a centred one of -2048 to 2047 the offset is 0 and just the sign
        // changes.
        const int ours = page[size_t(k)];
        // A falling mapping (physical minimum above maximum) is handed out mirrored.
        const int expected = !mirrored ? (centred ? ours + digOffset : ours)
                                       : (centred ? digOffset - ours : p.dig_min + p.dig_max - ours);
        ASSERT_EQ(expected, digital[size_t(n)]) << n;
        const double error = std::fabs(cal.Physical(ours) / perUnit + removed - physical[size_t(n)]);
        // Dividing by the step's magnitude makes one limit fit signals of very different
        // resolution, rising or falling.
        worst = std::max(worst, error / std::fabs(step));
      }
    }
    // Without this check, a loop that ended early would pass after comparing too few samples.
    EXPECT_EQ(n, p.smp_in_file);
    // The small extra allows for floating-point error when a value lies exactly half a step away.
    EXPECT_LE(worst, 0.5 + 1e-6) << "steps off EDFlib's physical value";
  }

  if (plus) {
    // The annotation signal is handed out unchanged: its bytes hold EDFlib's TALs.
    const int a = ns;
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_TYPE, a), 1);
    EXPECT_EQ(ChText(h, RECCHTEXT_WHOLELABEL, a), "EDF Annotations");
    const int rate = EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, a);
    std::string bytes;
    std::vector<int16_t> page(size_t(rate) * size_t(window) + 16);
    for (int64_t position = 0; position < totalSeconds; position += window) {
      EXCHANGERReadFrameWave(h, 0, int32_t(position));
      // The returned count sets how many bytes are kept, two per sample, so the spare room in the
      // buffer does not end up in the searched text.
      int got = EXCHANGERGetFrameWave(h, 0, a, page.data());
      bytes.append(reinterpret_cast<const char*>(page.data()), size_t(got) * 2);
    }
    // The count comes from EDFlib, while the search below proves just that each text occurs
    // somewhere in our bytes; it does not check onsets.
    EXPECT_EQ(hdr.annotations_in_file, int64_t(annotations.size()));
    for (const EdflibAnnotation& an : annotations) EXPECT_NE(bytes.find(an.text), std::string::npos) << an.text;
  }
  EXCHANGERCloseFile(h);
  // EDFlib refuses to open a file it already has open, so the handle must be released before a
  // test writes and compares the same path again.
  edfclose_file(hdr.handle);
}

// The rates here also have to work with half-second records: 10 Hz gives 5 samples and 50 Hz gives
// 25, whereas 25 Hz would not come out whole.
const std::vector<EdflibSignal> kSignals = {
    {"EEG C3-A2", "uV", 200, -500, 500, -32768, 32767},
    {"EMG Chin", "uV", 200, -100, 100, -2048, 2047},
    {"Flow", "uV", 50, -100, 100, 0, 4095},      // digital offset 2047
    {"SaO2", "%", 10, 0, 100, -32768, 32767},    // physical 50 at digital 0
    {"Pulse", "bpm", 10, 0, 250, 1000, 3500},    // digital range away from 0
    // Decimal limits, a small digital range and millivolts.
    {"EOG ROC-A2", "uV", 100, -1000.5, 999.5, -32768, 32767},
    {"SpO2", "%", 10, 0, 102.3, -32768, 32767},
    {"EEG Fpz-Cz", "uV", 100, -3276.8, 3276.7, -32768, 32767},
    {"Body position", "", 10, 0, 4, 0, 4},
    {"ECG II", "mV", 200, -5, 5, -2048, 2047},
    {"Temp", "degC", 10, 30.25, 40.75, 0, 1000},
};
// The onsets stay below 60 s, the length of the shortest file written with them. One entry has no
// duration, and one has a fraction of a second.
const std::vector<EdflibAnnotation> kAnnotations = {
    {1.5, 10, "Obstructive apnea"}, {12.25, -1, "Arousal"}, {40, 30, "Desaturation"}, {59.5, 0.5, "Lights on"}};

TEST(EdflibInterop, EdfPlusWrittenByEdflibReadsTheSame) {
  struct Case {
    const char* name;
    int64_t duration10us;
    int records, window;
  };
  // The windows relate differently to the records: 10 s spans twenty half-second records, 30 s is
  // exactly one long record, and 30 s does not divide the 61 s of the last file.
  const Case cases[] = {{"half-second.edf", 50000, 120, 10}, {"thirty-seconds.edf", 3000000, 4, 30},
                        {"one-second.edf", 100000, 61, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(c.name);
    WriteWithEdflib(path, EDFLIB_FILETYPE_EDFPLUS, c.duration10us, c.records, kSignals, kAnnotations);
    CompareWithEdflib(path, c.window, true, kAnnotations);
    fs::remove(path);
  }
}

// EDFlib writes EDF+ only; a plain EDF file of ours (no annotation signal, digital ranges
// from 0 and away from 0) is read by both.
TEST(EdflibInterop, PlainEdfReadsTheSameInBoth) {
  exchanger_test::EdfLayout layout;
  // Sixty half-second records make 30 s, read as three pages of 10 s.
  layout.duration = "0.5";
  layout.dataRecords = 60;
  layout.records = "60";
  layout.signals.assign(4, exchanger_test::EdfSignalLayout{});
  const char* labels[] = {"EEG C4-A1", "Flow", "SaO2", "Pulse"};
  // Counts are per half-second record, so these signals run at 200, 50, 10 and 10 Hz. The arrays
  // below are matched by index with the labels.
  const char* samples[] = {"100", "25", "5", "5"};
  const char* digMins[] = {"0", "-32768", "0", "1000"};
  const char* digMaxs[] = {"4095", "32767", "4095", "5999"};
  const char* physMins[] = {"-200", "-100", "0", "0"};
  const char* physMaxs[] = {"200", "100", "100", "250"};
  for (int i = 0; i < 4; ++i) {
    layout.signals[size_t(i)].label = labels[i];
    layout.signals[size_t(i)].samples = samples[i];
    layout.signals[size_t(i)].digMin = digMins[i];
    layout.signals[size_t(i)].digMax = digMaxs[i];
    layout.signals[size_t(i)].physMin = physMins[i];
    layout.signals[size_t(i)].physMax = physMaxs[i];
  }
  std::string path = TempPath("plain.edf");
  ASSERT_TRUE(exchanger_test::SaveFile(path, exchanger_test::BuildEdf(layout)));
  // With plus false, the comparison expects our reader to report no annotation signal and skips
  // the annotation bytes.
  CompareWithEdflib(path, 10, false, {});
  fs::remove(path);
}

// Headers that EDFlib cannot write (plain EDF) or writes differently, built field by field:
// every signal reads within half a step of EDFlib's physical value, with whole-second and
// half-second records.
TEST(EdflibInterop, HeaderTableReadsWithinHalfAStepOfEdflib) {
  // The columns are label, unit, physical minimum and maximum, then digital minimum and maximum.
  // They are kept as text, so a limit such as -1000.5 keeps its exact decimal form.
  const exchanger_test::EdfRange rows[] = {
      // Decimal physical limits.
      {"EOG ROC", "uV", "-1000.5", "999.5", "-32768", "32767"},
      {"SaO2", "%", "0", "102.3", "-32768", "32767"},
      {"EEG Fpz-Cz", "uV", "-3276.8", "3276.7", "-32768", "32767"},
      {"Temp", "degC", "30.25", "40.75", "-2048", "2047"},
      {"Pressure Pes", "cmH2O", "-40.5", "39.5", "0", "4095"},
      {"Light", "", "0.1", "1.1", "0", "1"},
      // Small digital ranges, centred and not.
      {"Body", "", "0", "4", "0", "4"},
      {"Position", "", "0", "3", "-1", "2"},
      {"Resp Thorax", "uV", "-1", "1", "-32768", "32767"},
      {"EEG O1-A2", "uV", "-3.2", "3.2", "-32768", "32767"},
      // Millivolts, with and without a fraction.
      {"ECG II", "mV", "-5", "5", "-2048", "2047"},
      {"EMG Chin", "mV", "-0.25", "0.25", "-32768", "32767"},
      {"Flow", "mV", "-1.5", "1.5", "-2048", "2047"},
      // Digital ranges that are not centred on 0.
      {"Pulse", "bpm", "0", "250", "1000", "3500"},
      {"EEG C3-A2", "uV", "-200", "200", "0", "4095"},
      {"SaO2", "%", "0", "100", "-32768", "32767"},
      {"Pleth", "", "-12.5", "87.5", "-100", "900"},
      // Falling mappings: the physical minimum above the maximum.
      {"EEG F4-M1", "uV", "500", "-500", "-32768", "32767"},
      {"Flow", "", "100", "-100", "0", "4095"},
      {"Pleth", "", "87.5", "-12.5", "-100", "900"},
      {"ECG II", "mV", "2.5", "-2.5", "-2048", "2047"},
  };
  for (const char* duration : {"1", "0.5"}) {
    SCOPED_TRACE(std::string("record duration ") + duration);
    exchanger_test::EdfLayout layout;
    layout.duration = duration;
    layout.dataRecords = 60;
    layout.records = "60";
    layout.withinRange = true;
    layout.signals.clear();
    // Ten samples per record mean 10 Hz with one-second records and 20 Hz with half-second ones,
    // so each row is checked at two rates.
    for (const exchanger_test::EdfRange& r : rows) layout.signals.push_back(exchanger_test::SignalWithRange(r, "10"));
    std::string path = TempPath("header-table.edf");
    ASSERT_TRUE(exchanger_test::SaveFile(path, exchanger_test::BuildEdf(layout)));
    CompareWithEdflib(path, 10, false, {});
    fs::remove(path);
  }
}

// A night at 200, 50 and 10 Hz with events, as the night generator hands it over.
exchanger::Recording Night(int seconds) {
  exchanger::Recording r;
  r.year = 2026, r.month = 12, r.day = 16, r.hour = 22, r.minute = 30, r.second = 0;
  r.seconds = seconds;
  // The ranges are chosen so that centre and half range come out exact in integers: 1 to 4095
  // gives 2048 and 2047, which leads back to 1 and 4095. A range of 0 to 4095 would give 2047 and
  // 2047 and lose the top step.
  const EdflibSignal chans[] = {{"EEG C3-A2", "uV", 200, -500, 500, -32767, 32767},
                                {"Flow", "uV", 50, -1000, 1000, -2047, 2047},
                                {"SaO2", "%", 10, 0, 100, 1, 4095}};
  const int types[] = {4, 8, 11};
  for (int c = 0; c < 3; ++c) {
    exchanger::RecordingChannel ch;
    ch.label = chans[c].label;
    ch.unit = chans[c].unit;
    ch.type = types[c];
    ch.rate = chans[c].rate;
    ch.physicalCentre = int(chans[c].physMin + chans[c].physMax) / 2;
    ch.physicalHalfRange = int(chans[c].physMax - chans[c].physMin) / 2;
    ch.digitalCentre = (chans[c].digMin + chans[c].digMax) / 2;
    ch.digitalHalfRange = (chans[c].digMax - chans[c].digMin) / 2;
    // WriteEdfPlus rejects a channel unless it has exactly rate times seconds samples: 24000 for
    // 200 Hz over 120 s.
    for (int64_t n = 0; n < int64_t(ch.rate) * seconds; ++n) ch.samples.push_back(Wave(chans[c], n));
    r.channels.push_back(ch);
  }
  // The last event lies before the one ahead of it, so the writer has to sort. All onsets are
  // multiples of 5 ms, one sample at 200 Hz, so rounding to samples loses nothing. The latest one
  // needs a night of at least 120 s.
  r.events = {{3.0, "Arousal"}, {12.5, "Obstructive apnea"}, {30.25, "Desaturation 4%"}, {119.995, "Stage N2"},
              {45, "Lights off"}};
  return r;
}

TEST(EdflibInterop, OurEdfPlusOpensInEdflib) {
  exchanger::Recording night = Night(120);
  std::string path = TempPath("ours.EDF");
  ASSERT_TRUE(exchanger::WriteEdfPlus(path.c_str(), night));

  edf_hdr_struct hdr;
  ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0) << hdr.filetype;
  EXPECT_EQ(hdr.filetype, EDFLIB_FILETYPE_EDFPLUS);
  ASSERT_EQ(hdr.edfsignals, 3);
  EXPECT_EQ(hdr.datarecords_in_file, 120);
  // The time dimension is EDFlib's count for one second, so this checks for one-second records.
  EXPECT_EQ(hdr.datarecord_duration, EDFLIB_TIME_DIMENSION);
  EXPECT_EQ(hdr.startdate_year, 2026);
  EXPECT_EQ(hdr.startdate_month, 12);
  EXPECT_EQ(hdr.startdate_day, 16);
  EXPECT_EQ(hdr.starttime_hour, 22);
  EXPECT_EQ(hdr.starttime_minute, 30);
  for (int s = 0; s < 3; ++s) {
    const exchanger::RecordingChannel& ch = night.channels[size_t(s)];
    const edf_param_struct& p = hdr.signalparam[s];
    SCOPED_TRACE(ch.label);
    EXPECT_EQ(Trim(p.label), ch.label);
    EXPECT_EQ(Trim(p.physdimension), ch.unit);
    EXPECT_EQ(p.smp_in_datarecord, ch.rate);
    ASSERT_EQ(p.smp_in_file, int64_t(ch.samples.size()));
    // The limits are rebuilt from centre and half range: for SaO2, 2048 - 2047 = 1 and 2048 + 2047
    // = 4095.
    EXPECT_EQ(p.dig_min, ch.digitalCentre - ch.digitalHalfRange);
    EXPECT_EQ(p.dig_max, ch.digitalCentre + ch.digitalHalfRange);
    EXPECT_EQ(p.phys_min, ch.physicalCentre - ch.physicalHalfRange);
    EXPECT_EQ(p.phys_max, ch.physicalCentre + ch.physicalHalfRange);
    std::vector<int> digital(ch.samples.size());
    std::vector<double> physical(ch.samples.size());
    ASSERT_EQ(edfread_digital_samples(hdr.handle, s, int(digital.size()), digital.data()), int(digital.size()));
    edfrewind(hdr.handle, s);
    ASSERT_EQ(edfread_physical_samples(hdr.handle, s, int(physical.size()), physical.data()), int(physical.size()));
    const double step = double(p.phys_max - p.phys_min) / (p.dig_max - p.dig_min);
    for (size_t n = 0; n < digital.size(); ++n) {
      ASSERT_EQ(digital[n], ch.samples[n]) << n;
      // The expected value is the straight line through the header's limits: SaO2 sample 2048
      // gives 0 + 2047 x 100 / 4094 = 50. Both sides use the same limits, so the tolerance covers
      // just floating-point error.
      ASSERT_NEAR(physical[n], p.phys_min + (ch.samples[n] - p.dig_min) * step, 1e-9) << n;
    }
  }
  // Every event as an annotation: onset to the millisecond, no duration, the same text.
  std::vector<exchanger::RecordingEvent> events = night.events;
  // The same stable order as in the writer, so index i means the same event on both sides.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.onset < b.onset; });
  ASSERT_EQ(hdr.annotations_in_file, int64_t(events.size()));
  for (size_t i = 0; i < events.size(); ++i) {
    edf_annotation_struct an;
    ASSERT_EQ(edf_get_annotation(hdr.handle, int(i), &an), 0);
    // Milliseconds times 10000 give EDFlib's 100-nanosecond units: 119.995 s becomes 1199950000.
    EXPECT_EQ(an.onset, std::llround(events[i].onset * 1000) * (EDFLIB_TIME_DIMENSION / 1000)) << i;
    EXPECT_STREQ(an.duration, "") << i;
    EXPECT_STREQ(an.annotation, events[i].text.c_str()) << i;
  }
  // EDFlib has to let go of the file here, because the comparison below opens the same path again.
  edfclose_file(hdr.handle);

  // Our reader agrees with EDFlib on every sample of it.
  CompareWithEdflib(path, 30, true, {{3.0, -1, "Arousal"}, {12.5, -1, "Obstructive apnea"}, {30.25, -1, "Desaturation 4%"},
                                     {45, -1, "Lights off"}, {119.995, -1, "Stage N2"}});
  fs::remove(path);
}

// The demo night's EDF+ copy, written by the generator in this build: EDFlib and our
// reader agree on every sample, and its annotations are the night's events.
TEST(EdflibInterop, DemoNightAgreesWithEdflib) {
  const std::string path = DEMO_NIGHT_EDF;
  std::ifstream truth(std::string(DEMO_NIGHT_EVENTS));
  // Both the recording and its event list must be there; the list is the reference for everything
  // checked below.
  ASSERT_TRUE(fs::exists(path) && truth) << path;
  std::vector<std::string> texts;
  std::vector<double> onsets;
  std::string line;
  std::getline(truth, line);  // kind,start,duration,detail
  while (std::getline(truth, line)) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    // Cells are split at each comma without regard to quotes, so a detail must not contain one. An
    // empty detail after the last comma yields no cell at all, which is why three cells are
    // enough.
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    ASSERT_GE(f.size(), 3u) << line;
    onsets.push_back(std::stod(f[1]));
    // The expected text is the kind, followed by a blank and the detail if there is one.
    texts.push_back(f.size() > 3 && !f[3].empty() ? f[0] + " " + f[3] : f[0]);
  }
  ASSERT_GT(texts.size(), 100u) << "a night of events";
  std::vector<EdflibAnnotation> annotations;
  // The annotations point into the strings of texts, so they are built after the last push_back,
  // and texts must stay unchanged until the comparison at the end.
  for (size_t i = 0; i < texts.size(); ++i) annotations.push_back({onsets[i], -1, texts[i].c_str()});

  edf_hdr_struct hdr;
  ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
  EXPECT_EQ(hdr.filetype, EDFLIB_FILETYPE_EDFPLUS);
  EXPECT_EQ(hdr.datarecords_in_file, 8 * 3600);
  ASSERT_EQ(hdr.annotations_in_file, int64_t(texts.size()));
  // Each annotation is one event of the truth: the same text at the same onset.
  std::vector<bool> used(texts.size());
  for (int i = 0; i < int(texts.size()); ++i) {
    edf_annotation_struct an;
    ASSERT_EQ(edf_get_annotation(hdr.handle, i, &an), 0);
    const double onset = double(an.onset) / EDFLIB_TIME_DIMENSION;
    // Finds the first event not yet taken with the same text and an onset within 0.06 s; k
    // reaching the size means there is none. Marking events as used stops two equal annotations
    // from matching one event, and with equal counts the pairing is one to one.
    size_t k = 0;
    while (k < texts.size() && (used[k] || texts[k] != an.annotation || std::fabs(onsets[k] - onset) > 0.06)) ++k;
    ASSERT_LT(k, texts.size()) << an.annotation << " at " << onset;
    used[k] = true;
  }
  edfclose_file(hdr.handle);
  // The onsets were matched above, so here the list serves for its count and texts while the
  // samples are compared in pages of a minute.
  CompareWithEdflib(path, 60, true, annotations);
}

}  // namespace

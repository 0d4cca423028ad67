// The EDF reader and EDF+ writer through the exports only, so that the same tests run
// on the portable core natively and on EXCHANGER.dll under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchanger.h"
#include "libs/exchanger/edf_fixture.h"
#include "libs/exchanger/edfplus_recording.h"
#include "libs/exchanger/physical.h"

namespace fs = std::filesystem;
using exchanger_test::BuildEdf;
using exchanger_test::EdfSignalLayout;
using exchanger_test::EdfLayout;
using exchanger_test::LoadFile;
using exchanger_test::Pattern;
using exchanger_test::SaveFile;

namespace {

// Gives each test its own empty directory and an empty error ring. Open builds a file there and
// hands back a handle that the test has to close itself, since TearDown removes files and knows
// nothing of handles.
class Exchanger : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the directory name keeps different tests apart when they run in parallel
    // processes. Two runs of the same test at one time would share the directory and delete each
    // other's files.
    dir_ = fs::temp_directory_path() / ("exchanger-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed leaves its files behind, and tests such as OpenModes count on some
    // names not existing yet.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The error calls take no handle, so an id pushed by one test could be read by the next in the
    // same process. Many tests expect item 1 to answer 0 and need the ring emptied first.
    EXCHANGERGetErrorInfo(2, nullptr);
  }
  void TearDown() override {
    // The overload with an error code does not throw when a file cannot be deleted, for example
    // because a failed test left its handle open.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes the layout and opens it for reading.
  HRECORDFILE Open(const EdfLayout& layout, const std::string& name = "rec.edf", int frames = 0) {
    // A second Open with the same name overwrites the file, so loops that open one layout after
    // another close the previous handle first.
    std::string p = Path(name);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so compile
    // only in functions returning void. If the write fails, the open below still runs and the
    // caller judges the handle.
    EXPECT_TRUE(SaveFile(p, BuildEdf(layout)));
    return EXCHANGEROpenFile(p.c_str(), RECFILE_READ, frames);
  }

  fs::path dir_;
};

// Sets three fields and leaves the ranges, the unit and the rest at the fixture's defaults.
// Numbers are passed as text because an EDF header stores them as text, which lets a test write
// values that are not numbers at all.
EdfSignalLayout Sig(const char* label, const char* samples = "100", const char* transducer = "") {
  EdfSignalLayout g;
  g.label = label;
  g.samples = samples;
  g.transducer = transducer;
  return g;
}

// A layout of one signal a case, each with the case's label and transducer text.
template <class Case, size_t N>
EdfLayout LabelledLayout(const Case (&cases)[N]) {
  // A new layout already holds a signal. Without the clear the signals would be shifted against
  // the cases, and the tests use one index for both.
  EdfLayout layout;
  layout.signals.clear();
  for (const Case& c : cases) layout.signals.push_back(Sig(c.label, "10", c.transducer));
  return layout;
}

// Reads one text item of a channel in section 0 and checks on the way that the returned count is
// the length without the terminator.
std::string ChText(HRECORDFILE h, int item, int signal) {
  char text[300];
  // The non-zero fill means that the terminator strlen finds has to come from the call itself, for
  // an empty text too. A zeroed buffer would hide a missing one.
  std::memset(text, 'x', sizeof text);
  int n = EXCHANGERGetChText(h, 0, item, signal, text);
  EXPECT_EQ(n, int(std::strlen(text)));
  return text;
}

// Item 1 takes the oldest id out, as the BDF test shows by reading it twice. Here both items
// answer 0 because SetUp has emptied the ring.
TEST_F(Exchanger, VersionAndEmptyErrorRing) {
  EXPECT_EQ(EXCHANGERGetVersion(), 110);
  EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
  EXPECT_EQ(EXCHANGERGetErrorInfo(3, nullptr), 0);
}

TEST_F(Exchanger, OpenModes) {
  std::string missing = Path("missing.edf");
  // These three modes need an existing file and do not create one.
  for (int mode : {1, 2, 3}) EXPECT_EQ(EXCHANGEROpenFile(missing.c_str(), mode, 1), nullptr) << mode;
  ASSERT_TRUE(SaveFile(Path("a.edf"), BuildEdf(EdfLayout{})));
  // The file exists by now, so the mode alone causes the refusal.
  for (int mode : {0, 5, -1}) EXPECT_EQ(EXCHANGEROpenFile(Path("a.edf").c_str(), mode, 1), nullptr) << mode;
  for (int mode : {1, 2, 3}) {
    HRECORDFILE h = EXCHANGEROpenFile(Path("a.edf").c_str(), mode, 0);
    ASSERT_NE(h, nullptr) << mode;
    EXPECT_NE(EXCHANGERGetFileHandle(h), 0);
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_SECTIONS), 1);
    // Closing answers null on success, and the next test shows null for a dead handle as well, so
    // the result cannot tell the two apart.
    EXPECT_EQ(EXCHANGERCloseFile(h), nullptr);
  }
  HRECORDFILE c = EXCHANGEROpenFile(Path("new.edf").c_str(), RECFILE_CREATE, 0);
  ASSERT_NE(c, nullptr);
  // A created file has no section until EXCHANGERCreateBaseHeader succeeds. WriterHeader sees the
  // count go from here to 1.
  EXPECT_EQ(EXCHANGERGetInfo(c, RECFILEINFO_SECTIONS), 0);
  EXCHANGERCloseFile(c);
  EXPECT_TRUE(fs::exists(Path("new.edf")));
  // Refused opens push no error id.
  EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
}

// A closed handle must be recognised as dead, and a null one refused, by each of the exports
// called here. The arguments are otherwise plausible, so that the handle is what makes the call
// fail.
TEST_F(Exchanger, DeadAndNullHandlesAnswerFailure) {
  HRECORDFILE h = Open(EdfLayout{});
  ASSERT_NE(h, nullptr);
  EXCHANGERCloseFile(h);
  int16_t out[16];
  char text[300];
  // The cast gives both list elements the same type. With a bare nullptr the type of the braced
  // list could not be deduced.
  for (HRECORDFILE x : {h, static_cast<HRECORDFILE>(nullptr)}) {
    EXPECT_EQ(EXCHANGERCloseFile(x), nullptr);
    EXPECT_EQ(EXCHANGERGetFileHandle(x), 0);
    EXPECT_EQ(EXCHANGERGetInfo(x, 6), 0);
    EXPECT_EQ(EXCHANGERSetInfo(x, 3, 1), 0);
    EXPECT_EQ(EXCHANGERGetWaveInfo(x, 0, 2, 0), 0);
    EXPECT_EQ(EXCHANGERGetWaveText(x, 0, 2, 0, text), 0);
    EXPECT_EQ(EXCHANGERGetChInfo(x, 0, 4, 0), 0);
    EXPECT_EQ(EXCHANGERSetChText(x, 0, 1, 0, "a"), 0);
    // The one call here that reports failure as -1. The others answer 0, and closing answers null.
    EXPECT_EQ(EXCHANGERReadFrameWave(x, 0, 0), -1);
    EXPECT_EQ(EXCHANGERGetFrameWave(x, 0, 0, out), 0);
    EXPECT_EQ(EXCHANGERCreateBaseHeader(x, "", ""), 0);
    EXPECT_EQ(EXCHANGERSaveFrameWave(x, 1), 0);
    EXPECT_EQ(EXCHANGERCreateEventTable(x, 4), 0);
    EXPECT_EQ(EXCHANGERSetEventItem(x, 1, 1, "a"), 0);
    EXPECT_EQ(EXCHANGREndRecordWave(x), 0);
  }
}

// Every field that sizes or places something is checked at open: a bad one refuses the
// file with NULL and no error id.
TEST_F(Exchanger, BadHeadersAreRefused) {
  struct Case {
    const char* what;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*breakIt)(EdfLayout&);
  };
  // Each case spoils one aspect of a layout with two signals, whose header takes 256 + 2 x 256 =
  // 768 bytes, so 256 is too small and 1024 too large. A record of 99999999 samples of 2 bytes is
  // about 200 MB, so that case asks for no data records and the test never builds them. A physical
  // span from -2e9 to 2e9 is 4e9, beyond 2147483647, and 99999999 mV leaves 32 bits only once it
  // is turned into microvolts.
  const Case cases[] = {
      {"no signals", [](EdfLayout& s) { s.signalCount = "0"; }},
      {"signal count not a number", [](EdfLayout& s) { s.signalCount = "ab"; }},
      {"more signals than records", [](EdfLayout& s) { s.signalCount = "385"; }},
      {"header size too small", [](EdfLayout& s) { s.headerBytes = "256"; }},
      {"header size too large", [](EdfLayout& s) { s.headerBytes = "1024"; }},
      {"negative header size", [](EdfLayout& s) { s.headerBytes = "-512"; }},
      {"duration 0", [](EdfLayout& s) { s.duration = "0"; }},
      {"negative duration", [](EdfLayout& s) { s.duration = "-1"; }},
      {"duration not a number", [](EdfLayout& s) { s.duration = "abc"; }},
      {"duration nan", [](EdfLayout& s) { s.duration = "nan"; }},
      {"duration of nanoseconds", [](EdfLayout& s) { s.duration = "1e-9"; }},
      {"negative samples per record", [](EdfLayout& s) { s.signals[0].samples = "-5"; }},
      {"no samples in any signal", [](EdfLayout& s) { s.signals[0].samples = s.signals[1].samples = "0"; s.dataRecords = 0; }},
      {"record of 200 MB", [](EdfLayout& s) { s.signals[0].samples = "99999999"; s.dataRecords = 0; }},
      {"digital maximum below minimum", [](EdfLayout& s) { s.signals[0].digMin = "100"; s.signals[0].digMax = "50"; }},
      {"digital range empty", [](EdfLayout& s) { s.signals[0].digMin = "0"; s.signals[0].digMax = "0"; }},
      {"digital minimum beyond 16 bits", [](EdfLayout& s) { s.signals[0].digMin = "-40000"; }},
      {"digital maximum beyond 16 bits", [](EdfLayout& s) { s.signals[0].digMax = "40000"; }},
      {"physical minimum nan", [](EdfLayout& s) { s.signals[0].physMin = "nan"; }},
      {"physical maximum infinite", [](EdfLayout& s) { s.signals[0].physMax = "inf"; }},
      {"physical span beyond 32 bits", [](EdfLayout& s) { s.signals[0].physMin = "-2e9"; s.signals[0].physMax = "2e9"; }},
      {"millivolts beyond 32 bits", [](EdfLayout& s) { s.signals[0].unit = "mV"; s.signals[0].physMax = "99999999"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EdfLayout layout;
    // The second signal has to be there before breakIt runs: the case without samples also writes
    // to signals[1], and the header sizes above are chosen for two signals.
    layout.signals.push_back(Sig("Flow"));
    c.breakIt(layout);
    HRECORDFILE h = Open(layout);
    EXPECT_EQ(h, nullptr);
    // A file opened by mistake is closed, so that the next case can write the same name again.
    if (h) EXCHANGERCloseFile(h);
    EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
  }
  // Files cut inside the header.
  std::vector<uint8_t> whole = BuildEdf(EdfLayout{});
  // The first three sizes end inside the 256 bytes of the fixed header, or before it. The last
  // three end in the signal's own 256 bytes, with 511 one byte short of the complete 512.
  for (size_t size : {size_t(0), size_t(10), size_t(255), size_t(256), size_t(300), size_t(511)}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(SaveFile(Path("cut.edf"), std::vector<uint8_t>(whole.begin(), whole.begin() + long(size))));
    EXPECT_EQ(EXCHANGEROpenFile(Path("cut.edf").c_str(), RECFILE_READ, 1), nullptr);
  }
  // The whole file opens, so the cases above fail on their field alone.
  HRECORDFILE h = Open(EdfLayout{});
  ASSERT_NE(h, nullptr);
  EXCHANGERCloseFile(h);
}

// BDF and BDF+ hold 24-bit samples: refused with the error id of a file of another kind.
TEST_F(Exchanger, BdfFilesAreRefusedWithTheirErrorId) {
  for (const char* reserved : {"24BIT", "BDF+C", "BDF+D"}) {
    SCOPED_TRACE(reserved);
    EdfLayout layout;
    layout.reserved = reserved;
    std::vector<uint8_t> bytes = BuildEdf(layout);
    // The literal is split because a hex escape takes as many hex digits as follow it, and the B
    // of BIOSEMI is one. Joined, the escape would read as ffB, which does not fit a char.
    const char magic[] = "\xff" "BIOSEMI";
    // Copies the eight characters over the version field and leaves out the literal's terminator,
    // which would land in the patient field behind it.
    std::copy(magic, magic + 8, bytes.begin());
    ASSERT_TRUE(SaveFile(Path("night.bdf"), bytes));
    EXPECT_EQ(EXCHANGEROpenFile(Path("night.bdf").c_str(), RECFILE_READ, 1), nullptr);
    EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), FILEERR_BADMAGIC);
    // The first read took the id away. A second one of 0 proves that the refused open pushed
    // exactly one.
    EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
  }
}

TEST_F(Exchanger, CreatorFromRecordingIdentification) {
  struct Case {
    const char* recording;
    int creator, sensorMedics;
  };
  // The names are matched with their case: "Alice 5" gives 10, while "alice 5" and "SANDMAN" give
  // 0, the answer for an unknown creator. SensorMedics is reported twice, as creator 40 and
  // through an item of its own.
  const Case cases[] = {{"Sandman 9.2", 50, 0}, {"SensorMedics Somnostar", 40, 1}, {"Alice 5", 10, 0},
                        {"alice 5", 0, 0}, {"Startdate 05-JUL-2019 X X X", 0, 0}, {"SANDMAN", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recording);
    EdfLayout layout;
    layout.recording = c.recording;
    // Sandman's *.REC files are EDF files under another extension.
    HRECORDFILE h = Open(layout, c.creator == 50 ? "night.REC" : "rec.edf");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_CREATOR), c.creator);
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_SENSORMEDICS), c.sensorMedics);
    EXCHANGERCloseFile(h);
  }
}

TEST_F(Exchanger, FixedHeaderFields) {
  struct Case {
    const char* date;
    const char* time;
    int year, month, day, hour, minute, second;
  };
  // The header holds two digits of the year. 49 becomes 2049 and 50 becomes 1950, so the last two
  // cases pin both sides of the turn.
  const Case cases[] = {{"05.07.19", "09.08.07", 2019, 7, 5, 9, 8, 7},
                        {"31.12.98", "23.59.58", 1998, 12, 31, 23, 59, 58},
                        {"01.01.49", "00.00.00", 2049, 1, 1, 0, 0, 0},
                        {"01.01.50", "12.30.00", 1950, 1, 1, 12, 30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EdfLayout layout;
    layout.date = c.date;
    layout.time = c.time;
    layout.version = "0";
    HRECORDFILE h = Open(layout, "d.edf");
    ASSERT_NE(h, nullptr);
    const int expected[6] = {c.year, c.month, c.day, c.hour, c.minute, c.second};
    // The items from year to second have consecutive numbers, so YEAR + i walks through them in
    // the order of the expected array. Renumbering one of them would break this loop and the one
    // in CreateTwoSignals.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_YEAR + i, 0), expected[i]) << i;
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_VERSION), 0);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0), 1);
    char path[300];
    // The result counts the characters without the terminator, as the channel texts do.
    EXPECT_EQ(EXCHANGERGetWaveText(h, 0, RECWAVETEXT_PATH, 0, path), int(Path("d.edf").size()));
    EXPECT_EQ(std::string(path), Path("d.edf"));
    EXPECT_EQ(EXCHANGERGetWaveText(h, 0, RECWAVETEXT_PATIENT, 0, path), 7);
    EXPECT_STREQ(path, "X X X X") << "the local patient identification, its padding gone";
    // Section 1 does not exist in an EDF file.
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 1, RECWAVEINFO_SIGNALS, 0), 0);
    EXCHANGERCloseFile(h);
  }
}

// The record count follows the data in the file, whatever the header says.
TEST_F(Exchanger, RecordCountFromFileSize) {
  struct Case {
    const char* header;
    int dataRecords, extraBytes, expected;
  };
  // With 200 + 1 samples a record takes 402 bytes. The 399 extra bytes of the fourth case are less
  // than one record and do not count. A header of -1 marks an unknown count in EDF, and a file
  // without data still opens, with 0 records.
  const Case cases[] = {{"-1", 10, 0, 10}, {"999", 10, 0, 10}, {"3", 10, 0, 10}, {"10", 10, 399, 10}, {"0", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EdfLayout layout;
    layout.signals = {Sig("EEG C3-A2", "200"), Sig("SaO2", "1")};
    layout.records = c.header;
    layout.dataRecords = c.dataRecords;
    layout.extraBytes = c.extraBytes;
    HRECORDFILE h = Open(layout);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0), c.expected);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_HIGHESTRATE, 0), 200);
    // The total follows the counted records and not the header: for ten records it is 2000, even
    // where the header says 999 or 3.
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_FASTESTSAMPLES, 0), 200 * c.expected);
    EXCHANGERCloseFile(h);
  }
}

TEST_F(Exchanger, RatesFromDurationAndSamples) {
  struct Case {
    const char* duration;
    const char* samples;
    int rate, seconds, milliseconds;
  };
  // The rate is samples divided by duration, cut to a whole number but at least 1: 100 samples in
  // 3 seconds give 33, 10 in 30 seconds give 1 instead of 0. A half-second record of 128 samples
  // gives 256.
  const Case cases[] = {{"1", "256", 256, 1, 1000},  {"0.5", "128", 256, 1, 500}, {"3", "100", 33, 3, 3000},
                        {"30", "6000", 200, 30, 30000}, {"0.5", "100", 200, 1, 500}, {"30", "10", 1, 30, 30000},
                        {"2", "1", 1, 2, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.duration) + "/" + c.samples);
    EdfLayout layout;
    layout.duration = c.duration;
    layout.signals = {Sig("Flow", c.samples)};
    HRECORDFILE h = Open(layout);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, 0), c.rate);
    // The index selects the form of the duration: 0 for whole seconds, 1 for milliseconds. Half a
    // second reads as 1 second under index 0, so only index 1 tells it from a full second. Index 2
    // answers 1 in all of these cases.
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_DURATION, 0), c.seconds);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_DURATION, 1), c.milliseconds);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_DURATION, 2), 1);
    EXCHANGERCloseFile(h);
  }
}

TEST_F(Exchanger, SignalTypesAndLabelWords) {
  struct Case {
    const char* label;
    const char* transducer;
    int type;
    const char* labelText;   // text item 1
    const char* transducerWord;  // text item 3
  };
  // Text item 1 drops a leading type word when another word follows, so "EEG Fpz-Cz" gives
  // "Fpz-Cz" while a lone "Snore" stays. Text item 3 is the first word of the transducer, where a
  // hyphen ends the word too: "Thermistor-Flow" gives "Thermistor". Without a transducer, item 3
  // is the whole label. Type 20 is what a label gets when neither text is recognised; "Chan1" gets
  // type 10 through "Neck" in its transducer.
  const Case cases[] = {
      {"EEG Fpz-Cz", "AgAgCl electrode", 4, "Fpz-Cz", "AgAgCl"},
      {"C3-A2", "", 4, "C3-A2", "C3-A2"},
      {"SpO2", "", 11, "SpO2", "SpO2"},
      {"Position", "", 15, "Position", "Position"},
      {"Snore", "", 12, "Snore", "Snore"},
      {"MARKER", "", 20, "MARKER", "MARKER"},
      {"xyz", "abc", 20, "xyz", "abc"},
      {"Resp chest", "", 8, "chest", "Resp chest"},
      {"LOC-A2", "", 5, "LOC-A2", "LOC-A2"},
      {"EMG Chin", "", 6, "Chin", "EMG Chin"},
      {"ECG II", "", 7, "II", "ECG II"},
      {"DC3", "", 20, "DC3", "DC3"},
      {"[EEG],C4", "", 4, "C4", "[EEG],C4"},
      {"EKG -Lead", "", 7, "EKG", "EKG -Lead"},
      {"Chan1", "Neck sensor", 10, "Chan1", "Neck"},
      {"Chan2", "Thermistor-Flow", 20, "Chan2", "Thermistor"},
      {"PulseRate", "", 13, "PulseRate", "PulseRate"},
      {"EDF Annotations", "", 1, "Annotations", "EDF Annotations"},
      // Double-byte characters after the first word are passed over whole, never split.
      {"EEG \x82\xa0\x83\x41", "", 4, "EEG", "EEG \x82\xa0\x83\x41"},
  };
  HRECORDFILE h = Open(LabelledLayout(cases));
  ASSERT_NE(h, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_TYPE, int(i)), cases[i].type);
    // Signal numbers count from 1 while the index argument counts from 0. That leaves 0 free to
    // mean "none" in the reference and position items below.
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_NUMBER, int(i)), int(i + 1));
    EXPECT_EQ(ChText(h, RECCHTEXT_LABEL, int(i)), cases[i].labelText);
    EXPECT_EQ(ChText(h, RECCHTEXT_TRANSDUCER, int(i)), cases[i].transducerWord);
    EXPECT_EQ(ChText(h, RECCHTEXT_WHOLELABEL, int(i)), cases[i].label);
  }
  // Set by the signal labelled "EDF Annotations", the one of type 1 in the list.
  EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_ANNOTATIONS), 1);
  // The last signal that names a reference keeps it: C3-A2 (2) and LOC-A2 is EOG before A2.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_A2, 0), 2);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_A1, 0), 0);
  // "Position" stands at index 3, so its number is 4.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSSIGNAL, 0), 4);
  // Not an Alice recording: no position labels.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSLABELS, 0), 0);
  EXCHANGERCloseFile(h);
}

// Labels as other recorders and the scoring manual's derivations write them, each with the
// type the guess gives; the transducer texts are the ones those recorders write beside them.
TEST_F(Exchanger, SignalTypesOfClinicLabels) {
  struct Case {
    const char* label;
    const char* transducer;
    int type;
  };
  const char* electrode = "AgAgCl electrode";
  // The order matters at the end: M1 and M2 have to stay the last two cases, because the reference
  // checks below derive their numbers from the size of the array. New cases belong above them. The
  // values record what the guess gives, so LAT, RAT and a label of just "Thermistor" stand here
  // with 20, the type for labels it does not recognise.
  const Case cases[] = {
      {"A1", electrode, 4},
      {"A2", electrode, 4},
      {"EEG C3-M2", electrode, 4},
      {"C3-M2", electrode, 4},
      {"C4-M1", electrode, 4},
      {"F3-M2", electrode, 4},
      {"F4-M1", electrode, 4},
      {"O1-M2", electrode, 4},
      {"O2-M1", electrode, 4},
      {"E1-M2", electrode, 5},
      {"E2-M2", electrode, 5},
      {"E2-M1", electrode, 5},
      {"E1", electrode, 5},
      {"E2", electrode, 5},
      {"EOG E1-M2", electrode, 5},
      {"LOC", electrode, 5},
      {"ROC", electrode, 5},
      {"ROC-A1", electrode, 5},
      {"Chin EMG", electrode, 6},
      {"Chin1-Chin2", electrode, 6},
      {"EMG", electrode, 6},
      {"ECG", electrode, 7},
      {"EKG", electrode, 7},
      {"Leg L", electrode, 6},
      {"Leg R", electrode, 6},
      {"LAT", electrode, 20},
      {"RAT", electrode, 20},
      {"Flow", "Thermistor", 8},
      {"Airflow", "Thermistor", 8},
      {"Thermistor", "Thermistor", 20},
      {"Nasal Pressure", "Pressure cannula", 8},
      {"NPress", "Pressure transducer", 8},
      {"Cannula", "Pressure cannula", 8},
      {"Nasal", "", 8},
      {"PTAF", "Pressure transducer", 8},
      {"Pes", "Pressure transducer", 10},
      {"Thorax", "RIP belt", 8},
      {"Abdomen", "RIP belt", 8},
      {"Chest", "Piezo belt", 8},
      {"SpO2", "Pulse oximeter", 11},
      {"SaO2", "Pulse oximeter", 11},
      {"Pulse", "Pulse oximeter", 13},
      {"HR", "", 13},
      {"Position", "Position sensor", 15},
      {"Body", "", 15},
      {"Snore", "Microphone", 12},
      {"M1", electrode, 4},
      {"M2", electrode, 4},
  };
  HRECORDFILE h = Open(LabelledLayout(cases));
  ASSERT_NE(h, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_TYPE, int(i)), cases[i].type);
    EXPECT_EQ(ChText(h, RECCHTEXT_WHOLELABEL, int(i)), cases[i].label);
  }
  // The mastoids are references as A1 and A2 are; the last one named keeps the place.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_A1, 0), int(std::size(cases)) - 1);
  // With 48 cases M2 is signal 48 and M1 is signal 47. The earlier A1 and A2, signals 1 and 2,
  // have been replaced by them.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_A2, 0), int(std::size(cases)));
  EXCHANGERCloseFile(h);

  // Derivations against a mastoid, and an EEG labelled by its type word first, name no reference.
  EdfLayout derivations;
  derivations.signals = {Sig("C3-M2"), Sig("C4-M1"), Sig("E1-M2"), Sig("E2-M1"), Sig("EEG M1"), Sig("EEG M2")};
  h = Open(derivations, "derivations.edf");
  ASSERT_NE(h, nullptr);
  // Indexes 2 and 3 are the two eye derivations, E1-M2 and E2-M1, hence type 5. The other four are
  // EEG.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_TYPE, i), i == 2 || i == 3 ? 5 : 4) << i;
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_A1, 0), 0);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_A2, 0), 0);
  EXCHANGERCloseFile(h);
}

TEST_F(Exchanger, LongLabelsAndTexts) {
  EdfLayout layout;
  // Sixteen characters fill the label field completely, so the text ends without any padding and
  // the reader has to stop at the field's width. The second label is a type word with nothing
  // behind it, which therefore stays as the label.
  layout.signals = {Sig("ABCDEFGHIJKLMNOP"), Sig("EEG")};
  layout.signals[0].unit = "uV";
  HRECORDFILE h = Open(layout);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ChText(h, RECCHTEXT_WHOLELABEL, 0), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(ChText(h, RECCHTEXT_LABEL, 1), "EEG");
  // Units lose their padding as labels do.
  EXPECT_EQ(ChText(h, RECCHTEXT_UNIT, 0), "uV");
  EXPECT_EQ(ChText(h, 7, 0), "");
  // The file has signals 0 and 1. An index beyond them gives an empty text with length 0, which
  // ChText checks.
  EXPECT_EQ(ChText(h, RECCHTEXT_LABEL, 2), "");
  // Set text item 3 answers the text's length and stores nothing.
  EXPECT_EQ(EXCHANGERSetChText(h, 0, RECCHTEXT_TRANSDUCER, 0, "changed"), 7);
  // The transducer is empty, so this item falls back to the whole label, which shows that
  // "changed" was not kept.
  EXPECT_EQ(ChText(h, RECCHTEXT_TRANSDUCER, 0), "ABCDEFGHIJKLMNOP");
  // Signal 9 does not exist, and the answer is still the text's length. A result above 0 therefore
  // does not prove that the text was stored.
  EXPECT_EQ(EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, 9, "abc"), 3);
  // A null text is accepted and counts as length 0.
  EXPECT_EQ(EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, 0, nullptr), 0);
  EXCHANGERCloseFile(h);
}

// Spans, offsets and default sensitivities per signal type and digital range. The items
// give physical = (sample - digital offset) x physical span / digital span + physical offset.
TEST_F(Exchanger, RangesOffsetsAndSensitivities) {
  struct Case {
    exchanger_test::EdfRange range;
    int physSpan, digSpan, physOffset, digOffset, sensitivity;
  };
  // In the first case digital 0 lies at -100 + 2048 x 200 / 4095 = 0.024, which is not whole, so
  // the pair at the minimum, -2048 and -100, is used. For pulse over 1000..3500 digital 0 lies at
  // -100, a whole value, so the pair is 0 and -100. Equal spans of 4095 are reported as 1000 to
  // 1000, which keeps the ratio at 1. The EEG, EOG and ECG rows have both offsets at 0, as those
  // samples are delivered centred.
  const Case cases[] = {
      // Digital 0 has no whole physical value: the offsets are taken at the digital minimum.
      {{"Flow", "uV", "-100", "100", "-2048", "2047"}, 200, 4095, -100, -2048, 40000},
      {{"SaO2", "%", "0", "100", "0", "4095"}, 100, 4095, 0, 0, 5000},
      {{"EEG", "uV", "-200", "200", "0", "4095"}, 400, 4095, 0, 0, 10000},
      {{"EOG", "uV", "-200", "200", "-2048", "2047"}, 400, 4095, 0, 0, 20000},
      {{"ECG", "uV", "-2000", "2000", "-2048", "2047"}, 4000, 4095, 0, 0, 100000},
      {{"Flow", "uV", "-2048", "2047", "-2048", "2047"}, 1000, 1000, 0, 0, 4095000 / 5},
      {{"Pulse", "bpm", "40", "140", "0", "1000"}, 100, 1000, 40, 0, 100000},
      // A small digital range is taken as it is.
      {{"Body", "", "0", "4", "0", "4"}, 4, 4, 0, 0, 4000},
      // Millivolts are read in microvolts.
      {{"Flow", "mV", "-1.5", "1.5", "-2048", "2047"}, 3000, 4095, -1500, -2048, 600000},
      {{"MARK", "", "0", "10", "0", "10"}, 10, 10, 0, 0, 100000},
      // Ranges that start elsewhere than at digital 0.
      {{"SaO2", "%", "0", "100", "-32768", "32767"}, 100, 65535, 0, -32768, 5000},
      {{"Pulse", "bpm", "0", "250", "1000", "3500"}, 250, 2500, -100, 0, 250000},
      {{"Pulse", "bpm", "40", "140", "1", "1001"}, 100, 1000, 40, 1, 100000},
      {{"Flow", "uV", "-100", "100", "-2047", "2048"}, 200, 4095, -100, -2047, 40000},
      // Decimal limits: both spans in tenths, so that the ratio stays exact.
      {{"SaO2", "%", "0", "102.3", "-32768", "32767"}, 1023, 655350, 0, -32768, 5000},
      {{"EOG", "uV", "-1000.5", "999.5", "-32768", "32767"}, 20000, 655350, 0, 0, 20000},
      {{"EEG", "uV", "-3276.8", "3276.7", "-32768", "32767"}, 65535, 655350, 0, 0, 10000},
      // Neither digital 0 nor the minimum has a whole physical value: digital 50 has 31.
      {{"Temp", "degC", "30.5", "40.5", "0", "1000"}, 100, 10000, 31, 50, 100000},
      // No digital value has a whole physical value: digital 195 has 36.0013, half a step off.
      {{"Temp", "degC", "30.25", "40.75", "-2048", "2047"}, 1050, 409500, 36, 195, 100000},
  };
  EdfLayout layout;
  layout.signals.clear();
  // Every case becomes one signal of the same file, so index i means case i in the loop below.
  for (const Case& c : cases) layout.signals.push_back(exchanger_test::SignalWithRange(c.range, "10"));
  HRECORDFILE h = Open(layout);
  ASSERT_NE(h, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::to_string(i) + " " + cases[i].range.label);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSSPAN, int(i)), cases[i].physSpan);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGSPAN, int(i)), cases[i].digSpan);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSOFFSET, int(i)), cases[i].physOffset);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGCENTRE, int(i)), cases[i].digOffset);
    // For flow the default follows the span, at span x 1000 / 5: 200 gives 40000. For pulse it is
    // span x 1000, so 250 gives 250000. EEG stays at 10000 for a span of 400 and of 6553.5 alike,
    // and SaO2 at 5000 for 100 and 102.3.
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_SENSITIVITY, int(i)), cases[i].sensitivity);
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_SOURCERATE, int(i)), 0);
  }
  // Signal 8 was written in mV. Its values are converted, so its unit text has to change with
  // them.
  EXPECT_EQ(ChText(h, RECCHTEXT_UNIT, 8), "uV");
  EXCHANGERCloseFile(h);
}

TEST_F(Exchanger, AliceRecordingsDoubleBiosignalsAndLabelPositions) {
  EdfLayout layout;
  // The name in the recording field switches on both things tested here, the doubled range and the
  // position labels. SignalTypesAndLabelWords has a position signal without it and gets 0 labels.
  layout.recording = "Alice 4 night";
  layout.signals = {Sig("EEG C3-A2"), Sig("Body position")};
  layout.signals[0].physMin = "-0.2";
  layout.signals[0].physMax = "0.2";
  layout.signals[0].digMin = "0";
  layout.signals[0].digMax = "4095";
  HRECORDFILE h = Open(layout);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_CREATOR), 10);
  // -0.2..0.2 are doubled for Alice with digital minimum 0: a span of 0.8 in tenths.
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_PHYSSPAN, 0), 8);
  // The digital span is scaled by the same 10 as the physical one, 4095 x 10, so that their ratio
  // stays exact.
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_DIGSPAN, 0), 40950);
  // The number counts from 1, so 2 is the signal at index 1, "Body position".
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSSIGNAL, 0), 2);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSLABELS, 0), 5);
  // Three parallel arrays, one entry for each label index: code 6, for instance, has class 3 and
  // the text "Supine". The entries have to keep the same order.
  const int codes[] = {0, 2, 6, 10, 12}, classes[] = {1, 1, 3, 1, 1};
  const char* texts[] = {"Up", "Right", "Supine", "Prone", "Left"};
  char text[300];
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSCODE, i), codes[i]);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSCLASS, i), classes[i]);
    EXPECT_EQ(EXCHANGERGetWaveText(h, 0, RECWAVETEXT_POSLABEL, i, text), int(std::strlen(texts[i])));
    EXPECT_STREQ(text, texts[i]);
  }
  // Index 5 is one past the five labels. The buffer still holds "Left" from the loop, so the check
  // below proves that the call writes an empty text and does not leave the old one.
  EXPECT_EQ(EXCHANGERGetWaveText(h, 0, RECWAVETEXT_POSLABEL, 5, text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_POSCODE, 8), 0);
  EXCHANGERCloseFile(h);
}

TEST_F(Exchanger, ItemsThatCallersSet) {
  HRECORDFILE h = Open(EdfLayout{});
  ASSERT_NE(h, nullptr);
  // 0x10007 does not fit 16 bits. The check on item 3 shows that only the low 16 bits are kept, so
  // it reads back as 7.
  for (int item : {1, 2, 3, 4, 5, 6, 8}) EXPECT_EQ(EXCHANGERSetInfo(h, item, 0x10007), 1) << item;
  for (int item : {0, 7, 9}) EXPECT_EQ(EXCHANGERSetInfo(h, item, 3), 0) << item;
  EXPECT_EQ(EXCHANGERGetInfo(h, 3), 7);
  // The loop above has overwritten the file's items with 7. The section count goes back to 1, so
  // that section 0 is valid and section 4 refused below, and the byte order goes back to 0.
  EXCHANGERSetInfo(h, RECFILEINFO_SECTIONS, 1);
  EXCHANGERSetInfo(h, RECFILEINFO_BYTEORDER, 0);

  struct WaveCase {
    int item, index, value;
    bool stored;
  };
  // Item 40 is an array of 32 entries, so index 7 is stored and 32 refused. The value itself can
  // also be the reason: item 2 refuses 385, the signal count that the header check refuses too.
  const WaveCase wave[] = {{1, 0, 5, true},   {4, 0, 77, true},   {10, 0, 2020, true}, {20, 0, 1000, true},
                           {22, 0, 9, true},  {40, 7, 3, true},   {40, 32, 3, false},  {25, 0, 1, false},
                           {30, 0, 1, false}, {31, 0, 1, false},  {99, 0, 1, false},   {2, 0, 385, false}};
  for (const WaveCase& c : wave) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(EXCHANGERSetWaveInfo(h, 0, c.item, c.index, c.value), c.stored ? 1 : 0);
    // A refused item is not read back, since its old value is no concern of this test.
    if (c.stored) {
      EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, c.item, c.index), c.value);
    }
  }
  // Gains: an entry of 0 reads as 1, beyond 31 as 0.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_GAIN, 4), 1);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_GAIN, 32), 0);

  for (int item : {1, 9, 11, 12, 13, 14}) {
    EXPECT_EQ(EXCHANGERSetChInfo(h, 0, item, 0, 4242), 1) << item;
    EXPECT_EQ(EXCHANGERGetChInfo(h, 0, item, 0), 4242) << item;
  }
  // The source rate is accepted but reads as 0. The writer does use it, as
  // FramePointsDecimateAndStayInTheirSlots shows, so a read of 0 does not mean that it was lost.
  EXPECT_EQ(EXCHANGERSetChInfo(h, 0, RECCHINFO_SOURCERATE, 0, 400), 1);
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_SOURCERATE, 0), 0);
  EXPECT_EQ(EXCHANGERSetChInfo(h, 0, 10, 0, 1), 0);
  // Three refusals and one read, each outside the file: signal 1 where only signal 0 exists, and
  // section 4 where there is one section.
  EXPECT_EQ(EXCHANGERSetChInfo(h, 0, 1, 1, 1), 0);
  EXPECT_EQ(EXCHANGERSetChInfo(h, 4, 1, 0, 1), 0);
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, 1, 1), 0);
  EXCHANGERCloseFile(h);
}

// A page: the window's records are read from the position's record on, and each signal's
// page starts at the position inside its first record.
TEST_F(Exchanger, PagesFromRecordsOfThirtySeconds) {
  // Records of 30 seconds are as long as the window, so a position in the middle of a record
  // forces the page to be joined from two of them.
  EdfLayout layout;
  layout.duration = "30";
  layout.signals = {Sig("Flow", "300"), Sig("SaO2", "30")};  // 10 Hz and 1 Hz
  layout.dataRecords = 6;
  HRECORDFILE h = Open(layout);
  ASSERT_NE(h, nullptr);
  int16_t out[1000];
  EXPECT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out), 0);  // no window yet
  // Success is 0 here, unlike the setters, which answer 1.
  EXPECT_EQ(EXCHANGERCreateReadFrameBuf(h, 0, 30), 0);
  const int bytesPerRecord = 2 * (300 + 30);
  // The result counts 16-bit samples and not bytes: four records of 660 bytes are 1320 samples.
  EXPECT_EQ(EXCHANGERReadFrameWave(h, 0, 45), 4 * bytesPerRecord / 2);
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out), 300);
  // Second 45 lies in record 1, 15 seconds after its start. At 10 Hz this is sample 300 + 150 of
  // the signal, and the page runs on into record 2.
  for (int k = 0; k < 300; ++k) ASSERT_EQ(out[k], Pattern(0, 300 + 150 + k)) << k;
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 1, out), 30);
  // The same place at 1 Hz: record 1 starts at sample 30 and 15 more lead to second 45.
  for (int k = 0; k < 30; ++k) ASSERT_EQ(out[k], Pattern(1, 30 + 15 + k)) << k;
  EXPECT_EQ(EXCHANGERGetFrameWave(h, 0, 2, out), 0);
  // Past the end of the data the page is zeros.
  EXCHANGERReadFrameWave(h, 0, 180);
  // Six records of 30 seconds end at second 180. The page keeps its full length of 300, so a
  // caller cannot see the end of the data from the count.
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out), 300);
  for (int k = 0; k < 300; ++k) ASSERT_EQ(out[k], 0) << k;
  // A position before the start is not an error either. It gives a page of full length that begins
  // with zeros.
  EXCHANGERReadFrameWave(h, 0, -30);
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out), 300);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(EXCHANGERReadFrameWave(h, 1, 0), -1);
  EXCHANGERCloseFile(h);
}

TEST_F(Exchanger, PagesFromHalfSecondRecords) {
  EdfLayout layout;
  layout.duration = "0.5";
  layout.signals = {Sig("Flow", "100"), Sig("SaO2", "5")};  // 200 Hz and 10 Hz
  layout.dataRecords = 40;
  HRECORDFILE h = Open(layout);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, 0), 200);
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, 1), 10);
  EXCHANGERCreateReadFrameBuf(h, 0, 5);
  EXCHANGERReadFrameWave(h, 0, 7);  // first record 14, no offset inside it
  std::vector<int16_t> out(2000);
  // A page is the signal's rate times the window: 200 x 5 here, and 10 x 5 for the second signal.
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out.data()), 1000);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(out[k], Pattern(0, 14 * 100 + k)) << k;
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 1, out.data()), 50);
  for (int k = 0; k < 50; ++k) ASSERT_EQ(out[k], Pattern(1, 14 * 5 + k)) << k;
  // A window shorter than two records is sized as two records, but pages keep its length.
  EXCHANGERCreateReadFrameBuf(h, 0, 0);
  EXCHANGERReadFrameWave(h, 0, 3);
  // The page length comes from the window asked for, 0 seconds, and not from the two records the
  // buffer can hold.
  EXPECT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out.data()), 0);
  EXCHANGERCloseFile(h);
}

// EDF+D: every data record is placed at the onset of its time-keeping annotation, and the
// gaps between them read as zeros.
TEST_F(Exchanger, DiscontinuousRecordsAtTheirOnsets) {
  struct Case {
    const char* what;
    const char* duration;
    std::vector<std::string> onsets;
    std::vector<int> slots;  // the place of each record on the time line, in records
  };
  // A slot is the distance from the first onset divided by the duration: +3 with half-second
  // records is slot 6. In the third case the first record starts at +0.25 and still takes slot 0,
  // because the places are relative to it.
  const Case cases[] = {
      {"gap of three seconds", "1", {"+0", "+1", "+2", "+6", "+7"}, {0, 1, 2, 6, 7}},
      {"half-second records", "0.5", {"+0", "+0.5", "+3", "+3.5"}, {0, 1, 6, 7}},
      {"start after a fraction", "1", {"+0.25", "+1.25", "+4.25"}, {0, 1, 4}},
      {"no gap", "1", {"+0", "+1", "+2"}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EdfLayout layout;
    // This text in the reserved field tells the reader to place the records by their onsets
    // instead of one behind the other.
    layout.reserved = "EDF+D";
    layout.duration = c.duration;
    layout.signals = {Sig("Flow", "10"), Sig("EDF Annotations", "8")};
    layout.onsets = c.onsets;
    layout.dataRecords = int(c.onsets.size());
    HRECORDFILE h = Open(layout);
    ASSERT_NE(h, nullptr);
    // The time line ends after the last record, so the reader reports 8 records in the first case
    // although the file holds five.
    const int slots = c.slots.back() + 1;
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0), slots);
    const int rate = EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, 0);
    const double duration = std::atof(c.duration);
    // Gaps count as samples too: with half-second records the rate is 20, and 20 x 0.5 x 8 gives
    // 80 samples for the four stored records of 10.
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_FASTESTSAMPLES, 0), int(rate * duration * slots));
    // The whole time line in one page, and again from the first record after the gap.
    const int seconds = int(slots * duration + 0.999);
    EXCHANGERCreateReadFrameBuf(h, 0, seconds);
    // Starts as zeros, which is what the gaps must read as. The loop then copies only the stored
    // records to their slots, while Pattern goes on counting in file order.
    std::vector<int16_t> expected(size_t(rate) * size_t(seconds), 0);
    for (size_t r = 0; r < c.slots.size(); ++r)
      for (int k = 0; k < 10; ++k) expected[size_t(c.slots[r] * 10 + k)] = Pattern(0, int64_t(r) * 10 + k);
    std::vector<int16_t> out(expected.size());
    EXCHANGERReadFrameWave(h, 0, 0);
    ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out.data()), int(out.size()));
    EXPECT_EQ(out, expected);
    // The second page starts at the second-last record. It has to fall on a whole second because
    // pages are asked for in whole seconds: slot 6 of half-second records is second 3.
    const int after = int(c.slots[c.slots.size() - 2] * duration);  // a whole second
    EXCHANGERReadFrameWave(h, 0, after);
    ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, out.data()), int(out.size()));
    const size_t shift = size_t(after * rate);
    // Only the part up to the end of the time line is compared. The page is as long as before and
    // reaches beyond it.
    EXPECT_TRUE(std::equal(expected.begin() + long(shift), expected.end(), out.begin())) << after;
    EXCHANGERCloseFile(h);
  }
}

// An EDF+D file whose records cannot be placed on a time line is refused, never read as continuous.
TEST_F(Exchanger, DiscontinuousFilesWithoutPlacesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> onsets;
    bool annotations;
  };
  // The annotation signal has 8 samples, 16 bytes. The onset of 17 characters fills them all and
  // leaves no room for its closing byte, so its end is not found. +1.5 would be slot 1.5 with
  // records of one second, and 3000000000 exceeds 2147483647.
  const Case cases[] = {
      {"no annotation signal", {"+0", "+1"}, false},
      {"onset inside a record", {"+0", "+1.5"}, true},
      {"onsets falling", {"+0", "+2", "+1"}, true},
      {"one onset twice", {"+0", "+0"}, true},
      {"onset without sign", {"+0", "1"}, true},
      {"onset not a number", {"+0", "+x"}, true},
      {"onset without its end", {"+0", "+1234567890123456"}, true},
      {"beyond the seconds of 32 bits", {"+0", "+3000000000"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EdfLayout layout;
    layout.reserved = "EDF+D";
    // SaO2 takes the place of the annotation signal with the same 8 samples, so the records keep
    // their size and only the label differs.
    layout.signals = {Sig("Flow", "10"), Sig(c.annotations ? "EDF Annotations" : "SaO2", "8")};
    layout.onsets = c.onsets;
    layout.dataRecords = int(c.onsets.size());
    HRECORDFILE h = Open(layout);
    EXPECT_EQ(h, nullptr);
    if (h) EXCHANGERCloseFile(h);
    EXPECT_EQ(EXCHANGERGetErrorInfo(1, nullptr), 0);
  }
}

TEST_F(Exchanger, ByteOrderAndCentredBiosignals) {
  EdfLayout layout;
  // One signal of each kind: the flow is passed through as stored, while the EEG has its digital
  // centre taken off and is multiplied by a gain.
  layout.signals = {Sig("Flow", "50"), Sig("EEG C4-A1", "50")};
  layout.signals[1].digMin = "0";
  layout.signals[1].digMax = "4095";
  layout.dataRecords = 3;
  HRECORDFILE h = Open(layout);
  ASSERT_NE(h, nullptr);
  EXCHANGERCreateReadFrameBuf(h, 0, 1);
  EXCHANGERReadFrameWave(h, 0, 1);
  int16_t plain[50], eeg[50], swapped[50];
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, plain), 50);
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 1, eeg), 50);
  for (int k = 0; k < 50; ++k) {
    EXPECT_EQ(plain[k], Pattern(0, 50 + k));
    // Digital offset (4095 + 0) / 2 = 2047, gain entry 0 taken as 1.
    EXPECT_EQ(eeg[k], int16_t(Pattern(1, 50 + k) - 2047));
  }
  // The gain entry goes by the signal's type and not by its number: the EEG is signal 1 but uses
  // entry 4, its type. The next page has the new gain without another read, so the gain is applied
  // when the page is fetched.
  EXPECT_EQ(EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_GAIN, 4, 3), 1);
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 1, eeg), 50);
  for (int k = 0; k < 50; ++k) EXPECT_EQ(eeg[k], int16_t((Pattern(1, 50 + k) - 2047) * 3));
  // Gains whose products leave 16 bits keep the product's low 16 bits.
  for (int32_t gain : {-5, 70001, 2147483647, -2147483647 - 1}) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_GAIN, 4, gain), 1);
    ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 1, eeg), 50);
    // The expected product is formed in 64 bits, where at most 34815 x 2147483648 fits easily.
    // Going through unsigned types then keeps the low 16 bits without a signed overflow.
    for (int k = 0; k < 50; ++k)
      EXPECT_EQ(eeg[k], int16_t(uint16_t(uint64_t((int64_t(Pattern(1, 50 + k)) - 2047) * gain)))) << k;
  }
  EXPECT_EQ(EXCHANGERSetInfo(h, RECFILEINFO_BYTEORDER, 1), 1);
  // The page is read again after the change of byte order, before it is compared with the plain
  // samples taken earlier.
  EXCHANGERReadFrameWave(h, 0, 1);
  ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, 0, swapped), 50);
  for (int k = 0; k < 50; ++k) {
    uint16_t v = uint16_t(plain[k]);
    // A stored 0x1234 has to arrive as 0x3412. The arithmetic is done unsigned, so that the right
    // shift brings in no sign bits.
    EXPECT_EQ(uint16_t(swapped[k]), uint16_t((v << 8) | (v >> 8)));
  }
  EXCHANGERCloseFile(h);
}

// ---- EDF+ writer ----

// Describes a two-signal recording (EEG at 200 Hz and the annotation signal) on a created file.
HRECORDFILE CreateTwoSignals(const std::string& path, int frames, int year = 2019) {
  HRECORDFILE h = EXCHANGEROpenFile(path.c_str(), RECFILE_CREATE, frames);
  if (!h) return nullptr;
  // The signal count comes before the channel items, since a signal beyond the count is refused,
  // as ItemsThatCallersSet shows.
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0, 2);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_DURATION, 0, 1);
  const int start[6] = {year, 7, 5, 9, 8, 7};
  for (int i = 0; i < 6; ++i) EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_YEAR + i, 0, start[i]);
  // The header's record count is derived from this: 720000 samples at the highest rate of 200 with
  // records of one second make 3600 records.
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_FASTESTSAMPLES, 0, 3600 * 200);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_HIGHESTRATE, 0, 200);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_TYPE, 0, 4);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_RATE, 0, 200);
  // For the writer the spans are distances from the offset to either side: 500 becomes -500..500
  // in the header and 32767 becomes -32767..32767. The reader reports the whole distance instead,
  // such as 200 for -100..100.
  EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSSPAN, 0, 500);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_DIGSPAN, 0, 32767);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSOFFSET, 0, 0);
  EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, 0, "EEG C3-A2");
  EXCHANGERSetChText(h, 0, RECCHTEXT_UNIT, 0, "uV");
  EXCHANGERSetChText(h, 0, RECCHTEXT_TRANSDUCERTYPE, 0, "AgAgCl electrode");
  EXCHANGERSetChText(h, 0, RECCHTEXT_PREFILTER, 0, "HP:0.3Hz");
  EXCHANGERSetChInfo(h, 0, RECCHINFO_TYPE, 1, 1);
  // 30 samples give the annotation signal 60 bytes in each record, the limit that
  // AnnotationsOfARecord fills exactly.
  EXCHANGERSetChInfo(h, 0, RECCHINFO_RATE, 1, 30);
  // Odd values on purpose. WriterHeader checks that they do not reach the header, since the
  // annotation signal has a fixed range.
  EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSSPAN, 1, 7);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSOFFSET, 1, 9);
  EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, 1, "EDF Annotations");
  return h;
}

// Takes n raw bytes, zeros and padding included. It does not check the bounds, so callers assert
// the file's size first.
std::string Bytes(const std::vector<uint8_t>& file, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(file.data()) + at, n);
}

TEST_F(Exchanger, WriterHeader) {
  for (int year : {2019, 1999}) {
    SCOPED_TRACE(year);
    std::string p = Path("w.edf");
    HRECORDFILE h = CreateTwoSignals(p, 1, year);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(EXCHANGERCreateEventTable(h, 4), 1);
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_ANNOTATIONS), 1);
    ASSERT_EQ(EXCHANGERCreateBaseHeader(h, "X F 01-JAN-1970 Patient", "Startdate 05-JUL-2019 X X X"), 1);
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_SECTIONS), 1);
    EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0), 3600);
    EXCHANGERCloseFile(h);
    std::vector<uint8_t> f = LoadFile(p);
    // 256 bytes for the file and 256 for each of the two signals. The header is on disk before any
    // record has been saved.
    ASSERT_EQ(f.size(), 768u);
    EXPECT_EQ(Bytes(f, 0, 8), "0       ");
    EXPECT_EQ(Bytes(f, 8, 24), "X F 01-JAN-1970 Patient ");
    EXPECT_EQ(Bytes(f, 168, 8), year == 2019 ? "05.07.19" : "05.07.99");
    EXPECT_EQ(Bytes(f, 176, 8), "09.08.07");
    EXPECT_EQ(Bytes(f, 184, 8), "768     ");
    EXPECT_EQ(Bytes(f, 192, 44), "EDF+C" + std::string(39, ' '));
    // The count comes from the described length and not from the data, of which there is none yet.
    EXPECT_EQ(Bytes(f, 236, 8), "3600    ");
    EXPECT_EQ(Bytes(f, 244, 8), "1       ");
    EXPECT_EQ(Bytes(f, 252, 4), "2   ");
    EXPECT_EQ(Bytes(f, 256, 32), "EEG C3-A2       EDF Annotations ");
    // EDF stores each header field for all signals together. Behind the fixed 256 bytes come the
    // labels of 16, transducers of 80 and units of 8 characters, two of each, so the physical
    // minima start at 464.
    const size_t phys = 256 + 2 * (16 + 80 + 8);
    // The annotation signal spans the 16-bit range whatever its items say.
    EXPECT_EQ(Bytes(f, phys, 16), "-500    -32768  ");
    EXPECT_EQ(Bytes(f, phys + 16, 16), "500     32767   ");
    EXPECT_EQ(Bytes(f, phys + 32, 16), "-32767  -32768  ");
    EXPECT_EQ(Bytes(f, phys + 48, 16), "32767   32767   ");
    // Behind the four range fields, 4 x 2 x 8 = 64 bytes, and the two prefilter texts, 160 bytes,
    // stand the samples per record.
    EXPECT_EQ(Bytes(f, phys + 64 + 160, 16), "200     30      ");
  }
}

// The header divides by the highest rate and the duration; without them it is refused.
TEST_F(Exchanger, WriterRefusesRecordingsItCannotDescribe) {
  struct Case {
    const char* what;
    int item, index, value;
    bool channel;
  };
  // Each case sets one value to 0 in a description that is otherwise complete, so that value alone
  // causes the refusal.
  const Case cases[] = {{"no highest rate", RECWAVEINFO_HIGHESTRATE, 0, 0, false},
                        {"no duration", RECWAVEINFO_DURATION, 0, 0, false},
                        {"no signals", RECWAVEINFO_SIGNALS, 0, 0, false},
                        {"a signal without rate", RECCHINFO_RATE, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRECORDFILE h = CreateTwoSignals(Path("r.edf"), 1);
    ASSERT_NE(h, nullptr);
    if (c.channel) EXCHANGERSetChInfo(h, 0, c.item, c.index, c.value);
    else EXCHANGERSetWaveInfo(h, 0, c.item, c.index, c.value);
    EXPECT_EQ(EXCHANGERCreateBaseHeader(h, "X X X X", "Startdate X X X X"), 0);
    // A refused header creates no section, and the record calls below are refused for as long as
    // there is none.
    EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_SECTIONS), 0);
    int16_t samples[200] = {};
    EXPECT_EQ(EXCHANGERSetFramePointWave(h, 1, 0, 1, 0, 2, samples), 0);
    EXPECT_EQ(EXCHANGERSaveFrameWave(h, 1), 0);
    EXCHANGERCloseFile(h);
  }
}

TEST_F(Exchanger, EventTable) {
  HRECORDFILE h = CreateTwoSignals(Path("e.edf"), 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(EXCHANGERSetEventItem(h, 1, 1, "no table"), 0);
  ASSERT_EQ(EXCHANGERCreateEventTable(h, 2), 1);
  // Storing answers the event's number counted from 1, here 1 and then 2, and 0 when there is no
  // table or no room. Reading below counts from 0.
  EXPECT_EQ(EXCHANGERSetEventItem(h, 7, 100, "first"), 1);
  std::string longText(400, 'a');
  // Tests two limits at once: the kind 0x12345 keeps its low 16 bits, 0x2345, and the text of 400
  // characters is cut to EDFEVENT_TEXTMAX.
  EXPECT_EQ(EXCHANGERSetEventItem(h, 0x12345, 200, longText.c_str()), 2);
  EXPECT_EQ(EXCHANGERSetEventItem(h, 9, 300, "full"), 0);
  int32_t time = 0;
  char text[400];
  EXPECT_EQ(EXCHANGERGetEventItem(h, 0, &time, text), 7);
  EXPECT_EQ(time, 100);
  EXPECT_STREQ(text, "first");
  EXPECT_EQ(EXCHANGERGetEventItem(h, 1, &time, text), 0x2345);
  EXPECT_EQ(std::strlen(text), size_t(EDFEVENT_TEXTMAX));
  EXPECT_EQ(EXCHANGERGetEventItem(h, 2, &time, text), 0);
  EXPECT_EQ(EXCHANGERGetEventItem(h, -1, &time, text), 0);
  // A refused size also drops the old table, so the event read before is gone in the check below.
  EXPECT_EQ(EXCHANGERCreateEventTable(h, -1), 0);
  EXPECT_EQ(EXCHANGERGetEventItem(h, 0, &time, text), 0);
  EXCHANGERCloseFile(h);
}

TEST_F(Exchanger, AnnotationsOfARecord) {
  std::string p = Path("a.edf");
  HRECORDFILE h = CreateTwoSignals(p, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(EXCHANGERCreateEventTable(h, 4), 1);
  // Event times count samples at the highest rate: 2050 / 200 = 10.25 seconds after the start,
  // which the file shows as +10.250.
  EXCHANGERSetEventItem(h, 1, 2050, "Arousal");
  EXCHANGERSetEventItem(h, 1, 2100, "");
  EXCHANGERSetEventItem(h, 1, 2200, std::string(100, 'z').c_str());
  ASSERT_EQ(EXCHANGERCreateBaseHeader(h, "X X X X", "Startdate 05-JUL-2019 X X X"), 1);
  std::vector<int16_t> eeg(200);
  for (int k = 0; k < 200; ++k) eeg[size_t(k)] = int16_t(k * 100 - 10000);
  // The number passed to the annotation call becomes the record's onset in seconds, so the file
  // begins at +10. Each call also takes the next event of the table: the first record gets
  // "Arousal", the second the empty text, the third the long one, and the fourth finds none left.
  for (int record : {10, 11, 12, 13}) {
    // Kind 1 copies the samples one for one, here one record into slot 0 for signal 0 with a
    // stride of 2 bytes, one sample.
    ASSERT_EQ(EXCHANGERSetFramePointWave(h, 1, 0, 1, 0, 2, eeg.data()), 1);
    ASSERT_EQ(EXCHANGERSetFrameAnnotation(h, record, 1), 1);
    ASSERT_EQ(EXCHANGERSaveFrameWave(h, 1), 1);
  }
  EXPECT_EQ(EXCHANGREndRecordWave(h), 0);
  EXCHANGERCloseFile(h);
  std::vector<uint8_t> f = LoadFile(p);
  const size_t recordBytes = 2 * (200 + 30);
  ASSERT_EQ(f.size(), 768 + 4 * recordBytes);
  // The annotation signal lies behind the EEG's 200 samples, 400 bytes into each record, and takes
  // the remaining 60 bytes.
  auto annotation = [&](int k) { return Bytes(f, 768 + k * recordBytes + 400, 60); };
  // The zero bytes are added as characters because a string built from a literal ends at the first
  // zero. "Arousal" is a literal of its own, since its A would otherwise be read as a digit of the
  // hex escape before it.
  const std::string first = std::string("+10\x14\x14") + '\0' + "+10.250\x14" + "Arousal\x14" + '\0';
  EXPECT_EQ(annotation(0), first + std::string(60 - first.size(), '\0'));
  // The empty text is taken without an annotation of its own.
  EXPECT_EQ(annotation(1), std::string("+11\x14\x14") + std::string(55, '\0'));
  // A text longer than the signal holds is cut to it.
  const std::string cut = std::string("+12\x14\x14") + '\0' + "+11.000\x14" + std::string(44, 'z') + "\x14" + '\0';
  // The parts fill the 60 bytes exactly: 6 for the onset of the record, 8 for that of the event,
  // 44 of the 100 letters and 2 closing bytes. The text gives way so that the closing bytes still
  // fit.
  EXPECT_EQ(annotation(2), cut);
  EXPECT_EQ(annotation(3), std::string("+13\x14\x14") + std::string(55, '\0'));
  for (int k = 0; k < 200; ++k) {
    const uint8_t* p2 = f.data() + 768 + 2 * k;
    ASSERT_EQ(int16_t(p2[0] | (p2[1] << 8)), eeg[size_t(k)]) << k;
  }
}

TEST_F(Exchanger, FramePointsDecimateAndStayInTheirSlots) {
  // The last argument is the number of records the file holds in memory, here two slots that are
  // filled one by one and saved together.
  HRECORDFILE h = EXCHANGEROpenFile(Path("d.edf").c_str(), RECFILE_CREATE, 2);
  ASSERT_NE(h, nullptr);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0, 1);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_DURATION, 0, 1);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_FASTESTSAMPLES, 0, 200 * 2);
  EXCHANGERSetWaveInfo(h, 0, RECWAVEINFO_HIGHESTRATE, 0, 200);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_RATE, 0, 100);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_SOURCERATE, 0, 400);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_PHYSSPAN, 0, 100);
  EXCHANGERSetChInfo(h, 0, RECCHINFO_DIGSPAN, 0, 1000);
  EXCHANGERSetChText(h, 0, RECCHTEXT_LABEL, 0, "Flow");
  ASSERT_EQ(EXCHANGERCreateBaseHeader(h, "X X X X", "Startdate X X X X"), 1);
  std::vector<int16_t> source(1600);
  for (size_t k = 0; k < source.size(); ++k) source[k] = int16_t(k);
  // Kind 0: highest rate 200 / rate 100 = 2, stride 2 bytes: every second sample.
  EXPECT_EQ(EXCHANGERSetFramePointWave(h, 0, 0, 1, 0, 2, source.data()), 1);
  // Kind 2: source 400 / rate 100 = 4, stride 4 bytes: every eighth sample.
  EXPECT_EQ(EXCHANGERSetFramePointWave(h, 2, 1, 1, 0, 4, source.data()), 1);
  // Slots or counts beyond the two records held are refused.
  EXPECT_EQ(EXCHANGERSetFramePointWave(h, 1, 2, 1, 0, 2, source.data()), 0);
  // Slot 1 exists, but two records from there would reach slot 2.
  EXPECT_EQ(EXCHANGERSetFramePointWave(h, 1, 1, 2, 0, 2, source.data()), 0);
  EXPECT_EQ(EXCHANGERSetFramePointWave(h, 1, -1, 1, 0, 2, source.data()), 0);
  EXPECT_EQ(EXCHANGERSetFramePointWave(h, 1, 0, 1, 1, 2, source.data()), 0);
  // More records than the two held are refused as a whole and nothing is written, as the file's
  // size shows below.
  EXPECT_EQ(EXCHANGERSaveFrameWave(h, 3), 0);
  EXPECT_EQ(EXCHANGERSaveFrameWave(h, 2), 2);
  EXCHANGERCloseFile(h);
  std::vector<uint8_t> f = LoadFile(Path("d.edf"));
  ASSERT_EQ(f.size(), 512u + 400u);
  for (int k = 0; k < 100; ++k) {
    // Record 0 starts behind the 512 header bytes and holds source samples 0, 2, 4 and so on.
    // Record 1 starts 200 bytes later with 0, 8, 16, up to 792.
    EXPECT_EQ(f[512 + 2 * k] | (f[513 + 2 * k] << 8), 2 * k);
    EXPECT_EQ(f[712 + 2 * k] | (f[713 + 2 * k] << 8), 8 * k);
  }
}

// A night of three channels at 200, 50 and 10 Hz with events, written in one call and
// read back through the reader.
exchanger::Recording ThreeChannelNight(int seconds) {
  exchanger::Recording r;
  r.year = 2026, r.month = 12, r.day = 16, r.hour = 22, r.minute = 30, r.second = 5;
  r.seconds = seconds;
  // Ranges are given as a centre and a half range on both the physical and the digital side: SaO2
  // is 50 with 50 either way, for 0..100 %, and 2048 with 2047 either way, for 1..4095.
  struct Ch {
    const char* label;
    const char* unit;
    int type, rate, centre, half, dcentre, dhalf;
  };
  const Ch chans[] = {{"EEG C3-A2", "uV", 4, 200, 0, 500, 0, 32767},
                      {"Flow", "uV", 8, 50, 0, 1000, 0, 2047},
                      {"SaO2", "%", 11, 10, 50, 50, 2048, 2047}};
  for (int c = 0; c < 3; ++c) {
    exchanger::RecordingChannel ch;
    ch.label = chans[c].label;
    ch.unit = chans[c].unit;
    ch.type = chans[c].type;
    ch.rate = chans[c].rate;
    ch.physicalCentre = chans[c].centre;
    ch.physicalHalfRange = chans[c].half;
    ch.digitalCentre = chans[c].dcentre;
    ch.digitalHalfRange = chans[c].dhalf;
    // A channel needs exactly rate x seconds samples. A test below takes one away to have the
    // recording refused.
    for (int64_t n = 0; n < int64_t(ch.rate) * seconds; ++n) {
      int v = Pattern(c, n);
      // The remainder keeps the sign of v and stays below the half range, so SaO2 runs from 2 to
      // 4094 at most and no sample leaves its digital range.
      ch.samples.push_back(int16_t(chans[c].dcentre + v % chans[c].dhalf));
    }
    r.channels.push_back(ch);
  }
  // The first two events are out of order on purpose, since the writer has to sort them. Four
  // events also need at least four records, which a test below undercuts.
  r.events = {{12.5, "Obstructive apnea"}, {3.0, "Arousal"}, {30.25, "Desaturation"}, {59.995, "Stage N2"}};
  return r;
}

TEST_F(Exchanger, RecordingWrittenInOneCallReadsBack) {
  exchanger::Recording r = ThreeChannelNight(60);
  std::string p = Path("night.EDF");
  ASSERT_TRUE(exchanger::WriteEdfPlus(p.c_str(), r));
  HRECORDFILE h = EXCHANGEROpenFile(p.c_str(), RECFILE_READ, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(EXCHANGERGetInfo(h, RECFILEINFO_ANNOTATIONS), 1);
  // The three channels plus the annotation signal, which the writer adds as the last one, at index
  // 3.
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_SIGNALS, 0), 4);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_RECORDS, 0), 60);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_YEAR, 0), 2026);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_HOUR, 0), 22);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_SECOND, 0), 5);
  EXPECT_EQ(EXCHANGERGetWaveInfo(h, 0, RECWAVEINFO_FASTESTSAMPLES, 0), 200 * 60);
  EXPECT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_TYPE, 3), 1);
  EXCHANGERCreateReadFrameBuf(h, 0, 30);
  // Large enough for the longest page, that of the 200 Hz channel.
  std::vector<int16_t> out(200 * 30);
  for (int page = 0; page < 2; ++page) {
    EXCHANGERReadFrameWave(h, 0, page * 30);
    for (int c = 0; c < 3; ++c) {
      const auto& ch = r.channels[size_t(c)];
      ASSERT_EQ(EXCHANGERGetChInfo(h, 0, RECCHINFO_RATE, c), ch.rate);
      ASSERT_EQ(EXCHANGERGetFrameWave(h, 0, c, out.data()), ch.rate * 30);
      // The EEG comes centred on its digital offset (0 here); the others unchanged.
      for (int k = 0; k < ch.rate * 30; ++k)
        ASSERT_EQ(out[size_t(k)], ch.samples[size_t(page * 30 * ch.rate + k)]) << c << " " << k;
    }
  }
  // The annotation signal carries the events in time order, one per record.
  std::string annotations;
  // The loop above ended on the second page, so the first one has to be read again.
  EXCHANGERReadFrameWave(h, 0, 0);
  int n = EXCHANGERGetFrameWave(h, 0, 3, out.data());
  // The page's samples are taken as raw bytes, two per sample, because this signal holds text and
  // not values.
  annotations.assign(reinterpret_cast<const char*>(out.data()), size_t(n) * 2);
  EXPECT_EQ(annotations.find(std::string("+0\x14\x14") + '\0' + "+3.000\x14" + "Arousal\x14"), 0u);
  EXPECT_NE(annotations.find("+12.500\x14Obstructive apnea\x14"), std::string::npos);
  EXPECT_NE(annotations.find("+30.250\x14" "Desaturation\x14"), std::string::npos);
  // This event happens at 59.995 seconds but is found in the first 30 seconds of the file. As the
  // fourth event in time it is stored in the fourth record, and its own onset says where it
  // belongs.
  EXPECT_NE(annotations.find("+59.995\x14Stage N2\x14"), std::string::npos);
  EXCHANGERCloseFile(h);
}

TEST_F(Exchanger, RecordingThatCannotBeWrittenLeavesTheOldFile) {
  std::string p = Path("keep.EDF");
  ASSERT_TRUE(SaveFile(p, {'o', 'l', 'd'}));
  exchanger::Recording r = ThreeChannelNight(5);
  // Leaves the flow channel with 249 samples where 50 x 5 = 250 are due.
  r.channels[1].samples.pop_back();
  EXPECT_FALSE(exchanger::WriteEdfPlus(p.c_str(), r));
  r = ThreeChannelNight(3);  // four events, three records
  EXPECT_FALSE(exchanger::WriteEdfPlus(p.c_str(), r));
  // Both refusals have to leave the existing file as it was, neither emptied nor half written.
  EXPECT_EQ(LoadFile(p), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

}  // namespace

// A page's physical values: every 16-bit value, from any place in the page and for any
// length, gives digital x scale + offset with the multiply and the add rounded apart, in the
// AVX2 build and in the plain one alike.
TEST(PhysicalValues, EveryDigitalValueAsTheMultiplyAndAddRoundIt) {
  struct Case {
    double scale, offset;
  };
  const Case cases[] = {
      {6400.0 / 65535.0, 3200.0 - 32767.0 * 6400.0 / 65535.0},  // -3200..3200 uV over the full range
      {64000.0 / 65535.0, -0.5 * 64000.0 / 65535.0},
      {1.0, 0.0},
      {-0.1, 1e9},
      {1e-7, -273.15},
      {3.0 / 7.0, 1.0 / 3.0},
  };
  // The four extra elements hold the largest start, 3, and the one element behind the longest run:
  // 3 + 65536 is the last index.
  std::vector<int16_t> digital(65536 + 4);
  // 40503 is odd, so the products modulo 65536 run through all 16-bit values once in any 65536
  // consecutive elements, in a scattered order with neighbours that differ widely.
  for (size_t i = 0; i < digital.size(); ++i) digital[i] = int16_t(uint16_t(i * 40503u));
  std::vector<double> physical(digital.size());
  // The choice between the two builds is shared by the whole process, so it is noted here and put
  // back at the end for whatever runs afterwards.
  const bool wideHere = exchanger::WidePhysicalValues();
  for (bool wide : {true, false}) {
    exchanger::UseWidePhysicalValues(wide);
    for (const Case& c : cases) {
      for (size_t from : {size_t(0), size_t(1), size_t(3)}) {
        // The counts cover nothing, a single value, the lengths just below, at and above eight,
        // and the full range.
        for (int64_t count : {int64_t(0), int64_t(1), int64_t(7), int64_t(8), int64_t(9), int64_t(65536)}) {
          SCOPED_TRACE(testing::Message() << "wide " << wide << " scale " << c.scale << " from " << from << " count " << count);
          // Marks the elements on either side of the run, so that a write outside it shows.
          std::fill(physical.begin(), physical.end(), -1.0);
          exchanger::PhysicalValues(digital.data() + from, count, c.scale, c.offset, physical.data() + from);
          for (int64_t i = 0; i < count; ++i) {
            // The volatile forces the product to be stored as a rounded double. Otherwise a
            // compiler may fuse the multiply and the add into one operation that rounds once, and
            // the last bit could differ.
            volatile double product = double(digital[from + size_t(i)]) * c.scale;  // rounded here
            const double expected = product + c.offset;
            // Compares the bits and not the values, since == would take 0.0 and -0.0 as equal.
            ASSERT_EQ(std::memcmp(&physical[from + size_t(i)], &expected, sizeof expected), 0) << i;
          }
          EXPECT_EQ(physical[from + size_t(count)], -1.0);  // nothing past the count
          // With a start of 0 there is no element in front of the run to look at.
          if (from > 0) {
            EXPECT_EQ(physical[from - 1], -1.0);
          }
        }
      }
    }
  }
  exchanger::UseWidePhysicalValues(wideHere);
  EXPECT_EQ(exchanger::WidePhysicalValues(), wideHere);
}

// Records, channels, frames, tables and element files through the exports, in both
// byte orders, on the portable core natively and on SIGSTORE.dll under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "biofile_writer.h"
#include "sigstore.h"

namespace fs = std::filesystem;
using sigstore_test::LoadFile;
using sigstore_test::ReadWord;
using sigstore_test::SaveFile;

namespace {

// Exercises the library through its exported calls: values are set, blocks created, the file
// closed and opened again, and the answers compared with a sample formula or with the file's raw
// bytes. Each test gets an empty folder of its own. StartFile, WriteRecording and OpenForReading
// hold the usual order of calls: file settings, base header, section start, record and channel
// information, frame buffer, frames, then the same information read back before the frames.
// Damaged files are made by cutting or patching the bytes of a good recording, or are built block
// by block.
class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name ends in "/<index>", which would make a folder inside a folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("sigstore-records-" + name);
    // A folder left by an aborted run is removed first, so that no old file can be opened by
    // mistake.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code the removal does not throw: a file still held open must not turn a passed
    // test into a failure.
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

struct Layout {
  char order = 'L';
  // The first rate is the base rate at which all sources are written, so each other rate has to
  // divide it evenly.
  std::vector<int32_t> rates{200, 100, 50};
  int32_t frameLength = 1;
  int32_t frames = 4;
  int32_t hour = 10, minute = 0, second = 0;
};

// The sample a test recording holds for channel c at sample index k of the channel.
int16_t SampleOf(int c, int64_t k) { return int16_t((c + 1) * 1000 + (k * 7) % 997 - 498); }

// Opens a new file and brings it to the point where blocks can be added. The settings, among them
// version, element flag and byte order, come before the base header is created. Null means that
// the file could not be created.
HBIOFILE StartFile(const std::string& path, char order, int version = 110, bool element = false) {
  HBIOFILE h = element ? SIGSTOREOpenBioExFile(path.c_str(), BIOFILE_CREATE, 1)
                       : SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, 1);
  if (!h) return nullptr;
  SIGSTORESetInfo(h, 1, 1);
  SIGSTORESetInfo(h, 2, version);
  SIGSTORESetInfo(h, 3, element ? 1 : 0);
  SIGSTORESetInfo(h, 4, order == 'B' ? 1 : 0);
  SIGSTORESetInfo(h, 5, 0);
  PSGFILECreateBaseHeader(h);
  PSGFILEStartRecordWave(h);
  return h;
}

// Writes a recording of the layout: record and channel information, then the frames,
// each channel's source at the base rate so that ratio kind 0 decimates it.
void WriteRecording(const std::string& path, const Layout& l, bool end = true,
                    const std::function<void(HBIOFILE)>& extras = nullptr) {
  HBIOFILE h = StartFile(path, l.order);
  ASSERT_NE(h, nullptr);
  const int n = int(l.rates.size());
  const int32_t base = l.rates[0];
  PSGFILESetWaveInfo(h, 0, 1, 1);
  // The count is set before any channel item, as the channel setters refuse an index at or above
  // it.
  PSGFILESetWaveInfo(h, 0, 2, n);
  PSGFILESetWaveInfo(h, 0, 3, l.frameLength);
  PSGFILESetWaveInfo(h, 0, 10, 2026);
  PSGFILESetWaveInfo(h, 0, 11, 12);
  PSGFILESetWaveInfo(h, 0, 12, 16);
  PSGFILESetWaveInfo(h, 0, 13, l.hour);
  PSGFILESetWaveInfo(h, 0, 14, l.minute);
  PSGFILESetWaveInfo(h, 0, 15, l.second);
  // The sample total leads back to the wanted number of frames: 6 frames of 1 second at 200 make
  // 1200 samples, and PSGFILECreateWaveInfo turns these into 6 again.
  PSGFILESetWaveInfo(h, 0, 20, l.frames * l.frameLength * base);
  PSGFILESetWaveInfo(h, 0, 21, base);
  PSGFILESetWaveInfo(h, 0, 22, 50);
  PSGFILESetWaveText(h, 0, 1, "Test night");
  for (int c = 0; c < n; ++c) {
    PSGFILESetFrameChInfo(h, 0, 3, c, 4);
    PSGFILESetFrameChInfo(h, 0, 4, c, l.rates[c]);
    PSGFILESetFrameChInfo(h, 0, 6, c, 100);
    PSGFILESetFrameChInfo(h, 0, 7, c, 2000);
    PSGFILESetFrameChText(h, 0, 1, c, ("CH" + std::to_string(c)).c_str());
    PSGFILESetFrameChText(h, 0, 2, c, "uV");
  }
  ASSERT_GT(PSGFILECreateWaveInfo(h), 0);
  ASSERT_GT(PSGFILECreateFrameChInfo(h), 0);
  // Extra blocks go in here, after the channel list and before the frame data, so that the frames
  // remain the last thing recorded.
  if (extras) extras(h);
  ASSERT_GT(PSGFILECreateFrameBuf(h, 1), 0);
  for (int fr = 0; fr < l.frames; ++fr) {
    for (int c = 0; c < n; ++c) {
      // With base 200 and rate 50 the ratio is 4: the wanted samples stand at 0, 4, 8 and so on,
      // with zeros between them. A decimation that picks a wrong position therefore mostly reads
      // zeros and fails the comparison.
      const int ratio = base / l.rates[c];
      std::vector<int16_t> src(size_t(base) * l.frameLength, 0);
      for (int64_t k = 0; k < int64_t(l.rates[c]) * l.frameLength; ++k)
        src[size_t(k * ratio)] = SampleOf(c, int64_t(fr) * l.rates[c] * l.frameLength + k);
      ASSERT_EQ(PSGFILESetFramePointWave(h, 0, 1, c, 2, src.data()), 1);
    }
    ASSERT_EQ(PSGFILESaveFrameWave(h, 1), 1);
  }
  // Writes the total and the section length once more, so that even a recording that is not ended
  // describes its frames.
  PSGFILEUpdateWaveInfo(h, l.frames * l.frameLength * base);
  // Without this call the section stays open-ended, as if the recording had stopped before its
  // normal end.
  if (end) PSGFILEEndRecordWave(h);
  SIGSTORECloseBioFile(h);
}

HBIOFILE OpenForReading(const std::string& path, int window, int mode = BIOFILE_READ) {
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), mode, 1);
  if (!h) return nullptr;
  // The order matters: the record information gives the channel count, the channel list the rates,
  // and the frame information is checked against the frame size that follows from both. A failure
  // closes the handle, so callers get null and have nothing to release.
  if (!PSGFILEReadRecordInfo(h, 0) || !PSGFILEReadChannelInfo(h, 0) || !PSGFILEReadFrameInfo(h, 0)) {
    SIGSTORECloseBioFile(h);
    return nullptr;
  }
  // The window is given in seconds and decides how many frames the read buffers hold.
  PSGFILECreateReadFrameBuf(h, 0, window);
  return h;
}

// Runs a test once for each byte order; the parameter is the letter that StartFile and ReadWord
// also use.
class BothOrders : public Records, public ::testing::WithParamInterface<char> {};

TEST_P(BothOrders, MixedRatesReadBackSampleExact) {
  Layout l;
  l.order = GetParam();
  l.frames = 6;
  const std::string path = Path("mixed.dat");
  WriteRecording(path, l);
  // Window and step are both 2 seconds, so positions 0, 2 and 4 cover the six frames once without
  // overlap.
  HBIOFILE h = OpenForReading(path, 2);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 2), 3);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 4), 6);
  // The frame head of 24 bytes plus 350 samples of two bytes: 724.
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 5), 24 + (200 + 100 + 50) * 2);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 21), 200);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 22), 50);
  char text[300];
  EXPECT_EQ(PSGFILEGetWaveText(h, 0, 1, text), 10);
  EXPECT_STREQ(text, "Test night");
  for (int pos = 0; pos < 6; pos += 2) {
    ASSERT_GT(PSGFILEReadFrameWave(h, 0, pos), 0);
    for (int c = 0; c < 3; ++c) {
      std::vector<int16_t> out(size_t(l.rates[c]) * 2);
      ASSERT_EQ(PSGFILEGetFrameWave(h, 0, c, out.data()), l.rates[c] * 2);
      for (int k = 0; k < l.rates[c] * 2; ++k)
        ASSERT_EQ(out[size_t(k)], SampleOf(c, int64_t(pos) * l.rates[c] + k)) << "channel " << c << " sample " << k;
    }
  }
  // The frame heads carry the clock in the file's order.
  auto bytes = LoadFile(path);
  // Item 8 is the file position of the first frame. Its hour stands 16 bytes further on, as a
  // 16-bit number, and must be the 10 of the layout.
  const uint32_t first = uint32_t(PSGFILEGetWaveInfo(h, 0, 8));
  const uint8_t* p = &bytes[first + 16];
  EXPECT_EQ(GetParam() == 'B' ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]), 10);
  SIGSTORECloseBioFile(h);
}

TEST_P(BothOrders, EveryTableKindRoundTrips) {
  const char order = GetParam();
  const std::string path = Path("tables.dat");
  HBIOFILE h = StartFile(path, order);
  ASSERT_NE(h, nullptr);
  // Without a count of 2 the item setters below would refuse both channels and the user list would
  // be written empty.
  PSGFILESetWaveInfo(h, 0, 2, 2);
  PSGFILESetWaveInfo(h, 0, 25, 7);
  // A negative value shows whether the list head keeps the sign on its way through an unsigned
  // word.
  PSGFILESetWaveInfo(h, 0, 26, -8);
  // Each item and channel gets a value of its own, so that two exchanged words cannot go
  // unnoticed.
  for (int c = 0; c < 2; ++c)
    for (int item = 20; item <= 29; ++item) PSGFILESetFrameChInfo(h, 0, item, c, item * 10 + c);
  ASSERT_GT(PSGFILECreateUserChInfo(h), 0);
  // Non-linear table of all fifteen entries.
  PSGFILESetNonLinearInfo(h, 0, 1, 1, 0, 15, 0, nullptr);
  // The second number falls below zero and each text is different, which shows a lost sign as well
  // as entries read at a wrong step.
  for (int e = 0; e < 15; ++e) PSGFILESetNonLinearInfo(h, 0, 2, 1, e, e * 2, -e, ("level " + std::to_string(e)).c_str());
  ASSERT_GT(PSGFILECreateNonLineaInfo(h, 1), 0);
  EXPECT_EQ(PSGFILECreateNonLineaInfo(h, 0), 0);  // empty table
  // Event table, text information, user information.
  ASSERT_EQ(PSGFILECreateEventTable(h, 0, 1, 3, 32), 1);
  PSGFILESetEventTableInfo(h, 0, 1, 11, "Apnea");
  PSGFILESetEventTableInfo(h, 0, 2, 12, "Hypopnea");
  PSGFILESetEventTableInfo(h, 0, 3, 13, "Arousal");
  ASSERT_GT(PSGFILECreateEventInfo(h), 0);
  // The text fills its area of 8 bytes exactly, so that the reader has to stop at the size of the
  // area and not at a zero byte.
  SIGSTORESetTextBuffer(h, nullptr, -1, 8, 13, "Somnara1");
  SIGSTORESetTextBuffer(h, nullptr, -1, 32, 301, "A longer comment text");
  ASSERT_GT(PSGFILECreateTextInfo(h, nullptr, PSGBLK_TEXTINFO, 10), 0);
  ASSERT_GT(PSGFILECreateUserText(h, nullptr, 4, 2), 0);
  const uint32_t words[5] = {1, 2, 3, 0xFFFFFFFF, 5};
  ASSERT_GT(PSGFILECreateUserInfo(h, 0, 3010, 1, words, 5), 0);
  // Every USERDATA kind, as one table.
  const uint8_t bytes[5] = {1, 2, 250, 4, 5};
  // The values of these arrays lie at the edges of their types or have the top bit set, so a wrong
  // sign extension or a missed byte swap changes them.
  const uint16_t halves[3] = {1, 40000, 65535};
  const int16_t shorts[3] = {-1, 2, -32768};
  const uint32_t dwords[2] = {0xDEADBEEF, 7};
  const int32_t longs[2] = {-5, 1 << 30};
  const float floats[3] = {1.5f, -2.25f, 1e-3f};
  PSGFILECreateUserByte(h, 1, 5, bytes);
  PSGFILECreateUserWord(h, 1, 3, halves);
  PSGFILECreateUserShort(h, 1, 3, shorts);
  PSGFILECreateUserDword(h, 1, 2, dwords);
  PSGFILECreateUserLong(h, 1, 2, longs);
  PSGFILECreateUserFloat(h, 1, 3, floats);
  ASSERT_EQ(PSGFILECreateScoreTable(h, 1, 10), 1);
  PSGFILESetScoreTableInfo(h, 2, 0, 6);
  PSGFILESetScoreTableInfo(h, 3, 0, 30);
  PSGFILESetScoreTableInfo(h, 5, 0, 2);
  PSGFILESetScoreTableInfo(h, 17, 4, 12);
  PSGFILESetScoreTableInfo(h, 17, 5, 34);
  // The high half of the word counts the epochs and the low half holds 11, 12 or 13, so both
  // halves of a word can be checked.
  for (int e = 0; e < 10; ++e) PSGFILESetScoreTableInfo(h, 10, e, 0x10000 * e + 11 + e % 3);
  PSGFILESetScoreTableText(h, 20, 0, "Scores");
  PSGFILEEndRecordWave(h);
  // The score block is added after the recording has ended, which means it must go behind frames
  // and tables already closed off.
  ASSERT_GT(PSGFILECreateScoreInfo(h, 1), 0);
  SIGSTORECloseBioFile(h);

  h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READWRITE, 1);
  ASSERT_NE(h, nullptr);
  // This file has no record-information block from which the count could come, so it is set by
  // hand; otherwise the channel getters would answer 0.
  PSGFILESetWaveInfo(h, 0, 2, 2);
  ASSERT_EQ(PSGFILEReadUserChannelInfo(h, 0), 1);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 25), 7);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 26), -8);
  for (int c = 0; c < 2; ++c)
    for (int item = 20; item <= 29; ++item) EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, item, c), item * 10 + c);
  // The reader takes the channel number counted from one, so 2 stands for channel index 1, the one
  // whose table was filled.
  ASSERT_EQ(PSGFILEReadNonLinearInfo(h, 0, 2), 15);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 34), 2);
  for (int e = 0; e < 15; ++e) {
    int32_t a = 0, b = 0;
    char t[32];
    // The getter answers the entry number counted from one, hence e + 1.
    ASSERT_EQ(PSGFILEGetNonLinearInfo(h, 0, 2, 1, e, &a, &b, t), e + 1);
    EXPECT_EQ(a, e * 2);
    EXPECT_EQ(b, -e);
    EXPECT_EQ(std::string(t), "level " + std::to_string(e));
  }
  ASSERT_EQ(PSGFILEReadEventInfo(h, 0), 3);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 30), 1);
  int32_t code = 0;
  char label[64];
  ASSERT_EQ(PSGFILEGetEventTableInfo(h, 0, 2, &code, label), 1);
  EXPECT_EQ(code, 12);
  EXPECT_STREQ(label, "Hypopnea");
  // Event entries count from one: with three in the table, both 4 and 0 lie outside and must be
  // refused.
  EXPECT_EQ(PSGFILEGetEventTableInfo(h, 0, 4, &code, label), 0);
  EXPECT_EQ(PSGFILEGetEventTableInfo(h, 0, 0, &code, label), 0);
  // In-place updates reach the file.
  PSGFILESetEventTableInfo(h, 0, 3, 13, "RERA");
  PSGFILEUpdateEventInfo(h, 0);
  EXPECT_EQ(PSGFILEUpdateTextInfo(h, 0, PSGBLK_TEXTINFO, 301, "Changed"), 1);
  // An id that the block does not contain is reported as -1 and not added.
  EXPECT_EQ(PSGFILEUpdateTextInfo(h, 0, PSGBLK_TEXTINFO, 999, "x"), -1);
  ASSERT_EQ(PSGFILEReadTextInfo(h, nullptr, 0, PSGBLK_TEXTINFO), 2);
  char text[300];
  // The result joins the size of the area in the high half with the text id in the low half.
  EXPECT_EQ(SIGSTOREGetTextIDBuffer(h, nullptr, 13, text), (8 << 16) | 13);
  EXPECT_STREQ(text, "Somnara1");  // a full area carries no terminator
  SIGSTOREGetTextIDBuffer(h, nullptr, 301, text);
  EXPECT_STREQ(text, "Changed");
  // A text buffer of the test's own, to show that reading into it works beside the buffer that
  // belongs to the handle. It has to be released separately.
  HTEXTBUFFER mine = SIGSTORECreateTextBuffer(4);
  ASSERT_EQ(PSGFILEReadUserText(h, mine, 0, 4), 2);
  EXPECT_EQ(SIGSTOREGetTextBuffer(h, mine, 1, text), (32 << 16) | 301);
  EXPECT_STREQ(text, "A longer comment text");
  sigstore_test::FreeTextBufferForTest(mine);
  // A null destination asks only for the number of words, which lets a caller size its buffer
  // before the second call.
  EXPECT_EQ(PSGFILEReadUserInfo(h, 0, 3010, 1, nullptr), 5);
  uint32_t back[5] = {};
  EXPECT_EQ(PSGFILEReadUserInfo(h, 0, 3010, 0, back), 5);
  EXPECT_EQ(0, std::memcmp(back, words, sizeof words));
  {
    uint8_t b[8] = {};
    uint16_t w[4] = {};
    int16_t s[4] = {};
    uint32_t d[4] = {};
    int32_t l[4] = {};
    float fl[4] = {};
    EXPECT_EQ(PSGFILEReadUserByte(h, 0, 1, b, 8), 5);
    EXPECT_EQ(0, std::memcmp(b, bytes, 5));
    EXPECT_EQ(PSGFILEReadUserWord(h, 0, 0, w, 4), 3);
    EXPECT_EQ(0, std::memcmp(w, halves, sizeof halves));
    EXPECT_EQ(PSGFILEReadUserShort(h, 0, 1, s, 2), 2);  // bounded by the capacity
    // Only two of the three values fit the given capacity, so just their four bytes are compared.
    EXPECT_EQ(0, std::memcmp(s, shorts, 4));
    EXPECT_EQ(PSGFILEReadUserDword(h, 0, 1, d, 4), 2);
    EXPECT_EQ(0, std::memcmp(d, dwords, sizeof dwords));
    EXPECT_EQ(PSGFILEReadUserLong(h, 0, 1, l, 4), 2);
    EXPECT_EQ(0, std::memcmp(l, longs, sizeof longs));
    EXPECT_EQ(PSGFILEReadUserFloat(h, 0, 1, fl, 4), 3);
    EXPECT_EQ(0, std::memcmp(fl, floats, sizeof floats));
    // The first count finds the block of five bytes; the second asks for float data under
    // sub-number 2, which was never written.
    EXPECT_EQ(PSGFILEGetUserDataNum(h, 0, PSGBLK_USERBYTE, 0), 5);
    EXPECT_EQ(PSGFILEGetUserDataNum(h, 0, PSGBLK_USERFLOAT, 2), 0);
  }
  ASSERT_EQ(PSGFILEReadScoreInfo(h, 0, 1), 10);
  int32_t v = -1;
  EXPECT_EQ(PSGFILEGetScoreTableInfo(h, 2, 0, &v), 1);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(PSGFILEGetScoreTableInfo(h, 5, 0, &v), 1);
  EXPECT_EQ(v, 2);
  // Item 4 was never set, so the getter reports 0.
  EXPECT_EQ(PSGFILEGetScoreTableInfo(h, 4, 0, &v), 0);
  // A result of 0 does not mean here that nothing was answered: `v` still changes from 2 to 34.
  EXPECT_EQ(PSGFILEGetScoreTableInfo(h, 17, 5, &v), 0);
  EXPECT_EQ(v, 34);
  EXPECT_EQ(PSGFILEGetScoreTableInfo(h, 10, 7, &v), 1);
  // For epoch 7 the formula above gives 0x70000 + 11 + 7 % 3, which is 0x70000 + 12.
  EXPECT_EQ(v, 0x70000 + 11 + 1);
  PSGFILESetScoreTableInfo(h, 10, 7, 14);
  // Writes the changed epoch into the existing block. The file is then opened anew, so that the
  // value checked later comes from the disk and not from this handle's memory.
  EXPECT_EQ(PSGFILEUpdateScoreInfo(h, 1), 1);
  SIGSTORECloseBioFile(h);

  h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(PSGFILEReadEventInfo(h, 0), 3);
  PSGFILEGetEventTableInfo(h, 0, 3, &code, label);
  EXPECT_STREQ(label, "RERA");
  ASSERT_EQ(PSGFILEReadScoreInfo(h, 0, 0), 10);
  // The value was set through item 10 and is read here through item 11; both must lead to the same
  // epoch.
  PSGFILEGetScoreTableInfo(h, 11, 7, &v);
  EXPECT_EQ(v, 14);
  // On a read-only handle the score update answers 0, while the text update below answers -1.
  EXPECT_EQ(PSGFILEUpdateScoreInfo(h, 1), 0);  // read-only
  EXPECT_EQ(PSGFILEUpdateTextInfo(h, 0, PSGBLK_TEXTINFO, 301, "x"), -1);
  SIGSTORECloseBioFile(h);
}

// The samples of a recording decoded straight from its bytes, channel by channel, with
// the frame layout the handle reports; samples outside the frames are silence.
struct PlainDecoding {
  std::vector<std::vector<int16_t>> channels;
  std::vector<int64_t> perFrame;
  int64_t frames = 0;
  // Takes the frame position, frame size, counts and rates from the handle, so record, channel and
  // frame information must have been read on it. The samples themselves come from the raw bytes,
  // without the library's reading calls.
  PlainDecoding(HBIOFILE h, const std::string& path, char order) {
    const auto bytes = LoadFile(path);
    const int64_t first = PSGFILEGetWaveInfo(h, 0, 8), size = PSGFILEGetWaveInfo(h, 0, 5);
    frames = PSGFILEGetWaveInfo(h, 0, 4);
    const int n = PSGFILEGetWaveInfo(h, 0, 2);
    // Samples start behind the 24-byte frame head, and each channel follows the one before it;
    // `at` is the place of the current channel inside a frame.
    int64_t at = 24;
    for (int c = 0; c < n; ++c) {
      const int64_t per = int64_t(PSGFILEGetFrameChInfo(h, 0, 4, c)) * PSGFILEGetWaveInfo(h, 0, 3);
      std::vector<int16_t> samples;
      for (int64_t fr = 0; fr < frames; ++fr)
        for (int64_t k = 0; k < per; ++k) {
          // Position of the first frame, plus whole frames, plus the channel's place, plus two
          // bytes per sample.
          const size_t b = size_t(first + fr * size + at + 2 * k);
          samples.push_back(int16_t(order == 'B' ? bytes[b] << 8 | bytes[b + 1] : bytes[b + 1] << 8 | bytes[b]));
        }
      channels.push_back(samples);
      perFrame.push_back(per);
      at += 2 * per;
    }
  }
  // Sample b of the buffers holding slots [0, slots) of frames from `base` on.
  int16_t At(int c, int64_t base, int64_t slots, int64_t b) const {
    const int64_t per = perFrame[size_t(c)];
    // Samples before the first slot or behind the last valid one are silence, whatever the file
    // holds there.
    if (b < 0 || b / per >= slots) return 0;
    // `base` may be negative: slots that come before frame 0 have no frame and give silence, as do
    // those behind the last frame.
    const int64_t frame = base + b / per;
    if (frame < 0 || frame >= frames) return 0;
    return channels[size_t(c)][size_t(frame * per + b % per)];
  }
};

// Windows that start inside, before and after the frames, read with both reading calls
// and copied out with both copying calls, give exactly the samples the bytes hold.
TEST_P(BothOrders, WindowsOverFrameBoundariesMatchAPlainDecoding) {
  Layout l;
  l.order = GetParam();
  // Small rates keep the many combinations quick. A frame of 2 seconds takes 24 + 70 * 2 = 164
  // bytes, which is 82 words.
  l.rates = {20, 10, 5};
  l.frameLength = 2;
  l.frames = 7;
  const std::string path = Path("windows.dat");
  WriteRecording(path, l);
  // None of the windows is a whole number of 2-second frames, so windows end in the middle of a
  // frame as well.
  for (int window : {1, 3, 5}) {
    HBIOFILE h = OpenForReading(path, window);
    ASSERT_NE(h, nullptr);
    const PlainDecoding plain(h, path, l.order);
    ASSERT_EQ(plain.frames, 7);
    // The number of frames the buffers hold: at least two frames or the window, in whole frames,
    // plus two. A window of 5 seconds gives 5 / 2 + 2 = 4.
    const int64_t len = l.frameLength, slots = std::max<int64_t>(window, 2 * len) / len + 2;
    const int32_t words = (24 + 2 * (20 + 10 + 5) * 2) / 2;
    std::vector<int16_t> out(400);
    // Copies channel c from `from` seconds into the buffers and compares every sample.
    auto check = [&](const char* what, int pos, int64_t base, int64_t valid, int64_t from, int offset, int seconds,
                     bool ex) {
      for (int c = 0; c < 3; ++c) {
        const int rate = l.rates[size_t(c)];
        // The buffer is filled with a number that the recording never contains, so samples left
        // unwritten or written behind the end both show.
        std::fill(out.begin(), out.end(), int16_t(-7777));
        const int32_t count = ex ? PSGFILEGetFrameWaveEx(h, 0, c, out.data(), offset, seconds)
                                 : PSGFILEGetFrameWave(h, 0, c, out.data());
        ASSERT_EQ(count, (ex ? seconds : window) * rate) << what << " at " << pos;
        for (int32_t i = 0; i < count; ++i)
          ASSERT_EQ(out[size_t(i)], plain.At(c, base, valid, (from + offset) * rate + i))
              << what << " at " << pos << " window " << window << " channel " << c << " sample " << i;
        // The value right behind the last sample must be untouched, which proves that the copy did
        // not run past its count.
        ASSERT_EQ(out[size_t(count)], -7777);
      }
    };
    // The recording lasts 14 seconds, so the positions run from well before its start to behind
    // its end.
    for (int pos = -7; pos <= 17; ++pos) {
      // A window: the frame holding the position and those behind it, as many as the buffers hold.
      const int64_t base = pos >= 0 ? pos / len : -((-pos + len - 1) / len);
      // A negative position rounds down to the frame that holds it: -7 gives -((7 + 1) / 2) = -4,
      // and the position then lies 1 second into that frame. Plain integer division would give -3.
      ASSERT_EQ(PSGFILEReadFrameWave(h, 0, pos), int32_t(slots) * words);
      check("window", pos, base, slots, pos - base * len, 0, 0, false);
      for (int offset : {-2, 0, 1, 3})
        for (int seconds : {1, 4}) check("window, some seconds", pos, base, slots, pos - base * len, offset, seconds, true);
      // A span: the frames it covers, after the frames of silence before the start.
      for (int span : {1, 2, 3, 6}) {
        int64_t first, valid, from;
        if (pos >= 0) {
          first = pos / len;
          // The span is rounded up to whole frames, at least one and at most what the buffers
          // hold. Position 3 with span 3 starts at frame 1, 1 second in, and takes (3 + 1) / 2 = 2
          // frames.
          valid = std::min<int64_t>(std::max<int64_t>((span + len - 1) / len, 1), slots);
          from = pos % len;
        } else {
          // Here the division cuts toward zero, other than for a window: -7 gives three frames of
          // silence, while -1 gives none and starts directly at frame 0.
          const int64_t zeros = std::min<int64_t>(-(pos / len), slots);
          const int64_t end = std::max<int64_t>((pos + len + span - 1) / len, 1);
          first = -zeros;
          // The frames behind the silence get only the slots that are left. For position -7 and
          // span 6 these are three silent slots and one for frame 0, so four are valid.
          valid = zeros + std::max<int64_t>(0, std::min(end, slots - zeros));
          // A negative start is not refined within a frame: copying begins at the first silent
          // slot.
          from = 0;
        }
        ASSERT_EQ(PSGFILEReadFrameWaveEx(h, 0, pos, span), int32_t(valid) * words) << pos << " span " << span;
        for (int offset : {-2, 0, 1, 3})
          for (int seconds : {1, 4}) check("span", pos, first, valid, from, offset, seconds, true);
      }
    }
    SIGSTORECloseBioFile(h);
  }
}

INSTANTIATE_TEST_SUITE_P(Order, BothOrders, ::testing::Values('L', 'B'));

TEST_F(Records, ConversionExamples) {
  const std::string path = Path("conv.dat");
  HBIOFILE h = StartFile(path, 'L');
  ASSERT_NE(h, nullptr);
  struct Case {
    int item;
    int32_t value;
    int type;
    const char* label;
  } cases[] = {
      {5, 1000, 4, "EEG1"},      // period stored
      {4, 200, 4, "EEG2"},       // rate stored
      {11, 500, 4, "EOG   "},    // low cut stored, trailing blanks
      {4, 0, 6, "zero rate"},    // takes the highest rate of the list
      {4, 100, 0, "off"},        // signal type 0 carries no texts
  };
  const int n = int(std::size(cases));
  PSGFILESetWaveInfo(h, 0, 2, n);
  for (int c = 0; c < n; ++c) {
    PSGFILESetFrameChInfo(h, 0, 3, c, cases[c].type);
    // Each channel first gets rate 100, and the case's own item follows. Since items 4 and 5 share
    // a stored word, the later call decides which one reaches the file.
    PSGFILESetFrameChInfo(h, 0, 4, c, 100);
    PSGFILESetFrameChInfo(h, 0, cases[c].item, c, cases[c].value);
    // Item 13 is set on all channels alike, so the channel of type 0 proves that its value is
    // dropped on writing.
    PSGFILESetFrameChInfo(h, 0, 13, c, 120);
    PSGFILESetFrameChText(h, 0, 1, c, cases[c].label);
  }
  PSGFILESetWaveInfo(h, 0, 22, 55);
  PSGFILECreateWaveInfo(h);
  PSGFILECreateFrameChInfo(h);
  PSGFILEEndRecordWave(h);
  SIGSTORECloseBioFile(h);

  h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(PSGFILEReadRecordInfo(h, 0), 1);
  ASSERT_EQ(PSGFILEReadChannelInfo(h, 0), 1);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 22), 0);  // mains 55 is not a mains frequency
  // A rate of 200 gives a period of 1000000 / 200 = 5000, and a period of 1000 gives a rate of
  // 1000. The cut of 500 gives a constant of 318. Channel 3, stored with rate 0, takes 1000, the
  // highest rate of the three channels before it.
  struct Expect {
    int channel, item;
    int32_t value;
  } expect[] = {
      {0, 4, 1000}, {0, 5, 1000}, {1, 4, 200}, {1, 5, 5000}, {2, 11, 500}, {2, 12, 318},
      {3, 4, 1000}, {3, 5, 1000}, {4, 13, 0},  {0, 13, 120},
  };
  for (const Expect& e : expect)
    EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, e.item, e.channel), e.value) << "channel " << e.channel << " item " << e.item;
  char text[80];
  PSGFILEGetFrameChText(h, 0, 1, 2, text);
  // The blanks were written to the file as given; they disappear when the label is read.
  EXPECT_STREQ(text, "EOG");
  // The label "off" was set in memory, but an entry of type 0 is written without texts, so its
  // length is 0.
  EXPECT_EQ(PSGFILEGetFrameChText(h, 0, 1, 4, text), 0);
  EXPECT_EQ(PSGFILEGetFrameChText(h, 0, 2, 4, text), 0);
  SIGSTORECloseBioFile(h);
}

TEST_F(Records, DecimationAndEventCodes) {
  const std::string path = Path("dec.dat");
  HBIOFILE h = StartFile(path, 'L');
  ASSERT_NE(h, nullptr);
  PSGFILESetWaveInfo(h, 0, 2, 3);
  PSGFILESetWaveInfo(h, 0, 3, 1);
  // Item 21 is the base rate of 200. With channels at 100, two source values fall on each stored
  // sample.
  PSGFILESetWaveInfo(h, 0, 21, 200);
  for (int c = 0; c < 3; ++c) PSGFILESetFrameChInfo(h, 0, 4, c, 100);
  ASSERT_EQ(PSGFILECreateFrameBuf(h, 1), 24 + 3 * 200);
  std::vector<int16_t> src(400);
  // A rising ramp makes each value equal to its index, so a stored sample tells which source
  // position it came from.
  for (int k = 0; k < 400; ++k) src[size_t(k)] = int16_t(k);
  // The first number after the handle is the ratio kind: 0 takes the source at the base rate and
  // skips values, 1 takes it as already decimated.
  EXPECT_EQ(PSGFILESetFramePointWaveEx(h, 0, 0, 1, 0, 2, src.data()), 1);  // every second sample
  EXPECT_EQ(PSGFILESetFramePointWaveEx(h, 1, 0, 1, 1, 2, src.data()), 1);  // every sample
  std::vector<int16_t> events(200, 0);
  // Positions 10 and 11 both fall on stored sample 5. Keeping one would lose an event, so the
  // second is expected in sample 6.
  events[10] = 5, events[11] = 6;  // adjacent codes in one output step
  EXPECT_EQ(PSGFILESetFramePointEvent(h, 0, 1, 2, 2, 1, events.data()), 1);
  EXPECT_EQ(PSGFILESetFramePointWave(h, 0, 2, 0, 2, src.data()), 0);  // beyond the buffer
  EXPECT_EQ(PSGFILESetFramePointWave(h, 0, 1, 3, 2, src.data()), 0);  // no such channel
  ASSERT_EQ(PSGFILESaveFrameWave(h, 1), 1);
  PSGFILEEndRecordWave(h);
  SIGSTORECloseBioFile(h);

  auto bytes = LoadFile(path);
  // Counted from the end of the file: the closing block of 16 bytes, before it the only frame of
  // 624 bytes, whose head of 24 bytes is skipped.
  const size_t first = bytes.size() - 16 - (24 + 600) + 24;
  auto sample = [&](int c, int k) { return int16_t(bytes[first + c * 200 + k * 2] | bytes[first + c * 200 + k * 2 + 1] << 8); };
  // Kind 0 puts source value 6 into stored sample 3, kind 1 puts source value 3 there.
  EXPECT_EQ(sample(0, 3), 6);
  EXPECT_EQ(sample(1, 3), 3);
  // The neighbours on both sides must be 0, so that neither code is repeated or moved further.
  EXPECT_EQ(sample(2, 4), 0);
  EXPECT_EQ(sample(2, 5), 5);
  EXPECT_EQ(sample(2, 6), 6);
  EXPECT_EQ(sample(2, 7), 0);
}

TEST_F(Records, ReadWindowEdgesGiveSilence) {
  Layout l;
  l.rates = {10};
  l.frameLength = 10;
  l.frames = 5;
  const std::string path = Path("window.dat");
  WriteRecording(path, l);
  HBIOFILE h = OpenForReading(path, 60);
  ASSERT_NE(h, nullptr);
  // A frame holds 100 samples of two bytes behind its head, 224 bytes or 112 words; the reading
  // calls answer in words.
  const int words = (24 + 200) / 2;
  // Position -30, span 60: three frames of silence, then frames 0-2.
  EXPECT_EQ(PSGFILEReadFrameWaveEx(h, 0, -30, 60), 6 * words);
  std::vector<int16_t> out(600, 1);
  ASSERT_EQ(PSGFILEGetFrameWaveEx(h, 0, 0, out.data(), 0, 60), 600);
  for (int k = 0; k < 300; ++k) ASSERT_EQ(out[size_t(k)], 0);
  for (int k = 0; k < 300; ++k) ASSERT_EQ(out[size_t(300 + k)], SampleOf(0, k));
  // Past the end: frames 3 and 4 hold data, the rest is silence.
  EXPECT_GT(PSGFILEReadFrameWave(h, 0, 35), 0);
  ASSERT_EQ(PSGFILEGetFrameWave(h, 0, 0, out.data()), 600);
  // Second 35 lies in the middle of frame 3, at sample 350. The recording ends at sample 500,
  // which leaves 150 samples.
  for (int k = 0; k < 150; ++k) ASSERT_EQ(out[size_t(k)], SampleOf(0, 350 + k));
  for (int k = 150; k < 600; ++k) ASSERT_EQ(out[size_t(k)], 0);
  // The window of 60 s with frames of 10 s holds 8 frames.
  EXPECT_EQ(PSGFILEReadFrameWave(h, 0, 0), 8 * words);
  EXPECT_EQ(PSGFILEReadFrameWave(h, 0, -25), 8 * words);
  ASSERT_EQ(PSGFILEGetFrameWave(h, 0, 0, out.data()), 600);
  // The 25 seconds before the start are 250 silent samples, and sample 0 of the recording follows
  // directly, although the position lies inside a frame.
  for (int k = 0; k < 250; ++k) ASSERT_EQ(out[size_t(k)], 0);
  EXPECT_EQ(out[250], SampleOf(0, 0));
  SIGSTORECloseBioFile(h);
}

// Channel records changed between reading a window and copying from it: the window keeps
// the layout it was read with while every channel keeps its frame size; otherwise a copy
// takes the channels' places now, and nothing when the frame record would no longer have
// the window's size.
TEST_F(Records, ChannelsChangedAfterTheWindowWasRead) {
  Layout l;
  l.rates = {200, 100, 50};
  l.frames = 3;
  const std::string path = Path("changed.dat");
  WriteRecording(path, l);
  const auto bytes = LoadFile(path);
  // What a copy is expected to use after the change: the places of the channels when the window
  // was read, their places now, or nothing at all.
  enum class Copy { ReadLayout, LayoutNow, Nothing };
  struct Case {
    const char* what;
    std::function<void(HBIOFILE)> change;
    Copy copy;
  } cases[] = {
      {"nothing changed", [](HBIOFILE) {}, Copy::ReadLayout},
      {"a gain", [](HBIOFILE h) { PSGFILESetFrameChInfo(h, 0, 6, 0, 250); }, Copy::ReadLayout},
      {"a label", [](HBIOFILE h) { PSGFILESetFrameChText(h, 0, 1, 1, "EEG"); }, Copy::ReadLayout},
      {"a rate set as it was", [](HBIOFILE h) { PSGFILESetFrameChInfo(h, 0, 4, 2, 50); }, Copy::ReadLayout},
      {"two rates swapped",
       [](HBIOFILE h) {
         // The sum of the rates stays 350, so the frame size does not change, but the place of
         // channel 1 and the lengths of channels 0 and 1 do.
         PSGFILESetFrameChInfo(h, 0, 4, 0, 100);
         PSGFILESetFrameChInfo(h, 0, 4, 1, 200);
       },
       Copy::LayoutNow},
      {"a rate changed", [](HBIOFILE h) { PSGFILESetFrameChInfo(h, 0, 4, 2, 60); }, Copy::Nothing},
      {"the frame length changed", [](HBIOFILE h) { PSGFILESetWaveInfo(h, 0, 3, 2); }, Copy::Nothing},
  };
  for (const Case& c : cases) {
    HBIOFILE h = OpenForReading(path, 1);
    ASSERT_NE(h, nullptr);
    // Both values are noted before the change, since they describe the frames that are really in
    // the file.
    const int64_t first = PSGFILEGetWaveInfo(h, 0, 8), size = PSGFILEGetWaveInfo(h, 0, 5);
    ASSERT_GT(PSGFILEReadFrameWave(h, 0, 1), 0);
    // A first copy before the change, as a caller paging through the channels makes it.
    std::vector<int16_t> out(400, -7777);
    // The copy before the change gives the library the chance to keep its layout; a layout wrongly
    // held on to would then show in the copies after the change.
    ASSERT_EQ(PSGFILEGetFrameWave(h, 0, 2, out.data()), 50) << c.what;
    c.change(h);
    for (int ch = 0; ch < 3; ++ch) {
      std::vector<int32_t> rates;
      // The rates that decide where a channel starts: those of the written layout if the window's
      // layout is kept, otherwise those the handle answers now.
      for (int k = 0; k < 3; ++k)
        rates.push_back(c.copy == Copy::ReadLayout ? l.rates[size_t(k)] : PSGFILEGetFrameChInfo(h, 0, 4, k));
      int64_t at = 24;
      for (int k = 0; k < ch; ++k) at += 2 * rates[size_t(k)];
      // The number of samples follows the rate the channel has now, in either case.
      const int32_t count = PSGFILEGetFrameChInfo(h, 0, 4, ch);
      std::fill(out.begin(), out.end(), int16_t(-7777));
      const int32_t got = PSGFILEGetFrameWave(h, 0, ch, out.data());
      if (c.copy == Copy::Nothing) {
        // With rate 60 in place of 50 the frame would grow from 724 to 744 bytes and no longer
        // match the window, so no channel is copied, not even an unchanged one.
        EXPECT_EQ(got, 0) << c.what << ", channel " << ch;
        continue;
      }
      ASSERT_EQ(got, count) << c.what << ", channel " << ch;
      // Frame 1 holds second 1: the window's first frame.
      for (int32_t k = 0; k < count; ++k) {
        const size_t b = size_t(first + size + at + 2 * k);
        ASSERT_EQ(out[size_t(k)], int16_t(bytes[b + 1] << 8 | bytes[b])) << c.what << ", channel " << ch << ", sample " << k;
      }
      EXPECT_EQ(out[size_t(count)], -7777) << c.what;
    }
    SIGSTORECloseBioFile(h);
  }
}

TEST_F(Records, FrameClockWrapsAtMidnight) {
  Layout l;
  l.rates = {1};
  l.frameLength = 30;
  l.frames = 3;
  // Frames of 30 seconds from 23:59:30 on: the second starts at midnight and the third at
  // 00:00:30.
  l.hour = 23, l.minute = 59, l.second = 30;
  const std::string path = Path("clock.dat");
  WriteRecording(path, l);
  auto bytes = LoadFile(path);
  HBIOFILE h = OpenForReading(path, 30);
  ASSERT_NE(h, nullptr);
  // Each frame has a head of 24 bytes and 30 samples of two bytes. Two such frames are skipped,
  // and the hour, minute and second stand at bytes 16, 18 and 20 of the third.
  const size_t third = size_t(PSGFILEGetWaveInfo(h, 0, 8)) + 2 * (24 + 60);
  EXPECT_EQ(bytes[third + 16], 0);
  EXPECT_EQ(bytes[third + 18], 0);
  EXPECT_EQ(bytes[third + 20], 30);
  SIGSTORECloseBioFile(h);
}

TEST_F(Records, ChangeEventDataStaysInsideTheRecordedFrames) {
  Layout l;
  l.frames = 3;
  const std::string path = Path("change.dat");
  WriteRecording(path, l);
  HBIOFILE ro = OpenForReading(path, 1);
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(PSGFILEChangeEventData(ro, 0, 9, 1, 0, 0), -1);  // read-only
  SIGSTORECloseBioFile(ro);
  HBIOFILE h = OpenForReading(path, 1, BIOFILE_READWRITE);
  ASSERT_NE(h, nullptr);
  const int32_t first = PSGFILEGetWaveInfo(h, 0, 8);
  const int32_t size = PSGFILEGetWaveInfo(h, 0, 5);
  // The answer is the file position that was changed: frame 2, behind its head and the 400 bytes
  // of channel 0, at sample 99 of channel 1.
  EXPECT_EQ(PSGFILEChangeEventData(h, 0, 77, 1, 2, 99), first + 2 * size + 24 + 400 + 198);
  // Each case breaks one limit by a single step: a section that does not exist, then channel,
  // frame and sample just past the end and just below zero.
  struct Bad {
    int section, channel, frame, sample;
  } bad[] = {{1, 1, 0, 0}, {0, 3, 0, 0}, {0, -1, 0, 0}, {0, 1, 3, 0}, {0, 1, -1, 0}, {0, 1, 0, 100}, {0, 1, 0, -1}};
  for (const Bad& b : bad) EXPECT_EQ(PSGFILEChangeEventData(h, b.section, 1, b.channel, b.frame, b.sample), -1);
  // The frame is read again after the change, so that the value checked comes from the file and
  // not from an earlier window.
  PSGFILEReadFrameWave(h, 0, 2);
  std::vector<int16_t> out(100);
  PSGFILEGetFrameWave(h, 0, 1, out.data());
  EXPECT_EQ(out[99], 77);
  SIGSTORECloseBioFile(h);
}

TEST_F(Records, ASecondHandleSeesTheFileGrow) {
  const std::string path = Path("grow.dat");
  // The writing handle stays open throughout the test. It never ends the recording, as during a
  // running night.
  HBIOFILE w = StartFile(path, 'B');
  ASSERT_NE(w, nullptr);
  PSGFILESetWaveInfo(w, 0, 2, 1);
  PSGFILESetWaveInfo(w, 0, 3, 1);
  PSGFILESetWaveInfo(w, 0, 21, 10);
  PSGFILESetFrameChInfo(w, 0, 4, 0, 10);
  PSGFILECreateWaveInfo(w);
  PSGFILECreateFrameChInfo(w);
  PSGFILECreateFrameBuf(w, 1);
  std::vector<int16_t> src(10);
  // Adds the given number of frames. The hundreds of a sample tell its frame within the pass, the
  // last digit its place in the frame.
  auto pass = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      for (int k = 0; k < 10; ++k) src[size_t(k)] = int16_t(k + 100 * i);
      PSGFILESetFramePointWave(w, 0, 1, 0, 2, src.data());
      PSGFILESaveFrameWave(w, 1);
    }
  };
  pass(2);
  // Both calls are needed before another handle looks at the file: the first writes the frame
  // total and section length, the second the directory.
  PSGFILEUpdateWaveInfo(w, 20);
  SIGSTOREUpdateDirectory(w);
  HBIOFILE r = OpenForReading(path, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(PSGFILEGetWaveInfo(r, 0, 4), 2);
  pass(3);
  PSGFILEUpdateWaveInfo(w, 50);
  SIGSTOREUpdateDirectory(w);
  // The reading handle was opened when there were two frames. This call must find the three added
  // later without opening the file again.
  EXPECT_EQ(PSGFILEReadUpdateTotalFrame(r, 0), 5);
  PSGFILEReadFrameWave(r, 0, 4);
  std::vector<int16_t> out(10);
  PSGFILEGetFrameWave(r, 0, 0, out.data());
  EXPECT_EQ(out[3], 3 + 100 * 2);  // the third frame of the second pass
  SIGSTORECloseBioFile(r);
  SIGSTORECloseBioFile(w);
}

// A recording cut short - at a frame boundary, inside a frame's samples or its head,
// right behind the frame-data head - opens for reading with the whole frames it holds,
// whatever its section head, frame-data head and record information claim; it never
// opens for writing.
TEST_F(Records, ARecordingCutShortOpensReadOnlyWithItsWholeFrames) {
  // Describes how much of the recording remains: whole frames and the bytes of one more frame
  // behind them.
  struct Cut {
    const char* what;
    int64_t frames;  // whole frames left
    int64_t extra;   // bytes of the next frame left
  } cuts[] = {{"at a frame boundary", 3, 0},
              {"inside a frame's samples", 3, 300},
              {"inside a frame's head", 4, 10},
              {"behind the frame-data head", 0, 0}};
  for (char order : {'L', 'B'})
    for (const char* head : {"ended", "refreshed", "never refreshed"}) {
      Layout l;
      l.order = order;
      l.frames = 6;
      const std::string good = Path("whole.dat");
      // Only the variant "ended" closes the recording. The other two leave it open, and "never
      // refreshed" also gets its section length reset further down.
      WriteRecording(good, l, head[0] == 'e');
      HBIOFILE whole = OpenForReading(good, 1);
      ASSERT_NE(whole, nullptr);
      // Taken from the whole file, because the cut positions are worked out from where its frames
      // start and how long they are.
      const int64_t first = PSGFILEGetWaveInfo(whole, 0, 8), size = PSGFILEGetWaveInfo(whole, 0, 5);
      SIGSTORECloseBioFile(whole);
      ASSERT_EQ(size, 24 + 700);
      auto bytes = LoadFile(good);
      // A section head still at 16 bytes: the section runs to the end of the file.
      if (head[0] == 'n')
        for (int i = 0; i < 4; ++i) bytes[size_t(32 + i)] = uint8_t(16u >> (order == 'B' ? 24 - 8 * i : 8 * i));
      for (const Cut& cut : cuts) {
        SCOPED_TRACE(std::string(cut.what) + ", section " + head + ", order " + order);
        const std::string path = Path("cut.dat");
        // The heads in front of the frames are copied unchanged, so they still claim six frames;
        // only the end of the file says otherwise.
        ASSERT_TRUE(SaveFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + first + cut.frames * size +
                                                                            cut.extra)));
        // Writing is refused because appending behind an incomplete frame would leave the new
        // blocks out of step with the heads.
        EXPECT_EQ(SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READWRITE, 1), nullptr);
        EXPECT_EQ(SIGSTOREOpenBioFile(path.c_str(), BIOFILE_WRITE, 1), nullptr);
        HBIOFILE h = OpenForReading(path, 2);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 4), cut.frames);
        EXPECT_EQ(PSGFILEReadUpdateTotalFrame(h, 0), cut.frames);
        // The record information is read once more to show that the stored total of six does not
        // replace the bounded one.
        ASSERT_EQ(PSGFILEReadRecordInfo(h, 0), 1);
        EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 4), cut.frames);
        std::vector<int16_t> out(400, -1);
        for (int pos = 0; pos < 6; ++pos) {
          // Buffers for a window of 2 seconds hold four frames of 1 second, and the size is halved
          // because the result counts words. The result stays the same when fewer frames exist.
          ASSERT_EQ(PSGFILEReadFrameWave(h, 0, pos), 4 * int32_t(size) / 2);
          for (int c = 0; c < 3; ++c) {
            const int rate = l.rates[size_t(c)];
            ASSERT_EQ(PSGFILEGetFrameWave(h, 0, c, out.data()), 2 * rate);
            for (int k = 0; k < 2 * rate; ++k) {
              const int64_t sample = int64_t(pos) * rate + k;
              // A sample is expected only if its second lies in a frame left whole; the bytes of
              // the incomplete frame must not appear.
              ASSERT_EQ(out[size_t(k)], sample / rate < cut.frames ? SampleOf(c, sample) : 0) << pos << " " << c;
            }
          }
        }
        EXPECT_EQ(PSGFILEChangeEventData(h, 0, 5, 0, 0, 0), -1);
        SIGSTORECloseBioFile(h);
        // Opening and reading a cut file must not repair or lengthen it.
        EXPECT_EQ(LoadFile(path).size(), size_t(first + cut.frames * size + cut.extra));
      }
    }
}

TEST_F(Records, FrameLayoutChecksRefuseTheFrameData) {
  Layout l;
  l.frames = 2;
  const std::string path = Path("layout.dat");
  WriteRecording(path, l);
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  ASSERT_NE(h, nullptr);
  uint32_t head[16];
  // The position of the frame-data block in the file, needed to patch single words of its head.
  const uint32_t at = uint32_t(SIGSTOREFindIndexPtr(h, 0, PSGBLK_FRAMEDATA, 0, head));
  SIGSTORECloseBioFile(h);
  auto good = LoadFile(path);
  // Each case replaces one word of that head. Word 5 is the frame size, which must be exactly 724:
  // too small, two bytes too large and very large are tried.
  struct Case {
    size_t word;
    uint32_t value;
  } cases[] = {{4, 0}, {5, 100}, {5, 24 + 700 + 2}, {5, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    auto bytes = good;
    // The lowest byte goes first, as the file was written with the default order 'L'.
    for (int i = 0; i < 4; ++i) bytes[at + c.word * 4 + i] = uint8_t(c.value >> (8 * i));
    SaveFile(path, bytes);
    h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
    ASSERT_NE(h, nullptr);
    PSGFILEReadRecordInfo(h, 0);
    PSGFILEReadChannelInfo(h, 0);
    EXPECT_EQ(PSGFILEReadFrameInfo(h, 0), 0) << "word " << c.word << " = " << c.value;
    PSGFILECreateReadFrameBuf(h, 0, 1);
    // After refused frame information there is no layout to read with, so creating the buffers
    // does not help and reading answers -1.
    EXPECT_EQ(PSGFILEReadFrameWave(h, 0, 0), -1);
    SIGSTORECloseBioFile(h);
  }
}

TEST_F(Records, ScoreAppendWithTheCloseFlag) {
  const std::string path = Path("score.dat");
  HBIOFILE h = StartFile(path, 'L');
  ASSERT_NE(h, nullptr);
  // Chosen so that the file ends at 10000 bytes: 48 bytes come before the first block, 24 are the
  // head of the byte block and 16 the closing block.
  std::vector<uint8_t> pad(10000 - 48 - 16 - 24);
  PSGFILECreateUserByte(h, 1, int32_t(pad.size()), pad.data());
  ASSERT_EQ(PSGFILEEndRecordWave(h), 10000);
  ASSERT_EQ(PSGFILECreateScoreTable(h, 1, 960), 1);
  // The score block takes the place of the closing block, at 10000 - 16 = 9984. It has a head of
  // 128 bytes and 960 words, and a new closing block of 16 bytes follows.
  EXPECT_EQ(PSGFILECreateScoreInfo(h, 1), 9984 + 128 + 3840 + 16);
  SIGSTORECloseBioFile(h);
  auto bytes = LoadFile(path);
  EXPECT_EQ(bytes.size(), size_t(9984 + 128 + 3840 + 16));
  EXPECT_EQ(ReadWord(bytes, 9984 + 4, 'L'), 3000u);
  // The section begins at byte 32, and its length has to grow with the appended block, or a reader
  // would stop before the scores.
  EXPECT_EQ(ReadWord(bytes, 32, 'L'), uint32_t(bytes.size() - 32));
}

TEST_F(Records, ElementFilesInBothVersionLayouts) {
  struct Case {
    // The version decides under which ids the lists are stored: below 200 they are 2820 and 2850,
    // from 200 on 320 and 350.
    int version;
    char order;
    uint32_t eleList, chList;
  } cases[] = {{110, 'L', 2820, 2850}, {200, 'B', 320, 350}};
  for (const Case& c : cases) {
    const std::string path = Path("ele" + std::to_string(c.version) + ".dat");
    HBIOFILE h = StartFile(path, c.order, c.version, true);
    ASSERT_NE(h, nullptr);
    PSGFILESetWaveInfo(h, 0, 3, 1);
    PSGFILESetWaveInfo(h, 0, 6, 2);
    // Element files have two counts: item 6 for the elements and item 7 for the montage channels
    // made from them. Both are set before the items of either kind.
    PSGFILESetWaveInfo(h, 0, 7, 2);
    for (int e = 0; e < 2; ++e) {
      PSGFILESetFrameEleInfo(h, 0, 3, e, 4);
      PSGFILESetFrameEleInfo(h, 0, 4, e, 100);
      PSGFILESetFrameEleInfo(h, 0, 21, e, 40 + e);
      PSGFILESetFrameEleText(h, 0, 1, e, e ? "C4" : "C3");
      // Codes 43, 44 and 61 reach items 3, 4 and 21 of a montage channel.
      PSGFILESetFrameChInfo(h, 0, 43, e, 4);
      PSGFILESetFrameChInfo(h, 0, 44, e, 100);
      PSGFILESetFrameChInfo(h, 0, 61, e, 7 + e);
      PSGFILESetFrameChText(h, 0, 11, e, e ? "C4-A1" : "C3-A2");
    }
    PSGFILESetWaveText(h, 0, 3, "Bipolar");
    const int32_t av[40] = {1, 2, 3, 4, 5};
    PSGFILESetAVSelect(h, 0, 5, av);
    PSGFILESetSDPattern(h, 0, 1, 0, 0, 1);
    PSGFILESetSDPattern(h, 0, 2, 0, 0, 3);
    PSGFILESetSDPattern(h, 0, 3, 0, 0, 4);
    PSGFILESetSDPattern(h, 0, 4, 0, 0, 9);
    PSGFILESetSDPattern(h, 0, 5, 0, 0, 70000);
    // Position 33 lies beyond the pattern and 256 beyond the longest selection; both calls must
    // refuse without changing what was set.
    EXPECT_EQ(PSGFILESetSDPattern(h, 0, 1, 0, 0, 33), 0);
    EXPECT_EQ(PSGFILESetAVSelect(h, 0, 256, av), 0);
    PSGFILECreateWaveInfo(h);
    PSGFILECreateFrameEleInfo(h);
    PSGFILECreateFrameChInfo(h);
    EXPECT_EQ(PSGFILECreateFrameMontInfo(h, 0), 0);
    PSGFILECreateFrameMontInfo(h, 1);
    const int32_t before = SIGSTOREGetInfo(h, BIOINFO_WRITEOFFSET);
    // The block grows the file by a head of 32 bytes and five words, 32 + 20 = 52.
    EXPECT_EQ(PSGFILECreateAVSelect(h) - before, 52);
    PSGFILECreateSDPattern(h);
    PSGFILEEndRecordWave(h);
    SIGSTORECloseBioFile(h);

    h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READWRITE, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_GT(SIGSTOREFindIndexPtr(h, 0, int32_t(c.eleList), 0, nullptr), 0);
    EXPECT_GT(SIGSTOREFindIndexPtr(h, 0, int32_t(c.chList), 0, nullptr), 0);
    ASSERT_EQ(PSGFILEReadRecordInfo(h, 0), 1);
    EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 6), 2);
    ASSERT_EQ(PSGFILEReadChannelInfo(h, 0), 1);
    EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 7), 2);
    // Item 21 was never set while writing. The 100 is the highest rate found when the lists were
    // read.
    EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 21), 100);
    EXPECT_EQ(PSGFILEGetFrameEleInfo(h, 0, 21, 1), 41);
    EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, 61, 1), 8);
    char text[100];
    PSGFILEGetFrameEleText(h, 0, 1, 1, text);
    EXPECT_STREQ(text, "C4");
    PSGFILEGetFrameChText(h, 0, 11, 0, text);
    EXPECT_STREQ(text, "C3-A2");
    // Only montage 1 was written, so asking for 2 finds nothing.
    EXPECT_EQ(PSGFILEReadMontageInfo(h, 0, 2), 0);
    ASSERT_EQ(PSGFILEReadMontageInfo(h, 0, 1), 1);
    PSGFILEGetWaveText(h, 0, 3, text);
    EXPECT_STREQ(text, "Bipolar");
    EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, 56, 0), 0);
    ASSERT_EQ(PSGFILEReadAVSelect(h, 0), 5);
    EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 31), 1);
    EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 32), 1);
    int32_t back[255] = {};
    EXPECT_EQ(PSGFILEGetAVSelect(h, 0, back), 5);
    EXPECT_EQ(back[4], 5);
    ASSERT_EQ(PSGFILEReadSDPattern(h, 0), 1);
    EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 33), 1);
    EXPECT_EQ(PSGFILEGetSDPattern(h, 0, 2, 0, 0), 3);
    EXPECT_EQ(PSGFILEGetSDPattern(h, 0, 3, 0, 0), 4);
    EXPECT_EQ(PSGFILEGetSDPattern(h, 0, 4, 0, 0), 9);
    // This pattern value is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(PSGFILEGetSDPattern(h, 0, 5, 0, 0), 4464);
    // Only the name in memory changes here; the update below has to carry it into the file, which
    // is opened again to prove it.
    PSGFILESetFrameEleText(h, 0, 1, 0, "Fp1");
    EXPECT_EQ(PSGFILEUpdateFrameChInfo(h, 0), 1 + 2);
    SIGSTORECloseBioFile(h);
    h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
    PSGFILEReadRecordInfo(h, 0);
    PSGFILEReadChannelInfo(h, 0);
    PSGFILEGetFrameEleText(h, 0, 1, 0, text);
    EXPECT_STREQ(text, "Fp1");
    SIGSTORECloseBioFile(h);
  }
}

TEST_F(Records, LongSelectionsAreReadWhole) {
  const std::string path = Path("av.dat");
  HBIOFILE h = StartFile(path, 'B');
  int32_t av[255];
  // The longest selection allowed, with negative and positive values, so that a shortened count or
  // a lost sign shows in the comparison.
  for (int i = 0; i < 255; ++i) av[i] = i * 3 - 100;
  PSGFILESetAVSelect(h, 0, 255, av);
  PSGFILECreateAVSelect(h);
  PSGFILEEndRecordWave(h);
  SIGSTORECloseBioFile(h);
  h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  ASSERT_EQ(PSGFILEReadAVSelect(h, 0), 255);
  int32_t back[255];
  PSGFILEGetAVSelect(h, 0, back);
  EXPECT_EQ(0, std::memcmp(av, back, sizeof av));
  SIGSTORECloseBioFile(h);
}

// Calls every reader on a file; none may fail other than by its failure result.
void ReadEverything(const std::string& path) {
  for (int mode : {BIOFILE_READ, BIOFILE_READWRITE}) {
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), mode, 1);
    // A damaged file may be refused altogether, above all for writing. That is a valid outcome, so
    // the next mode is tried.
    if (!h) continue;
    PSGFILEReadRecordInfo(h, 0);
    PSGFILEReadChannelInfo(h, 0);
    PSGFILEReadUserChannelInfo(h, 0);
    for (int sub = 1; sub <= 4; ++sub) PSGFILEReadNonLinearInfo(h, 0, sub);
    PSGFILEReadEventInfo(h, 0);
    PSGFILEReadTextInfo(h, nullptr, 0, PSGBLK_TEXTINFO);
    PSGFILEReadUserText(h, nullptr, 0, 0);
    PSGFILEReadScoreInfo(h, 0, 0);
    uint32_t words[64];
    // The count is asked for first and compared with the array, as the call that copies is given
    // no size.
    int32_t n = PSGFILEReadUserInfo(h, 0, 3010, 0, nullptr);
    if (n > 0 && n <= 64) PSGFILEReadUserInfo(h, 0, 3010, 0, words);
    uint8_t any[256];
    PSGFILEReadUserByte(h, 0, 0, any, 256);
    PSGFILEReadUserFloat(h, 0, 0, reinterpret_cast<float*>(any), 64);
    PSGFILEReadAVSelect(h, 0);
    PSGFILEReadSDPattern(h, 0);
    PSGFILEReadMontageInfo(h, 0, 1);
    // Frames are read only if the layout was accepted; a file whose frame head makes no sense ends
    // this part here.
    if (PSGFILEReadFrameInfo(h, 0)) {
      PSGFILECreateReadFrameBuf(h, 0, 2);
      std::vector<int16_t> out(4096);
      for (int pos : {-3, 0, 1, 5}) {
        PSGFILEReadFrameWave(h, 0, pos);
        for (int c = 0; c < 3; ++c) PSGFILEGetFrameWave(h, 0, c, out.data());
        PSGFILEReadFrameWaveEx(h, 0, pos, 2);
        PSGFILEGetFrameWaveEx(h, 0, 0, out.data(), 0, 2);
      }
      // A changed sample is written only in the mode that allows it. The calls give no expected
      // values: it is enough that they return.
      if (mode == BIOFILE_READWRITE) PSGFILEChangeEventData(h, 0, 1, 0, 0, 0);
    }
    PSGFILEReadUpdateTotalFrame(h, 0);
    SIGSTORECloseBioFile(h);
  }
}

TEST_F(Records, TruncatedOrCorruptedAtEveryBlockBoundaryFailsCleanly) {
  Layout l;
  l.frames = 2;
  const std::string good = Path("good.dat");
  // The extras add one block of many kinds to the recording, so that the cuts and patches below
  // reach each of their readers.
  WriteRecording(good, l, true, [](HBIOFILE h) {
    PSGFILESetWaveInfo(h, 0, 25, 1);
    PSGFILECreateUserChInfo(h);
    PSGFILESetNonLinearInfo(h, 0, 1, 0, 0, 2, 0, nullptr);
    PSGFILECreateNonLineaInfo(h, 0);
    PSGFILECreateEventTable(h, 0, 1, 2, 32);
    PSGFILESetEventTableInfo(h, 0, 1, 5, "Apnea");
    PSGFILECreateEventInfo(h);
    SIGSTORESetTextBuffer(h, nullptr, -1, 10, 11, "ID-0001");
    PSGFILECreateTextInfo(h, nullptr, PSGBLK_TEXTINFO, 1);
    PSGFILECreateUserText(h, nullptr, 1, 1);
    const uint32_t words[3] = {1, 2, 3};
    PSGFILECreateUserInfo(h, 0, 3010, 1, words, 3);
    PSGFILECreateUserFloat(h, 1, 3, reinterpret_cast<const float*>(words));
    const int32_t av[3] = {1, 2, 3};
    PSGFILESetAVSelect(h, 0, 3, av);
    PSGFILECreateAVSelect(h);
    PSGFILESetSDPattern(h, 0, 1, 0, 0, 1);
    PSGFILECreateSDPattern(h);
    PSGFILECreateScoreTable(h, 1, 4);
    PSGFILECreateScoreInfo(h, 0);
  });
  auto bytes = LoadFile(good);
  // Block boundaries: walk the chain of section 0.
  std::vector<size_t> bounds{0, 16, 32, 48};
  // Follows the block lengths from byte 48, where the first block starts, and notes where each one
  // ends.
  for (size_t at = 48; at + 8 <= bytes.size();) {
    uint32_t len = ReadWord(bytes, at, 'L');
    // A length below the smallest block head would make the walk stand still or run in tiny steps.
    if (len < 16) break;
    at += len;
    bounds.push_back(at);
  }
  const std::string path = Path("bad.dat");
  for (size_t b : bounds) {
    // Three cuts for each block: right at its start, after its length word, and one byte behind
    // its 16-byte head.
    for (size_t cut : {b, b + 4, b + 17}) {
      if (cut > bytes.size()) continue;
      SaveFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
      ReadEverything(path);
    }
    // Zero, tiny, large positive and, read as signed, negative: values that upset loops, divisions
    // and additions in different ways.
    for (uint32_t v : {0u, 1u, 7u, 0x7FFFFFFFu, 0xFFFFFFF0u}) {
      // Word 0 is the length of a block; words 4 and 5 are the first two behind the common head,
      // where counts and entry sizes usually stand.
      for (size_t word : {0, 4, 5}) {
        if (b + word * 4 + 4 > bytes.size()) continue;
        // Each patch starts from a fresh copy, so that a failure belongs to one changed word.
        auto bad = bytes;
        for (int i = 0; i < 4; ++i) bad[b + word * 4 + i] = uint8_t(v >> (8 * i));
        SaveFile(path, bad);
        ReadEverything(path);
      }
    }
  }
  // Guards the test itself: had the walk stopped early, only a few blocks would have been damaged
  // and the test would pass without saying much.
  EXPECT_GE(bounds.size(), size_t(16));
  // The intact file still reads whole.
  HBIOFILE h = OpenForReading(good, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PSGFILEReadEventInfo(h, 0), 2);
  EXPECT_EQ(PSGFILEReadSDPattern(h, 0), 1);
  EXPECT_EQ(PSGFILEReadScoreInfo(h, 0, 1), 4);
  EXPECT_GT(PSGFILEReadFrameWave(h, 0, 1), 0);
  SIGSTORECloseBioFile(h);
}

TEST_F(Records, CountsReadFromAFileAreBoundedByTheirBlock) {
  sigstore_test::BioFileBuilder b('L');
  b.Header().BeginSection(1);
  // The numbers are the block id, its sub-number and its length, then the words that follow the
  // common head.
  b.Block(100, 0, 128, {1, 2, 5});
  // A channel list announcing 200 entries of 256 bytes in a block of two.
  b.Block(120, 0, 32 + 2 * 256, {200, 256});
  b.Block(200, 1, 24 + 40, {50, 0, 40, 11});  // 50 entries, room for one
  b.Block(3000, 1, 128 + 8, {30, 1000000});   // a million epochs, room for two
  b.Block(3010, 1, 24 + 8, {1000});           // a thousand words, room for two
  b.Block(130, 0, 24 + 12, {9});              // nine items, one short one
  b.Block(2710, 0, 32 + 8, {200});            // two values
  b.Block(2600, 1, 64, {15});                 // one entry
  b.EndBlock().EndSection();
  const std::string path = Path("bounds.dat");
  ASSERT_TRUE(b.Save(path));
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(PSGFILEReadRecordInfo(h, 0), 1);
  // The list is still accepted, but only the two entries that fit its block are taken; 200 would
  // run into the blocks behind it.
  EXPECT_EQ(PSGFILEReadChannelInfo(h, 0), 1);
  EXPECT_EQ(PSGFILEReadEventInfo(h, 0), 1);
  // Two epochs of four bytes fit behind the head of 128 bytes, so a million announced come down to
  // two.
  EXPECT_EQ(PSGFILEReadScoreInfo(h, 0, 1), 2);
  EXPECT_EQ(PSGFILEReadUserInfo(h, 0, 3010, 1, nullptr), 2);
  EXPECT_LE(PSGFILEReadTextInfo(h, nullptr, 0, 130), 1);
  // The selection announces 200 values; eight bytes behind the head leave room for two.
  EXPECT_EQ(PSGFILEReadAVSelect(h, 0), 2);
  // A block of 64 bytes is one head and one entry of 32 bytes each, so the announced fifteen
  // shrink to one.
  EXPECT_EQ(PSGFILEReadNonLinearInfo(h, 0, 1), 1);
  SIGSTORECloseBioFile(h);
}

// A rate of 0 first in the list has no rate to take: that channel carries no samples,
// and the frames hold only the other channel.
TEST_F(Records, AChannelWithoutARateCarriesNoSamples) {
  sigstore_test::BioFileBuilder b('B');
  b.Header().BeginSection(1);
  b.Block(100, 0, 128, {1, 2, 2});
  std::vector<uint32_t> head{2, 256};
  b.Block(120, 0, 32 + 2 * 256, head);
  // Entries: word 4 number, 5 flags, 6 type, 7 reserved, 8 rate.
  const size_t list = b.size() - 2 * 256;
  for (int c = 0; c < 2; ++c) {
    const size_t e = list + size_t(c) * 256;
    b.PutWord(e, 256), b.PutWord(e + 4, 125), b.PutWord(e + 8, uint32_t(c + 1));
    b.PutWord(e + 16, uint32_t(c + 1)), b.PutWord(e + 20, 2), b.PutWord(e + 24, 4), b.PutWord(e + 28, 1);
    // Channel 0 comes first with rate 0, before any rate that it could take over; channel 1 has
    // 100.
    b.PutWord(e + 32, c == 0 ? 0 : 100);
  }
  // The frame size counts only the 100 samples of channel 1. Had channel 0 been given a rate as
  // well, the size would not match and the frame data would be refused.
  const uint32_t record = 24 + 200;
  b.Block(140, 0, 32 + 2 * record, {1, record, 2});
  const size_t frames = b.size() - 2 * record;
  // Words of four bytes are set, each one twice, since two samples share a word. Both halves are
  // 7, so the byte order inside the word does not matter. Only the first frame is filled.
  for (int k = 0; k < 100; ++k) b.PutWord(frames + 24 + size_t(k) * 2 / 4 * 4, 0x00070007u);
  b.EndBlock().EndSection();
  const std::string path = Path("norate.dat");
  ASSERT_TRUE(b.Save(path));
  HBIOFILE h = OpenForReading(path, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, 4, 0), 0);
  EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, 5, 0), 0);
  // The period in microseconds of the 100 samples per second: 1000000 / 100.
  EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, 5, 1), 10000);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 21), 100);
  ASSERT_GT(PSGFILEReadFrameWave(h, 0, 0), 0);
  std::vector<int16_t> out(200, -1);
  // A channel without samples answers 0 and is no obstacle to the channel behind it.
  EXPECT_EQ(PSGFILEGetFrameWave(h, 0, 0, out.data()), 0);
  EXPECT_EQ(PSGFILEGetFrameWave(h, 0, 1, out.data()), 100);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[99], 7);
  SIGSTORECloseBioFile(h);
}

TEST_F(Records, TextItemsWrittenInTheOtherOrderAreRecognised) {
  sigstore_test::BioFileBuilder b('L');
  b.Header().BeginSection(1);
  // One item of length 28 (big-endian in a little-endian file), text id 11.
  b.Block(130, 0, 24 + 28, {1, 0, 0x1C000000u, 11, 0x6C6C6548u, 0x0000006Fu});
  b.EndBlock().EndSection();
  const std::string path = Path("swapped.dat");
  ASSERT_TRUE(b.Save(path));
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(PSGFILEReadTextInfo(h, nullptr, 0, 130), 1);
  char text[300];
  // Size and id share the result: the item length of 28 less its two head words leaves an area of
  // 20 bytes.
  EXPECT_EQ(SIGSTOREGetTextIDBuffer(h, nullptr, 11, text), (20 << 16) | 11);
  EXPECT_STREQ(text, "Hello");
  SIGSTORECloseBioFile(h);
}

TEST_F(Records, FreshHandlesHoldPresetRecords) {
  const std::string path = Path("preset.dat");
  HBIOFILE h = StartFile(path, 'L');
  ASSERT_NE(h, nullptr);
  // The first and the last section, and below the first and the last channel: the presets have to
  // cover the arrays to their ends.
  for (int s : {0, 31}) {
    // The counts are raised to their limit of 256, since the getters answer 0 for an index at or
    // above the count.
    PSGFILESetWaveInfo(h, s, 2, 256);
    PSGFILESetWaveInfo(h, s, 7, 256);
    PSGFILESetWaveInfo(h, s, 6, 256);
    for (int c : {0, 255}) {
      // The preset flags are 2: bit 1 is set, so the filter word holds item 12, and bit 0 is
      // clear, so the rate is stored and not the period.
      EXPECT_EQ(PSGFILEGetFrameChInfo(h, s, 1, c), 2);
      EXPECT_EQ(PSGFILEGetFrameChInfo(h, s, 41, c), 2);
      EXPECT_EQ(PSGFILEGetFrameEleInfo(h, s, 1, c), 2);
      EXPECT_EQ(PSGFILEGetNonLinearInfo(h, s, 1, c, 0, nullptr, nullptr, nullptr), 0);
    }
  }
  // One more than the 256 records, and in the next line one more than the last section: both must
  // be refused.
  EXPECT_EQ(PSGFILESetWaveInfo(h, 0, 2, 257), 0);
  EXPECT_EQ(PSGFILESetWaveInfo(h, 32, 2, 1), 0);
  SIGSTORECloseBioFile(h);
}

// The demo night of the native build, read through this build's library: the record
// and channel information the generator wrote, and samples that match the file's bytes.
TEST(DemoNight, ReadsThroughTheExports) {
  std::string path;
  // Two places are tried because the test may be started from the top folder or from a build
  // folder two levels down.
  for (const char* p : {"demo-night.DAT", "../../demo-night.DAT"})
    if (fs::exists(p)) path = p;
  // Without the generated file the test is skipped and not failed, as the file is not part of each
  // build.
  if (path.empty()) GTEST_SKIP() << "no demo night in this build";
  HBIOFILE h = OpenForReading(path, 30);
  ASSERT_NE(h, nullptr);
  const char* labels[] = {"C3-A2", "C4-A1", "O1-A2", "O2-A1", "LOC-A2", "ROC-A1", "Chin EMG", "ECG", "Flow",
                          "Nasal Pressure", "Thorax", "Abdomen", "SpO2", "Pulse", "Position", "Leg L", "Leg R",
                          "Snore", "Event"};
  const int rates[] = {200, 200, 200, 200, 200, 200, 200, 200, 50, 50, 50, 50, 10, 10, 10, 200, 200, 200, 200};
  ASSERT_EQ(PSGFILEGetWaveInfo(h, 0, 2), 19);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 21), 200);
  EXPECT_EQ(PSGFILEGetWaveInfo(h, 0, 3), 1);
  for (int c = 0; c < 19; ++c) {
    char label[80];
    PSGFILEGetFrameChText(h, 0, 1, c, label);
    EXPECT_STREQ(label, labels[c]);
    EXPECT_EQ(PSGFILEGetFrameChInfo(h, 0, 4, c), rates[c]);
    // The rates must divide the base rate of 200, as decimation by whole steps requires.
    EXPECT_EQ(200 % rates[c], 0);
  }
  // Number 15 is channel index 14, "Position", whose table gives a text for each of five levels.
  ASSERT_EQ(PSGFILEReadNonLinearInfo(h, 0, 15), 5);
  char text[300];
  int32_t a = 0, b = 0;
  PSGFILEGetNonLinearInfo(h, 0, 2, 14, 2, &a, &b, text);
  EXPECT_EQ(a, 6);
  EXPECT_STREQ(text, "Supine");
  EXPECT_GE(PSGFILEReadEventInfo(h, 0), 10);
  ASSERT_GT(PSGFILEReadTextInfo(h, nullptr, 0, PSGBLK_TEXTINFO), 0);
  SIGSTOREGetTextIDBuffer(h, nullptr, 11, text);
  EXPECT_STREQ(text, "DEMO-0001");
  const int32_t frames = PSGFILEGetWaveInfo(h, 0, 4);
  const int32_t first = PSGFILEGetWaveInfo(h, 0, 8), size = PSGFILEGetWaveInfo(h, 0, 5);
  ASSERT_GT(frames, 0);
  std::ifstream raw(path, std::ios::binary);
  // Room for the fastest channel: 200 samples a second over the window of 30 seconds.
  std::vector<int16_t> out(200 * 30);
  // Start, middle and the last full window. As the frame length is 1, a position in seconds is
  // also a frame number.
  for (int32_t pos : {0, frames / 2, frames - 30}) {
    ASSERT_GT(PSGFILEReadFrameWave(h, 0, pos), 0);
    int64_t offset = 24;
    for (int c = 0; c < 19; ++c) {
      ASSERT_EQ(PSGFILEGetFrameWave(h, 0, c, out.data()), rates[c] * 30);
      // The first and the last second of each window are compared, which shows a window that
      // begins in the wrong place or slips on its way.
      for (int k : {0, 29}) {
        std::vector<int16_t> want(size_t(rates[c]));
        // The place is worked out from the frame position and size alone: whole frames, then the
        // channel's offset behind the 24-byte head.
        raw.seekg(int64_t(first) + int64_t(pos + k) * size + offset);
        raw.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * 2));
        EXPECT_EQ(0, std::memcmp(want.data(), out.data() + size_t(k * rates[c]), want.size() * 2)) << labels[c];
      }
      // The samples of one second of this channel, two bytes each, lie before the next channel in
      // the same frame.
      offset += rates[c] * 2;
    }
  }
  SIGSTORECloseBioFile(h);
}

}  // namespace

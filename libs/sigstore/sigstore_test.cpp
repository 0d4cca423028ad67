// The native recording file container and its handle, through the exports only, so that
// the same tests run on the portable core and on SIGSTORE.dll under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "biofile_writer.h"
#include "sigstore.h"

namespace fs = std::filesystem;
using sigstore_test::BioFileBuilder;
using sigstore_test::LoadFile;
using sigstore_test::ReadWord;
using sigstore_test::SaveFile;

namespace {

// Gives a test its own empty directory and an empty error ring. The tests build a file with
// BioFileBuilder or through the exports, open it, and check the answers of the handle and the
// block search against offsets worked out by hand. Files that the exports wrote are also read back
// as raw bytes, so that a mistake shared by the writing and the reading side still shows.
class SigStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sigstore-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same directory name can come up again in a later run, so leftovers of an interrupted one
    // are cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The ring belongs to no handle and outlives a closed file, so ids left by an earlier test
    // would otherwise show up in this one.
    SIGSTOREGetErrorInfo(2, nullptr);
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a file that is still open on Windows cannot
    // turn the clean-up into a failure.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A recording section with a few blocks of the kinds a recording holds.
BioFileBuilder TypicalFile(char order) {
  // The file header takes 32 bytes and the section head 16, so the first block starts at 48. The
  // next ones follow at 176, 208, 232, 264 and 296; tests that spell out these sums depend on the
  // sizes and the order here.
  BioFileBuilder b(order);
  b.Header().BeginSection(1);
  b.Block(100, 0, 128, {1, 4, 60});
  b.Block(120, 0, 32, {0, 256});
  b.Block(130, 0, 24, {0, 0});
  b.Block(3000, 1, 32, {7});
  b.Block(3000, 2, 32, {9});
  // The size covers 32 bytes before the frame records and three records of 40, 152 in all; the two
  // payload words repeat the count and the record size.
  b.Block(140, 0, 32 + 3 * 40, {3, 40});
  b.EndBlock().EndSection();
  return b;
}

// Answers the block's file offset, or 0 when nothing matches, which cannot be mistaken for a block
// because the file header sits there. Without a head from the caller the words go to a local
// array, so a caller's own array needs 16 words too.
uint32_t Find(HBIOFILE h, int section, int id, int subId, uint32_t* head = nullptr) {
  uint32_t words[16];
  return uint32_t(SIGSTOREFindIndexPtr(h, section, id, subId, head ? head : words));
}

TEST_F(SigStore, WrittenLayoutReadsBackInBothByteOrders) {
  for (int order : {0, 1}) {
    SCOPED_TRACE(order ? "B" : "L");
    std::string path = Path(order ? "b.dat" : "l.dat");
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_ACCEPTED), 0);
    int values[6] = {1, 200, 0, order, 1, 0};
    // Items are numbered from 1 while the array starts at 0. Item 7 is refused just below.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SIGSTORESetInfo(h, i + 1, values[i]), 1);
    EXPECT_EQ(SIGSTORESetInfo(h, 7, 1), 0);
    ASSERT_EQ(PSGFILECreateBaseHeader(h), 1);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_WRITEOFFSET), 32);
    // The answer is the section's index from 0, but the number stored in the file counts from 1:
    // indexes 0 and 1 appear as the words 1 and 2 at offsets 40 and 72.
    ASSERT_EQ(PSGFILEStartRecordWave(h), 0);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_SECTIONS), 1);
    // An empty section is its 16-byte head plus 16 bytes written at the end: 32 + 16 + 16 = 64.
    // The second one takes the offset from 64 to 96 in the same way.
    EXPECT_EQ(PSGFILEEndRecordWave(h), 64);
    ASSERT_EQ(PSGFILEStartRecordWave(h), 1);
    EXPECT_EQ(PSGFILEEndRecordWave(h), 96);
    EXPECT_EQ(SIGSTOREUpdateDirectory(h), 1);
    EXPECT_EQ(SIGSTORECloseBioFile(h), nullptr);

    std::vector<uint8_t> bytes = LoadFile(path);
    ASSERT_EQ(bytes.size(), 96u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 32),
              std::string("JSSR-SPG00020000") + (order ? 'B' : 'L') + "J0002          ");
    char o = order ? 'B' : 'L';
    // The section's length counts from its own head, so the first one, from 32 to 64, stores 32.
    EXPECT_EQ(ReadWord(bytes, 32, o), 32u);
    EXPECT_EQ(ReadWord(bytes, 36, o), 10u);
    EXPECT_EQ(ReadWord(bytes, 40, o), 1u);
    EXPECT_EQ(ReadWord(bytes, 64, o), 32u);
    EXPECT_EQ(ReadWord(bytes, 72, o), 2u);

    h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
    ASSERT_NE(h, nullptr);
    // The last item was set to 0 before writing but reads back as 2, the number of sections
    // recorded in the file.
    int expected[6] = {1, 200, 0, order, 1, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SIGSTOREGetInfo(h, i + 1), expected[i]) << "item " << i + 1;
    EXPECT_EQ(SIGSTOREGetInfo(h, 99), 0);
    EXPECT_NE(SIGSTOREGetFileHandle(h), 0);
    SIGSTORECloseBioFile(h);
  }
}

// Version 100 and version 110 both come out as "000110". A sub-version, byte order or character
// set without a code of its own is written as dashes, as the third case shows, and creating the
// header still succeeds.
TEST_F(SigStore, HeaderFieldsAreWrittenFromTheInformationItems) {
  struct Case {
    int version, sub, order, charset;
    const char* expected;
  } cases[] = {
      {200, 0, 0, 0, "000200" "00" "L" "S"},
      {100, 1, 1, 2, "000110" "01" "B" "E"},
      {110, 7, 2, 5, "000110" "--" "-" "-"},
  };
  for (const Case& c : cases) {
    std::string path = Path("h.dat");
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, 0);
    ASSERT_NE(h, nullptr);
    SIGSTORESetInfo(h, 2, c.version), SIGSTORESetInfo(h, 3, c.sub), SIGSTORESetInfo(h, 4, c.order),
        SIGSTORESetInfo(h, 5, c.charset);
    ASSERT_EQ(PSGFILECreateBaseHeader(h), 1);
    SIGSTORECloseBioFile(h);
    std::vector<uint8_t> bytes = LoadFile(path);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 18), c.expected);
    // No section has been started, so the count field stays at zero.
    EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 22), "0000");
  }
}

TEST_F(SigStore, BlockSearchMatchesIdAndSubIdInBothOrders) {
  for (char order : {'L', 'B'}) {
    SCOPED_TRACE(order);
    std::string path = Path("blocks.dat");
    ASSERT_TRUE(TypicalFile(order).Save(path));
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_BYTEORDER), order == 'B');
    uint32_t head[16];
    EXPECT_EQ(Find(h, 0, 100, 0, head), 48u);
    // The words arrive in host order for both files. Words 0 to 3 are the block's head, with the
    // size first and the sub-id in word 2, and the payload starts at word 4, so 60, the third
    // payload value, is word 6.
    EXPECT_EQ(head[0], 128u);
    EXPECT_EQ(head[4], 1u);
    EXPECT_EQ(head[6], 60u);
    // Sub-id 0 matches whatever sub-id the block has: the block found at 232 carries sub-id 1.
    // Asking for 2 skips it and finds the one at 264.
    EXPECT_EQ(Find(h, 0, 3000, 0, head), 48u + 128 + 32 + 24);
    EXPECT_EQ(head[4], 7u) << "the first score block wins";
    EXPECT_EQ(Find(h, 0, 3000, 2, head), 48u + 128 + 32 + 24 + 32);
    EXPECT_EQ(head[2], 2u);
    EXPECT_EQ(Find(h, 0, 3000, 3), 0u);
    EXPECT_EQ(Find(h, 0, 140, 0), 48u + 128 + 32 + 24 + 64);
    EXPECT_EQ(Find(h, 0, 145, 0), 0u) << "frame records are inside block 140";
    EXPECT_EQ(Find(h, 1, 100, 0), 0u) << "no such section";
    EXPECT_EQ(Find(h, -1, 100, 0), 0u);
    // Called directly because Find would replace the null head with its own array.
    EXPECT_EQ(SIGSTOREFindIndexPtr(h, 0, 100, 0, nullptr), 48);
    SIGSTORECloseBioFile(h);
  }
}

TEST_F(SigStore, UnendedFirstSectionRunsToTheEndOfTheFile) {
  BioFileBuilder b('B');
  b.Header().BeginSection(1);  // length stays 16
  b.Block(100, 0, 128).Block(2000, 5, 40).Block(3010, 0, 64);
  std::string path = Path("growing.dat");
  ASSERT_TRUE(b.Save(path));
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 0);
  ASSERT_NE(h, nullptr);
  // The stored length of 16 covers the section head alone, so a search that trusted it would end
  // at 48 and miss the blocks at 176 and 216.
  EXPECT_EQ(Find(h, 0, 3010, 0), 48u + 128 + 40);
  EXPECT_EQ(Find(h, 0, 2000, 5), 48u + 128);
  SIGSTORECloseBioFile(h);
}

TEST_F(SigStore, SearchGivesUpAfterAThousandBlocks) {
  for (int before : {999, 1000}) {
    BioFileBuilder b;
    b.Header().BeginSection(1);
    // Frame records inside block 140 never count towards the limit.
    b.Block(140, 0, 32 + 2000 * 16, {2000, 16});
    // Starts at 1 because block 140 already counts as one. With 999 blocks before it, block 3000
    // is the 1000th; with 1000 it is the 1001st.
    for (int i = 1; i < before; ++i) b.Block(2100, uint32_t(i), 16);
    b.Block(3000, 0, 32);
    b.EndBlock().EndSection();
    std::string path = Path("many.dat");
    ASSERT_TRUE(b.Save(path));
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 0);
    ASSERT_NE(h, nullptr);
    if (before == 999) {
      EXPECT_NE(Find(h, 0, 3000, 0), 0u) << "the 1000th block is still examined";
    } else {
      EXPECT_EQ(Find(h, 0, 3000, 0), 0u) << "the 1001st block is not";
    }
    SIGSTORECloseBioFile(h);
  }
}

TEST_F(SigStore, HeaderChecksAndTheErrorRing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool opens;
    int error;
    int sections;
  };
  // Only the version and the section count vary; the rest of the file stays valid, so a refusal
  // comes from the field under test.
  auto file = [](const char* version, const char* count) {
    BioFileBuilder b;
    b.Header(version, "00", 'S', count).BeginSection(1).Block(100, 0, 128).EndBlock().EndSection();
    return b.bytes();
  };
  std::vector<uint8_t> badMagic = file("000110", "0001");
  badMagic[3] = 'X';
  std::vector<uint8_t> noSections = file("000110", "0000");
  std::vector<uint8_t> tenBytes = file("000110", "0001");
  tenBytes.resize(10);
  // A file too short for its header and a section count of 0 are refused without an id, while a
  // wrong magic gives 1010 and a version from 300 up gives 1011. A count above 32 is cut to 32
  // even though the file holds one section.
  const Case cases[] = {
      {"ten bytes", tenBytes, false, 0, 0},
      {"bad magic", badMagic, false, 1010, 0},
      {"version 299", file("000299", "0001"), true, 0, 1},
      {"version 300", file("000300", "0001"), false, 1011, 0},
      {"count 40 reads 32", file("000110", "0040"), true, 0, 32},
      {"count 0", noSections, false, 0, 0},
      {"empty", {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so the ring is emptied again here.
    SIGSTOREGetErrorInfo(2, nullptr);
    std::string path = Path("case.dat");
    ASSERT_TRUE(SaveFile(path, c.bytes));
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 0);
    EXPECT_EQ(h != nullptr, c.opens);
    if (h) {
      EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_SECTIONS), c.sections);
    }
    // The handle is null for the refused files, so this also passes null to the close function,
    // which must not add an id to the ring.
    SIGSTORECloseBioFile(h);
    // Reading takes the id off the ring, so the 0 from the second read shows that a single id was
    // pushed.
    EXPECT_EQ(SIGSTOREGetErrorInfo(1, nullptr), c.error);
    EXPECT_EQ(SIGSTOREGetErrorInfo(1, nullptr), 0);
  }
}

TEST_F(SigStore, ErrorRingKeepsTheEightNewestIds) {
  std::string magic = Path("magic.dat"), version = Path("version.dat");
  // Long enough to get past the length check, which would refuse the file without an id, and reach
  // the magic check.
  ASSERT_TRUE(SaveFile(magic, std::vector<uint8_t>(64, 'x')));
  BioFileBuilder b;
  b.Header("000300").BeginSection(1).EndBlock().EndSection();
  ASSERT_TRUE(b.Save(version));
  std::vector<int> pushed;
  // Nine failures go in, alternating 1010 and 1011. The reads return them newest first, from index
  // 8 down to 1; index 0 has been pushed out, so the ninth read answers 0.
  for (int i = 0; i < 9; ++i) {
    bool odd = i % 2;
    EXPECT_EQ(SIGSTOREOpenBioFile((odd ? version : magic).c_str(), BIOFILE_READ, 0), nullptr);
    pushed.push_back(odd ? 1011 : 1010);
  }
  for (int i = 8; i >= 1; --i) EXPECT_EQ(SIGSTOREGetErrorInfo(1, nullptr), pushed[i]) << i;
  EXPECT_EQ(SIGSTOREGetErrorInfo(1, nullptr), 0);
  EXPECT_EQ(SIGSTOREOpenBioFile(magic.c_str(), BIOFILE_READ, 0), nullptr);
  EXPECT_EQ(SIGSTOREGetErrorInfo(3, nullptr), 0);
  EXPECT_EQ(SIGSTOREGetErrorInfo(2, nullptr), 0);
  EXPECT_EQ(SIGSTOREGetErrorInfo(1, nullptr), 0) << "command 2 empties the ring";
}

TEST_F(SigStore, OpenRefusesBadArguments) {
  std::string path = Path("ok.dat");
  ASSERT_TRUE(TypicalFile('L').Save(path));
  EXPECT_EQ(SIGSTOREOpenBioFile(path.c_str(), 0, 0), nullptr);
  EXPECT_EQ(SIGSTOREOpenBioFile(path.c_str(), 5, 0), nullptr);
  EXPECT_EQ(SIGSTOREOpenBioFile(nullptr, 1, 0), nullptr);
  EXPECT_EQ(SIGSTOREOpenBioFile(Path("missing.dat").c_str(), 1, 0), nullptr);
  EXPECT_EQ(SIGSTOREOpenBioFileEx(path.c_str(), 5, 1, 0), nullptr);
  // Path("") ends in a separator, so the 300 letters form one file name, longer than the 255 that
  // common file systems allow.
  std::string longPath = Path("") + std::string(300, 'a') + ".dat";
  EXPECT_EQ(SIGSTOREOpenBioFile(longPath.c_str(), BIOFILE_CREATE, 0), nullptr);
  EXPECT_EQ(SIGSTOREGetErrorInfo(1, nullptr), 0) << "no id for these";

  for (int kind : {0, 1}) {
    HBIOFILE h = SIGSTOREOpenBioFileEx(path.c_str(), kind, BIOFILE_READWRITE, 0);
    ASSERT_NE(h, nullptr);
    SIGSTORECloseBioFile(h);
  }
  HBIOFILE created = SIGSTOREOpenBioExFile(Path("element.dat").c_str(), BIOFILE_CREATE, 0);
  ASSERT_NE(created, nullptr);
  // This way of creating a file presets sub-version 1, with no call to SIGSTORESetInfo.
  EXPECT_EQ(SIGSTOREGetInfo(created, BIOINFO_SUBVERSION), 1);
  SIGSTORECloseBioFile(created);

  // Dead and null handles answer the failure value and do nothing.
  HBIOFILE dead = reinterpret_cast<HBIOFILE>(&path);
  // A refused close hands the pointer back, whereas a successful one answers null, so the caller
  // can tell them apart.
  EXPECT_EQ(SIGSTORECloseBioFile(dead), dead);
  EXPECT_EQ(SIGSTOREGetInfo(dead, 1), 0);
  EXPECT_EQ(SIGSTOREUpdateDirectory(nullptr), 0);
  EXPECT_EQ(PSGFILEStartRecordWave(nullptr), -1);
  EXPECT_EQ(PSGFILEEndRecordWave(dead), 0);
  EXPECT_EQ(SIGSTOREGetFileHandle(nullptr), 0);
}

TEST_F(SigStore, WritesIntoAReadOnlyHandleFailAndChangeNothing) {
  std::string path = Path("ro.dat");
  ASSERT_TRUE(TypicalFile('L').Save(path));
  std::vector<uint8_t> before = LoadFile(path);
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 0);
  ASSERT_NE(h, nullptr);
  int offset = SIGSTOREGetInfo(h, BIOINFO_WRITEOFFSET);
  EXPECT_EQ(PSGFILECreateBaseHeader(h), 0);
  EXPECT_EQ(PSGFILEStartRecordWave(h), -1);
  // A start that fails to write must not leave the section counted, or the handle would disagree
  // with the file.
  EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_SECTIONS), 1);
  EXPECT_EQ(PSGFILEEndRecordWave(h), 0);
  // The write offset has to stay put as well, since the next block would be placed by it.
  EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_WRITEOFFSET), offset);
  SIGSTORECloseBioFile(h);
  EXPECT_EQ(LoadFile(path), before);
}

TEST_F(SigStore, TextBuffers) {
  std::string path = Path("t.dat");
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, 0);
  ASSERT_NE(h, nullptr);
  // The handle's own buffer holds 128 entries.
  for (int i = 1; i <= 128; ++i) ASSERT_EQ(SIGSTORESetTextBuffer(h, nullptr, -1, 3, 100 + i, "abc"), i);
  // Index -1 appends, and the answer is the number of entries in use. A full buffer still answers
  // 128, so the count alone does not show that the text was dropped; the lookup of id 999 does.
  EXPECT_EQ(SIGSTORESetTextBuffer(h, nullptr, -1, 3, 999, "abc"), 128);
  EXPECT_EQ(SIGSTOREGetTextIDBuffer(h, nullptr, 999, nullptr), 0);

  HTEXTBUFFER tb = SIGSTORECreateTextBuffer(4);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(SIGSTORECreateTextBuffer(0), nullptr);
  char out[300];
  const char* twenty = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, -1, 20, 11, twenty), 1);
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, -1, 21, 13, twenty), 2);
  // The answer packs the stored length into the upper 16 bits and the id into the lower ones. A
  // declared length of 20 is stored as 20, while 21 is rounded up to 24.
  EXPECT_EQ(SIGSTOREGetTextBuffer(h, tb, 0, out), (20 << 16) | 11);
  EXPECT_STREQ(out, twenty);
  EXPECT_EQ(SIGSTOREGetTextIDBuffer(h, tb, 13, out), (24 << 16) | 13);
  // Replacement texts must leave 8 bytes of the stored area: at most 15 characters of 24.
  SIGSTORESetTextIDBuffer(h, tb, 13, "0123456789ABCDEF");
  SIGSTOREGetTextIDBuffer(h, tb, 13, out);
  EXPECT_STREQ(out, twenty);
  EXPECT_EQ(SIGSTORESetTextIDBuffer(h, tb, 13, "0123456789ABCDE"), 0);
  SIGSTOREGetTextIDBuffer(h, tb, 13, out);
  EXPECT_STREQ(out, "0123456789ABCDE");
  // The stored text is cut to the declared length rounded up to 4.
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, 3, 5, 7, twenty), 4);
  // Declared length 5 rounds up to 8, so eight letters are kept. Writing at index 3 also raised
  // the entries in use from 2 to 4, although index 2 was still unwritten.
  EXPECT_EQ(SIGSTOREGetTextBuffer(h, tb, 3, out), (8 << 16) | 7);
  EXPECT_STREQ(out, "ABCDEFGH");
  // An index past the capacity stores nothing; bad lengths and texts answer 0.
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, 4, 3, 8, "xyz"), 4);
  // 255 is the largest length accepted, as the longer texts below use it.
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, 0, 256, 8, "xyz"), 0);
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, 0, 3, 8, nullptr), 0);
  EXPECT_EQ(SIGSTORESetTextBuffer(nullptr, tb, 0, 3, 8, "xyz"), 0);
  EXPECT_EQ(SIGSTOREGetTextBuffer(h, tb, 4, out), 0);
  EXPECT_STREQ(out, "");
  // A 255-character text keeps its terminator although its stored length is 256.
  std::string longText(300, 'z');
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, 2, 255, 9, longText.c_str()), 4);
  EXPECT_EQ(SIGSTOREGetTextBuffer(h, tb, 2, out), (256 << 16) | 9);
  EXPECT_EQ(std::strlen(out), 255u);
  // Double-byte characters are never split by the cut: "あい" is 4 bytes in code page 932.
  EXPECT_EQ(SIGSTORESetTextBuffer(h, tb, 1, 255, 10, (longText.substr(0, 254) + "\x82\xa0").c_str()), 4);
  // The text is 254 letters plus one two-byte character, 256 bytes in all. A plain cut at 255
  // would keep half of that character, so it is dropped whole.
  SIGSTOREGetTextBuffer(h, tb, 1, out);
  EXPECT_EQ(std::strlen(out), 254u);

  auto* head = static_cast<SIGSTORE_TEXTBUFFERHEAD*>(tb);
  // An 8-byte head and four entries of 264 bytes make 1064. An entry has a fixed size whatever the
  // length of its text.
  EXPECT_EQ(head->totalSize, 8u + 4 * 264);
  EXPECT_EQ(head->capacity, 4);
  EXPECT_EQ(head->used, 4);
#ifdef _WIN32
  // The caller owns a buffer from SIGSTORECreateTextBuffer and frees it with the platform's
  // allocator; closing the handle afterwards does not involve it.
  GlobalFree(tb);
#else
  free(tb);
#endif
  SIGSTORECloseBioFile(h);
}

TEST_F(SigStore, SupportTypeAndSignalNames) {
  // Filled with letters so that the comparison fails unless the call writes its own terminator.
  char name[8] = "xxxxxxx";
  EXPECT_EQ(SIGSTOREGetSupportType(1, name), 1);
  EXPECT_STREQ(name, "JSS");
  EXPECT_EQ(SIGSTOREGetSupportType(2, name), 0);
  char out[16];
  EXPECT_EQ(PSGFILEGetSignalTypeName(16, out), 8);
  EXPECT_STREQ(out, "Analysis");
  EXPECT_EQ(PSGFILEGetSignalTypeName(17, out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(PSGFILEGetSignalTypeName(20, out), 3);
  EXPECT_EQ(PSGFILEGetSignalTypeName(11, nullptr), 0);
  EXPECT_EQ(PSGFILEGetSignalTypeNameEx(1, 11, out), 4);
  EXPECT_STREQ(out, "SpO2");
  EXPECT_EQ(PSGFILEGetSignalTypeNameEx(2, 14, out), 3);
  EXPECT_STREQ(out, "EDA");
  // Bit 0 renames code 11 only, so code 14 keeps its plain name here.
  EXPECT_EQ(PSGFILEGetSignalTypeNameEx(1, 14, out), 3);
  EXPECT_STREQ(out, "GSR");
}

TEST_F(SigStore, CopyNewTakesTheSetUpUpToTheFrameData) {
  for (char order : {'L', 'B'}) {
    SCOPED_TRACE(order);
    BioFileBuilder b(order);
    b.Header("000110", "00", 'J', "0002").BeginSection(1);
    b.Block(100, 0, 128, {1, 2, 77});
    // Sized so that block 140 starts exactly at 4000: 48 + 128 + 3824.
    b.Block(2100, 1, 4000 - 48 - 128);
    b.Block(140, 0, 32 + 2 * 64, {2, 64});
    b.EndBlock().EndSection();
    b.BeginSection(2).EndBlock().EndSection();
    std::string src = Path("src.dat"), dst = Path("dst.dat");
    ASSERT_TRUE(b.Save(src));
    HBIOFILE s = SIGSTOREOpenBioFile(src.c_str(), BIOFILE_READ, 0);
    ASSERT_NE(s, nullptr);
    HBIOFILE h = SIGSTORECopyNewBioFile(s, dst.c_str(), 4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_WRITEOFFSET), 4000);
    // The source has two sections, but the copy starts over with one, whose set-up blocks are
    // taken from the first.
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_SECTIONS), 1);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_CHARSET), 1);
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_BYTEORDER), order == 'B');
    EXPECT_EQ(SIGSTOREGetInfo(h, BIOINFO_ACCEPTED), 1);
    EXPECT_EQ(Find(h, 0, 100, 0), 48u) << "the copy's blocks are found through the new handle";
    // The next block written (the frame-data head) lands on the zero word.
    ASSERT_EQ(PSGFILEEndRecordWave(h), 4016);
    SIGSTORECloseBioFile(h);
    SIGSTORECloseBioFile(s);

    std::vector<uint8_t> in = LoadFile(src), out = LoadFile(dst);
    ASSERT_EQ(out.size(), 4016u);
    // The comparison skips the first 48 bytes because the section count and the section length
    // there differ from the source.
    EXPECT_TRUE(std::equal(out.begin() + 48, out.begin() + 4000, in.begin() + 48));
    EXPECT_EQ(std::string(out.begin() + 18, out.begin() + 22), "0001");
    // The section now ends at 4016, so its length is 3984, counted from its head at 32.
    EXPECT_EQ(ReadWord(out, 32, order), 4016u - 32);
    EXPECT_EQ(ReadWord(out, 36, order), 10u);
    EXPECT_EQ(ReadWord(out, 40, order), 1u);

    HBIOFILE again = SIGSTOREOpenBioFile(dst.c_str(), BIOFILE_READ, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Find(again, 0, 2100, 1), 176u);
    EXPECT_EQ(Find(again, 0, 140, 0), 0u);
    SIGSTORECloseBioFile(again);
  }
}

TEST_F(SigStore, CopyNewRefusesASourceWithoutFrameData) {
  BioFileBuilder none;
  none.Header().BeginSection(1).Block(100, 0, 128).EndBlock().EndSection();
  BioFileBuilder distant;
  // Here block 140 exists but starts at 48 + 524288 = 524336, too far into the file for the copy,
  // which accepted 4000 in the test above.
  distant.Header().BeginSection(1).Block(2100, 0, 0x80000).Block(140, 0, 32).EndBlock().EndSection();
  for (auto* b : {&none, &distant}) {
    std::string src = Path("src.dat");
    ASSERT_TRUE(b->Save(src));
    HBIOFILE s = SIGSTOREOpenBioFile(src.c_str(), BIOFILE_READ, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SIGSTORECopyNewBioFile(s, Path("dst.dat").c_str(), 0), nullptr);
    SIGSTORECloseBioFile(s);
  }
  EXPECT_EQ(SIGSTORECopyNewBioFile(nullptr, Path("dst.dat").c_str(), 0), nullptr);
}

#ifndef _WIN32
// Natively the file can be moved away under an open handle, so the reopen fails.
TEST_F(SigStore, FailedDirectoryUpdateLeavesAHandleThatFailsCleanly) {
  std::string path = Path("moved.dat");
  ASSERT_TRUE(TypicalFile('L').Save(path));
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READWRITE, 0);
  ASSERT_NE(h, nullptr);
  fs::rename(path, Path("elsewhere.dat"));
  EXPECT_EQ(SIGSTOREUpdateDirectory(h), 0);
  // The second call meets a handle that has already lost its file and must fail the same way.
  EXPECT_EQ(SIGSTOREUpdateDirectory(h), 0);
  EXPECT_EQ(SIGSTOREGetFileHandle(h), 0);
  EXPECT_EQ(Find(h, 0, 100, 0), 0u);
  EXPECT_EQ(PSGFILECreateBaseHeader(h), 0);
  EXPECT_EQ(PSGFILEStartRecordWave(h), -1);
  EXPECT_EQ(PSGFILEEndRecordWave(h), 0);
  // The handle itself is still live, so closing it answers null, unlike the dead pointer in
  // OpenRefusesBadArguments.
  EXPECT_EQ(SIGSTORECloseBioFile(h), nullptr);
  // The failed reopen must not create a new file under the old name.
  EXPECT_FALSE(fs::exists(path));
}
#endif

// Every prefix of a file, and the file with each word spoiled, opens or fails cleanly,
// and whatever the search answers lies inside the file.
TEST_F(SigStore, TruncatedAndCorruptedFilesNeverReadPastTheirEnd) {
  const int ids[] = {100, 120, 130, 140, 145, 3000, 0};
  auto probe = [&](const std::vector<uint8_t>& bytes) {
    std::string path = Path("cut.dat");
    // A failed ASSERT leaves only this lambda, so the loops below go on with the next variant.
    ASSERT_TRUE(SaveFile(path, bytes));
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 0);
    if (!h) return;
    int sections = SIGSTOREGetInfo(h, BIOINFO_SECTIONS);
    EXPECT_LE(sections, 32);
    for (int s = 0; s < sections; ++s)
      for (int id : ids) {
        uint32_t at = Find(h, s, id, 0);
        if (at) {
          // The 16-byte head of the block found has to fit in the file, not just its first byte.
          EXPECT_LE(at + 16, bytes.size());
        }
      }
    SIGSTORECloseBioFile(h);
  };
  for (char order : {'L', 'B'}) {
    std::vector<uint8_t> good = TypicalFile(order).bytes();
    // Cuts go byte by byte through the file header and the first heads, up to 64, and then word by
    // word to keep the number of files down.
    for (size_t cut = 0; cut <= good.size(); cut += (cut < 64 ? 1 : 4)) {
      probe(std::vector<uint8_t>(good.begin(), good.begin() + cut));
    }
    for (size_t at = 0; at + 4 <= good.size(); at += 4)
      for (uint32_t spoil : {0u, 1u, 15u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bad = good;
        // The word is stored in host order, so on a little-endian machine 15 reads as 251658240 in
        // a 'B' file; the two orders therefore try different sizes.
        std::memcpy(&bad[at], &spoil, 4);
        probe(bad);
      }
  }
}

}  // namespace

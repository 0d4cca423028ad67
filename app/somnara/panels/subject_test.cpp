#include "app/somnara/panels/subject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/inifile.h"
#include "recordhub.h"
#include "resources/somnara/subject_res.h"

namespace somnara {
namespace {

std::vector<std::string> Entries(int n, const char* prefix = "E") {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

TEST(SubjectLists, RewriteTable) {
  struct Case {
    const char* what;
    std::vector<std::string> list;
    std::string t;
    bool drop;
    std::vector<std::string> head;  // the leading keys; the rest must be empty
  };
  const Case cases[] = {
      {"new text goes first", {"A", "B"}, "C", false, {"C", "A", "B"}},
      {"an entry moves to the top", {"A", "B", "C"}, "B", false, {"B", "A", "C"}},
      {"Shift selection drops it", {"A", "B", "C"}, "B", true, {"A", "C"}},
      {"empty list", {}, "X", false, {"X"}},
      {"Shift on a text not listed", {"A"}, "X", true, {"A"}},
  };
  for (const Case& c : cases) {
    const auto keys = RewriteRemembered(c.list, c.t, c.drop);
    ASSERT_EQ(keys.size(), 20u) << c.what;
    for (size_t k = 0; k < 20; ++k) EXPECT_EQ(keys[k], k < c.head.size() ? c.head[k] : "") << c.what << " key " << k;
  }
  // The 21st distinct entry pushes the oldest (key 19) out; a full list under Shift keeps 20.
  auto full = Entries(20);
  auto keys = RewriteRemembered(full, "NEW", false);
  EXPECT_EQ(keys[0], "NEW");
  EXPECT_EQ(keys[19], "E18");
  keys = RewriteRemembered(full, "E5", true);
  EXPECT_EQ(keys[18], "E19");
  EXPECT_EQ(keys[19], "");
  keys = RewriteRemembered(full, "NEW", true);
  EXPECT_EQ(keys[19], "E19");
}

// A PATIENT.INF of the test's own by its full path (a bare name would be looked up in the
// Windows folder under Wine).
class PatientInf : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("somnara-patient-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "PATIENT.INF").string();
    path_ = file_.c_str();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string file_;
  const char* path_ = nullptr;
};

TEST_F(PatientInf, WriteThenReadKeepsOrderSkipsEmptiesAndQuotes) {
  std::vector<std::string> v = RewriteRemembered({"Sleep Lab", " padded ", "Neuro"}, "Cardio", false);
  v[2] = "";  // a hole: empty keys are skipped on reading
  ASSERT_TRUE(WriteRemembered(path_, "DEPARMENT", v));
  char raw[64] = {};
  // Each entry is stored in quotes, so leading and trailing blanks survive.
  FILE* f = std::fopen(path_, "rb");
  ASSERT_NE(f, nullptr);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  EXPECT_NE(text.find("[DEPARMENT]"), std::string::npos);
  EXPECT_NE(text.find("0=\"Cardio\""), std::string::npos) << text;
  EXPECT_NE(text.find("19="), std::string::npos);
  plat::IniGetString("DEPARMENT", "1", "", raw, sizeof raw, path_);
  EXPECT_STREQ(raw, "Sleep Lab");
  const auto back = ReadRemembered(path_, "DEPARMENT");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], "Cardio");
  EXPECT_EQ(back[1], "Sleep Lab");
  EXPECT_EQ(back[2], "Neuro");
  EXPECT_TRUE(ReadRemembered(path_, "READER").empty());
}

// Entries far longer than any field are read to 127 characters and cut again on their way into
// a field: nothing runs past a buffer (the native build runs under AddressSanitizer).
TEST_F(PatientInf, LongEntriesAreBoundedIntoEveryField) {
  const std::string huge(600, 'W');
  std::string kanji;
  for (int i = 0; i < 100; ++i) kanji += "\x93\xfa";  // a double-byte character, 200 bytes
  ASSERT_TRUE(WriteRemembered(path_, "REQDOCTOR", {huge, kanji, "x" + kanji}));
  const auto back = ReadRemembered(path_, "REQDOCTOR");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].size(), 127u);
  EXPECT_EQ(back[1].size(), 126u) << "no half character at the end";
  size_t n = 0;
  const SubjectField* fields = SubjectFields(&n);
  for (size_t i = 0; i < n; ++i) {
    for (const std::string& e : back) {
      Subject s{};
      StoreFieldText(s, fields[i], e.c_str());
      const size_t len = std::strlen(SubjectText(s, fields[i]));
      EXPECT_LE(len, static_cast<size_t>(fields[i].capacity - 1)) << fields[i].control;
      EXPECT_LE(len, static_cast<size_t>(fields[i].read)) << fields[i].control;
      EXPECT_GE(len + 1, std::min<size_t>(e.size(), fields[i].Accepted())) << fields[i].control;
    }
  }
}

TEST(SubjectFieldsTable, CountsAndSections) {
  struct Row {
    int control;
    int accepted;
    const char* section;
    int32_t item;
  };
  // The doctors are cut to their 35-character fields; the medication takes its whole 80.
  const Row rows[] = {
      {1200, 19, nullptr, RHPAT_ID},          {1201, 31, nullptr, RHPAT_NAME1},
      {1202, 31, nullptr, RHPAT_NAME2},       {1208, 3, nullptr, RHPAT_SEX},
      {1210, 39, "DEPARMENT", RHPAT_DEPARTMENT}, {1211, 35, "REQDOCTOR", RHPAT_REQ_DOCTOR},
      {1212, 35, "TECHNICIAN", RHPAT_TECHNICIAN}, {1213, 35, "READER", RHPAT_READER_DOCTOR},
      {1214, 80, "MEDICINE", RHPAT_MEDICATION}, {1220, 127, "COMMENT1", RHPAT_COMMENT1},
      {1224, 127, "COMMENT5", RHPAT_COMMENT1 + 4},
  };
  for (const Row& r : rows) {
    const SubjectField* f = FindSubjectField(r.control);
    ASSERT_NE(f, nullptr) << r.control;
    EXPECT_EQ(f->Accepted(), r.accepted) << r.control;
    EXPECT_EQ(f->item, r.item) << r.control;
    if (r.section) EXPECT_STREQ(f->section, r.section);
    else EXPECT_EQ(f->section, nullptr);
  }
  EXPECT_EQ(FindSubjectField(1206), nullptr) << "height has its own rule";
  Subject s{};
  const SubjectField* med = FindSubjectField(1214);
  const std::string eighty(80, 'm');
  EXPECT_TRUE(StoreFieldText(s, *med, (eighty + "tail").c_str()));
  EXPECT_EQ(std::string(s.medication), eighty);
  EXPECT_FALSE(StoreFieldText(s, *med, eighty.c_str())) << "the same text changes nothing";
  EXPECT_TRUE(StoreFieldText(s, *FindSubjectField(1222), "third"));
  EXPECT_STREQ(s.comment[2], "third");
}

TEST(SubjectMeasures, HeightAndWeightRounding) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    const char* shown;
  };
  const Case heights[] = {
      {"49.9", false, 0, ""},     {"50", true, 500, "50.0"},      {"220", true, 2200, "220.0"},
      {"220.1", false, 0, ""},    {"170.25", true, 1702, "170.2"}, {"abc", false, 0, ""},
      {"", false, 0, ""},         {"165.46", true, 1654, "165.4"}, {"65.55", true, 655, "65.5"}, {"180.94", true, 1809, "180.9"},
  };
  for (const Case& c : heights) {
    int32_t v = -1;
    EXPECT_EQ(ParseHeight(c.text, &v), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(v, -1) << c.text;
      continue;
    }
    EXPECT_EQ(v, c.value) << c.text;
    char t[32];
    HeightText(v, t, sizeof t);
    EXPECT_STREQ(t, c.shown) << c.text;
  }
  const Case weights[] = {
      {"65.43", true, 65430, "65.4"}, {"65.4399", true, 65430, "65.4"}, {"4.9", false, 0, ""},
      {"5", true, 5000, "5.0"},       {"300", true, 300000, "300.0"},    {"300.5", false, 0, ""},
      {"72.6", true, 72600, "72.6"},
  };
  for (const Case& c : weights) {
    int32_t v = -1;
    EXPECT_EQ(ParseWeight(c.text, &v), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(v, c.value) << c.text;
    char t[32];
    WeightText(v, t, sizeof t);
    EXPECT_STREQ(t, c.shown) << c.text;
  }
}

TEST(SubjectAge, AgeTable) {
  struct Case {
    int32_t by, bm, y, m;
    bool ok;
    int32_t years, months;
  };
  const Case cases[] = {
      {1960, 3, 2020, 2, true, 59, 11}, {2020, 2, 2020, 2, true, 0, 0},  {2020, 5, 2020, 2, false, 0, 0},
      {1960, 2, 2020, 2, true, 60, 0},  {1999, 12, 2000, 1, true, 0, 1}, {2021, 1, 2020, 12, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t y = -7, m = -7;
    EXPECT_EQ(AgeOn(c.by, c.bm, c.y, c.m, &y, &m), c.ok) << c.by << "." << c.bm;
    if (c.ok) {
      EXPECT_EQ(y, c.years);
      EXPECT_EQ(m, c.months);
    } else {
      EXPECT_EQ(y, -7) << "the stored age stays";
    }
  }
  char t[32];
  AgeText(59, 11, t, sizeof t);
  EXPECT_STREQ(t, "59Y11M");
  BirthText(1960, 3, 7, t, sizeof t);
  EXPECT_STREQ(t, "1960.03.07");
}

TEST(SubjectAccessRules, MaskReaderReadOnly) {
  struct Case {
    int16_t mask, reader;
    bool readOnly;
    bool masked, editable, update;
  };
  const Case cases[] = {
      {0, 0, false, false, true, true}, {0, 1, false, false, true, true},  {0, 2, false, false, false, false},
      {1, 0, false, true, true, false}, {0, 0, true, false, true, false},
  };
  for (const Case& c : cases) {
    const SubjectAccess a = SubjectAccessFor(c.mask, c.reader, c.readOnly);
    EXPECT_EQ(a.masked, c.masked);
    EXPECT_EQ(a.editable, c.editable);
    EXPECT_EQ(a.updateFile, c.update) << c.mask << c.reader << c.readOnly;
  }
  EXPECT_EQ(Masked("Yamada"), "******");
  EXPECT_EQ(Masked(""), "");
}

// The template's rows at two pixels a unit: eleven rows of an edit and its label at a pitch of
// 22, the "Update File" button beside the last row and two pixels above it.
TEST(SubjectPanelRows, ClosesUpThenScrolls) {
  std::vector<PanelItem> items;
  for (int32_t row = 0; row < 11; ++row) {
    items.push_back({4 + 22 * row, 20, false});
    items.push_back({8 + 22 * row, 18, false});
  }
  items.push_back({222, 26, true});
  struct Case {
    int32_t height, pitch, extent;
  };
  const Case cases[] = {
      {400, 22, 252},  // room to spare: the template as it is
      {252, 22, 252},  // exactly the template's height
      {251, 21, 242},  // a pixel short: every row a pixel closer
      {243, 21, 242},  // the factory layout on a 1024-line screen
      {222, 21, 242},  // rows a pixel apart at the closest: the rest scrolls
      {140, 21, 242},
  };
  for (const Case& c : cases) {
    const PanelFit fit = FitPanelRows(items.data(), items.size(), 4, 22, c.height);
    EXPECT_EQ(fit.pitch, c.pitch) << c.height;
    EXPECT_EQ(fit.extent, c.extent) << c.height;
  }
  // Labels and the button keep their place in their row.
  EXPECT_EQ(FittedTop(8 + 22 * 3, 4, 22, 21), 8 + 21 * 3);
  EXPECT_EQ(FittedTop(222, 4, 22, 21), 212);
  EXPECT_EQ(FittedTop(4, 4, 22, 21), 4);
  EXPECT_EQ(FittedTop(2, 4, 22, 21), 2);  // above the first row
  EXPECT_EQ(FitPanelRows(nullptr, 0, 4, 22, 10).pitch, 22);
}

TEST(EventMaker, ResultTable) {
  struct Case {
    int32_t result;
    bool known, created;
    int16_t kind;
    unsigned jp, eg;
  };
  const Case cases[] = {
      {1, true, true, 1, IDS_EVMADE_JP, IDS_EVMADE_EG},
      {2, true, false, 2, IDS_EVABORTED_JP, IDS_EVABORTED_EG},
      {7, true, false, 2, IDS_EVNONE_JP, IDS_EVNONE_EG},
      {0, false, false, 0, 0, 0},
      {3, false, false, 0, 0, 0},
      {-1, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const EventMakeOutcome o = EventMakeResult(c.result);
    EXPECT_EQ(o.known, c.known) << c.result;
    EXPECT_EQ(o.created, c.created) << c.result;
    EXPECT_EQ(o.statusKind, c.kind) << c.result;
    EXPECT_EQ(o.japanese, c.jp) << c.result;
    EXPECT_EQ(o.english, c.eg) << c.result;
  }
}

}  // namespace
}  // namespace somnara

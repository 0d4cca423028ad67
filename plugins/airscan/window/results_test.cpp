// The result files of a night through the plug-in window under Wine, spoken to by a host
// window of the test as the viewer speaks to it: events imported from a text file through the
// channel panel's "Event Score Import.." (the open dialog, the format dialog, one confirmation
// per family) reach the index fields and, at the close, the night's .RSP; the night opened
// again shows the stored indices; a stage scored afterwards as Wake or MT takes the arousals
// and limb movements of its epoch away as the settings say.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "breathkit.h"
#include "plugin.h"
#include "plugins/airscan/window/testdialogs.h"
#include "sleepchart.h"

namespace {

constexpr int kChannelPanel = 1102, kEventImport = 1520;
constexpr int kAhiField = 1126, kArIField = 1128;  // factory index modes: BMI, AHI, AH%Time, ArI
constexpr int kEpochs = 60;                           // half an hour of 30-s epochs from 23:00:00

std::vector<int> g_heard;  // the requests the host received

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_heard.push_back(HIWORD(wp));
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

std::string TempFolder(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string f = std::string(base) + name + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(f.c_str(), nullptr);
  return f + "\\";
}

// The user's answers, one dialog after another: the dialog's caption, what is typed into it
// and the button pressed.
struct Answer {
  std::string caption;
  std::string file;  // typed into the open dialog's name field when not empty
  int button;
};
std::deque<Answer> g_answers;
int g_answered = 0;


void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
  if (g_answers.empty()) return;
  const Answer a = g_answers.front();
  HWND d = airscan_testing::FindShownDialog(a.caption.c_str());
  if (!d) return;
  g_answers.pop_front();
  ++g_answered;
  if (!a.file.empty())
    for (int edit : {0x480, 0x47c}) SetDlgItemTextA(d, edit, a.file.c_str());
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, a.button)));
}

std::string FieldText(HWND plugin, int id) {
  char text[32] = {};
  GetDlgItemTextA(plugin, id, text, sizeof text);
  return text;
}

// The lists of a stored .RSP, read into a record of the test's own.
struct Stored {
  int32_t resp = -1, arousals = -1, plms = -1;
};
Stored ReadStored(const std::string& rsp, const std::string& settings) {
  Stored s;
  HRESPINFO h = BRKITCreateInfo(nullptr, settings.c_str());
  BRKITCreateRespBuffer(h, kEpochs);
  if (BRKITOpenRespData(h, rsp.c_str(), nullptr) == 1) {
    s.resp = BRKITGetInfo(h, RESPINFO_INDEXCOUNT, 0);
    s.arousals = BRKITGetInfo(h, RESPINFO_INDEXCOUNT, 1);
    s.plms = BRKITGetInfo(h, RESPINFO_INDEXCOUNT, 2);
  }
  BRKITDeleteInfo(h);
  return s;
}

class ResultFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadLibraryA("AIRSCAN.dll"), nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AIRSCANRESULTSHOST";
    RegisterClassA(&wc);
    host_ = CreateWindowA("AIRSCANRESULTSHOST", "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 500, nullptr, nullptr, wc.hInstance,
                          nullptr);
    plugin_ = CreateWindowA("NVIEWRESPANALY", "", WS_CHILD, 0, 0, 880, 420, host_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(OPT_B_CONTROL_ID + 2)), nullptr, nullptr);
    ASSERT_NE(plugin_, nullptr);
    folder_ = TempFolder("airscan-results");
    settings_ = folder_ + "settings\\";
    CreateDirectoryA(settings_.c_str(), nullptr);
    CopyFileA(AIRSCAN_FACTORY_COND "\\RESPLOG.INI", (settings_ + "RESPLOG.INI").c_str(), FALSE);
    CopyFileA(AIRSCAN_FACTORY_COND "\\SCORELOAD.INF", (settings_ + "SCORELOAD.INF").c_str(), FALSE);
    const std::string resplog = settings_ + "RESPLOG.INI", scoreload = settings_ + "SCORELOAD.INF";
    WritePrivateProfileStringA("RESPAUTO", "ACorrectArousalSw", "1", resplog.c_str());
    WritePrivateProfileStringA("RESPAUTO", "ACorrectPLMSw", "1", resplog.c_str());
    WritePrivateProfileStringA("INITIAL", "EventEnable", "1", scoreload.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, resplog.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, scoreload.c_str());
    night_ = folder_ + "NIGHT1.DAT";
    rsp_ = folder_ + "NIGHT1.RSP";
    DeleteFileA(rsp_.c_str());
    DeleteFileA((folder_ + "NIGHT1.RTD").c_str());

    hyp_ = NSLEEPCHARTCreateInfo(nullptr, AIRSCAN_HYPNOGRAM_INF);
    NSLEEPCHARTSetInfo(hyp_, HYPINFO_EPOCHTIME, 0, 30);
    const int32_t start[6] = {2026, 12, 17, 23, 0, 0};
    for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(hyp_, HYPINFO_STARTTIME, i, start[i]);
    NSLEEPCHARTCreateStageBuffer(hyp_, kEpochs);
    for (int32_t e = 0; e < kEpochs; ++e) NSLEEPCHARTSetStageInfo(hyp_, e, HYPSTAGE_S2, 0, 0);

    SendMessageA(plugin_, OPTM_ATTACH, reinterpret_cast<WPARAM>(host_), OPT_B_CONTROL_ID + 2);
    SendMessageA(plugin_, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(folder_.c_str()));
    SendMessageA(plugin_, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("C:\\SOMNARA.INI"));
    SendMessageA(plugin_, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(settings_.c_str()));
    SendMessageA(plugin_, OPTM_SETVALUE, OPTI_SAMPLERATE, 200);
    SendMessageA(plugin_, OPTM_SETVALUE, OPTI_EPOCHTIME, 30);
    for (int i = 0; i < 6; ++i) SendMessageA(plugin_, OPTM_SETVALUE, MAKEWPARAM(OPTI_STARTCLOCK, i), start[i]);
    SendMessageA(plugin_, OPTM_SETHANDLE, OPTH_HYPNOGRAM, reinterpret_cast<LPARAM>(hyp_));
    Pump();
  }
  void TearDown() override {
    if (IsWindow(plugin_)) DestroyWindow(plugin_);
    DestroyWindow(host_);
    if (hyp_) NSLEEPCHARTDeleteInfo(hyp_);
  }
  void OpenNight() {
    SendMessageA(plugin_, OPTM_OPENRECORD, 0, reinterpret_cast<LPARAM>(night_.c_str()));
    SendMessageA(plugin_, OPTM_SETVALUE, OPTI_HYPNOCHANGED, 0);
    Pump();
  }
  void CloseNight() {
    SendMessageA(plugin_, OPTM_CLOSERECORD, 0, 0);
    Pump();
  }
  HRESPINFO Info() const { return reinterpret_cast<HRESPINFO>(SendMessageA(plugin_, OPTM_GETHANDLE, OPTH_RESPDATA, 0)); }
  int32_t Count(int family) const { return BRKITGetInfo(Info(), RESPINFO_INDEXCOUNT, family); }
  // The events of a scoring system in the factory comma format: a header line, then number,
  // kind, clock time and duration in seconds.
  std::string WriteEventFile() {
    const std::string path = folder_ + "SCORED.CSV";
    std::ofstream f(path, std::ios::binary);
    f << "No,Event,Start,Duration\r\n"
         "1,OA,23:01:00,15\r\n"
         "2,OA,23:03:00,20\r\n"
         "3,CA,23:06:00,12\r\n"
         "4,OH,23:08:00,18\r\n"
         "5,OA,23:40:00,10\r\n"      // after the recording's end: left out
         "6,ARO-N,23:05:05,5\r\n"    // epoch 10
         "7,ARO-N,23:10:10,5\r\n"    // epoch 20
         "8,ARO-R,23:20:10,4\r\n"    // epoch 40
         "9,ARO-N,23:25:00,6\r\n"
         "10,PLM-B,23:05:10,1.5\r\n"  // epoch 10
         "11,PLM-B,23:10:20,1";       // epoch 20, the last line without a line feed
    return path;
  }
  // The user presses "Event Score Import..", chooses the file, reads it in the factory format
  // and confirms every family.
  void Import(const std::string& file) {
    g_answers = {{"Event Score Text File Select", file, IDOK},
                 {"スコアイベント読み出し条件設定", "", IDOK},
                 {"更新の確認", "", IDOK},
                 {"更新の確認", "", IDOK},
                 {"更新の確認", "", IDOK}};
    g_answered = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Drive);
    HWND panel = GetDlgItem(plugin_, kChannelPanel);
    ASSERT_NE(panel, nullptr);
    SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kEventImport, BN_CLICKED), 0);
    KillTimer(nullptr, timer);
    Pump();
  }
  HWND host_ = nullptr, plugin_ = nullptr;
  HHYPINFO hyp_ = nullptr;
  std::string folder_, settings_, night_, rsp_;
};

}  // namespace

TEST_F(ResultFiles, ImportedEventsReachTheFieldsAndTheResultFile) {
  OpenNight();
  EXPECT_EQ(BRKITGetInfo(Info(), RESPINFO_FILESTATE, 0), 1) << "a night without results starts empty";
  EXPECT_EQ(FieldText(plugin_, kAhiField), "0.00 ");
  Import(WriteEventFile());
  EXPECT_EQ(g_answered, 5) << "every dialog of the import was shown";
  EXPECT_TRUE(g_answers.empty());
  EXPECT_EQ(Count(0), 4);
  EXPECT_EQ(Count(1), 4);
  EXPECT_EQ(Count(2), 2);
  // 4 apnoeas and hypopnoeas and 4 arousals in half an hour of sleep.
  EXPECT_EQ(FieldText(plugin_, kAhiField), "8.00 ");
  EXPECT_EQ(FieldText(plugin_, kArIField), "8.00 ");
  // The event table deletes the last respiratory event and tells its owner: the fields follow
  // and the viewer is asked to draw the page again.
  BRKITSetInfo(Info(), RESPINFO_INDEXCOUNT, 0, 3);
  g_heard.clear();
  SendMessageA(plugin_, WM_COMMAND, MAKEWPARAM(1103, RVWN_EVENTEDIT), reinterpret_cast<LPARAM>(GetDlgItem(plugin_, 1103)));
  Pump();
  EXPECT_EQ(FieldText(plugin_, kAhiField), "6.00 ");
  EXPECT_NE(std::find(g_heard.begin(), g_heard.end(), OPTN_REFRESHPAGE), g_heard.end());
  Import(WriteEventFile());
  ASSERT_EQ(Count(0), 4);
  CloseNight();
  const Stored s = ReadStored(rsp_, settings_ + "RESPLOG.INI");
  EXPECT_EQ(s.resp, 4) << "the close saves the imported events";
  EXPECT_EQ(s.arousals, 4);
  EXPECT_EQ(s.plms, 2);

  // Opened again: the stored indices are shown at once.
  OpenNight();
  EXPECT_EQ(BRKITGetInfo(Info(), RESPINFO_FILESTATE, 0), 2);
  EXPECT_EQ(FieldText(plugin_, kAhiField), "8.00 ");
  EXPECT_EQ(FieldText(plugin_, kArIField), "8.00 ");

  // A second import starts from the file chosen the first time: cancelled there, nothing changes.
  g_answers = {{"Event Score Text File Select", "", IDCANCEL}};
  g_answered = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, Drive);
  SendMessageA(GetDlgItem(plugin_, kChannelPanel), WM_COMMAND, MAKEWPARAM(kEventImport, BN_CLICKED), 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(g_answered, 1);
  EXPECT_EQ(Count(0), 4);
  CloseNight();
  DestroyWindow(plugin_);
  char kept[MAX_PATH] = {};
  GetPrivateProfileStringA("INITIAL", "LoadScoreFilePath", "", kept, sizeof kept, (settings_ + "RESPLOG.INI").c_str());
  EXPECT_STREQ(kept, (folder_ + "SCORED.CSV").c_str()) << "the chosen file is remembered";
}

TEST_F(ResultFiles, StagesScoredAfterwardsTakeTheEpochsArousalsAndLimbMovements) {
  OpenNight();
  Import(WriteEventFile());
  ASSERT_EQ(Count(1), 4);
  ASSERT_EQ(Count(2), 2);
  struct Case {
    const char* name;
    int32_t stage, epoch, readOnly, arousals, plms;
  };
  const Case cases[] = {
      {"Wake takes the arousals only", HYPSTAGE_WAKE, 10, 0, 3, 2},
      {"not on a write-protected recording", HYPSTAGE_WAKE, 40, 1, 3, 2},
      {"another stage keeps both", HYPSTAGE_S1, 20, 0, 3, 2},
      {"MT takes both", HYPSTAGE_MT, 20, 0, 2, 1},
  };
  double arousalIndex = std::atof(FieldText(plugin_, kArIField).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageA(plugin_, OPTM_SETVALUE, OPTI_READONLY, c.readOnly);
    // As the viewer passes on the scoring plug-in's report of the stage just scored.
    NSLEEPCHARTSetStageInfo(hyp_, c.epoch, c.stage, 0, 0);
    SendMessageA(plugin_, OPTM_SETVALUE, MAKEWPARAM(OPTI_HYPNORANGE, 0), c.stage);
    SendMessageA(plugin_, OPTM_SETVALUE, MAKEWPARAM(OPTI_HYPNORANGE, 1), c.epoch);
    SendMessageA(plugin_, OPTM_SETVALUE, MAKEWPARAM(OPTI_HYPNORANGE, 10), 0);
    SendMessageA(plugin_, OPTM_SETVALUE, OPTI_HYPNOCHANGED, 0);
    Pump();
    EXPECT_EQ(Count(1), c.arousals);
    EXPECT_EQ(Count(2), c.plms);
    const double now = std::atof(FieldText(plugin_, kArIField).c_str());
    if (c.arousals < 4 && !c.readOnly && c.stage != HYPSTAGE_S1) {
      EXPECT_LT(now, arousalIndex) << "the field follows";
    }
    arousalIndex = now;
  }
  SendMessageA(plugin_, OPTM_SETVALUE, OPTI_READONLY, 0);
  CloseNight();
  const Stored s = ReadStored(rsp_, settings_ + "RESPLOG.INI");
  EXPECT_EQ(s.resp, 4);
  EXPECT_EQ(s.arousals, 2) << "the re-checked lists are saved";
  EXPECT_EQ(s.plms, 1);
}

// A stored result file cut short is refused at the opening: the status line names it as
// damaged, the close does not write the empty night over it, and scoring the night again
// (here an event import) lets the next close replace it whole.
TEST_F(ResultFiles, DamagedResultFilesAreNotSavedOver) {
  OpenNight();
  Import(WriteEventFile());
  CloseNight();
  ASSERT_EQ(ReadStored(rsp_, settings_ + "RESPLOG.INI").resp, 4);
  const std::string rtd = folder_ + "NIGHT1.RTD";
  struct Case {
    const char* name;
    std::string path, file;
  } const cases[] = {{"event file", rsp_, "NIGHT1.RSP"}, {"trend file", rtd, "NIGHT1.RTD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    {
      std::ifstream in(c.path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 200u);
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    std::ofstream(c.path, std::ios::binary | std::ios::trunc) << cut;
    g_heard.clear();
    OpenNight();
    EXPECT_EQ(BRKITGetInfo(Info(), RESPINFO_FILESTATE, 0), 1);
    EXPECT_EQ(Count(0), 0);
    char status[OPT_STATUSTEXT_SIZE] = {};
    SendMessageA(plugin_, OPTM_GETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(status));
    EXPECT_NE(std::strstr(status, c.file.c_str()), nullptr) << status;
    EXPECT_NE(std::find(g_heard.begin(), g_heard.end(), OPTN_STATUSERROR), g_heard.end());
    CloseNight();
    std::string after;
    {
      std::ifstream in(c.path, std::ios::binary);
      after.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(after == cut) << "the close left the damaged file as it was (" << after.size() << " bytes, cut " << cut.size() << ")";
    OpenNight();
    Import(WriteEventFile());
    CloseNight();
    EXPECT_EQ(ReadStored(rsp_, settings_ + "RESPLOG.INI").resp, 4) << "scored again, the night is saved whole";
  }
}

// An import of more events than it holds (one for every 5 s of the half-hour night: 360) takes
// the first 360 and says on the status line how many lines it did not take, and why.
TEST_F(ResultFiles, AnImportBeyondItsCapacitySaysWhatItDidNotTake) {
  OpenNight();
  const std::string path = folder_ + "MANY.CSV";
  {
    std::ofstream f(path, std::ios::binary);
    f << "No,Event,Start,Duration\r\n";
    for (int i = 0; i < 370; ++i) f << i + 1 << ",OA,23:" << (10 + i / 60 % 10) << ":" << (10 + i % 50) << ",3\r\n";
    f << "371,ARO-N,23:05:05,5\r\n372,ARO-N,23:10:10,5\r\n";
  }
  g_heard.clear();
  Import(path);
  EXPECT_EQ(Count(0), 360);
  EXPECT_EQ(Count(1), 0);
  char status[OPT_STATUSTEXT_SIZE] = {};
  SendMessageA(plugin_, OPTM_GETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(status));
  // In either language: the 12 lines (10 apnoeas, 2 arousals) and the capacity.
  EXPECT_TRUE(std::strstr(status, "12 ")) << status;
  EXPECT_TRUE(std::strstr(status, "360")) << status;
  EXPECT_NE(std::find(g_heard.begin(), g_heard.end(), OPTN_STATUSERROR), g_heard.end());
  CloseNight();
}

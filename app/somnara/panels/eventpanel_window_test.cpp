// The event log panel, the event sound path and the AV window under Wine, on a copy of the demo
// night with an event file and media files written by the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/somnara/panels/eventpanel.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "markledger.h"
#include "paneutil.h"
#include "platform/seams.h"
#include "recordhub.h"
#include "resources/somnara/eventlog_res.h"

namespace somnara {
namespace {

using testing::Pump;

int16_t g_ctrl = 0, g_shift = 0;
int16_t FakeKeys(int key) { return key == VK_CONTROL ? g_ctrl : key == VK_SHIFT ? g_shift : 0; }

// The events the fixture's event file holds, in seconds from the recording start.
constexpr int32_t kManualAt = 600, kSoundAt = 3725, kPictureAt = 7290, kChannelAt = 95, kLastAt = 9000;
constexpr int32_t kSoundBytes = 44100 + 44;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(f);
}

// A mono 16-bit sound of kSoundBytes bytes in all.
std::vector<uint8_t> SoundFile() {
  std::vector<uint8_t> b;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  const uint32_t data = kSoundBytes - 44;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1), put16(1), put32(22050), put32(44100), put16(2), put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(data);
  for (uint32_t i = 0; i < data / 2; ++i) put16(static_cast<uint16_t>((i % 50) * 200));
  return b;
}

class EventPanel : public ::testing::Test {
 protected:
  EventPanel() : folder_("eventpanel", false) {}
  ~EventPanel() override { plat::SetKeyStateSource(nullptr); }

  static PlateRecord* Record(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }

  // The demo night copied with an event file of a channel, a manual, a sound and a picture
  // event; the sound file in its media folder.
  std::string Fixture() {
    const std::string rec = folder_.Path() + "\\NIGHT.DAT";
    if (!testing::FileThere(rec)) {
      std::string night = SOMNARA_DEMO_NIGHT;
      for (char& c : night) c = c == '/' ? '\\' : c;
      EXPECT_TRUE(CopyFileA(night.c_str(), rec.c_str(), FALSE)) << night;
      HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
      EXPECT_TRUE(RECORDHUBOpenPSGFile(hub, rec.c_str()));
      rate_ = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
      RECORDHUBClosePSGFile(hub);
      RECORDHUBDeleteInfo(hub);
      HMARKLEDGER list = MARKLEDGERCreateInfo(1024);
      MARKLEDGERSetInfo(list, MLINFO_SAMPLE_RATE, 0, rate_);
      MARKLEDGERAddEventItem(list, MLTYPE_CHANNEL, 0x1001, 0, 0, 0, kChannelAt * rate_, "Lights off");
      MARKLEDGERAddEventItem(list, MLTYPE_MANUAL, 0x1088, 0, 0, 0, kManualAt * rate_, "Arousal");
      MARKLEDGERAddEventItem(list, MLTYPE_CHANNEL, 0x1121, 0, 0, 0, kSoundAt * rate_, "Sound");
      MARKLEDGERAddEventItem(list, MLTYPE_CHANNEL, 0x1120, 0, 0, 0, kPictureAt * rate_, "Picture");
      // The list selects by time only with a row after the time: one last row.
      MARKLEDGERAddEventItem(list, MLTYPE_CHANNEL, 0x1002, 0, 0, 0, kLastAt * rate_, "Lights on");
      EXPECT_EQ(MARKLEDGERSaveEventFile(list, (folder_.Path() + "\\NIGHT.REF").c_str()), 5);
      MARKLEDGERDeleteInfo(list);
      CreateDirectoryA((folder_.Path() + "\\NIGHT").c_str(), nullptr);
      WriteBytes(folder_.Path() + "\\NIGHT\\01020500.WAV", SoundFile());
    }
    return rec;
  }

  // The main window with AVCTRLINFO AVControl set (or not), the fixture open and the events tab.
  HWND Open(int language, bool media) {
    const std::string path = Fixture();
    // The factory settings first, so that the one key written here is not all the file holds.
    CopyFileA(folder_.Cond("DEFAULT\\SOMNARA.INI").c_str(), folder_.Cond("SOMNARA.INI").c_str(), TRUE);
    WritePrivateProfileStringA("AVCTRLINFO", "AVControl", media ? "1" : "0", folder_.Cond("SOMNARA.INI").c_str());
    HWND w = testing::OpenMainWindow(folder_.Path(), language);
    if (!w) return nullptr;
    PlateRecord* rec = Record(w);
    EXPECT_EQ(ViewOpenRecord(w, rec, path.c_str()), 1);
    Pump(100);
    SendMessageA(w, WM_COMMAND, 1123, 0);
    Pump(50);
    return w;
  }
  static void Close(HWND w) {
    DestroyWindow(w);
    Pump(50);
  }
  static HWND Panel(HWND w) { return Record(w)->sidePanelWindow; }
  static bool On(HWND w, int id) { return IsWindowEnabled(GetDlgItem(Panel(w), id)) != FALSE; }
  static bool Shown(HWND w, int id) { return (GetWindowLongA(GetDlgItem(Panel(w), id), GWL_STYLE) & WS_VISIBLE) != 0; }
  static std::string Text(HWND w, int id) {
    char t[64] = {};
    GetDlgItemTextA(Panel(w), id, t, sizeof t);
    return t;
  }
  static std::string StatusText(HWND w) {
    char t[128] = {};
    GetWindowTextA(GetDlgItem(GetDlgItem(w, 1011), 1012), t, sizeof t);
    return t;
  }
  // Selects the row at a time as the list does for the page, then chooses it as the mouse would.
  void Choose(HWND w, int32_t seconds) {
    HWND list = GetDlgItem(Panel(w), IDC_EVENTLOG_LIST);
    SendMessageA(list, EVLOGM_SELECTTIME, 0, seconds * rate_);
    SendMessageA(Panel(w), WM_COMMAND, MAKEWPARAM(IDC_EVENTLOG_LIST, EVLOGN_SELECTED), reinterpret_cast<LPARAM>(list));
  }
  int32_t Position(HWND w) { return RECORDHUBGetInfo(Record(w)->hub, RHINFO_POSITION, 0); }
  void Picture(HWND w, const std::string& name) {
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(50);
    EXPECT_TRUE(WriteWindowPicture(w, "screenshots/" + name, false)) << name;
  }

  testing::ProgramFolder folder_;
  int32_t rate_ = 0;
};

TEST_F(EventPanel, PanelOnTheRecordingWithItsControls) {
  HWND w = Open(0, false);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  ASSERT_EQ(rec->openMode, 1) << "the copy opens read/write";
  ASSERT_EQ(rec->eventFileState, 2);
  ASSERT_NE(Panel(w), nullptr);
  char cls[64] = {};
  GetClassNameA(GetDlgItem(Panel(w), IDC_EVENTLOG_LIST), cls, sizeof cls);
  EXPECT_STREQ(cls, MARKLEDGER_EVENTLOG_CLASS);
  EXPECT_EQ(rec->media.list, RECORDHUBGetEventLogHandle(rec->hub));
  EXPECT_EQ(MARKLEDGERGetEventLogCount(static_cast<HMARKLEDGER>(rec->media.list)), 5);
  for (int id : {IDC_EVENTLOG_AUDIO, IDC_EVENTLOG_VIDEO, IDC_EVENTLOG_LENGTH, IDC_EVENTLOG_VOLUME, IDC_EVENTLOG_VOLUMEBAR})
    EXPECT_FALSE(Shown(w, id)) << id << ": no media controls without AVControl";
  // The list fills the panel left of the button column.
  RECT list, insert, panel;
  GetWindowRect(GetDlgItem(Panel(w), IDC_EVENTLOG_LIST), &list);
  GetWindowRect(GetDlgItem(Panel(w), IDC_EVENTLOG_INSERT), &insert);
  GetWindowRect(Panel(w), &panel);
  EXPECT_LE(list.right, insert.left);
  EXPECT_EQ(insert.right, panel.right - 2);
  EXPECT_GT(list.bottom - list.top, (panel.bottom - panel.top) / 2);
  Close(w);
}

// Insert follows the cursor, Delete and Change a manual row of a read/write event file; none
// of them while the recording is read-only or the viewer is a reader.
TEST_F(EventPanel, EnablingMatrix) {
  HWND w = Open(1, false);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  HWND panel = Panel(w);
  ASSERT_NE(panel, nullptr);
  HWND list = GetDlgItem(panel, IDC_EVENTLOG_LIST);
  EXPECT_FALSE(On(w, IDC_EVENTLOG_INSERT)) << "no cursor yet";
  SendMessageA(panel, EVPM_CURSOR, 500, 500);
  EXPECT_EQ(rec->media.cursor, 500);
  EXPECT_TRUE(On(w, IDC_EVENTLOG_INSERT));
  SendMessageA(panel, EVPM_REFRESH, 0, 0);
  EXPECT_EQ(rec->media.cursor, -1) << "every page build resets the cursor";
  EXPECT_FALSE(On(w, IDC_EVENTLOG_INSERT));
  struct Row {
    int32_t seconds;
    int16_t openMode, reader;
    bool cursor, insert, edit;
  } rows[] = {
      {kManualAt, 1, 0, true, true, true},   {kChannelAt, 1, 0, true, true, false}, {kManualAt, 2, 0, true, false, false},
      {kManualAt, 1, 1, true, false, false}, {kManualAt, 1, 0, false, false, true},
  };
  for (const Row& r : rows) {
    rec->openMode = r.openMode;
    rec->s.reader = r.reader;
    SendMessageA(list, EVLOGM_SELECTTIME, 0, r.seconds * rate_);
    SendMessageA(panel, EVPM_CURSOR, r.cursor ? 10 : static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(On(w, IDC_EVENTLOG_INSERT), r.insert) << r.seconds << " mode " << r.openMode << " reader " << r.reader;
    EXPECT_EQ(On(w, IDC_EVENTLOG_DELETE), r.edit) << r.seconds << " mode " << r.openMode << " reader " << r.reader;
    EXPECT_EQ(On(w, IDC_EVENTLOG_CHANGE), r.edit) << r.seconds << " mode " << r.openMode << " reader " << r.reader;
  }
  rec->openMode = 1;
  rec->s.reader = 0;
  // 1134 selects the rows of the page that starts at its point, unless a row was chosen with
  // the mouse since the last refresh.
  SendMessageA(list, EVLOGM_SELECTTIME, 0, kChannelAt * rate_);
  rec->media.rowChosen = true;
  SendMessageA(panel, EVPM_SELECTPAGE, 0, kManualAt * rate_);
  EXPECT_EQ(SendMessageA(list, EVLOGM_GETSEL, ANFIELD_TYPE, 0), MLTYPE_CHANNEL);
  rec->media.rowChosen = false;
  SendMessageA(panel, EVPM_SELECTPAGE, 0, kManualAt * rate_);
  EXPECT_EQ(SendMessageA(list, EVLOGM_GETSEL, ANFIELD_TYPE, 0), MLTYPE_MANUAL);
  EXPECT_EQ(SendMessageA(list, EVLOGM_GETSEL, ANFIELD_SECONDS, 0), kManualAt);
  // Delete asks first (answered here); the manual event goes and the list is rebuilt.
  SendMessageA(list, EVLOGM_SELECTTIME, 0, kManualAt * rate_);
  PaneUtilQueueDialogAnswer(1);
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_EVENTLOG_DELETE, BN_CLICKED), 0);
  PaneUtilQueueDialogAnswer(-1);
  Pump(50);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(static_cast<HMARKLEDGER>(rec->media.list)), 4);
  Close(w);
}

// A chosen row moves the page: to the page of the epoch grid that holds it, with Ctrl so that
// it lies at the page end, with Shift so that the page starts at it.
TEST_F(EventPanel, RowJumps) {
  HWND w = Open(0, false);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  const int32_t page = RECORDHUBGetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0);
  const int32_t offset = RECORDHUBGetInfo(rec->hub, RHINFO_EPOCH_OFFSET, 0);
  ASSERT_GT(page, 0);
  plat::SetKeyStateSource(FakeKeys);
  struct Jump {
    int16_t ctrl, shift;
    int32_t seconds, position;
  } jumps[] = {
      {0, 0, kSoundAt, (kSoundAt - offset) / page * page + offset},
      {-128, 0, kSoundAt, kSoundAt - page},
      {0, -128, kManualAt, kManualAt},
      {-128, -128, kSoundAt, kSoundAt},
  };
  for (const Jump& j : jumps) {
    g_ctrl = j.ctrl, g_shift = j.shift;
    Choose(w, j.seconds);
    Pump(20);
    EXPECT_EQ(Position(w), j.position) << j.seconds << " ctrl " << j.ctrl << " shift " << j.shift;
    EXPECT_EQ(rec->media.code, 0) << "no media event remembered without AVControl";
  }
  Close(w);
}

// With AVControl: the sound row enables Audio Output and shows the length; without a wave-out
// device the status line says so; the volume bar steps; the video button opens and closes the
// AV window, whose place goes into the settings file.
TEST_F(EventPanel, MediaControls) {
  for (int language : {1, 0}) {
    const std::string lang = language ? "JP" : "EG";
    HWND w = Open(language, true);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Record(w);
    EXPECT_EQ(rec->media.imageAvailable, 1) << "imgctl.dll beside the viewer";
    EXPECT_TRUE(Shown(w, IDC_EVENTLOG_AUDIO));
    EXPECT_TRUE(Shown(w, IDC_EVENTLOG_VIDEO));
    EXPECT_TRUE(Shown(w, IDC_EVENTLOG_VOLUMEBAR));
    EXPECT_FALSE(On(w, IDC_EVENTLOG_AUDIO));
    EXPECT_EQ(Text(w, IDC_EVENTLOG_LENGTH), "");
    Choose(w, kSoundAt);
    Pump(20);
    EXPECT_EQ(rec->media.code, 0x1121);
    EXPECT_EQ(rec->media.soundSize, kSoundBytes);
    EXPECT_NE(std::strstr(rec->media.soundPath, "\\NIGHT\\01020500.WAV"), nullptr) << rec->media.soundPath;
    EXPECT_TRUE(On(w, IDC_EVENTLOG_AUDIO));
    EXPECT_TRUE(On(w, IDC_EVENTLOG_VOLUMEBAR));
    EXPECT_EQ(Text(w, IDC_EVENTLOG_LENGTH), "2.0sec");
    EXPECT_EQ(Text(w, IDC_EVENTLOG_VOLUME), "150%");
    HWND bar = GetDlgItem(Panel(w), IDC_EVENTLOG_VOLUMEBAR);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 350);
    Picture(w, "somnara-eventlog-panel-" + lang + ".png");
    SendMessageA(Panel(w), WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(bar));
    SendMessageA(Panel(w), WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(rec->s.voiceLevel, 141);
    EXPECT_EQ(Text(w, IDC_EVENTLOG_VOLUME), "141%");
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 359);
    SendMessageA(Panel(w), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(rec->s.voiceLevel, 500);
    rec->s.voiceLevel = 150;
    // No device: one line on the status bar, no dialog.
    rec->media.waveDevices = 0;
    SendMessageA(Panel(w), WM_COMMAND, MAKEWPARAM(IDC_EVENTLOG_AUDIO, BN_CLICKED), 0);
    EXPECT_EQ(StatusText(w), language ? "サウンド出力デバイスがありません。" : "No sound output device.");
    EXPECT_EQ(rec->media.buffer, nullptr);
    // A picture row forgets the sound.
    Choose(w, kPictureAt);
    EXPECT_EQ(rec->media.code, 0x1120);
    EXPECT_NE(std::strstr(rec->media.picturePath, "\\NIGHT\\02013000.JPG"), nullptr) << rec->media.picturePath;
    EXPECT_FALSE(On(w, IDC_EVENTLOG_AUDIO));
    // The AV window.
    SendMessageA(Panel(w), WM_COMMAND, MAKEWPARAM(IDC_EVENTLOG_VIDEO, BN_CLICKED), 0);
    HWND av = rec->media.avWindow;
    ASSERT_NE(av, nullptr);
    EXPECT_TRUE(IsWindowVisible(av));
    EXPECT_EQ(SendDlgItemMessageA(Panel(w), IDC_EVENTLOG_VIDEO, BM_GETCHECK, 0, 0), 1);
    RECT r;
    GetWindowRect(av, &r);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 200);
    Picture(av, "somnara-av-window-" + lang + ".png");
    char title[64] = {};
    GetWindowTextA(av, title, sizeof title);
    EXPECT_STREQ(title, language ? "AVコントロール" : "AV Control");
    SetWindowPos(av, nullptr, 120, 90, 320, 260, SWP_NOZORDER);
    SendMessageA(Panel(w), WM_COMMAND, MAKEWPARAM(IDC_EVENTLOG_VIDEO, BN_CLICKED), 0);
    Pump(50);
    EXPECT_FALSE(IsWindow(av));
    EXPECT_EQ(rec->media.avWindow, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(Panel(w), IDC_EVENTLOG_VIDEO, BM_GETCHECK, 0, 0), 0);
    const std::string ini = folder_.Cond("SOMNARA.INI");
    EXPECT_EQ(testing::IniText(ini, "AVCTRLINFO", "PosX"), "120");
    EXPECT_EQ(testing::IniText(ini, "AVCTRLINFO", "PosY"), "90");
    EXPECT_EQ(testing::IniText(ini, "AVCTRLINFO", "Width"), "320");
    EXPECT_EQ(testing::IniText(ini, "AVCTRLINFO", "Height"), "260");
    // The next one opens where the last one was left.
    SendMessageA(Panel(w), WM_COMMAND, MAKEWPARAM(IDC_EVENTLOG_VIDEO, BN_CLICKED), 0);
    ASSERT_NE(rec->media.avWindow, nullptr);
    GetWindowRect(rec->media.avWindow, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.right - r.left, 320);
    HWND last = rec->media.avWindow;
    Close(w);
    EXPECT_FALSE(IsWindow(last)) << "the AV window goes with the main window";
    // The next language starts from the factory place again.
    for (const char* key : {"PosX", "PosY", "Width", "Height"})
      WritePrivateProfileStringA("AVCTRLINFO", key, nullptr, ini.c_str());
  }
}

// A done report of a device that a newer load replaced leaves the new sound; the current
// device's report frees it.
TEST_F(EventPanel, StaleDeviceReportKeepsTheNewSound) {
  HWND w = Open(0, true);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  EventMedia& m = rec->media;
  m.buffer = static_cast<uint8_t*>(std::calloc(64, 1));
  m.device = reinterpret_cast<HWAVEOUT>(static_cast<intptr_t>(0x1234));  // never used: nothing is prepared
  m.soundLoaded = 1;
  SendMessageA(w, MM_WOM_DONE, 0x4321, 0);
  EXPECT_NE(m.buffer, nullptr) << "a stale report";
  EXPECT_EQ(m.soundLoaded, 1);
  SendMessageA(w, MM_WOM_DONE, 0x1234, 0);
  EXPECT_EQ(m.buffer, nullptr);
  EXPECT_EQ(m.soundLoaded, 0);
  m.device = nullptr;
  Close(w);
}

// A short sound file (under 2048 bytes) counts as missing: Audio Output stays off.
TEST_F(EventPanel, ShortSoundFileIsMissing) {
  Fixture();
  WriteBytes(folder_.Path() + "\\NIGHT\\01020500.WAV", std::vector<uint8_t>(2047, 0));
  HWND w = Open(0, true);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Record(w);
  Choose(w, kSoundAt);
  EXPECT_EQ(rec->media.code, 0);
  EXPECT_EQ(rec->media.soundSize, 0);
  EXPECT_FALSE(On(w, IDC_EVENTLOG_AUDIO));
  EXPECT_EQ(Text(w, IDC_EVENTLOG_LENGTH), "");
  Close(w);
}

}  // namespace
}  // namespace somnara

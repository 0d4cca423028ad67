// Recordings opened in the main window inside this test's process, over the real RECORDHUB and
// the real monitor, on the demo night that the native build writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"
#include "app/somnara/testing/viewer_picture.h"
#include "app/somnara/testing/viewer_testing.h"
#include "brainwatch.h"

namespace somnara {
namespace {

using testing::ProgramFolder;
using testing::Pump;

// Every message the monitor receives, in order.
std::vector<UINT> gMonitorTrace;
WNDPROC gMonitorProc = nullptr;
LRESULT CALLBACK TraceMonitor(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_USER + 100 && msg < WM_USER + 300) gMonitorTrace.push_back(msg == BWM_SETPROPERTY ? 0x10000u + LOWORD(wp) : msg);
  return CallWindowProcA(gMonitorProc, w, msg, wp, lp);
}

// The native build's demo night, by its full path with backslashes.
using testing::BesideDemoNight;
using testing::DemoNight;
using testing::OpenAnswering;

class Recording : public ::testing::Test {
 protected:
  Recording() : folder_("recording", false) {}
  // viewHeight: the page's share of the window (INITIAL ViewHeight), 0 for the factory one.
  HWND Open(int language, int viewHeight = 0) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    EXPECT_TRUE(PrepareFoldersAt(inst, folder_.Path().c_str()));
    WritePrivateProfileStringA("INITIAL", "Language", std::to_string(language).c_str(), TheViewer().paths.ini);
    WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", TheViewer().paths.ini);
    if (viewHeight > 0)
      WritePrivateProfileStringA("INITIAL", "ViewHeight", std::to_string(viewHeight).c_str(), TheViewer().paths.ini);
    ReadStartupSwitches();
    UnregisterClassA(kPlateClass, inst);
    EXPECT_NE(PlateRegisterClass(inst), 0);
    StartLibraries();
    HWND w = PlateCreateWindow(inst, SW_SHOWMAXIMIZED);
    EXPECT_NE(w, nullptr);
    Pump(1200);
    return w;
  }
  static PlateRecord* Rec(HWND w) { return reinterpret_cast<PlateRecord*>(GetWindowLongPtrA(w, 0)); }
  static std::string DbText(PlateRecord* rec, int16_t item) {
    char text[ARCHIVIST_TEXT_SIZE] = {};
    ARCHIVISTGetTextInfo(rec->db, item, 0, text);
    return text;
  }
  void Close(HWND w) {
    DestroyWindow(w);
    Pump(50);
  }
  // A copy of a night in the test's own folder: what the viewer writes beside a recording it
  // closed (the .INF of its channel set-up) must not reach the build's nights, which the
  // runners and later tests read.
  std::string CopyHere(const std::string& night, const char* name) {
    const std::string copy = folder_.Path() + "\\" + name;
    return CopyFileA(night.c_str(), copy.c_str(), FALSE) ? copy : std::string();
  }
  ProgramFolder folder_;
};

size_t Find(const std::vector<UINT>& t, UINT what, size_t from = 0) {
  auto it = std::find(t.begin() + static_cast<long>(std::min(from, t.size())), t.end(), what);
  return static_cast<size_t>(it - t.begin());
}

TEST_F(Recording, OpenOrderThenOnePageFeedThenClose) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  HWND m = GetDlgItem(w, kMonitorId);
  gMonitorProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(m, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TraceMonitor)));
  gMonitorTrace.clear();
  ASSERT_EQ(ViewOpenRecord(w, rec, DemoNight().c_str()), 1);
  const RecordingView& v = rec->view;
  EXPECT_EQ(v.eventChannels, 1);
  EXPECT_EQ(v.displayChannels, v.channels - 1);
  EXPECT_EQ(v.epochs, RECORDHUBGetInfo(rec->hub, RHINFO_EPOCHS_AFTER_OFFSET, 0));
  EXPECT_NE(rec->openMode, 0);
  EXPECT_EQ(DbText(rec, DBT_SELECTED), DemoNight());
  EXPECT_EQ(DbText(rec, DBT_ITEM11), DemoNight());
  char title[400];
  GetWindowTextA(w, title, sizeof title);
  EXPECT_EQ(std::string(title), "Marlix [ " + DemoNight() + " ]");
  char label[40] = {};
  RECORDHUBGetChText(rec->hub, RHCHTEXT_LABEL, 1, label);
  EXPECT_STREQ(v.patterns[0][0].label, label) << "display channel 0 is hub channel 1";
  // The fixed scale and measurement values first, then the open flag, then the channel set-up.
  const std::vector<UINT>& t = gMonitorTrace;
  const size_t fix = Find(t, 0x10000u + BWP_SHOWFIXSCALE), clear = Find(t, 1204), p51 = Find(t, 0x10000u + 51);
  const size_t count = Find(t, 0x10000u + BWP_CHCOUNT), rebuild = Find(t, BWM_REBUILD, count);
  EXPECT_LT(fix, clear);
  EXPECT_LT(clear, p51);
  EXPECT_LT(p51, count);
  EXPECT_LT(count, rebuild);
  EXPECT_LT(rebuild, t.size());
  EXPECT_EQ(std::count(t.begin(), t.end(), static_cast<UINT>(BWM_PAGEWAVE)), 0) << "the page waits for timer 802";
  gMonitorTrace.clear();
  Pump(600);
  size_t waves = static_cast<size_t>(std::count(t.begin(), t.end(), static_cast<UINT>(BWM_PAGEWAVE)));
  EXPECT_EQ(waves, static_cast<size_t>(v.displayChannels)) << "one page feed, every channel shown";
  EXPECT_EQ(std::count(t.begin(), t.end(), static_cast<UINT>(BWM_PAGEMARKS)), 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), static_cast<UINT>(BWM_PAGEDONE)), 1);
  // Next page, then the close.
  SendMessageA(w, WM_COMMAND, 1154, 0);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 30);
  char epoch[16];
  GetWindowTextA(GetDlgItem(w, 1150), epoch, sizeof epoch);
  EXPECT_STREQ(epoch, "2");
  SendMessageA(w, WM_COMMAND, 4302, 0);
  EXPECT_EQ(rec->openMode, 0);
  EXPECT_EQ(rec->view.positionChannel, -1);
  EXPECT_EQ(RECORDHUBGetFileHandle(rec->hub), nullptr);
  EXPECT_EQ(DbText(rec, DBT_SELECTED), " ");
  EXPECT_EQ(DbText(rec, DBT_ITEM11), " ");
  EXPECT_EQ(ViewCloseRecord(w, rec), 0);
  SetWindowLongPtrA(m, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gMonitorProc));
  Close(w);
}

TEST_F(Recording, RefusedForTooManyChannelsLeavesNothingOpen) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  rec->s.maxCh = 8;
  EXPECT_EQ(ViewOpenRecord(w, rec, DemoNight().c_str()), -1);
  EXPECT_EQ(rec->openMode, 0);
  EXPECT_EQ(RECORDHUBGetFileHandle(rec->hub), nullptr) << "the hub's file was closed again";
  EXPECT_EQ(DbText(rec, DBT_SELECTED), " ");
  EXPECT_EQ(DbText(rec, DBT_ITEM11), " ");
  EXPECT_EQ(ViewOpenRecord(w, rec, "Z:\\no\\such\\night.DAT"), -1);
  EXPECT_EQ(ViewSaveResults(w, rec), 0) << "nothing open, no plug-in: success";
  Close(w);
}

// The monitor answers the selected channel and its sensitivity as the test says.
int32_t gSelected = -1, gSens = 0;
LRESULT CALLBACK AnswerMonitor(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == BWM_GETPROPERTY && LOWORD(wp) == BWP_SELCHANNEL) return gSelected;
  if (msg == BWM_GETPROPERTY && LOWORD(wp) == BWP_CHSENS) return gSens;
  return CallWindowProcA(gMonitorProc, w, msg, wp, lp);
}

TEST_F(Recording, MonitorNotificationsWriteTheHubChannelAndCheckTheIndex) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  ASSERT_EQ(ViewOpenRecord(w, rec, DemoNight().c_str()), 1);
  Pump(400);
  HWND m = GetDlgItem(w, kMonitorId);
  gMonitorProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(m, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnswerMonitor)));
  auto notify = [&](int code) { SendMessageA(w, WM_COMMAND, MAKEWPARAM(kMonitorId, code), reinterpret_cast<LPARAM>(m)); };
  // Sensitivity of display channel 2: RECORDHUB channel 3 (behind the event channel).
  gSelected = 2;
  gSens = 33000;
  notify(BWN_SENSCHANGED);
  EXPECT_EQ(RECORDHUBGetChInfo(rec->hub, RHCH_SENSITIVITY, 3), 33000);
  EXPECT_EQ(rec->view.patterns[0][2].sensitivity, 33000);
  // Indexes beyond the display channels (or none) change nothing.
  for (int32_t bad : {-1, static_cast<int32_t>(rec->view.displayChannels), 600}) {
    gSelected = bad;
    gSens = 1;
    notify(BWN_SENSCHANGED);
    notify(BWN_HIDECHANNEL);
  }
  for (int32_t c = 0; c < rec->view.channels; ++c) EXPECT_NE(RECORDHUBGetChInfo(rec->hub, RHCH_SENSITIVITY, c), 1) << c;
  EXPECT_EQ(RECORDHUBGetChInfo(rec->hub, RHCH_SHOW, rec->view.channels - 1), 1);
  gSelected = 4;
  notify(BWN_HIDECHANNEL);
  EXPECT_EQ(RECORDHUBGetChInfo(rec->hub, RHCH_SHOW, 5), 0);
  EXPECT_EQ(rec->view.patterns[0][4].shown, 0);
  // The wheel moves a second; the edge clicks post their page commands.
  notify(BWN_WHEELFORWARD);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 1);
  notify(BWN_NEXTPAGE);
  Pump(100);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), 31);
  SetWindowLongPtrA(m, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gMonitorProc));
  Close(w);
}

// The dialog's answer is scripted: cancelled gives 0 and changes nothing.
BOOL WINAPI CancelDialog(OPENFILENAMEA* ofn) {
  EXPECT_EQ(ofn->Flags, static_cast<DWORD>(OFN_SHAREAWARE | OFN_HIDEREADONLY));
  EXPECT_STREQ(ofn->lpstrTitle, "PSG File Select");
  // The filter pairs (text, pattern), each ended by a zero, the list by two.
  std::vector<std::string> filter;
  for (const char* f = ofn->lpstrFilter; *f; f += std::strlen(f) + 1) filter.push_back(f);
  const std::vector<std::string> expected = {"Wave File(*.DAT)", "*.DAT", "EDF File(*.EDF)", "*.EDF",
                                             "All Files(*.*)", "*.*"};
  EXPECT_EQ(filter, expected) << "the EDF recordings the viewer opens are offered";
  return FALSE;
}
BOOL WINAPI ChooseDemoNight(OPENFILENAMEA* ofn) {
  std::strcpy(ofn->lpstrFile, DemoNight().c_str());
  return TRUE;
}

TEST_F(Recording, FileDialogCancelledOrAnswered) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  SetOpenDialogCall(CancelDialog);
  EXPECT_EQ(ViewOpenRecord(w, rec, nullptr), 0);
  EXPECT_EQ(rec->openMode, 0);
  if (GetFileAttributesA(DemoNight().c_str()) != INVALID_FILE_ATTRIBUTES) {
    SetOpenDialogCall(ChooseDemoNight);
    SendMessageA(w, WM_COMMAND, 4301, 0);
    EXPECT_NE(rec->openMode, 0);
  }
  SetOpenDialogCall(nullptr);
  Close(w);
}

// Pages of the demo night as a technician reads them, in both languages: wake with alpha, N2
// with spindles, N3 and REM (30-s pages, the monitor over the whole window).
TEST_F(Recording, PagePictures) {
  struct Page { const char* name; int32_t epoch; };
  const Page pages[] = {{"wake", 10}, {"n2", 50}, {"n3", 120}, {"rem", 195}};
  for (int language : {1, 0}) {
    HWND w = Open(language);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Rec(w);
    if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
    ASSERT_EQ(ViewOpenRecord(w, rec, DemoNight().c_str()), 1);
    rec->fullView = true;
    RECT cr;
    GetClientRect(w, &cr);
    SendMessageA(w, WM_SIZE, 0, MAKELPARAM(cr.right, cr.bottom));
    Pump(600);
    for (const Page& p : pages) {
      SendMessageA(w, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, p.epoch), reinterpret_cast<LPARAM>(GetDlgItem(w, kScrollBarId)));
      EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_POSITION, 0), p.epoch * 30) << p.name;
      Pump(300);
      const std::string out = std::string("screenshots/somnara-page-") + p.name + (language ? "-JP" : "-EG") + ".png";
      EXPECT_TRUE(WriteWindowPicture(w, out, false)) << out;
    }
    Close(w);
  }
}

int64_t MonitorGet(HWND monitor, int32_t item, int32_t channel) {
  return static_cast<int64_t>(SendMessageA(monitor, BWM_GETPROPERTY, MAKEWPARAM(item, channel), 0));
}

// How far one page of a display channel reaches from its strip's centre line, in pixels, as
// the monitor draws it: (sample - reference) x EU / VU in units, over the sensitivity in mm,
// times the screen's pixels per mm. The reference is the converter value the viewer hands the
// monitor for the centre line, or the page's first sample for a channel drawn from it.
struct Reach {
  double up, down;  // pixels above and below the centre line
  int32_t samples;
};
Reach ReachOf(HWND monitor, PlateRecord* rec, int32_t i) {
  Reach r{0, 0, 0};
  const int32_t c = rec->view.HubChannel(i);
  const auto* p = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(rec->hub, c, RHWAVE_PAGE));
  const int32_t n = RECORDHUBGetChInfo(rec->hub, RHCH_PAGE_SAMPLES, c);
  if (!p || n <= 0) return r;
  const double eu = double(MonitorGet(monitor, BWP_CHCALEU, i)), vu = double(MonitorGet(monitor, BWP_CHCALVU, i));
  const double sens = double(MonitorGet(monitor, BWP_CHSENS, i)) * 0.001;
  const double ref = MonitorGet(monitor, BWP_CHAUTOBASE, i) == 1 ? p[0] : double(int32_t(MonitorGet(monitor, BWP_CHOFFSETAD, i)));
  const double pixelsPerMm = double(GetSystemMetrics(SM_CYSCREEN)) / rec->s.crtHeight;
  for (int32_t k = 0; k < n; ++k) {
    const double y = (p[k] - ref) * eu / vu / sens * pixelsPerMm;
    r.up = std::max(r.up, y);
    r.down = std::max(r.down, -y);
  }
  r.samples = n;
  return r;
}

// A night as a clinic records it (clinic labels, decimal, millivolt and offset ranges, a 1-Hz
// SpO2 and position) with the factory sensitivities: every channel's page is fed, and no trace
// reaches beyond half its strip, DC channels (SpO2, pulse, position) included. The page has
// the strips of a technician's screen (22 px): on this test's 768-line screen the factory
// share of 50 % leaves it 15-px strips, so it is given 68 %.
TEST_F(Recording, ClinicNightEveryTraceInItsStrip) {
  HWND w = Open(0, 68);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  const std::string built = BesideDemoNight("clinic-night.EDF");
  if (GetFileAttributesA(built.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no clinic night";
  const std::string night = CopyHere(built, "clinic-night.EDF");
  ASSERT_FALSE(night.empty());
  ASSERT_EQ(OpenAnswering(w, rec, night), 1);
  Pump(900);
  HWND monitor = GetDlgItem(w, 1022);
  ASSERT_NE(monitor, nullptr);
  RECT mr;
  GetClientRect(monitor, &mr);
  int32_t shown = 0;
  for (int32_t i = 0; i < rec->view.displayChannels; ++i) shown += MonitorGet(monitor, BWP_CHSHOW, i) ? 1 : 0;
  ASSERT_EQ(shown, 19) << "every signal but the annotations has a strip";
  const double half = double(mr.bottom - 2 * 22) / shown / 2;
  for (int32_t i = 0; i < rec->view.displayChannels; ++i) {
    if (!MonitorGet(monitor, BWP_CHSHOW, i)) continue;
    const ViewChannel& vc = rec->view.Pattern()[i];
    SCOPED_TRACE(vc.label);
    const Reach r = ReachOf(monitor, rec, i);
    EXPECT_GT(r.samples, 0) << "the page was fed";
    EXPECT_LE(r.up, half) << "reaches into the strip above";
    EXPECT_LE(r.down, half) << "reaches into the strip below";
  }
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/somnara-clinic-night-EG.png", false));
  Close(w);
}

// An EDF night states no mains frequency and the factory DefaultHumFreq is 0: the viewer takes
// the line from the signal as the runners do, so that the display notch has its frequency; none
// without hum, and none where the recorder's prefiltering says it notched.
TEST_F(Recording, EdfNightTakesTheMainsLineFromItsSignal) {
  const struct {
    const char* night;
    int32_t line;
  } kNights[] = {{"sw-hum-50.EDF", 50}, {"sw-hum-60.EDF", 60}, {"sw-hum-none.EDF", 0}, {"sw-hum-notched.EDF", 0}};
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  for (const auto& n : kNights) {
    SCOPED_TRACE(n.night);
    const std::string built = BesideDemoNight((std::string("tools\\stagewise-run\\") + n.night).c_str());
    if (GetFileAttributesA(built.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no hum nights";
    const std::string night = CopyHere(built, n.night);
    ASSERT_EQ(OpenAnswering(w, rec, night), 1);
    EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_MAINS_FREQUENCY, 0), n.line);
    EXPECT_EQ(rec->view.mainsFrequency, n.line);
    ViewCloseRecord(w, rec);
  }
  Close(w);
}

// Files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA d;
  HANDLE f = FindFirstFileA((folder + "\\*").c_str(), &d);
  if (f == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(d.cFileName);
  } while (FindNextFileA(f, &d));
  FindClose(f);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ControlText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// A night as another recorder writes it (every signal over the whole 16-bit range: SpO2
// 0..100 %, pulse 0..250 bpm, raw position codes, thorax and abdomen in mV, nasal pressure in
// cmH2O), opened, looked at and closed as a technician does: every DC trace (SpO2, pulse,
// position) lies within its strip and every breathing trace within two strips at the factory
// sensitivities, each label is whole and each scale names its unit, the subject panel shows
// the EDF+ patient field's code and name, and a close of the unchanged, unanalysed recording
// leaves nothing beside it.
TEST_F(Recording, FullRangeClinicNightInItsStripsAndClosedWithoutFiles) {
  const std::string source = BesideDemoNight("clinic-night-full.EDF");
  if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no full-range clinic night";
  const std::string folder = folder_.Path() + "\\night";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string night = folder + "\\PAT-0417.EDF";
  ASSERT_TRUE(CopyFileA(source.c_str(), night.c_str(), FALSE));
  HWND w = Open(0, 68);  // the strips of a technician's screen, as in the test above
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  ASSERT_EQ(OpenAnswering(w, rec, night), 1);
  Pump(900);
  HWND monitor = GetDlgItem(w, 1022);
  ASSERT_NE(monitor, nullptr);
  RECT mr;
  GetClientRect(monitor, &mr);
  int32_t shown = 0;
  for (int32_t i = 0; i < rec->view.displayChannels; ++i) shown += MonitorGet(monitor, BWP_CHSHOW, i) ? 1 : 0;
  ASSERT_EQ(shown, 19);
  const double strip = double(mr.bottom - 2 * 22) / shown;
  int32_t dc = 0, breathing = 0;
  for (int32_t i = 0; i < rec->view.displayChannels; ++i) {
    const ViewChannel& vc = rec->view.Pattern()[i];
    SCOPED_TRACE(vc.label);
    const Reach r = ReachOf(monitor, rec, i);
    ASSERT_GT(r.samples, 0) << "the page was fed";
    std::printf("%-16s type %2d unit %-6s sens %7d reach +%.1f -%.1f px of a %.1f px strip\n", vc.label, vc.type,
                vc.unit, vc.sensitivity, r.up, r.down, strip);
    if (vc.type == 11 || vc.type == 13 || vc.type == 15) {
      ++dc;
      EXPECT_LE(r.up, strip / 2) << "reaches into the strip above";
      EXPECT_LE(r.down, strip / 2) << "reaches into the strip below";
      // The value labels read true: the physical value of the centre line is the pair handed.
      const double eu = double(MonitorGet(monitor, BWP_CHCALEU, i)), vu = double(MonitorGet(monitor, BWP_CHCALVU, i));
      const int32_t c = rec->view.HubChannel(i);
      const auto* p = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(rec->hub, c, RHWAVE_PAGE));
      const double offAD = double(int32_t(MonitorGet(monitor, BWP_CHOFFSETAD, i)));
      const double offCal = double(int32_t(MonitorGet(monitor, BWP_CHOFFSETCAL, i)));
      const double value = (p[0] - offAD) * eu / vu + offCal;
      if (vc.type == 11) EXPECT_NEAR(value, 96.7, 3) << "SpO2 in %";
      if (vc.type == 13) EXPECT_NEAR(value, 62, 12) << "pulse in bpm";
      if (vc.type == 15) EXPECT_NEAR(value, 2, 1.01) << "position code";
    }
    if (vc.type == 8 || vc.type == 10) {
      ++breathing;
      EXPECT_LE(r.up + r.down, 2 * strip) << "a breathing trace keeps within two strips";
      EXPECT_GE(r.up + r.down, strip / 4) << "and is no flat line";
    }
  }
  EXPECT_EQ(dc, 3);
  EXPECT_EQ(breathing, 4) << "flow, nasal pressure, thorax, abdomen";
  // Labels whole, units on the scale.
  const struct {
    int32_t channel;
    const char *label, *unit;
  } names[] = {{7, "Chin EMG", "uV"}, {10, "Nasal Pressure", "cmH2O"}, {16, "Leg L", "uV"}, {13, "SpO2", "%"}};
  for (const auto& n : names) {
    char text[128] = {};
    SendMessageA(monitor, BWM_GETSTRING, MAKEWPARAM(1, n.channel), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, n.label);
    SendMessageA(monitor, BWM_GETSTRING, MAKEWPARAM(2, n.channel), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, n.unit) << n.label;
  }
  // The subject panel shows what the header holds.
  ASSERT_EQ(rec->sidePanel, 0);
  HWND subject = rec->sidePanelWindow;
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(ControlText(subject, 1200), "PAT-0417");
  EXPECT_EQ(ControlText(subject, 1201), "Jane");
  EXPECT_EQ(ControlText(subject, 1202), "Doe");
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/somnara-clinic-full-page-EG.png", false));
  SidePanelSelect(w, rec, 1);
  Pump(300);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(50);
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/somnara-clinic-full-montage-EG.png", false));
  // Closed unchanged and unanalysed: an empty page and nothing written beside the recording.
  SendMessageA(w, WM_COMMAND, 4302, 0);
  Pump(300);
  EXPECT_EQ(rec->openMode, 0);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"PAT-0417.EDF"});
  EXPECT_EQ(MonitorGet(monitor, BWP_CHCOUNT, 0), 0) << "no strip, label or scale of the closed night";
  EXPECT_EQ(MonitorGet(monitor, BWP_CURSORPLACED, 0), 0);
  EXPECT_EQ(ControlText(w, 1150), "") << "no epoch number";
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(50);
  EXPECT_TRUE(WriteWindowPicture(w, "screenshots/somnara-clinic-full-closed-EG.png", false));
  // A read-only recording shows so, and keeps nothing beside it even when a setting changed.
  ASSERT_TRUE(SetFileAttributesA(night.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(OpenAnswering(w, rec, night), 1);
  Pump(600);
  EXPECT_EQ(rec->openMode, 2);
  EXPECT_EQ(RECORDHUBGetInfo(rec->hub, RHINFO_READ_ONLY, 0), 1);
  RECORDHUBSetChInfo(rec->hub, RHCH_SENSITIVITY, 0, 50000);
  SendMessageA(w, WM_COMMAND, 4302, 0);
  Pump(300);
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"PAT-0417.EDF"});
  SetFileAttributesA(night.c_str(), FILE_ATTRIBUTE_NORMAL);
  Close(w);
}

// The page-length field as the technician uses it: a click drops its list; a choice sets the
// page length and leaves the focus where the paging keys work.
TEST_F(Recording, PageLengthFieldDropsItsListOnAClick) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  PlateRecord* rec = Rec(w);
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  ASSERT_EQ(ViewOpenRecord(w, rec, DemoNight().c_str()), 1);
  Pump(600);
  HWND field = GetDlgItem(w, 1165);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(rec->pageCombo, nullptr);
  RECT r;
  GetClientRect(field, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  SendMessageA(field, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(field, WM_LBUTTONUP, 0, at);
  Pump(100);
  EXPECT_TRUE(IsWindowVisible(rec->pageCombo));
  EXPECT_EQ(SendMessageA(rec->pageCombo, CB_GETDROPPEDSTATE, 0, 0), TRUE) << "the list drops on the click";
  Close(w);
}

// The demo night's EDF+ copy shows the page of its native file: the same strips, the same
// scale per channel and the same physical values at the same places.
TEST_F(Recording, EdfCopyPageMatchesTheNativePage) {
  struct Page {
    std::vector<std::string> labels;
    std::vector<double> sens, values;  // values: the page in physical units
    std::vector<int32_t> types;
  };
  auto read = [&](const std::string& path, Page& out) {
    HWND w = Open(0);
    ASSERT_NE(w, nullptr);
    PlateRecord* rec = Rec(w);
    ASSERT_EQ(OpenAnswering(w, rec, path), 1);
    Pump(900);
    HWND monitor = GetDlgItem(w, 1022);
    for (int32_t i = 0; i < rec->view.displayChannels; ++i) {
      if (!MonitorGet(monitor, BWP_CHSHOW, i)) continue;
      const ViewChannel& vc = rec->view.Pattern()[i];
      out.labels.push_back(vc.label);
      out.sens.push_back(double(MonitorGet(monitor, BWP_CHSENS, i)));
      out.types.push_back(vc.type);
      const int32_t c = rec->view.HubChannel(i);
      const auto* p = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(rec->hub, c, RHWAVE_PAGE));
      const int32_t n = RECORDHUBGetChInfo(rec->hub, RHCH_PAGE_SAMPLES, c);
      const double eu = double(MonitorGet(monitor, BWP_CHCALEU, i)), vu = double(MonitorGet(monitor, BWP_CHCALVU, i));
      const double zero = double(int32_t(MonitorGet(monitor, BWP_CHOFFSETAD, i)));
      const double cal = double(int32_t(MonitorGet(monitor, BWP_CHOFFSETCAL, i)));
      for (int32_t k = 0; p && k < n; k += 37) out.values.push_back((p[k] - zero) * eu / vu + cal);
    }
    Close(w);
  };
  if (GetFileAttributesA(DemoNight().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no demo night";
  Page native, edf;
  read(DemoNight(), native);
  read(CopyHere(BesideDemoNight("demo-night.EDF"), "demo-night.EDF"), edf);
  ASSERT_FALSE(native.labels.empty());
  // The same labels; the same sensitivities but for the DC channels (SpO2, pulse, position),
  // which an EDF recording shows over their useful range where the native file keeps its own.
  EXPECT_EQ(edf.labels, native.labels);
  ASSERT_EQ(edf.sens.size(), native.sens.size());
  for (size_t k = 0; k < native.sens.size(); ++k) {
    const int32_t t = native.types[k];
    if (t != 11 && t != 13 && t != 15) EXPECT_EQ(edf.sens[k], native.sens[k]) << native.labels[k];
  }
  ASSERT_EQ(edf.values.size(), native.values.size());
  for (size_t k = 0; k < native.values.size(); ++k) ASSERT_NEAR(edf.values[k], native.values[k], 0.5) << k;
}

}  // namespace
}  // namespace somnara

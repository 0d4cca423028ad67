// Manual events and the event-log rebuild through RECORDHUB.dll under Wine: the delete
// confirmation through PANEUTIL's numbered dialog, the add dialog driven by a timer, and the
// rebuild dialog paced by its own timer to the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markledger.h"
#include "paneutil.h"
#include "recordhub.h"
#include "sigstore.h"

namespace {

constexpr UINT kNotify = WM_APP + 5;

std::string Local(const char* name) {
  char dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof dir, dir);
  return std::string(dir) + "\\" + name;
}

std::vector<int> Notifications(HWND window) {
  std::vector<int> codes;
  MSG msg;
  while (PeekMessageA(&msg, window, kNotify, kNotify, PM_REMOVE)) codes.push_back(HIWORD(msg.wParam));
  return codes;
}

LRESULT g_listed = -1;

// Picks the first entry of the add dialog's list and presses its first button.
void CALLBACK PickFirst(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowA(nullptr, "Add Event Select");
  if (!dialog) return;
  KillTimer(nullptr, id);
  HWND list = GetDlgItem(dialog, 1002);
  g_listed = SendMessageA(list, LB_GETCOUNT, 0, 0);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1002, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

BOOL CALLBACK CloseDialogs(HWND window, LPARAM closed) {
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (std::string(cls) == "#32770" && IsWindowVisible(window)) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    *reinterpret_cast<bool*>(closed) = true;
  }
  return TRUE;
}

// Closes the rebuild dialog's window before its first tick.
void CALLBACK CloseRebuild(HWND, UINT, UINT_PTR id, DWORD) {
  bool closed = false;
  EnumThreadWindows(GetCurrentThreadId(), CloseDialogs, reinterpret_cast<LPARAM>(&closed));
  if (closed) KillTimer(nullptr, id);
}

class EventsDll : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetFileAttributesA(RECORDHUB_SHORT_NIGHT) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no short night";
    ASSERT_TRUE(CopyFileA(RECORDHUB_SHORT_NIGHT, dat.c_str(), FALSE));
    HMARKLEDGER empty = MARKLEDGERCreateInfo(16);
    ASSERT_EQ(MARKLEDGERSaveEventFile(empty, ref.c_str()), 0);
    MARKLEDGERDeleteInfo(empty);
    window = CreateWindowA("STATIC", "owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    h = RECORDHUBCreateInfo(nullptr);
    RECORDHUBSetInfo(h, RHINFO_CHANNEL_SLOTS, 0, 128);
    ASSERT_EQ(RECORDHUBOpenPSGFile(h, dat.c_str()), 1);
    RECORDHUBSetMsgWnd(h, window, kNotify);
    PaneUtilQueueDialogAnswer(-1);
  }
  void TearDown() override {
    if (h) {
      RECORDHUBClosePSGFile(h);
      RECORDHUBDeleteInfo(h);
    }
    if (window) DestroyWindow(window);
    DeleteFileA(dat.c_str());
    DeleteFileA(ref.c_str());
  }
  std::string dat = Local("rh_events.DAT"), ref = Local("rh_events.REF");
  HWND window = nullptr;
  HRECORDHUB h = nullptr;
};

TEST_F(EventsDll, AddThroughTheDialogAndDeleteAfterConfirmation) {
  ASSERT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), MLFILE_READWRITE);
  auto list = static_cast<HMARKLEDGER>(RECORDHUBGetEventLogHandle(h));
  // The night's event types have no code with bit 0x1000: the add dialog lists none, and
  // pressing ADD without a selection adds nothing.
  g_listed = -1;
  SetTimer(nullptr, 0, 30, PickFirst);
  RECORDHUBAddManualEvent(h, 0, 2000);
  EXPECT_EQ(g_listed, 0);
  ASSERT_EQ(MARKLEDGERGetEventLogCount(list), 0);
  EXPECT_TRUE(Notifications(window).empty());

  const int32_t code = 8;  // "Arousal"
  RECORDHUBAddManualEvent(h, code, 2000);
  ASSERT_EQ(MARKLEDGERGetEventLogCount(list), 1);
  char label[128];
  EXPECT_EQ(RECORDHUBFindEventInfo(h, code, label), code);
  EXPECT_STREQ(label, "Arousal");
  char text[128] = {};
  MARKLEDGERGetEventItemText(list, 0, MLITEM_TEXT, text);
  EXPECT_STREQ(text, label);
  EXPECT_EQ(Notifications(window), std::vector<int>{RHN_EVENT_ADDED});
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 10), 1);
  EXPECT_EQ(static_cast<const uint16_t*>(RECORDHUBGetWaveBufHandle(h, 0, RHWAVE_PAGE))[0], code);

  PaneUtilQueueDialogAnswer(2);
  RECORDHUBDeleteManualEvent(h, 0);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(list), 1);
  PaneUtilQueueDialogAnswer(1);
  RECORDHUBDeleteManualEvent(h, 0);
  EXPECT_EQ(MARKLEDGERGetEventLogCount(list), 0);
  EXPECT_EQ(Notifications(window), std::vector<int>{RHN_EVENT_DELETED});
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 10), 1);
  EXPECT_EQ(static_cast<const uint16_t*>(RECORDHUBGetWaveBufHandle(h, 0, RHWAVE_PAGE))[0], 0);
}

TEST_F(EventsDll, RebuildDialogRunsToTheEndOnItsTimer) {
  RECORDHUBAddManualEvent(h, 8, 2000);
  RECORDHUBAddManualEvent(h, 8, 200 * 70);
  EXPECT_EQ(RECORDHUBMakeEventLogFile(h), 1);
  auto list = static_cast<HMARKLEDGER>(RECORDHUBGetEventLogHandle(h));
  // The generated night's own channel events come back with the two manual ones.
  const int32_t n = MARKLEDGERGetEventLogCount(list);
  bool first = false, second = false;
  for (int32_t i = 0; i < n; ++i) {
    if (MARKLEDGERGetEventItem(list, i, MLITEM_CODE) != 8) continue;
    first |= MARKLEDGERGetEventItem(list, i, MLITEM_TIME) == 2000;
    second |= MARKLEDGERGetEventItem(list, i, MLITEM_TIME) == 200 * 70;
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), MLFILE_READWRITE);
  HMARKLEDGER saved = MARKLEDGERCreateInfo(RECORDHUB_EVENT_ITEMS);
  EXPECT_EQ(MARKLEDGERLoadEventFile(saved, ref.c_str()), n);
  MARKLEDGERDeleteInfo(saved);
}

TEST_F(EventsDll, ClosingTheRebuildWindowCleansUpAsCancel) {
  RECORDHUBAddManualEvent(h, 8, 2000);
  SetTimer(nullptr, 0, 10, CloseRebuild);
  EXPECT_EQ(RECORDHUBMakeEventLogFile(h), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), 0);  // manual events off until reopened
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 2000, 0), -2);
  // The page window is back: pages read as before.
  ASSERT_EQ(RECORDHUBJumpTimeControl(h, 10), 1);
  EXPECT_EQ(static_cast<const uint16_t*>(RECORDHUBGetWaveBufHandle(h, 0, RHWAVE_PAGE))[0], 8);
  EXPECT_EQ(RECORDHUBPageControl(h, RHPAGE_NEXT), 1);
}

}  // namespace

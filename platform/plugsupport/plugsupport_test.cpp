// The shared routines on real windows: the notifications carry the id of their own word and
// reach the owner of long 8, posted or sent; the idle handlers answer 0 and draw nothing.
#include "platform/plugsupport/plugsupport.h"
#include "platform/plugsupport/signalnames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <vector>

namespace {

struct Heard {
  WPARAM wp;
  LPARAM lp;
};
std::vector<Heard> g_heard;

LRESULT CALLBACK OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_heard.push_back({wp, lp});
    return 77;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

class Support : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PLUGSUPPORTTEST";
    wc.cbWndExtra = 32;
    RegisterClassA(&wc);
    owner_ = CreateWindowA("PLUGSUPPORTTEST", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    sender_ = CreateWindowA("PLUGSUPPORTTEST", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(sender_, plugsupport::kLongOwner, reinterpret_cast<LONG_PTR>(owner_));
    SetWindowWord(sender_, plugsupport::kWordId12, 2012);
    SetWindowWord(sender_, plugsupport::kWordId14, 1104);
    g_heard.clear();
  }
  void TearDown() override {
    DestroyWindow(sender_);
    DestroyWindow(owner_);
  }
  HWND owner_ = nullptr, sender_ = nullptr;
};

TEST_F(Support, SendsCarryTheirOwnIdWordAndTheOwnersAnswer) {
  EXPECT_EQ(plugsupport::NotifyHostSendW12(sender_, 160), 77);
  EXPECT_EQ(plugsupport::NotifyHostSend(sender_, 32), 77);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].wp, MAKEWPARAM(2012, 160));
  EXPECT_EQ(g_heard[1].wp, MAKEWPARAM(1104, 32));
  EXPECT_EQ(g_heard[0].lp, reinterpret_cast<LPARAM>(sender_));
}

TEST_F(Support, PostsArriveAfterTheCallReturns) {
  plugsupport::NotifyHostPostW12(sender_, 101);
  plugsupport::NotifyHostPost(sender_, 10);
  EXPECT_TRUE(g_heard.empty());
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].wp, MAKEWPARAM(2012, 101));
  EXPECT_EQ(g_heard[1].wp, MAKEWPARAM(1104, 10));
}

TEST_F(Support, IdleHandlersAnswerZeroAndPaintValidates) {
  EXPECT_EQ(plugsupport::PlugIgnoreMessage(sender_, WM_MOUSEMOVE, 0, 0), 0);
  EXPECT_EQ(plugsupport::PlugAnswerZero(sender_, 1145, 1, 2), 0);
  InvalidateRect(sender_, nullptr, FALSE);
  EXPECT_EQ(plugsupport::PlugPaintNothing(sender_, WM_PAINT, 0, 0), 0);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(sender_, &r, FALSE)) << "the paint validated the client area";
}

// The table's filter over the EDIT while it edits: it hands everything on to the EDIT's own.
WNDPROC g_own = nullptr;
LRESULT CALLBACK Filter(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return CallWindowProcA(g_own, w, msg, wp, lp); }

TEST_F(Support, EndInplaceEditTakesTheTextOfAVisibleEditOnly) {
  HWND edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, sender_, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
  g_own = own;
  struct Case {
    std::string text, want;
  } cases[] = {{"Label 1", "Label 1"}, {std::string(200, 'x'), std::string(127, 'x')},
               // A double-byte character across the limit goes whole.
               {std::string(126, 'a') + "\x93\xaa", std::string(126, 'a')}};
  for (const Case& c : cases) {
    ShowWindow(edit, SW_SHOW);
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Filter));
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(edit, c.text.c_str());
    char buffer[plugsupport::kInplaceTextSize] = "old";
    EXPECT_EQ(plugsupport::EndInplaceEdit(edit, buffer, own) & 0xFFFF, 0xFFFF);
    EXPECT_EQ(std::string(buffer), c.want);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)), own) << "its own procedure is back";
    EXPECT_FALSE(IsWindowVisible(edit));
  }
  char buffer[plugsupport::kInplaceTextSize] = "kept";
  EXPECT_EQ(plugsupport::EndInplaceEdit(edit, buffer, own) & 0xFFFF, 0xFFFF);
  EXPECT_STREQ(buffer, "kept") << "a hidden EDIT leaves the buffer";
  DestroyWindow(edit);
}

TEST_F(Support, TheInplaceEditIsMadeOnceHiddenAtTheCorner) {
  HWND edit = nullptr;
  const DWORD style = WS_CHILD | ES_AUTOHSCROLL;  // (an EDIT takes WS_BORDER for its own frame)
  HWND made = plugsupport::MakeInplaceEdit(sender_, &edit, style, 1850, GetModuleHandleA(nullptr));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, edit);
  char cls[16] = {};
  GetClassNameA(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  EXPECT_EQ(GetParent(edit), sender_);
  EXPECT_EQ(GetDlgCtrlID(edit), 1850);
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)) & style, style);
  RECT r{};
  GetWindowRect(edit, &r);
  MapWindowPoints(nullptr, sender_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 10);
  EXPECT_EQ(r.bottom - r.top, 10);
  // A second call keeps the EDIT that is there.
  EXPECT_EQ(plugsupport::MakeInplaceEdit(sender_, &edit, style, 1851, GetModuleHandleA(nullptr)), made);
  EXPECT_EQ(GetDlgCtrlID(edit), 1850);
  DestroyWindow(edit);
}

// A stand-in for the signal store: names for 0 ("EEG"), 5 ("EMG") and 20 ("SpO2"), an empty
// name for 7 and a refusal for every other code; it counts its calls.
int g_lookups = 0;
int32_t WINAPI FakeNames(int32_t code, char* out) {
  ++g_lookups;
  const char* name = code == 0 ? "EEG" : code == 5 ? "EMG" : code == 20 ? "SpO2" : code == 7 ? "" : nullptr;
  if (!name) return 0;
  std::strcpy(out, name);
  return static_cast<int32_t>(std::strlen(name));
}

TEST(SignalNames, KnownCodesNamedOthersNull) {
  struct Case {
    int32_t code;
    const char* want;  // nullptr: no name
    int lookups;       // calls of the store
  } cases[] = {{0, "EEG", 1}, {5, "EMG", 1}, {20, "SpO2", 1}, {7, nullptr, 1},
               {3, nullptr, 1}, {-1, nullptr, 0}, {21, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    g_lookups = 0;
    const char* got = plugsupport::CachedSignalTypeName(c.code, FakeNames);
    if (c.want) EXPECT_STREQ(got, c.want);
    else EXPECT_EQ(got, nullptr);
    EXPECT_EQ(g_lookups, c.lookups);
  }
  // Each code keeps its own text: a later lookup of another code leaves it in place.
  const char* eeg = plugsupport::CachedSignalTypeName(0, FakeNames);
  plugsupport::CachedSignalTypeName(5, FakeNames);
  EXPECT_STREQ(eeg, "EEG");
}

}  // namespace

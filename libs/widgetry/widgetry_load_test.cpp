// Loading the library when one of its class names is already taken: the other classes
// still register, and unloading unregisters only those.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

const char* const kOurs[] = {"NBMAPBUTTON32", "WIDGETRYTEXTBTN32", "WIDGETRYSTATIC32", "WIDGETRYSETUPTIP32",
                             "WIDGETRYCRYSTALBTN32"};

// Looks the name up twice, with a null instance and with the executable's module, and either hit
// counts as registered. The structure filled in is discarded.
bool ClassExists(const char* name) {
  WNDCLASSA wc;
  return GetClassInfoA(nullptr, name, &wc) || GetClassInfoA(GetModuleHandleA(nullptr), name, &wc);
}

LRESULT CALLBACK Squatter(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // namespace

TEST(WidgetryLoad, OneFailedRegistrationLeavesTheOthers) {
  WNDCLASSA wc{};
  // Makes the name visible to every module in the process, so it can collide with a class the DLL
  // registers. It has to be in place before LoadLibraryA.
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = Squatter;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "WIDGETRYCOLOR32";
  ASSERT_TRUE(RegisterClassA(&wc));

  HMODULE lib = LoadLibraryA("WIDGETRY.dll");
  ASSERT_NE(lib, nullptr);
  using Slot = int32_t(WINAPI*)(int32_t);
  auto slot = reinterpret_cast<Slot>(reinterpret_cast<void*>(GetProcAddress(lib, "WidgetryTestRegistration")));
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(slot(3), 0) << "the colour class was taken";
  // Zero is the expected value for a registration that went through. Slots 4 and 5 are not checked
  // here.
  for (int i : {0, 1, 2, 6, 7}) EXPECT_EQ(slot(i), 0) << i;
  for (const char* name : kOurs) EXPECT_TRUE(ClassExists(name)) << name;

  HWND w = CreateWindowExA(0, "WIDGETRYSTATIC32", "x", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(w, nullptr);
  // Windows refuses to unregister a class that still has a window, so this one must go before
  // FreeLibrary and the checks after it.
  if (w) DestroyWindow(w);
  // The squatter's window is still the squatter's.
  HWND s = CreateWindowExA(0, "WIDGETRYCOLOR32", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(s, GWLP_WNDPROC)), &Squatter);
  DestroyWindow(s);

  ASSERT_TRUE(FreeLibrary(lib));
  for (const char* name : kOurs) EXPECT_FALSE(ClassExists(name)) << name;
  EXPECT_TRUE(ClassExists("WIDGETRYCOLOR32"));
}

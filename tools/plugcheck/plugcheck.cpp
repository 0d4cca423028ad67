// plugcheck: runs one plug-in DLL of this system through the protocol as the viewer speaks it,
// and reports each step. The plug-in is loaded by the viewer's own loader into A slot 1 of a
// host window of this program, from the program folder.
//
//   plugcheck <DLL file name> <class name>
//
// Steps: load and attach (OPTM_ATTACH, OPTI_LANGUAGE), the handshake (OPTM_SETPATH 2, 1, 0 on
// OPTN_ATTACHED, or sent by the check when the plug-in does not ask), queries answered inside
// their buffers, open of a recording, one page feed and position, save, close, the reserved
// messages, detach (window destroyed, library released) with no window or GDI object left. The
// whole cycle runs twice and the second is reported, so that what a process makes once and keeps
// (the system's device-context cache, a library's shared objects) is not taken for a leak.
// Every request the plug-in sends must carry its control id and its own window. The exit code
// is the number of failed steps.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/somnara/pluginhost/plugins.h"

using namespace somnara;

namespace {

PluginSet* g_set = nullptr;
bool g_warmUp = false;  // the first cycle: nothing is reported
int g_requests = 0, g_badRequests = 0, g_attachedRequests = 0;
int g_failures = 0;

void Step(bool ok, const char* name, const char* detail = "") {
  if (g_warmUp) return;
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", name, detail[0] ? ": " : "", detail);
  if (!ok) ++g_failures;
}

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_set && msg == WM_COMMAND && SlotOfControlId(LOWORD(wp)) >= 0) {
    ++g_requests;
    if (!PluginCheckRequester(&g_set->host, LOWORD(wp), reinterpret_cast<HWND>(lp))) ++g_badRequests;
    if (HIWORD(wp) == OPTN_ATTACHED) ++g_attachedRequests;
    PluginsOnCommand(g_set, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void Pump(int ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(10);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

int GdiObjects() {
  int n = 0;
  for (uintptr_t i = 1; i < 0x10000; ++i) n += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) ? 1 : 0;
  return n;
}

BOOL CALLBACK CountWindow(HWND, LPARAM n) {
  ++*reinterpret_cast<int*>(n);
  return TRUE;
}
int ThreadWindows() {
  int n = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

// A text query into a buffer of size bytes filled with a marker: the answer's length must lie
// inside the buffer and be followed by the terminator.
void CheckTextAnswer(HWND w, UINT msg, WPARAM wp, size_t size, const char* name) {
  char buffer[512];
  std::memset(buffer, 0x7F, sizeof buffer);
  const LRESULT r = SendMessageA(w, msg, wp, reinterpret_cast<LPARAM>(buffer));
  const size_t len = static_cast<size_t>(r & 0xFFFF);
  bool ok = buffer[size] == 0x7F;  // nothing written past the buffer
  // A label or status text of length 0 means none: the buffer need not be touched then.
  if (msg == OPTM_GETTEXT || len != 0) {
    if (msg == OPTM_GETEPOCHLABEL) ok = ok && std::memchr(buffer, 0, size) != nullptr;
    else ok = ok && len < size && buffer[len] == 0;
  }
  char detail[64];
  std::snprintf(detail, sizeof detail, "answer %lld", static_cast<long long>(r));
  Step(ok, name, detail);
}

}  // namespace

namespace {

// One whole life of the plug-in in the slot: load, attach, a recording, detach. Answers false
// when it could not be attached.
bool Cycle(HWND main, HINSTANCE instance, const char* exe, const char* ini, const char* record, int gdi,
           int windows) {
  delete g_set;
  g_set = new PluginSet{};
  g_requests = g_badRequests = g_attachedRequests = 0;
  // Load and attach.
  const bool attached = PluginsLoad(g_set, main, instance, exe, ini, 1, 1, 0);
  Step(attached, "load and attach", SlotOutcomeName(g_set->host.outcomes[0]));
  if (!attached) return false;
  HWND w = static_cast<HWND>(g_set->host.slots[0].window);
  Step(g_set->host.slots[0].version != 0, "version", std::to_string(g_set->host.slots[0].version).c_str());
  Step(!IsWindowVisible(w) && GetDlgCtrlID(w) == 2000, "hidden child with the slot's control id");

  // The handshake: a plug-in that asks gets the paths from the host; the others get them sent.
  Pump(300);
  if (g_attachedRequests == 0) {
    SendMessageA(w, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(g_set->host.programFolder));
    SendMessageA(w, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>(g_set->host.iniPath));
    SendMessageA(w, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(g_set->host.settingsFolder));
    Pump(100);
  }
  Step(IsWindow(w) != 0, "set-path kinds 2, 1, 0", g_attachedRequests ? "asked with OPTN_ATTACHED" : "sent unasked");

  // Queries inside their buffers.
  CheckTextAnswer(w, OPTM_GETTEXT, MAKEWPARAM(OPTT_RECORDPATH, 0), OPT_GETTEXT_SIZE, "OPTM_GETTEXT in 256 bytes");
  Step(SendMessageA(w, OPTM_GETTEXT, 0, 0) == 0, "OPTM_GETTEXT without a buffer answers 0");
  CheckTextAnswer(w, OPTM_GETEPOCHLABEL, 0, OPT_EPOCHLABEL_SIZE, "OPTM_GETEPOCHLABEL in 32 bytes");
  CheckTextAnswer(w, OPTM_GETSTATUSTEXT, 0, OPT_STATUSTEXT_SIZE, "OPTM_GETSTATUSTEXT in 256 bytes");
  for (UINT m : {OPTM_RESERVED1, OPTM_RESERVED2, OPTM_RESERVED3, OPTM_RESERVED4}) {
    const LRESULT r = SendMessageA(w, m, 0, 0);
    Step(r == 0, ("reserved message " + std::to_string(m)).c_str());
  }

  // One recording: open, a page with its feed and position, save, close.
  PluginBroadcastOpenRecord(&g_set->host, 960, record);
  Pump(100);
  const int16_t subscribed = g_set->host.slots[0].pageData;
  g_set->host.slots[0].pageData = 1;  // every plug-in must take the feed, asked for or not
  static int16_t wave[200 * 30], marks[30];
  for (int i = 0; i < 200 * 30; ++i) wave[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
  const PluginPageChannel channels[] = {{0, 200, wave}, {1, 200, wave}};
  char label[OPT_EPOCHLABEL_SIZE];
  PluginQueryEpochLabel(&g_set->host, 0, label);
  PluginBroadcastPageFeed(&g_set->host, PluginPage{30, channels, 2, marks, 1, 0});
  PluginBroadcastPosition(&g_set->host, 0);
  g_set->host.slots[0].pageData = subscribed;
  Pump(100);
  Step(IsWindow(w) != 0, "open, page feed and position");
  const LRESULT saved = SendMessageA(w, OPTM_SAVERESULT, 0, 0);
  Step(static_cast<int32_t>(saved) >= 0, "save results", std::to_string(static_cast<int32_t>(saved)).c_str());
  PluginBroadcastCloseRecord(&g_set->host);
  Pump(100);
  Step(IsWindow(w) != 0, "close");

  char counts[64];
  std::snprintf(counts, sizeof counts, "%i requests, %i refused", g_requests, g_badRequests);
  Step(g_badRequests == 0, "requests carry the control id and the plug-in's window", counts);

  // Detach: the window goes first, then the library.
  PluginsDestroyWindows(g_set);
  PluginReleaseSlotLibraries(&g_set->host, 1);
  Pump(100);
  Step(g_set->host.libraries[0] == nullptr, "library released after its window");
  std::snprintf(counts, sizeof counts, "windows %i -> %i, GDI %i -> %i", windows, ThreadWindows(), gdi, GdiObjects());
  Step(ThreadWindows() == windows && GdiObjects() == gdi, "no window or GDI object left", counts);

  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: plugcheck <DLL file name> <class name>\n");
    return 2;
  }
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (char* sep = std::strrchr(exe, '\\')) *sep = 0;
  char temp[MAX_PATH], ini[MAX_PATH], record[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::snprintf(ini, sizeof ini, "%splugcheck-%lu.ini", temp, GetCurrentProcessId());
  std::snprintf(record, sizeof record, "%splugcheck-%lu.DAT", temp, GetCurrentProcessId());
  WritePrivateProfileStringA("AOPTION1", "DLLName", argv[1], ini);
  WritePrivateProfileStringA("AOPTION1", "ClassName", argv[2], ini);
  WritePrivateProfileStringA("AOPTION1", "OptionLabel", "Check", ini);

  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PLUGCHECKHOST";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              wc.hInstance, nullptr);
  if (!main) return 2;
  // The system's shared control library stays loaded in the viewer for the whole run: loaded
  // here first, so that its own objects are not counted as the plug-in's.
  HMODULE widgetry = LoadLibraryA("WIDGETRY.dll");
  const int gdi = GdiObjects(), windows = ThreadWindows();

  // Cycles unreported until the process stops growing: the libraries the plug-in uses and the
  // system's own caches (device contexts and their regions) grow on first use, some over two
  // lives of a window with many controls, and stay for the process as they do in the viewer. A
  // plug-in that leaks grows in every cycle, so the reported one still finds it.
  g_warmUp = true;
  bool warm = false;
  for (int cycle = 0, last = -1; cycle < 3; ++cycle) {
    warm = Cycle(main, wc.hInstance, exe, ini, record, gdi, windows);
    delete g_set;
    g_set = nullptr;
    const int now = GdiObjects();
    if (!warm || now == last) break;
    last = now;
  }
  g_warmUp = false;
  // The cycle that is reported; counted from where the first one left the process (a plug-in
  // that cannot be attached fails there again, with its outcome).
  Cycle(main, wc.hInstance, exe, ini, record, warm ? GdiObjects() : gdi, warm ? ThreadWindows() : windows);
  DestroyWindow(main);
  if (widgetry) FreeLibrary(widgetry);
  DeleteFileA(ini);
  DeleteFileA(record);
  std::printf("%s: %i failed\n", argv[1], g_failures);
  return g_failures;
}

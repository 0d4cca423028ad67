/*
 * Gives the viewer's tests their surroundings: a temporary program folder, viewer processes or a
 * main window inside the test process, message pumping, and counts and texts of windows. Processes
 * are found through visible windows of the viewer's class and closed by message before force is
 * used. For a window in the test's own process the test must pump messages itself, since no other
 * loop runs between its steps.
 */
#include "app/somnara/testing/viewer_testing.h"

#include <cstdio>
#include <cstring>

#include "app/somnara/recording/recording.h"
#include "app/somnara/viewer.h"

namespace somnara::testing {

namespace {

// Runs from whichever message loop is active, including a dialog's own, so it can answer while the
// call that opened the dialog is still blocked. Until a dialog with control 1000 exists it returns
// and the timer keeps ticking.
void CALLBACK AnswerCreator(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = FindWindowA("#32770", nullptr);
  if (!d || !GetDlgItem(d, 1000)) return;
  // Stopped before the click, so that a message loop run by the command cannot bring another tick
  // and a second answer.
  KillTimer(nullptr, id);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CopyMatching(const std::string& from, const std::string& pattern, const std::string& to) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((from + "\\" + pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // Only plain files are copied, not subfolders; existing targets are overwritten.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      CopyFileA((from + "\\" + fd.cFileName).c_str(), (to + "\\" + fd.cFileName).c_str(), FALSE);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      // Following these two entries would lead back into the same folder or out of it.
      if (name == "." || name == "..") continue;
      std::string full = path + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
      else DeleteFileA(full.c_str());
    } while (FindNextFileA(h, &fd));
    // The contents and the search handle must be gone before the folder itself can be removed.
    FindClose(h);
  }
  RemoveDirectoryA(path.c_str());
}

// Goes through EnumWindows as its parameter: pid is the process wanted, 0 for any, and windows
// collects the matches.
struct Found {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectViewers(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  char cls[64];
  if (!GetClassNameA(w, cls, sizeof cls) || std::string(cls) != "SOMNARAPLATE" || !IsWindowVisible(w)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (f->pid == 0 || f->pid == pid) f->windows.push_back(w);
  return TRUE;
}

BOOL CALLBACK CountChildren(HWND, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  return TRUE;
}

BOOL CALLBACK CountThreadWindows(HWND w, LPARAM lp) {
  int* n = reinterpret_cast<int*>(lp);
  ++*n;
  // EnumChildWindows reaches descendants at every depth, so nested windows are counted without
  // further recursion.
  EnumChildWindows(w, CountChildren, lp);
  return TRUE;
}

}  // namespace

ProgramFolder::ProgramFolder(const std::string& name, bool withProgram) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // The process id keeps test programs running at the same time apart. Remains under the same name
  // are removed before the folder is made.
  path_ = std::string(temp) + "somnara-" + name + "-" + std::to_string(GetCurrentProcessId());
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
  CreateDirectoryA((path_ + "\\COND").c_str(), nullptr);
  CreateDirectoryA((path_ + "\\COND\\DEFAULT").c_str(), nullptr);
  CreateDirectoryA((path_ + "\\HELP").c_str(), nullptr);
  // The test's own program folder, whatever folder an earlier case's file dialog left current.
  char here[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, here, sizeof here);
  if (char* slash = std::strrchr(here, '\\')) *slash = 0;
  CopyMatching(std::string(here) + "\\COND\\DEFAULT", "*", path_ + "\\COND\\DEFAULT");
  if (withProgram) {
    CopyMatching(here, "*.dll", path_);
    CopyMatching(here, "SOMNARA.exe", path_);
  }
}

ProgramFolder::~ProgramFolder() { RemoveTree(path_); }

bool FileThere(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string IniText(const std::string& path, const char* section, const char* key) {
  char buf[512];
  // The default text tells a missing key from one that is present but empty.
  GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, path.c_str());
  return buf;
}

bool ViewerProcess::Start(const std::string& folder, const std::string& arguments) {
  std::string exe = folder + "\\SOMNARA.exe";
  // The quotes keep a program path with blanks together as one argument.
  std::string line = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  std::vector<char> cmd(line.begin(), line.end());
  cmd.push_back(0);
  return CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) != 0;
}

HWND ViewerProcess::MainWindow(int seconds) const {
  // Looks about 20 times a second, 1200 times for 60 seconds. The 50 ms wait between looks is on
  // the process, so one that ends early gives nullptr at once.
  for (int i = 0; i < seconds * 20; ++i) {
    Found f{pi.dwProcessId, {}};
    EnumWindows(CollectViewers, reinterpret_cast<LPARAM>(&f));
    if (!f.windows.empty()) return f.windows.front();
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

int ViewerProcess::Wait(int seconds) const {
  // A process that was never started also gives -1.
  if (!pi.hProcess || WaitForSingleObject(pi.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return static_cast<int>(code);
}

void ViewerProcess::Close() {
  if (!pi.hProcess) return;
  Found f{pi.dwProcessId, {}};
  EnumWindows(CollectViewers, reinterpret_cast<LPARAM>(&f));
  for (HWND w : f.windows) PostMessageA(w, WM_CLOSE, 0, 0);
  // The process gets 30 seconds to close by itself before it is ended by force. The handles stay
  // open, so Wait can still read the exit code afterwards.
  if (Wait(30) < 0) TerminateProcess(pi.hProcess, 1);
}

ViewerProcess::~ViewerProcess() {
  Close();
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
}

std::vector<HWND> ViewerWindows() {
  Found f{0, {}};
  EnumWindows(CollectViewers, reinterpret_cast<LPARAM>(&f));
  return f.windows;
}

int GdiObjects() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(n);
  int n = 0;
  // When the system reports no count, every 16-bit handle value is tried; GetObjectType answers 0
  // for those that name no object.
  for (uintptr_t i = 1; i < 0x10000; ++i) n += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) ? 1 : 0;
  return n;
}

int UserWindows() {
  int n = 0;
  // Covers the calling thread's windows, so a test has to call it on the thread that made them.
  EnumThreadWindows(GetCurrentThreadId(), CountThreadWindows, reinterpret_cast<LPARAM>(&n));
  return n;
}

namespace {

bool Ascii(const char* t) {
  for (; *t; ++t)
    if (static_cast<unsigned char>(*t) >= 0x80) return false;
  return true;
}

void CollectNonAscii(HWND w, std::vector<std::string>* out) {
  char text[1024] = {};
  GetWindowTextA(w, text, sizeof text);
  if (!Ascii(text)) out->emplace_back(text);
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (lstrcmpiA(cls, "ComboBox") != 0) return;
  const LRESULT n = SendMessageA(w, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT length = SendMessageA(w, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: 1023 characters still fit
    // with the terminator, 1024 do not. A negative length is an error answer.
    if (length < 0 || length >= static_cast<LRESULT>(sizeof text)) continue;
    SendMessageA(w, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (!Ascii(text)) out->emplace_back(text);
  }
}

BOOL CALLBACK CollectChild(HWND c, LPARAM out) {
  CollectNonAscii(c, reinterpret_cast<std::vector<std::string>*>(out));
  return TRUE;
}

}  // namespace

HWND FindClass(HWND parent, const char* name) {
  struct Find {
    const char* name;
    HWND found;
  } f{name, nullptr};
  EnumChildWindows(
      parent,
      [](HWND c, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        char cls[40] = {};
        GetClassNameA(c, cls, sizeof cls);
        // This comparison is case-sensitive, and a class name of 40 characters or more is cut by
        // the buffer and cannot match.
        if (std::string(cls) != f->name) return TRUE;
        f->found = c;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::vector<std::string> NonAsciiTexts(HWND w) {
  std::vector<std::string> out;
  // EnumChildWindows with a null parent would walk the desktop's top-level windows instead.
  if (!w) return out;
  CollectNonAscii(w, &out);
  EnumChildWindows(w, CollectChild, reinterpret_cast<LPARAM>(&out));
  return out;
}

namespace {

// Dispatches the queued messages for about ms milliseconds; taken(msg) answers the messages
// that are dealt with before translation.
void PumpFor(int ms, bool (*taken)(MSG*)) {
  // The sum may wrap round, which the signed difference in the loop condition allows for: end 0x10
  // with the clock at 0xFFFFFFF0 still leaves 32 ms. The queue is emptied at least once, even for
  // 0 ms.
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is dropped, so a window closed by one step does not stop the pumping of later
      // ones.
      if (m.message == WM_QUIT || (taken && taken(&m))) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    Sleep(10);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

}  // namespace

void Pump(int ms) { PumpFor(ms, nullptr); }

void PumpAsViewer(int ms) { PumpFor(ms, ViewerPreTranslate); }

void PressKeyAsViewer(WPARAM key, bool shift, int ms) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // Posted key messages do not change the thread's key state, so Shift is set in it by hand; 0x80
  // is the bit for a key held down.
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  HWND to = GetFocus();
  PostMessageA(to, WM_KEYDOWN, key, 1);
  // The value says repeat count 1, key down before, and key now being released.
  PostMessageA(to, WM_KEYUP, key, 0xC0000001);
  PumpAsViewer(ms);
  // Shift may be let go only after the pump, because the posted keys are handled inside it.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

HWND OpenMainWindow(const std::string& folder, int language) {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  if (!PrepareFoldersAt(inst, folder.c_str())) return nullptr;
  // The language has to be in the settings file before the start-up switches are read, and the
  // file's path is known only once the folders are prepared.
  WritePrivateProfileStringA("INITIAL", "Language", std::to_string(language).c_str(), TheViewer().paths.ini);
  ReadStartupSwitches();
  // An earlier case in this process may have left the class registered, and registering a name
  // twice fails.
  UnregisterClassA(kPlateClass, inst);
  if (!PlateRegisterClass(inst)) return nullptr;
  StartLibraries();
  HWND w = PlateCreateWindow(inst, SW_SHOWMAXIMIZED);
  Pump(1200);  // the start-up continuation (command 1000) closes the start-up panel
  return w;
}

int32_t OpenAnswering(HWND w, PlateRecord* rec, const std::string& path) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerCreator);
  const int32_t r = ViewOpenRecord(w, rec, path.c_str());
  // Needed when no question came up and the timer is still running; after an answer it has nothing
  // left to stop.
  KillTimer(nullptr, timer);
  return r;
}

}  // namespace somnara::testing

// Start-up order of the viewer: start-up path, folders, factory copies, start-up switches,
// the second-start decision, class registration, the libraries, the main window, the loop.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "app/somnara/setup/setupwindows.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/viewer.h"
#include "brainwatch.h"
#include "paneutil.h"
#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

Viewer& TheViewer() {
  static Viewer v{};
  return v;
}

bool PrepareFolders(HINSTANCE instance) {
  char folder[kSettingsPathSize];
  PaneUtilProgramFolder(instance, folder, sizeof folder);
  PaneUtilSetProgramFolder(folder);
  return PrepareFoldersAt(instance, folder);
}

bool PrepareFoldersAt(HINSTANCE instance, const char* folder) {
  Viewer& v = TheViewer();
  v.instance = instance;
  plat::CopyText932(v.programFolder, sizeof v.programFolder, folder);
  if (!BuildFolderPaths(v.programFolder, &v.paths)) return false;
  for (const char* name : kFactoryFiles) {
    char target[kSettingsPathSize * 2], source[kSettingsPathSize * 2];
    std::snprintf(target, sizeof target, "%s%s", v.paths.cond, name);
    std::snprintf(source, sizeof source, "%sDEFAULT\\%s", v.paths.cond, name);
    if (!plat::FileExists(target)) CopyFileA(source, target, FALSE);  // a failed copy is not reported
  }
  if (!plat::FileExists(v.paths.manual)) v.paths.manual[0] = 0;
  return true;
}

void ReadStartupSwitches() {
  Viewer& v = TheViewer();
  if (static_cast<int32_t>(plat::IniGetInt("INITIAL", "Debug", 0, v.paths.ini)) != 0) PaneUtilDebugSwitch(1);
  v.language = static_cast<int16_t>(plat::IniGetInt("INITIAL", "Language", 1, v.paths.ini));
  v.viewerType = static_cast<int16_t>(plat::IniGetInt("INITIAL", "ViewerType", 0, v.paths.ini));
}

namespace {

void BringForward(HWND running) {
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  SetForegroundWindow(running);
}

}  // namespace

ATOM PlateRegisterClass(HINSTANCE instance) {
  Viewer& v = TheViewer();
  v.instance = instance;
  HWND running = FindWindowA(kPlateClass, nullptr);
  const int32_t doubleExe = static_cast<int32_t>(plat::IniGetInt("INITIAL", "DoubleExe", 0, v.paths.ini));
  switch (DecideSecondStart(running != nullptr, std::strlen(v.startupPath), doubleExe)) {
    case SecondStart::HandOverPath: {
      BringForward(running);
      COPYDATASTRUCT cd{kCopyDataStartupPath, static_cast<DWORD>(std::strlen(v.startupPath) + 1), v.startupPath};
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd), SMTO_ABORTIFHUNG, 10000, &answer);
      return 0;
    }
    case SecondStart::BringForward: BringForward(running); return 0;
    case SecondStart::Run: break;
  }
  WindowClassSpec spec{};
  spec.name = kPlateClass;
  spec.proc = PlateWndProc;
  spec.style = CS_HREDRAW | CS_VREDRAW;
  spec.windowExtra = 8;
  spec.icon = LoadIconA(instance, MAKEINTRESOURCEA(v.viewerType == 1 ? IDI_KELDASCOPE : IDI_SOMNARA));
  spec.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  spec.menu = MAKEINTRESOURCEA(v.language ? IDM_SOMNARA_JP : IDM_SOMNARA_EG);
  // Windows 95-type systems of version 4 and later take the small icon through the extended call.
  const DWORD version = GetVersion();
  spec.smallIcon = (version & 0x80000000u) && LOBYTE(LOWORD(version)) >= 4;
  return RegisterWindowClass(instance, spec);
}

void StartLibraries() {
  PaneUtilStartup();
  GetCustomVersion();
  BRAINWATCHGetVersion();
  RECORDHUBGetVersion();
  ARCHIVISTGetVersion();
}

HWND PlateCreateWindow(HINSTANCE instance, int) {
  HWND w = CreateWindowExA(0, kPlateClass, "Marlix System", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                           instance, nullptr);
  if (!w) return nullptr;
  if (!TheViewer().accelerators) TheViewer().accelerators = LoadAcceleratorsA(instance, "SOMNARAACCEL");
  ShowWindow(w, SW_SHOWMAXIMIZED);
  // The first ShowWindow of a process may take the show command of its start instead.
  if (!IsZoomed(w)) ShowWindow(w, SW_SHOWMAXIMIZED);
  UpdateWindow(w);
  return w;
}

int RunViewer(HINSTANCE instance, const char* commandLine) {
  Viewer& v = TheViewer();
  // An over-long command line is refused: the viewer starts without a recording.
  StartupPathFromCommandLine(commandLine, v.startupPath, sizeof v.startupPath);
  if (!PrepareFolders(instance)) return 0;
  ReadStartupSwitches();
  if (!PlateRegisterClass(instance)) return 0;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  StartLibraries();
  if (!PlateCreateWindow(instance, SW_SHOWMAXIMIZED)) return 0;
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    if (ViewerPreTranslate(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return static_cast<int>(m.wParam);
}

namespace {

bool IsDialogWindow(HWND w) {
  char name[8] = {};
  return GetClassNameA(w, name, sizeof name) == 6 && std::strcmp(name, "#32770") == 0;
}

bool IsChildWindow(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0; }

}  // namespace

HWND ModelessDialogOf(HWND w) {
  // Up through the child windows to the nearest dialog; a top-level window that is not one
  // (the main window, a plug-in's own frame) ends the walk.
  HWND d = w;
  while (d && !IsDialogWindow(d)) d = IsChildWindow(d) ? GetParent(d) : nullptr;
  if (!d) return nullptr;
  // A panel that its dialog takes into its own Tab order is the dialog's.
  while (IsChildWindow(d) && (GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) {
    HWND up = GetParent(d);
    if (!up || !IsDialogWindow(up)) break;
    d = up;
  }
  return d;
}

bool ViewerPreTranslate(MSG* m) {
  Viewer& v = TheViewer();
  if (v.currentPanel && IsDialogMessageA(v.currentPanel, m)) return true;
  if (SetupWindowMessage(m)) return true;
  if (v.accelerators && v.mainWindow && TranslateAcceleratorA(v.mainWindow, v.accelerators, m)) return true;
  // The keys of any other modeless dialog, the viewer's or a plug-in's, a window of its own or a
  // panel in a plug-in window: Tab, the arrows, Enter and Esc as in a dialog.
  if (m->message < WM_KEYFIRST || m->message > WM_KEYLAST) return false;
  HWND d = ModelessDialogOf(m->hwnd);
  return d && IsWindowEnabled(d) && IsDialogMessageA(d, m);
}

}  // namespace somnara

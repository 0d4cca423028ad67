// The AV window (a resizable window whose place survives in AVCTRLINFO) and the binding of the
// picture library that decides whether the event panel offers it.
#include <windows.h>

#include <cstdio>

#include "app/somnara/panels/eventmedia.h"
#include "app/somnara/panels/eventpanel.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/viewer.h"
#include "platform/inifile.h"
#include "platform/library.h"
#include "platform/winskel/dialogskel.h"
#include "resources/somnara/eventlog_res.h"

namespace somnara {

namespace {

constexpr const char* kSection = "AVCTRLINFO";
constexpr int kAvClosed = 1003;  // the main window's command when the AV window went

struct ImageLib {
  plat::LibraryHandle lib;
  void* bmpToDib;
  void* jpgToDib;
};
ImageLib g_image;

int Read(const char* key, int def) {
  return static_cast<int32_t>(plat::IniGetInt(kSection, key, def, TheViewer().paths.ini));
}

void AVWindowOnInit(HWND d) {
  if (TheViewer().language == 0) SetTextFromTable(d, 0, IDS_AVTITLE_EG);  // the template's title is Japanese
  RECT r;
  GetWindowRect(d, &r);
  const PanelBox b = AVWindowPlace(Read("PosX", 400), Read("PosY", 200), Read("Width", 0), Read("Height", 0),
                                   GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.right - r.left,
                                   r.bottom - r.top);
  SetWindowPos(d, nullptr, b.x, b.y, b.w, b.h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SendMessageA(d, WM_USER + 101, 0, 0);
}

void AVWindowOnDestroy(HWND d) {
  RECT r;
  GetWindowRect(d, &r);
  const int values[] = {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                        static_cast<int>(r.bottom - r.top)};
  const char* keys[] = {"PosX", "PosY", "Width", "Height"};
  plat::IniSave save(TheViewer().paths.ini);
  for (int i = 0; i < 4; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%i", values[i]);
    save.Write(kSection, keys[i], t);
  }
  save.Commit();
  if (HWND owner = GetWindow(d, GW_OWNER)) PostMessageA(owner, WM_COMMAND, kAvClosed, 0);
}

// The event picture is not drawn: the window is the place that an outside viewer fills.
void AVWindowDraw(HWND) {}

// A modeless window without a state of its own: the close box destroys it, and its place is
// saved on the way.
const winskel::DialogClass<winskel::NoState> kAVWindow{
    .init = [](HWND d, winskel::NoState&) { AVWindowOnInit(d); },
    .command = [](HWND, winskel::NoState&, int, int) -> INT_PTR { return TRUE; },  // nothing changes
    .close = [](HWND d, winskel::NoState&) -> INT_PTR { return DestroyWindow(d), TRUE; },
    .message = [](HWND d, winskel::NoState&, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg == WM_DESTROY) AVWindowOnDestroy(d);
      else if (msg == WM_USER + 101) AVWindowDraw(d);
      else return FALSE;
      return TRUE;
    },
};

}  // namespace

INT_PTR CALLBACK AVWindowDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kAVWindow, d, msg, wp, lp);
}

int16_t AVWindowToggle(HWND main, PlateRecord* rec) {
  if (!rec->s.avControl) return 0;
  EventMedia& m = rec->media;
  if (m.avWindow && IsWindow(m.avWindow)) {
    PostMessageA(m.avWindow, WM_CLOSE, 0, 0);
    m.avWindow = nullptr;
    return 0;
  }
  m.avWindow = CreateDialogParamA(TheViewer().instance, "AVCTRLWND_JP", main, AVWindowDlgProc, 0);
  return m.avWindow ? 1 : 0;
}

bool EventMediaCommand(HWND main, PlateRecord* rec, int id) {
  if (id != kAvClosed) return false;
  rec->media.avWindow = nullptr;
  SidePanelRefresh(main, rec, 0);
  return true;
}

int16_t ImageLibBind() {
  g_image.bmpToDib = plat::ResolveExport(g_image.lib, "BMPtoDIB");
  if (!g_image.bmpToDib) return 1;
  g_image.jpgToDib = plat::ResolveExport(g_image.lib, "JPGtoDIB");
  if (!g_image.jpgToDib) return 2;
  return 0;
}

int16_t ImageLibLoad(int) {
  if (g_image.lib) return -1;
  g_image.lib = plat::LoadLibraryByName("imgctl.DLL");
  if (!g_image.lib) return -2;
  const int16_t bound = ImageLibBind();
  if (bound != 0) {
    plat::FreeLibraryHandle(g_image.lib);
    g_image = ImageLib{};
  }
  return bound;
}

int16_t ImageLibFree() {
  if (!g_image.lib) return 0;
  // FreeLibraryHandle reports nothing; FreeLibrary's answer decides whether the handle is forgotten.
  if (!FreeLibrary(static_cast<HMODULE>(g_image.lib))) return 0;
  g_image = ImageLib{};
  return 1;
}

}  // namespace somnara

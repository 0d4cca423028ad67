// Stand-in for the outside window-utility library: shared fonts, dialog placement,
// numbered, modeless and About dialogs, the program folder, the start-up and exit calls
// and debug text, exactly as far as the libraries and the viewer use them.
#include <windows.h>

#include <cstring>
#include <deque>
#include <vector>

#include "paneutil.h"
#include "platform/debugsink.h"
#include "platform/winskel/dialogskel.h"

namespace {

constexpr int kSharedFonts = 16;

struct SharedFont {
  HFONT font;
  int width;
  int height;
};

SharedFont g_fonts[kSharedFonts];
std::deque<int32_t> g_answers;
bool g_debug = true;
char g_programFolder[MAX_PATH];
// The modeless panels and notices made by @24, with their owners, for the exit call.
struct Modeless {
  HWND dialog, owner;
};
std::vector<Modeless> g_modeless;

// Shared font n: 0-12 grow from 12 px, 13 and 14 are the small and large label fonts.
int SharedFontHeight(int n) {
  if (n == 13) return 10;
  if (n == 14) return 16;
  return 12 + (n % 13);
}

SharedFont* Font(int n) {
  if (n < 0 || n >= kSharedFonts) return nullptr;
  SharedFont& f = g_fonts[n];
  if (!f.font) {
    f.font = CreateFontA(-SharedFontHeight(n), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    if (!f.font) return nullptr;
    f.width = SharedFontHeight(n) / 2;
    f.height = SharedFontHeight(n);
    if (HDC dc = CreateCompatibleDC(nullptr)) {
      HGDIOBJ old = SelectObject(dc, f.font);
      TEXTMETRICA tm;
      if (GetTextMetricsA(dc, &tm)) {
        if (tm.tmAveCharWidth > 0) f.width = tm.tmAveCharWidth;
        if (tm.tmHeight > 0) f.height = tm.tmHeight;
      }
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  }
  return &f;
}

void CentreIn(HWND dialog, const RECT& area) {
  RECT r;
  if (!dialog || !GetWindowRect(dialog, &r)) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = area.left + ((area.right - area.left) - w) / 2;
  int y = area.top + ((area.bottom - area.top) - h) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The numbered dialogs end with the button pressed; the close box is Cancel.
const winskel::DialogClass<winskel::NoState> kNumberedDialog{
    .init = [](HWND dlg, winskel::NoState&) { PaneUtilPlaceDialogOver(dlg, GetParent(dlg)); },
    .command = [](HWND dlg, winskel::NoState&, int id, int code) -> INT_PTR {
      if (code != BN_CLICKED) return FALSE;
      EndDialog(dlg, id);
      return TRUE;
    },
};

INT_PTR CALLBACK NumberedDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kNumberedDialog, dlg, msg, wp, lp);
}

// The modeless panels and notices close by destroying themselves and leave the exit call's list.
const winskel::DialogClass<winskel::NoState> kModelessDialog{
    .close = [](HWND dlg, winskel::NoState&) -> INT_PTR { return DestroyWindow(dlg), TRUE; },
    .message = [](HWND dlg, winskel::NoState&, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg != WM_DESTROY) return FALSE;
      for (size_t i = 0; i < g_modeless.size(); ++i)
        if (g_modeless[i].dialog == dlg) {
          g_modeless.erase(g_modeless.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      return FALSE;
    },
};

INT_PTR CALLBACK ModelessDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kModelessDialog, dlg, msg, wp, lp);
}

// A scripted answer, when one is queued (tests never wait on a modal dialog).
bool TakeAnswer(int32_t* answer) {
  if (g_answers.empty()) return false;
  *answer = g_answers.front();
  g_answers.pop_front();
  return true;
}

}  // namespace

extern "C" {

intptr_t WINAPI PaneUtilSharedFont(int32_t what, int32_t font) {
  SharedFont* f = Font(font);
  if (!f) return 0;
  switch (what) {
    case PANEFONT_HANDLE: return reinterpret_cast<intptr_t>(f->font);
    case PANEFONT_WIDTH: return f->width;
    case PANEFONT_HEIGHT: return f->height;
  }
  return 0;
}

void WINAPI PaneUtilPlaceDialog(HWND dialog) {
  RECT area;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return;
  CentreIn(dialog, area);
}

void WINAPI PaneUtilPlaceDialogOver(HWND dialog, HWND parent) {
  RECT area;
  if (parent && GetWindowRect(parent, &area)) CentreIn(dialog, area);
  else PaneUtilPlaceDialog(dialog);
}

HFONT WINAPI PaneUtilCreateFont(int32_t height, const char* face, int32_t weight, int32_t) {
  return CreateFontA(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, face ? face : "Arial");
}

int32_t WINAPI PaneUtilNumberedDialog(HWND owner, HINSTANCE module, int32_t resource) {
  int32_t answer;
  if (TakeAnswer(&answer)) return answer;
  INT_PTR r = DialogBoxParamA(module, MAKEINTRESOURCEA(resource), owner, NumberedDialogProc, 0);
  return r < 0 ? 0 : static_cast<int32_t>(r);
}

int32_t WINAPI PaneUtilAboutBox(HWND owner, HINSTANCE module, int32_t resource) {
  return PaneUtilNumberedDialog(owner, module, resource);
}

HWND WINAPI PaneUtilModelessDialog(HWND owner, HINSTANCE module, int32_t resource) {
  HWND dlg = CreateDialogParamA(module, MAKEINTRESOURCEA(resource), owner, ModelessDialogProc, 0);
  if (!dlg) return nullptr;
  g_modeless.push_back(Modeless{dlg, owner});
  PaneUtilPlaceDialog(dlg);
  ShowWindow(dlg, SW_SHOWNORMAL);
  UpdateWindow(dlg);
  return dlg;
}

int32_t WINAPI PaneUtilProgramFolder(HINSTANCE module, char* folder, int32_t size) {
  if (!folder || size <= 0) return 0;
  folder[0] = 0;
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  if (n == 0 || n >= MAX_PATH) return 0;
  // The folder ends at the last separator that is a whole character (code page 932).
  int32_t cut = -1;
  for (DWORD i = 0; i < n; ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < n) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/') cut = static_cast<int32_t>(i);
  }
  if (cut < 0 || cut >= size) return 0;
  std::memcpy(folder, path, static_cast<size_t>(cut));
  folder[cut] = 0;
  return cut;
}

int32_t WINAPI PaneUtilSetProgramFolder(const char* folder) {
  if (!folder) return 0;
  size_t n = std::strlen(folder);
  if (n >= sizeof g_programFolder) return 0;
  std::memcpy(g_programFolder, folder, n + 1);
  return static_cast<int32_t>(n);
}

int32_t WINAPI PaneUtilStartup(void) { return 1; }

int32_t WINAPI PaneUtilExit(HWND mainWindow, const char*) {
  std::vector<HWND> mine;
  for (const Modeless& m : g_modeless)
    if (m.owner == mainWindow) mine.push_back(m.dialog);
  for (HWND d : mine)
    if (IsWindow(d)) DestroyWindow(d);
  return 0;
}

int32_t WINAPI PaneUtilDebugSwitch(int32_t on) {
  int32_t was = g_debug ? 1 : 0;
  g_debug = on != 0;
  return was;
}

int32_t WINAPI PaneUtilDebugText(const char* text) {
  if (text && g_debug) {
    plat::DebugText(text);
    OutputDebugStringA(text);
  }
  return 0;
}

int32_t WINAPI PaneUtilQueueDialogAnswer(int32_t answer) {
  if (answer < 0) g_answers.clear();
  else g_answers.push_back(answer);
  return static_cast<int32_t>(g_answers.size());
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    for (SharedFont& f : g_fonts)
      if (f.font) DeleteObject(f.font);
  }
  return TRUE;
}

// Stand-in for the outside window-utility library: shared fonts, dialog placement,
// numbered dialogs and debug text, exactly as far as the libraries use them.
#include <windows.h>

#include <deque>

#include "paneutil.h"
#include "platform/debugsink.h"

namespace {

constexpr int kSharedFonts = 16;

struct SharedFont {
  HFONT font;
  int width;
  int height;
};

SharedFont g_fonts[kSharedFonts];
std::deque<int32_t> g_answers;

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

INT_PTR CALLBACK NumberedDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      PaneUtilPlaceDialogOver(dlg, GetParent(dlg));
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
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
  if (!g_answers.empty()) {
    int32_t answer = g_answers.front();
    g_answers.pop_front();
    return answer;
  }
  INT_PTR r = DialogBoxParamA(module, MAKEINTRESOURCEA(resource), owner, NumberedDialogProc, 0);
  return r < 0 ? 0 : static_cast<int32_t>(r);
}

int32_t WINAPI PaneUtilDebugText(const char* text) {
  if (text) {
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

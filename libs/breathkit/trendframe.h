// What the bio, spectrum and Pes graphs share beyond the frame: the plot of a trend graph, its
// background, axes, title and hour marks, and a class procedure that answers some messages
// before the frame does.
#pragma once
#include <windows.h>

#include <string>

#include "graphframe.h"

namespace breathkit::win {

struct TrendPlot {
  int32_t L, G, right, B, width, height;
};
// The plot inside rect: from the label column, below the top band (and extraTop more), above
// the bottom band and one pixel.
TrendPlot TrendLayout(const Metrics& m, const RECT& rect, int32_t extraTop);
// The cached picture's white and cream (screen only), the closed frame of the print layout, the
// axes, the title and the hour marks (ticks tickHeight high on screen, lineHeight / 3 in print).
void TrendBase(HDC dc, const RESPINFO& r, const TrendPlot& p, const Metrics& m, const RECT& rect, DrawMode mode,
               const std::string& title, int32_t tickHeight);
int32_t TextExtent(HDC dc, const std::string& t);
// The "Color" submenu (1300-1303), and a separator with "Trend Image Copy" (1154) and
// "Trend Data Text Copy" (1155).
void AppendColourMenu(HMENU menu);
void AppendCopyEntries(HMENU menu);

// A graph class whose window answers some messages itself (before returns true and sets
// *result) and leaves the others to the frame.
template <const GraphKind& K, bool (*Before)(HWND, UINT, WPARAM, LPARAM, LRESULT*)>
LRESULT CALLBACK GraphProcWith(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  static constexpr winskel::WindowClass kClass{
      .state = winskel::OwnedState<RespGraphState>(),
      .fontPlace = RESPWND_LONGFONT,
      .redrawOnEnable = true,
      .dlgCode = DLGC_WANTALLKEYS,
      .fallback =
          [](HWND w, UINT msg, WPARAM wp, LPARAM lp) {
            LRESULT result = 0;
            if (Before(w, msg, wp, lp, &result)) return result;
            return GraphFrame(K, w, msg, wp, lp);
          },
  };
  return winskel::Dispatch(kClass, w, msg, wp, lp);
}

}  // namespace breathkit::win

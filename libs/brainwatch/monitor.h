// The monitor window's side of the library: the window record around the portable state,
// and the drawing engine's routines over it.
#pragma once
#include <windows.h>

#include <vector>

#include "brainwatch.h"
#include "feed.h"
#include "layout.h"
#include "menu.h"
#include "overlays.h"
#include "properties.h"
#include "state.h"
#include "platform/winskel/winskel.h"

namespace brainwatch::win {

// Window extra bytes: the skeleton's record and owner places, then the monitor's own (64-bit:
// each long is 8 bytes wide).
using winskel::kLongOwner;
using winskel::kLongState;
constexpr int kLongFont = winskel::kFirstOwnPlace;
constexpr int kWordRepeat = kLongFont + 8;
constexpr int kExtraBytes = kWordRepeat + 8;

struct Monitor {
  HWND self = nullptr;
  MonitorState st;
  HBITMAP backBitmap = nullptr, traceBitmap = nullptr;
  SIZE backSize{}, traceSize{};
  int32_t layoutScreenHeight = 0;  // the screen height the last layout scaled the strips for
  uint32_t* traceBits = nullptr;  // the trace layer's pixels (a top-down 32-bit DIB section)
  uint32_t* backBits = nullptr;   // the background's pixels (the same kind of section)
  // The monitor's own memory DC, kept from page to page (LayerDc), and whether a use holds it.
  HDC layerDc = nullptr;
  bool layerDcHeld = false;
  HFONT textFont = nullptr, captionFont = nullptr, annotationFont = nullptr, valueFont = nullptr;
  HPEN colorPens[kColors] = {};
  COLORREF penColors[kColors] = {};  // the colour each pen was made with
  HDC traceDc = nullptr;             // the memory DC holding the trace layer during a message
  HBRUSH colorBrushes[kColors] = {};
  std::vector<Point> points;  // the point buffer, kept between pages
  std::vector<POINT> polyline;
};

extern HINSTANCE g_instance;

Monitor* MonitorOf(HWND w);
int32_t ScreenHeight();
void PostNotify(Monitor& m, int code);
void SendNotify(Monitor& m, int code);

// Drawing engine (draw.cpp).
void MakeColorTools(Monitor& m);
void FreeColorTools(Monitor& m);
void DiscardLayers(Monitor& m);
HBITMAP MakeBackground(Monitor& m);
void MakeTraceLayer(Monitor& m);
// A finished page onto the window, as painting shows it (frame, trace layer, calibration bar,
// cursor); the windows over the monitor (event panels) are asked to paint again.
void ShowPage(Monitor& m);
void DrawBackground(Monitor& m, HDC dc, int kind, int penChoice);
void DrawEpochGrid(Monitor& m, HDC dc, int32_t s0);
void DrawCaption(Monitor& m, HDC dc);
void DrawCalBar(Monitor& m, HDC dc, bool restore);
// One channel's page polyline (divisor <= 0: samples fill the width) and segment values.
bool DrawPageTrace(Monitor& m, HDC dc, int kind, MonitorChannel& c, const int16_t* samples, int32_t n,
                   int32_t divisor);
void DrawSegmentValues(Monitor& m, HDC dc, const MonitorChannel& c);
void DrawAmpGrid(Monitor& m, HDC dc, const MonitorChannel& c, int32_t a);
// Panel events over a channel: pass 0 fills, pass 1 outlines (only with panelSync).
void DrawPanelOverlay(Monitor& m, HDC dc, const MonitorChannel& c, int pass);
void DrawPageMarks(Monitor& m, HDC dc, const uint16_t* words, int32_t n, int32_t step);
void DrawAnnotations(Monitor& m, HDC dc);
void DrawMemoryError(Monitor& m, HDC dc);
// The layers onto a device context in client coordinates (paint and print).
void PaintLayers(Monitor& m, HDC dc);

// A popup menu of menu data (separators, submenus, checks, greyed items); nullptr when
// none could be made.
HMENU MakePopup(const std::vector<MenuEntry>& entries);

// Cursors and overlay items (overlay_draw.cpp). DrawCursor's operation: 0 erase, 1 draw,
// 2 erase and draw; values asks the time cursor for its value texts.
bool CursorValuesOn(const MonitorState& s);
void DrawCursor(Monitor& m, HDC dc, int op, bool values);
void EraseCursor(Monitor& m);
void OnSetCursorMode(Monitor& m, int mode);
void OnSetCursorPoint(Monitor& m, int32_t pos);
void OnDrawOverlayItems(Monitor& m, WPARAM wp, const void* items);

// The monitor's memory DC for one use: a DC made and deleted for each of a page's twenty and
// more messages costs the system an allocation each time, so one is made once and kept. Each
// use saves its state and restores it at the end, so that every use starts from a new DC's
// state; a use while another holds it (a message sent from within one) gets a DC of its own.
class LayerDc {
 public:
  explicit LayerDc(Monitor& m);
  ~LayerDc();
  LayerDc(const LayerDc&) = delete;
  LayerDc& operator=(const LayerDc&) = delete;
  HDC get() const { return dc_; }

 private:
  Monitor& m_;
  HDC dc_ = nullptr;
  int saved_ = 0;
  bool own_ = false;
};
// The kept DC's end, with the monitor's.
void FreeLayerDc(Monitor& m);

// A memory DC with the trace layer selected, for the duration of a message.
class TraceDc {
 public:
  explicit TraceDc(Monitor& m);
  ~TraceDc();
  HDC get() const { return dc_; }

 private:
  LayerDc layer_;
  HDC dc_;
  HGDIOBJ old_;
  Monitor* monitor_;
};

// The background's pixels under the trace layer copied into it: the trace layer as each page
// starts (a copy of the section's pixels, as a block transfer between the two would make it).
void ClearTraceLayer(Monitor& m);

LRESULT CALLBACK MonitorWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PanelWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace brainwatch::win

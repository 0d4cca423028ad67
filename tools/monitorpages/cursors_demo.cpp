#include "platform/winskel/dib.h"
#include "cursors_demo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "brainwatch.h"
#include "monitor.h"
#include "tools/screenshot/capture.h"
#include "tools/screenshot/png.h"

namespace {

struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0x00RRGGBB, top row first
};

Shot Print(HWND m) {
  RECT cr;
  GetClientRect(m, &cr);
  Shot s;
  s.w = cr.right, s.h = cr.bottom;
  void* bits = nullptr;
  HBITMAP dib = winskel::CreateTopDown32(nullptr, s.w, s.h, &bits);
  if (!dib) return s;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  SendMessageA(m, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  s.px.assign(p, p + size_t(s.w) * size_t(s.h));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return s;
}

// Lays the pixels in which `shot` differs from `base` over `out`.
void Lay(Shot& out, const Shot& base, const Shot& shot) {
  if (shot.px.size() != out.px.size() || base.px.size() != out.px.size()) return;
  for (size_t i = 0; i < out.px.size(); ++i)
    if (shot.px[i] != base.px[i]) out.px[i] = shot.px[i];
}

// Pixels of the rectangle (inclusive, clipped to the picture) in which shot differs from base.
int Differing(const Shot& base, const Shot& shot, int left, int top, int right, int bottom) {
  if (base.px.size() != shot.px.size() || base.w != shot.w) return 0;
  int n = 0;
  for (int yy = std::max(top, 0); yy <= std::min(bottom, shot.h - 1); ++yy)
    for (int xx = std::max(left, 0); xx <= std::min(right, shot.w - 1); ++xx)
      n += shot.px[size_t(yy) * size_t(shot.w) + size_t(xx)] != base.px[size_t(yy) * size_t(shot.w) + size_t(xx)];
  return n;
}

// The left button as the user presses it: a click, or a drag held past the monitor's gesture
// time so that it moves the cursor rather than paging or zooming.
void Button(HWND m, UINT msg, int x, int y, WPARAM keys) { SendMessageA(m, msg, keys, MAKELPARAM(x, y)); }
void Click(HWND m, int x, int y) {
  Button(m, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Button(m, WM_LBUTTONUP, x, y, 0);
}
void Drag(HWND m, int x0, int y0, int x1, int y1) {
  Button(m, WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
  Sleep(250);
  for (int k = 1; k <= 4; ++k) Button(m, WM_MOUSEMOVE, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4, MK_LBUTTON);
  Button(m, WM_LBUTTONUP, x1, y1, 0);
}

bool Write(const Shot& s, const std::string& path) {
  std::vector<uint8_t> rgb(s.px.size() * 3);
  for (size_t i = 0; i < s.px.size(); ++i) {
    rgb[i * 3] = uint8_t(s.px[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(s.px[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(s.px[i]);
  }
  return !s.px.empty() && WritePng(path, s.w, s.h, rgb);
}

void SetProp(HWND m, int id, int index, int32_t value) {
  SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(id, index), value);
}

BRAINWATCHOVERLAYITEM Item(uint16_t kind, uint16_t colour, int32_t channel, int32_t rate, int32_t start, int32_t end,
                           const char* text) {
  // Solid outline, the reserved fields zero.
  BRAINWATCHOVERLAYITEM it{kind, colour, 0, 0, channel, rate, start, end, {}, {}};
  std::strncpy(it.text, text, sizeof it.text - 1);
  return it;
}

}  // namespace

bool WriteCursorDemo(HWND m, int pageRate, const std::string& path, const std::string& pagePath) {
  auto* monitor = reinterpret_cast<brainwatch::win::Monitor*>(GetWindowLongPtrA(m, 0));
  if (!monitor || pageRate <= 0) return false;
  brainwatch::MonitorState& s = monitor->st;
  const int channels = int(SendMessageA(m, BWM_GETPROPERTY, BWP_CHCOUNT, 0));
  if (channels < 17) return false;  // the demo night's montage
  const auto y = [&](int ch) { return s.channels[ch].centreY; };
  const auto x = [&](double sec) { return s.traceRect.left + int(sec * (s.traceRect.right - s.traceRect.left + 1) / s.pageSpanSec); };
  const int32_t at = pageRate;  // page samples per second

  // The caller's overlay items go into the trace layer and stay under every cursor.
  BRAINWATCHOVERLAYITEM items[] = {
      Item(BWOI_TRACEBOX, 4, 0, s.channels[0].rate, int32_t(1.0 * at), int32_t(2.6 * at), "Spindle,1.6 s"),
      Item(BWOI_SPANBOX, 2, 0, 0, int32_t(7.5 * at), int32_t(9.0 * at), ""),
      Item(BWOI_TOPBAR, 6, 3, 0, int32_t(7.5 * at), int32_t(9.0 * at), ""),
      Item(BWOI_LEVELBAR, 13, 9, 0, int32_t(22.5 * at), int32_t(28.5 * at), "Flow limitation,6 s"),
  };
  items[1].lineStyle = 1;  // dashed
  SendMessageA(m, BWM_DRAWOVERLAYITEMS, MAKEWPARAM(sizeof items / sizeof items[0], 1), reinterpret_cast<LPARAM>(items));
  SendMessageA(m, BWM_PAGEDONE, 0, 0);

  // The calibration scale over the flat position channel, the cursor values of every channel.
  SetProp(m, BWP_SHOWFIXSCALE, 0, 1);
  s.fixScaleX = x(25.2), s.fixScaleY = y(13) + 10;
  SetProp(m, BWP_P50, 0, 1);
  SetProp(m, BWP_CURSORVALUE, 0, 1);
  for (int c = 0; c < channels; ++c) SetProp(m, BWP_CHVALUEMODE, c, 1);
  SetProp(m, BWP_CURSORBRACKET, 0, 1);
  SetProp(m, BWP_BRACKETLENGTH, 0, 2 * at);

  SendMessageA(m, BWM_SETCURSORMODE, 0, 0);
  const Shot base = Print(m);  // the page, its overlays and the scale, without a cursor

  // Each cursor as the user places it: the viewer's cursor command sets the mode, the mouse
  // places it on the page. Every one must change the page where it stands.
  bool drawn = true;
  const auto changed = [&](const Shot& shot, const char* what, int left, int top, int right, int bottom) {
    const int n = Differing(base, shot, left, top, right, bottom);
    if (n < 20) {
      std::fprintf(stderr, "monitorpages: the %s is not drawn (%d pixels changed)\n", what, n);
      drawn = false;
    }
  };
  // 1. The time cursor clicked at 5 s, with its two-second window and the values at its sample;
  // the page picture shows it.
  SendMessageA(m, BWM_SETCURSORMODE, 1, 0);
  Click(m, x(5.0), y(2));
  Shot out = Print(m);
  changed(out, "time cursor", x(5.0) - 2, s.traceRect.top, x(5.0) + 2, s.traceRect.bottom);
  if (!pagePath.empty() && !CaptureClient(m, pagePath)) return false;
  // 2 and 3. A zoom box dragged over the respiratory channels and an area box over chin EMG
  // and ECG.
  SendMessageA(m, BWM_SETCURSORMODE, 2, 0);
  Drag(m, x(10.5), y(8) - 25, x(14.5), y(11) + 25);
  Shot zoom = Print(m);
  changed(zoom, "zoom box", x(10.5) - 2, y(8) - 27, x(14.5) + 2, y(11) + 27);
  Lay(out, base, zoom);
  SendMessageA(m, BWM_SETCURSORMODE, 3, 0);
  Drag(m, x(16.5), y(6) - 20, x(20.5), y(7) + 20);
  Shot area = Print(m);
  changed(area, "area box", x(16.5) - 2, y(6) - 22, x(20.5) + 2, y(7) + 22);
  Lay(out, base, area);
  // 4. %TIME marking: two runs dragged along the two leg channels.
  SendMessageA(m, BWM_CLEARMARKS, 0, 0);
  SendMessageA(m, BWM_SETCURSORMODE, 4, 0);
  Drag(m, x(22.0), y(15), x(25.5), y(15));
  Drag(m, x(25.5) + 1, y(16), x(29.0), y(16));
  Shot marks = Print(m);
  changed(marks, "%TIME marking", x(22.0), s.traceRect.top, x(29.0), s.traceRect.bottom);
  Lay(out, base, marks);
  SendMessageA(m, BWM_SETCURSORMODE, 0, 0);
  return Write(out, path) && drawn;
}

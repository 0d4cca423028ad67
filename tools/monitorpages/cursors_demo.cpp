#include "platform/winskel/dib.h"
#include "cursors_demo.h"

#include <cstring>
#include <vector>

#include "brainwatch.h"
#include "monitor.h"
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

bool WriteCursorDemo(HWND m, int pageRate, const std::string& path) {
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

  // 1. The time cursor with its two-second window and the values at its sample.
  SendMessageA(m, BWM_SETCURSORMODE, 1, 0);
  SendMessageA(m, BWM_SETCURSORPOINT, 5 * at, 0);
  Shot out = Print(m);
  // 2 and 3. A zoom box over the respiratory channels and an area box over chin EMG and ECG,
  // with the corners a drag leaves.
  SendMessageA(m, BWM_SETCURSORMODE, 2, 0);
  s.cursorStartX = x(10.5), s.cursorStartY = y(8) - 25, s.cursorEndX = x(14.5), s.cursorEndY = y(11) + 25;
  Lay(out, base, Print(m));
  SendMessageA(m, BWM_SETCURSORMODE, 3, 0);
  s.cursorStartX = x(16.5), s.cursorStartY = y(6) - 20, s.cursorEndX = x(20.5), s.cursorEndY = y(7) + 20;
  Lay(out, base, Print(m));
  // 4. %TIME marking: two runs at the two leg channels, marked as a release would mark them.
  SendMessageA(m, BWM_CLEARMARKS, 0, 0);
  SendMessageA(m, BWM_SETCURSORMODE, 4, 0);
  brainwatch::FillTimeMarks(s, x(22.0), x(25.5), uint16_t(y(15)));
  brainwatch::FillTimeMarks(s, x(25.5) + 1, x(29.0), uint16_t(y(16)));
  Lay(out, base, Print(m));
  SendMessageA(m, BWM_SETCURSORMODE, 0, 0);
  return Write(out, path);
}

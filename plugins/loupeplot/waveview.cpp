// NVIEWZOOMSCALEWAVECLASS: the selected stretch of one channel stretched over the view, its
// amplitude and time grid, the detected waves of the current band marked on it, the band's mean
// and SD, and two measuring cursors. One painter serves the screen, the copied picture and the
// printed report.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/textfmt.h"
#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/loupeplot.h"
#include "plugins/loupeplot/viewkit.h"
#include "widgetry.h"

namespace loupe {

namespace {

using plat::fmt::Format;
constexpr auto kTies = plat::fmt::Ties::AwayFromZero;
constexpr char kClass[] = "NVIEWZOOMSCALEWAVECLASS";

constexpr COLORREF kBack = RGB(255, 242, 233), kGrid = RGB(255, 255, 0), kMarks = RGB(255, 0, 0),
                   kText = RGB(0, 0, 255);
constexpr int kMags[] = {30, 25, 20, 15, 10, 8, 6, 5, 4, 3, 2, 1, -2, -3, -4, -5, -6, -8, -10};
constexpr const char* kMagTexts[] = {" 30 ", " 25 ", " 20 ", " 15 ", " 10 ", "  8 ", "  6 ", "  5 ", "  4 ", "  3 ",
                                     "  2 ", "  1 ", " 1/2", " 1/3", " 1/4", " 1/5", " 1/6", " 1/8", " 1/10"};
constexpr int kMenuMag = 1100, kMenuCursor = 1010, kMenuCopyImage = 1000, kMenuCopyText = 1001;

struct WaveView {
  WaveData d;
  char labels[kViewBands][kLabelSize]{};
  int32_t count5 = 0, mag = 1, timeDiv = 50, meanSDType = 1;
  uint16_t timeScale = 1, ampScale = 0, showMeasure = 0, showMean = 0, showCursor = 1, waveLabels = 1;
  uint16_t drag = 0;
  DWORD pressTime = 0;
  int32_t cursor[2] = {0, 0};
  int charWidth = 7, lineHeight = 16;
};

WaveView* State(HWND w) { return winskel::StateOf<WaveView>(w); }
HFONT Font(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont)); }

void Notify(HWND w, int code) {
  winskel::NotifyCommand(winskel::OwnerOf(w), w, GetWindowWord(w, kWordId), code, winskel::Delivery::Post);
}

// The trace's pixels per A/D unit in a drawing of height h.
double Scale(const WaveView& v, int h) {
  if (v.d.scaledCal <= 0) return 0;
  double s = double(h) / 4 / v.d.scaledCal;
  return v.mag >= 1 ? s * v.mag : s / -std::min(v.mag, -1);
}

std::string MeanLine(const WaveView& v, bool freq) {
  const int b = v.d.currentBand;
  const std::string head = std::string(freq ? "Freq" : "Amp.") + "(" + v.labels[b] + ") ";
  if (BandCount(v.d, b) == 0) return head + NoWavesText(v.meanSDType);
  const WaveStats& s = v.d.bands[b].stats;
  if (v.meanSDType != 0 && v.meanSDType != 1) return head;
  return head + (freq ? FreqText(v.meanSDType, s.freqMean, s.freqSD) : AmpText(v.meanSDType, s.ampMean, s.ampSD, "%2.2f"));
}

void Text(HDC dc, int x, int y, const std::string& t) { TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size())); }
void Box(HDC dc, RECT r, const std::string& t) {
  DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The whole picture into rc of dc; print: the page background stays and a frame is drawn.
void Draw(HWND w, const WaveView& v, HDC dc, RECT rc, bool print) {
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  if (W <= 0 || H <= 0) return;
  const int n = static_cast<int>(v.d.segment.size());
  HGDIOBJ oldFont = BeginViewDraw(dc, Font(w), rc, kBack, print);
  if (print) {
    HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ ob = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(dc, ob);
    SelectObject(dc, op);
  }
  HPEN grid = CreatePen(PS_SOLID, 1, print ? RGB(200, 200, 0) : kGrid);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  for (int k = 1; k < 4; ++k) {
    MoveToEx(dc, rc.left, rc.top + k * H / 4, nullptr);
    LineTo(dc, rc.right, rc.top + k * H / 4);
  }
  SetTextColor(dc, kText);
  const int boxWidth = print ? W * 15 / 100 : 90;
  RECT left{rc.left, rc.bottom - v.lineHeight, rc.left + boxWidth, rc.bottom};
  RECT right{rc.right - boxWidth, rc.bottom - v.lineHeight, rc.right, rc.bottom};
  if (v.timeScale && v.timeDiv > 0 && n > 0 && v.d.rate > 0) {
    for (int s = v.timeDiv; s < n; s += v.timeDiv) {
      const int x = rc.left + static_cast<int>(int64_t(s) * W / n);
      MoveToEx(dc, x, rc.top, nullptr);
      LineTo(dc, x, rc.bottom);
    }
    Box(dc, left, Format(kTies, "%ims/div", {v.timeDiv * 1000 / v.d.rate}));
  }
  if (v.ampScale) {
    const double uv = v.mag >= 1 ? v.d.sensitivity * 5.0 / (v.mag * 1000.0) : v.d.sensitivity * -v.mag * 0.005;
    Box(dc, right, Format(kTies, "%4.1fuV/div", {uv}));
  }
  SelectObject(dc, oldPen);
  DeleteObject(grid);

  const double scale = Scale(v, H);
  auto X = [&](int i) { return rc.left + static_cast<int>(int64_t(i) * W / std::max(n, 1)); };
  auto Y = [&](int value) { return rc.top + H / 2 - static_cast<int>(value * scale); };
  if (n > 1 && scale > 0) {
    std::vector<POINT> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[size_t(i)] = POINT{X(i), Y(v.d.segment[size_t(i)])};
    HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polyline(dc, pts.data(), n);
    SelectObject(dc, op);
  }
  const int band = v.d.currentBand;
  if (v.showMeasure && scale > 0 && band < kViewBands && v.d.rate > 0 && v.d.scaledCal > 0) {
    HPEN red = CreatePen(PS_SOLID, 1, kMarks);
    HGDIOBJ op = SelectObject(dc, red);
    SetTextColor(dc, kMarks);
    for (const ZoomWaveRecord& z : v.d.bands[band].waves) {
      MoveToEx(dc, X(z.trough1), Y(z.trough1Value), nullptr);
      LineTo(dc, X(z.trough2), Y(z.trough2Value));
      MoveToEx(dc, X(z.peak), Y(z.peakValue), nullptr);
      LineTo(dc, X(z.peak), Y(z.baseline));
      if (!v.waveLabels) continue;
      const std::string f = Format(kTies, "%2.1f", {WaveFrequency(z, v.d.rate)});
      // A wave narrower than its label gets none: the labels of neighbours would run together.
      SIZE extent{};
      GetTextExtentPoint32A(dc, f.c_str(), static_cast<int>(f.size()), &extent);
      if (X(z.trough2) - X(z.trough1) < extent.cx + 2) continue;
      const int low = std::max(Y(z.trough1Value), Y(z.trough2Value));
      RECT fr{X(z.trough1), low + 2, X(z.trough2), low + 2 + v.lineHeight};
      Box(dc, fr, f);
      const int amp = static_cast<int>(double(z.peakValue - z.baseline) * v.d.sensitivity * 5 / (double(v.d.scaledCal) * 1000));
      RECT ar{X(z.trough1), Y(z.peakValue) - v.lineHeight, X(z.trough2), Y(z.peakValue)};
      Box(dc, ar, Format(kTies, "%i", {amp}));
    }
    SelectObject(dc, op);
    DeleteObject(red);
  }
  SetTextColor(dc, kText);
  if (v.showMean && band < kViewBands) {
    Text(dc, rc.left + v.charWidth / 2, rc.top + 2, MeanLine(v, true));
    Text(dc, rc.left + v.charWidth / 2, rc.top + 2 + v.lineHeight, MeanLine(v, false));
  }
  if (v.showCursor && v.d.rate > 0 && n > 0) {
    HPEN blue = CreatePen(PS_SOLID, 1, kText);
    HGDIOBJ op = SelectObject(dc, blue);
    for (int32_t c : v.cursor) {
      MoveToEx(dc, X(c), rc.top, nullptr);
      LineTo(dc, X(c), rc.bottom);
    }
    SelectObject(dc, op);
    DeleteObject(blue);
    const int32_t dist = std::abs(v.cursor[1] - v.cursor[0]);
    std::string lat = "Latn: --- s", fq = "Freq: --- Hz";
    if (dist > 0) {
      lat = dist < 2 * v.d.rate ? Format(kTies, "Latn: %4.1fms", {dist * 1000.0 / v.d.rate})
                                : Format(kTies, "Latn: %2.3fsec", {double(dist) / v.d.rate});
      fq = Format(kTies, "Freq: %2.1fHz", {double(v.d.rate) / dist});
    }
    const int x = rc.left + W * (print ? 80 : 70) / 100;
    Text(dc, x, rc.top + 1, lat);
    Text(dc, x, rc.top + 1 + v.lineHeight, fq);
  }
  if (oldFont) SelectObject(dc, oldFont);
}


void KeepCursors(WaveView& v) {
  const int32_t n = static_cast<int32_t>(v.d.segment.size());
  if (v.cursor[0] >= n) v.cursor[0] = n - 20 < 0 ? 20 : n - 20;
  if (v.cursor[1] >= n) v.cursor[1] = n - 10 < 0 ? 10 : n - 10;
}

int32_t* PropOf(WaveView& v, int prop) {
  switch (prop) {
    case 5: return &v.count5;
    case 8: return &v.d.rate;
    case 15: return &v.mag;
    case 20: return &v.d.scaledCal;
    case 21: return &v.d.calEU;
    case 22: return &v.d.sensitivity;
    case 30: return &v.timeDiv;
    case 36: return &v.meanSDType;
    case 40: return &v.d.minPeriodMs;
    case 41: return &v.d.maxPeriodMs;
    case 42: return &v.d.minAmp;
    case 43: return &v.d.maxAmp;
    default: return nullptr;
  }
}
uint16_t* SwitchOf(WaveView& v, int prop) {
  switch (prop) {
    case 31: return &v.timeScale;
    case 32: return &v.ampScale;
    case 33: return &v.showMeasure;
    case 34: return &v.showMean;
    default: return nullptr;
  }
}

// The view's picture at its present size as an enhanced metafile.
HENHMETAFILE Picture(HWND w, const WaveView& v) {
  RECT rc;
  GetClientRect(w, &rc);
  HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  if (!meta) return nullptr;
  Draw(w, v, meta, rc, false);
  return CloseEnhMetaFile(meta);
}

std::string TextData(const WaveView& v, char sep) {
  std::string t = std::string("Point") + sep + "Data\r\n";
  const double k = v.d.scaledCal ? double(v.d.calEU) / v.d.scaledCal : 0;
  for (size_t i = 0; i < v.d.segment.size(); ++i)
    t += Format(kTies, "%i", {int(i)}) + sep + Format(kTies, "%f", {v.d.segment[i] * k}) + "\r\n";
  return t + "\r\n";
}

void PopUp(HWND w, WaveView& v, int x, int y) {
  HMENU mags = CreatePopupMenu(), menu = CreatePopupMenu();
  for (int i = 0; i < 19; ++i)
    AppendMenuA(mags, MF_STRING | (kMags[i] == v.mag ? MF_CHECKED : 0), kMenuMag + i, kMagTexts[i]);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(mags), "MAG");
  AppendMenuA(menu, MF_STRING | (v.showCursor ? MF_CHECKED : 0), kMenuCursor, "Show Cursor");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kMenuCopyImage, "Copy Image");
  AppendMenuA(menu, MF_STRING, kMenuCopyText, "Copy Text Data");
  TrackMenuAt(w, menu, x, y, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM) {
  WaveView* v = State(w);
  if (!v) return 0;
  const int id = LOWORD(wp);
  if (id >= kMenuMag && id < kMenuMag + 19) {
    v->mag = kMags[id - kMenuMag];
    InvalidateRect(w, nullptr, FALSE);
    Notify(w, ZWN_MAGCHANGED);
  } else if (id == kMenuCursor) {
    v->showCursor = !v->showCursor;
    InvalidateRect(w, nullptr, FALSE);
  } else if (id == kMenuCopyImage) {
    ToClipboard(w, CF_ENHMETAFILE, Picture(w, *v));
  } else if (id == kMenuCopyText) {
    ToClipboard(w, CF_TEXT, GlobalText(TextData(*v, '\t')));
  }
  return 0;
}

int32_t SampleAt(HWND w, const WaveView& v, int x) {
  const RECT rc = InnerRect(w);
  const int width = std::max(1, int(rc.right - rc.left));
  return static_cast<int32_t>(int64_t(x - rc.left) * int64_t(v.d.segment.size()) / width);
}
int CursorX(HWND w, const WaveView& v, int k) {
  const RECT rc = InnerRect(w);
  const int64_t n = std::max<int64_t>(1, int64_t(v.d.segment.size()));
  return rc.left + static_cast<int>(int64_t(rc.right - rc.left) * v.cursor[k] / n);
}

LRESULT OnMouse(HWND w, UINT msg, WPARAM, LPARAM lp) {
  WaveView* v = State(w);
  if (!v) return 0;
  const int x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
  const int32_t n = static_cast<int32_t>(v->d.segment.size());
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(w);
      v->pressTime = GetTickCount();
      if (!v->showCursor || n <= 0) break;
      for (int k = 0; k < 2; ++k) {
        if (std::abs(x - CursorX(w, *v, k)) > 2) continue;
        v->drag = uint16_t(k + 1);
        SetCapture(w);
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        v->cursor[k] = std::clamp(SampleAt(w, *v, x), 0, n - 1);
        Notify(w, 40 + k + 1);
        InvalidateRect(w, nullptr, FALSE);
        break;
      }
      break;
    case WM_MOUSEMOVE:
      if (!v->drag) break;
      v->cursor[v->drag - 1] = std::clamp(SampleAt(w, *v, x), 0, std::max(0, n - 1));
      Notify(w, 50 + v->drag);
      InvalidateRect(w, nullptr, FALSE);
      break;
    case WM_LBUTTONUP:
      if (v->drag) {
        Notify(w, 60 + v->drag);
        v->drag = 0;
        ReleaseCapture();
      } else if (v->showCursor && n > 0 && GetTickCount() - v->pressTime >= 180) {
        v->cursor[0] = std::clamp(SampleAt(w, *v, x), 0, n - 1);
        Notify(w, 60);
        InvalidateRect(w, nullptr, FALSE);
      }
      break;
    case WM_RBUTTONDOWN: PopUp(w, *v, x, y); break;
  }
  return 0;
}

LRESULT OnMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  WaveView* v = State(w);
  if (!v) return 0;
  switch (msg) {
    case ZWV_ATTACH:
      winskel::BindOwner(w, reinterpret_cast<HWND>(wp));
      SetWindowWord(w, kWordId, static_cast<WORD>(lp));
      return 0;
    case ZWV_SETPROP: {
      const int prop = LOWORD(wp);
      if (int32_t* p = PropOf(*v, prop)) *p = static_cast<int32_t>(lp);
      else if (uint16_t* s = SwitchOf(*v, prop)) *s = static_cast<uint16_t>(lp);
      else if (prop != 10 && prop != 11 && prop != 50 && prop != 51) return 0;
      return 1;
    }
    case ZWV_GETPROP: {
      const int prop = LOWORD(wp);
      if (prop == 22) return 0;
      if (int32_t* p = PropOf(*v, prop)) return *p;
      if (uint16_t* s = SwitchOf(*v, prop)) return *s;
      return 0;
    }
    case ZWV_SETLABEL: {
      const int band = HIWORD(wp);
      if (LOWORD(wp) != 10 || band >= kViewBands || !lp) return 0;
      std::snprintf(v->labels[band], kLabelSize, "%s", reinterpret_cast<const char*>(lp));
      return 1;
    }
    case ZWV_REDRAW:
      KeepCursors(*v);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case ZWV_CLEAR: ClearWaves(v->d); return 0;
    case ZWV_SETSEGMENT: {
      const auto* x = reinterpret_cast<const int16_t*>(wp);
      const int32_t n = static_cast<int32_t>(lp);
      v->d.segment.clear();
      if (x && n > 0) v->d.segment.assign(x, x + n);
      return static_cast<LRESULT>(v->d.segment.size());
    }
    case ZWV_GETSEGMENT:
      if (wp) std::copy(v->d.segment.begin(), v->d.segment.end(), reinterpret_cast<int16_t*>(wp));
      return static_cast<LRESULT>(v->d.segment.size());
    case ZWV_SELECTBAND:
      if (wp < kViewBands) v->d.currentBand = static_cast<uint16_t>(wp);
      return 0;
    case ZWV_DETECT: return DetectCurrentBand(v->d, LOWORD(wp), HIWORD(wp), static_cast<int32_t>(lp));
    case ZWV_GETCOUNT: return wp < kViewBands ? BandCount(v->d, static_cast<int>(wp)) : 0;
    case ZWV_GETWAVE: {
      const auto& waves = v->d.bands[v->d.currentBand].waves;
      if (!lp || wp >= waves.size()) return 0;
      *reinterpret_cast<ZoomWaveRecord*>(lp) = waves[wp];
      return 1;
    }
    case ZWV_GETSTAT: {
      const int item = LOWORD(wp), band = HIWORD(wp);
      const float value = band < kBands && item < 4 ? StatItem(v->d.bands[band].stats, item) : 0.0f;
      if (lp) *reinterpret_cast<float*>(lp) = value;
      return static_cast<LRESULT>(static_cast<int32_t>(value));
    }
    case ZWV_PRINTDRAW:
      if (wp && lp) Draw(w, *v, reinterpret_cast<HDC>(wp), *reinterpret_cast<const RECT*>(lp), true);
      return 0;
  }
  return 0;
}

const winskel::Row kRows[] = {
    {WM_SIZE, WM_SIZE, winskel::RedrawAndZero},
    {ZWV_ATTACH, ZWV_PRINTDRAW, OnMessage},
};
const winskel::WindowClass kWave = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<WaveView>(), .fontPlace = kLongFont, .onFont = ViewOnFont<WaveView>,
            .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = PaintView<WaveView, Draw>,
            .throughBitmap = true, .onMouse = OnMouse, .onCommand = OnCommand, .onKillFocus = winskel::Ignore});

LRESULT CALLBACK WaveProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kWave, w, msg, wp, lp); }

}  // namespace

void RegisterWaveView(HINSTANCE inst) {
  RegisterChildClass(inst, kClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_PARENTDC, WHITE_BRUSH, WaveProc);
}

}  // namespace loupe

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
#include "platform/winskel/fonts.h"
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
// A positive entry multiplies the trace's height and a negative one divides it, so -2 means half.
// The index ties this table to kMagTexts and to the menu ids, and PopUp and OnCommand count 19
// entries, so a change in length has to be made in all four places.
constexpr int kMags[] = {30, 25, 20, 15, 10, 8, 6, 5, 4, 3, 2, 1, -2, -3, -4, -5, -6, -8, -10};
constexpr const char* kMagTexts[] = {" 30 ", " 25 ", " 20 ", " 15 ", " 10 ", "  8 ", "  6 ", "  5 ", "  4 ", "  3 ",
                                     "  2 ", "  1 ", " 1/2", " 1/3", " 1/4", " 1/5", " 1/6", " 1/8", " 1/10"};
constexpr int kMenuMag = 1100, kMenuCursor = 1010, kMenuCopyImage = 1000, kMenuCopyText = 1001;

// The state of one view window. The message handlers change it and drop the pictures that depend
// on the change; the drawing functions only read it.
struct WaveView {
  WaveData d;
  char labels[kViewBands][kLabelSize]{};
  int32_t count5 = 0, mag = 1, timeDiv = 50, meanSDType = 1;
  uint16_t timeScale = 1, ampScale = 0, showMeasure = 0, showMean = 0, showCursor = 1, waveLabels = 1;
  // 0 when nothing is dragged, else the index of the dragged cursor plus 1, which is also added to
  // the notification codes.
  uint16_t drag = 0;
  DWORD pressTime = 0;
  // Sample indices in the segment, not pixels, so the cursors keep their place in the data when
  // the window is resized.
  int32_t cursor[2] = {0, 0};
  int charWidth = 7, lineHeight = 16;
  // Background, composite (trace, marks, mean texts) and the last picture shown (with the
  // cursors): a cursor move draws the cursor layer again, nothing else.
  PictureCache pictures{kPictures};
};

WaveView* State(HWND w) { return winskel::StateOf<WaveView>(w); }
HFONT Font(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kLongFont)); }

// The code is posted, so the owner handles it after the view's own handler has moved on, and reads
// the state as it is by then.
void Notify(HWND w, int code) {
  winskel::NotifyCommand(winskel::OwnerOf(w), w, GetWindowWord(w, kWordId), code, winskel::Delivery::Post);
}

// The trace's pixels per A/D unit in a drawing of height h.
double Scale(const WaveView& v, int h) {
  // At magnification 1 a quarter of the height stands for scaledCal units. With h 400 and
  // scaledCal 200 that is 0.5 pixels per unit, 1.0 at magnification 2 and 0.25 at -2. The min
  // keeps a magnification of 0 from dividing by zero. Without a calibration the result is 0, which
  // DrawContent takes as nothing to draw.
  if (v.d.scaledCal <= 0) return 0;
  double s = double(h) / 4 / v.d.scaledCal;
  return v.mag >= 1 ? s * v.mag : s / -std::min(v.mag, -1);
}

// The band indexes the labels and bands unchecked, so the caller must first make sure that it is
// below kViewBands.
std::string MeanLine(const WaveView& v, bool freq) {
  const int b = v.d.currentBand;
  const std::string head = std::string(freq ? "Freq" : "Amp.") + "(" + v.labels[b] + ") ";
  // An empty band is answered before its statistics are touched. A type other than 0 and 1 gives
  // the heading alone.
  if (BandCount(v.d, b) == 0) return head + NoWavesText(v.meanSDType);
  const WaveStats& s = v.d.bands[b].stats;
  if (v.meanSDType != 0 && v.meanSDType != 1) return head;
  return head + (freq ? FreqText(v.meanSDType, s.freqMean, s.freqSD) : AmpText(v.meanSDType, s.ampMean, s.ampSD, "%2.2f"));
}

void Text(HDC dc, int x, int y, const std::string& t) { TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size())); }
void Box(HDC dc, RECT r, const std::string& t) {
  DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// What the layers of the picture share: the drawing's size, the segment's and the trace's
// scale, the font and a transparent text background.
struct Canvas {
  // print: the picture scaled into a page takes the font the page selected for it, and its
  // lines and characters are that font's; otherwise the window's.
  Canvas(HWND w, const WaveView& v, HDC dc, RECT rc, bool print = false)
      : v(v), dc(dc), rc(rc), W(rc.right - rc.left), H(rc.bottom - rc.top), n(int(v.d.segment.size())),
        scale(Scale(v, H)), cw(v.charWidth), lh(v.lineHeight) {
    // Leaving the font null in print keeps the one the page has selected, and the destructor then
    // has nothing to put back.
    HFONT font = print ? nullptr : Font(w);
    oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    if (print && GetTextMetricsA(dc, &tm) && tm.tmHeight > 0) lh = tm.tmHeight + 4, cw = std::max<int>(tm.tmAveCharWidth, 1);
  }
  ~Canvas() {
    // The DC outlives the canvas, so it gets its own font back before the next layer or the caller
    // uses it.
    if (oldFont) SelectObject(dc, oldFont);
  }
  // With n 1000 and W 500, sample 400 lands 200 pixels from the left and the last sample, 999, at
  // 499. The product is taken in 64 bits because a long segment times a wide page can exceed 32,
  // and an empty segment divides by 1.
  int X(int i) const { return rc.left + static_cast<int>(int64_t(i) * W / std::max(n, 1)); }
  // Zero lies at mid-height and positive values go up. With a top of 0, H 400 and a scale of 0.5,
  // the value 100 is drawn at 150.
  int Y(int value) const { return rc.top + H / 2 - static_cast<int>(value * scale); }
  const WaveView& v;
  HDC dc;
  RECT rc;
  // Members are initialised in the order of declaration, and scale is computed from H, so these
  // must stay above it.
  int W, H, n;
  double scale;
  int cw, lh;  // a character's width and a line's height
  HGDIOBJ oldFont;
};

// The background: the fill (on the screen), the frame (in print), the amplitude grid, the time
// grid and the scale texts.
void DrawBackground(const Canvas& c, bool print) {
  const WaveView& v = c.v;
  HDC dc = c.dc;
  const RECT rc = c.rc;
  if (!print) {
    HBRUSH b = CreateSolidBrush(kBack);
    FillRect(dc, &rc, b);
    DeleteObject(b);
  } else {
    HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The hollow brush keeps Rectangle from filling the page behind the frame.
    HGDIOBJ ob = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(dc, ob);
    SelectObject(dc, op);
  }
  HPEN grid = CreatePen(PS_SOLID, 1, print ? RGB(200, 200, 0) : kGrid);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  // The lines stand a quarter of the height apart, the same quarter Scale works with, so the
  // uV/div text is true only while both agree.
  for (int k = 1; k < 4; ++k) {
    MoveToEx(dc, rc.left, rc.top + k * c.H / 4, nullptr);
    LineTo(dc, rc.right, rc.top + k * c.H / 4);
  }
  SetTextColor(dc, kText);
  // A page has its own resolution, so the print box is a share of the picture's width, whereas the
  // screen uses fixed pixels.
  const int boxWidth = print ? c.W * 15 / 100 : 90;
  RECT left{rc.left, rc.bottom - c.lh, rc.left + boxWidth, rc.bottom};
  RECT right{rc.right - boxWidth, rc.bottom - c.lh, rc.right, rc.bottom};
  // A timeDiv of 0 would never end the loop, and n and rate are divisors below.
  if (v.timeScale && v.timeDiv > 0 && c.n > 0 && v.d.rate > 0) {
    for (int s = v.timeDiv; s < c.n; s += v.timeDiv) {
      const int x = rc.left + static_cast<int>(int64_t(s) * c.W / c.n);
      MoveToEx(dc, x, rc.top, nullptr);
      LineTo(dc, x, rc.bottom);
    }
    // Whole-number arithmetic: 50 samples at a rate of 200 give 250 ms, and at 256 give 195.
    Box(dc, left, Format(kTies, "%ims/div", {v.timeDiv * 1000 / v.d.rate}));
  }
  if (v.ampScale) {
    // The value of one grid division. A sensitivity of 1000 gives 5.0 at magnification 1, 2.5 at 2
    // and 10.0 at -2, since a flatter trace packs more into each division.
    const double uv = v.mag >= 1 ? v.d.sensitivity * 5.0 / (v.mag * 1000.0) : v.d.sensitivity * -v.mag * 0.005;
    Box(dc, right, Format(kTies, "%4.1fuV/div", {uv}));
  }
  // A pen can't be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, oldPen);
  DeleteObject(grid);
}

// Over the background: the trace, the current band's wave marks and its mean texts.
void DrawContent(const Canvas& c) {
  const WaveView& v = c.v;
  HDC dc = c.dc;
  const RECT rc = c.rc;
  const int n = c.n;
  // A line needs two points, and a scale of 0 would only draw a flat line that says nothing of the
  // data.
  if (n > 1 && c.scale > 0) {
    std::vector<POINT> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[size_t(i)] = POINT{c.X(i), c.Y(v.d.segment[size_t(i)])};
    HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polyline(dc, pts.data(), n);
    SelectObject(dc, op);
  }
  const int band = v.d.currentBand;
  // The band is used as an index below, while rate and scaledCal enter the frequency and amplitude
  // of each wave, so all are checked once before the loop.
  if (v.showMeasure && c.scale > 0 && band < kViewBands && v.d.rate > 0 && v.d.scaledCal > 0) {
    HPEN red = CreatePen(PS_SOLID, 1, kMarks);
    HGDIOBJ op = SelectObject(dc, red);
    SetTextColor(dc, kMarks);
    // A wave narrower than its label at the picture's font takes it at two thirds of that.
    HFONT full = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)), small = nullptr;
    int smallHeight = c.lh;
    // The smaller font is made once for all waves and deleted after the loop. When it can't be
    // made, waves too narrow for the full font simply go without labels.
    if (v.waveLabels && (small = winskel::ScaledFont(dc, 67)) != nullptr) {
      HGDIOBJ before = SelectObject(dc, small);
      TEXTMETRICA tm{};
      if (GetTextMetricsA(dc, &tm)) smallHeight = tm.tmHeight + 2;
      SelectObject(dc, before);
    }
    for (const ZoomWaveRecord& z : v.d.bands[band].waves) {
      // Each wave gets two lines: one joining its troughs and one straight down from the peak to
      // the baseline below it.
      MoveToEx(dc, c.X(z.trough1), c.Y(z.trough1Value), nullptr);
      LineTo(dc, c.X(z.trough2), c.Y(z.trough2Value));
      MoveToEx(dc, c.X(z.peak), c.Y(z.peakValue), nullptr);
      LineTo(dc, c.X(z.peak), c.Y(z.baseline));
      if (!v.waveLabels) continue;
      const std::string f = Format(kTies, "%2.1f", {WaveFrequency(z, v.d.rate)});
      // A wave narrower than its label gets none: the labels of neighbours would run together.
      auto fits = [&] {
        // The text is measured in whichever font is selected at the moment, so the font must be
        // selected before each call. The 2 extra pixels keep neighbouring labels apart.
        SIZE extent{};
        GetTextExtentPoint32A(dc, f.c_str(), static_cast<int>(f.size()), &extent);
        return c.X(z.trough2) - c.X(z.trough1) >= extent.cx + 2;
      };
      int lh = c.lh;
      // The wave before may have left the small font selected.
      SelectObject(dc, full);
      if (!fits()) {
        if (!small) continue;
        SelectObject(dc, small);
        if (!fits()) continue;
        lh = smallHeight;
      }
      // Pixel rows grow downwards, so the larger one belongs to the lower trough, and the
      // frequency is placed under it.
      const int low = std::max(c.Y(z.trough1Value), c.Y(z.trough2Value));
      RECT fr{c.X(z.trough1), low + 2, c.X(z.trough2), low + 2 + lh};
      Box(dc, fr, f);
      // This agrees with the grid text, where scaledCal units fill one division at magnification
      // 1. A height of 100 units with sensitivity 1000 and scaledCal 200 gives 2.5, shown as 2
      // because the cast drops the fraction. The doubles keep the product from overflowing.
      const int amp = static_cast<int>(double(z.peakValue - z.baseline) * v.d.sensitivity * 5 / (double(v.d.scaledCal) * 1000));
      RECT ar{c.X(z.trough1), c.Y(z.peakValue) - lh, c.X(z.trough2), c.Y(z.peakValue)};
      Box(dc, ar, Format(kTies, "%i", {amp}));
    }
    // Either font may be selected here, and the small one has to be out of the DC before it is
    // deleted.
    SelectObject(dc, full);
    if (small) DeleteObject(small);
    SelectObject(dc, op);
    DeleteObject(red);
  }
  SetTextColor(dc, kText);
  if (v.showMean && band < kViewBands) {
    Text(dc, rc.left + c.cw / 2, rc.top + 2, MeanLine(v, true));
    Text(dc, rc.left + c.cw / 2, rc.top + 2 + c.lh, MeanLine(v, false));
  }
}

// The cursor layer: the two measuring cursors and their latency and frequency texts.
void DrawCursors(const Canvas& c, bool print) {
  const WaveView& v = c.v;
  // The rate is a divisor in both texts, and without samples a cursor has no place on the picture.
  if (!v.showCursor || v.d.rate <= 0 || c.n <= 0) return;
  HDC dc = c.dc;
  const RECT rc = c.rc;
  HPEN blue = CreatePen(PS_SOLID, 1, kText);
  HGDIOBJ op = SelectObject(dc, blue);
  for (int32_t k : v.cursor) {
    MoveToEx(dc, c.X(k), rc.top, nullptr);
    LineTo(dc, c.X(k), rc.bottom);
  }
  SelectObject(dc, op);
  DeleteObject(blue);
  const int32_t dist = std::abs(v.cursor[1] - v.cursor[0]);
  std::string lat = "Latn: --- s", fq = "Freq: --- Hz";
  // Cursors on the same sample keep the dashes, which also avoids dividing by zero.
  if (dist > 0) {
    // Distances under two seconds are given in milliseconds. At a rate of 200, 50 samples read
    // 250.0ms and 4.0Hz, and 500 samples read 2.500sec and 0.4Hz.
    lat = dist < 2 * v.d.rate ? Format(kTies, "Latn: %4.1fms", {dist * 1000.0 / v.d.rate})
                              : Format(kTies, "Latn: %2.3fsec", {double(dist) / v.d.rate});
    fq = Format(kTies, "Freq: %2.1fHz", {double(v.d.rate) / dist});
  }
  SetTextColor(dc, kText);
  // CursorMoved redraws a text block that starts at the same 70 percent and is two lines high.
  // Move the texts here without changing it and old digits stay on the screen.
  const int x = rc.left + c.W * (print ? 80 : 70) / 100;
  Text(dc, x, rc.top + 1, lat);
  Text(dc, x, rc.top + 1 + c.lh, fq);
}

// The whole picture into rc of dc at once (the copied picture and the print); print: the page
// background stays and a frame is drawn.
void Draw(HWND w, const WaveView& v, HDC dc, RECT rc, bool print) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  const Canvas c(w, v, dc, rc, print);
  // The order matters: the background fills the whole rectangle, so it would cover anything drawn
  // before it.
  DrawBackground(c, print);
  DrawContent(c);
  DrawCursors(c, print);
}

// The screen: the pictures kept, each layer drawn again only when it was dropped.
void Paint(HWND w, HDC dc) {
  WaveView* v = State(w);
  if (!v) return;
  const RECT rc = InnerRect(w);
  // Each layer is drawn into a bitmap whose origin is the inner rectangle's corner, so its canvas
  // takes the local rectangle and not rc. The canvas ends with the layer and returns the bitmap
  // DC's font.
  const bool cached = v->pictures.Paint(dc, rc, [&](int layer, HDC picture, RECT local) {
    const Canvas c(w, *v, picture, local);
    if (layer == kPictureBackground) DrawBackground(c, false);
    else if (layer == kPictureComposite) DrawContent(c);
    else DrawCursors(c, false);
  });
  // When the bitmaps can't be made, the view is still drawn straight to the window, only without
  // the cache.
  if (!cached) Draw(w, *v, dc, rc, false);
  // The margin fills the whole strip outside the inner rectangle, so the frame has to come after
  // it.
  PaintMargin(w, dc);
  PaintFrame(w, dc);
}

// The view's pictures from the given level on are drawn again at the next paint; with
// invalidate the paint is asked for.
void Redraw(HWND w, WaveView& v, int level, bool invalidate = true) {
  v.pictures.Drop(level);
  // No erasing is asked for, because the background layer covers the inner rectangle itself and
  // erasing first would flicker.
  if (invalidate) InvalidateRect(w, nullptr, FALSE);
}
// A property or the data changed: the next paint draws every picture again (the owner asks
// for it with ZWV_REDRAW).
void Changed(WaveView& v) { v.pictures.Drop(0); }

// Brings cursors left beyond the end of a shorter segment back near its end: with 100 samples, two
// cursors at 150 go to 80 and 90. It runs at ZWV_REDRAW and not when the segment is set, so the
// owner should send that message after new data.
void KeepCursors(WaveView& v) {
  const int32_t n = static_cast<int32_t>(v.d.segment.size());
  if (v.cursor[0] >= n) v.cursor[0] = n - 20 < 0 ? 20 : n - 20;
  if (v.cursor[1] >= n) v.cursor[1] = n - 10 < 0 ? 10 : n - 10;
}

// Setting and reading share this one table of numbers. A null pointer means the number is no
// 32-bit property, and the caller then tries SwitchOf.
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
// Kept apart from PropOf because these fields are 16 bits wide, and a 32-bit write through the
// pointer would spill into the next field.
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
  // The client rectangle is used here, not the inner one, so the copy has no frame and fills the
  // strip as well.
  RECT rc;
  GetClientRect(w, &rc);
  HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  if (!meta) return nullptr;
  Draw(w, v, meta, rc, false);
  // Closing ends the metafile's DC and leaves a handle that the caller owns; OnCommand passes it
  // on to ToClipboard.
  return CloseEnhMetaFile(meta);
}

std::string TextData(const WaveView& v, char sep) {
  std::string t = std::string("Point") + sep + "Data\r\n";
  // Turns A/D units into calibrated ones: with calEU 50 and scaledCal 200, a sample of 100 is
  // written as 25.000000. Without a calibration the values come out as 0.
  const double k = v.d.scaledCal ? double(v.d.calEU) / v.d.scaledCal : 0;
  for (size_t i = 0; i < v.d.segment.size(); ++i)
    t += Format(kTies, "%i", {int(i)}) + sep + Format(kTies, "%f", {v.d.segment[i] * k}) + "\r\n";
  return t + "\r\n";
}

void PopUp(HWND w, WaveView& v, int x, int y) {
  HMENU mags = CreatePopupMenu(), menu = CreatePopupMenu();
  // The id carries the table index: magnification 5 stands at index 7 and gets id 1107, which
  // OnCommand turns back into kMags[7].
  for (int i = 0; i < 19; ++i)
    AppendMenuA(mags, MF_STRING | (kMags[i] == v.mag ? MF_CHECKED : 0), kMenuMag + i, kMagTexts[i]);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(mags), "MAG");
  AppendMenuA(menu, MF_STRING | (v.showCursor ? MF_CHECKED : 0), kMenuCursor, "Show Cursor");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kMenuCopyImage, "Copy Image");
  AppendMenuA(menu, MF_STRING, kMenuCopyText, "Copy Text Data");
  // The flags don't ask for the chosen id as the return value, so the choice comes back as
  // WM_COMMAND and is handled in OnCommand.
  TrackMenuAt(w, menu, x, y, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

LRESULT OnCommand(HWND w, UINT, WPARAM wp, LPARAM) {
  WaveView* v = State(w);
  if (!v) return 0;
  const int id = LOWORD(wp);
  if (id >= kMenuMag && id < kMenuMag + 19) {
    // The new value is stored before the owner is told, so an owner that asks for property 15 in
    // answer gets the new magnification.
    v->mag = kMags[id - kMenuMag];
    Redraw(w, *v, 0);
    Notify(w, ZWN_MAGCHANGED);
  } else if (id == kMenuCursor) {
    v->showCursor = !v->showCursor;
    Redraw(w, *v, 0);
  } else if (id == kMenuCopyImage) {
    ToClipboard(w, CF_ENHMETAFILE, Picture(w, *v));
  } else if (id == kMenuCopyText) {
    // GlobalText returns null when memory runs out; otherwise the block is handed over here and
    // must not be used again.
    ToClipboard(w, CF_TEXT, GlobalText(TextData(*v, '\t')));
  }
  return 0;
}

// Turns a client x into a sample index: with 1000 samples over 500 pixels, 200 pixels from the
// left give 400. The result isn't limited, since the mouse may be outside the view during a drag,
// so callers clamp it.
int32_t SampleAt(HWND w, const WaveView& v, int x) {
  const RECT rc = InnerRect(w);
  const int width = std::max(1, int(rc.right - rc.left));
  return static_cast<int32_t>(int64_t(x - rc.left) * int64_t(v.d.segment.size()) / width);
}
// The way back from SampleAt, in window coordinates. Both round down, so a position and its sample
// need not match to the pixel.
int CursorX(HWND w, const WaveView& v, int k) {
  const RECT rc = InnerRect(w);
  const int64_t n = std::max<int64_t>(1, int64_t(v.d.segment.size()));
  return rc.left + static_cast<int>(int64_t(rc.right - rc.left) * v.cursor[k] / n);
}

// A cursor moved: the last picture is drawn again where the cursors stood and stand and where
// their texts are, over the composite there; nothing else of the picture is drawn.
void CursorMoved(HWND w, WaveView& v, const int32_t (&before)[2]) {
  // The areas are first worked out from the picture's corner, as PictureCache needs them, and
  // shifted by the inner rectangle only for the window's region.
  const RECT rc = InnerRect(w);
  const int W = rc.right - rc.left, H = rc.bottom - rc.top;
  const int64_t n = std::max<int64_t>(1, int64_t(v.d.segment.size()));
  auto x = [&](int32_t sample) { return static_cast<int>(int64_t(W) * sample / n); };
  RECT areas[5];  // two columns of each cursor, the text block
  int count = 0;
  for (int k = 0; k < 2; ++k) {
    // A cursor that stayed needs no columns. At most both moved, which gives four columns and the
    // text block and fills the array exactly.
    if (before[k] == v.cursor[k]) continue;
    // Three pixels wide and open at the right: a line at 200 gives 199 to 202, which covers the
    // line and one pixel on each side.
    for (int32_t sample : {before[k], v.cursor[k]}) areas[count++] = RECT{x(sample) - 1, 0, x(sample) + 2, H};
  }
  // Added every time, since any move changes the distance and so both texts.
  areas[count++] = RECT{W * 70 / 100, 0, W, 1 + 2 * v.lineHeight};
  v.pictures.DropAreas(areas, count);
  // One region for the window: one request to the system, however many areas.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < count && region; ++i) {
    RECT r = areas[i];
    OffsetRect(&r, rc.left, rc.top);
    if (HRGN part = CreateRectRgnIndirect(&r)) {
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
  }
  if (region) {
    InvalidateRgn(w, region, FALSE);
    DeleteObject(region);
  } else {
    // Without a region the whole window is asked for; the cache still redraws just the dropped
    // areas and copies the full picture.
    InvalidateRect(w, nullptr, FALSE);
  }
}

LRESULT OnMouse(HWND w, UINT msg, WPARAM, LPARAM lp) {
  WaveView* v = State(w);
  if (!v) return 0;
  // The coordinates are signed: with the mouse captured, a position left of or above the window is
  // negative and would otherwise read as a large positive number.
  const int x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
  const int32_t n = static_cast<int32_t>(v->d.segment.size());
  // Taken before any change, because CursorMoved needs the old places to remove the old lines.
  const int32_t before[2] = {v->cursor[0], v->cursor[1]};
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetFocus(w);
      v->pressTime = GetTickCount();
      if (!v->showCursor || n <= 0) break;
      for (int k = 0; k < 2; ++k) {
        // A press within 2 pixels of a line takes hold of it. Where both cursors lie together, the
        // first one wins, as the loop ends at the first hit.
        if (std::abs(x - CursorX(w, *v, k)) > 2) continue;
        v->drag = uint16_t(k + 1);
        SetCapture(w);
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        v->cursor[k] = std::clamp(SampleAt(w, *v, x), 0, n - 1);
        // The tens tell the phase and the last digit the cursor: 41 and 42 for a press, 51 and 52
        // for a move, 61 and 62 for the release. A plain 60 reports the long press below.
        Notify(w, 40 + k + 1);
        CursorMoved(w, *v, before);
        break;
      }
      break;
    case WM_MOUSEMOVE:
      if (!v->drag) break;
      // The data may be replaced by an empty segment during a drag, and clamp needs an upper limit
      // that isn't below the lower one.
      v->cursor[v->drag - 1] = std::clamp(SampleAt(w, *v, x), 0, std::max(0, n - 1));
      Notify(w, 50 + v->drag);
      CursorMoved(w, *v, before);
      break;
    case WM_LBUTTONUP:
      if (v->drag) {
        Notify(w, 60 + v->drag);
        v->drag = 0;
        ReleaseCapture();
      } else if (v->showCursor && n > 0 && GetTickCount() - v->pressTime >= 180) {
        v->cursor[0] = std::clamp(SampleAt(w, *v, x), 0, n - 1);
        Notify(w, 60);
        CursorMoved(w, *v, before);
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
      // Notify relies on the owner and control id stored here, so this message should come before
      // the view is used.
      winskel::BindOwner(w, reinterpret_cast<HWND>(wp));
      SetWindowWord(w, kWordId, static_cast<WORD>(lp));
      return 0;
    case ZWV_SETPROP: {
      const int prop = LOWORD(wp);
      // Numbers 10, 11, 50 and 51 are accepted and answered with 1 although nothing is stored for
      // them; other unknown numbers return 0 and leave the pictures alone.
      if (int32_t* p = PropOf(*v, prop)) *p = static_cast<int32_t>(lp);
      else if (uint16_t* s = SwitchOf(*v, prop)) *s = static_cast<uint16_t>(lp);
      else if (prop != 10 && prop != 11 && prop != 50 && prop != 51) return 0;
      Changed(*v);
      return 1;
    }
    case ZWV_GETPROP: {
      const int prop = LOWORD(wp);
      // This property can be set but always reads as 0.
      if (prop == 22) return 0;
      if (int32_t* p = PropOf(*v, prop)) return *p;
      if (uint16_t* s = SwitchOf(*v, prop)) return *s;
      return 0;
    }
    case ZWV_SETLABEL: {
      const int band = HIWORD(wp);
      if (LOWORD(wp) != 10 || band >= kViewBands || !lp) return 0;
      // The text is copied, cut to kLabelSize - 1 characters and ended with a zero, so the sender
      // may free its string afterwards.
      std::snprintf(v->labels[band], kLabelSize, "%s", reinterpret_cast<const char*>(lp));
      Changed(*v);
      return 1;
    }
    case ZWV_REDRAW:
      // The cursors must be within the segment before the paint that this asks for.
      KeepCursors(*v);
      Redraw(w, *v, static_cast<int>(wp));
      return 0;
    case ZWV_CLEAR:
      ClearWaves(v->d);
      Changed(*v);
      return 0;
    case ZWV_SETSEGMENT: {
      const auto* x = reinterpret_cast<const int16_t*>(wp);
      const int32_t n = static_cast<int32_t>(lp);
      // Clearing first means that a null pointer or a count of 0 or less empties the segment.
      // Otherwise lp counts 16-bit samples, not bytes, and they are copied.
      v->d.segment.clear();
      if (x && n > 0) v->d.segment.assign(x, x + n);
      Changed(*v);
      return static_cast<LRESULT>(v->d.segment.size());
    }
    case ZWV_GETSEGMENT:
      // The buffer must have room for the whole segment. A call with a null wp only returns the
      // count, so the sender can ask for the size first.
      if (wp) std::copy(v->d.segment.begin(), v->d.segment.end(), reinterpret_cast<int16_t*>(wp));
      return static_cast<LRESULT>(v->d.segment.size());
    case ZWV_SELECTBAND:
      // A band out of range leaves the selection as it was, which keeps currentBand a valid index
      // for ZWV_GETWAVE.
      if (wp < kViewBands) v->d.currentBand = static_cast<uint16_t>(wp);
      Changed(*v);
      return 0;
    case ZWV_DETECT:
      // Dropping only marks the pictures. They are drawn at a later paint, which then finds the
      // newly detected waves.
      Changed(*v);
      return DetectCurrentBand(v->d, LOWORD(wp), HIWORD(wp), static_cast<int32_t>(lp));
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
      // The exact value goes through the pointer, while the return value keeps just the whole
      // part: 9.7 returns 9. An item or band out of range gives 0 in both.
      if (lp) *reinterpret_cast<float*>(lp) = value;
      return static_cast<LRESULT>(static_cast<int32_t>(value));
    }
    case ZWV_PRINTDRAW:
      // The rectangle is in the coordinates of the given DC, and drawing goes there directly
      // without using or changing the cached pictures.
      if (wp && lp) Draw(w, *v, reinterpret_cast<HDC>(wp), *reinterpret_cast<const RECT*>(lp), true);
      return 0;
  }
  return 0;
}

LRESULT OnSize(HWND w, UINT, WPARAM, LPARAM) {
  if (WaveView* v = State(w)) Redraw(w, *v, 0);
  return 0;
}

// A new font changes every text of the picture.
void OnFont(HWND w, HFONT font) {
  ViewOnFont<WaveView>(w, font);
  // The measures were stored just before, so the next paint lays the texts out with the new line
  // height. No paint is asked for here.
  if (WaveView* v = State(w)) Redraw(w, *v, 0, false);
}

// ZWV messages are matched as one range, so a new one has to be numbered between ZWV_ATTACH and
// ZWV_PRINTDRAW to reach OnMessage.
const winskel::Row kRows[] = {
    {WM_SIZE, WM_SIZE, OnSize},
    {ZWV_ATTACH, ZWV_PRINTDRAW, OnMessage},
};
const winskel::WindowClass kWave = winskel::WithRows(
    kRows, {.state = winskel::OwnedState<WaveView>(), .fontPlace = kLongFont, .onFont = OnFont,
            .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onMouse = OnMouse, .onCommand = OnCommand, .onKillFocus = winskel::Ignore});

LRESULT CALLBACK WaveProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kWave, w, msg, wp, lp); }

}  // namespace

// The class name and procedure are private to this file, so this must have run before a window of
// the class can be created.
void RegisterWaveView(HINSTANCE inst) {
  RegisterChildClass(inst, kClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_PARENTDC, WHITE_BRUSH, WaveProc);
}

}  // namespace loupe

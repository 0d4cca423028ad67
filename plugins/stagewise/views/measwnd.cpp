// NVIEWAUTOSTAGEMEASWND, "Measure Monitor (Slow Wave)": the current page of the first EEG slot
// after its own low-pass filter, over the lower part of the viewer's monitor, with every slow
// wave outlined, the time of the counted waves shaded and the page's %TIME. slowwave.h finds
// and judges the waves; this window filters, draws, and answers its popup.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "paneutil.h"
#include "platform/textfmt.h"
#include "platform/winskel/winskel.h"
#include "plugins/stagewise/views/slowwave.h"
#include "plugins/stagewise/views/viewmsgs.h"
#include "plugins/stagewise/views/viewsreg.h"
#include "plugins/stagewise/views/viewsupport.h"
#include "plugins/stagewise/views/viewswin.h"
#include "wavesieve.h"

namespace stagewise {

namespace {

using namespace views;
using plat::fmt::Format;
using plat::fmt::Ties;

// Byte offset of the results pointer in the window's extra bytes. A 64-bit pointer takes 8 bytes,
// so 32 + 8 gives the 40 of kMeasExtra; moving this slot or adding one after it means raising that
// number too.
constexpr int kPlaceMeas = 32;  // the window's results: waves, %TIME, picture
constexpr int kMeasExtra = 40;

// Everything here except picture belongs to the last Recompute. The rate, sensitivity and
// calibration values are copies, so drawing and labels use the same figures the waves were found
// with, even if the channel record changes later.
struct MeasResults {
  std::vector<int16_t> page;  // the filtered page
  int32_t n = 0;
  std::vector<MEASWAVE> waves;
  float percent = 0;
  // Owned by this struct and used as a cache: null means it has to be drawn again, which
  // BuildPicture does on demand.
  HBITMAP picture = nullptr;
  int32_t rate = 0, sensitivity = 0, calEU = 0, calVU = 0;
  ~MeasResults() { DropPicture(picture); }
};

AUTOSTAGEINFO* InfoOf(HWND w) { return winskel::StateOf<AUTOSTAGEINFO>(w); }
MeasResults* ResultsOf(HWND w) { return winskel::StateOf<MeasResults>(w, kPlaceMeas); }

std::string F(const char* f, double v) { return Format(Ties::AwayFromZero, f, {v}); }

// The old page and waves are cleared before any check, so each early return leaves n at 0 and no
// waves, the state DrawPicture tests for an empty page. Waves are searched in the filtered
// samples, not in the raw ones.
void Recompute(AUTOSTAGEINFO& info, MeasResults& m) {
  m.page.clear(), m.n = 0, m.waves.clear();
  const int32_t ch = info.slot[0].ChannelIndex;
  if (ch < 0 || ch >= kChannels) return;
  const AUTOSTAGECHANNEL& c = info.channel[ch];
  m.rate = c.Rate, m.sensitivity = c.Sensitivity, m.calEU = c.CalEU, m.calVU = c.CalVU;
  if (c.Rate <= 0 || info.pageTime <= 0) return;
  // The page buffer holds what the viewer fed: never more samples than that.
  const int64_t want = int64_t{info.pageTime} * c.Rate;
  // The smallest of three counts wins: page length in samples, buffer size and samples actually
  // fed. With 30 s at 200 Hz, want is 6000; if only 4000 samples were fed, n is 4000. The product
  // is formed in 64 bits so a long page at a high rate cannot overflow.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>({want, int64_t(c.Page.size()), int64_t{c.PageSamples}}));
  if (n <= 0) return;
  m.page.assign(size_t(n), 0);
  auto* filter = static_cast<FilterInfoHandle>(info.measFilter);
  if (filter) {
    // The settings must go in before WAVESIEVECalculateElement, and the samples run through only
    // after it. HFFFilter is handed over multiplied by 100, so a setting of 4 goes in as 400.
    // Input and output are separate buffers, so the viewer's page stays as it was.
    WAVESIEVESetInfo(filter, 2, 0, 1);
    WAVESIEVESetInfo(filter, 10, 0, c.Rate);
    WAVESIEVESetInfo(filter, 22, 0, info.meas.HFFFilter * 100);
    WAVESIEVECalculateElement(filter);
    WAVESIEVEHFFShortData(filter, 1, 0, c.Page.data(), m.page.data(), n);
  } else {
    // Without a filter handle the raw samples are measured and drawn instead.
    std::copy(c.Page.begin(), c.Page.begin() + n, m.page.begin());
  }
  m.n = n;
  MeasLimits lim{};
  // If no limits can be made from the settings and calibration, the list stays empty.
  // JudgeSlowWaves is still called then, since it is also what receives m.percent.
  if (MeasLimitsOf(info.meas, c.Rate, c.CalEU, c.CalVU, &lim)) m.waves = DetectSlowWaves(m.page.data(), n, lim);
  JudgeSlowWaves(m.waves, info.meas, m.calEU, m.calVU, m.n, &m.percent);
}

RECT DrawingRect(HWND w) { return plugsupport::ClientInset(w, BorderWidth(w)); }

void DrawPicture(HWND w, HDC dc, const AUTOSTAGEINFO& info, const MeasResults& m) {
  const RECT r = DrawingRect(w);
  // Right and bottom count as part of the area here, hence the + 1. M is the row of value zero,
  // from which both the curve and the scale lines are measured.
  const int Wd = r.right - r.left + 1, Hd = r.bottom - r.top + 1, M = r.top + Hd / 2;
  SetBkMode(dc, OPAQUE);
  SetROP2(dc, R2_COPYPEN);
  Fill(dc, r.left, r.top, r.right, r.bottom, RGB(255, 255, 255));
  // Spreads the n samples over the full width. With n = 6000, Wd = 1200 and r.left = 1, sample
  // 3000 lands on 1 + 600 = 601. The 64-bit index keeps i * Wd from overflowing, and n = 0 is
  // caught before the division.
  const auto X = [&](int64_t i) { return m.n > 0 ? static_cast<int>(r.left + i * Wd / m.n) : r.left; };
  MeasScale sc{};
  const bool scaled = MeasScaleOf(GetSystemMetrics(SM_CYSCREEN), info.calSize, info.screenHeight, m.sensitivity, m.calEU,
                                  m.calVU, info.magNumerator, info.magDenominator, info.meas.MonMag1, info.meas.MonMag2, &sc);
  // Truncation toward zero puts v and -v equally far from M. The clamp comes before the cast
  // because converting a double outside the range of int is undefined.
  const auto Y = [&](double v) {
    const double y = M - std::trunc(v * sc.Ka * sc.Ky);
    return static_cast<int>(std::clamp(y, -1e6, 1e6));
  };
  const MeasWndSettings& s = info.meas;
  // Shading is filled first, as it would cover the grid, the curve and the outlines if it came
  // later.
  if (s.ShowTimeAreaSw)
    for (const MEASWAVE& v : m.waves)
      if (SlowWaveCounts(v, s.JudgeType)) Fill(dc, X(v.PrevPos), r.top + 1, X(v.NextPos), r.bottom - 1, RGB(255, 242, 233));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(224, 224, 224)), blue = CreatePen(PS_SOLID, 1, RGB(160, 200, 240)),
       yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0)), black = CreatePen(PS_SOLID, 1, 0),
       red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), red2 = CreatePen(PS_SOLID, 2, RGB(255, 0, 0)),
       mid = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, grey);
  // Lines stand only between seconds, not at the page edges: a 30 s page gets 29. A page time of 0
  // skips the loop, so the division never meets it.
  for (int sec = 1; sec < info.pageTime; ++sec) {
    const int x = r.left + sec * Wd / info.pageTime;
    Line(dc, x, r.top + 1, x, r.bottom);
  }
  SelectObject(dc, blue);
  Line(dc, r.left, M, r.right, M);
  // K is the height in pixels of ScaleLevel at the current magnification, split evenly around M.
  // With K = 75 the halves of 37.5 truncate to 37, giving lines at M - 37 and M + 37. Both
  // divisors are tested for zero first.
  if (s.ScaleLevel > 0 && scaled && s.MonMag2 != 0 && info.magDenominator != 0) {
    const double K = sc.Ky * info.magNumerator * s.MonMag1 * s.ScaleLevel / (double(info.magDenominator) * s.MonMag2);
    SelectObject(dc, yellow);
    for (double h : {0.5, -0.5}) {
      const int y = M - static_cast<int>(std::trunc(K * h));
      Line(dc, r.left, y, r.right, y);
    }
  }
  if (m.n > 0) {
    std::vector<POINT> p(size_t(m.n));
    // Points are clamped to the drawing area, so a large deflection runs along its edge rather
    // than outside it.
    for (int32_t i = 0; i < m.n; ++i)
      p[size_t(i)] = POINT{X(i), std::clamp(Y(m.page[size_t(i)]), static_cast<int>(r.top), static_cast<int>(r.bottom))};
    SelectObject(dc, black);
    if (p.size() > 2)
      for (size_t from = 0; from + 1 < p.size(); from += 15999) {
        // The curve goes out in runs of at most 16000 points, and each run starts on the last
        // point of the one before, so no gap shows. With 20000 points the first run covers 0 to
        // 15999, the second starts at 15999 with 4001 points, and being short it ends the loop.
        const size_t n = std::min<size_t>(16000, p.size() - from);
        Polyline(dc, p.data() + from, static_cast<int>(n));
        if (n < 16000) break;
      }
  }
  if (s.ShowMeasParaSw && !m.waves.empty()) {
    // The font has to be selected before any label is added, because the widths are measured with
    // this DC.
    HGDIOBJ oldFont = SelectObject(dc, FontOfView(w) ? FontOfView(w) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The labels of one edge: texts, the peaks they belong to, their widths.
    struct Row {
      std::vector<std::string> text;
      // The three vectors are filled together by add, so one index means the same label in each.
      std::vector<int32_t> centre, width;
    } freq, amp;
    const auto add = [&](Row& row, const std::string& t, int centre) {
      SIZE z{};
      // If measuring fails or gives no width, the width is estimated from the average character: 6
      // characters at 7 pixels count as 42.
      const int width = GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &z) && z.cx > 0 ? int(z.cx)
                                                                                           : int(t.size()) * tm.tmAveCharWidth;
      row.text.push_back(t), row.centre.push_back(centre), row.width.push_back(width);
    };
    for (const MEASWAVE& v : m.waves) {
      if (!v.Status || !v.Judgement || v.Excluded) continue;
      SelectObject(dc, red);
      // The outline runs from the wave's start to the peak's level, across, to the wave's end and
      // back to the start. LineTo continues from the current position, which survives a change of
      // pen, so the last two sides can be thicker for Status 2 without breaking the path.
      MoveToEx(dc, X(v.PrevPos), Y(v.PrevValue), nullptr);
      LineTo(dc, X(v.PrevPos), Y(v.PeakValue));
      LineTo(dc, X(v.NextPos), Y(v.PeakValue));
      SelectObject(dc, v.Status == 2 ? red2 : red);
      LineTo(dc, X(v.NextPos), Y(v.NextValue));
      LineTo(dc, X(v.PrevPos), Y(v.PrevValue));
      SelectObject(dc, v.Judgement == 1 ? mid : red);
      Line(dc, X(v.PeakPos), Y(v.PeakValue), X(v.PeakPos), Y(v.Baseline));
      // The time from start to end is taken as one period: 100 samples at 200 Hz are 0.5 s,
      // labelled 2.00Hz. A wave without a positive length gets no label, which also avoids
      // dividing by zero.
      const double d = m.rate > 0 ? (double(v.NextPos) - v.PrevPos) / m.rate : 0;
      if (d > 0) add(freq, F("%2.2fHz", 1.0 / d), X(v.PeakPos));
      // The amplitude depends on JudgeType, so a switch of the basis changes these labels as well
      // as the judgement.
      const double a = SlowWaveAmplitude(v, s.JudgeType, m.calEU, m.calVU);
      if (a > 0) add(amp, F("%3.1f", a), X(v.PeakPos));
    }
    // Centred on the peaks, kept inside the window at its edges; a label that would run into
    // its neighbour's takes the next line in from the edge, or is left out.
    const auto put = [&](const Row& row, int edge, int step) {
      const std::vector<MeasLabelPlace> at = PlaceMeasLabels(row.centre, row.width, r.left, r.right, tm.tmAveCharWidth / 2);
      for (size_t i = 0; i < at.size(); ++i)
        if (at[i].line >= 0) Text(dc, at[i].x, edge + at[i].line * step, row.text[i]);
    };
    // The step's sign makes further lines move inward. With a text height of 16, frequencies start
    // at bottom - 16 and then bottom - 32, amplitudes at top + 1 and then top + 17.
    put(freq, r.bottom - tm.tmHeight, -tm.tmHeight);
    put(amp, r.top + 1, tm.tmHeight);
    SelectObject(dc, oldFont);
  }
  if (m.n > 0) {
    const int sz = static_cast<int>(PaneUtilSharedFont(PANEFONT_WIDTH, 12));
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(PaneUtilSharedFont(PANEFONT_HANDLE, 12)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    const std::string t = F("%3.1f", m.percent) + "%";
    // Right alignment is estimated from the character width plus one spare character: "12.5%" at
    // width 8 starts (5 + 1) * 8 = 48 pixels left of the edge.
    Text(dc, r.right - (int(t.size()) + 1) * sz, r.top + sz / 5, t);
    SelectObject(dc, oldFont);
  }
  // The original pen goes back in first, because a pen must not be deleted while it is selected
  // into a DC.
  SelectObject(dc, old);
  for (HPEN p : {grey, blue, yellow, black, red, red2, mid}) DeleteObject(p);
}

// Does nothing while a picture exists, so whoever changes what is shown must drop it first. The
// bitmap has the size of the client area, so Paint and Metafile can copy from the same coordinates
// they draw to. It is deselected before the DC goes, since a bitmap can be selected into only one
// DC at a time.
void BuildPicture(HWND w, AUTOSTAGEINFO& info, MeasResults& m) {
  if (m.picture) return;
  RECT rc;
  GetClientRect(w, &rc);
  m.picture = NewPicture(rc.right, rc.bottom);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m.picture);
  DrawPicture(w, dc, info, m);
  SelectObject(dc, old);
  DeleteDC(dc);
}

// The border is drawn even when no record is bound or held; only the picture depends on them.
void Paint(HWND w, HDC dc) {
  AUTOSTAGEINFO* info = InfoOf(w);
  MeasResults* m = ResultsOf(w);
  StageInfoLock lock(info);
  if (lock && m) {
    BuildPicture(w, *info, *m);
    const RECT r = DrawingRect(w);
    CopyPicture(dc, m->picture, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  PaintBorder(w, dc);
}

// Kind 0 filters and measures again, 1 only redraws the picture from the existing results, 2 just
// repaints the cached picture, and higher values are ignored. A changed display setting therefore
// needs 1, new samples or a new filter setting 0.
void Refresh(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM kind) {
  if (kind > 2) return;
  if (kind <= 1) DropPicture(m.picture);
  if (kind == 0) Recompute(info, m);
  InvalidateRect(w, nullptr, TRUE);
}

LRESULT Metafile(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM wp) {
  const int kind = LOWORD(wp);
  if (kind != 0 && kind != 1) return 0;
  // The picture may have been dropped since the last paint, so it is made here if needed before
  // being copied into the metafile.
  BuildPicture(w, info, m);
  const RECT r = DrawingRect(w);
  return RecordMetafile(w, kind, [&](HDC mf) {
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, m.picture);
    BitBlt(mf, r.left, r.top, r.right - r.left, r.bottom - r.top, src, r.left, r.top, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
  });
}

void Popup(HWND w, const AUTOSTAGEINFO& info, LPARAM lp) {
  const MeasWndSettings& s = info.meas;
  HMENU m = CreatePopupMenu(), mag = CreatePopupMenu(), judge = CreatePopupMenu();
  const bool jp = info.language != 0;
  AppendMenuA(m, MF_STRING | (s.ShowMeasParaSw ? MF_CHECKED : 0), 2010, jp ? "計測パラメータ表示" : "Show Measure Parameters");
  AppendMenuA(m, MF_STRING | (s.ShowTimeAreaSw ? MF_CHECKED : 0), 2011, jp ? "％TIME区間表示" : "Show %TIME Areas");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  const char* mags[17] = {"  1/5 ", "  1/4 ", "  1/3 ", "  1/2 ", "  2/3 ", "  1/1 ", "  3/2 ", "  2/1 ", "  5/2 ",
                          "  3/1 ", "  4/1 ", "  5/1 ", "  6/1 ", "  7/1 ", "  8/1 ", "  9/1 ", " 10/1 "};
  const int32_t current = MeasMagnificationId(s.MonMag1, s.MonMag2);
  // The label is found by id - 1200, so the table's order and the ids belong together. Counting
  // down puts 10/1 at the top of the submenu.
  for (int id = 1216; id >= 1200; --id) AppendMenuA(mag, MF_STRING | (id == current ? MF_CHECKED : 0), id, mags[id - 1200]);
  AppendMenuA(judge, MF_STRING | (s.JudgeType == 1 ? MF_CHECKED : 0), 2020, jp ? " P-P判定 " : " Peak to Peak ");
  AppendMenuA(judge, MF_STRING | (s.JudgeType == 2 ? MF_CHECKED : 0), 2021, jp ? " 谷線上判定 " : " Above Trough Line ");
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(mag), jp ? "波形倍率" : "Wave Magnification");
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(judge), jp ? "判定振幅基準" : "Amplitude Judgement");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, 2000, jp ? "波形ｲﾒｰｼﾞのｸﾘｯﾌﾟﾎﾞｰﾄﾞｺﾋﾟｰ" : "Copy Wave Image to Clipboard");
  AppendMenuA(m, MF_STRING, 2001, jp ? "波形ﾃｷｽﾄﾃﾞｰﾀのｸﾘｯﾌﾟﾎﾞｰﾄﾞｺﾋﾟｰ" : "Copy Wave Text Data to Clipboard");
  // The cast to short keeps the sign, as client coordinates can be negative.
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(w, &p);
  // The choice is not returned here but arrives at the window as WM_COMMAND, which ends in
  // Command. Destroying m also destroys the two submenus attached to it.
  TrackPopupMenu(m, TPM_RIGHTBUTTON, p.x, p.y, 0, w, nullptr);
  DestroyMenu(m);
}

void Command(HWND w, AUTOSTAGEINFO& info, MeasResults& m, int id) {
  MeasWndSettings& s = info.meas;
  int32_t a = 0, b = 0;
  // Magnification ids are tried first; any other id falls through to the switch. Magnification
  // affects only the drawing, so kind 1 is enough.
  if (MeasMagnification(id, &a, &b)) {
    s.MonMag1 = a, s.MonMag2 = b;
    return Refresh(w, info, m, 1);
  }
  switch (id) {
    case 2000: ClipboardPicture(w, reinterpret_cast<HENHMETAFILE>(Metafile(w, info, m, 1))); break;
    case 2001: ClipboardText(w, SlowWaveText(m.waves, s, m.rate, m.calEU, m.calVU, m.percent)); break;
    // Flips between 0 and 1; a stored value above 1 also goes back to 0.
    case 2010: s.ShowMeasParaSw = s.ShowMeasParaSw + 1 >= 2 ? 0 : s.ShowMeasParaSw + 1, Refresh(w, info, m, 1); break;
    case 2011: s.ShowTimeAreaSw = s.ShowTimeAreaSw + 1 >= 2 ? 0 : s.ShowTimeAreaSw + 1, Refresh(w, info, m, 1); break;
    case 2020:
    case 2021:
      // Maps 2020 to 1 and 2021 to 2, the values Popup compares for its check marks. The waves
      // already found are only judged again, without filtering or searching, and the new
      // percentage is in place before the picture is redrawn.
      s.JudgeType = id - 2019;
      JudgeSlowWaves(m.waves, s, m.calEU, m.calVU, m.n, &m.percent);
      Refresh(w, info, m, 1);
      break;
  }
}

LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  // Until MWM_SETINFO binds a record, the handlers wrapped in Held get no record to work on and
  // fall back to UnheldAnswer.
  winskel::BindState(w, nullptr);
  SetWindowLongPtrA(w, kPlaceFont, PaneUtilSharedFont(PANEFONT_HANDLE, 0));
  SetWindowLongPtrA(w, kPlaceOwner, 0);
  return 0;
}

// The record forgets the window; the results go with the window (the skeleton frees them).
LRESULT OnDestroy(HWND w, UINT, WPARAM, LPARAM) {
  StageInfoLock lock(InfoOf(w));
  // The toggle posts its close and forgets the window at once, so a new window may already be
  // registered when the old one is destroyed. The comparison keeps the old one from clearing the
  // new one's handle.
  if (lock && lock->measWindow == w) lock->measWindow = nullptr;
  return 0;
}

LRESULT OnPress(HWND w, UINT, WPARAM, LPARAM) { return SetFocus(w), 0; }
LRESULT OnRelease(HWND, UINT, WPARAM, LPARAM) { return ReleaseCapture(), 0; }
LRESULT OnSetInfo(HWND w, UINT, WPARAM, LPARAM lp) {
  // Only the pointer is stored, so the record has to stay valid for as long as it is bound.
  winskel::BindState(w, reinterpret_cast<AUTOSTAGEINFO*>(lp));
  return 1;
}

// The messages below need the record held and the results made; without them the window's own
// messages, WM_COMMAND and WM_SIZE answer 0, the others the default procedure.
using HeldBody = LRESULT (*)(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM wp, LPARAM lp);
// Turns a body that takes references into a plain window handler usable in kRows. The lock is a
// local, so it is held until Body has returned.
template <HeldBody Body>
LRESULT Held(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  MeasResults* m = ResultsOf(w);
  StageInfoLock lock(InfoOf(w));
  if (!lock || !m) return UnheldAnswer(w, msg, wp, lp, {WM_COMMAND, WM_SIZE});
  return Body(w, *lock, *m, wp, lp);
}

LRESULT OnSize(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM, LPARAM) { return Refresh(w, info, m, 0), 0; }
LRESULT OnPopup(HWND w, AUTOSTAGEINFO& info, MeasResults&, WPARAM, LPARAM lp) { return Popup(w, info, lp), 0; }
LRESULT OnCommand(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM wp, LPARAM) {
  return Command(w, info, m, LOWORD(wp)), 0;
}
LRESULT OnRefresh(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM wp, LPARAM) {
  return Refresh(w, info, m, wp), 0;
}
LRESULT OnGetMetafile(HWND w, AUTOSTAGEINFO& info, MeasResults& m, WPARAM wp, LPARAM) {
  return Metafile(w, info, m, wp);
}

const winskel::Row kRows[] = {
    {WM_MOUSEMOVE, WM_MOUSEMOVE, winskel::Ignore}, {MWM_RESERVED, MWM_RESERVED, winskel::Ignore},
    {MWM_SETOWNER, MWM_SETOWNER, ViewOnSetOwner}, {MWM_SETINFO, MWM_SETINFO, OnSetInfo},
    {WM_SIZE, WM_SIZE, Held<OnSize>}, {WM_RBUTTONDOWN, WM_RBUTTONDOWN, Held<OnPopup>},
    {WM_COMMAND, WM_COMMAND, Held<OnCommand>}, {MWM_REFRESH, MWM_REFRESH, Held<OnRefresh>},
    {MWM_GETMETAFILE, MWM_GETMETAFILE, Held<OnGetMetafile>},
};
// The results are placed at kPlaceMeas, the same offset ResultsOf reads; the two must change
// together.
const winskel::WindowClass kMeasWnd = winskel::WithRows(
    kRows, {.statePlace = kPlaceMeas, .state = winskel::OwnedState<MeasResults>(), .fontPlace = kPlaceFont,
            .redrawOnEnable = true, .dlgCode = DLGC_WANTALLKEYS, .paint = Paint, .onCreate = OnCreate,
            .onDestroy = OnDestroy, .onPress = OnPress, .onRelease = OnRelease, .onKillFocus = winskel::Ignore});

LRESULT CALLBACK MeasWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kMeasWnd, w, msg, wp, lp); }

// Over the lower WndHeight percent of the monitor window (where the viewer gave one).
void Place(HWND w, const AUTOSTAGEINFO& info) {
  if (!info.monitorWindow) return;
  RECT r;
  if (!GetWindowRect(info.monitorWindow, &r)) return;
  // The bottom edges of both windows coincide. For a monitor from 100 to 900 and WndHeight 40, top
  // is 900 - 320 - 1 = 579. Multiplying before dividing by 100 keeps the integer result from
  // collapsing to 0.
  const int top = r.bottom - (r.bottom - r.top) * info.meas.WndHeight / 100 - 1;
  MoveWindow(w, r.left, top, r.right - r.left, r.bottom - top, TRUE);
}

}  // namespace

void RegisterMeasWnd(HINSTANCE module) {
  RegisterView(module, kMeasWndClass, 0xAB, kMeasExtra, WHITE_BRUSH, MeasWndProc);
}

// Windows refuses to unregister a class while a window of it exists, so the window has to be
// closed before this.
void UnregisterMeasWnd(HINSTANCE module) { UnregisterClassA(kMeasWndClass, module); }

void MeasWndToggle(HWND pluginWindow, AUTOSTAGEINFO& info) {
  if (info.measWindow) {
    // Posted, so the close happens later; clearing the handle now lets the next call open a new
    // window straight away.
    PostMessageA(info.measWindow, WM_CLOSE, 0, 0);
    info.measWindow = nullptr;
    return;
  }
  HWND w = CreateWindowExA(0, kMeasWndClass, "Measure Monitor (Slow Wave)", 0x10C00000, 100, 50, 500, 600, pluginWindow,
                           nullptr, StageViewsModule(), nullptr);
  if (!w) return;
  info.measWindow = w;
  SendMessageA(w, MWM_SETOWNER, reinterpret_cast<WPARAM>(pluginWindow), kMeasWndId);
  // The record must be bound before the refresh, or the refresh would have nothing to measure.
  // Font and position also come first, because label widths and the picture's size depend on them.
  SendMessageA(w, MWM_SETINFO, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageA(w, WM_SETFONT, PaneUtilSharedFont(PANEFONT_HANDLE, 14), 0);
  Place(w, info);
  // Needed even though a resize already recomputes: Place may return early or leave the size
  // unchanged, and then no WM_SIZE would come from it.
  SendMessageA(w, MWM_REFRESH, 0, 0);
}

void MeasWndClose(AUTOSTAGEINFO& info) {
  if (!info.measWindow) return;
  HWND w = info.measWindow;
  // Cleared before the close, so OnDestroy finds no match and leaves the record alone. The close
  // is sent, not posted as in the toggle, so it has been handled when this returns.
  info.measWindow = nullptr;
  SendMessageA(w, WM_CLOSE, 0, 0);
}

}  // namespace stagewise

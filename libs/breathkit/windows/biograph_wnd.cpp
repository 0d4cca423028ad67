// NVIEWBIOGRAPH: one trend slot as a line over the night (SaO2, Position, HR, a bio signal such
// as the chin EMG, the respiration correlation, CPAP) against hour marks and a value scale, with
// the SaO2 limit correction, the EMG inhibition level and marks and the desaturation marks; its
// popup edits the scale, the colour and the trend itself, and copies pictures and texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "libs/breathkit/graphs/biotexts.h"
#include "gdicanvas.h"
#include "graphframe.h"
#include "trendframe.h"
#include "libs/breathkit/record/hypport.h"
#include "libs/breathkit/graphs/painters.h"
#include "platform/movable.h"
#include "platform/winskel/winskel.h"
#include "libs/breathkit/record/record.h"
#include "respwindows.h"
#include "settingdlg.h"
#include "sleepchart.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit::win {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kPrintGrid = RGB(192, 192, 192);
constexpr char kDesatCaption[] = "| Desaturation depth";
constexpr size_t kPolylinePiece = 16000;

bool BioSlot(int slot) { return slot >= 0 && slot < RESPTREND_DATASLOTS; }

// The EMG inhibition is shown on the slot the record names, with a level.
bool Inhibition(const RESPINFO& r, int slot) {
  return r.emgTrendEnable && r.emgTrendSlot == slot + 1 && r.emgLevel > 0;
}

void TextAt(HDC dc, int32_t x, int32_t y, const std::string& t) { Text(dc, x, y, t.c_str()); }
int32_t Extent(HDC dc, const std::string& t) { return TextExtent(dc, t); }

// A long polyline in pieces, each starting again at the last point of the one before.
void Polyline(HDC dc, const std::vector<POINT>& pts, bool pieces, COLORREF c) {
  if (pts.size() < 2) return;
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  if (!pieces) {
    ::Polyline(dc, pts.data(), int(pts.size()));
  } else {
    for (size_t at = 0; at + 1 < pts.size(); at += kPolylinePiece - 1) {
      const size_t n = std::min(kPolylinePiece, pts.size() - at);
      ::Polyline(dc, pts.data() + at, int(n));
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The trend's points, bounded by the block that holds them.
struct TrendPoints {
  const RespTrendSlot& s;
  const int16_t* p = nullptr;
  int64_t count = 0;
  explicit TrendPoints(const RespTrendSlot& slot) : s(slot) {
    if (!s.data || s.pointsInUse <= 0) return;
    p = static_cast<const int16_t*>(plat::MovableLock(s.data));
    if (p) count = std::min<int64_t>(s.pointsInUse, int64_t(plat::MovableSize(s.data) / sizeof(int16_t)));
  }
  ~TrendPoints() {
    if (p) plat::MovableUnlock(s.data);
  }
  TrendPoints(const TrendPoints&) = delete;
  TrendPoints& operator=(const TrendPoints&) = delete;
};

void DrawBio(RESPINFO& r, int slot, uint16_t, const Metrics& m, HDC dc, const RECT& rect, DrawMode mode) {
  const bool print = mode == DrawMode::Print;
  const TrendPlot p = TrendLayout(m, rect, 0);
  if (!BioSlot(slot) || p.width <= 0 || p.height <= 0) return ClearGround(dc, rect, mode);
  RespTrendSlot& s = r.slots[slot];
  const COLORREF grid = print ? kPrintGrid : kGrid;
  const std::string title(s.label, strnlen(s.label, sizeof s.label));
  TrendBase(dc, r, p, m, rect, mode, title, 4);
  int32_t captionX = rect.left + 2 + Extent(dc, title) + m.a;
  // Every value graph names its axis's unit after its title, on the screen as on paper (the
  // effort index says it is one); a unit past the graph's right edge takes a smaller font.
  const std::string unit = view::TrendUnit(s);
  if (!unit.empty()) {
    const view::UnitPlace at = view::PrintedUnitPlace(rect.left, rect.top, Extent(dc, title), m.a);
    TextWithin(dc, at.x, at.y, rect.right - 2, unit.c_str());
    captionX = at.x + Extent(dc, unit) + m.a;
  }
  // The title's " (Inhibition)" follows its unit.
  if (Inhibition(r, slot)) {
    static const char kInhibition[] = " (Inhibition)";
    Text(dc, captionX - m.a, rect.top + 1, kInhibition);
    captionX += Extent(dc, kInhibition);
  }
  // The printed inhibition marks share the title's band: they start after the title and unit.
  const int32_t titleEnd = captionX;
  // The desaturation bars stand on the plot's foot, as high as each fall is deep: the title
  // band names them, so that they are not read as values at the foot of the scale.
  if (s.mode == RESPTRACE_SAO2 && s.detectMarker && s.channel0 >= 0) {
    SetBkMode(dc, TRANSPARENT);
    const COLORREF before = SetTextColor(dc, kRed);
    TextOutA(dc, captionX + m.a, rect.top + 1, kDesatCaption, int(sizeof kDesatCaption - 1));
    SetTextColor(dc, before);
  }

  if (s.channel0 < 0) return;

  // The value scale: the Position level rows, or four quarter lines.
  const double ratio = view::TrendRatio(s);
  const int rows = std::clamp<int>(s.levelCount, 0, 8);
  // A Position graph's scale comes from its level rows; the screen keeps it in the slot, a
  // print takes it the same way (the trend window may not have painted since the night opened).
  int32_t lo = s.minScale, hi = s.maxScale;
  if (s.mode == RESPTRACE_POSITION && rows > 0 && view::PositionScale(s, &lo, &hi) && !print)
    s.minScale = lo, s.maxScale = hi;
  // Without level rows (a recorder whose position channel comes with none) the graph spans the
  // codes its points hold, each on a line of its own, kept in the slot as the rows' scale is:
  // the stored scale is another recorder's (the factory 0-1000 leaves codes 1-5 on the bottom
  // line).
  TrendPoints t(s);
  std::vector<int32_t> codes;
  if (s.mode == RESPTRACE_POSITION && rows == 0 && view::PositionCodeScale(s, t.p, t.count, &lo, &hi, &codes) &&
      !print)
    s.minScale = lo, s.maxScale = hi;
  auto yOf = [&](double v) { return p.B - view::ValueHeight(v, lo, hi, p.height); };
  // labelY: the middle of the label, beside its line unless the level rows moved it.
  auto scaleLine = [&](int32_t y, const std::string& label, bool rows, int32_t labelY) {
    Line(dc, p.L - 3, y, p.L, y, kBlack);
    Line(dc, p.L - 2, y, p.right - 1, y, grid);
    if (label.empty()) return;
    if (print) TextAt(dc, (rows ? p.L - 3 : p.L) - Extent(dc, label), labelY - m.h / 2, label);
    else TextAt(dc, p.L - 3 - Extent(dc, label), labelY - 4 - m.h / 2 + 4, label);
  };
  // In a short graph the scale lines come closer than a line of text: the top quarter value
  // keeps its label and a label that would run into the one above it is left out (its grid line
  // stays). Level rows each keep their name: where rows lie closer than a line, their labels
  // move apart in the band beside the plot, between the title and the graph's bottom.
  const bool levelRows = s.mode == RESPTRACE_POSITION && (rows > 0 || !codes.empty());
  std::vector<int32_t> ys;
  std::vector<std::string> labels;
  if (levelRows && rows > 0) {
    for (int i = 0; i < rows; ++i) {
      ys.push_back(yOf(s.levelLow[i] * ratio));
      labels.emplace_back(s.levelLabel[i], strnlen(s.levelLabel[i], sizeof s.levelLabel[i]));
    }
  } else if (levelRows) {
    for (int32_t c : codes) {
      ys.push_back(yOf(c));
      labels.push_back(fmt::Format("%i", {c}));
    }
  } else {
    for (int k = 1; k <= 4; ++k) {
      ys.push_back(p.B - p.height * k / 4);
      labels.push_back(view::QuarterLabel(lo, hi, k));
    }
  }
  std::vector<bool> hasLabel;
  for (const std::string& l : labels) hasLabel.push_back(!l.empty());
  if (levelRows) {
    const int32_t top = rect.top + 1 + m.h + m.h / 2, bottom = rect.bottom - 1 - (m.h + 1) / 2;
    // On paper labels a bare line apart read as one block: a quarter of a line between them.
    const std::vector<int32_t> at = view::LevelLabelPlaces(ys, hasLabel, print ? m.h * 5 / 4 : m.h, top, bottom);
    for (size_t i = 0; i < ys.size(); ++i)
      scaleLine(ys[i], at[i] != view::kNoLabel ? labels[i] : std::string(), true, at[i]);
  } else {
    const std::vector<bool> shown = view::ScaleLabelsShown(ys, hasLabel, m.h);
    for (size_t i = 0; i < ys.size(); ++i) scaleLine(ys[i], shown[i] ? labels[i] : std::string(), false, ys[i]);
  }

  const bool inhibition = Inhibition(r, slot);
  const double emgLevel = r.emgLevel * 0.01;
  if (inhibition) {
    const int32_t h = view::ValueHeight(emgLevel, s.minScale, s.maxScale, p.height);
    if (h >= 1 && h < p.height) Line(dc, p.L + 1, p.B - h, p.right - 1, p.B - h, kRed);
  }

  const int32_t markWidth = print ? std::max(2, p.width / 500 + 1) : 1;
  const int32_t minutes = r.viewMinutes;
  if (t.p && t.count > 0 && s.divTime > 0 && minutes > 0) {
    const int64_t first = (int64_t(r.trendEpochOffset) + r.viewStart) * 1000 / s.divTime;
    const bool limit = s.mode == RESPTRACE_SAO2 && r.sao2Smooth != 0;
    const double perPoint = s.divTime * 0.001 * p.width / (double(minutes) * 60.0);
    const bool amplitude = view::AmplitudeTrace(s);
    std::vector<view::TraceColumn> columns;
    std::vector<POINT> line;
    line.reserve(size_t(std::min<int64_t>(t.count, int64_t(p.width) * 64)) + 32);
    const int64_t sleepFirst = r.onsetSecond, sleepEnd = r.sleepEndSecond;
    for (int64_t k = 0; first >= 0 && first + k < t.count; ++k) {
      const int32_t x = p.L + int32_t(std::trunc(double(k) * perPoint));
      if (x > p.right) break;
      const int64_t i = first + k;
      const double v = view::PhysicalValue(s, t.p[i]);
      if (limit && v < r.sao2LimitLevel) {
        if (print) Fill(dc, x - 1, p.G, x + markWidth + 1, p.G + m.h / 4, kRed);
        else Fill(dc, x, p.G, x + 2, p.G + 3, kRed);
      } else if (amplitude) {
        view::AddToColumn(columns, x, v);
      } else {
        line.push_back(POINT{x, yOf(v)});
      }
      if (inhibition) {
        const int64_t sec = int64_t(std::trunc(double(i) * s.divTime * 0.001));
        if (sec >= sleepFirst && sec < sleepEnd && v < emgLevel) {
          if (print) {
            if (x >= titleEnd) Fill(dc, x, rect.top + m.topBand * 3 / 8, x + 1, rect.top + m.topBand * 7 / 8, kRed);
          }
          else Fill(dc, x, p.G - 4, x + 1, p.G, kRed);
        }
      }
    }
    for (const view::TraceColumn& c : columns) line.push_back(POINT{c.x, yOf(c.Mean())});
    const int bioColor = std::clamp(s.bioColor, 0, 3);
    Polyline(dc, line, OsKind() == 1 || mode != DrawMode::Screen, SlotColour(r, slot, 2 + bioColor));
  }

  if (s.mode == RESPTRACE_SAO2 && s.detectMarker && minutes > 0) {
    std::vector<SaO2IndexRecord> d;
    view::ReadDesaturations(r, &d);
    const view::TimeAxis axis{p.L, p.width, minutes, r.trendEpochOffset, r.viewStart};
    for (const SaO2IndexRecord& e : d) {
      int32_t x;
      if (!view::SecondToX(axis, e.nadirSecond, &x)) continue;
      if (x > p.right) break;
      if (x < p.L) continue;
      const int32_t h = view::ValueHeight(s.minScale + (double(e.reference) - e.atNadir) * 0.01, s.minScale,
                                          s.maxScale, p.height);
      int32_t x0 = x, x1 = x + 1;
      if (print) x0 = minutes <= 60 ? x - markWidth : x - 1, x1 = minutes <= 60 ? x + 2 * markWidth : x + markWidth;
      else if (minutes <= 60) x0 = x - 1, x1 = x + 3;
      Fill(dc, x0, p.B - h, x1, p.B, kRed);
    }
  }
}

Metrics PrintMetrics(HDC, const TEXTMETRICA& tm) {
  const int32_t h = tm.tmHeight, a = tm.tmAveCharWidth;
  return Metrics{h, a, 7 * a, h * 3 / 2, h};
}

void AddScaleMenu(HMENU menu, const char* name, uint32_t setup, uint32_t firstId, int32_t (*entry)(int),
                  int32_t current) {
  HMENU sub = CreatePopupMenu();
  if (!sub) return;
  AppendMenuA(sub, MF_STRING, setup, "Scale Setup..");
  for (int i = 0; i < view::kScaleEntries; ++i) {
    const std::string label = fmt::Format(" %4i ", {int(entry(i))});
    AppendMenuA(sub, MF_STRING | (entry(i) == current ? MF_CHECKED : 0), firstId + uint32_t(i), label.c_str());
  }
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), name);
}

void Popup(HWND w, RESPINFO& r, int slot, uint16_t, POINT at) {
  if (!BioSlot(slot)) return;
  const RespTrendSlot& s = r.slots[slot];
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const UINT marker = s.detectMarker ? MF_CHECKED : 0;
  if (s.mode == RESPTRACE_SAO2) {
    AppendMenuA(menu, MF_STRING | marker, 1157, "Show Detect Marker");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 1190, "SpO2 Delete Data");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  } else if (s.mode == RESPTRACE_POSITION && s.levelCount > 0) {
    for (int n = 0; n < std::min<int>(s.levelCount, 8); ++n) {
      const std::string label = "Position Change [" + std::string(s.levelLabel[n], strnlen(s.levelLabel[n], 32)) + "]";
      AppendMenuA(menu, MF_STRING, 1180 + n, label.c_str());
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  } else if (s.mode == RESPTRACE_HR) {
    AppendMenuA(menu, MF_STRING | marker, 1157, "Show Detect Marker");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(view::ViewTimeChoices(), r.viewMinutes)),
              "View Time");
  AddScaleMenu(menu, "Min Scale", 3000, 3001, view::MinScaleEntry, s.minScale);
  AddScaleMenu(menu, "Max Scale", 3200, 3201, view::MaxScaleEntry, s.maxScale);
  AppendColourMenu(menu);
  if (s.mode == RESPTRACE_BIOSIGNAL && s.selSignal == 6 && r.emgTrendEnable) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    const bool on = r.emgTrendSlot == slot + 1;
    AppendMenuA(menu, MF_STRING | (on ? MF_CHECKED : 0), 1120, "EMG Trend Enable");
    if (on) {
      AppendMenuA(menu, MF_STRING | (r.emgAwakeReject > 0 ? MF_CHECKED : 0), 1122, "EMG Trend Arousal Reject");
      AppendMenuA(menu, MF_STRING, 1121, "EMG Trend Level Setup..");
    }
  } else if (s.mode == RESPTRACE_SAO2) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 1110, "SaO2 Histgram Image Copy");
    AppendMenuA(menu, MF_STRING, 1111, "SaO2 Deviation Graph Copy");
    AppendMenuA(menu, MF_STRING, 1113, "SaO2 Deviation Text Copy");
  } else if (s.mode == RESPTRACE_HR) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 1112, "HR Deviation Graph Copy");
    AppendMenuA(menu, MF_STRING, 1114, "HR Deviation Text Copy");
  }
  AppendCopyEntries(menu);
  AppendMenuA(menu, MF_STRING, 1156, "Trend Data (on Stage) Text Copy");
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w, nullptr);
  DestroyMenu(menu);
}

int32_t BottomMargin(int32_t h) { return h + 1; }

view::CommandEffect Command(RESPINFO& r, int slot, uint16_t*, uint32_t id) {
  if (!BioSlot(slot)) return {};
  const view::BioEffect e = view::BioGraphCommand(r, slot, id, GetKeyState(VK_SHIFT) < 0);
  return view::CommandEffect{e.acted, e.refresh >= 0, e.notify, e.imageCopy};
}

const GraphKind kBioGraph{BottomMargin, true, DrawBio, PrintMetrics, nullptr, Popup, Command, false};

// ---- what only the window does: the clipboard and the dialogs ------------------------------------

void CopyText(HWND w, const std::string& text, int64_t records) {
  // The library's movable blocks are the system's movable memory: the clipboard takes them.
  winskel::PutOnClipboard(w, CF_TEXT, view::TextBlock(text, records));
}

HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, RESPWND_LONGFONT)); }

template <class F>
void CopyPicture(HWND w, F drawOn) {
  HDC reference = GetDC(w);
  HDC emf = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
  ReleaseDC(w, reference);
  if (!emf) return;
  if (FontOf(w)) SelectObject(emf, FontOf(w));
  drawOn(emf);
  winskel::PutOnClipboard(w, CF_ENHMETAFILE, CloseEnhMetaFile(emf));
}

uint32_t StageOfEpoch(void* hyp, int32_t e) { return static_cast<const HypnogramPort*>(hyp)->StageInfo(e); }

std::vector<uint16_t> StagesOf(const RESPINFO& r) {
  if (!r.hypnogram) return view::SecondStages(r, 0, nullptr, nullptr);
  const SleepchartPort port(r.hypnogram);
  const int32_t epochs = std::max(0, port.Info(HYPINFO_EPOCHCOUNT, 0));
  return view::SecondStages(r, epochs, StageOfEpoch, const_cast<SleepchartPort*>(&port));
}

// The commands that need the window; false for the frame's and the graph's own.
bool WindowCommand(HWND w, uint32_t id) {
  RespGraphState* st = winskel::StateOf<RespGraphState>(w, RESPWND_LONGSTATE);
  RESPINFO* r = st ? Lock(st->info) : nullptr;
  const int slot = GetWindowWord(w, RESPWND_WORDSLOT);
  if (!r || !BioSlot(slot)) return false;
  const RespTrendSlot& s = r->slots[slot];
  const HRESPINFO h = st->info;
  const RECT page{0, 0, 400, 300};
  switch (id) {
    case 1110: CopyPicture(w, [&](HDC dc) { BRKITDrawSaO2Histogram(dc, h, 0, &page); }); return true;
    case 1111: CopyPicture(w, [&](HDC dc) { BRKITDrawSaO2DevGraph(dc, h, s.detectMarker == 2 ? 1 : 0, &page); }); return true;
    case 1112: CopyPicture(w, [&](HDC dc) { BRKITDrawHRDevGraph(dc, h, 0, &page); }); return true;
    case 1113: {
      std::vector<SaO2IndexRecord> d;
      view::ReadDesaturations(*r, &d);
      CopyText(w, view::DesatDistributionText(*r, 2), int64_t(d.size()));
      return true;
    }
    case 1114: {
      std::vector<view::HrRise> d;
      int32_t cutoff = 0;
      view::ReadHrRises(*r, &cutoff, &d);
      CopyText(w, view::HrDistributionText(*r, 2), int64_t(d.size()));
      return true;
    }
    case 1155:
    case 1156: {
      const std::vector<uint16_t> stages = StagesOf(*r);
      if (stages.empty()) return true;  // no stage table: the text stays empty
      CopyText(w, view::TrendDataText(*r, s, id == 1156, stages), int64_t(s.pointsInUse) * 2);
      return true;
    }
    case 1121:
      if (EmgTrendSetupDialog(w, h) == IDOK) {
        SendMessageA(w, RVW_REFRESH, 0, 0);
        NotifyOwner(w, RVWN_SETTING);
      }
      return true;
    case 3000:
    case 3200:
      if (GraphScaleSetupDialog(w, h, slot) == IDOK) {
        if (RESPINFO* again = Lock(h)) again->modified = 1;
        SendMessageA(w, RVW_REFRESH, 0, 0);
      }
      return true;
    default: break;
  }
  if ((id >= 1180 && id <= 1187) || id == 1190) {
    if (view::SelectionEdit(*r, slot, id, st->selStart, st->selEnd) > 0) SendMessageA(w, RVW_REFRESH, 1, 0);
    return true;
  }
  return false;
}

bool Before(HWND w, UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  *result = 0;
  return msg == WM_COMMAND && WindowCommand(w, LOWORD(wp));
}

}  // namespace

LRESULT CALLBACK BioGraphProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return GraphProcWith<kBioGraph, Before>(w, msg, wp, lp);
}

}  // namespace breathkit::win

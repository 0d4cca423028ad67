#include "app/somnara/printing/printing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/printing/printpage.h"
#include "app/somnara/viewer.h"
#include "pageinker.h"
#include "platform/inkpress/inkcalls.h"
#include "platform/inkpress/inklayout.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/dib.h"
#include "platform/winskel/winskel.h"
#include "paneutil.h"
#include "recordhub.h"
#include "resources/somnara/printing_res.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

constexpr const char* kAlert = "Alart Message...";
constexpr COLORREF kEpochGridColour = 0xFFA080;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kInkColours[8] = {0, 0x000000, 0xFF0000, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0x00FFFF};

PlateRecord* g_previewRecord;  // the record while the preview dialog is open

intptr_t JobValue(HINKJOB job, int32_t item, int32_t index = 0) { return INKPRESSGetJobItem(job, item, index); }
HFONT JobFont(HINKJOB job, int n) { return reinterpret_cast<HFONT>(JobValue(job, INKJOB_FONT, n)); }

RECT JobPageRect(HINKJOB job) {
  auto v = [&](int32_t item) { return static_cast<int32_t>(JobValue(job, item)); };
  const ink::Rect r = ink::PageRectFromMargins(v(INKJOB_PAGEWIDTH), v(INKJOB_PAGEHEIGHT), v(INKJOB_MARGINLEFT),
                                               v(INKJOB_MARGINTOP), v(INKJOB_MARGINRIGHT), v(INKJOB_MARGINBOTTOM));
  return RECT{r.left, r.top, r.right, r.bottom};
}

bool Portrait(HINKJOB job) { return JobValue(job, INKJOB_ORIENTATION) == 1; }

int32_t HubInfo(PlateRecord* rec, int32_t item, int32_t index = 0) { return RECORDHUBGetInfo(rec->hub, item, index); }

void Text(HDC dc, int x, int y, const std::string& s) { TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size())); }

// What one drawing of the wave area needs of the recording and the page.
struct WaveJob {
  HWND window;
  HDC dc;
  HINKJOB job;
  PlateRecord* rec;
  RECT wave, picture;
  intptr_t colourKind;
  bool image;  // the page image (no header, its own time and marks)
};

// The display channels of the current montage, read into the page object, and their pages
// copied into the block. Answers the block's slot (S).
int32_t SetChannels(HPAGEINK page, PlateRecord* rec, int16_t* block, int32_t count, int32_t slot) {
  const RecordingView& v = rec->view;
  const int32_t e = v.eventChannels > 0 ? 1 : 0;
  const int32_t pageSeconds = HubInfo(rec, RHINFO_PAGE_SECONDS);
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels && i + e < count; ++i) {
    const ViewChannel& c = v.Pattern()[i];
    if (c.type == 0) {
      PAGEINKERSetItem(page, PINK_CH_KIND, i, 0);
      PAGEINKERSetItem(page, PINK_CH_SHOW, i, 0);
      continue;
    }
    const int32_t rate = RECORDHUBGetChInfo(rec->hub, RHCH_SAMPLE_RATE, i + e);
    const int32_t samples = rate * pageSeconds;
    PAGEINKERSetItem(page, PINK_CH_KIND, i, c.type == 2 || c.type == 3 ? 14 : 1);
    PAGEINKERSetItem(page, PINK_CH_SHOW, i, c.shown);
    PAGEINKERSetItem(page, PINK_CH_COLOR, i, c.colour);
    PAGEINKERSetItem(page, PINK_CH_EU, i, c.calEU);
    PAGEINKERSetItem(page, PINK_CH_CONVPERMM, i, ConverterUnitsPerMm(c.sensitivity, c.calVU, c.calEU));
    PAGEINKERSetItem(page, PINK_CH_SAMPLES, i, samples);
    PAGEINKERSetItem(page, PINK_CH_VIEWVALUE, i,
                     static_cast<int16_t>(RECORDHUBGetChInfo(rec->hub, RHCH_VIEW_VALUE, i + e)));
    if (const auto* p = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(rec->hub, i + e, RHWAVE_PAGE)))
      CopyToSlot(block + static_cast<size_t>(i) * slot, slot, p, samples);
  }
  return slot;
}

void SetPageItems(HPAGEINK page, const WaveJob& j, int32_t count, int32_t slot) {
  const int32_t height = j.wave.bottom - j.wave.top + 1;
  const ViewerSettings& s = j.rec->s;
  if (j.image) PAGEINKERSetItem(page, PINK_IMAGEONLY, 0, 1);
  PAGEINKERSetItem(page, 16, 0, 1);
  PAGEINKERSetItem(page, PINK_CHANNELS, 0, count);
  PAGEINKERSetItem(page, 10, 0, 0);
  PAGEINKERSetItem(page, 11, 0, 2);
  PAGEINKERSetItem(page, 12, 0, 2);
  PAGEINKERSetItem(page, PINK_PAGESAMPLES, 0, slot);
  PAGEINKERSetItem(page, PINK_BASERATE, 0, HubInfo(j.rec, RHINFO_SAMPLE_RATE));
  PAGEINKERSetItem(page, 15, 0, 0);
  PAGEINKERSetItem(page, PINK_HEIGHT, 0, height);
  PAGEINKERSetItem(page, PINK_MAG1, 0, s.mag1);
  PAGEINKERSetItem(page, PINK_MAG2, 0, s.mag2);
  if (j.image) PAGEINKERSetItem(page, 17, 0, 1);
  PAGEINKERSetItem(page, 18, 0, 0);
  PAGEINKERSetItem(page, PINK_SCALE, 0,
                   ScaleItem(static_cast<int32_t>(JobValue(j.job, INKJOB_MEASURE)), height,
                             static_cast<int32_t>(JobValue(j.job, INKJOB_PAGEHEIGHT))));
  for (int i = 1; i <= 7; ++i) PAGEINKERSetItem(page, PINK_COLORS, i, static_cast<int32_t>(kInkColours[i]));
}

// The event marks of the page: a red line at each event and its label, one line higher for
// each event. On the page image only codes of the event-type table are drawn and counted.
void DrawMarks(const WaveJob& j, const TEXTMETRICA& tm) {
  PlateRecord* rec = j.rec;
  const int32_t pageSeconds = HubInfo(rec, RHINFO_PAGE_SECONDS);
  const int32_t n = RECORDHUBGetChInfo(rec->hub, RHCH_SAMPLE_RATE, 0) * pageSeconds;
  const auto* codes = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(rec->hub, 0, RHWAVE_PAGE));
  if (!codes || n <= 0) return;
  const int32_t width = j.picture.right - j.picture.left;
  // On a printed page the labels go under the wave area, one line per event of the page from
  // the frame down, so that they cover no trace; the page image has no room outside its frame.
  int32_t row = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (codes[k] == 0) continue;
    char label[128] = "";
    const bool known = RECORDHUBFindEventInfo(rec->hub, static_cast<uint16_t>(codes[k]), label) != 0;
    if (j.image && !known) continue;
    ++row;
    const int32_t x = j.picture.left + static_cast<int32_t>(static_cast<int64_t>(k) * width / n);
    MoveToEx(j.dc, x, j.wave.top + 2, nullptr);
    LineTo(j.dc, x, j.wave.bottom - 2);
    const int32_t y = j.image ? j.wave.bottom - row * (tm.tmHeight + 2) : j.wave.bottom + 2 + (row - 1) * (tm.tmHeight + 2);
    Text(j.dc, x + tm.tmAveCharWidth / 3, y, label);
  }
}

// The sample values printed along the traces whose type asks for them.
void DrawValues(const WaveJob& j, HPAGEINK page, int32_t count, const TEXTMETRICA& tm) {
  PlateRecord* rec = j.rec;
  const RecordingView& v = rec->view;
  const int32_t e = v.eventChannels > 0 ? 1 : 0;
  const int32_t pageSeconds = HubInfo(rec, RHINFO_PAGE_SECONDS);
  const int32_t n = PrintedValues(rec->pageLength);
  const int32_t width = j.picture.right - j.picture.left;
  for (int32_t i = 0; i < count && i < v.displayChannels && i < kViewChannels; ++i) {
    const ViewChannel& c = v.Pattern()[i];
    if (c.type < 0 || c.type >= kSignalTypes || !rec->s.showPrintVal[c.type]) continue;
    const int32_t y0 = PAGEINKERGetItem(page, PINK_CH_TRACEY, i);
    if (y0 <= 0 || n <= 0) continue;
    const auto* p = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(rec->hub, i + e, RHWAVE_PAGE));
    const int32_t rate = RECORDHUBGetChInfo(rec->hub, RHCH_SAMPLE_RATE, i + e);
    const int32_t samples = rate * pageSeconds;
    if (!p) continue;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t at = PrintedValueIndex(rate, k, pageSeconds, n);
      if (at < 0 || at >= samples) continue;
      const std::string text = SampleValueText(c.type, p[at], c.vuOffset, c.calEU, c.calVU, c.euOffset);
      Text(j.dc, j.picture.left + tm.tmAveCharWidth + static_cast<int32_t>(static_cast<int64_t>(k) * width / n),
           j.wave.top + y0 - (tm.tmHeight * 5) / 4, text);
    }
  }
}

// Labels at each drawn trace, sensitivities in the right margin, the time scale.
void DrawLabels(const WaveJob& j, HPAGEINK page, int32_t count) {
  HGDIOBJ old = SelectObject(j.dc, JobFont(j.job, 1));
  SetBkMode(j.dc, TRANSPARENT);
  TEXTMETRICA tm{};
  GetTextMetricsA(j.dc, &tm);
  const RecordingView& v = j.rec->view;
  // On the page image the sensitivities stand in their column, half a character off the traces.
  const int32_t scaleX = j.image ? j.picture.right + tm.tmAveCharWidth / 2 : j.wave.right + 1;
  for (int32_t i = 0; i < count && i < v.displayChannels && i < kViewChannels; ++i) {
    const int32_t y0 = PAGEINKERGetItem(page, PINK_CH_TRACEY, i);
    if (y0 <= 0) continue;
    const ViewChannel& c = v.Pattern()[i];
    const int32_t y = j.wave.top + y0 - tm.tmHeight / 2;
    char label[sizeof c.label + 1];
    std::memcpy(label, c.label, sizeof c.label);
    label[sizeof c.label] = 0;
    Text(j.dc, j.wave.left + 2, y, label);
    if (j.rec->s.showCalValue && c.type > 3) Text(j.dc, scaleX, y, SensitivityText(c.sensitivity));
  }
  // The time scale under the label column of a printed page (inside it, it covered the last
  // channel's label); the page image keeps it in its frame.
  Text(j.dc, j.wave.left + 2, j.image ? j.wave.bottom - tm.tmHeight : j.wave.bottom + 2,
       TenSecondScale(HubInfo(j.rec, RHINFO_PAGE_SECONDS)) ? "10sec/div" : " 1sec/div");
  SelectObject(j.dc, old);
}

// The page image has no margin beside its rectangle: the sensitivities take a column at its
// right end, as wide as the widest of them in the label font and one average character more,
// half on each side (none without them). A printed page keeps them in its right margin.
int32_t SensitivityColumn(const WaveJob& j) {
  if (!j.image || !j.rec->s.showCalValue) return 0;
  HGDIOBJ old = SelectObject(j.dc, JobFont(j.job, 1));
  const RecordingView& v = j.rec->view;
  TEXTMETRICA tm{};
  GetTextMetricsA(j.dc, &tm);
  int32_t widest = 0;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    const ViewChannel& c = v.Pattern()[i];
    if (c.type <= 3) continue;
    const std::string text = SensitivityText(c.sensitivity);
    SIZE size{};
    GetTextExtentPoint32A(j.dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max<int32_t>(widest, size.cx);
  }
  SelectObject(j.dc, old);
  return widest > 0 ? widest + std::max<int32_t>(2, tm.tmAveCharWidth) : 0;
}

// The wave area of a printed page or of the page image on j.wave.
void DrawWaveArea(WaveJob& j) {
  HDC dc = j.dc;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, j.wave.left, j.wave.top, j.wave.right, j.wave.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  j.picture = RECT{j.wave.left + 8 * tm.tmAveCharWidth, j.wave.top, j.wave.right - SensitivityColumn(j), j.wave.bottom};
  HPAGEINK page = PAGEINKERCreate(128);
  if (!page) return;
  PlateRecord* rec = j.rec;
  const int32_t count = std::min<int32_t>(HubInfo(rec, RHINFO_CHANNEL_COUNT), 128);
  const int32_t baseRate = HubInfo(rec, RHINFO_SAMPLE_RATE);
  const int32_t slot = baseRate * HubInfo(rec, RHINFO_PAGE_SECONDS);
  const size_t bytes = PageBlockBytes(count, slot);
  HGLOBAL buffer = bytes ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : nullptr;
  auto* block = buffer ? static_cast<int16_t*>(GlobalLock(buffer)) : nullptr;
  if (!block) {
    if (buffer) GlobalFree(buffer);
    PAGEINKERDelete(page);
    return;
  }
  SetPageItems(page, j, count, slot);
  SetChannels(page, rec, block, count, slot);
  GlobalUnlock(buffer);
  const InkModes m = ModesOfColourKind(j.colourKind);
  PAGEINKERBeginPage(page, 1, j.window, 0, 0);
  const int32_t epoch = baseRate * rec->s.epochTime;
  const int32_t first = EpochGridFirst(baseRate, rec->s.epochTime, HubInfo(rec, RHINFO_POSITION_POINT));
  if (rec->s.showGrid)
    PAGEINKERDrawTimeGrid(page, 1, m.b, 0, 0, first, TimeGridStep(baseRate, HubInfo(rec, RHINFO_PAGE_SECONDS)));
  if (rec->s.showEpochGrid)
    PAGEINKERDrawEpochGrid(page, 1, m.a, 0, 0, m.a == 1 ? first + 1 : first, epoch, kEpochGridColour);
  PAGEINKERDrawWaves(page, buffer, 1, m.a, 0, 0);
  if (HENHMETAFILE emf = PAGEINKEREndPage(page)) {
    PlayEnhMetaFile(dc, emf, &j.picture);
    DeleteEnhMetaFile(emf);
    const bool marks = rec->s.showMark && rec->view.eventChannels > 0;
    // Event marks are red on a colour page; a monochrome page draws no colour at all.
    const COLORREF markColour = j.colourKind == 2 ? kRed : RGB(0, 0, 0);
    HPEN red = CreatePen(PS_SOLID, 1, markColour);
    if (!j.image) {
      HGDIOBJ oldFont = SelectObject(dc, JobFont(j.job, 1));
      SetBkMode(dc, OPAQUE);
      if (marks) {
        GetTextMetricsA(dc, &tm);
        HGDIOBJ p = SelectObject(dc, red);
        const COLORREF c = SetTextColor(dc, markColour);
        // Under the frame the labels may meet the layout's free texts: they erase nothing.
        SetBkMode(dc, TRANSPARENT);
        DrawMarks(j, tm);
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, c);
        SelectObject(dc, p);
      }
      GetTextMetricsA(dc, &tm);
      DrawValues(j, page, count, tm);
      SelectObject(dc, oldFont);
    } else {
      HGDIOBJ oldFont = SelectObject(dc, JobFont(j.job, 6));
      GetTextMetricsA(dc, &tm);
      SetBkMode(dc, OPAQUE);
      int32_t clock[3], elapsed[3];
      for (int k = 0; k < 3; ++k) {
        clock[k] = HubInfo(rec, RHINFO_POSITION_CLOCK, k);
        elapsed[k] = HubInfo(rec, RHINFO_POSITION_ELAPSED, k);
      }
      Text(dc, j.picture.left + 2, j.wave.top + 2, ImageTimeText(rec->s.pageTimeMode, clock, elapsed));
      DrawValues(j, page, count, tm);
      SetBkMode(dc, TRANSPARENT);
      if (rec->s.showMark) {
        HGDIOBJ p = SelectObject(dc, red);
        const COLORREF c = SetTextColor(dc, markColour);
        if (marks) DrawMarks(j, tm);
        SetTextColor(dc, c);
        SelectObject(dc, p);
      }
      SelectObject(dc, oldFont);
    }
    DeleteObject(red);
    DrawLabels(j, page, count);
  }
  GlobalFree(buffer);
  PAGEINKERDelete(page);
}

// Header and wave area of one page of the job.
void DrawPage(HWND w, HDC dc, HINKJOB job, PlateRecord* rec, intptr_t colourKind) {
  const RECT page = JobPageRect(job);
  DrawPageHeader(dc, job, rec, page, TheViewer().paths.ini);
  DrawPageWaveArea(w, dc, job, rec, page, TheViewer().paths.ini, colourKind);
}

// The preview dialog's frame: under the buttons, over the rest of the client area.
void PlacePreviewFrame(HWND d, int width, int height) {
  RECT b{};
  GetWindowRect(GetDlgItem(d, IDOK), &b);
  const int bh = b.bottom - b.top;
  MoveWindow(GetDlgItem(d, IDC_PREVIEW_FRAME), 3, bh + 5, width - 6, height - bh - 12, TRUE);
  InvalidateRect(d, nullptr, TRUE);
}

// The page bitmap made the size of the frame, its thin lines kept: the frame paints it, so that the page
// shows under the frame's border however the dialog is drawn.
void PaintPreview(HWND frame, HDC dc) {
  PlateRecord* rec = g_previewRecord;
  HBITMAP bitmap = rec && rec->printJob ? INKPRESSGetPreviewBitmap(rec->printJob) : nullptr;
  RECT fr{};
  GetClientRect(frame, &fr);
  if (bitmap) {
    if (HDC mem = CreateCompatibleDC(dc)) {
      HGDIOBJ old = SelectObject(mem, bitmap);
      winskel::ShrinkPageOnto(dc, fr, mem, static_cast<int>(JobValue(rec->printJob, INKJOB_PAGEWIDTH)),
                              static_cast<int>(JobValue(rec->printJob, INKJOB_PAGEHEIGHT)));
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  }
  FrameRect(dc, &fr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The preview frame is a dialog's control made over: its own procedure (kept in the user data)
// takes everything but the page picture.
LRESULT FrameOwnProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_USERDATA));
  return old ? CallWindowProcA(old, w, msg, wp, lp) : DefWindowProcA(w, msg, wp, lp);
}

const winskel::Row kPreviewRows[] = {{WM_ERASEBKGND, WM_ERASEBKGND, winskel::AnswerTrue}};
const winskel::WindowClass kPreviewFrame = winskel::WithRows(kPreviewRows, {.statePlace = winskel::kNoPlace,
    .paint = PaintPreview, .fallback = FrameOwnProc});

LRESULT CALLBACK PreviewFrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kPreviewFrame, w, msg, wp, lp);
}

void SizePreview(HWND d, bool portrait) {
  RECT r{};
  GetWindowRect(d, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (w <= 0 || h <= 0) return;
  int nw, nh;
  if (portrait) {
    nh = sh * 19 / 20;
    nw = w * nh / h;
  } else {
    nw = sw * 19 / 20;
    nh = h * nw / w;
  }
  MoveWindow(d, (sw - nw) / 2, (sh - nh) / 2, nw, nh, TRUE);
}

}  // namespace

int32_t DrawPageHeader(HDC dc, HINKJOB job, PlateRecord* rec, const RECT& page, const char* ini) {
  const bool portrait = Portrait(job);
  const char* section = portrait ? "PRINTCOND0" : "PRINTCOND1";
  const char* free = portrait ? "PRINTFREE0" : "PRINTFREE1";
  RECT at;
  HGDIOBJ old = SelectObject(dc, JobFont(job, 0));
  SetBkMode(dc, TRANSPARENT);
  if (INKPRESSReadLayoutRect(ini, section, "PrgNamePos", &page, &at) >= 2) {
    char title[128] = "";
    GetPrivateProfileStringA(section, "PageWaveTitle", "", title, sizeof title, ini);
    Text(dc, at.left, at.top, title);
  }
  SelectObject(dc, JobFont(job, 1));
  size_t count = 0;
  const HeaderElement* elements = HeaderElements(&count);
  for (size_t i = 0; i < count; ++i) {
    const HeaderElement& e = elements[i];
    if (INKPRESSReadLayoutRect(ini, section, e.positionKey, &page, &at) < 2) continue;
    if (!e.captionKey) {
      int32_t clock[3], elapsed[3];
      for (int k = 0; k < 3; ++k) {
        clock[k] = HubInfo(rec, RHINFO_POSITION_CLOCK, k);
        elapsed[k] = HubInfo(rec, RHINFO_POSITION_ELAPSED, k);
      }
      Text(dc, at.left, at.top, PageTimeText(HubInfo(rec, RHINFO_EPOCH_NUMBER), rec->s.pageTimeMode, clock, elapsed));
      continue;
    }
    char caption[128] = "";
    GetPrivateProfileStringA(section, e.captionKey, "", caption, sizeof caption, ini);
    if (!CaptionUsable(caption)) continue;
    std::string value;
    if (e.patientText == 0) {
      value = DateText(HubInfo(rec, RHINFO_START_TIME, 0), HubInfo(rec, RHINFO_START_TIME, 1),
                       HubInfo(rec, RHINFO_START_TIME, 2));
    } else {
      char text[256] = "";
      RECORDHUBGetPatientText(rec->hub, e.patientText, text);
      text[255] = 0;
      value = text;
      if (e.patientText == RHPAT_AGE) {
        char birth[256] = "";
        RECORDHUBGetPatientText(rec->hub, RHPAT_BIRTH, birth);
        birth[255] = 0;
        value = PrintedAgeText(birth, text, HubInfo(rec, RHINFO_START_TIME, 0), HubInfo(rec, RHINFO_START_TIME, 1));
      }
    }
    Text(dc, at.left, at.top, CaptionText(caption, value.c_str(), e.masked && rec->s.privateMask));
  }
  INKPRESSDrawFreeSection(job, ini, free, &page);
  // Font 1 stays selected: the wave area takes its label column from it.
  (void)old;
  return 1;
}

int32_t DrawPageWaveArea(HWND w, HDC dc, HINKJOB job, PlateRecord* rec, const RECT& page, const char* ini,
                         intptr_t colourKind) {
  const char* section = Portrait(job) ? "PRINTCOND0" : "PRINTCOND1";
  RECT wave;
  if (INKPRESSReadLayoutRect(ini, section, "WavePos", &page, &wave) < 4) return 1;
  WaveJob j{w, dc, job, rec, wave, wave, colourKind, false};
  DrawWaveArea(j);
  return 1;
}

int32_t DrawPageImage(HWND w, HDC dc, HINKJOB job, PlateRecord* rec, const RECT& r, intptr_t colourKind) {
  HGDIOBJ old = SelectObject(dc, JobFont(job, 1));
  WaveJob j{w, dc, job, rec, r, r, colourKind, true};
  DrawWaveArea(j);
  SelectObject(dc, old);
  return 1;
}

// The wave page's print: a page the printer did not take is told, the print still counts.
const ink::PrintRules kWavePrint{kAlert, MB_OK | MB_ICONEXCLAMATION, "PrintError(No hPrintDC Craeted))",
                                 "PrintError (No Print Dialogue)", INKPRINT_WINDOW, true, 1};

int32_t PrintPageWave(HWND w, PlateRecord* rec) {
  return ink::PrintOnePage(ink::InstalledInkCalls(), w, kWavePrint, [&](HDC dc, HINKJOB job) {
    DrawPage(w, dc, job, rec, JobValue(job, INKJOB_COLORKIND));
  });
}

int32_t PreviewPageWave(HWND w, PlateRecord* rec) {
  g_previewRecord = rec;
  int32_t result = 0;
  rec->printerDC = INKPRESSGetPrinterDC(w);
  if (rec->printerDC) rec->printJob = INKPRESSCreatePreviewJob4(w, rec->printerDC, 0, TheViewer().paths.ini);
  if (rec->printJob) {
    const bool japanese = TheViewer().language != 0;
    const char* name = Portrait(rec->printJob) ? (japanese ? "PRINTPREVIEW_JP" : "PRINTPREVIEW_EG")
                                               : (japanese ? "PRINTPREVIEWH_JP" : "PRINTPREVIEWH_EG");
    const INT_PTR ended = DialogBoxParamA(TheViewer().instance, name, w, PagePreviewDlgProc, 0);
    INKPRESSFreeJob(rec->printJob);
    rec->printJob = nullptr;
    if (ended == 1) result = PrintPageWave(w, rec) ? 1 : 0;
  }
  rec->printerDC = nullptr;
  g_previewRecord = nullptr;
  return result;
}

int32_t CopyPageImage(HWND w, PlateRecord* rec) {
  int32_t result = 0;
  rec->printerDC = INKPRESSGetPrinterDC(w);
  if (!rec->printerDC) return 0;
  rec->printJob = INKPRESSCreatePreviewJob(w, rec->printerDC, 0, TheViewer().paths.ini, 4000, 2000);
  if (rec->printJob) {
    if (HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr)) {
      DrawPageImage(w, meta, rec->printJob, rec, JobPageRect(rec->printJob), JobValue(rec->printJob, INKJOB_COLORKIND));
      if (winskel::PutOnClipboard(w, CF_ENHMETAFILE, CloseEnhMetaFile(meta))) result = 1;
    }
    INKPRESSFreeJob(rec->printJob);
  }
  rec->printJob = nullptr;
  rec->printerDC = nullptr;
  return result;
}

LRESULT PlateOnPrintPage(HWND w, PlateRecord* rec, HDC dc, HINKJOB job) {
  if (!dc || !job || JobValue(job, INKJOB_PAGEWIDTH) == 0) return 0;
  const RECT r{static_cast<LONG>(JobValue(job, INKJOB_PRINTRECT, 0)), static_cast<LONG>(JobValue(job, INKJOB_PRINTRECT, 1)),
               static_cast<LONG>(JobValue(job, INKJOB_PRINTRECT, 2)), static_cast<LONG>(JobValue(job, INKJOB_PRINTRECT, 3))};
  return DrawPageImage(w, dc, job, rec, r, JobValue(job, INKJOB_COLORKIND));
}

void PrintCommand(HWND w, PlateRecord* rec, int id) {
  if (id == CMD_PRINTSETUP) {
    INKPRESSSetupPrinter(w);
  } else if (id == CMD_PRINTPAGE) {
    if (rec->s.previewPrint) PreviewPageWave(w, rec);
    else PrintPageWave(w, rec);
  } else if (id == CMD_WAVEIMAGE) {
    if (CopyPageImage(w, rec)) StatusShowString(w, 1, IDS_IMAGECOPIED_JP, IDS_IMAGECOPIED_EG);
    else MessageBeep(0);
  }
}

namespace {

// The page preview shows the record that opened it (kept while the modal dialog runs); without
// that record or its job the dialog ends at once. The close box is Cancel.
INT_PTR PagePreviewStart(HWND d, winskel::NoState&) {
  PlateRecord* rec = g_previewRecord;
  if (!rec || !rec->printJob) {
    EndDialog(d, 2);
    return TRUE;
  }
  HINKJOB job = rec->printJob;
  HWND notice = PaneUtilModelessDialog(d, TheViewer().instance, IDD_PRINTNOTICE);
  if (notice) UpdateWindow(notice);
  HDC screen = GetDC(d);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(d, screen);
  if (mem) {
    HGDIOBJ old = SelectObject(mem, INKPRESSGetPreviewBitmap(job));
    DrawPage(GetParent(d), mem, job, rec, JobValue(job, INKJOB_COLORKIND));
    GdiFlush();
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (notice) PostMessageA(notice, WM_CLOSE, 0, 0);
  if (HWND frame = GetDlgItem(d, IDC_PREVIEW_FRAME)) {
    SetWindowLongPtrA(frame, GWLP_USERDATA, GetWindowLongPtrA(frame, GWLP_WNDPROC));
    SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewFrameProc));
  }
  SizePreview(d, Portrait(job));
  PaneUtilPlaceDialog(d);
  return TRUE;
}

const winskel::DialogClass<winskel::NoState> kPagePreview{
    .start = PagePreviewStart,
    .command = [](HWND d, winskel::NoState&, int id, int) -> INT_PTR {
      if (id == IDOK) EndDialog(d, 1);
      else if (id == IDCANCEL) EndDialog(d, 2);
      else if (id == IDC_PREVIEW_HELP) HelpOpen(d, 10019);
      return TRUE;
    },
    .message = [](HWND d, winskel::NoState&, UINT msg, WPARAM, LPARAM lp) -> INT_PTR {
      if (msg != WM_SIZE) return FALSE;
      PlacePreviewFrame(d, LOWORD(lp), HIWORD(lp));
      return TRUE;
    },
};

}  // namespace

INT_PTR CALLBACK PagePreviewDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPagePreview, d, msg, wp, lp);
}

}  // namespace somnara

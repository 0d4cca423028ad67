// The zoom report: one page of the header, the component table, the frequency/amplitude graph,
// the zoomed wave and (report kind 1) the page's waves through the wave-page library, composed
// alike for the preview, the printer and the metafile copy.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "inkpress.h"
#include "pageinker.h"
#include "paneutil.h"
#include "platform/inkpress/inkcalls.h"
#include "platform/plugsupport/headerrows.h"
#include "platform/textfmt.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/dib.h"
#include "platform/winskel/winskel.h"
#include "plugins/loupeplot/loupeplot.h"
#include "resources/loupeplot/loupeplot_res.h"

namespace loupe {

namespace {

constexpr char kAlart[] = "Alart Message...";

struct Page {
  HDC dc;
  HINKJOB job;
  RECT area;
  const char* layout;
};

HFONT JobFont(HINKJOB job, int n) { return reinterpret_cast<HFONT>(INKPRESSGetJobItem(job, INKJOB_FONT, n)); }
int32_t JobValue(HINKJOB job, int item) { return static_cast<int32_t>(INKPRESSGetJobItem(job, item, 0)); }

const char* Section(HINKJOB job, int kind) {
  const bool portrait = JobValue(job, INKJOB_ORIENTATION) == 1;
  if (kind == 1) return portrait ? "PRINTCOND1-0" : "PRINTCOND1-1";
  return portrait ? "PRINTCOND0-0" : "PRINTCOND0-1";
}

int ReadKey(const Page& p, const char* section, const char* key, RECT& out) {
  return INKPRESSReadLayoutRect(p.layout, section, key, &p.area, &out);
}

void Print(HDC dc, int x, int y, const std::string& t) { TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size())); }

const char* PatientText(const ZoomPlayInfo& r, int id) {
  static constexpr int kIds[kPatientTexts] = {11,  13,  14,  21,  22,  23,  104, 105, 106, 107, 201, 101,
                                              24,  25,  301, 302, 303, 304, 305, 306, 307, 308, 309, 310};
  for (int i = 0; i < kPatientTexts; ++i)
    if (kIds[i] == id) return r.patient[i];
  return "";
}

void Header(const Page& p, const ZoomPlayInfo& r) {
  const char* sec = Section(p.job, 0);
  HGDIOBJ old = SelectObject(p.dc, JobFont(p.job, 0));
  SetBkMode(p.dc, TRANSPARENT);
  SetTextColor(p.dc, 0);
  RECT at;
  char text[256];
  if (ReadKey(p, sec, "PrgNamePos", at) >= 2) {
    GetPrivateProfileStringA(sec, "ReportTitle", "", text, sizeof text, p.layout);
    Print(p.dc, at.left, at.top, text);
  }
  SelectObject(p.dc, JobFont(p.job, 1));
  char label[128];
  for (const plugsupport::PageHeaderRow& it : plugsupport::kPageHeaderRows) {
    if (ReadKey(p, sec, it.posKey, at) < 2) continue;
    if (GetPrivateProfileStringA(sec, it.labelKey, "", label, sizeof label, p.layout) <= 2) continue;
    std::string value;
    if (it.textId == 0) {
      value = plat::fmt::Format(plat::fmt::Ties::AwayFromZero, "%04i/%02i/%02i",
                                {r.startClock[0], r.startClock[1], r.startClock[2]});
    } else {
      value = PatientText(r, it.textId);
      if (it.masked && r.privateMask) value.assign(value.size(), '*');
    }
    Print(p.dc, at.left, at.top, std::string(label) + " " + value);
  }
  SelectObject(p.dc, old);
  INKPRESSDrawFreeSection(p.job, r.hostSettings, JobValue(p.job, INKJOB_ORIENTATION) == 1 ? "PRINTFREE0" : "PRINTFREE1",
                          &p.area);
}

void ComponentBlock(const Page& p, const ZoomPlayInfo& r, const char* sec) {
  RECT area;
  if (ReadKey(p, sec, "CompoReportPos", area) < 2) return;
  std::vector<int> edges;
  for (int i = 1; i <= 10; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "TablePos%i", i);
    RECT at;
    if (ReadKey(p, sec, key, at) < 1) break;
    edges.push_back(at.left);
  }
  if (edges.empty()) edges.push_back(area.left);
  edges.push_back(area.right);
  const std::string table = ComponentTable(r.set.bands, r.mainBand);
  const int rows = CountTableRows(table);
  if (rows < 1) return;
  HGDIOBJ oldFont = SelectObject(p.dc, JobFont(p.job, 2));
  SetBkMode(p.dc, TRANSPARENT);
  SetTextColor(p.dc, 0);
  const int height = area.bottom - area.top;
  RECT first{area.left, area.top, area.right, area.top + height / rows - 1};
  FillRect(p.dc, &first, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  HGDIOBJ oldPen = SelectObject(p.dc, GetStockObject(BLACK_PEN));
  MoveToEx(p.dc, area.left, area.top, nullptr);
  LineTo(p.dc, area.left, area.bottom);
  LineTo(p.dc, area.right, area.bottom);
  LineTo(p.dc, area.right, area.top);
  SelectObject(p.dc, oldPen);
  size_t pos = 0;
  for (int row = 0; row < rows; ++row) {
    const size_t end = table.find("\r\n", pos);
    const std::string line = table.substr(pos, end - pos);
    pos = end + 2;
    const int top = area.top + row * height / rows, bottom = area.top + (row + 1) * height / rows;
    size_t c0 = 0;
    for (size_t col = 0; col + 1 < edges.size(); ++col) {
      const size_t tab = line.find('\t', c0);
      if (tab == std::string::npos) break;
      std::string cell = line.substr(c0, std::min<size_t>(tab - c0, 255));
      c0 = tab + 1;
      UINT align = DT_LEFT;
      if (!cell.empty() && cell[0] == '@') align = DT_CENTER, cell.erase(0, 1);
      else if (!cell.empty() && cell[0] == '>') align = DT_RIGHT, cell.erase(0, 1);
      RECT rc{edges[col] + 1, top + 1, edges[col + 1] - 1, bottom - 1};
      DrawTextA(p.dc, cell.c_str(), static_cast<int>(cell.size()), &rc, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  SelectObject(p.dc, oldFont);
}

void ViewBlock(const Page& p, HWND view, UINT msg, const char* sec, const char* key) {
  RECT at;
  if (ReadKey(p, sec, key, at) < 4 || !view) return;
  HGDIOBJ old = SelectObject(p.dc, JobFont(p.job, 3));
  SendMessageA(view, msg, reinterpret_cast<WPARAM>(p.dc), reinterpret_cast<LPARAM>(&at));
  SelectObject(p.dc, old);
}

void PageWaveBlock(const Page& p, const ZoomPlayInfo& r, const char* sec) {
  RECT at;
  if (ReadKey(p, sec, "WavePos", at) < 4) return;
  HGDIOBJ oldPen = SelectObject(p.dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(p.dc, GetStockObject(HOLLOW_BRUSH));
  Rectangle(p.dc, at.left, at.top, at.right, at.bottom);
  SelectObject(p.dc, oldBrush);
  SelectObject(p.dc, oldPen);
  TEXTMETRICA tm{};
  GetTextMetricsA(p.dc, &tm);
  // The label column: 8 average characters, or wider where a label of the label font needs it.
  int labelWidth = 8 * int(tm.tmAveCharWidth);
  {
    HGDIOBJ old = SelectObject(p.dc, JobFont(p.job, 1));
    for (int32_t n = 0; n < std::clamp(r.channelCount, 0, kMaxChannels); ++n) {
      if (!PageWaveChannel(r.channels[n].signalType)) continue;
      SIZE s{};
      const char* label = r.channels[n].label;
      GetTextExtentPoint32A(p.dc, label, int(strnlen(label, sizeof r.channels[n].label)), &s);
      labelWidth = std::max(labelWidth, int(s.cx + 2 + tm.tmAveCharWidth));
    }
    SelectObject(p.dc, old);
  }
  RECT wave = at;
  wave.left += std::min(labelWidth, int(at.right - at.left) / 3);
  const int height = wave.bottom - wave.top + 1;
  const int32_t slot = r.pageTime * r.baseRate;
  const int32_t channels = std::clamp(r.channelCount, 0, kMaxChannels);
  if (slot <= 0 || channels <= 0 || height <= 0) return;
  HPAGEINK page = PAGEINKERCreate(kMaxChannels);
  if (!page) return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(channels) * size_t(slot) * 2 + 256);
  if (!block) {
    PAGEINKERDelete(page);
    return;
  }
  const int32_t measure = JobValue(p.job, INKJOB_MEASURE), pageHeight = JobValue(p.job, INKJOB_PAGEHEIGHT);
  const struct { int item; int32_t value; } items[] = {
      {16, 1}, {2, channels}, {10, 0}, {11, 2}, {12, 2}, {13, slot}, {14, r.baseRate}, {15, 0}, {6, height},
      {8, r.mag1}, {9, r.mag2},
      // 50,000 / (the page height in 0.1 mm over the wave area); no page height, no scale.
      {7, pageHeight > 0 && measure > 0 && int64_t(measure) * height / pageHeight > 0
              ? static_cast<int32_t>(50000 / (int64_t(measure) * height / pageHeight)) : 0}};
  for (const auto& it : items) PAGEINKERSetItem(page, it.item, 0, it.value);
  auto* samples = static_cast<int16_t*>(GlobalLock(block));
  for (int32_t n = 0; n < channels; ++n) {
    const ZoomChannel& c = r.channels[n];
    if (!PageWaveChannel(c.signalType)) {
      PAGEINKERSetItem(page, PINK_CH_KIND, n, 0);
      PAGEINKERSetItem(page, PINK_CH_SHOW, n, 0);
      continue;
    }
    PAGEINKERSetItem(page, PINK_CH_KIND, n, 1);
    PAGEINKERSetItem(page, PINK_CH_SHOW, n, c.shown);
    PAGEINKERSetItem(page, PINK_CH_COLOR, n, 1);
    PAGEINKERSetItem(page, PINK_CH_EU, n, c.calEU);
    PAGEINKERSetItem(page, PINK_CH_CONVPERMM, n,
                     c.calEU ? static_cast<int32_t>(double(c.calVU) * 5 * c.sensitivity / (double(c.calEU) * 1000)) : 0);
    const int32_t count = std::min(slot, c.rate * r.pageTime);
    PAGEINKERSetItem(page, PINK_CH_SAMPLES, n, count);
    // Each trace about its page's mean, as the viewer draws its auto-baselined channels: a
    // channel that sits far from zero (SpO2 at 96 %, the pulse at 60 bpm) would otherwise be
    // drawn rows above its own label, over another channel's trace. The plug-in is not told
    // the viewer's baseline modes; about the mean, the filtered EEG stays where it was.
    PAGEINKERSetItem(page, PINK_CH_VIEWVALUE, n, 1);
    if (samples && c.page) std::memcpy(samples + size_t(n) * slot, c.page, size_t(std::min(count, c.samples)) * 2);
  }
  if (samples) GlobalUnlock(block);
  const int32_t style = JobValue(p.job, INKJOB_COLORKIND) == 2 ? 0 : 1;
  PAGEINKERBeginPage(page, 1, r.base.own, 0, 0);
  PAGEINKERDrawTimeGrid(page, 1, style, 0, 0, 0, PageGridValue(r.pageTime, r.baseRate));
  PAGEINKERDrawWaves(page, block, 1, style, 0, 0);
  if (HENHMETAFILE emf = PAGEINKEREndPage(page)) {
    PlayEnhMetaFile(p.dc, emf, &wave);
    DeleteEnhMetaFile(emf);
    HGDIOBJ old = SelectObject(p.dc, JobFont(p.job, 1));
    SetBkMode(p.dc, TRANSPARENT);
    SetTextColor(p.dc, 0);
    for (int32_t n = 0; n < channels; ++n) {
      const int32_t y = PAGEINKERGetItem(page, PINK_CH_TRACEY, n);
      if (y > 0) Print(p.dc, at.left + 2, wave.top + y - tm.tmHeight / 2, r.channels[n].label);
    }
    SelectObject(p.dc, old);
  }
  GlobalFree(block);
  PAGEINKERDelete(page);
}

void Compose(HDC dc, HINKJOB job, ZoomPlayInfo& r) {
  Page p{dc, job, {}, r.settingsFile};
  p.area = RECT{JobValue(job, INKJOB_MARGINLEFT), JobValue(job, INKJOB_MARGINTOP),
                JobValue(job, INKJOB_PAGEWIDTH) - JobValue(job, INKJOB_MARGINRIGHT),
                JobValue(job, INKJOB_PAGEHEIGHT) - JobValue(job, INKJOB_MARGINBOTTOM)};
  INKPRESSSetSettingsFile(r.settingsFile);
  Header(p, r);
  const char* sec = Section(job, r.reportKind);
  ComponentBlock(p, r, sec);
  ViewBlock(p, GetDlgItem(r.base.own, kIdGraph), ZGR_PRINTDRAW, sec, "FreqGraphPos");
  ViewBlock(p, GetDlgItem(r.base.own, kIdWave), ZWV_PRINTDRAW, sec, "ZoomWavePos");
  if (r.reportKind == 1) PageWaveBlock(p, r, sec);
}

// ---- preview --------------------------------------------------------------------------------------

struct Preview {
  ZoomPlayInfo* r;
  HINKJOB job;
};

void PlacePageArea(HWND d, RECT& out) {
  RECT client;
  GetClientRect(d, &client);
  // Below the buttons and the page list, whichever reaches lower.
  int top = 0;
  for (int id : {IDOK, IDC_PAGELIST}) {
    RECT r;
    if (!GetWindowRect(GetDlgItem(d, id), &r)) continue;
    POINT p{r.left, r.bottom};
    ScreenToClient(d, &p);
    top = std::max(top, int(p.y));
  }
  out = RECT{3, top + 5, client.right - 5 + 3, client.bottom - 6};
}

// The page bitmap made the size of the page area, keeping the page's proportions and its thin lines.
void DrawPreviewPage(HWND d, HDC dc, const Preview& pv) {
  HBITMAP bmp = INKPRESSGetPreviewBitmap(pv.job);
  if (!bmp) return;
  RECT area;
  PlacePageArea(d, area);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  const int pw = JobValue(pv.job, INKJOB_PAGEWIDTH), ph = JobValue(pv.job, INKJOB_PAGEHEIGHT);
  int w = area.right - area.left, h = area.bottom - area.top;
  if (pw > 0 && ph > 0) {
    if (int64_t(w) * ph > int64_t(h) * pw) w = static_cast<int>(int64_t(h) * pw / ph);
    else h = static_cast<int>(int64_t(w) * ph / pw);
  }
  winskel::ShrinkPageOnto(dc, RECT{area.left, area.top, area.left + w, area.top + h}, mem, pw, ph);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// The dialog scaled to 19/20 of the screen's height (portrait) or width (landscape), keeping
// the proportions of its template, and centred on the screen.
void SizePreview(HWND d, bool portrait) {
  RECT r;
  GetWindowRect(d, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int nw, nh;
  if (portrait) nh = sh * 19 / 20, nw = static_cast<int>(int64_t(w) * nh / h);
  else nw = sw * 19 / 20, nh = static_cast<int>(int64_t(h) * nw / w);
  if (nh > sh) nw = static_cast<int>(int64_t(nw) * sh / nh), nh = sh;
  SetWindowPos(d, nullptr, (sw - nw) / 2, (sh - nh) / 2, nw, nh, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PreviewInit(HWND d, Preview& pv) {
  HWND notice = PaneUtilModelessDialog(d, Module(), IDD_WAITNOTICE);
  SendDlgItemMessageA(d, IDC_PAGELIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Component Report"));
  SendDlgItemMessageA(d, IDC_PAGELIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Page Wave Report"));
  SendDlgItemMessageA(d, IDC_PAGELIST, LB_SETCURSEL, pv.r->reportKind, 0);
  if (HBITMAP bmp = INKPRESSGetPreviewBitmap(pv.job)) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    Compose(mem, pv.job, *pv.r);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  if (notice) DestroyWindow(notice);
  SizePreview(d, JobValue(pv.job, INKJOB_ORIENTATION) == 1);
}

INT_PTR PreviewCommand(HWND d, Preview& pv, int id, int code) {
  switch (id) {
    case IDOK: EndDialog(d, 1); return TRUE;
    case IDCANCEL: EndDialog(d, 2); return TRUE;
    case IDC_PAGELIST:
      if (code != LBN_SELCHANGE) return FALSE;
      pv.r->reportKind = static_cast<uint16_t>(std::clamp<LRESULT>(SendDlgItemMessageA(d, IDC_PAGELIST, LB_GETCURSEL, 0, 0), 0, 1));
      PostMessageA(pv.r->base.own, WM_COMMAND, kIdReport, 0);
      EndDialog(d, 2);
      return TRUE;
    case IDC_PRINTSETUP:
      INKPRESSSetupPrinter(d);
      PostMessageA(pv.r->base.own, WM_COMMAND, kIdReport, 0);
      EndDialog(d, 2);
      return TRUE;
    case IDC_PREVIEWHELP: ZoomPlayShowHelp(*pv.r, 0); return TRUE;
  }
  return FALSE;
}

INT_PTR PreviewMessage(HWND d, Preview& pv, UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_PAINT && msg != WM_PRINTCLIENT) return FALSE;
  winskel::PaintOrPrint(d, msg, wp, [&](HDC dc) {
    if (dc) DrawPreviewPage(d, dc, pv);
  });
  return TRUE;
}

// The close box is Cancel (2).
const winskel::DialogClass<Preview> kPreviewDialog{
    .init = PreviewInit, .command = PreviewCommand, .message = PreviewMessage};

INT_PTR CALLBACK PreviewProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPreviewDialog, d, msg, wp, lp);
}

}  // namespace

int ZoomReportPreview(HWND w, ZoomPlayInfo& r) {
  r.printerDC = INKPRESSGetPrinterDC(w);
  HINKJOB job = r.printerDC ? INKPRESSCreatePreviewJob4(w, r.printerDC, 0, r.settingsFile) : nullptr;
  if (!job) {
    r.printerDC = nullptr;
    return 0;
  }
  r.printJob = job;
  Preview pv{&r, job};
  const bool portrait = JobValue(job, INKJOB_ORIENTATION) == 1;
  const INT_PTR end = winskel::RunModalDialog(Module(), portrait ? "PRINTPREVIEW" : "PRINTPREVIEWH", w, PreviewProc,
                                              reinterpret_cast<LPARAM>(&pv));
  INKPRESSFreeJob(job);
  r.printJob = nullptr;
  r.printerDC = nullptr;
  if (end != 1) return 0;
  if (GetKeyState(VK_SHIFT) >= 0) {
    ZoomReportPrint(w, r);
  } else {
    winskel::PutOnClipboard(w, CF_ENHMETAFILE, ZoomReportMetafile(w, r));
  }
  return 1;
}

// The zoom page's print: plain boxes; a cancelled print ends its print window as every other
// way out of the print does (left open it would stay on the screen with its job and hold the
// printer's page), a page StartPage answers 0 for is not printed, one the printer did not take
// still counts.
const ink::PrintRules kZoomPrint{kAlart, MB_OK, "PrintError(No hPrintDC Craeted))", "PrintError (No Print Dialogue)",
                                 1050, true, 1};

int ZoomReportPrint(HWND w, ZoomPlayInfo& r) {
  return ink::PrintOnePage(ink::InstalledInkCalls(), w, kZoomPrint, [&](HDC dc, HINKJOB job) { Compose(dc, job, r); });
}

HENHMETAFILE ZoomReportMetafile(HWND w, ZoomPlayInfo& r) {
  r.printerDC = INKPRESSGetPrinterDC(w);
  HINKJOB job = r.printerDC ? INKPRESSCreateJob(w, r.printerDC, 0, r.settingsFile, 0, 0) : nullptr;
  if (!job) {
    r.printerDC = nullptr;
    return nullptr;
  }
  r.printJob = job;
  r.metaArea = RECT{JobValue(job, INKJOB_MARGINLEFT), JobValue(job, INKJOB_MARGINTOP),
                    JobValue(job, INKJOB_PAGEWIDTH) - JobValue(job, INKJOB_MARGINRIGHT),
                    JobValue(job, INKJOB_PAGEHEIGHT) - JobValue(job, INKJOB_MARGINBOTTOM)};
  HENHMETAFILE emf =
      ink::JobMetafile(ink::InstalledInkCalls(), job, CreateEnhMetaFileA(r.printerDC, nullptr, nullptr, nullptr),
                       [&](HDC meta) { Compose(meta, job, r); });
  INKPRESSFreeJob(job);
  r.printJob = nullptr;
  r.printerDC = nullptr;
  return emf;
}

}  // namespace loupe

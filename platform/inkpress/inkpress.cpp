// The exports of the printing stand-in: jobs, their values, layout keys and free sections.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winskel/dib.h"
#include "inkpress.h"
#include "platform/inkpress/inkjob.h"
#include "platform/inkpress/inkres.h"

namespace ink {

namespace {

// Set when the DLL is attached to the process and handed out by ModuleInstance.
HINSTANCE g_instance;
// The live jobs. Handles from callers are looked up here before they are dereferenced, so a job
// must be in the list for as long as it exists and leave it before it is deleted.
std::vector<Job*> g_jobs;
std::string g_layoutPath;

// The terminating zero must fit as well, so 259 characters are the longest path accepted. Null is
// refused.
bool PathFits(const char* path) { return path && std::strlen(path) < MAX_PATH; }

Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

HFONT MakeFont(const PageGeometry& page, int n) {
  const FontSpec f = JobFont(page, n);
  // A negative height makes GDI match the character height, without the internal leading.
  return CreateFontA(-f.height, 0, 0, 0, f.weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_MODERN, "MS Gothic");
}

// The page bitmap of a preview job and a second view of its pixels: both are sections of one
// memory block, so what the job draws through its own view shows in the caller's.
bool MakePagePixels(Job* job) {
  const int64_t w = job->page.width, h = job->page.height;
  // The limit keeps the size at 8000 * 8000 * 4 = 256,000,000 bytes at most, which fits the DWORD
  // passed below. A failure after this point leaves the handles already made in the job, for
  // FreeJob to release.
  if (w <= 0 || h <= 0 || w > 8000 || h > 8000) return false;
  const int64_t bytes = w * h * 4;
  job->pixels = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(bytes), nullptr);
  if (!job->pixels) return false;
  void* bits = nullptr;
  job->bitmap = winskel::CreateTopDown32(nullptr, static_cast<int>(w), static_cast<int>(h), &bits, job->pixels);
  job->shadow = winskel::CreateTopDown32(nullptr, static_cast<int>(w), static_cast<int>(h), nullptr, job->pixels);
  if (!job->bitmap || !job->shadow || !bits) return false;
  // All bytes 0xFF make each pixel white, so the page starts as blank paper.
  std::memset(bits, 0xFF, static_cast<size_t>(bytes));
  return true;
}

}  // namespace

HINSTANCE ModuleInstance() { return g_instance; }

Job* NewJob(JobKind kind, HWND owner, HDC printerDC, const char* layout, int32_t width, int32_t height) {
  const Settings s = ReadPrinterSettings();
  Job* job = new Job{};
  job->kind = kind;
  job->owner = owner;
  job->printerDC = printerDC;
  job->page = GeometryFor(s.setup, width, height);
  if (PathFits(layout)) job->layout = layout;
  bool ok = true;
  // The assignment comes before the test of ok, so the remaining fonts are still made after one
  // fails, while ok stays false.
  for (int n = 0; n < kJobFonts; ++n) ok = (job->fonts[n] = MakeFont(job->page, n)) != nullptr && ok;
  if (ok && kind == JobKind::Preview) ok = MakePagePixels(job);
  // Listed before the check of ok, because FreeJob ignores a job that is not in the list and the
  // failure path relies on it to release what was made.
  g_jobs.push_back(job);
  if (!ok) {
    FreeJob(job);
    return nullptr;
  }
  return job;
}

bool IsLiveJob(const Job* job) { return job && std::find(g_jobs.begin(), g_jobs.end(), job) != g_jobs.end(); }

int LiveJobs() { return static_cast<int>(g_jobs.size()); }

// Does nothing for a pointer that is not listed, including null. The shadow bitmap is taken out of
// its DC before it is deleted, since GDI does not delete a bitmap that is still selected. A DC set
// through INKPRESSSetDrawDC and the printer DC are not the job's and are left alone.
void FreeJob(Job* job) {
  auto it = std::find(g_jobs.begin(), g_jobs.end(), job);
  if (it == g_jobs.end()) return;
  g_jobs.erase(it);
  if (job->shadowDC) {
    SelectObject(job->shadowDC, job->shadowOld);
    DeleteDC(job->shadowDC);
  }
  if (job->shadow) DeleteObject(job->shadow);
  if (job->bitmap) DeleteObject(job->bitmap);
  if (job->pixels) CloseHandle(job->pixels);
  for (HFONT f : job->fonts)
    if (f) DeleteObject(f);
  delete job;
}

// A DC set by the caller comes first, whatever the kind. Otherwise a print job draws on the
// printer's page and a preview on its shadow bitmap, whose DC is made at first use and kept until
// FreeJob. A metafile job without a set DC gets nullptr.
HDC JobDrawDC(Job* job) {
  if (job->drawDC) return job->drawDC;
  if (job->kind == JobKind::Print) return job->printerDC;
  if (job->kind == JobKind::Preview && job->shadow) {
    if (!job->shadowDC) {
      job->shadowDC = CreateCompatibleDC(nullptr);
      if (!job->shadowDC) return nullptr;
      job->shadowOld = SelectObject(job->shadowDC, job->shadow);
    }
    return job->shadowDC;
  }
  return nullptr;
}

namespace {

Job* AsJob(HINKJOB h) {
  Job* job = reinterpret_cast<Job*>(h);
  return IsLiveJob(job) ? job : nullptr;
}

// Unknown items and indexes out of range give 0. Font handles are lent: the job deletes them when
// it is freed.
intptr_t JobItem(const Job& job, int32_t item, int32_t index) {
  const PageGeometry& g = job.page;
  switch (item) {
    case INKJOB_FONT: return index >= 0 && index < kJobFonts ? reinterpret_cast<intptr_t>(job.fonts[index]) : 0;
    // Five quarters of font 8's height: 20 on a page whose shorter side is 1240, so the row is 25.
    case INKJOB_ROWHEIGHT: return index == 8 ? JobFont(g, 8).height * 5 / 4 : 0;
    case INKJOB_MEASURE: return g.measure;
    case INKJOB_PAGEWIDTH: return g.width;
    case INKJOB_PAGEHEIGHT: return g.height;
    case INKJOB_ORIENTATION: return g.orientation;
    case INKJOB_COLORKIND: return g.colorKind;
    case INKJOB_MARGINLEFT: case INKJOB_MARGINTOP: case INKJOB_MARGINRIGHT: case INKJOB_MARGINBOTTOM:
      // Needs the four margin items to be numbered consecutively in the order of the margin array.
      return g.margin[item - INKJOB_MARGINLEFT];
    case INKJOB_PRINTRECT: return index >= 0 && index < 4 ? job.printRect[index] : 0;
    default: return 0;
  }
}

// One free text at its layout key, or at its corner of the page when the key is missing.
void DrawFreeText(HDC dc, const char* file, const char* section, int n, const RECT& page) {
  char key[16], text[128];
  wsprintfA(key, "Text%d", n);
  GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
  // An absent or empty text ends here, before its position is looked up.
  if (!text[0]) return;
  wsprintfA(key, "Text%dPos", n);
  RECT at;
  SIZE size{};
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
  // Two numbers are enough, as just the top-left corner is used. A key with a single number counts
  // as unplaced.
  if (INKPRESSReadLayoutRect(file, section, key, &page, &at) >= 2) {
    TextOutA(dc, at.left, at.top, text, lstrlenA(text));
    return;
  }
  // The measured size puts the text's lower edge on the page's bottom: text 0 starts at the left,
  // text 1 ends at the right.
  const int y = page.bottom - size.cy;
  const int x = n == 0 ? page.left : page.right - size.cx;
  TextOutA(dc, x, y, text, lstrlenA(text));
}

}  // namespace

}  // namespace ink

using namespace ink;

extern "C" {

int32_t WINAPI INKPRESSStart(const char* settingsPath) {
  if (!PathFits(settingsPath)) return 0;
  SetSettingsPath(settingsPath);
  return 1;
}

int32_t WINAPI INKPRESSSetupPrinter(HWND owner) {
  int32_t answer = 0;
  Settings s = ReadPrinterSettings();
  if (!s.printer) return 0;
  // Taken after the printer check, so a scripted answer is not used up while the printer is
  // switched off.
  if (TakeSetupAnswer(&answer)) return answer;
  return RunSetupDialog(owner, s) ? 1 : 0;
}

HWND WINAPI INKPRESSOpenPrintWindow(HWND owner, HDC printerDC, int32_t) {
  // Asking with false makes no new page, so a DC other than the open page's is refused.
  if (!printerDC || printerDC != PrinterDC(false)) return nullptr;
  return OpenPrintWindow(owner, printerDC);
}

HINKJOB WINAPI INKPRESSGetPrintJob(HWND, HDC printerDC, int32_t, const char*) {
  return reinterpret_cast<HINKJOB>(printerDC ? PrintJobOf(printerDC) : nullptr);
}

int32_t WINAPI INKPRESSFreeJob(HINKJOB h) {
  Job* job = AsJob(h);
  // A print job belongs to its print window and is not freed through this call.
  if (!job || job->kind == JobKind::Print) return 0;
  FreeJob(job);
  return 1;
}

intptr_t WINAPI INKPRESSGetJobItem(HINKJOB h, int32_t item, int32_t index) {
  const Job* job = AsJob(h);
  return job ? JobItem(*job, item, index) : 0;
}

HINKJOB WINAPI INKPRESSCreatePreviewJob4(HWND owner, HDC printerDC, int32_t reserved, const char* layoutPath) {
  // Zero for both sizes selects the paper of the printer set-up.
  return INKPRESSCreatePreviewJob(owner, printerDC, reserved, layoutPath, 0, 0);
}

HINKJOB WINAPI INKPRESSCreateJob(HWND owner, HDC printerDC, int32_t, const char* layoutPath, int32_t width,
                                 int32_t height) {
  if (!printerDC) return nullptr;
  return reinterpret_cast<HINKJOB>(NewJob(JobKind::Metafile, owner, printerDC, layoutPath, width, height));
}

HDC WINAPI INKPRESSGetPrinterDC(HWND) {
  if (!ReadPrinterSettings().printer) return nullptr;
  return PrinterDC(true);
}

int32_t WINAPI INKPRESSEndPage(HDC dc) { return EndPrinterPage(dc); }

int32_t WINAPI INKPRESSDrawFreeSection(HINKJOB h, const char* file, const char* section, const RECT* page) {
  Job* job = AsJob(h);
  if (!job || !page || !section || !PathFits(file)) return 0;
  HDC dc = JobDrawDC(job);
  if (!dc) return 0;
  // Selected before the texts are drawn because their sizes are measured with the DC's current
  // font. Font, background mode and colour are put back before the owner is asked to draw.
  HGDIOBJ oldFont = SelectObject(dc, job->fonts[4]);
  const int oldBk = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, RGB(0, 0, 0));
  for (int n = 0; n < 2; ++n) DrawFreeText(dc, file, section, n, *page);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldBk);
  SelectObject(dc, oldFont);
  RECT wave;
  // The rectangle is stored before the message goes out, since the owner reads it back through
  // INKJOB_PRINTRECT. SendMessageA waits for the owner, so the image is drawn when this call
  // returns. A point or a missing key sends nothing.
  if (job->owner && INKPRESSReadLayoutRect(file, section, "WaveImagePos", page, &wave) >= 4) {
    job->printRect[0] = wave.left;
    job->printRect[1] = wave.top;
    job->printRect[2] = wave.right;
    job->printRect[3] = wave.bottom;
    SendMessageA(job->owner, INKM_PRINTPAGE, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(job));
  }
  // GDI may hold drawing back in a batch; flushing puts it into the memory shared with the
  // caller's bitmap.
  if (job->kind == JobKind::Preview) GdiFlush();
  return 1;
}

int32_t WINAPI INKPRESSSetDrawDC(HINKJOB h, HDC dc) {
  Job* job = AsJob(h);
  if (!job) return 0;
  // Null hands the choice back to JobDrawDC. The caller keeps ownership of the DC.
  job->drawDC = dc;
  return 1;
}

int16_t WINAPI INKPRESSReadLayoutRect(const char* file, const char* section, const char* key, const RECT* page,
                                      RECT* out) {
  if (!page || !out) return 0;
  *out = RECT{page->left, page->top, page->left, page->top};
  // The output already holds the page's top-left corner, so a refusal here still leaves an empty
  // rectangle with defined values.
  if (!section || !key || !PathFits(file)) return 0;
  char text[128];
  GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
  int32_t numbers[4];
  const int16_t count = ParseLayoutNumbers(text, numbers);
  const Rect r = MapLayoutNumbers(numbers, count, FromRECT(*page));
  *out = RECT{r.left, r.top, r.right, r.bottom};
  return count;
}

HBITMAP WINAPI INKPRESSGetPreviewBitmap(HINKJOB h) {
  const Job* job = AsJob(h);
  // Lent to the caller; it is deleted with the job.
  return job && job->kind == JobKind::Preview ? job->bitmap : nullptr;
}

HINKJOB WINAPI INKPRESSCreatePreviewJob(HWND owner, HDC printerDC, int32_t, const char* layoutPath, int32_t width,
                                        int32_t height) {
  if (!printerDC) return nullptr;
  return reinterpret_cast<HINKJOB>(NewJob(JobKind::Preview, owner, printerDC, layoutPath, width, height));
}

int32_t WINAPI INKPRESSSetSettingsFile(const char* path) {
  if (!PathFits(path)) return 0;
  g_layoutPath = path;
  return 1;
}

// Codes 1 to 3 set something up and answer how many scripted answers are waiting. Codes 4 and 5
// just report a count, and -1 clears the scripts and the folder override.
intptr_t WINAPI INKPRESSScript(int32_t what, intptr_t value) {
  switch (what) {
    case -1: ClearScripts(); SetFolderOverride(""); return 0;
    case 1: ScriptSetupAnswer(static_cast<int32_t>(value)); break;
    case 2: if (value == 0) ScriptPrintCancel(); break;
    case 3: SetFolderOverride(reinterpret_cast<const char*>(value)); break;
    case 4: return PagesFiled();
    case 5: return LiveJobs();
    default: break;
  }
  return ScriptedAnswers();
}

int32_t WINAPI INKPRESSLastPage(char* buffer, int32_t size) {
  const std::string& last = LastPageFiled();
  if (!buffer || size <= 0) return 0;
  // The terminating zero needs room too: a path of 20 characters takes a buffer of 21. One that is
  // too small receives an empty string, not a cut path.
  if (static_cast<int32_t>(last.size()) >= size) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, last.c_str(), last.size() + 1);
  return static_cast<int32_t>(last.size());
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ink::g_instance = instance;
  return TRUE;
}

}  // extern "C"

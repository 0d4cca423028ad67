// The virtual printer: its settings, the page DC, the print window and the filed pages.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winskel/dialogskel.h"
#include "platform/winskel/winskel.h"
#include "platform/file.h"
#include "platform/inkpress/inkjob.h"
#include "platform/inkpress/inkres.h"
#include "platform/mbcs.h"

namespace ink {

namespace {

constexpr const char* kSection = "INKPRESS";
constexpr const char* kPrintClass = "INKPRESSPRINTWINDOW";

std::string g_settings;
std::string g_folderOverride;
std::string g_lastPage;
int32_t g_pagesFiled;
HDC g_printerDC;      // the page being recorded, nullptr between documents
std::vector<int32_t> g_setupAnswers;
int g_printCancels;

struct PrintWindow {
  HWND window;
  Job* job;
  bool handedOut;
};
std::vector<PrintWindow*> g_printWindows;

std::string FolderOf(const std::string& path) {
  const char* sep = plat::LastPathSeparator(path.c_str());
  return sep ? path.substr(0, static_cast<size_t>(sep - path.c_str())) : std::string(".");
}

// The number after the highest page filed in folder.
int32_t NextPageNumber(const std::string& folder) {
  int32_t highest = 0;
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA((folder + "\\PAGE*.EMF").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const int32_t n = PageFileNumber(fd.cFileName);
      if (n > highest) highest = n;
    } while (FindNextFileA(find, &fd));
    FindClose(find);
  }
  return highest + 1;
}

// The mark that INKPRESSEndPage leaves in the recording where a page ends.
constexpr char kPageEndMark[] = "INKPRESS\0PageEnd";
constexpr UINT kPageEndMarkSize = sizeof kPageEndMark;

// A record of the recording, by its place in the bytes.
struct RecordAt {
  size_t offset, size;
  DWORD type;
  bool pageEnd;
};

// The records of a metafile's bytes in order, header first and end-of-file last; empty when
// any record's size runs outside the bytes or the two ends are not where they belong.
std::vector<RecordAt> RecordsOf(const std::vector<BYTE>& bytes) {
  std::vector<RecordAt> out;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    DWORD type, size;
    std::memcpy(&type, &bytes[at], 4);
    std::memcpy(&size, &bytes[at + 4], 4);
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) return {};
    bool mark = false;
    if (type == EMR_GDICOMMENT && size >= 12 + kPageEndMarkSize) {
      DWORD length;
      std::memcpy(&length, &bytes[at + 8], 4);
      mark = length == kPageEndMarkSize && std::memcmp(&bytes[at + 12], kPageEndMark, kPageEndMarkSize) == 0;
    }
    out.push_back(RecordAt{at, size, type, mark});
    at += size;
    if (type == EMR_EOF) break;
  }
  if (out.size() < 2 || out.front().type != EMR_HEADER || out.back().type != EMR_EOF ||
      out.front().size < sizeof(ENHMETAHEADER))
    return {};
  return out;
}

// Records that only set up the drawing state (objects, colours, modes, mapping, clipping and the
// current point): a later page is drawn with the state that the pages before it left behind.
bool SetsStateOnly(DWORD type) {
  switch (type) {
    case EMR_CREATEPEN: case EMR_EXTCREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_CREATEPALETTE:
    case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_SELECTOBJECT: case EMR_DELETEOBJECT: case EMR_SELECTPALETTE: case EMR_REALIZEPALETTE:
    case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: case EMR_SETBKMODE: case EMR_SETTEXTALIGN:
    case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETSTRETCHBLTMODE: case EMR_SETMAPMODE:
    case EMR_SETMAPPERFLAGS: case EMR_SETWINDOWORGEX: case EMR_SETWINDOWEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_SETVIEWPORTEXTEX: case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: case EMR_SAVEDC:
    case EMR_RESTOREDC: case EMR_SETWORLDTRANSFORM: case EMR_MODIFYWORLDTRANSFORM: case EMR_MOVETOEX:
    case EMR_EXTSELECTCLIPRGN: case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: case EMR_OFFSETCLIPRGN:
    case EMR_SETMITERLIMIT: case EMR_SETARCDIRECTION: case EMR_SETBRUSHORGEX: case EMR_SETICMMODE:
    case EMR_SETCOLORADJUSTMENT: case EMR_SETLAYOUT:
      return true;
    default: return false;
  }
}

// The recording cut at its page-end marks: one metafile's bytes per page, each with the
// recording's header and end and the state records of the pages before it. Drawing after the
// last mark makes a last page of its own (a caller that ended it with the system's EndPage);
// a recording without marks is one page as it stands.
std::vector<std::vector<BYTE>> CutPages(const std::vector<BYTE>& bytes) {
  const std::vector<RecordAt> records = RecordsOf(bytes);
  std::vector<int> pageOf(records.size(), -1);
  int page = 0;
  bool drawnSinceMark = false;
  for (size_t i = 1; i + 1 < records.size(); ++i) {
    if (records[i].pageEnd) {
      ++page;
      drawnSinceMark = false;
      continue;
    }
    pageOf[i] = page;
    if (!SetsStateOnly(records[i].type)) drawnSinceMark = true;
  }
  if (page == 0) return {bytes};
  const int pages = page + (drawnSinceMark ? 1 : 0);
  std::vector<std::vector<BYTE>> out;
  for (int p = 0; p < pages; ++p) {
    const RecordAt& head = records.front();
    std::vector<BYTE> one(bytes.begin() + static_cast<long>(head.offset),
                          bytes.begin() + static_cast<long>(head.offset + head.size));
    DWORD count = 2;
    for (size_t i = 1; i + 1 < records.size(); ++i) {
      if (pageOf[i] < 0 || pageOf[i] > p || (pageOf[i] < p && !SetsStateOnly(records[i].type))) continue;
      one.insert(one.end(), bytes.begin() + static_cast<long>(records[i].offset),
                 bytes.begin() + static_cast<long>(records[i].offset + records[i].size));
      ++count;
    }
    const RecordAt& eof = records.back();
    one.insert(one.end(), bytes.begin() + static_cast<long>(eof.offset),
               bytes.begin() + static_cast<long>(eof.offset + eof.size));
    ENHMETAHEADER h;
    std::memcpy(&h, one.data(), sizeof h);
    h.nBytes = static_cast<DWORD>(one.size());
    h.nRecords = count;
    std::memcpy(one.data(), &h, sizeof h);
    out.push_back(std::move(one));
  }
  return out;
}

bool FileOnePage(const std::string& folder, const std::vector<BYTE>& bytes) {
  // Only bytes that make a metafile are filed.
  HENHMETAFILE check = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (!check) return false;
  DeleteEnhMetaFile(check);
  const std::string path = folder + "\\" + PageFileName(NextPageNumber(folder));
  if (path.size() > plat::kMaxPath) return false;
  plat::SaveTransaction save(path.c_str());
  if (!save.ok() || !save.Write(bytes.data(), bytes.size()) || !save.Commit()) return false;
  g_lastPage = path;
  ++g_pagesFiled;
  return true;
}

// Files the document's pages, one PAGEnnnn.EMF each; true when every page was filed.
bool FilePages(HENHMETAFILE emf) {
  const Settings s = ReadPrinterSettings();
  const std::string folder = g_folderOverride.empty() ? s.folder : g_folderOverride;
  CreateDirectoryA(folder.c_str(), nullptr);
  const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
  if (size == 0) return false;
  std::vector<BYTE> bytes(size);
  if (GetEnhMetaFileBits(emf, size, bytes.data()) != size) return false;
  const std::vector<std::vector<BYTE>> pages = CutPages(bytes);
  if (pages.empty()) return false;
  for (const std::vector<BYTE>& page : pages)
    if (!FileOnePage(folder, page)) return false;
  return true;
}

PrintWindow* StateOf(HWND w) { return reinterpret_cast<PrintWindow*>(GetWindowLongPtrA(w, 0)); }

void ForgetPrintWindow(PrintWindow* pw) {
  for (size_t i = 0; i < g_printWindows.size(); ++i)
    if (g_printWindows[i] == pw) g_printWindows.erase(g_printWindows.begin() + static_cast<long>(i));
}

// The print window's state is its caller's PrintWindow, handed over as the creation parameter.
LRESULT OnNcCreate(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  winskel::BindState(w, reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
  return DefWindowProcA(w, msg, wp, lp);
}

LRESULT OnGetJob(HWND w, UINT, WPARAM, LPARAM) {
  PrintWindow* pw = StateOf(w);
  if (!pw) return 0;
  if (TakePrintCancel()) return 0;
  pw->handedOut = true;
  return reinterpret_cast<LRESULT>(pw->job);
}

LRESULT OnClose(HWND w, UINT, WPARAM, LPARAM) {
  // The caller has ended its page: file it (when it was asked for) and end the document.
  if (PrintWindow* pw = StateOf(w)) EndPrinterDocument(pw->handedOut);
  DestroyWindow(w);
  return 0;
}

void PaintPrinting(HWND w, HDC dc) {
  RECT r;
  GetClientRect(w, &r);
  const char* text = ReadPrinterSettings().language ? "印刷中です..." : "Printing...";
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

const winskel::Row kPrintRows[] = {
    {WM_NCCREATE, WM_NCCREATE, OnNcCreate},
    {INKM_GETJOB, INKM_GETJOB, OnGetJob},
    {WM_CLOSE, WM_CLOSE, OnClose},
};

// The window frees its job and itself at WM_NCDESTROY.
void FreePrintWindow(void* state) {
  auto* pw = static_cast<PrintWindow*>(state);
  ForgetPrintWindow(pw);
  FreeJob(pw->job);
  delete pw;
}
const winskel::WindowClass kPrintClassRows =
    winskel::WithRows(kPrintRows, {.state = {nullptr, FreePrintWindow}, .paint = PaintPrinting});

LRESULT CALLBACK PrintWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Dispatch(kPrintClassRows, w, msg, wp, lp);
}

bool RegisterPrintClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(ModuleInstance(), kPrintClass, &wc)) return true;
  const winskel::ClassSpec spec{kPrintClass, 0, sizeof(LONG_PTR), IDC_WAIT, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
  return winskel::RegisterWindowClass(ModuleInstance(), spec, PrintWindowProc) != 0;
}

struct SetupState {
  Settings s;
  bool ok;
};

// The printer set-up dialog: init copies the settings, OK reads them back, Cancel drops them.
const winskel::DialogClass<SetupState> kSetupDialog{
    .init =
        [](HWND d, SetupState& st) {
          CheckRadioButton(d, IDC_INK_PORTRAIT, IDC_INK_LANDSCAPE,
                           st.s.setup.orientation == 1 ? IDC_INK_PORTRAIT : IDC_INK_LANDSCAPE);
          CheckRadioButton(d, IDC_INK_MONO, IDC_INK_COLOR, st.s.setup.colorKind == 1 ? IDC_INK_MONO : IDC_INK_COLOR);
          SetDlgItemTextA(d, IDC_INK_FOLDER, st.s.folder.c_str());
        },
    .command = [](HWND d, SetupState& st, int id, int) -> INT_PTR {
      if (id == IDOK) {
        st.s.setup.orientation = winskel::BoxChecked(d, IDC_INK_PORTRAIT) ? 1 : 2;
        st.s.setup.colorKind = winskel::BoxChecked(d, IDC_INK_MONO) ? 1 : 2;
        st.ok = true;
        EndDialog(d, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(d, IDCANCEL);
      }
      return TRUE;
    },
    // The close box is left to the dialog manager, which sends IDCANCEL.
    .close = [](HWND, SetupState&) -> INT_PTR { return FALSE; },
};

INT_PTR CALLBACK SetupDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) { return winskel::DialogDispatch(kSetupDialog, d, msg, wp, lp); }

}  // namespace

void SetSettingsPath(const char* path) { g_settings = path ? path : ""; }
const std::string& SettingsPath() { return g_settings; }

Settings ReadPrinterSettings() {
  Settings s;
  const char* file = g_settings.c_str();
  const bool known = !g_settings.empty();
  auto number = [&](const char* key, int def) {
    return known ? static_cast<int32_t>(GetPrivateProfileIntA(kSection, key, def, file)) : def;
  };
  s.printer = number("Printer", 1) != 0;
  s.setup = SaneSetup(number("Orientation", 2), number("ColorMode", 2), number("Dpi", 150));
  s.language = static_cast<int16_t>(known ? GetPrivateProfileIntA("INITIAL", "Language", 1, file) : 1);
  char folder[MAX_PATH] = "";
  if (known) GetPrivateProfileStringA(kSection, "PrintFolder", "", folder, sizeof folder, file);
  if (folder[0]) {
    s.folder = folder;
  } else {
    char module[MAX_PATH] = "";
    GetModuleFileNameA(ModuleInstance(), module, sizeof module);
    s.folder = FolderOf(known ? g_settings : std::string(module)) + "\\PRINTS";
  }
  return s;
}

void WritePrinterSetup(const PrinterSetup& setup) {
  if (g_settings.empty()) return;
  char v[16];
  wsprintfA(v, "%d", setup.orientation);
  WritePrivateProfileStringA(kSection, "Orientation", v, g_settings.c_str());
  wsprintfA(v, "%d", setup.colorKind);
  WritePrivateProfileStringA(kSection, "ColorMode", v, g_settings.c_str());
}

HDC PrinterDC(bool make) {
  if (g_printerDC || !make) return g_printerDC;
  const Settings s = ReadPrinterSettings();
  const PageGeometry page = GeometryFor(s.setup, 0, 0);
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  // The metafile's frame (0.01 mm of the reference device) covers the page's device units.
  const int hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
  const int hmm = GetDeviceCaps(screen, HORZSIZE), vmm = GetDeviceCaps(screen, VERTSIZE);
  RECT frame{0, 0, 0, 0};
  if (hres > 0 && vres > 0 && hmm > 0 && vmm > 0) {
    frame.right = MulDiv(page.width, hmm * 100, hres);
    frame.bottom = MulDiv(page.height, vmm * 100, vres);
  }
  g_printerDC = CreateEnhMetaFileA(screen, nullptr, frame.right > 0 ? &frame : nullptr, "INKPRESS\0Page\0");
  ReleaseDC(nullptr, screen);
  return g_printerDC;
}

bool EndPrinterDocument(bool file) {
  if (!g_printerDC) return false;
  HENHMETAFILE emf = CloseEnhMetaFile(g_printerDC);
  g_printerDC = nullptr;
  if (!emf) return false;
  const bool filed = file && FilePages(emf);
  DeleteEnhMetaFile(emf);
  return filed;
}

int32_t EndPrinterPage(HDC dc) {
  const int32_t ended = EndPage(dc);
  if (dc && dc == g_printerDC) GdiComment(dc, kPageEndMarkSize, reinterpret_cast<const BYTE*>(kPageEndMark));
  return ended;
}

void SetFolderOverride(const char* folder) { g_folderOverride = folder && std::strlen(folder) < MAX_PATH ? folder : ""; }
int32_t PagesFiled() { return g_pagesFiled; }
const std::string& LastPageFiled() { return g_lastPage; }

HWND OpenPrintWindow(HWND owner, HDC printerDC) {
  if (!RegisterPrintClass()) return nullptr;
  auto* pw = new PrintWindow{};
  pw->job = NewJob(JobKind::Print, owner, printerDC, nullptr, 0, 0);
  if (!pw->job) {
    delete pw;
    return nullptr;
  }
  g_printWindows.push_back(pw);
  RECT r{0, 0, 240, 80};
  if (owner) GetWindowRect(owner, &r);
  const int x = (r.left + r.right) / 2 - 120, y = (r.top + r.bottom) / 2 - 40;
  const char* caption = ReadPrinterSettings().language ? "印刷" : "Print";
  HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, kPrintClass, caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y, 240, 80,
                           owner, nullptr, ModuleInstance(), pw);
  if (!w) {
    ForgetPrintWindow(pw);
    FreeJob(pw->job);
    delete pw;
    return nullptr;
  }
  pw->window = w;
  UpdateWindow(w);
  return w;
}

Job* PrintJobOf(HDC printerDC) {
  for (PrintWindow* pw : g_printWindows)
    if (pw->job && pw->job->printerDC == printerDC) {
      // Asked for by @4 as by INKM_GETJOB: the print's pages are filed when its window closes,
      // and a cancelled print has no job.
      if (TakePrintCancel()) return nullptr;
      pw->handedOut = true;
      return pw->job;
    }
  return nullptr;
}

void ScriptPrintCancel() { ++g_printCancels; }
void ScriptSetupAnswer(int32_t answer) { g_setupAnswers.push_back(answer); }
int ScriptedAnswers() { return static_cast<int>(g_setupAnswers.size()) + g_printCancels; }
void ClearScripts() {
  g_setupAnswers.clear();
  g_printCancels = 0;
}
bool TakeSetupAnswer(int32_t* answer) {
  if (g_setupAnswers.empty()) return false;
  *answer = g_setupAnswers.front();
  g_setupAnswers.erase(g_setupAnswers.begin());
  return true;
}
bool TakePrintCancel() {
  if (g_printCancels <= 0) return false;
  --g_printCancels;
  return true;
}

bool RunSetupDialog(HWND owner, const Settings& s) {
  SetupState st{s, false};
  const int id = s.language ? IDD_INKSETUP_JP : IDD_INKSETUP_EG;
  DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(id), owner, SetupDlgProc, reinterpret_cast<LPARAM>(&st));
  if (!st.ok) return false;
  WritePrinterSetup(st.s.setup);
  // A document recorded on the old set-up's page is dropped; the next @10 makes a new page.
  EndPrinterDocument(false);
  return true;
}

}  // namespace ink

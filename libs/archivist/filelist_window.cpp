// The file-list window: a modeless dialog with the folder row, the list control, the patient
// pane, the buttons and the status line. Its procedure dispatches; the scan, the list's
// logic, the file operations and the pickers' rules are plain functions beside it.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fileops.h"
#include "list_logic.h"
#include "paneutil.h"
#include "pickers.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "scan.h"
#include "settings.h"
#include "widgetry.h"
#include "window_parts.h"
#include "platform/winskel/dialogskel.h"
#include "platform/winskel/winskel.h"

namespace archivist {

plat::FileDialogRecord& FileDialog();

namespace {

HINSTANCE g_module;

enum Control : int {
  kClose = 2, kRebuild = 1000, kPatientPane = 1200, kFolderDisplay = 2001, kList = 2002, kStatus = 2004,
  kFolderName = 2006, kFolderSelect = 2010, kSelectFile = 2011, kDelete = 2012, kCopy = 2013, kRename = 2016,
  kExport = 2017, kImageDelete = 2018, kListFolder = 2020, kRecent1 = 2021, kRecent4 = 2024,
};
constexpr COLORREF kFace = RGB(0xA0, 0xC8, 0xF0), kPressed = RGB(0xFF, 0xFF, 0x00);
constexpr COLORREF kStatusGrey = RGB(0xC0, 0xC0, 0xC0), kStatusRed = RGB(0xFF, 0x00, 0x00);

// The buttons made at set-up, in their order: id, English and Japanese captions, toggle.
struct ButtonRow {
  int id;
  const char* caption[2];
  bool toggle;
};
const ButtonRow kButtons[] = {
    {kClose, {"Close the List", "一覧を閉じる"}, false},
    {kFolderSelect, {"Folder Select", "フォルダ選択"}, false},
    {kSelectFile, {"Select File", "ファイル選択"}, false},
    {kDelete, {"Delete", "削除"}, false},
    {kCopy, {"Copy", "コピー"}, false},
    {kListFolder, {"PSGF", "PSGF"}, true},
    {2021, {"1", "1"}, true},
    {2022, {"2", "2"}, true},
    {2023, {"3", "3"}, true},
    {2024, {"4", "4"}, true},
};

// Patient pane fields and the entry texts they show.
struct PaneField {
  int id;
  const char* (*text)(const DBaseEntry&);
};
#define PANE(id, f) {id, [](const DBaseEntry& e) -> const char* { return e.f; }}
const PaneField kPaneFields[] = {
    PANE(1204, id), PANE(1205, name1), PANE(1206, name2), PANE(1203, sex), PANE(1207, age), PANE(1208, birth),
    PANE(1209, department), PANE(1210, requestingDoctor), PANE(1211, readingDoctor), PANE(1213, technician),
    PANE(1214, medication), PANE(1215, comments[0]), PANE(1216, comments[1]), PANE(1217, comments[2]),
    PANE(1218, comments[3]), PANE(1219, comments[4]),
};
#undef PANE

DBaseInfo* InfoOf(HWND dialog) {
  return Live(reinterpret_cast<HDBASEINFO>(GetWindowLongPtrA(dialog, DWLP_USER)));
}

const char* Lang(const DBaseInfo& info, const char* eg, const char* jp) { return info.language ? jp : eg; }

HFONT SharedFont(int32_t number) { return reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, number)); }

int32_t TextHeight(HFONT font) {
  TEXTMETRICA tm;
  winskel::FontMetrics(nullptr, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), &tm);
  return tm.tmHeight;
}

// A status text of the string table: the Japanese id for a nonzero language, else the English.
std::string StatusText(const DBaseInfo& info, int jp, int eg) {
  char text[512] = {};
  LoadStringA(g_module, static_cast<UINT>(info.language ? jp : eg), text, sizeof text);
  return text;
}

void SetStatus(HWND dialog, int kind, const std::string& text) {
  HWND status = GetDlgItem(dialog, kStatus);
  SetWindowTextA(status, text.c_str());
  SendMessageA(status, CST_SETBKCOLOR, 0, kind == 2 ? kStatusRed : kStatusGrey);
  if (kind == 2) MessageBeep(MB_OK);
  InvalidateRect(status, nullptr, TRUE);
  UpdateWindow(status);
}

void SetCurrentFolder(DBaseInfo& info) {
  if (info.folder >= 0 && info.folder <= 3)
    plat::CopyText932(info.dataFolders[0], kTextSize, info.dataFolders[info.folder + 1]);
  else if (info.folder == DBFOLDER_LIST)
    plat::CopyText932(info.dataFolders[0], kTextSize, info.listFolder);
}

void ShowFolder(HWND dialog, const DBaseInfo& info) { SetDlgItemTextA(dialog, kFolderDisplay, info.dataFolders[0]); }

INT_PTR CALLBACK NoticeProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void ShowNotice(HWND dialog, DBaseInfo& info) {
  if (!info.notice) {
    info.notice = CreateDialogParamA(g_module, MAKEINTRESOURCEA(info.language ? 505 : 504), dialog, NoticeProc, 0);
    if (!info.notice) return;  // the rebuild runs without it
  }
  PaneUtilPlaceDialog(info.notice);
  UpdateWindow(info.notice);
}

void CloseNotice(DBaseInfo& info) {
  if (info.notice) DestroyWindow(info.notice);
  info.notice = nullptr;
}

void Rebuild(HWND dialog, DBaseInfo& info) {
  PostMessageA(dialog, WM_COMMAND, kRebuild, 0);
  ShowNotice(dialog, info);
}

bool SavePlacementOf(const DBaseInfo& info, HWND dialog) {
  if (IsZoomed(dialog) || IsIconic(dialog) || !info.iniPath[0]) return false;
  RECT r;
  GetWindowRect(dialog, &r);
  return SavePlacement(info, {r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// The window placement of the settings (only with PosX and PosY both nonzero).
void Place(HWND dialog, const Placement& saved) {
  if (saved.x == 0 || saved.y == 0) return;
  int32_t x = saved.x < 0 ? 0 : saved.x, y = saved.y < 0 ? 0 : saved.y, w = saved.width, h = saved.height;
  const int32_t rx = GetSystemMetrics(SM_CXSCREEN) - w, ry = GetSystemMetrics(SM_CYSCREEN) - h;
  if (w < rx / 5) w = rx / 5;
  if (h < ry / 5) h = ry / 5;
  if (x >= rx) x = rx;
  if (y >= ry) y = ry;
  if (y < 0) y = 0;
  if (w == 0) {
    RECT r;
    GetWindowRect(dialog, &r);
    w = r.right - r.left + 1;
    h = r.bottom - r.top + 1;
  }
  MoveWindow(dialog, x, y, w, h, TRUE);
}

void Layout(HWND dialog, const DBaseInfo& info, int cx, int cy) {
  const int h = info.dialogRowHeight;
  const int h1 = h * 130 / 100, y1 = cy - h1, w = cx - 2, u = w / 5;
  auto place = [&](int id, int x0, int x1, int y, int height) {
    if (HWND c = GetDlgItem(dialog, id)) MoveWindow(c, x0, y, x1 - x0 + 1, height, TRUE);
  };
  place(kListFolder, 1, u / 5 - 1, y1, h1);
  for (int i = 0; i < 4; ++i) place(kRecent1 + i, ((i + 1) * u) / 5 + 1, ((i + 2) * u) / 5, y1, h1);
  place(kStatus, u + 1, (4 * w) / 5, y1, h1);
  place(kClose, (4 * w) / 5 + 1, w, y1, h1);
  const int h2 = 3 * h * 50 / 100, y2 = cy - h2 - h1 - 1;
  place(kFolderSelect, 1, u, y2, h2);
  place(kSelectFile, u + 1, (2 * w) / 5, y2, h2);
  place(kCopy, (2 * w) / 5 + 1, (3 * w) / 5, y2, h2);
  place(kDelete, (6 * w) / 10 + 1, (7 * w) / 10, y2, h2);
  RECT pane{}, display{};
  GetWindowRect(info.patientPane, &pane);
  const int hp = pane.bottom - pane.top;
  SetWindowPos(info.patientPane, nullptr, 1, cy - hp - h2 - h1 - 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetClientRect(GetDlgItem(dialog, kFolderDisplay), &display);
  const int t = 3 * display.bottom / 2;
  MoveWindow(GetDlgItem(dialog, kList), 3, t, cx - 6, cy - hp - h2 - h1 - t - 6, TRUE);
}

INT_PTR CALLBACK PatientPaneProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG || msg == WM_DESTROY; }

void CreateControls(HWND dialog, DBaseInfo& info) {
  const int lang = info.language ? 1 : 0;
  info.patientPane = CreateDialogParamA(g_module, info.language ? "PATIENTSETUP_JP" : "PATIENTSETUP_EG", dialog,
                                        PatientPaneProc, 0);
  if (info.patientPane) SetWindowLongPtrA(info.patientPane, GWLP_ID, kPatientPane);
  HFONT font = SharedFont(0);
  info.dialogRowHeight = TextHeight(font) + 4;
  HWND status = CreateWindowExA(0, WIDGETRY_STATIC, "", WS_CHILD | WS_VISIBLE | CWS_LEFT | CWS_VCENTER | (1 << CWS_BORDERSHIFT),
                                0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(kStatus), g_module, nullptr);
  SendMessageA(status, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(status, CST_SETBKCOLOR, 0, kStatusGrey);
  for (const ButtonRow& b : kButtons) {
    DWORD style = WS_CHILD | WS_VISIBLE | (b.toggle ? CWS_TOGGLE : CWS_PUSH) | CWS_CENTER | CWS_VCENTER | (b.id == kDelete ? WS_DISABLED : 0);
    HWND c = CreateWindowExA(0, WIDGETRY_TEXTBTN, b.caption[lang], style, 0, 0, 10, 10, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), g_module, nullptr);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(c, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, kFace);
    SendMessageA(c, CBTN_SETFACECOLOR, CBTN_CS_PRESSED, kPressed);
  }
  HWND list = CreateWindowExA(0, ARCHIVIST_LIST_CLASS, "File List", 0x500001A0, 0, 0, 10, 10, dialog,
                              reinterpret_cast<HMENU>(kList), g_module, nullptr);
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(SharedFont(GetSystemMetrics(SM_CXSCREEN) > 1024 ? 0 : 14)), FALSE);
  SendMessageA(list, FLM_SETINFO, reinterpret_cast<WPARAM>(info.self), reinterpret_cast<LPARAM>(dialog));
}

const DBaseEntry* SelectedEntry(const DBaseInfo& info) {
  return info.listCount >= 1 && info.list.end >= 1 ? EntryAt(info, info.list.end) : nullptr;
}

void FillPane(const DBaseInfo& info, const DBaseEntry* e) {
  for (const PaneField& f : kPaneFields) SetDlgItemTextA(info.patientPane, f.id, e ? f.text(*e) : "");
}

void UpdateSelection(HWND dialog, DBaseInfo& info) {
  for (int i = 0; i < 4; ++i) {
    HWND b = GetDlgItem(dialog, kRecent1 + i);
    SetWindowTextA(b, info.buttonLabels[i][0] ? info.buttonLabels[i] : std::to_string(i + 1).c_str());
    InvalidateRect(b, nullptr, TRUE);
  }
  SetDlgItemTextA(dialog, kFolderName, info.folder >= DBFOLDER_LIST ? "PSGF"
                                        : info.folder >= 0 && info.folder <= 3 ? info.buttonLabels[info.folder] : "");
  const DBaseEntry* e = SelectedEntry(info);
  const bool inUse = e && EntryInUse(info, *e);
  const bool may = e && MayOpen(info.openMode, *e);
  EnableWindow(GetDlgItem(dialog, kSelectFile), may);
  EnableWindow(GetDlgItem(dialog, kDelete), !info.readOnly && !inUse);
  for (int id = kListFolder; id <= kRecent4; ++id) SendDlgItemMessageA(dialog, id, BM_SETCHECK, 0, 0);
  if (info.folder == DBFOLDER_LIST) SendDlgItemMessageA(dialog, kListFolder, BM_SETCHECK, 1, 0);
  else if (info.folder >= 0 && info.folder <= 3) SendDlgItemMessageA(dialog, kRecent1 + info.folder, BM_SETCHECK, 1, 0);
  for (int id = kListFolder; id <= kRecent4; ++id) InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
  FillPane(info, e);
  if (may) SetStatus(dialog, 1, StatusText(info, 5, 15));
  else if (e) SetStatus(dialog, 2, StatusText(info, 6, 16));
}

// ---- pickers -------------------------------------------------------------------------

char g_browseStart[MAX_PATH];
char g_browseName[MAX_PATH];

int CALLBACK BrowseInitCallback(HWND w, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED) SendMessageA(w, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

// The shell's folder browser; the chosen folder with its separator, or empty.
std::string BrowseFolder(HWND dialog, const char* title, UINT flags, const char* start) {
  plat::CopyText932(g_browseStart, sizeof g_browseStart, start);
  // Owner, no root (the desktop), the name buffer, title, flags, the callback that starts in
  // the folder given, no image.
  BROWSEINFOA bi{dialog, nullptr, g_browseName, title, flags, BrowseInitCallback,
                 reinterpret_cast<LPARAM>(g_browseStart), 0};
  LPITEMIDLIST item = SHBrowseForFolderA(&bi);
  if (!item) return {};
  char path[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListA(item, path) != FALSE;
  CoTaskMemFree(item);
  if (!ok || std::strlen(path) + 1 > plat::kMaxPath) return {};
  std::string folder = path;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

int PickCopySourceFile(HWND dialog, DBaseInfo& info) {
  plat::FileDialogRecord& r = FileDialog();
  plat::InitOpenFileNameDefaults(r, dialog, 0);
  if (info.language == 0) plat::CopyText932(r.title, sizeof r.title, "Copy Data Selection (to copy the data group to the list Folder)");
  else if (info.language == 1) plat::CopyText932(r.title, sizeof r.title, "データ選択 (データグループをリストフォルダにコピー)");
  const char* filter = info.fileTypes & DBFT_HDR ? "VELM File(*.HDR)|*.HDR|Wave File(*.DAT)|*.DAT|All Files(*.*)|*.*|"
                                                  : "Wave File(*.DAT)|*.DAT|All Files(*.*)|*.*|";
  std::memset(r.filter, 0, sizeof r.filter);
  for (size_t i = 0; filter[i] && i < 260; ++i) r.filter[i] = filter[i] == '|' ? '\0' : filter[i];
  plat::CopyText932(r.file, sizeof r.file, info.filePath);
  plat::CopyText932(r.initialFolder, sizeof r.initialFolder, info.filePath);
  r.ofn.Flags = 16388;
  r.ofn.hwndOwner = dialog;
  if (!GetOpenFileNameA(&r.ofn)) return 0;
  plat::CopyText932(info.filePath, kTextSize, r.file);
  return 1;
}

int PickExportFolder(HWND dialog, DBaseInfo& info) {
  std::string folder = BrowseFolder(dialog, Lang(info, "Select the data Folder.", "出力先のフォルダを選択してください。"), 3,
                                    info.exportPath);
  if (folder.empty()) return 0;
  SaveExportPath(info, folder.c_str());
  return 1;
}

int PickDataFolder(HWND dialog, DBaseInfo& info) {
  std::string folder = BrowseFolder(dialog, Lang(info, "Select the data Folder.", "データのフォルダを選択してください。"), 4099,
                                    info.dataFolders[0]);
  if (folder.empty()) return 0;
  plat::CopyText932(info.dataFolders[0], kTextSize, folder.c_str());
  return 1;
}

int ShowListFolderMenu(HWND dialog, DBaseInfo& info) {
  POINT at;
  GetCursorPos(&at);
  std::vector<ListFolderRow> rows = ListFolderRows(ListRoots(info), CurrentLocalYear(), [](const std::string& f) {
    DWORD a = GetFileAttributesA(f.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  });
  HMENU menu = CreatePopupMenu();
  int n = 0;
  for (const ListFolderRow& r : rows) {
    if (r.folder.empty()) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(kListFolderCommand + n), r.folder.c_str());
    plat::CopyText932(info.listFolderNames[n], kButtonLabelSize, r.folder.c_str());
    ++n;
  }
  if (n > 0) TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
  DestroyMenu(menu);
  return n;
}

// ---- commands ------------------------------------------------------------------------

void ForEachSelected(DBaseInfo& info, int32_t (*op)(HWND, DBaseInfo&, int32_t), HWND dialog) {
  int32_t first, last;
  SelectionRange(info.list, first, last);
  for (int32_t p = first < 1 ? 1 : first; first >= 1 && p <= last; ++p) op(dialog, info, p);
}

void SelectFile(HWND dialog, DBaseInfo& info) {
  const DBaseEntry* e = SelectedEntry(info);
  if (!e) return;
  char path[kTextSize];
  // A refused choice keeps DBT_SELECTED: it names the recording that the viewer protects.
  if (!EntryPath(info, *e, path) || !MayOpen(info.openMode, *e)) {
    SetStatus(dialog, 2, StatusText(info, 4, 14));
    return;
  }
  plat::CopyText932(info.selected, kTextSize, path);
  EnableWindow(GetDlgItem(dialog, kDelete), FALSE);
  if (!info.owner || !info.ownerMessage) return;
  ShowWindow(dialog, SW_HIDE);
  info.shown = 0;
  NotifyOwner(info, DBWN_HIDDEN);
  NotifyOwner(info, DBWN_OPENFILE);
}

void OnListNotification(HWND dialog, DBaseInfo& info, int code) {
  static const int kForward[][2] = {{kListDoubleClick, kSelectFile}, {kListRename, kRename}, {kListDelete, kDelete},
                                    {kListExport, kExport}, {kListImageDelete, kImageDelete}};
  if (code == kListSelected) {
    UpdateSelection(dialog, info);
    return;
  }
  for (const auto& f : kForward)
    if (f[0] == code) PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(f[1]), 0);
}

void ChooseFolder(HWND dialog, DBaseInfo& info, int32_t folder) {
  info.folder = folder;
  SetCurrentFolder(info);
  ShowFolder(dialog, info);
  info.list.topRow = 0;
  Rebuild(dialog, info);
}

void OnCommand(HWND dialog, DBaseInfo& info, int id, int code) {
  const bool single = info.list.anchor >= 1 && info.list.anchor == info.list.end;
  switch (id) {
    case kClose:
      SavePlacementOf(info, dialog);
      ShowWindow(dialog, SW_HIDE);
      info.shown = 0;
      NotifyOwner(info, DBWN_HIDDEN);
      return;
    case kRebuild:
      ScanDataFolder(info, info.dataFolders[0]);
      SendDlgItemMessageA(dialog, kList, FLM_REFRESH, 0, 0);
      UpdateSelection(dialog, info);
      CloseNotice(info);
      if (info.listCount < 1) SetStatus(dialog, 2, StatusText(info, 2, 12));
      else SetStatus(dialog, 1, StatusText(info, 1, 11));
      return;
    case kList: OnListNotification(dialog, info, code); return;
    case kFolderName:
      if (code == EN_CHANGE && info.folder >= 0 && info.folder <= 3) {
        char label[kButtonLabelWrite + 1] = {};
        GetDlgItemTextA(dialog, kFolderName, label, sizeof label);
        SaveButtonLabel(info, info.folder + 1, label);
        SetDlgItemTextA(dialog, kRecent1 + info.folder, info.buttonLabels[info.folder]);
      }
      return;
    case kFolderSelect:
      plat::InitOpenFileNameDefaults(FileDialog(), dialog, 0);
      if (info.folder >= 0 && info.folder < 4) {
        if (!PickDataFolder(dialog, info)) return;
        plat::CopyText932(info.dataFolders[info.folder + 1], kTextSize, info.dataFolders[0]);
      } else if (ShowListFolderMenu(dialog, info) == 0) {
        return;
      }
      ShowFolder(dialog, info);
      Rebuild(dialog, info);
      return;
    case kSelectFile: SelectFile(dialog, info); return;
    case kDelete:
      if (info.listCount < 1) return;
      SetStatus(dialog, 1, StatusText(info, 3, 13));
      ForEachSelected(info, DeleteEntryFiles, dialog);
      Rebuild(dialog, info);
      return;
    case kCopy:
      if (!PickCopySourceFile(dialog, info)) return;
      SetStatus(dialog, 1, StatusText(info, 8, 18));
      CopyFilesIntoFolder(dialog, info, info.filePath);
      Rebuild(dialog, info);
      return;
    case kRename:
      if (info.listCount < 1 || !single) return;
      SetStatus(dialog, 1, StatusText(info, 7, 17));
      if (RenameEntryFiles(dialog, info, info.list.end) == 1) Rebuild(dialog, info);
      return;
    case kExport:
      if (info.listCount < 1) return;
      SetStatus(dialog, 1, StatusText(info, 9, 19));
      if (PickExportFolder(dialog, info)) ForEachSelected(info, ExportEntryFiles, dialog);
      SetStatus(dialog, 1, "");
      return;
    case kImageDelete:
      if (info.listCount < 1 || !single) return;
      SetStatus(dialog, 1, StatusText(info, 10, 20));
      if (DeleteImageFiles(dialog, info, info.list.end) < 1) SetStatus(dialog, 2, "   ");
      else SetStatus(dialog, 1, StatusText(info, 21, 22));
      return;
    case kListFolder: ChooseFolder(dialog, info, DBFOLDER_LIST); return;
    default: break;
  }
  if (id >= kRecent1 && id <= kRecent4) {
    ChooseFolder(dialog, info, id - kRecent1);
  } else if (id >= kListFolderCommand && id < kListFolderCommand + kListFolderNames) {
    SaveListFolder(info, info.listFolderNames[id - kListFolderCommand]);
    plat::CopyText932(info.dataFolders[0], kTextSize, info.listFolder);
    ShowFolder(dialog, info);
    Rebuild(dialog, info);
  }
}

// The file list is a modeless dialog over the instance it was made for (looked up as a live
// handle at every message): its controls are made and laid out at init and it follows its size.
const winskel::DialogClass<DBaseInfo> kFileListDialog{
    .init =
        [](HWND dialog, DBaseInfo& info) {
          info.window = dialog;
          CreateControls(dialog, info);
          SetCurrentFolder(info);
          RECT rc;
          GetClientRect(dialog, &rc);
          Layout(dialog, info, rc.right, rc.bottom);
          ShowFolder(dialog, info);
          Rebuild(dialog, info);
          PaneUtilPlaceDialogOver(dialog, GetParent(dialog));
        },
    .command = [](HWND dialog, DBaseInfo& info, int id, int code) -> INT_PTR {
      OnCommand(dialog, info, id, code);
      return FALSE;
    },
    .message = [](HWND dialog, DBaseInfo& info, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
      if (msg == WM_SIZE) {
        if (info.patientPane) Layout(dialog, info, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return FALSE;
      }
      if (msg != WM_DESTROY) return FALSE;
      // The instance forgets the window, so that the next show makes a new one.
      CloseNotice(info);
      if (info.window == dialog) info.window = nullptr;
      info.patientPane = nullptr;
      info.shown = 0;
      return TRUE;
    },
    .lookup = InfoOf,
};

INT_PTR CALLBACK FileListDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The close box destroys the window even when its instance has gone before it.
  if (msg == WM_CLOSE) return DestroyWindow(dialog), TRUE;
  return winskel::DialogDispatch(kFileListDialog, dialog, msg, wParam, lParam);
}

HWND CreateFileListWindow(DBaseInfo& info, HWND parent) {
  if (info.window && IsWindow(info.window)) return info.window;
  plat::InitOpenFileNameDefaults(FileDialog(), parent, 0);
  BuildColumnTable(info);
  HWND dialog = CreateDialogParamA(g_module, info.language ? "DBASEWINDOW_JP" : "DBASEWINDOW_EG", parent, FileListDlgProc,
                                   reinterpret_cast<LPARAM>(info.self));
  if (!dialog) return nullptr;
  info.window = dialog;
  if (info.iniPath[0]) {
    Placement saved = LoadSettings(info);
    Place(dialog, saved);
    SetCurrentFolder(info);
    ShowFolder(dialog, info);
  }
  return dialog;
}

const FileListWindowApi kWindow = {
    [](DBaseInfo& info, HWND parent) { return CreateFileListWindow(info, parent); },
    [](HWND w) { return w && IsWindow(w) != FALSE; },
    [](HWND w) {
      ShowWindow(w, SW_SHOW);
      SetForegroundWindow(w);
    },
    [](HWND w) {
      if (DBaseInfo* info = InfoOf(w)) SavePlacementOf(*info, w);
      ShowWindow(w, SW_HIDE);
    },
    [](HWND w) { PostMessageA(w, WM_COMMAND, kRebuild, 0); },
};

// ---- the rename dialog ------------------------------------------------------------------

struct RenameState {
  char* name;
};

INT_PTR CALLBACK RenameDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* s = reinterpret_cast<RenameState*>(lParam);
    SetDlgItemTextA(dialog, 2220, s->name);
    SendDlgItemMessageA(dialog, 2220, EM_LIMITTEXT, 32, 0);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  auto* s = reinterpret_cast<RenameState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (LOWORD(wParam) == IDOK && s) {
    char text[33] = {};
    GetDlgItemTextA(dialog, 2220, text, sizeof text);
    plat::CopyText932(s->name, 33, CleanNewName(text).c_str());
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 2);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

HINSTANCE Module() { return g_module; }
void SetModule(HINSTANCE module) { g_module = module; }

const FileListWindowApi* ProductFileListWindowApi() { return &kWindow; }

int ShowRenameDialog(HWND dialog, const DBaseInfo& info, char* name) {
  RenameState s{name};
  INT_PTR r = DialogBoxParamA(g_module, info.language ? "RENAMESETUP_JP" : "RENAMESETUP_EG", dialog, RenameDlgProc,
                              reinterpret_cast<LPARAM>(&s));
  return r == 1 ? 1 : 2;
}

}  // namespace archivist

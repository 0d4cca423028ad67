// The header row (date, file name, subject), the drop-down statics of the bottom row, the open
// mode on the status bar, the Full button, the window title, the page-length list and the manual.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "app/somnara/commands.h"
#include "app/somnara/mainwindow/headertext.h"
#include "app/somnara/mainwindow/layout.h"
#include "app/somnara/mainwindow/panels.h"
#include "platform/file.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

void PageTimeListFill(PlateRecord* rec) {
  if (!rec->pageCombo) return;
  SendMessageA(rec->pageCombo, CB_RESETCONTENT, 0, 0);
  const PageTimeRow* rows;
  const size_t n = PageTimeRows(rec->s.layoutType, rec->fullView, &rows);
  for (size_t i = 0; i < n; ++i) {
    SendMessageA(rec->pageCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i].text));
    if (rows[i].seconds == rec->pageLength) SendMessageA(rec->pageCombo, CB_SETCURSEL, i, 0);
  }
}

void PlateShowHeader(HWND w, PlateRecord* rec) {
  SetFocus(w);
  SetWindowTextA(GetDlgItem(w, IDC_PAGELENGTH), PageTimeText(rec->s.layoutType, rec->fullView, rec->pageLength));
  size_t mags = 0;
  const MagEntry* mag = MagnificationTable(&mags);
  const char* magText = "";
  for (size_t i = 0; i < mags; ++i)
    if (mag[i].numerator == rec->s.mag1 && mag[i].denominator == rec->s.mag2) magText = mag[i].text;
  SetWindowTextA(GetDlgItem(w, IDC_MAGNIFY), magText);
  StatusShowMessage(w, kStatusOpenMode, OpenModeText(rec->openMode));
  if (HWND full = GetDlgItem(w, IDC_FULL)) {
    SendMessageA(full, BM_SETCHECK, rec->fullView ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(full, !(rec->s.minFullViewSw && rec->smallWindow));
  }
  if (rec->openMode != 0) {
    char text[kPathText];
    HeaderDateText(rec->startYear, rec->startMonth, rec->startDay, text, sizeof text);
    SetWindowTextA(GetDlgItem(w, IDC_HEADER_DATE), text);
    HeaderNameText(rec->firstName, rec->s.privateMask != 0, text, sizeof text);
    SetWindowTextA(GetDlgItem(w, IDC_HEADER_NAME), text);
    if (HeaderFileText(rec->dataFile, text, sizeof text)) SetWindowTextA(GetDlgItem(w, IDC_RECORDNAME), text);
    EnableWindow(GetDlgItem(w, IDC_SIDETAB_MONTAGE), TRUE);
    EnableWindow(GetDlgItem(w, IDC_SIDETAB_EVENTS), rec->eventChannels > 0);
    return;
  }
  SetWindowTextA(GetDlgItem(w, IDC_RECORDNAME), "");
  SetWindowTextA(GetDlgItem(w, IDC_HEADER_DATE), "");
  SetWindowTextA(GetDlgItem(w, IDC_HEADER_NAME), "");
  char title[sizeof rec->s.viewTitle + 32];
  WindowTitleText(rec->s.viewerType, rec->s.reader, rec->s.viewTitle, title, sizeof title);
  SetWindowTextA(w, title);
  EnableWindow(GetDlgItem(w, IDC_SIDETAB_MONTAGE), FALSE);
  EnableWindow(GetDlgItem(w, IDC_SIDETAB_EVENTS), FALSE);
}

void HelpOpen(HWND owner, uint32_t context) {
  const FolderPaths& p = TheViewer().paths;
  if (std::strlen(p.manual) >= 4) {
    ShellExecuteA(owner, nullptr, p.manual, nullptr, nullptr, SW_SHOWDEFAULT);
    return;
  }
  // There is no help program under Wine (and none on newer Windows): a help file that is
  // missing, or that no program opens, is reported instead of failing silently.
  HWND main = TheViewer().mainWindow;
  if (!plat::FileExists(p.help) ||
      !WinHelpA(owner, p.help, context ? HELP_CONTEXT : HELP_CONTENTS, context)) {
    if (main) StatusShowString(main, kStatusError, IDS_NOHELP_JP, IDS_NOHELP_EG);
  }
}

}  // namespace somnara

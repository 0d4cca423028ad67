// The side panel (subject panel, montage table, events panel, A plug-in windows) and the
// analysis area (B plug-in windows), switched by their tab buttons.
#include <windows.h>

#include <cstdio>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/panels/subjectpanel.h"
#include "platform/winskel/dialogskel.h"
#include "plugin.h"
#include "recordhub.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

constexpr UINT kPanelRefresh = WM_USER + 101;
constexpr COLORREF kFace = 0xF0C8A0, kPressed = 0x00FFFF;

// The events panel gets its controls with its own code; until then the dialog answers its
// refresh and nothing else.
const winskel::DialogClass<winskel::NoState> kPanelDialog{
    .close = winskel::LeaveCloseToDialogManager<winskel::NoState>,
    .message = [](HWND dialog, winskel::NoState&, UINT msg, WPARAM, LPARAM) -> INT_PTR {
      if (msg != kPanelRefresh) return FALSE;
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    },
};
INT_PTR CALLBACK PanelDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::DialogDispatch(kPanelDialog, dialog, msg, wp, lp);
}

// Templates by font size: 0, 1, and one for 2 and 3.
int TemplateSize(int16_t fontSize) { return fontSize <= 0 ? 0 : fontSize == 1 ? 1 : 2; }

HWND MakeDialog(HWND w, const char* name, DLGPROC proc = PanelDialogProc) {
  return CreateDialogParamA(TheViewer().instance, name, w, proc, 0);
}

HWND MakeMontageTable(HWND w, PlateRecord* rec) {
  HWND t = CreateWindowExA(0, RECORDHUB_TABLE_CLASS, "PSG Montage", 0x50000201, 1, 1, 300, 500, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSideTable)), TheViewer().instance, nullptr);
  if (!t) return nullptr;
  SendMessageA(t, CHTBLM_ATTACH, reinterpret_cast<WPARAM>(rec->hub), reinterpret_cast<LPARAM>(w));
  const int f = rec->s.fontSize >= 0 && rec->s.fontSize < kFontSizes ? rec->s.fontSize : 1;
  SendMessageA(t, WM_SETFONT, reinterpret_cast<WPARAM>(rec->minchoFonts[f]), TRUE);
  return t;
}

// The panel window for indexes 0 to 2; nullptr when it cannot be made.
HWND MakePanel(HWND w, PlateRecord* rec, int32_t index) {
  if (rec->s.fontSize < 0 || rec->s.fontSize >= kFontSizes) return nullptr;  // no template
  char name[32];
  const int size = TemplateSize(rec->s.fontSize);
  switch (index) {
    case 0:
      std::snprintf(name, sizeof name, "PATIENTSETUP_%s%i", TheViewer().language ? "JP" : "EG", size);
      return MakeDialog(w, name, SubjectPanelDlgProc);
    case 1: return MakeMontageTable(w, rec);
    case 2:
      if (rec->eventFileState == 0) return MakeDialog(w, "EVENTMAKEDLG_JP", EventMakerDlgProc);
      if (rec->eventFileState == 1 || rec->eventFileState == 2) {
        std::snprintf(name, sizeof name, "EVENTLOGSETUP_JP%i", size);
        return EventLogPanelCreate(w, rec, name);
      }
      return nullptr;
  }
  return nullptr;
}

void CheckTab(HWND w, int id, bool on) {
  if (HWND tab = GetDlgItem(w, id)) SendMessageA(tab, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Relayout(HWND w, PlateRecord* rec) {
  RECT cr{};
  GetClientRect(w, &cr);
  PlateLayout(w, rec, cr.right, cr.bottom);
}

HWND TabWindow(const PanelTab* tabs, int16_t count, int32_t i) {
  return i >= 0 && i < count && i < kPanelTabs ? tabs[i].window : nullptr;
}

}  // namespace

HWND SidePanelWindow(const PlateRecord* rec) {
  if (rec->sidePanel >= 0 && rec->sidePanel <= 2) return rec->sidePanelWindow;
  return TabWindow(rec->aTabs, rec->aTabCount, rec->sidePanel - 3);
}

HWND AnalysisWindow(const PlateRecord* rec) { return TabWindow(rec->bTabs, rec->bTabCount, rec->analysisPanel); }

void SidePanelSelect(HWND w, PlateRecord* rec, int32_t index) {
  Viewer& v = TheViewer();
  const int32_t old = rec->sidePanel;
  if (old >= 0 && old <= 8) {
    CheckTab(w, IDC_SIDETAB_FIRST + old, false);
    if (old <= 2) {
      if (rec->sidePanelWindow) {
        if (v.currentPanel == rec->sidePanelWindow) v.currentPanel = nullptr;
        DestroyWindow(rec->sidePanelWindow);
        rec->sidePanelWindow = nullptr;
      }
    } else if (HWND a = TabWindow(rec->aTabs, rec->aTabCount, old - 3)) {
      ShowWindow(a, SW_HIDE);
    }
  }
  rec->sidePanel = index < 0 || index != old ? (index < 0 ? -1 : index) : -1;
  if (rec->sidePanel > 8) rec->sidePanel = -1;
  if (rec->sidePanel >= 0) {
    v.currentPanel = nullptr;
    CheckTab(w, IDC_SIDETAB_FIRST + rec->sidePanel, true);
    if (rec->sidePanel <= 2) {
      rec->sidePanelWindow = MakePanel(w, rec, rec->sidePanel);
      v.currentPanel = rec->sidePanelWindow;
    } else if (HWND a = TabWindow(rec->aTabs, rec->aTabCount, rec->sidePanel - 3)) {
      ShowWindow(a, SW_SHOW);
    }
  }
  Relayout(w, rec);
  if (rec->sidePanel >= 0) SidePanelRefresh(w, rec, 0);
}

LRESULT SidePanelRefresh(HWND, PlateRecord* rec, WPARAM kind) {
  switch (rec->sidePanel) {
    case 0:
    case 2: return rec->sidePanelWindow ? SendMessageA(rec->sidePanelWindow, kPanelRefresh, 0, 0) : 0;
    case 1: return rec->sidePanelWindow ? SendMessageA(rec->sidePanelWindow, CHTBLM_REFRESH, kind, 0) : 0;
    default: break;
  }
  if (HWND a = SidePanelWindow(rec)) return SendMessageA(a, OPTM_REFRESH, kind, 0);
  return 0;
}

void AnalysisPanelSelect(HWND w, PlateRecord* rec, int32_t index) {
  if (rec->analysisPanel >= 0) {
    CheckTab(w, IDC_ANALYSISTAB_FIRST + rec->analysisPanel, false);
    if (HWND b = AnalysisWindow(rec)) ShowWindow(b, SW_HIDE);
  }
  rec->analysisPanel = index >= 0 && index < kPanelTabs ? index : -1;
  if (rec->analysisPanel >= 0) {
    CheckTab(w, IDC_ANALYSISTAB_FIRST + rec->analysisPanel, true);
    TheViewer().currentPanel = nullptr;
  }
  Relayout(w, rec);
  if (AnalysisWindow(rec)) AnalysisPanelRefresh(w, rec, 0);
}

LRESULT AnalysisPanelRefresh(HWND, PlateRecord* rec, WPARAM kind) {
  HWND b = AnalysisWindow(rec);
  return b ? SendMessageA(b, OPTM_REFRESH, kind, 0) : 0;
}

}  // namespace somnara

// The main window SOMNARAPLATE: creation builds the working state, the procedure routes each
// message, the command table routes each command, destruction writes the settings back and
// frees the library instances after the windows that borrow them.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <uxtheme.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "app/somnara/commands.h"
#include "app/somnara/export/exportsetup.h"
#include "app/somnara/mainwindow/layout.h"
#include "app/somnara/setup/optionsheet.h"
#include "app/somnara/link/linkglue.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/printing/printing.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/pluginhost/requestglue.h"
#include "app/somnara/setup/setupwindows.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/panels/subjectpanel.h"
#include "app/somnara/viewer.h"
#include "brainwatch.h"
#include "paneutil.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "resources/somnara/somnara_res.h"
#include "widgetry.h"

namespace somnara {

namespace {

// COLORREF holds blue in the high byte and red in the low one (0x00BBGGRR), so kFace 0xF0C8A0 is
// red A0, green C8, blue F0, a light blue, and kPressed 0x00FFFF is yellow rather than cyan.
constexpr COLORREF kFace = 0xF0C8A0, kPressed = 0x00FFFF, kGrey = 0xC0C0C0;
constexpr UINT_PTR kClockTimer = 800, kStatusClearTimer = 804;
constexpr int kStatusBar = IDC_STATUSBAR, kMonitor = IDC_MONITOR;

// Selects the colour messages MakeChild sends after creation. None sends nothing: the control
// keeps the look of its class, or the caller colours it, as CreateChildren does for the plug-in
// tabs.
enum class Colour : uint8_t { None, Button, ExitButton, FaceStatic };

// The children of the main window in their creation order.
struct ChildRow {
  // Becomes the control id, by which GetDlgItem finds the child in the layout, the font changes
  // and the teardown.
  uint16_t id;
  const char* cls;
  const char* english;
  const char* japanese;  // nullptr: the English text in both languages
  DWORD style;           // beside WS_CHILD | WS_VISIBLE
  Colour colour;
};

const ChildRow kChildren[] = {
    {IDC_HSPLITTER, WIDGETRY_HBORDER, "", nullptr, 0, Colour::None},
    {IDC_VSPLITTER, WIDGETRY_VBORDER, "", nullptr, 0, Colour::None},
    {IDC_FILTER, WIDGETRY_TEXTBTN, "Filter", nullptr, CWS_TOGGLE, Colour::Button},
    {IDC_EPOCH, WIDGETRY_STATIC, "000", nullptr, CWS_NOTIFY | CWS_CENTER | CWS_VCENTER | 0x0101, Colour::FaceStatic},
    {IDC_PAGECLOCK, WIDGETRY_STATIC, "00:00:00", nullptr, CWS_NOTIFY | CWS_CENTER | CWS_VCENTER | 0x0101, Colour::None},
    {IDC_CURSORTIME, WIDGETRY_STATIC, "---", nullptr, CWS_NOTIFY | CWS_CENTER | CWS_VCENTER | 0x0101, Colour::None},
    {IDC_PREV, WIDGETRY_BMAPBUTTON, "", nullptr, BMS_PUSH, Colour::None},
    {IDC_NEXT, WIDGETRY_BMAPBUTTON, "", nullptr, BMS_PUSH, Colour::None},
    {IDC_STOP, WIDGETRY_BMAPBUTTON, "", nullptr, BMS_PUSH, Colour::None},
    {IDC_RUN, WIDGETRY_BMAPBUTTON, "", nullptr, BMS_PUSH, Colour::None},
    {IDC_SCROLL, "SCROLLBAR", "", nullptr, SBS_HORZ, Colour::None},
    {IDC_FULL, WIDGETRY_TEXTBTN, "Full", nullptr, CWS_TOGGLE, Colour::Button},
    {IDC_MONTAGE_TOTAL, WIDGETRY_TEXTBTN, "Total", nullptr, CWS_PUSH, Colour::Button},
    {IDC_MONTAGE_EEG, WIDGETRY_TEXTBTN, "EEG", nullptr, CWS_PUSH, Colour::Button},
    {IDC_MONTAGE_RESP, WIDGETRY_TEXTBTN, "RESP", nullptr, CWS_PUSH, Colour::Button},
    {IDC_PAGELENGTH, WIDGETRY_STATIC, " 10sec ", nullptr, CWS_NOTIFY | CWS_CENTER | CWS_VCENTER | 0x0101, Colour::FaceStatic},
    {IDC_MAGNIFY, WIDGETRY_STATIC, "  1/1 ", nullptr, CWS_NOTIFY | CWS_CENTER | CWS_VCENTER | 0x0101, Colour::FaceStatic},
    {IDC_LIST, WIDGETRY_TEXTBTN, "List", "ﾘｽﾄ", CWS_TOGGLE, Colour::Button},
    {IDC_OPEN, WIDGETRY_TEXTBTN, "Open", "開く", CWS_PUSH, Colour::Button},
    {IDC_CLOSE, WIDGETRY_TEXTBTN, "Close", "閉じる", CWS_PUSH, Colour::Button},
    {IDC_RECORDNAME, WIDGETRY_STATIC, "", nullptr, CWS_LEFT | CWS_VCENTER | 0x0101, Colour::None},
    {IDC_HEADER_DATE, WIDGETRY_STATIC, "", nullptr, CWS_CENTER | CWS_VCENTER | 0x0101, Colour::None},
    {IDC_HEADER_NAME, WIDGETRY_STATIC, "", nullptr, CWS_LEFT | CWS_VCENTER | 0x0101, Colour::None},
    {IDC_EXIT, WIDGETRY_TEXTBTN, "Exit", "終了", CWS_PUSH, Colour::ExitButton},
};

// The side-panel tabs, created after the monitor.
const ChildRow kTabs[] = {
    {IDC_SIDETAB_FIRST, WIDGETRY_TEXTBTN, "Subject", "被検者情報", CWS_TOGGLE, Colour::Button},
    {IDC_SIDETAB_MONTAGE, WIDGETRY_TEXTBTN, "Montage", "ﾓﾝﾀｰｼﾞｭ", CWS_TOGGLE, Colour::Button},
    {IDC_SIDETAB_EVENTS, WIDGETRY_TEXTBTN, "Event Log", "ｲﾍﾞﾝﾄ ﾛｸﾞ", CWS_TOGGLE, Colour::Button},
};

// Pairs a page button with the ids of its two bitmaps. CreateChildren sends them once the buttons
// exist.
struct Bitmaps {
  uint16_t id, up, down;
};
const Bitmaps kPageButtons[] = {
    {IDC_PREV, IDB_PREV_UP, IDB_PREV_DOWN},
    {IDC_NEXT, IDB_NEXT_UP, IDB_NEXT_DOWN},
    {IDC_STOP, IDB_STOP_UP, IDB_STOP_DOWN},
    {IDC_RUN, IDB_RUN_UP, IDB_RUN_DOWN},
};

// Indexed by font size, where 0 belongs to CMD_FONT_LARGE and higher numbers are smaller: size 1
// gives Times New Roman of height 15 and weight 700. PlateOnCreate reads these tables and the one
// below up to kFontSizes, so a further size needs an entry in each.
const int kTimesHeights[] = {18, 15, 12, 10}, kTimesWeights[] = {700, 700, 400, 400};
const int kMinchoHeights[] = {18, 14, 12, 10};
const char kMincho[] = "ＭＳ 明朝";

HWND Child(HWND w, int id) { return GetDlgItem(w, id); }

// Returns nullptr when the window could not be made. Callers then go on without it, and later code
// tests what GetDlgItem returns. A row with no Japanese text, such as "Filter", shows its English
// text in both languages.
HWND MakeChild(HWND w, const ChildRow& c, bool japanese) {
  const char* text = japanese && c.japanese ? c.japanese : c.english;
  // Captions of the text buttons sit in the middle of the button.
  const DWORD align = std::strcmp(c.cls, WIDGETRY_TEXTBTN) == 0 ? CWS_CENTER | CWS_VCENTER : 0;
  // The 10 by 10 size is a placeholder, as PlateLayout gives the real rectangle later. For a child
  // window the menu argument carries the control id.
  HWND h = CreateWindowExA(0, c.cls, text, WS_CHILD | WS_VISIBLE | c.style | align, 0, 0, 10, 10, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), TheViewer().instance, nullptr);
  if (!h) return nullptr;
  switch (c.colour) {
    case Colour::Button:
      SendMessageA(h, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, kFace);
      SendMessageA(h, CBTN_SETFACECOLOR, CBTN_CS_PRESSED, kPressed);
      break;
    case Colour::ExitButton:
      SendMessageA(h, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, kGrey);
      SendMessageA(h, CBTN_SETFACECOLOR, CBTN_CS_PRESSED, kPressed);
      break;
    case Colour::FaceStatic: SendMessageA(h, CST_SETBKCOLOR, 0, kFace); break;
    case Colour::None: break;
  }
  return h;
}

// Opens the monitor and attaches it as the viewer's page window.
void CreateMonitor(HWND w, PlateRecord* rec) {
  // Without a monitor the main window still comes up; PlateOnDestroy and the WM_CHAR case look the
  // monitor up again and test for null.
  HWND m = CreateWindowExA(0, BRAINWATCH_CLASS, "EEG Monitor", WS_CHILD | WS_VISIBLE | 0x201, 1, 1, 300, 500, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMonitor)), TheViewer().instance, nullptr);
  if (!m) return;
  SendMessageA(m, BWM_ATTACH, reinterpret_cast<WPARAM>(w), kMonitor);
  // Packs the property into the low word and the index into the high word of wParam, so
  // set(BWP_COLOR, 5, x) addresses entry 5 of the colour property.
  auto set = [m](int property, int index, LPARAM value) {
    SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(property, index), value);
  };
  set(BWP_LANGUAGE, 0, TheViewer().language);
  set(BWP_P50, 0, 1);
  set(BWP_CURSORMODE, 0, 1);
  set(BWP_WAVEPOS, 0, rec->s.wavePosSw);
  set(BWP_ANNOTATIONS, 0, 0);
  set(BWP_P127, 0, 1);
  set(BWP_COLOR, 5, 0x00FF00);
  set(BWP_COLOR, 6, 0x10336F);
  set(BWP_COLOR, 7, 0x2879E6);
}

// Needs the settings read and the plug-ins loaded, since the monitor takes its wave position from
// the settings and the tabs come from the plug-in host. It also stores the two combo windows and
// the tab lists in the record, where the layout and font code read the tab counts.
void CreateChildren(HWND w, PlateRecord* rec) {
  const bool jp = TheViewer().language != 0;
  for (const ChildRow& c : kChildren) {
    HWND h = MakeChild(w, c, jp);
    // One control that fails to appear does not stop the others.
    if (!h) continue;
    if (c.id == IDC_PAGELENGTH) {
      WIDGETRYWNDPROC old = nullptr;
      rec->pageCombo = CreateCustomStaticCombo(TheViewer().instance, h, 11, &old);
      rec->pageComboProc = reinterpret_cast<void*>(old);
      PageTimeListFill(rec);
    } else if (c.id == IDC_SCROLL) {
      // Drawn as the system draws this program's controls (no manifest asks for themed ones):
      // a themed bar, as Wine draws it, reads the display settings from the registry for every
      // part of it at every page move.
      SetWindowTheme(h, L" ", L" ");
    } else if (c.id == IDC_MAGNIFY) {
      WIDGETRYWNDPROC old = nullptr;
      rec->magCombo = CreateCustomStaticCombo(TheViewer().instance, h, 15, &old);
      rec->magComboProc = reinterpret_cast<void*>(old);
      size_t n = 0;
      const MagEntry* mags = MagnificationTable(&n);
      // The test of magCombo sits in the loop condition, so a combo that could not be made
      // receives no entries.
      for (size_t i = 0; rec->magCombo && i < n; ++i)
        SendMessageA(rec->magCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mags[i].text));
    }
  }
  // Runs after the loop above because the bitmaps are sent to buttons that must already exist.
  for (const Bitmaps& b : kPageButtons) {
    HWND h = Child(w, b.id);
    if (!h) continue;
    SendMessageA(h, BMB_SETUPBITMAP, b.up, 0);
    SendMessageA(h, BMB_SETDOWNBITMAP, b.down, 1);
  }
  CreateMonitor(w, rec);
  for (const ChildRow& c : kTabs) MakeChild(w, c, jp);
  // One tab per configured slot: the label of a used slot, else "Option", grey and disabled.
  const PluginHost& plugins = rec->plugins.host;
  // Kind 0 walks the A slots and kind 1 the B slots. Slot numbers start at 1 and the tab lists at
  // 0, so n = 1 of kind 0 fills aTabs[0]. The host's counts must not exceed the lengths of those
  // lists.
  for (int kind = 0; kind < 2; ++kind) {
    for (int n = 1; n <= (kind ? plugins.bCount : plugins.aCount); ++n) {
      const int slot = kind ? SlotIndexB(n) : SlotIndexA(n);
      const char* caption = PluginTabCaption(&plugins, slot, jp);
      // The caption stands in both text fields because PluginTabCaption was already given the
      // language. The colour is None since it depends on whether the slot is used and is sent
      // below.
      ChildRow tab{static_cast<uint16_t>(SlotTabId(slot)), WIDGETRY_TEXTBTN, caption, caption, CWS_TOGGLE, Colour::None};
      PanelTab& entry = kind ? rec->bTabs[n - 1] : rec->aTabs[n - 1];
      std::snprintf(entry.label, sizeof entry.label, "%s", caption);
      // An unused slot gets a null window here, whatever its slot entry holds. The label and the
      // count are set before the tab is made, so the slot still counts when its button fails.
      entry.window = plugins.slots[slot].used ? static_cast<HWND>(plugins.slots[slot].window) : nullptr;
      (kind ? rec->bTabCount : rec->aTabCount) = static_cast<int16_t>(n);
      if (HWND h = MakeChild(w, tab, jp)) {
        const bool used = plugins.slots[slot].used != 0;
        SendMessageA(h, CBTN_SETFACECOLOR, CBTN_CS_NORMAL, used ? kFace : kGrey);
        SendMessageA(h, CBTN_SETFACECOLOR, CBTN_CS_PRESSED, kPressed);
        if (!used) EnableWindow(h, FALSE);
      }
    }
  }
  if (HWND stop = Child(w, IDC_STOP)) SendMessageA(stop, BMB_SETSTATE, 1, 1);
}

// Reading at creation and writing at destruction both go through here, so the settings return to
// the paths they came from.
SettingsPaths PathsForSettings() {
  const FolderPaths& p = TheViewer().paths;
  return SettingsPaths{p.ini, p.fnKeys, p.title};
}

// Builds the state in order of dependence: record, settings, fonts, the two library instances,
// status bar, plug-ins, then the children that use them. Returning -1 makes CreateWindowEx fail.
LRESULT PlateOnCreate(HWND w) {
  Viewer& v = TheViewer();
  v.mainWindow = w;
  auto* rec = new (std::nothrow) PlateRecord{};
  if (!rec) return -1;
  // Bound before anything can send to this window: PlateProc hands messages to DefWindowProcA as
  // long as no record is found, so a notification arriving earlier would be lost.
  BindState(w, rec);
  rec->window = w;
  // Comes before the rest because the viewer type, epoch length, channel count, folders and
  // plug-in counts used below are all taken from it.
  ReadSettings(&rec->s, PathsForSettings());
  v.viewerType = rec->s.viewerType;
  static const int kPanels[] = {IDD_START_MARLIX, IDD_START_KELDASCOPE, IDD_START_DROVALIS};
  // Types 0 to 2 index kPanels. Any other type shows no panel, and startupPanel is then tested
  // before the start-up command closes it.
  if (rec->s.viewerType >= 0 && rec->s.viewerType <= 2)
    v.startupPanel = PaneUtilModelessDialog(w, v.instance, kPanels[rec->s.viewerType]);
  rec->cursorMode = 1;
  rec->patterns = 8;
  // 0 is the first tab and -1 means no panel. PlateSetFontSize saves this value, deselects with -1
  // and selects it again, so the start-up command passes 0 to SidePanelSelect.
  rec->sidePanel = 0;
  rec->analysisPanel = 0;
  // Page and epoch start equal: an epochTime of 30 makes both 30. The page length can then change
  // alone, for instance through the full view or a layout switch.
  rec->epochLength = rec->pageLength = rec->s.epochTime;
  rec->view.positionChannel = -1;
  rec->view.pageSeconds = rec->pageLength;
  for (int i = 0; i < kFontSizes; ++i) {
    rec->timesFonts[i] = PaneUtilCreateFont(kTimesHeights[i], "Times New Roman", kTimesWeights[i], 0);
  }
  for (int i = 0; i < kFontSizes; ++i) rec->minchoFonts[i] = PaneUtilCreateFont(kMinchoHeights[i], kMincho, 400, 0);
  rec->hub = RECORDHUBCreateInfo(v.paths.hubBase);
  // From here the hub's notifications come to PlateProc as VWM_HUBNOTIFY, with the code in the
  // high word of wParam.
  RECORDHUBSetMsgWnd(rec->hub, w, VWM_HUBNOTIFY);
  RECORDHUBSetInfo(rec->hub, RHINFO_CHANNEL_SLOTS, 0, rec->s.maxCh);
  RECORDHUBSetInfo(rec->hub, RHINFO_LANGUAGE, 0, v.language);
  RECORDHUBSetInfo(rec->hub, RHINFO_EPOCH_SECONDS, 0, rec->epochLength);
  // Must be repeated whenever pageLength changes; ApplyPageLength in placement.cpp does so for the
  // full view and the layout switch.
  RECORDHUBSetInfo(rec->hub, RHINFO_PAGE_SECONDS, 0, rec->pageLength);
  RECORDHUBSetInfo(rec->hub, RHINFO_DEFAULT_MAINS, 0, rec->s.defaultHumFreq);
  rec->db = ARCHIVISTCreateInfo(v.paths.dbInfo);
  ARCHIVISTSetMsgWnd(rec->db, w, VWM_DBNOTIFY);
  ARCHIVISTSetInfo(rec->db, DBI_LANGUAGE, 0, v.language);
  ARCHIVISTSetInfo(rec->db, DBI_OPENMODE, 0, 0);
  ARCHIVISTSetInfo(rec->db, DBI_READONLY, 0, rec->s.reader);
  // Tests bit 0 alone: an optLoadFile of 1 or 3 sets the file types, 0 or 2 leaves them as they
  // are.
  if (rec->s.optLoadFile & 1) ARCHIVISTSetInfo(rec->db, DBI_FILETYPES, 0, 3);
  ARCHIVISTSetInfo(rec->db, DBI_FOLDER, 0, rec->s.selTmpPath);
  // The library's folder numbers start at 1 and listPath at 0, so listPath[0] is folder 1.
  // PlateOnDestroy reads them back with the same shift.
  for (int16_t i = 0; i < kListPaths; ++i)
    ARCHIVISTSetTextInfo(rec->db, DBT_DATAFOLDER, static_cast<int16_t>(i + 1), rec->s.listPath[i]);
  ARCHIVISTSetTextInfo(rec->db, DBT_FILEPATH, 0, rec->s.copyPath);
  plat::InitOpenFileNameDefaults(ViewerDialogRecord(), w, 0);
  // PlateLayout subtracts nothing for a missing bar, because StatusHeight then returns 0.
  StatusBarCreate(w);
  // These row heights are provisional. PlateSetFontSize replaces both with RowHeightForFontSize
  // when the start-up command runs.
  rec->topRow = 2 * static_cast<int>(PaneUtilSharedFont(PANEFONT_HEIGHT, 14));
  rec->bottomRow = static_cast<int>(PaneUtilSharedFont(PANEFONT_HEIGHT, 0)) + 8;
  // The plug-ins are loaded before their tabs are made.
  PluginsLoad(&rec->plugins, w, v.instance, v.programFolder, v.paths.ini, v.language, rec->s.trendOptionN,
              rec->s.analyOptionN);
  INKPRESSStart(v.paths.ini);
  EventMediaStart(w, rec);
  CreateChildren(w, rec);
  PlateShowHeader(w, rec);
  SetTimer(w, kClockTimer, 1000, nullptr);
  // Posted with or without a start-up panel: an edition without one still opens the recording
  // of the command line.
  PostMessageA(w, WM_COMMAND, CMD_STARTUP_DONE, 0);
  // The command posted above waits in the queue until the message loop runs, so the first font and
  // layout pass meets a window whose creation is complete.
  return 0;
}

// The plug-in windows and the side panel (the montage table holds the RECORDHUB instance)
// borrow the library instances: they go before the instances are deleted.
void DestroyBorrowers(PlateRecord* rec) {
  PluginsDestroyWindows(&rec->plugins);
  if (rec->sidePanelWindow && IsWindow(rec->sidePanelWindow)) DestroyWindow(rec->sidePanelWindow);
  // Compared before the handle is cleared on the next line; the other way round, the viewer would
  // keep a handle to a destroyed panel.
  if (TheViewer().currentPanel == rec->sidePanelWindow) TheViewer().currentPanel = nullptr;
  rec->sidePanelWindow = nullptr;
}

// The order matters: close the recording, collect settings from the monitor and the archive while
// both exist, destroy the borrowers, drop the fonts, free the instances, write the settings, and
// unbind and delete the record last.
void PlateOnDestroy(HWND w, PlateRecord* rec) {
  KillTimer(w, kClockTimer);
  // Every way out passes here (the close box and Exit through the default WM_CLOSE, or a plain
  // DestroyWindow): the plug-ins are told before their windows go, the recording closed before
  // the hub is freed.
  ViewCloseRecord(w, rec);
  PageStopTimers(w, rec);
  // WM_DESTROY reaches the parent before its children are destroyed, so the monitor can still
  // answer here.
  if (HWND m = Child(w, kMonitor)) {
    rec->s.showFixScale = static_cast<int16_t>(SendMessageA(m, BWM_GETPROPERTY, BWP_SHOWFIXSCALE, 0));
    rec->s.fixScaleTime = static_cast<int32_t>(SendMessageA(m, BWM_GETPROPERTY, BWP_FIXSCALETIME, 0));
    rec->s.fixScaleAmp = static_cast<int32_t>(SendMessageA(m, BWM_GETPROPERTY, BWP_FIXSCALEAMP, 0));
  }
  // The folders the user may have changed live in the archive instance. They are copied back now,
  // since it is deleted further down, before the settings are written.
  if (rec->db) {
    rec->s.selTmpPath = ARCHIVISTGetInfo(rec->db, DBI_FOLDER, 0);
    char text[ARCHIVIST_TEXT_SIZE];
    for (int16_t i = 0; i < kListPaths; ++i) {
      ARCHIVISTGetTextInfo(rec->db, DBT_DATAFOLDER, static_cast<int16_t>(i + 1), text);
      plat::CopyText932(rec->s.listPath[i], kPathText, text);
    }
    ARCHIVISTGetTextInfo(rec->db, DBT_FILEPATH, 0, text);
    plat::CopyText932(rec->s.copyPath, kPathText, text);
  }
  EventMediaStop(w, rec);
  DestroyBorrowers(rec);
  // The monitor and the other children go with the main window; their fonts are ours.
  for (int id = 1000; id < 2100; ++id)
    if (HWND c = Child(w, id)) SendMessageA(c, WM_SETFONT, 0, FALSE);
  // Deleted after the loop above has taken the fonts from the direct children with ids 1000 to
  // 2099; a control must not draw with a deleted font.
  for (HFONT& f : rec->timesFonts) { if (f) DeleteObject(f); f = nullptr; }
  for (HFONT& f : rec->minchoFonts) { if (f) DeleteObject(f); f = nullptr; }
  if (rec->hub) {
    // Has to precede the delete on the next line, which ends the instance being saved.
    RECORDHUBSaveBaseInfo(rec->hub, nullptr);
    RECORDHUBDeleteInfo(rec->hub);
    rec->hub = nullptr;
  }
  if (rec->db) {
    ARCHIVISTDeleteInfo(rec->db);
    rec->db = nullptr;
  }
  // The working lengths move into the settings at the last moment, so WriteSettings stores the
  // values in force at closing.
  rec->s.pageTime = rec->pageLength;
  rec->s.epochTime = rec->epochLength;
  WriteSettings(rec->s, PathsForSettings());
  WinHelpA(w, TheViewer().paths.help, HELP_QUIT, 0);
  PaneUtilExit(w, TheViewer().paths.ini);
  // The children are destroyed after this handler returns and may still send messages. With the
  // record unbound first, PlateProc finds none and passes them to DefWindowProcA instead of using
  // freed memory.
  BindState(w, nullptr);
  delete rec;
  TheViewer().mainWindow = nullptr;
  TheViewer().startupPanel = nullptr;
  PostQuitMessage(0);
}

// Opens a recording of a path (the start-up path, a second start's, the file list's choice).
void PlateOpenRecording(HWND w, PlateRecord* rec, const char* path) {
  // Ends quietly on an empty choice, so callers need not test the path themselves.
  if (!path || !path[0]) return;
  ViewOpenAndReport(w, rec, path);
}

// Reacts to four event codes and ignores the rest. Adding, changing or deleting an event also
// reloads the page; relabelling only informs side panel 2.
void PlateOnHubNotify(HWND w, PlateRecord* rec, int code) {
  if (code != RHN_EVENTS_RELABELLED && code != RHN_EVENT_ADDED && code != RHN_EVENT_CHANGED && code != RHN_EVENT_DELETED)
    return;
  if (rec->sidePanel == 2 && rec->sidePanelWindow) SendMessageA(rec->sidePanelWindow, WM_USER + 102, 0, 0);
  // Setting a timer that is already running restarts it, so several edits within pageRequestTime
  // milliseconds lead to one timer message after the last of them.
  if (code != RHN_EVENTS_RELABELLED && RECORDHUBPageControl(rec->hub, RHPAGE_RELOAD))
    SetTimer(w, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
}

// Keeps the List button in step with the archive's window, however that window was shown or
// hidden, and opens the recording chosen in it.
void PlateOnDbNotify(HWND w, PlateRecord* rec, int code) {
  if (code == DBWN_SHOWN) {
    CheckDlgButton(w, IDC_LIST, BST_CHECKED);
  } else if (code == DBWN_HIDDEN) {
    SetForegroundWindow(w);
    CheckDlgButton(w, IDC_LIST, BST_UNCHECKED);
  } else if (code == DBWN_OPENFILE) {
    char path[ARCHIVIST_TEXT_SIZE];
    ARCHIVISTGetTextInfo(rec->db, DBT_SELECTED, 0, path);
    PlateOpenRecording(w, rec, path);
  }
}

// Three stages: a plug-in request is answered and ends here, then RecordingCommand may take the
// command, and what remains goes through the command table.
void PlateOnCommand(HWND w, PlateRecord* rec, int id, int code, HWND from) {
  const CommandRow* row = FindCommand(static_cast<uint16_t>(id));
  // A plug-in's request may carry any code: it never reaches the viewer's own commands.
  if (row && row->action == Action::PluginRequest) {
    PlateOnPluginRequest(w, rec, id, code, from);
    return;
  }
  // Asked before the test for a missing row, so it also sees ids the table does not know.
  if (RecordingCommand(w, rec, id, code, from)) return;
  if (!row) return;
  Viewer& v = TheViewer();
  switch (row->action) {
    case Action::StartupDone:
      // The first complete pass over the window: it sets the fonts, row heights, layout and panels
      // for the saved size.
      PlateSetFontSize(w, rec, rec->s.fontSize);
      if (v.startupPanel) {
        Sleep(800);  // the start-up panel stays up a moment after the window is complete
        SendMessageA(v.startupPanel, WM_CLOSE, 0, 0);
        v.startupPanel = nullptr;
      }
      // Four characters or fewer count as no path: "a.dt" is ignored, "a.dat" is opened. Posting
      // lets this command finish first.
      if (std::strlen(v.startupPath) > 4) PostMessageA(w, WM_COMMAND, CMD_OPEN_STARTUP_PATH, 0);
      break;
    case Action::OpenStartupPath: PlateOpenRecording(w, rec, v.startupPath); break;
    case Action::FileList: {
      // The button is set from the returned state rather than from its own toggle, so it stays
      // right if the window did not open.
      int32_t shown = ARCHIVISTOpenDBaseWindow(rec->db, DBCMD_TOGGLE, w, 0);
      CheckDlgButton(w, IDC_LIST, shown == 1 ? BST_CHECKED : BST_UNCHECKED);
      break;
    }
    case Action::Exit:
      ARCHIVISTOpenDBaseWindow(rec->db, DBCMD_HIDE, w, 0);
      // Posted so that this handler has returned before the window and its record go. PlateProc
      // has no case for WM_CLOSE, so DefWindowProcA destroys the window.
      PostMessageA(w, WM_CLOSE, 0, 0);
      break;
    case Action::Help:
      // GetKeyState returns a negative value while the key is down, so Help with Shift held turns
      // to the debug switch.
      if (GetKeyState(VK_SHIFT) < 0) PaneUtilDebugSwitch(1);
      else HelpOpen(w, 0);
      break;
    case Action::About: {
      static const int kAbout[] = {IDD_ABOUT_MARLIX, IDD_ABOUT_KELDASCOPE, IDD_ABOUT_DROVALIS};
      if (rec->s.viewerType >= 0 && rec->s.viewerType <= 2) PaneUtilAboutBox(w, v.instance, kAbout[rec->s.viewerType]);
      break;
    }
    // The command ids run in step with the sizes: CMD_FONT_LARGE + 2 selects size 2.
    case Action::FontSize: PlateSetFontSize(w, rec, id - CMD_FONT_LARGE); break;
    case Action::Splitter:
      // Other notifications of the bar are ignored, so the layout changes when the bar is released
      // at its new place.
      if (code == CBDN_DROPPED) PlateSplitterDrop(w, rec, id);
      break;
    // Layout, side panels and analysis area
    case Action::SideTab: SidePanelSelect(w, rec, id - IDC_SIDETAB_FIRST); break;
    case Action::AnalysisTab: AnalysisPanelSelect(w, rec, id - IDC_ANALYSISTAB_FIRST); break;
    case Action::FullView: PlateToggleFullView(w, rec); break;
    // The distance from CMD_STACK is the layout type, so CMD_STACK + 1 selects layout 1.
    case Action::LayoutSwitch: PlateSwitchLayout(w, rec, static_cast<int16_t>(id - CMD_STACK)); break;
    case Action::Monitor:
    case Action::Recording: break;  // RecordingCommand has run them
    case Action::SetupDialog: SetupDialogCommand(w, rec, id); break;
    case Action::Setup: SetupWindowCommand(w, rec, id); break;
    case Action::SubjectSaved:
      // The subject data were saved (the subject panel's Update File, the export dialogs): the
      // header shows them and the plug-ins get them.
      PlateShowHeader(w, rec);
      PluginBroadcastPatientTexts(w);
      break;
    case Action::AVClosed: EventMediaCommand(w, rec, id); break;
    case Action::PluginRequest: break;  // answered above
    case Action::KeyCommand: {
      // Keypad digits score in the plug-ins; the capturing plug-in alone hears them when one
      // has asked for the keys.
      int32_t kind = 0, n = 0;
      if (KeyCommandOf(static_cast<uint16_t>(id), &kind, &n)) PluginBroadcastKey(w, kind, n);
      break;
    }
    case Action::Print: PrintCommand(w, rec, id); break;
    case Action::Video: PluginBroadcastVideo(&rec->plugins.host); break;
    case Action::EventSetup: EventSetupRun(w, rec); break;
    case Action::Export: ExportCommand(w, rec, id); break;
    case Action::None: break;
  }
}

// The rules cover every item of the menu bar, whichever of its popups drops down.
void PlateOnInitMenu(HWND w, PlateRecord* rec) {
  HMENU menu = GetMenu(w);
  MenuInputs in{};
  in.recordingOpen = rec->openMode != 0;
  in.reader = rec->s.reader;
  // The hub is asked for its event types only while a recording is open; otherwise the count is 0.
  in.eventTypeCount = in.recordingOpen ? RECORDHUBGetInfo(rec->hub, RHINFO_EVENT_TYPE_COUNT, 0) : 0;
  in.epochOffset = rec->epochOffset;
  in.videoFlag = rec->videoFlag;
  in.layoutType = rec->s.layoutType;
  in.fullView = rec->fullView;
  in.intervalTime = rec->s.intervalTime;
  in.fontSize = rec->s.fontSize;
  MenuItemState states[128];
  size_t n = MenuStatesNow(in, states, 128);
  // The second bound keeps the loop inside the array even if the returned count exceeds 128.
  for (size_t i = 0; i < n && i < 128; ++i) {
    EnableMenuItem(menu, states[i].id, MF_BYCOMMAND | (states[i].enabled ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(menu, states[i].id, MF_BYCOMMAND | (states[i].checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

// A second start hands its recording path over; over-long or unterminated texts are refused.
LRESULT PlateOnCopyData(HWND w, const COPYDATASTRUCT* cd) {
  // cbData counts the terminating zero: a path of 8 characters arrives as 9 bytes. Zero is refused
  // here because the next test reads the byte at cbData - 1.
  if (!cd || cd->dwData != kCopyDataStartupPath || !cd->lpData || cd->cbData == 0 || cd->cbData > kStartupPathSize)
    return FALSE;
  const char* text = static_cast<const char*>(cd->lpData);
  if (text[cd->cbData - 1] != 0) return FALSE;
  // The sender's memory is valid only during this message, so the path is copied before the open
  // command is posted. Posting also lets the sender go on without waiting for the recording to
  // open.
  std::memcpy(TheViewer().startupPath, text, cd->cbData);
  PostMessageA(w, WM_COMMAND, CMD_OPEN_STARTUP_PATH, 0);
  return TRUE;
}

void PlateOnTimer(HWND w, PlateRecord* rec, UINT_PTR id) {
  // The recording's timers come first; the clock and the status line get what it does not claim.
  if (RecordingTimer(w, rec, id)) return;
  if (id == kClockTimer) {
    StatusOnClock(w);
  } else if (id == kStatusClearTimer) {
    StatusOnClearTimer(w, rec);
  }
}

// WM_CREATE is handled ahead of the record lookup because it makes the record. Messages before it,
// and those after PlateOnDestroy has unbound it, take the default path.
LRESULT PlateProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) return PlateOnCreate(w);
  PlateRecord* rec = StateOf<PlateRecord>(w);
  if (!rec) return DefWindowProcA(w, msg, wp, lp);
  if (IsLinkMessage(msg)) return PlateOnLinkMessage(w, rec, msg, wp, lp);
  switch (msg) {
    case WM_DESTROY: PlateOnDestroy(w, rec); return 0;
    case WM_SIZE: PlateOnSize(w, rec, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the window's system menu, which has none of the viewer's items.
      if (!HIWORD(lp)) PlateOnInitMenu(w, rec);
      return 0;
    case WM_TIMER: PlateOnTimer(w, rec, wp); return 0;
    case WM_HSCROLL:
      // The position is 16 bits wide and read as signed, so 0xFFFF arrives as -1.
      if (reinterpret_cast<HWND>(lp) == GetDlgItem(w, kScrollBarId))
        RecordingScroll(w, rec, LOWORD(wp), static_cast<int16_t>(HIWORD(wp)));
      return 0;
    case WM_COMMAND: PlateOnCommand(w, rec, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)); return 0;
    case WM_CHAR:
      // Characters typed while the main window has the focus go on to the monitor. The cast
      // sign-extends the byte, so 0x83 is posted as -125 and not as 131.
      if (HWND m = GetDlgItem(w, kMonitor))
        PostMessageA(m, WM_CHAR, static_cast<WPARAM>(static_cast<signed char>(wp & 0xFF)), LOWORD(lp));
      return 0;
    case WM_COPYDATA: return PlateOnCopyData(w, reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case VWM_HUBNOTIFY: PlateOnHubNotify(w, rec, HIWORD(wp)); return 0;
    case VWM_DBNOTIFY: PlateOnDbNotify(w, rec, HIWORD(wp)); return 0;
    case VWM_PRINTPAGE: return PlateOnPrintPage(w, rec, reinterpret_cast<HDC>(wp), reinterpret_cast<HINKJOB>(lp));
    case VWM_IDLE: return 0;
    // wParam carries the output device handle in both wave messages; the last argument tells a
    // finished buffer (0) from a closed device (1).
    case MM_WOM_DONE: SoundDeviceReport(w, reinterpret_cast<HWAVEOUT>(wp), 0); return 0;
    case MM_WOM_CLOSE: SoundDeviceReport(w, reinterpret_cast<HWAVEOUT>(wp), 1); return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// The main window on the window skeleton: the record in long 0 (made at WM_CREATE, freed at
// WM_DESTROY by the viewer's own rows, cleared by the skeleton at WM_NCDESTROY so that a late
// message finds no freed record).
const winskel::WindowClass kPlate{.fallback = PlateProc};

}  // namespace

LRESULT CALLBACK PlateWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kPlate, w, msg, wp, lp); }

}  // namespace somnara

// The viewer program: process-wide values, the main record and the main window.
#pragma once
#include <windows.h>

#include <cstdint>

#include "archivist.h"
#include "inkpress.h"
#include "app/somnara/panels/eventpanel.h"
#include "app/somnara/link/link.h"
#include "app/somnara/export/cutout.h"
#include "app/somnara/pluginhost/plugins.h"
#include "app/somnara/pluginhost/requests.h"
#include "app/somnara/settings.h"
#include "app/somnara/recording/pagecontrol.h"
#include "app/somnara/startup.h"
#include "app/somnara/mainwindow/statusline.h"
#include "app/somnara/recording/view.h"
#include "recordhub.h"

namespace somnara {

// The viewer's own message numbers.
constexpr UINT VWM_HUBNOTIFY = WM_USER + 700;
constexpr UINT VWM_DBNOTIFY = WM_USER + 701;
constexpr UINT VWM_PRINTPAGE = WM_USER + 702;
constexpr UINT VWM_IDLE = WM_USER + 703;
// WM_COPYDATA kind of a recording path handed over by a second start.
constexpr ULONG_PTR kCopyDataStartupPath = 0x534F4D31;  // "SOM1"

constexpr const char* kPlateClass = "SOMNARAPLATE";

// Set once at start-up, read by every part of the viewer.
struct Viewer {
  HINSTANCE instance;
  char startupPath[kStartupPathSize];
  char programFolder[kSettingsPathSize];
  FolderPaths paths;
  int16_t language = 1;
  int16_t viewerType;
  HWND mainWindow;
  HACCEL accelerators;
  HWND currentPanel;    // the modeless panel that sees messages first
  HWND startupPanel;
};
Viewer& TheViewer();

constexpr int kFontSizes = 4;
constexpr int kPanelTabs = 6;  // A tabs 1124-1129, B tabs 2020-2025

// One plug-in tab of the side panel (A) or the analysis area (B): its label and the window it
// shows, one per configured slot. A slot that did not load has a tab without a window.
struct PanelTab {
  char label[32];
  HWND window;
};

// The main record: one per main window, in window long 0 from creation to destruction.
struct PlateRecord {
  HWND window;
  HRECORDHUB hub;
  HDBASEINFO db;
  ViewerSettings s;
  // Recording state: openMode mirrors view.openMode (0 none, 1 read/write, 2 read only).
  int16_t openMode, eventChannels, channels, eventFileState;
  RecordingView view;
  PageControl page;
  HWND calSetup, posSetup;  // modeless setup windows closed with the recording
  int32_t cursorMode;
  int32_t epochOffset;
  int32_t epochLength, pageLength;
  int16_t patterns;
  // Layout
  int32_t topRow, bottomRow;
  bool fullView, fullViewToggle, smallWindow;
  int16_t montageMode;
  HFONT timesFonts[kFontSizes], minchoFonts[kFontSizes];
  HWND pageCombo, magCombo;
  void* pageComboProc;
  void* magComboProc;
  UINT_PTR statusClearTimer;
  StatusLine statusLine;  // the message field's text, colour and pending clear
  int32_t sidePanel, analysisPanel;
  HWND sidePanelWindow;
  bool videoFlag;
  PluginSet plugins;  // the plug-in slots (A 2000-2005, B 2010-2015)
  RequestState requests;  // what the answers to plug-in requests keep
  LinkTable links;        // the linked outside applications
  char calCondPath[kPathText];  // the last calibration condition file chosen
  // Header row and side panels: the recording's start date and subject's first name part
  // (kept at opening), the data file, the plug-in tabs in use.
  int16_t startYear, startMonth, startDay;
  char firstName[64];
  char dataFile[kPathText];
  PanelTab aTabs[kPanelTabs], bTabs[kPanelTabs];
  int16_t aTabCount, bTabCount;
  // Page printing: the job and printer DC of a preview or page image being made, else null.
  HINKJOB printJob;
  HDC printerDC;
  EventMedia media;  // the event panel's state, event sound and AV window
  // The text export and cut-out export settings and their setup dialogs.
  TextExportState textExport;
  CutOutState cutOut;
};

// Runs the start-up order and the message loop; answers the quit code, 0 when the start ends early.
int RunViewer(HINSTANCE instance, const char* commandLine);

// The parts of the start-up that tests run inside their own process.
bool PrepareFolders(HINSTANCE instance);   // folder paths and factory copies
bool PrepareFoldersAt(HINSTANCE instance, const char* programFolder);
void ReadStartupSwitches();                // INITIAL Debug, Language, ViewerType
ATOM PlateRegisterClass(HINSTANCE instance);
void StartLibraries();
HWND PlateCreateWindow(HINSTANCE instance, int show);
// One message of the viewer's loop before its dispatch: the current modeless panel, the setup
// windows and the main window's accelerators (keypad, function and page keys) take theirs,
// then the modeless dialog of a key message (ModelessDialogOf) takes it as a dialog message.
// True when the message was handled there.
bool ViewerPreTranslate(MSG* m);
// The modeless dialog that a window belongs to: the nearest dialog at or above it through its
// parents (a panel of a dialog that takes the panel's controls into its own Tab order: that
// dialog); nullptr when the window is in no dialog (the main window, a plug-in window).
HWND ModelessDialogOf(HWND w);

LRESULT CALLBACK PlateWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// Status bar (child 1011) and its message field (1012).
HWND StatusBarCreate(HWND main);
void StatusBarResize(HWND bar, int width);
void StatusShowMessage(HWND main, int16_t kind, const char* text);
// A numbered status string in the viewer's language: Japanese id when Language is non-zero.
void StatusShowString(HWND main, int16_t kind, UINT japanese, UINT english);
// Timers 800 (the clock, every second) and 804 (an error's clear, 20 s after it).
void StatusOnClock(HWND main);
void StatusOnClearTimer(HWND main, PlateRecord* rec);

}  // namespace somnara

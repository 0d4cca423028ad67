// LOUPEPLOT's windows: the plug-in window NVIEWZOOMSCALEPLAY, its record, and the messages of
// its four child classes, one catalogue for every window of the plug-in.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/plugsupport/chanvalues.h"
#include "plugins/loupeplot/zoomcore.h"
#include "plugins/plugbase/plugskeleton.h"

// ---- the zoomed wave view NVIEWZOOMSCALEWAVECLASS (control 1010) ---------------------------------
#define ZWV_ATTACH 1125      // wParam owner, lParam control id
#define ZWV_SETPROP 1126     // wParam MAKELONG(property, slot), lParam value -> 1 known, 0 not
#define ZWV_GETPROP 1127     // wParam MAKELONG(property, slot) -> the value (22 and unknown: 0)
#define ZWV_SETLABEL 1128    // wParam MAKELONG(10, band < 8), lParam text -> 1, other kinds 0
#define ZWV_REDRAW 1134      // wParam level 0 all pictures, 1 the composite, 2 the last
#define ZWV_CLEAR 1139       // frees the segment and every band's waves
#define ZWV_SETSEGMENT 1144  // wParam const int16_t*, lParam n: the view copies the samples
#define ZWV_GETSEGMENT 1145  // wParam int16_t* buffer -> the count
#define ZWV_SELECTBAND 1146  // wParam band < 8
#define ZWV_DETECT 1147      // wParam MAKELONG(rule, level divisor), lParam MaxPeakN -> waves found
#define ZWV_GETCOUNT 1148    // wParam band -> its wave count
#define ZWV_GETWAVE 1150     // wParam index, lParam ZoomWaveRecord* -> 1, 0 beyond the count
#define ZWV_GETSTAT 1164     // wParam MAKELONG(item, band), lParam float* -> the value truncated
#define ZWV_PRINTDRAW 1174   // wParam printer DC, lParam RECT*
#define ZWN_MAGCHANGED 21    // posted after a magnification was chosen

// ---- the frequency/amplitude graph NVIEWZOOMSCALEGRAPHCLASS (control 1011) -----------------------
#define ZGR_ATTACH 1125
#define ZGR_SETPROP 1126
#define ZGR_GETPROP 1127
#define ZGR_SETLABEL 1128
#define ZGR_REDRAW 1134
#define ZGR_CLEAR 1139
#define ZGR_SELECTBAND 1146
#define ZGR_SETCOUNT 1149    // wParam n -> the count (0 when n <= 0)
#define ZGR_SETPOINT 1151    // wParam index, lParam const ZoomWaveRecord* -> 1 kept
#define ZGR_SETALLBANDS 1152 // wParam 0 the current band only, 1 every band with its auto flag
#define ZGR_SETBANDAUTO 1153 // wParam band, lParam flag
#define ZGR_SETSTAT 1165     // wParam MAKELONG(item, band < 6), lParam const float*
#define ZGR_PRINTDRAW 1174
#define ZGN_MEANSDTYPE 30    // posted after the display type was chosen

// ---- the band table NVIEWZOOMSCALEBAND (control 2100 of FREQSETUP) -------------------------------
#define ZBT_SETRECORD 1124   // wParam the ZoomPlayInfo

// ---- the set-up panel (control 1000) and the result table NVIEWZOOMRESULT (2325) ---------------
#define ZSP_REFRESH 1149
#define ZSN_BANDSCHANGED 23  // posted by the panel after the band set-up ended with OK
#define ZRT_SETRECORD 1124   // wParam the ZoomPlayInfo
#define ZRT_ATTACH 1125      // wParam owner, lParam id
#define ZRN_BANDCLICKED 40   // posted to the owner when a row was clicked

namespace loupe {

constexpr int kIdPanel = 1000, kIdSplitter = 1001, kIdReport = 1002, kIdWave = 1010, kIdGraph = 1011;
constexpr int kPatientTexts = 24;
constexpr int kPathSize = 260;

struct ZoomChannel {
  uint16_t shown, signalType;
  int32_t rate, calEU, calVU, offsetCal, offsetAD, sensitivity;
  int16_t* page;  // the current page, owned by the record
  int32_t samples;
  char label[64];
  char unit[32];
};
using ZoomChannelFields = plugsupport::ChannelFields<
    &ZoomChannel::shown, &ZoomChannel::signalType,
    plugsupport::ScaleFields<&ZoomChannel::rate, &ZoomChannel::calEU, &ZoomChannel::calVU, &ZoomChannel::offsetCal,
                             &ZoomChannel::offsetAD, &ZoomChannel::sensitivity>>;

// The band table's and the result table's state inside the record.
struct BandTableState {
  uint16_t pressed;
  int32_t rowHeight, bandCount, visibleRows, firstRow, column, firstSel, lastSel;
  HWND edit;
  WNDPROC editProc;
};
struct ResultTableState {
  uint16_t pressed;
  int32_t rowHeight, visibleRows = 6, firstRow, hitRow;
};

struct ZoomPlayInfo {
  plugbase::PlugRecord base;
  HWND panel;
  uint16_t privateMask;
  ZoomSettings set;  // MaxBand, AutoGraphHide, SelBand, the show switches, Mag, MaxPeakN, bands
  int32_t mainBand = -1, shownBand = -1;
  float mainFreqMean, mainFreqSD, mainAmpMean, mainAmpSD;
  uint16_t recordingState;
  int32_t pageTime, mag1, mag2;
  int32_t startClock[8], recStart[8];
  int32_t epochOffset, channelCount, totalPoints, baseRate;
  int32_t timerRunning;
  char patient[kPatientTexts][132];
  uint16_t printing, reportKind;
  HDC printerDC;
  void* printJob;
  RECT metaArea;
  char status[128];
  BandTableState bandTable;
  ResultTableState resultTable;
  COLORREF colours[4] = {RGB(0, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  char settingsFolder[kPathSize], settingsFile[kPathSize], hostSettings[kPathSize];
  char programFolder[kPathSize], helpFile[kPathSize], manualFile[kPathSize];
  ZoomChannel channels[kMaxChannels];
  int32_t areaChannel = 0;
  int32_t areaRate, areaCalEU, areaCalVU, areaScaled, areaSens;
  int32_t areaStart, areaEnd;
  bool initialised;
};

HINSTANCE Module();
ZoomPlayInfo* PlayInfo(HWND plugin);

// The driver over the plug-in window's two views.
void ZoomPlayAnalyze(HWND w, ZoomPlayInfo& r);
void ZoomPlayShowResults(HWND w, ZoomPlayInfo& r, bool showMain);
void ZoomPlayPushSettings(HWND w, ZoomPlayInfo& r);
void ZoomPlayLayout(HWND w, ZoomPlayInfo& r, int width, int height);
void ZoomPlayShowHelp(ZoomPlayInfo& r, int context);

// Child classes, registered with the plug-in window's.
void RegisterWaveView(HINSTANCE inst);
void RegisterGraphView(HINSTANCE inst);
void RegisterBandTable(HINSTANCE inst);
void RegisterResultTable(HINSTANCE inst);
void UnregisterChildClasses(HINSTANCE inst);

// The set-up panel (a modeless dialog of SETUPDLG1 or SETUPDLG2) and the band set-up dialog.
HWND CreateSetupPanel(HWND plugin);
INT_PTR FreqSetupDialog(HWND owner, ZoomPlayInfo* r);

// The report: preview, print and the page as an enhanced metafile.
int ZoomReportPreview(HWND w, ZoomPlayInfo& r);
int ZoomReportPrint(HWND w, ZoomPlayInfo& r);
HENHMETAFILE ZoomReportMetafile(HWND w, ZoomPlayInfo& r);

// The shared font of the window-utility library by index.
HFONT SharedFont(int n);

}  // namespace loupe

// The messages of the stager's view windows (WM_USER numbers that mean other things to the
// viewer). wParam / lParam under each; every one returns 0 unless said.
#pragma once
#include <windows.h>

namespace stagewise {

// The information graphs speak SGM_* with SGI_* items: window/graphmsgs.h.

// ---- the trend window and its trend graphs ------------------------------------------------
constexpr UINT TGM_SETOWNER = WM_USER + 100;   // (owner, control id)
constexpr UINT TGM_SETINFO = WM_USER + 105;    // trend window (0, info); graph (record index, info) -> 1
constexpr UINT TGM_REFRESH = WM_USER + 125;    // (0 or 1: all anew; other nothing)
constexpr UINT TGM_SETCURSOR = WM_USER + 132;  // (0, cursor seconds from the recording start)
constexpr UINT TGM_GETCURSOR = WM_USER + 133;  // -> the cursor seconds, 0 without a record
constexpr UINT TGM_DRAW = WM_USER + 160;       // graph: (HDC, const RECT*) print variant
// Notifications (WM_COMMAND codes) of the trend window to its owner (id 1006) and of a graph
// to the trend window (ids 1450-1465).
constexpr int TGN_CLOSED = 5, TGN_CURSORSET = 32, TGN_SPANCHANGED = 35, TGN_STARTCHANGED = 166;
constexpr int kTrendScrollId = 1410, kTrendChildFirstId = 1450;

// ---- the trend graph list ------------------------------------------------------------------
constexpr UINT GTM_SETOWNER = WM_USER + 100;  // (owner, control id)
constexpr UINT GTM_SETINFO = WM_USER + 105;   // (0, info): also makes the hidden title edit
constexpr UINT GTM_REFRESH = WM_USER + 125;   // (10 top row 0 first | 0 rows and range | other, 0) -> 0

// ---- the measure window --------------------------------------------------------------------
constexpr UINT MWM_SETOWNER = WM_USER + 100;  // (owner, control id)
constexpr UINT MWM_SETINFO = WM_USER + 105;   // (0, info) -> 1
constexpr UINT MWM_REFRESH = WM_USER + 125;   // (0 filter and detect, 1 picture anew, 2 repaint)
constexpr UINT MWM_GETMETAFILE = WM_USER + 164;  // (0 metafile, 1 enhanced) -> handle, 0
constexpr UINT MWM_RESERVED = WM_USER + 165;
constexpr int kMeasWndId = 1081;

// Class names.
constexpr char kPageGraphClass[] = "NAUTOSTAGEPAGEGRAPH";
constexpr char kRemsGraphClass[] = "NAUTOSTAGEREMSGRAPH";
constexpr char kEmgGraphClass[] = "NAUTOSTAGEEMGGRAPH";
constexpr char kFftGraphClass[] = "NAUTOSTAGEFFTBARGRAPH";
constexpr char kScoreGraphClass[] = "NAUTOSTAGESCOREGRAPH";
constexpr char kTrendWndClass[] = "NAUTOTRENDGRAPH";
constexpr char kBioGraphClass[] = "NAUTOTBIOGRAPH";
constexpr char kGraphTableClass[] = "NAUTOGRAPHTABLE";
constexpr char kMeasWndClass[] = "NVIEWAUTOSTAGEMEASWND";

}  // namespace stagewise

// The stager's graph messages, spoken by its graph windows (the rank-table graph of the setup
// pages here). wParam / lParam as given under each; every one returns 0 unless said.
#pragma once
#include <windows.h>

namespace stagewise {

constexpr UINT SGM_SETOWNER = WM_USER + 100;  // (owner window, control id in the low word)
constexpr UINT SGM_SETINFO = WM_USER + 101;   // (0, the instance record)
constexpr UINT SGM_SETITEM = WM_USER + 102;   // (MAKEWPARAM(item, index), value); no redraw
constexpr UINT SGM_GETITEM = WM_USER + 103;   // (MAKEWPARAM(item, index), 0) -> the value, 0 when refused
constexpr UINT SGM_RESERVED = WM_USER + 104;  // nothing
constexpr UINT SGM_UPDATE = WM_USER + 110;    // (0 metrics and both pictures anew, 1/2 the data picture, 0)
constexpr UINT SGM_GETMETAFILE = WM_USER + 130;  // (0 metafile, 1 enhanced metafile; 0) -> handle the caller owns

enum SgmItem : int32_t {
  SGI_GRAPHTYPE = 2,
  SGI_COMPONENT = 3,
  SGI_COLOR = 10,
  SGI_XMIN = 20,
  SGI_XMAX = 21,
  SGI_YMIN = 22,
  SGI_YMAX = 23,
  SGI_SHOWCOMP = 30,
  SGI_SHOWSLOT = 31,
  SGI_RANKLINES = 35,
  SGI_POPUP = 36,
};

constexpr char kCompoGraphClass[] = "NAUTOSTAGECOMPOGRAPH";
// The rank-table graph's class, registered while the plug-in library is loaded.
void CompoGraphRegister(HINSTANCE module);
void CompoGraphUnregister(HINSTANCE module);

}  // namespace stagewise

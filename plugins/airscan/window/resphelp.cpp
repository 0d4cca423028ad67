#include "plugins/airscan/window/resphelp.h"

#include <shellapi.h>

#include <cstring>


namespace airscan_plug {

void RespAnalyShowHelp(HWND owner, const RespAnalyInfo& r, int context) {
  // A manual path of three characters or fewer names no manual: the help file is used.
  if (strnlen(r.helpPdfPath, sizeof r.helpPdfPath) >= 4) {
    ShellExecuteA(owner, nullptr, r.helpPdfPath, nullptr, nullptr, SW_SHOWDEFAULT);
    return;
  }
  WinHelpA(owner, r.helpFilePath, context ? HELP_CONTEXT : HELP_INDEX, static_cast<ULONG_PTR>(context));
}

}  // namespace airscan_plug

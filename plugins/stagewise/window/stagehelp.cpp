#include "plugins/stagewise/window/stagehelp.h"

#include "platform/file.h"
#include "plugin.h"
#include "plugins/plugbase/plugskeleton.h"
#include "plugins/stagewise/window/dialoglibs.h"
#include "plugins/stagewise/window/protocol.h"
#include "resources/stagewise/stagewise_res.h"

namespace stagewise {

namespace {
HINSTANCE g_helpModule;
bool g_winHelpOpened;
}  // namespace

void StageHelpModule(HINSTANCE module) { g_helpModule = module; }

void ShowStageHelp(HWND stager, HWND owner, AUTOSTAGEINFO& info, uint32_t context) {
  bool opened = false;
  switch (StageHelpChoice(info.pdfHelpFile, plat::FileExists(info.helpFile))) {
    case StageHelp::Pdf: opened = StagerShellOpen(owner, info.pdfHelpFile); break;
    case StageHelp::WinHelp:
      opened = WinHelpA(owner, info.helpFile, context ? HELP_CONTEXT : HELP_INDEX, context) != 0;
      g_winHelpOpened = g_winHelpOpened || opened;
      break;
    case StageHelp::Missing: break;
  }
  if (opened) return;
  // No manual shipped, or no program opens it (there is no help program under Wine): the
  // status line says so instead of nothing happening.
  const int id = info.language == 0 ? IDS_NO_HELP + IDS_ENGLISH_OFFSET : IDS_NO_HELP;
  if (LoadStringA(g_helpModule, id, info.status, kStatusSize) <= 0) info.status[0] = 0;
  plugbase::NotifyHostSendW12(stager, OPTN_STATUSERROR);
}

void QuitStageHelp(const char* helpPath) {
  if (!g_winHelpOpened || !helpPath || !*helpPath) return;
  WinHelpA(nullptr, helpPath, HELP_QUIT, 0);
  g_winHelpOpened = false;
}

}  // namespace stagewise

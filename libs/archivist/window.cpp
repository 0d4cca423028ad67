// The open-window export: show, hide, toggle and query the file-list window of an instance.
#include "dbase.h"

namespace archivist {

namespace {

const FileListWindowApi* g_window = nullptr;
// One instance at a time owns the file-list window; its dialog finds the instance here.
DBaseInfo* g_windowOwner = nullptr;
HWND g_windowParent = nullptr;

const FileListWindowApi& Window() { return g_window ? *g_window : *ProductFileListWindowApi(); }

int32_t Hide(DBaseInfo& info) {
  Window().hide(info.window);
  info.shown = 0;
  NotifyOwner(info, DBWN_HIDDEN);
  return 0;
}

// A window that cannot be created leaves the instance as it was and tells the owner nothing:
// a DBWN_SHOWN for a window that is not there would leave the viewer waiting for it.
int32_t Show(DBaseInfo& info, HWND parent, bool exists) {
  if (exists) {
    Window().show(info.window);
  } else {
    HWND window = Window().create(info, parent);
    if (!window) return -1;
    info.window = window;
    g_windowOwner = &info;
    g_windowParent = parent;
  }
  info.shown = 1;
  NotifyOwner(info, DBWN_SHOWN);
  // A new window starts its first rebuild itself.
  if (exists && info.autoScan) Window().rebuild(info.window);
  return 1;
}

}  // namespace

void SetFileListWindowApi(const FileListWindowApi* api) { g_window = api; }

DBaseInfo* WindowOwner() { return g_windowOwner; }

void ForgetWindowOwner(const DBaseInfo& info) {
  if (g_windowOwner == &info) {
    g_windowOwner = nullptr;
    g_windowParent = nullptr;
  }
}

}  // namespace archivist

extern "C" int32_t WINAPI ARCHIVISTOpenDBaseWindow(HDBASEINFO h, int16_t command, HWND parent, intptr_t) {
  using namespace archivist;
  return Guarded<int32_t>(-1, [&]() -> int32_t {
    DBaseInfo* info = Live(h);
    if (!info) return -1;
    bool exists = info->window && Window().exists(info->window);
    switch (command) {
      case DBCMD_HIDE: return exists ? Hide(*info) : 0;
      case DBCMD_SHOW: return Show(*info, parent, exists);
      case DBCMD_TOGGLE: return exists && info->shown ? Hide(*info) : Show(*info, parent, exists);
      case DBCMD_QUERY: return info->shown;
      default: return -1;
    }
  });
}

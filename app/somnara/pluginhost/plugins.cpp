/*
 * Carries out the host's platform calls with Win32 and ties them to one PluginSet. PluginsLoad
 * fills the set from the settings and attaches the slots, PluginsOnCommand passes on their
 * requests, and PluginsDestroyWindows has to run before the libraries can be released.
 */
#include "app/somnara/pluginhost/plugins.h"

#include <cstdio>
#include <cstring>

namespace somnara {

PluginLibrary Win32PluginPlatform::LoadLibraryAt(const char* fullPath) {
  // A full path only, and the library's own folder for what it imports: never the default
  // search path, which would take a same-named DLL from the current folder.
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // This flag needs an absolute path; with a relative one the search is undefined.
  HMODULE lib = LoadLibraryExA(fullPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // The error mode belongs to the whole process, so it is put back at once.
  SetErrorMode(old);
  return lib;
}

bool Win32PluginPlatform::FreeLibraryHandle(PluginLibrary lib) { return FreeLibrary(static_cast<HMODULE>(lib)) != 0; }

bool Win32PluginPlatform::CallVersion(PluginLibrary lib, uint16_t* version) {
  auto proc = reinterpret_cast<OPTVERSIONPROC>(
      reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), OPT_VERSION_EXPORT)));
  if (!proc) return false;
  *version = proc();
  return true;
}

PluginWindow Win32PluginPlatform::CreatePluginWindow(const char* className, int controlId) {
  // For a child window the menu argument is its control id, which its WM_COMMAND requests carry.
  return CreateWindowExA(0, className, "", OPT_WINDOW_STYLE, 1, 1, 100, 100, main,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), instance, nullptr);
}

bool Win32PluginPlatform::WindowExists(PluginWindow w) { return IsWindow(static_cast<HWND>(w)) != 0; }

intptr_t Win32PluginPlatform::Send(PluginWindow w, uint32_t msg, uintptr_t wp, intptr_t lp) {
  // Returns only after the plug-in has processed the message, so its requests can arrive nested
  // inside this call.
  return SendMessageA(static_cast<HWND>(w), msg, wp, lp);
}

bool PluginsLoad(PluginSet* set, HWND main, HINSTANCE instance, const char* programFolder, const char* iniPath,
                 int16_t language, int16_t aCount, int16_t bCount) {
  PluginHost& h = set->host;
  // Forgets earlier handles, so windows of a previous load must be destroyed first.
  h = PluginHost{};
  set->platform.main = main;
  set->platform.instance = instance;
  // The host points into its own set, so the set must stay at this address.
  h.platform = &set->platform;
  h.mainWindow = reinterpret_cast<uintptr_t>(main);
  h.language = language;
  h.aCount = aCount;
  h.bCount = bCount;
  std::snprintf(h.programFolder, sizeof h.programFolder, "%s", programFolder ? programFolder : "");
  std::snprintf(h.iniPath, sizeof h.iniPath, "%s", iniPath ? iniPath : "");
  std::snprintf(h.settingsFolder, sizeof h.settingsFolder, "%s\\COND\\", h.programFolder);
  PluginSlotConfig config[kPluginSlotCount]{};
  ReadPluginConfig(h.iniPath, config);
  return PluginLoadAll(&h, config);
}

bool PluginsOnCommand(PluginSet* set, int controlId, int code, HWND requester) {
  bool handled = false;
  return PluginOnRequest(&set->host, controlId, code, requester, &handled) && handled;
}

void PluginsDestroyWindows(PluginSet* set) {
  for (PluginSlot& s : set->host.slots) {
    // Destroying the main window also destroys its children, so a handle may already be dead.
    if (s.window && IsWindow(static_cast<HWND>(s.window))) DestroyWindow(static_cast<HWND>(s.window));
    s.window = nullptr;
    s.used = 0;
  }
  set->host.keyCapture = nullptr;
}

}  // namespace somnara

// The viewer's plug-in host in the cross build: the slot table of the portable host with the
// Win32 side of loading (full paths, hidden child windows) and of sending.
#pragma once
#include <windows.h>

#include "app/somnara/pluginhost/pluginhost.h"

namespace somnara {

class Win32PluginPlatform : public PluginPlatform {
 public:
  HWND main = nullptr;
  HINSTANCE instance = nullptr;
  PluginLibrary LoadLibraryAt(const char* fullPath) override;
  bool FreeLibraryHandle(PluginLibrary lib) override;
  bool CallVersion(PluginLibrary lib, uint16_t* version) override;
  PluginWindow CreatePluginWindow(const char* className, int controlId) override;
  bool WindowExists(PluginWindow w) override;
  intptr_t Send(PluginWindow w, uint32_t msg, uintptr_t wp, intptr_t lp) override;
};

struct PluginSet {
  PluginHost host;
  Win32PluginPlatform platform;
};

// Loads the slots of iniPath (A 1..aCount, then B 1..bCount) from programFolder; the settings
// folder is programFolder + "\COND\". Answers true when one slot was attached.
bool PluginsLoad(PluginSet* set, HWND main, HINSTANCE instance, const char* programFolder, const char* iniPath,
                 int16_t language, int16_t aCount, int16_t bCount);

// A WM_COMMAND from a control id of a slot: answers true when the host handled the request;
// false for a refused requester and for requests that the viewer handles itself.
bool PluginsOnCommand(PluginSet* set, int controlId, int code, HWND requester);

// Destroys the plug-in windows (the libraries stay loaded to the end of the run).
void PluginsDestroyWindows(PluginSet* set);

}  // namespace somnara

// What the stager's viewer test and its bench share: the viewer's settings for a staging run
// (the factory slots, 30-s pages, display filters on from the opening, as the runner feeds its
// pages), a child window found by class and the stager's record behind its window.
#pragma once
#include <windows.h>

#include <string>

#include "app/somnara/testing/viewer_testing.h"
#include "plugins/stagewise/window/stagerwin.h"

namespace stagewise_testing {

inline void StagingSettings(const std::string& condFolder) {
  const std::string ini = condFolder + "\\SOMNARA.INI";
  CopyFileA((condFolder + "\\DEFAULT\\SOMNARA.INI").c_str(), ini.c_str(), FALSE);
  WritePrivateProfileStringA("PLAYINFO", "EpochTime", "30", ini.c_str());
  WritePrivateProfileStringA("PLAYINFO", "PageTime", "30", ini.c_str());
  WritePrivateProfileStringA("INITIAL", "EpochTime", "30", (condFolder + "\\HYPNOLOG.INI").c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
}

using somnara::testing::FindClass;

inline stagewise::AUTOSTAGEINFO* StagerOf(HWND stager) {
  auto* r = stager ? plugbase::PlugRecordAs<stagewise::StagerRecordBase>(stager) : nullptr;
  return r ? r->info : nullptr;
}

}  // namespace stagewise_testing

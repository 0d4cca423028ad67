// A run host for the tests: answers the tick and the re-analysis dialog as scripted and
// records what the end of a run asked of it, in order (r refresh, s status text, i info
// changed, d dialog, a re-analysis posted).
#pragma once
#include <string>
#include <vector>

#include "plugins/stagewise/engine/autolevel.h"

namespace stagewise_test {

class RecordingHost : public stagewise::RunHost {
 public:
  uint32_t tick = 0;
  int32_t answer = 2;
  int dialogs = 0, statusTexts = 0, infoChanged = 0, reAnalyses = 0;
  std::vector<HWND> refreshed;
  std::string order;

  uint32_t TickCount() override { return tick; }
  void Refresh(HWND window) override { refreshed.push_back(window), order += "r"; }
  void SendStatusText() override { ++statusTexts, order += "s"; }
  void PostInfoChanged() override { ++infoChanged, order += "i"; }
  int32_t ReAnalysisSetup() override { return ++dialogs, order += "d", answer; }
  void PostReAnalysis() override { ++reAnalyses, order += "a"; }
};

}  // namespace stagewise_test

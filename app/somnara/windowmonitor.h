// The main window's monitor (child 1022) as the portable code's MonitorPort.
#pragma once
#include <windows.h>

#include "app/somnara/recording.h"
#include "app/somnara/view.h"

namespace somnara {

class WindowMonitor : public MonitorPort {
 public:
  explicit WindowMonitor(HWND main) : m_(GetDlgItem(main, kMonitorId)) {}
  int64_t Send(uint32_t msg, uint64_t wp, int64_t lp) override {
    return m_ ? static_cast<int64_t>(SendMessageA(m_, msg, static_cast<WPARAM>(wp), static_cast<LPARAM>(lp))) : 0;
  }

 private:
  HWND m_;
};

}  // namespace somnara

// What the native tests of the monitor's plain functions share: a state as a new monitor starts
// with it.
#pragma once
#include <memory>

#include "state.h"

namespace brainwatch {

inline std::unique_ptr<MonitorState> Fresh() {
  auto s = std::make_unique<MonitorState>();
  InitState(*s);
  return s;
}

}  // namespace brainwatch

// Synthetic pages and a ready slot for the analysis tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise_test {

constexpr double kPi = 3.14159265358979323846;

// a x f(2 pi hz t + phase) sampled at rate, rounded to the A/D grid.
inline std::vector<int16_t> Sine(int32_t rate, double hz, double amplitude, int32_t count, double phase = 0) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * kPi * hz * i / rate + phase)));
  return out;
}

// Straight lines through (index, value) corners; held after the last one.
inline std::vector<int16_t> Corners(int32_t count, const std::vector<std::pair<int32_t, int32_t>>& corners) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  size_t k = 0;
  for (int32_t i = 0; i < count; ++i) {
    while (k + 1 < corners.size() && corners[k + 1].first <= i) ++k;
    int32_t v = corners[k].second;
    if (k + 1 < corners.size() && i >= corners[k].first) {
      const auto [i0, v0] = corners[k];
      const auto [i1, v1] = corners[k + 1];
      v = v0 + static_cast<int32_t>(static_cast<int64_t>(v1 - v0) * (i - i0) / (i1 - i0));
    } else if (i < corners[0].first) {
      v = corners[0].second;
    }
    out[static_cast<size_t>(i)] = static_cast<int16_t>(v);
  }
  return out;
}

// A channel of the host's table as the page feed leaves it: shown, 1 uV per A/D unit unless
// told otherwise.
inline void SetChannel(stagewise::AUTOSTAGECHANNEL& ch, const char* label, int16_t type, int32_t rate,
                       int16_t shown = 1, int32_t calVU = 100) {
  std::snprintf(ch.Label, stagewise::kLabelSize, "%s", label);
  ch.SignalType = type;
  ch.Shown = shown;
  ch.Rate = rate;
  ch.CalEU = 100;
  ch.CalVU = calVU;
  ch.Sensitivity = 50;
}

// A record with a 30-s page and a slot at rate with 1 uV per A/D unit and room for records.
inline std::unique_ptr<stagewise::AUTOSTAGEINFO> Record(int32_t rate = 200) {
  auto info = stagewise::AllocAutoStageInfo(nullptr);
  info->pageTime = 30;
  info->epochTime = 30;
  for (auto& s : info->slot) {
    s.Rate = rate;
    s.CalEU = 100;
    s.CalVU = 100;
    s.Sensitivity = 50;
    s.EOGScale = 10;
    s.ChannelIndex = -1;
    for (int c = 0; c < stagewise::kComponentPlaces; ++c) {
      s.CompDetect[c].assign(500, stagewise::AUTOSTAGEDETECT{});
      s.CompCapacity[c] = 500;
    }
  }
  return info;
}

}  // namespace stagewise_test

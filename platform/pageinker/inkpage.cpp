#include "platform/pageinker/inkpage.h"

#include <algorithm>

namespace pink {

std::vector<int32_t> TracePositions(const std::vector<Channel>& channels, int32_t height) {
  std::vector<int32_t> y(channels.size(), 0);
  int32_t drawn = 0;
  for (const Channel& c : channels) drawn += c.kind != 0 && c.show != 0;
  if (drawn == 0 || height <= 0) return y;
  int32_t row = 0;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].kind == 0 || channels[i].show == 0) continue;
    const int64_t centre = (static_cast<int64_t>(2 * row + 1) * height) / (2 * drawn);
    y[i] = std::max<int32_t>(1, static_cast<int32_t>(centre));
    ++row;
  }
  return y;
}

double UnitsPerMm(int32_t height, int32_t scale, int32_t mag1, int32_t mag2) {
  double perMm = scale > 0 && height > 0 ? static_cast<double>(height) * scale / 5000.0 : 1.0;
  if (mag1 > 0 && mag2 > 0) perMm = perMm * mag1 / mag2;
  return perMm;
}

double UnitsPerSample(const Channel& c, double unitsPerMm) {
  return unitsPerMm / (c.convPerMm > 0 ? c.convPerMm : 1);
}

int32_t SlotSamples(int32_t channelSamples, int32_t slotSamples) {
  return std::clamp(channelSamples, 0, std::max(0, slotSamples));
}

std::vector<int32_t> GridLines(int32_t first, int32_t step, int32_t samples) {
  std::vector<int32_t> lines;
  if (step <= 0 || samples <= 0) return lines;
  for (int64_t x = std::max(0, first); x < samples; x += step) lines.push_back(static_cast<int32_t>(x));
  return lines;
}

int32_t SampleX(int64_t k, int64_t n, int32_t width) {
  if (n <= 0) return 0;
  return static_cast<int32_t>(k * width / n);
}

}  // namespace pink

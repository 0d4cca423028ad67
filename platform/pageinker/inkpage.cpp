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
  return 5.0 * unitsPerMm / (c.convPerMm > 0 ? c.convPerMm : 1);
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

std::vector<int32_t> PhaseLines(int32_t first, int32_t step, int32_t samples) {
  if (step <= 0) return {};
  const int32_t phase = ((first % step) + step) % step;
  return GridLines(phase, step, samples);
}

uint32_t InkColour(const uint32_t table[8], int32_t n) {
  static const uint32_t kFixed[32] = {
      0x000000, 0x000000, 0xFF0000, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x000000, 0xFF00FF, 0xFF00FF,
      0xFF0000, 0xFF0000, 0x0000FF, 0x00A0A0, 0x000000, 0x000000, 0x00A000, 0xFF0000, 0x0000FF, 0x00A0A0, 0xFF00FF,
      0xA0A000, 0x000000, 0xC00000, 0xB04C30, 0x906030, 0x000000, 0x00A0A0, 0x0090FF, 0x0050F0, 0x0000A0};
  if (n >= 1 && n <= 7 && table) return table[n];
  return n >= 0 && n < 32 ? kFixed[n] : 0x000000;
}

int32_t SampleX(int64_t k, int64_t n, int32_t width) {
  if (n <= 0) return 0;
  return static_cast<int32_t>(k * width / n);
}

}  // namespace pink

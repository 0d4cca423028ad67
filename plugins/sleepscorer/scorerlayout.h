// The hypnogram plug-in's own settings (HYPNOLOG.INI) and where its children go in its window,
// as plain numbers.
#pragma once
#include <cstdint>
#include <vector>

namespace sleepscorer {

struct ScorerSettings {
  int32_t trendHeight, trendWidth, maxEpoch, epochTime, previewPrint, reportTextMode;
  int32_t nonScoreSpt, autoPanelHide, lastChgEpoch, showUpdateMark, autoUpdateFile, writeMaskOff, initScoreType;
};

// Section INITIAL; a missing key takes its default.
void ReadScorerSettings(ScorerSettings& s, const char* path);
bool WriteScorerSettings(const ScorerSettings& s, const char* path);

struct ScorerPlace {
  int id;
  int x, y, cx, cy;
  bool shown;
};
struct ScorerGeometry {
  bool compact;
  int vMin, vMax, hMin, hMax;  // drag limits of the two splitters
  std::vector<ScorerPlace> places;
};

// W x H client, h the button-row text height, strip the compact panel's height.
ScorerGeometry ComputeLayout(int W, int H, int h, int screenHeight, const ScorerSettings& s, bool writeProtect,
                             bool multiScore, int strip);
// A splitter released at pos in a client extent: the column or row share in whole percent.
void SplitterDropped(ScorerSettings& s, bool vertical, int pos, int extent);

}  // namespace sleepscorer

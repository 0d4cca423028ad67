#include "state.h"

#include <cstdio>
#include <cstring>

namespace brainwatch {

namespace {

constexpr uint32_t kDefaultColors[kColors] = {
    0xE9F2FF, 0x000000, 0xFF0000, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x000000, 0xFF00FF, 0xFF00FF,
    0xFF0000, 0xFF0000, 0x0000FF, 0x00FFFF, 0xD4D4E0, 0x000000, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FFFF, 0xFF00FF,
    0xFFFF00, 0xFFFFFF, 0xC00000, 0xB04C30, 0xD0A070, 0xF0E0A0, 0x70FFFF, 0x0090FF, 0x0050F0, 0x0000A0};

struct PanelDefault {
  uint16_t kind;
  int32_t position, height;
  const char* events[5];
  const char* subtypes[4];
  uint32_t colors[13];
};

constexpr uint32_t kSharedColors[11] = {0xC0DCC0, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF,
                                         0x0000FF, 0xFFFFFF, 0x000000, 0xFF00FF, 0x00FFFF};

const PanelDefault kPanelDefaults[5] = {
    {1, 0, 6, {"Normal", "Hypopnea", "Apnea", "Cheyne-Stokes"}, {"Unknown", "Obstructive", "Central", "Mixed"},
     {0xC0DCC0, 0xF0C8A0, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFF00FF, 0x0000FF, 0x000000, 0x0000FF, 0xFF0000,
      0x00FF00, 0x00FF00}},
    {1, 0, 6, {"Normal", "Arousal"}, {}, {}},
    {2, 94, 6, {"Normal", "Left-PLM", "Right-PLM", "Both-PLM"}, {"", "arousal", "awaking", "resp"}, {}},
    {3, 94, 6, {"Normal", "Snore"}, {}, {}},
    {4, 94, 6, {"Normal", "Pes(-)", "Pes-arousal", "Pes-prenadir", "Pes-postnadir"}, {},
     {0xC0DCC0, 0x00FF00, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF00FF,
      0x00FFFF}},
};

}  // namespace

int CopyText(char* out, int cap, const char* text) {
  if (cap <= 0) return 0;
  int n = 0;
  if (text)
    while (n < cap - 1 && text[n]) ++n;
  if (n) std::memcpy(out, text, size_t(n));
  out[n] = 0;
  return n;
}

void InitState(MonitorState& s) {
  for (int i = 0; i < 32; ++i) {
    s.clipByType[i] = 1;
    s.colorIndexTable[i] = uint16_t(i);
    s.colorTable[i] = kDefaultColors[i];
  }
  for (int i = 0; i < kCaptions; ++i) {
    s.captionTextColors[i] = 0xFF0000;
    s.captionBackColors[i] = i == 0 ? 0x00FFFF : 0;
  }
  for (int p = 0; p < 5; ++p) {
    const PanelDefault& d = kPanelDefaults[p];
    MonitorPanel& m = s.panels[p];
    m.panelKind = d.kind;
    m.positionPercent = d.position;
    m.heightPercent = d.height;
    m.stepMs = 200;
    m.selectionKind = -1;
    for (int i = 0; i < 5; ++i) CopyText(m.eventNames[i], 32, d.events[i]);
    for (int i = 0; i < 4; ++i) CopyText(m.subtypeNames[i], 32, d.subtypes[i]);
    const bool own = p == 0 || p == 4;
    for (int i = 0; i < (p == 0 ? 13 : 11); ++i) m.panelColors[i] = own ? d.colors[i] : kSharedColors[i];
  }
  for (int c = 0; c < kChannels; ++c) std::snprintf(s.channels[c].label, sizeof s.channels[c].label, "Ch%i", c + 1);
}

}  // namespace brainwatch

// What the Pes trend graph shows, as plain numbers: the measure of an event for each of the
// eleven display kinds, their titles, units and scales in the Pes slot, the colour of each Pes
// code, the bar of an event on the scale, and the popup's scale entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "breathkit.h"

namespace breathkit::view {

constexpr int kPesKinds = 11;
const char* PesTitle(int kind);         // "---" for a kind above 10
const char* PesUnit(int kind, bool print);  // nullptr for none
const char* PesKindEntry(int kind);     // the "Trend Type" entry, id 1160 + kind
const char* PesScaleMenuName(int kind);

// The measure of an event in the kind's units. Kind 6 (ratio index) reads the fifth float, the
// one no other kind shows; kind 4 (cycle) the fourth in milliseconds.
double PesMeasure(int kind, const PesIndexRecord& e, int32_t divTime);

// The kind's scale in its units (kinds 5 and 6 are kept in hundredths); false for a kind with
// no scale or a span that is not positive.
bool PesScale(const RespTrendSlot& s, int kind, double* lower, double* upper);
// Label k (1-5) of the five scale lines.
std::string PesScaleLabel(int kind, double lower, double upper, int k);
// The colour entry of a Pes code (256-260 give 1-5), -1 for a code not drawn.
int PesColor(int32_t code);

// An event's bar over plotHeight: from the zero line up (or down) to the measure, both limited
// to the plot; offsets above the bottom line.
struct PesBar {
  int32_t measure, zero;
};
PesBar PesBarOf(double m, double lower, double upper, int32_t plotHeight);

// A scale command of the popup for the current kind: what it stores, false for an id that is no
// scale entry.
bool PesScaleCommand(RespTrendSlot& s, int kind, uint32_t id);
// The scale submenu of a kind: entries (id, label, the value compared for the check mark).
struct PesScaleEntry {
  uint32_t id;
  std::string label;
  int32_t value;
};
std::vector<PesScaleEntry> PesScaleEntries(const RespTrendSlot& s, int kind, int32_t* current);

}  // namespace breathkit::view

#include "truth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace airscan_batch {

namespace {

constexpr double kOnsetTolerance = 3.0;
const char* const kKinds[] = {"obstructive", "central", "mixed", "hypopnea", "arousal", "leg_movement", "desaturation"};

bool Number(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return end && *end == 0 && std::isfinite(*out);
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells(1);
  for (char ch : line) {
    if (ch == ',') cells.emplace_back();
    else if (ch != '\r' && ch != '\n') cells.back() += ch;
  }
  return cells;
}

bool OnsetMatches(const Found& truth, const Found& found) { return std::fabs(found.start - truth.start) <= kOnsetTolerance; }

// An arousal pairs with a found one that begins within 3 s of its onset or while it lasts: the
// detection sees an arousal's EEG shift only once the seconds before it have grown loud enough,
// so it may find it a few seconds into it, and that is the same arousal to the technician (and
// to the index), not a miss and a false one.
bool Matches(const Found& truth, const Found& found) {
  if (truth.kind == "arousal")
    return OnsetMatches(truth, found) || (found.start >= truth.start && found.start < truth.start + truth.duration);
  if (truth.kind == "desaturation" && truth.nadir >= 0) return std::fabs(found.start - truth.nadir) <= kOnsetTolerance;
  if (truth.kind == "desaturation")
    return found.start >= truth.start - kOnsetTolerance && found.start <= truth.start + truth.duration + kOnsetTolerance;
  return OnsetMatches(truth, found);
}

// One to one: each truth event takes the nearest free event that matches it.
template <class Rule>
int MatchOneToOne(const std::vector<const Found*>& t, const std::vector<const Found*>& f, Rule matches) {
  int matched = 0;
  std::vector<bool> used(f.size(), false);
  for (const Found* e : t) {
    int best = -1;
    for (size_t j = 0; j < f.size(); ++j) {
      if (used[j] || !matches(*e, *f[j])) continue;
      if (best < 0 || std::fabs(f[j]->start - e->start) < std::fabs(f[size_t(best)]->start - e->start)) best = int(j);
    }
    if (best >= 0) used[size_t(best)] = true, ++matched;
  }
  return matched;
}

}  // namespace

bool ReadTruth(const std::string& path, std::vector<Found>* events, std::string* error) {
  events->clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = path + ": not a file that opens";
    return false;
  }
  char buffer[4096];
  int line = 0;
  bool ok = true;
  while (ok && std::fgets(buffer, sizeof buffer, f)) {
    ++line;
    if (!std::strchr(buffer, '\n') && !std::feof(f)) {
      *error = path + ": line " + std::to_string(line) + ": longer than 4,095 characters";
      ok = false;
      break;
    }
    const std::vector<std::string> cells = Split(buffer);
    if (line == 1) {
      if (cells.size() < 4 || cells[0] != "kind" || cells[1] != "start" || cells[2] != "duration" || cells[3] != "detail") {
        *error = path + ": line 1: not the header kind,start,duration,detail";
        ok = false;
      }
      continue;
    }
    if (cells.size() == 1 && cells[0].empty()) continue;
    Found e;
    if (cells.size() < 4 || !Number(cells[1], &e.start) || !Number(cells[2], &e.duration) || e.start < 0 ||
        e.duration < 0) {
      *error = path + ": line " + std::to_string(line) + ": not kind,start,duration,detail with seconds of 0 or more";
      ok = false;
      break;
    }
    e.kind = cells[0];
    const std::string& detail = cells[3];
    if (e.kind == "desaturation") {
      e.fall = std::strtod(detail.c_str(), nullptr);
      const size_t at = detail.find("nadir ");
      double nadir = 0;
      if (at != std::string::npos && Number(detail.substr(at + 6), &nadir)) e.nadir = nadir;
    }
    if (e.kind == "leg_movement") e.periodic = detail.find("periodic") != std::string::npos;
    events->push_back(e);
  }
  std::fclose(f);
  if (ok && line == 0) {
    *error = path + ": empty";
    ok = false;
  }
  return ok;
}

void MarkSleep(std::vector<Found>& events, const std::vector<int32_t>& stages, int32_t epochTime) {
  for (Found& e : events) {
    const int64_t epoch = epochTime > 0 ? int64_t(e.start) / epochTime : -1;
    e.asleep = epoch >= 0 && epoch < int64_t(stages.size()) && Asleep(stages[size_t(epoch)]);
  }
}

std::vector<KindScore> Score(const std::vector<Found>& truth, const std::vector<Found>& found) {
  std::vector<KindScore> out;
  for (const char* kind : kKinds) {
    KindScore k;
    k.kind = kind;
    std::vector<const Found*> t, f;
    for (const Found& e : truth)
      if (e.kind == kind) t.push_back(&e);
    for (const Found& e : found)
      if (e.kind == kind) f.push_back(&e);
    k.truth = int(t.size()), k.found = int(f.size());
    k.matched = MatchOneToOne(t, f, Matches);
    k.onsetMatched = k.kind == "arousal" ? MatchOneToOne(t, f, OnsetMatches) : k.matched;
    k.sensitivity = k.truth ? double(k.matched) / k.truth : 0;
    k.precision = k.found ? double(k.matched) / k.found : 0;
    out.push_back(k);
  }
  return out;
}

}  // namespace airscan_batch

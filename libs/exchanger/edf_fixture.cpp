/*
 * Builds EDF recordings in memory from header texts and computed samples, and moves byte vectors
 * to and from disk. The builder writes the fixed header, the signal header field by field, then
 * the data records, taking each signal's sample count and digital range from the same texts it put
 * in the header. Sample values depend on signal and sample number alone, so a test can recompute
 * what a reader should return.
 */
#include "libs/exchanger/edf_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace exchanger_test {

namespace {

// Pads with blanks or cuts to exactly width bytes, so a text of the wrong length never shifts the
// fields after it.
void Put(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : uint8_t(' '));
}

}  // namespace

// Signal 1, sample 1 gives 2000 + 48 - 1000 = 1048.
int16_t Pattern(int s, int64_t n) { return int16_t((s + 1) * 1000 + (n * 37 + s * 11) % 2001 - 1000); }

// Needs hi not below lo, or the remainder may divide by zero. For 0..9, sample 1 of signal 0 is
// 7919 % 10 = 9.
int16_t PatternWithin(int s, int64_t n, int32_t lo, int32_t hi) {
  const int64_t span = int64_t(hi) - lo + 1;
  return int16_t(lo + (n * 7919 + s * 101) % span);
}

EdfSignalLayout SignalWithRange(const EdfRange& range, const char* samples) {
  EdfSignalLayout g;
  g.label = range.label;
  g.unit = range.unit;
  g.physMin = range.physMin;
  g.physMax = range.physMax;
  g.digMin = range.digMin;
  g.digMax = range.digMax;
  g.samples = samples;
  return g;
}

std::vector<uint8_t> BuildEdf(const EdfLayout& layout) {
  const size_t ns = layout.signals.size();
  std::vector<uint8_t> out;
  Put(out, layout.version, 8);
  Put(out, layout.patient, 80);
  Put(out, layout.recording, 80);
  Put(out, layout.date, 8);
  Put(out, layout.time, 8);
  Put(out, layout.headerBytes.empty() ? std::to_string(256 * (ns + 1)) : layout.headerBytes, 8);
  Put(out, layout.reserved, 44);
  Put(out, layout.records, 8);
  Put(out, layout.duration, 8);
  Put(out, layout.signalCount.empty() ? std::to_string(ns) : layout.signalCount, 4);
  // EDF groups the header by field, not by signal, hence one loop per field. The widths add up to
  // 256 bytes a signal.
  for (const auto& g : layout.signals) Put(out, g.label, 16);
  for (const auto& g : layout.signals) Put(out, g.transducer, 80);
  for (const auto& g : layout.signals) Put(out, g.unit, 8);
  for (const auto& g : layout.signals) Put(out, g.physMin, 8);
  for (const auto& g : layout.signals) Put(out, g.physMax, 8);
  for (const auto& g : layout.signals) Put(out, g.digMin, 8);
  for (const auto& g : layout.signals) Put(out, g.digMax, 8);
  for (const auto& g : layout.signals) Put(out, g.prefilter, 80);
  for (const auto& g : layout.signals) Put(out, g.samples, 8);
  for (size_t i = 0; i < ns; ++i) Put(out, "", 32);
  for (int r = 0; r < layout.dataRecords; ++r) {
    for (size_t s = 0; s < ns; ++s) {
      const EdfSignalLayout& g = layout.signals[s];
      const int64_t spr = std::atoi(g.samples.c_str());
      if (g.label == "EDF Annotations" && size_t(r) < layout.onsets.size()) {
        // The time-keeping annotation: onset, two 20 bytes, a zero, then zeros to the end.
        std::string tal = layout.onsets[size_t(r)] + "\x14\x14";
        // Keeps the record's length whatever the onset: "+6" with 100 samples is 4 bytes and 196
        // zeros. A longer text is cut.
        tal.resize(size_t(2 * spr), '\0');
        out.insert(out.end(), tal.begin(), tal.end());
        continue;
      }
      const int32_t lo = std::atoi(g.digMin.c_str()), hi = std::atoi(g.digMax.c_str());
      for (int64_t k = 0; k < spr; ++k) {
        // An empty or reversed range falls back to the plain pattern, so files with broken limits
        // can still be built.
        const uint16_t v = uint16_t(layout.withinRange && hi > lo ? PatternWithin(int(s), r * spr + k, lo, hi)
                                                                  : Pattern(int(s), r * spr + k));
        // Low byte first: -2 is written as FE FF.
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
      }
    }
  }
  for (int i = 0; i < layout.extraBytes; ++i) out.push_back(0x55);
  return out;
}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first so that it happens even after a short write; a failed close also counts as
  // failure.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> LoadFile(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened gives the same empty result as an empty one.
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

}  // namespace exchanger_test

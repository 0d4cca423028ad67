// The mains line from the signal: hum at 50 or 60 Hz over an EEG-like background, none, a
// channel its recorder already notched, and the EDF prefiltering texts that say so.
#include "mainsline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file.h"
#include "fpmath.h"

namespace {

using mainsline::Sample;

// A deterministic background (uniform noise of +-100 and a 10-Hz rhythm of 80) with, when
// `humHz` is not 0, a mains line of amplitude `hum`.
Sample Signal(int32_t rate, int32_t seconds, int32_t humHz, double hum, uint32_t seed = 7) {
  Sample s;
  s.rate = rate;
  uint32_t x = seed;
  for (int64_t j = 0; j < int64_t{rate} * seconds; ++j) {
    x = x * 1664525u + 1013904223u;
    double v = double(int32_t(x >> 24) - 128) * (100.0 / 128.0);
    double sine = 0.0, cosine = 0.0;
    fpmath::SinCosOfTurn(10 * j, rate, &sine, &cosine);
    v += 80.0 * sine;
    if (humHz) {
      fpmath::SinCosOfTurn(int64_t{humHz} * j, rate, &sine, &cosine);
      v += hum * sine;
    }
    s.samples.push_back(int16_t(v < 0 ? v - 0.5 : v + 0.5));
  }
  return s;
}

struct Night {
  const char* name;
  std::vector<int32_t> hum;          // each channel's line (0 none)
  std::vector<std::string> prefilters;
  int32_t rate;
  int32_t expected;
};

TEST(MainsLine, TheLineThatDominatesTheChannelsSpectrum) {
  const Night nights[] = {
      {"50-Hz hum", {50, 50, 0}, {"", "", ""}, 200, 50},
      {"60-Hz hum", {60, 60, 60}, {"", "", ""}, 256, 60},
      {"no hum", {0, 0, 0}, {"", "", ""}, 200, 0},
      {"hum on one channel of three", {0, 50, 0}, {"", "", ""}, 500, 50},
      {"hum notched by the recorder", {50, 50}, {"HP:0.3Hz LP:70Hz N:50Hz", "N:50Hz"}, 200, 0},
      {"hum on the one channel not notched", {50, 50}, {"N:50Hz", "HP:0.3Hz LP:70Hz"}, 200, 50},
      {"50 and 60 Hz on one channel each", {50, 60}, {"", ""}, 200, 0},
      {"a rate too low for either line", {50, 50}, {"", ""}, 100, 0},
      {"a rate too low for 60 Hz", {60, 60}, {"", ""}, 128, 0},
  };
  for (const Night& n : nights) {
    std::vector<Sample> channels;
    for (size_t c = 0; c < n.hum.size(); ++c) {
      channels.push_back(Signal(n.rate, 20, n.hum[c], 50.0, uint32_t(7 + c)));
      channels.back().prefiltering = n.prefilters[c];
    }
    EXPECT_EQ(mainsline::DetectMains(channels), n.expected) << n.name;
  }
}

TEST(MainsLine, ChannelRatios) {
  const mainsline::LineRatios hum = mainsline::MeasureLines(Signal(200, 10, 50, 50.0));
  EXPECT_EQ(hum.blocks, 10);
  EXPECT_GT(hum.ratio50, 2.0 * mainsline::kLineOverNeighbours);
  EXPECT_LT(hum.ratio60, 3.0);
  EXPECT_EQ(hum.vote, 50);
  const mainsline::LineRatios quiet = mainsline::MeasureLines(Signal(200, 10, 0, 0.0));
  EXPECT_LT(quiet.ratio50, 3.0);
  EXPECT_LT(quiet.ratio60, 3.0);
  EXPECT_EQ(quiet.vote, 0);
  // A faint line does not vote; a flat signal has no line; a part second is not read.
  EXPECT_EQ(mainsline::MeasureLines(Signal(200, 10, 60, 4.0)).vote, 0);
  Sample flat;
  flat.rate = 200;
  flat.samples.assign(2000, 1234);
  EXPECT_EQ(mainsline::MeasureLines(flat).vote, 0);
  flat.samples.assign(199, 0);
  EXPECT_EQ(mainsline::MeasureLines(flat).blocks, 0);
  EXPECT_EQ(mainsline::DetectMains({}), 0);
}

TEST(MainsLine, PrefilteringTexts) {
  const struct {
    const char* text;
    int32_t notch;
  } rows[] = {
      {"N:50Hz", 50},
      {"N:60Hz", 60},
      {"Notch 50Hz", 50},
      {"notch: 60 Hz", 60},
      {"HP:0.1Hz LP:75Hz N:50Hz", 50},
      {"HP:0.3Hz,LP:35Hz,N:60", 60},
      {"Notch", -1},
      {"N:off", 0},
      {"N:0Hz", 0},
      {"HP:0.1Hz LP:75Hz", 0},
      {"NONE", 0},
      {"", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(mainsline::PrefilterNotch(r.text), r.notch) << r.text;
}

// A two-signal EDF header with the given prefiltering texts (and no data records).
std::string EdfHeader(const std::vector<std::string>& prefilters, const char* version = "0") {
  auto field = [](std::string s, size_t n) { s.resize(n, ' '); return s; };
  const size_t ns = prefilters.size();
  std::string h = field(version, 8) + field("X", 80) + field("Y", 80) + "01.01.24" + "22.00.00" +
                  field(std::to_string(256 * (ns + 1)), 8) + field("", 44) + field("0", 8) + field("1", 8) +
                  field(std::to_string(ns), 4);
  const auto block = [&](size_t n, const std::string& v) { for (size_t i = 0; i < ns; ++i) h += field(v, n); };
  block(16, "EEG C3-A2");
  block(80, "AgAgCl");
  block(8, "uV");
  for (int i = 0; i < 4; ++i) block(8, i % 2 ? "100" : "-100");
  for (const std::string& p : prefilters) h += field(p, 80);
  block(8, "200");
  block(32, "");
  return h;
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

TEST(MainsLine, EdfPrefilteringFromTheHeader) {
  std::vector<std::string> texts;
  const std::string good = WriteTemp("mainsline-good.edf", EdfHeader({"HP:0.3Hz LP:70Hz N:50Hz", ""}));
  ASSERT_TRUE(mainsline::ReadEdfPrefilters(good, &texts));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "HP:0.3Hz LP:70Hz N:50Hz");
  EXPECT_EQ(texts[1], "");
  // A header cut short, a BDF and a signal count beyond the header are refused.
  const std::string whole = EdfHeader({"N:60Hz"});
  const std::string cut = WriteTemp("mainsline-cut.edf", whole.substr(0, whole.size() - 40));
  EXPECT_FALSE(mainsline::ReadEdfPrefilters(cut, &texts));
  EXPECT_TRUE(texts.empty());
  const std::string bdf = WriteTemp("mainsline-bdf.edf", EdfHeader({"N:60Hz"}, "\xff" "BIOSEMI"));
  EXPECT_FALSE(mainsline::ReadEdfPrefilters(bdf, &texts));
  std::string many = EdfHeader({"N:60Hz"});
  many.replace(252, 4, "9   ");
  EXPECT_FALSE(mainsline::ReadEdfPrefilters(WriteTemp("mainsline-many.edf", many), &texts));
  EXPECT_FALSE(mainsline::ReadEdfPrefilters("/nonexistent/none.edf", &texts));
  for (const std::string& p : {good, cut, bdf}) plat::RemoveFile(p.c_str());
  plat::RemoveFile(WriteTemp("mainsline-many.edf", "").c_str());
}

}  // namespace

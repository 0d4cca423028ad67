// A recording over the fake libraries for the channel, paging and event tests: channels with
// whole signals the fake reader pages out.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes.h"
#include "hub.h"
#include "platform/file.h"
#include "recordhub.h"
#include "testpath.h"

namespace recordhub::test {

// A signal that is not periodic within a page: a few tones and a slow drift, deterministic.
inline std::vector<int16_t> TestSignal(size_t n, int rate, int seed) {
  std::vector<int16_t> s(n);
  uint32_t x = 12345u + static_cast<uint32_t>(seed) * 7919u;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / rate;
    const double v = 3000.0 * std::sin(2 * 3.14159265 * 1.3 * t) + 1500.0 * std::sin(2 * 3.14159265 * 50.0 * t) +
                     800.0 * std::sin(2 * 3.14159265 * 17.0 * t) + static_cast<double>((x >> 16) % 401) - 200.0 +
                     400.0 * t / 10.0;
    s[i] = static_cast<int16_t>(v);
  }
  return s;
}

inline fake::NativeChannel SignalChannel(int type, int rate, int seconds, int seed) {
  fake::NativeChannel c;
  c.items = {{1, 2}, {3, type}, {4, rate}, {6, 100}, {7, 2048}, {14, 50}};
  c.label = "C" + std::to_string(seed);
  c.unit = "uV";
  c.samples = TestSignal(size_t(rate) * seconds, rate, seed);
  return c;
}

inline fake::NativeChannel EventChannel(int rate, int seconds) {
  fake::NativeChannel c;
  c.items = {{1, 2}, {3, 1}, {4, rate}};
  c.label = "EVENT";
  c.samples.assign(size_t(rate) * seconds, 0);
  return c;
}

// A section of the given frames of frame seconds at base rate 200, mains 50 Hz, start 22:15:05.
inline fake::NativeSection RecordingSection(int frameSeconds, int frames) {
  fake::NativeSection s;
  s.wave = {{3, frameSeconds}, {4, frames}, {21, 200}, {22, 50}, {10, 2026}, {11, 3}, {12, 4}, {13, 22}, {14, 15}, {15, 5}};
  return s;
}

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Install();
    plat::File f;
    ASSERT_TRUE(f.Open(path.c_str(), plat::OpenMode::Create));
    ASSERT_TRUE(f.Write("x", 1));
    f.Close();
    h = RECORDHUBCreateInfo(nullptr);
    ASSERT_NE(h, nullptr);
  }
  void TearDown() override {
    RECORDHUBClosePSGFile(h);
    RECORDHUBDeleteInfo(h);
    fake::Uninstall();
  }
  void OpenNative() { ASSERT_EQ(RECORDHUBOpenPSGFile(h, path.c_str()), 1); }
  Info& I() { return *Lookup(h); }
  const int16_t* Buf(int channel, int kind) {
    return static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(h, channel, kind));
  }

  HRECORDHUB h = nullptr;
  std::string path = Here("rh_page.dat");
};

}  // namespace recordhub::test

// A tiny recording written by the tests themselves (base rate 4: an event channel, an EEG channel
// and a respiration channel at half rate), and the fakes of the export's ports.
#pragma once
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/somnara/export/cutout.h"
#include "app/somnara/recording/opening.h"
#include "app/somnara/export/textexport.h"
#include "recordhub.h"
#include "sigstore.h"

namespace somnara::testing {

// Builds a small recording whose samples are computed from their index, opens recordings through
// RECORDHUB, and stands in for the window and plug-in ports. A test writes a file with
// WriteTinyRecording, opens it with OpenHub, runs an export with FakeUi and FakePlugins, then
// compares bytes or samples. The sample formulas take the index from the recording's start, so a
// cut-out can be checked against its source at an offset. The fakes only record calls and give
// preset answers.
constexpr int32_t kTinyRate = 4;

// Runs from -11 to 11 and repeats after 23 samples (n = 0 gives -11, n = 1 gives -4), so a shift
// by fewer than 23 samples shows up in a comparison.
inline int16_t TinyEeg(int32_t n) { return static_cast<int16_t>((n * 7) % 23 - 11); }
// Rises by 100 a sample; 330 is the last index that fits 16 bits (32700), which at two samples a
// second allows 165 seconds.
inline int16_t TinyResp(int32_t n) { return static_cast<int16_t>(100 * n - 300); }
// At four samples a second, 5 lies in second 1, and 17 and 18 in second 4, so a one-second
// recording has no event.
inline int16_t TinyEvent(int32_t n) { return n == 5 ? 3 : n == 17 ? 7 : n == 18 ? 8 : 0; }

// `seconds` seconds starting at the clock time given, on 2026-12-31.
inline bool WriteTinyRecording(const char* path, int32_t seconds, int h, int m, int s) {
  HBIOFILE f = SIGSTOREOpenBioFile(path, BIOFILE_CREATE, 4);
  if (!f) return false;
  SIGSTORESetInfo(f, 1, 1);
  SIGSTORESetInfo(f, 2, 110);
  for (int item = 3; item <= 6; ++item) SIGSTORESetInfo(f, item, 0);
  PSGFILECreateBaseHeader(f);
  PSGFILEStartRecordWave(f);
  const int32_t wave[][2] = {{1, 1}, {2, 3}, {3, 1}, {10, 2026}, {11, 12}, {12, 31}, {13, h}, {14, m}, {15, s},
                             {20, seconds * kTinyRate}, {21, kTinyRate}, {22, 50}};
  for (const auto& v : wave) PSGFILESetWaveInfo(f, 0, v[0], v[1]);
  // The rates must match the buffers of the frame loop below: four, four and two samples a second.
  struct Ch {
    const char* label;
    const char* unit;
    int32_t type, rate, eu, vu, euOff, vuOff, lowCut, highCut;
  } chans[] = {{"Event", "", 1, 4, 1, 1, 0, 0, 0, 0},
               {"C3-A2", "uV", 4, 4, 100, 1000, 5, 10, 0, 35},
               {"Flow", "%", 8, 2, 10, 100, 0, 0, 100, 15}};
  for (int c = 0; c < 3; ++c) {
    const Ch& ch = chans[c];
    const int32_t items[][2] = {{2, c + 1}, {3, ch.type}, {4, ch.rate}, {6, ch.eu}, {7, ch.vu}, {8, ch.euOff},
                                {9, ch.vuOff}, {11, ch.lowCut}, {13, ch.highCut}};
    for (const auto& it : items) PSGFILESetFrameChInfo(f, 0, it[0], c, it[1]);
    PSGFILESetFrameChText(f, 0, 1, c, ch.label);
    PSGFILESetFrameChText(f, 0, 2, c, ch.unit);
  }
  PSGFILECreateWaveInfo(f);
  PSGFILECreateFrameChInfo(f);
  SIGSTORESetTextBuffer(f, nullptr, -1, 8, 11, "TINY-1");
  PSGFILECreateTextInfo(f, nullptr, 130, 1);
  PSGFILECreateEventTable(f, 0, 1, 13, 32);
  // The codes 3, 7 and 8 are the nonzero values TinyEvent returns.
  PSGFILESetEventTableInfo(f, 0, 1, 3, "Obstructive apnea");
  PSGFILESetEventTableInfo(f, 0, 2, 7, "Desaturation");
  PSGFILESetEventTableInfo(f, 0, 3, 8, "Arousal");
  PSGFILECreateEventInfo(f);
  PSGFILECreateUserChInfo(f);
  PSGFILECreateFrameBuf(f, 1);
  bool ok = true;
  for (int32_t sec = 0; sec < seconds && ok; ++sec) {
    int16_t ev[4], eeg[4], resp[2];
    // Indexes count from the recording's start: second 4 covers 16 to 19, so its event samples are
    // 0, 7, 8, 0.
    for (int i = 0; i < 4; ++i) ev[i] = TinyEvent(sec * 4 + i), eeg[i] = TinyEeg(sec * 4 + i);
    for (int i = 0; i < 2; ++i) resp[i] = TinyResp(sec * 2 + i);
    PSGFILESetFramePointWaveEx(f, 1, 0, 1, 0, 2, ev);
    PSGFILESetFramePointWaveEx(f, 1, 0, 1, 1, 2, eeg);
    PSGFILESetFramePointWaveEx(f, 1, 0, 1, 2, 2, resp);
    ok = PSGFILESaveFrameWave(f, 1) == 1;
  }
  PSGFILEUpdateWaveInfo(f, seconds * kTinyRate);
  // After a failed frame the section is not ended, but the file is still closed and the result is
  // false.
  ok = ok && PSGFILEEndRecordWave(f) > 0;
  SIGSTORECloseBioFile(f);
  return ok;
}

// Returns null when the file does not open; otherwise the caller releases the hub with
// RECORDHUBDeleteInfo. `page` sets both the epoch and the page length in seconds.
inline HRECORDHUB OpenHub(const char* path, int32_t page, RecordingView* view = nullptr) {
  HRECORDHUB hub = RECORDHUBCreateInfo(nullptr);
  RECORDHUBSetInfo(hub, RHINFO_CHANNEL_SLOTS, 0, 128);
  RECORDHUBSetInfo(hub, RHINFO_EPOCH_SECONDS, 0, page);
  RECORDHUBSetInfo(hub, RHINFO_PAGE_SECONDS, 0, page);
  if (!RECORDHUBOpenPSGFile(hub, path)) {
    RECORDHUBDeleteInfo(hub);
    return nullptr;
  }
  if (view) {
    ReadRecordItems(hub, *view, 128);
    view->openMode = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_OPEN_MODE, 0));
    std::snprintf(view->path, sizeof view->path, "%s", path);
  } else {
    // Callers that pass no view skip ReadRecordItems, so the wave buffer is created here before
    // the page is loaded.
    RECORDHUBCreateWaveBuffer(hub, RECORDHUBGetInfo(hub, RHINFO_SECTION, 0), 1);
  }
  RECORDHUBPageControl(hub, RHPAGE_RELOAD);
  return hub;
}

class FakeUi : public ExportUi {
 public:
  // Counts the call even when `noticeOk` makes it answer false.
  bool OpenNotice() override { return ++notices, noticeOk; }
  void CloseNotice() override { ++closed; }
  void Progress(const char* text) override { progress.push_back(text ? text : "<hidden>"); }
  void Message(int id) override { messages.push_back(id); }
  bool ConfirmReplace(const char* path) override {
    asked.push_back(path);
    return replace;
  }
  bool noticeOk = true, replace = true;
  int notices = 0, closed = 0;
  std::vector<std::string> progress, asked;
  std::vector<int> messages;
};

// Keeps the path and range of the latest start only, while the counters add up over several runs;
// -1 means no start came.
class FakePlugins : public CutOutPlugins {
 public:
  void Started(const char* p, int32_t a, int32_t b) override {
    path = p, start = a, end = b;
    ++started;
  }
  void Done() override { ++done; }
  std::string path;
  int32_t start = -1, end = -1;
  int started = 0, done = 0;
};

// Binary mode keeps line ends unchanged for byte comparison. A file that cannot be opened reads as
// an empty string.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The result ends in a separator, so callers append the file name directly. An existing folder is
// reused with its contents.
inline std::string TempDir(const char* name) {
#ifdef _WIN32
  char buf[260];
  GetTempPathA(sizeof buf, buf);
  std::string dir = std::string(buf) + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\";
#else
  std::string dir = std::string("/tmp/") + name + "-" + std::to_string(::getpid());
  std::string cmd = "mkdir -p " + dir;
  if (std::system(cmd.c_str()) != 0) return "/tmp/";
  return dir + "/";
#endif
}

}  // namespace somnara::testing

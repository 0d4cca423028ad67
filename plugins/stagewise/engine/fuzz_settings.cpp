// Reads any bytes as the stager's condition file, settings file and report layout file, under
// a group mask and a condition-set number taken from the input's first values: every text
// must stay terminated in its field and every value the views index or divide by in range.
// The first value's bits 18-20 choose what a run does: 0 and 4 read the condition files, 1 and
// 5 the settings file, 2 and 6 the trend settings, 3 and 7 all three readers; 7 with bit 21 reads
// the trend settings, writes them and reads them back (the numbers must come back the same).
// One input runs one reader, or all of them for one in four, and writes for one in sixteen: the
// write and the read-back cost several reads (every trend key looked for and written in a file
// of the input's lines). Only the input's first 2 KB are the files: the settings files are small, and
// a write of every trend key into a file of thousands of lines would cost more than it finds.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "platform/inifile.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/fuzz_record.h"
#include "plugins/stagewise/engine/numbers.h"
#include "plugins/stagewise/engine/settings.h"
#include "platform/fuzzing/input.h"
#include "platform/fuzzing/scratch.h"

namespace {

using namespace stagewise;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckText(const char* text, size_t size) { Check(std::memchr(text, 0, size) != nullptr); }

void CheckRecord(const AUTOSTAGEINFO& info, bool trends) {
  CheckText(info.condTitle, sizeof info.condTitle);
  for (const AUTOSTAGECOMPCOND& c : info.cond) CheckText(c.Label, sizeof c.Label);
  for (const AUTOSTAGEFFTBAND& b : info.band) {
    CheckText(b.Label, sizeof b.Label);
    Check(b.MinFreq >= 0 && b.MinFreq <= 65535 && b.MaxFreq >= 0 && b.MaxFreq <= 65535);
  }
  for (const AUTOSTAGESLOT& s : info.slot) CheckText(s.Label, sizeof s.Label);
  Check(info.UseTrend >= 0 && info.UseTrend <= kStoredTrends);
  Check(info.trendViewTime >= 1 && info.epochTime >= 1);
  for (int n = 0; n < kStoredTrends; ++n) {
    const AUTOSTAGETREND& t = info.trend[n];
    Check(t.Mode >= 0 && t.Mode <= kLastTrendKind && t.AnalyType >= 0 && t.AnalyType <= kLastAnalysisType);
    Check(!trends || t.DivTime >= 1);
    CheckText(t.Label, sizeof t.Label);
    CheckText(t.SelLabel, sizeof t.SelLabel);
    for (int i = 0; i < kTrendScales; ++i)
      Check(t.MinScale[i] >= -32768 && t.MinScale[i] <= 32767 && t.MaxScale[i] >= -32768 && t.MaxScale[i] <= 32767);
  }
  for (const char* p : {info.CSVFile, info.EpochCSVFile, info.LoadScoreFilePath}) CheckText(p, kPathSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string f = fuzzing::ScratchPath("stagewise", "");
    mkdir(f.c_str(), 0700);
    return f + "/";
  }();
  fuzzing::Input in{data, size < 8 ? size : 8};
  const int32_t head = in.Next();
  const uint16_t mask = static_cast<uint16_t>(head);
  const uint16_t set = static_cast<uint16_t>((head >> 16) & 3);
  const int mode = (head >> 18) & 7;
  const bool write = mode == 7 && ((head >> 21) & 1) != 0;
  const int readers = write ? 2 : mode & 3;  // 0 conditions, 1 settings, 2 trends, 3 all
  const uint32_t split = static_cast<uint32_t>(in.Next());
  const uint8_t* body = size > 8 ? data + 8 : data;
  constexpr size_t kMostFileBytes = 2048;
  const size_t n = size > 8 ? std::min(size - 8, kMostFileBytes) : 0;
  // The first part is the condition file (and its numbered set 1, when the run reads that set),
  // the rest the settings file, which is the report layout file too: each reader looks for its
  // own sections there (one file of those bytes is parsed once for both).
  const size_t cond = n ? split % (n + 1) : 0;
  const char* const files[] = {"NHYPAUTO.INF", "STAGEWISE.INI", set == 1 ? "NHYPAUTO1.INF" : nullptr};
  if (!fuzzing::WriteScratch(folder + files[0], body, cond) ||
      !fuzzing::WriteScratch(folder + files[1], body + cond, n - cond) ||
      (files[2] && !fuzzing::WriteScratch(folder + files[2], body, cond)))
    return 0;

  // The run's parses leave the settings layer's cache with the run: the files go and a read of
  // each drops its entry. A parse kept for the next run is memory that run seems to leak when
  // its own input is the smaller, and libFuzzer runs such an input again to look for the leak.
  struct Forget {
    const char* const* files;
    ~Forget() {
      for (int i = 0; i < 3; ++i) {
        if (!files[i]) continue;
        const std::string path = folder + files[i];
        unlink(path.c_str());
        plat::IniGetInt("x", "x", 0, path.c_str());
      }
    }
  } forget{files};
  // The files were written just now: the readers of one run parse each of them once (the
  // trend save goes through the same layer, and the read-back sees it at once).
  plat::IniReadScope readOnce;
  const RunRecord info;
  if (!SetSettingsFolder(*info, folder.c_str())) return 0;
  std::snprintf(info->reportLayoutFile, kPathSize, "%s", info->stagewiseIni);
  info->AutoCondExtend = set;
  info->epochTime = info->trendViewTime = 1;  // as the readers leave them at the least
  if (readers == 1 || readers == 3) ReadStageSettings(*info);
  if (readers == 0 || readers == 3) ReadAnalysisCondition(*info, mask);
  if (readers >= 2) ReadTrendSettings(*info);
  CheckRecord(*info, readers >= 2);

  // The scale lists as the reader sees them, straight from the bytes.
  std::string text(reinterpret_cast<const char*>(body + cond), n - cond);
  int16_t values[12];
  const int32_t count = ParseNumbers(text.c_str(), values, 12);
  Check(count >= 0 && count <= 12);

  if (!write) return 0;

  // What the trend settings write reads back as the same numbers.
  if (!WriteTrendSettings(*info)) return 0;
  // The read-back record is made once: its trends start from a new record's at every run, and
  // the reader sets everything else it compares.
  static const std::unique_ptr<AUTOSTAGEINFO> fresh = AllocAutoStageInfo(nullptr);
  static const std::unique_ptr<AUTOSTAGEINFO> back = [] {
    auto r = AllocAutoStageInfo(nullptr);
    SetSettingsFolder(*r, folder.c_str());
    return r;
  }();
  std::copy(std::begin(fresh->trend), std::end(fresh->trend), std::begin(back->trend));
  ReadTrendSettings(*back);
  Check(back->UseTrend == info->UseTrend && back->trendViewTime == info->trendViewTime);
  for (int g = 0; g < kStoredTrends; ++g) {
    const AUTOSTAGETREND& a = info->trend[g];
    const AUTOSTAGETREND& b = back->trend[g];
    Check(a.Mode == b.Mode && a.AnalyType == b.AnalyType && a.DivTime == b.DivTime && a.SelSignal == b.SelSignal);
    Check(std::memcmp(a.MinScale, b.MinScale, sizeof a.MinScale) == 0);
    Check(std::memcmp(a.MaxScale, b.MaxScale, sizeof a.MaxScale) == 0);
  }
  return 0;
}

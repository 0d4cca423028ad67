#include "plugins/stagewise/engine/epochfiles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/textfmt.h"
#include "plugins/stagewise/engine/stagecode.h"

namespace stagewise {
namespace {

// The header's Greek letters are the two-byte Shift-JIS characters of the Japanese code page
// in both builds, whatever the source's own character set.
const char* const kHeader[] = {
    "Epoch",        "Time",           "Stage",         "Judge(%)",      "%TIME(\x83\xbf)",
    "%TIME(\x83\xc2)", "%TIME(\x83\xc6)", "SpindleCount", "K-ComplexCount", "REMs Count",
    "EEG-EMG Level", "EEG-EMG %TIME",  "EMG Level",     "EMG %Time",     "Hi-EMG %Time",
};

// The hypnogram's stage indices 1-9 as the file writes them; anything else is "-".
const char* StageText(int32_t chartCode) {
  static const char* const kText[] = {"W", "R", "1", "2", "3", "4", "M", "1R", "AD"};
  return chartCode >= 1 && chartCode <= 9 ? kText[chartCode - 1] : "-";
}

// The stager prints its figures as its reports do: ties away from zero.
constexpr plat::fmt::Ties kTies = plat::fmt::Ties::AwayFromZero;

char DelimiterOf(int32_t choice) { return choice == CSV_BLANK ? ' ' : choice == CSV_TAB ? '\t' : ','; }

}  // namespace

std::string EpochParamText(const AUTOSTAGEINFO& info, int32_t delimiter) {
  const char d = DelimiterOf(delimiter);
  std::string text;
  for (const char* h : kHeader) (text += h) += d;
  text += '\n';
  const int64_t count = std::min<int64_t>(std::max(info.epochHighWater, 0), int64_t(info.epochResults.size()));
  const int64_t start = info.timeMode == 0 ? int64_t{info.startClock[3]} * 3600 + int64_t{info.startClock[4]} * 60 +
                                                 int64_t{info.startClock[5]}
                                           : 0;
  for (int64_t i = 0; i < count; ++i) {
    const AUTOSTAGEEPOCH& e = info.epochResults[size_t(i)];
    int64_t t = i * info.epochTime + start;
    t %= 86400;
    if (t < 0) t += 86400;
    int32_t judge = 0;
    for (int32_t s : e.Score) judge = std::max(judge, s);
    auto field = [&](const std::string& value) { (text += value) += d; };
    auto integer = [&](int64_t v) { field(plat::fmt::Format(kTies, "%lli", {static_cast<long long>(v)})); };
    auto level = [&](float v) { field(plat::fmt::Format(kTies, "%3.2f", {v})); };
    integer(i);
    field(plat::fmt::Format(kTies, "%02i:%02i:%02i", {int(t / 3600), int(t % 3600 / 60), int(t % 60)}));
    field(StageText(StageToChartCode(e.Stage)));
    integer(judge);
    integer(e.AlphaTime);
    integer(e.DeltaTime);
    integer(e.ThetaTime);
    integer(e.SpindleCount);
    integer(e.KCompCount);
    integer(e.REMsCount);
    level(e.EEGEMGAmp);
    integer(e.EEGEMGTime);
    level(e.EMGAmp);
    integer(e.EMGTime);
    integer(e.HiEMGTime);
    text += '\n';
  }
  return text;
}

int32_t WriteEpochParamCSV(const AUTOSTAGEINFO& info, int32_t delimiter, const char* path) {
  if (info.epochResults.empty() || !path || !*path) return 0;
  const std::string text = EpochParamText(info, delimiter);
  plat::SaveTransaction save(path);
  if (!save.ok()) return 0;
  save.Write(text.data(), text.size());
  return save.Commit() ? 1 : 0;
}

bool CutOutHypnoPath(const char* cutPath, char (&out)[kPathSize]) {
  if (!cutPath) return false;
  const size_t length = size_t(std::find(cutPath, cutPath + kPathSize, '\0') - cutPath);
  if (length <= 4 || length >= size_t(kPathSize)) return false;
  // Only a '.' of the file name starts its extension: a folder such as "D:\night.01\" keeps
  // its name, and a trail byte is never taken for a separator or a dot.
  const char* dot = plat::FindExtension(cutPath);
  const size_t keep = dot && dot - cutPath >= 2 ? size_t(dot - cutPath) : length;
  static const char kExtension[] = ".HYP";
  if (keep + sizeof kExtension > size_t(kPathSize)) return false;
  std::memmove(out, cutPath, keep);
  std::memcpy(out + keep, kExtension, sizeof kExtension);
  return true;
}

bool CutOutEpochRange(const AUTOSTAGEINFO& info, int32_t* first, int32_t* end) {
  if (info.epochTime <= 0) return false;  // a record without an epoch length has no epochs
  const int32_t f = info.cutStart / info.epochTime, e = info.cutEnd / info.epochTime;
  if (e < f) return false;
  if (first) *first = f;
  if (end) *end = e;
  return true;
}

int32_t CopyHypnoForCutOut(AUTOSTAGEINFO& info, Hypno& hypno) {
  char path[kPathSize];
  if (!CutOutHypnoPath(info.cutPath, path)) return 0;
  std::memcpy(info.cutPath, path, sizeof path);
  int32_t first = 0, end = 0;
  if (CutOutEpochRange(info, &first, &end)) hypno.CopyHypnoData(info.cutPath, first, end);
  return 0;
}

void CutOutDone(AUTOSTAGEINFO& info, Hypno* hypno) {
  if (info.cutPending && info.recordOpen && !info.preScore && !info.hypReadOnly && info.hypnogram && hypno)
    CopyHypnoForCutOut(info, *hypno);
  info.cutPending = 0;
}

}  // namespace stagewise

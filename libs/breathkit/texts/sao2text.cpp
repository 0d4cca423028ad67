// The desaturation trend output text: the SpO2 trend of one SaO2 slot, with the heart rate of
// an HR slot and the sleep stage of every row, under a header of recording and patient data.
#include <algorithm>
#include <vector>

#include "libs/breathkit/record/hypport.h"
#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "sleepchart.h"
#include "libs/breathkit/record/textfmt.h"
#include "libs/breathkit/trends/trendwork.h"

namespace breathkit {
namespace {

struct PatientField {
  const char* label;
  int32_t id;
};
constexpr PatientField kPatientFields[] = {
    {"ID", 11},          {"NAME1", 13},         {"NAME2", 14},       {"SEX", 21},
    {"AGE", 23},         {"BIRTH", 22},         {"HEIGHT", 24},      {"WEIGHT", 25},
    {"ATTACH", 104},     {"REQUESTDOCTOR", 105}, {"TECHNICIAN", 106}, {"READERDOCTOR", 107},
    {"MEDICINE", 201},   {"COMMENT1", 301},     {"COMMENT2", 302},   {"COMMENT3", 303},
    {"COMMENT4", 304},   {"COMMENT5", 305},
};

// The label of a hypnogram stage index; unscored and unknown stages print nothing.
const char* StageLabel(uint16_t stage) {
  static const char* const kLabels[] = {"", "W", "R", "1", "2", "3", "4", "MT", "1R", "AD"};
  return stage < sizeof kLabels / sizeof kLabels[0] ? kLabels[stage] : "";
}

// The largest stage table made: epochs beyond it are outside any recording.
constexpr int64_t kMaxEpochs = int64_t(1) << 22;

// The points of a slot that its block holds, 0 without a block.
int32_t HeldPoints(const RespTrendSlot& s) {
  if (!s.data || s.pointsInUse <= 0) return 0;
  return std::min(s.pointsInUse, PointRoom(s, 2, 0));
}

}  // namespace

std::string SaO2AnalysisText(RESPINFO& r, const HypnogramPort& hyp, int32_t stageColumn, int32_t separator,
                             int32_t sao2Slot, int32_t hrSlot) {
  RespTrendSlot* sao2 = TrendSlotOf(r, sao2Slot);
  RespTrendSlot* hr = hrSlot >= 0 ? TrendSlotOf(r, hrSlot) : nullptr;
  if (!sao2) return std::string();
  // The stage of each epoch; a hypnogram shorter than the sleep end is read on past it.
  int64_t epochs = hyp.Info(HYPINFO_EPOCHCOUNT, 0);
  if (r.epochTime <= 0) return std::string();
  if (epochs * r.epochTime < r.sleepEndSecond) epochs = r.sleepEndSecond / r.epochTime + 10;
  if (epochs <= 0 || epochs > kMaxEpochs) return std::string();
  std::vector<uint16_t> stages(static_cast<size_t>(epochs));
  for (int64_t e = 0; e < epochs; ++e) stages[size_t(e)] = uint16_t(hyp.StageInfo(int32_t(e)) & 0xFFFF);
  // Seconds past the table read the unscored stage.
  auto stageOf = [&](int64_t second) -> uint16_t {
    const int64_t e = second >= 0 ? second / r.epochTime : -1;
    return e >= 0 && e < epochs ? stages[size_t(e)] : 0;
  };

  const char sep[2] = {separator == 1 ? ' ' : separator == 2 ? '\t' : ',', '\0'};
  const int16_t* st = r.startTime;
  std::string t = "Brevane Trend Graph Output\r\n";
  t += fmt::Format("Date%s%4i/%02i/%02i\r\n", {sep, st[0], st[1], st[2]});
  t += fmt::Format("Time%s%02i:%02i:%02i\r\n", {sep, st[3], st[4], st[5]});
  for (const PatientField& f : kPatientFields) {
    char text[512] = {};
    hyp.PatientText(f.id, text);
    text[sizeof text - 1] = '\0';
    t += fmt::Format("%s%s%s\r\n", {f.label, sep, text});
  }
  t += "\r\n";
  t += fmt::Format("Onset Time%s%i\r\n", {sep, r.onsetSecond});
  t += fmt::Format("Offset Time%s%i\r\n", {sep, r.sleepEndSecond});
  t += "\r\n";
  t += fmt::Format("Epoch%sTime%s", {sep, sep});
  if (stageColumn != 0) t += fmt::Format("Stage%s", {sep});
  t += "SpO2";
  if (hr) t += fmt::Format("%sHR", {sep});
  t += "\r\n";

  const int32_t points = HeldPoints(*sao2);
  if (points == 0) return t;
  plat::MovableLockGuard<const int16_t> sao2Points(sao2->data);
  if (!sao2Points) return t;
  // The HR values join the rows only from a slot of the same point time with points.
  const bool hrRows = hr && hr->divTime == sao2->divTime && HeldPoints(*hr) > 0;
  plat::MovableLockGuard<const int16_t> hrPoints(hrRows ? hr->data : nullptr);
  const int32_t hrHeld = hrRows ? HeldPoints(*hr) : 0;
  const RespTrendSource& c = sao2->sources[0];
  // The rows' clock is the recording's: where the trend graph is scrolled to does not move it.
  const int64_t clock = int64_t(st[3]) * 3600 + int64_t(st[4]) * 60 + st[5];
  for (int32_t i = 0; i < points; ++i) {
    const int64_t second = int64_t(i) * sao2->divTime / 1000;
    const int64_t at = clock + second;
    t += fmt::Format("%i%s%2lli:%02lli:%02lli%s", {i + 1, sep, (long long)(at / 3600), (long long)(at % 3600 / 60),
                                                 (long long)(at % 60), sep});
    if (stageColumn != 0) t += fmt::Format("%s%s", {StageLabel(stageOf(second)), sep});
    double spo2 = 0.0;
    if (sao2->mode == RESPTRACE_SAO2 && c.digSpan != 0)
      spo2 = double(int64_t(sao2Points.get()[i]) - c.digMin) * c.physSpan / c.digSpan + c.physMin;
    t += fmt::Format("%5.2f", {spo2});
    if (hrRows && hrPoints && i < hrHeld) {
      const double rate = hr->mode == RESPTRACE_HR ? hrPoints.get()[i] * 0.01 : 0.0;
      t += fmt::Format("%s%5.2f", {sep, rate});
    }
    t += "\r\n";
  }
  return t;
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

HRESPBLOCK WINAPI BRKITCreateSaO2AnalyText(HRESPINFO h, int32_t stageColumn, int32_t separator, int32_t sao2Slot,
                                          int32_t hrSlot) {
  RESPINFO* r = Lock(h);
  if (!r || sao2Slot < 0 || sao2Slot >= RESPTREND_SLOTS) return nullptr;
  const std::string text = SaO2AnalysisText(*r, SleepchartPort(r->hypnogram), stageColumn, separator, sao2Slot,
                                            hrSlot >= RESPTREND_SLOTS ? -1 : hrSlot);
  // The block is the text's size, however long the patient texts are.
  HRESPBLOCK block = plat::MovableAlloc(text.size() + 1);
  if (plat::MovableLockGuard<char> p(block); p) {
    std::copy(text.begin(), text.end(), p.get());
    p.get()[text.size()] = '\0';
  }
  return block;
}

}  // extern "C"

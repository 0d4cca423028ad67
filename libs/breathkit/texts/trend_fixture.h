// What the tests of the leg movement, trend and log texts share: a hypnogram port that answers
// only what the heart-rate table asks (the scoring standard and the stage labels, those of the
// factory hypnogram settings unless a test changes them), and line k of a text.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "libs/breathkit/record/hypport.h"
#include "sleepchart.h"

namespace breathkit_test {

class StageLabels final : public breathkit::HypnogramPort {
 public:
  int32_t scoreMode = 0;
  // By stage index - 1: Wake, REM, Stage 1 ... Alpha-Delta.
  std::vector<std::string> labels{"Wake",    "REM", "Stage 1",     "Stage 2",    "Stage 3",
                                  "Stage 4", "MT",  "Stage 1-REM", "Alpha-Delta"};
  int32_t Info(int32_t item, int32_t) const override { return item == HYPINFO_SCOREMODE ? scoreMode : 0; }
  uint32_t StageInfo(int32_t) const override { return 0; }
  int32_t StageReport(int32_t, int32_t) const override { return 0; }
  int32_t StageClass(int32_t) const override { return 0; }
  int32_t Text(int32_t type, int32_t index, char* b) const override {
    if (!b) return 0;
    b[0] = '\0';
    if (type != HYPTEXT_STAGELABEL || index < 0 || index >= int32_t(labels.size())) return 0;
    std::strcpy(b, labels[size_t(index)].c_str());
    return int32_t(labels[size_t(index)].size());
  }
  int32_t PatientText(int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }
};

// The factory stage labels, for the tables that the table-wide tests build through one call shape.
inline const StageLabels& FactoryStageLabels() {
  static const StageLabels labels;
  return labels;
}

// Line k (from 0) of a text of CR LF lines, without its CR LF.
inline std::string TextLine(const std::string& text, int k) {
  size_t at = 0;
  for (int i = 0; i < k; ++i) {
    at = text.find("\r\n", at);
    if (at == std::string::npos) return "(no line " + std::to_string(k) + ")";
    at += 2;
  }
  return text.substr(at, text.find("\r\n", at) - at);
}

}  // namespace breathkit_test

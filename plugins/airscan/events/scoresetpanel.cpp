// The channel panel's score button and "Compare": the score-set selection, a new set with its
// carry-over, and the comparison of two sets, on the plug-in's record and result files.
#include <windows.h>

#include <string>

#include "platform/textfmt.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/events/scoresetdialogs.h"
#include "plugins/airscan/events/scoresetpanel.h"
#include "plugins/airscan/events/scoresets.h"

namespace airscan_plug {

namespace {

// The current set into its result files, as the plug-in's save does.
void SaveCurrentSet(Plugin& p) { SendMessageA(p.w, OPTM_SAVERESULT, 0, 0); }

void OpenSet(Plugin& p, int set) {
  p.info.scoreSet = static_cast<uint16_t>(set);
  RespAnalyOpenResultFiles(p, 0, set, p.info.recordPath);
  RefreshScoreSetFlags(p);
}

}  // namespace

// 1 when another set became current (the panel then shows its number and refreshes).
int RespScoreSelectDialog(HWND owner, Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (r.recordState == 0) {
    MessageBeep(0);
    return 0;
  }
  int chosen = r.scoreSet;
  const int end = RunSelectScoreDialog(owner, Module(), r.scoreSetExists, r.scoreSet, &chosen);
  if ((end != 1 && end != 6) || chosen == r.scoreSet || chosen < 0 || chosen >= kScoreSets) return 0;
  if (end == 1) {
    SaveCurrentSet(p);
    OpenSet(p, chosen);
  } else {
    uint16_t carry[3] = {r.newCopyRespScore, r.newCopyArousalScore, r.newCopyPLMScore};
    if (RunNewScoreDialog(owner, Module(), carry) != 1) return 0;
    r.newCopyRespScore = carry[0], r.newCopyArousalScore = carry[1], r.newCopyPLMScore = carry[2];
    const NewSetPlan plan = PlanNewSet(carry, r.scoreSetExists[chosen]);
    // A set holding data would be overwritten or emptied: the user says so first.
    if (plan.confirm) {
      namespace fmt = plat::fmt;
      const std::string ask = fmt::Format(fmt::Ties::ToEven, "Score%iには解析データがあります。上書きしますか？", {chosen + 1});
      if (MessageBoxA(owner, ask.c_str(), "解析スコアの移行選択..", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
    }
    SaveCurrentSet(p);
    if (plan.copy) RespAnalyCopyScoreFiles(p, chosen, r.recordPath);
    OpenSet(p, chosen);
    if (plan.clear[0]) BRKITClearRespIndexData(p.Resp(), -1, 0);
    if (plan.clear[1]) BRKITClearArousalIndexData(p.Resp(), -1, 0);
    if (plan.clear[2]) BRKITClearPLMsIndexData(p.Resp(), -1, 0);
  }
  r.scoreSetExists[r.scoreSet] = r.recordState;
  return 1;
}

// The comparison of two sets, read from their result files into the comparison records.
void RespScoreCompareDialog(HWND owner, Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (r.recordState == 0 || !r.respInfo2 || !r.respInfo3) return;
  CompareSession s;
  s.module = Module();
  s.exists = r.scoreSetExists;
  s.set1 = s.set2 = r.scoreSet;
  s.overlap[0] = &r.overlap0, s.overlap[1] = &r.overlap1, s.overlap[2] = &r.overlap2;
  s.info1 = static_cast<HRESPINFO>(r.respInfo2);
  s.info2 = static_cast<HRESPINFO>(r.respInfo3);
  s.hypnogram = p.Hypno();
  s.context = &p;
  s.open = [](void* c, int selector, int set) {
    Plugin& plug = *static_cast<Plugin*>(c);
    return RespAnalyOpenResultFiles(plug, selector, set, plug.info.recordPath) != 0;
  };
  RunCompareDialog(owner, s);
}

}  // namespace airscan_plug

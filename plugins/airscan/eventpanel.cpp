// The channel panel's "Event Score Import..": after the file choice, the format dialog, the
// reading of every family switched on, and one confirmation and apply per family.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/mbcs.h"
#include "plugins/airscan/airscan.h"
#include "plugins/airscan/eventapply.h"
#include "plugins/airscan/eventdialogs.h"
#include "plugins/airscan/eventpanel.h"

namespace airscan_plug {

namespace {

// An event file larger than this is not an event list (and would not fit the list anyway).
constexpr int64_t kMaxEventFile = int64_t(1) << 30;

bool ReadWhole(const char* path, std::vector<char>& out) {
  out.clear();
  plat::File f;
  if (!f.Open(path, plat::OpenMode::Read)) return false;
  const int64_t size = f.Size();
  if (size < 0 || size > kMaxEventFile) return false;
  out.resize(static_cast<size_t>(size));
  const int64_t n = size ? f.ReadUpTo(0, out.data(), out.size()) : 0;
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return true;
}

}  // namespace

int RespScoreLoadRun(HWND owner, Plugin& p, const char* chosenPath) {
  RespAnalyInfo& r = p.info;
  if (!chosenPath || !chosenPath[0] || !p.Resp()) return 0;
  plat::CopyText932(r.loadScoreFilePath, sizeof r.loadScoreFilePath, chosenPath);
  EventImportSession s;
  s.module = Module();
  s.inf = r.scoreLoadIniPath;
  s.filePath = chosenPath;
  s.loadType = r.respTxLoadType < kEventFormats ? r.respTxLoadType : 0;
  ReadImportHead(s);
  if (RespScoreLoadShowSetup(owner, s) != 1) return 0;
  r.respTxLoadType = static_cast<uint16_t>(s.loadType);
  std::vector<char> bytes;
  if (!ReadWhole(chosenPath, bytes)) return 0;
  const EventTarget t{r.totalSeconds, {r.startClock[3], r.startClock[4], r.startClock[5]}};
  const EventImport im = ParseEvents(bytes.data(), bytes.size(), s.format, t);
  if (im.events.empty()) return 0;
  int applied = 0;
  const PlmGrouping plm{r.engine.cond.legGroupCount, r.engine.cond.legMinInterval, r.engine.cond.legMaxInterval};
  for (int family = 0; family < kEventFamilies; ++family) {
    if (!s.format.familySw[family]) continue;
    if (RespScoreLoadConfirm(owner, s.module, family, im.count[family], im.dropped[family]) != 1) continue;
    if (ApplyEventFamily(p.Resp(), im, family, plm) >= 0) ++applied;
  }
  if (applied) {
    RespAnalyRecalcReport(p);
    RefreshChannelPanel(p);
  }
  return applied;
}

}  // namespace airscan_plug

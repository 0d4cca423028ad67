// The channel panel's "Event Score Import..": the file choice, the format dialog, the reading
// of every family switched on, and one confirmation and apply per family.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "paneutil.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/mbcs.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/events/eventapply.h"
#include "plugins/airscan/events/eventdialogs.h"
#include "plugins/airscan/events/eventpanel.h"

namespace airscan_plug {

namespace {

// An event file larger than this is not an event list (and would not fit the list anyway).
constexpr int64_t kMaxEventFile = int64_t(1) << 30;
constexpr char kFilter[] = "Text File(*.TXT)|*.txt|CSV File(*.CSV)|*.csv|All Files(*.*)|*.*|";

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


void DebugLine(void*, const char* text) { PaneUtilDebugText(text); }

// What follows the apply of one family: the body positions of the respiratory events while
// the run's per-second records are there, the windows showing the family, the figures.
// The saturation at the imported respiratory events, from the run's records of the SaO2 channel
// when this session analysed the night, else from the stored SaO2 trend.
void ImportedEventSaO2(Plugin& p) {
  const airscan::RespEngineState& s = p.info.engine;
  SaO2Source src;
  src.hypoFall = s.cond.hypoSaO2DownLevel;
  src.nadirDelay = s.cond.hypoSaO2Delay;
  const airscan::RespAnalyChannel* sao2 = s.ChannelOf(airscan::ROLE_SAO2);
  if (sao2 && s.secondCursor >= 1 && !s.secondBlock.empty()) {
    src.channel = s.roleChannel[airscan::ROLE_SAO2];
    src.seconds = s.secondBlock.data();
    src.records = int32_t(std::min<size_t>(size_t(s.secondCount), s.secondBlock.size()));
    src.physSpan = sao2->calEU, src.digSpan = sao2->calVU, src.physMin = sao2->offsetCal, src.digMin = sao2->offsetAD;
  }
  MeasureEventSaO2(p.Resp(), src);
}

void AfterApply(Plugin& p, int family) {
  if (family == 0) {
    ImportedEventSaO2(p);
    RespAnalyPositionsFromRecords(p);
    RefreshTargets(p, REFRESH_RESP | REFRESH_LOG);
    RespAnalyRecalcReport(p);
  } else if (family == 1) {
    RefreshTargets(p, REFRESH_RESP);
    RespAnalyRecalcReport(p);
  } else {
    RefreshTargets(p, REFRESH_PLM);
  }
}

}  // namespace

plat::FileDialogRecord& ModuleDialogRecord() {
  static plat::FileDialogRecord record(".\\", "TXT");
  return record;
}

bool RespScoreLoadSelectFile(HWND owner, Plugin& p, int format) {
  RespAnalyInfo& r = p.info;
  r.respTxLoadType = static_cast<uint16_t>(format >= 0 && format < kEventFormats ? format : 0);
  plat::FileDialogRecord& d = ModuleDialogRecord();
  plat::InitOpenFileNameDefaults(d, owner, 0);
  plat::CopyText932(d.defaultExtension, sizeof d.defaultExtension, "TXT");
  plat::ProposeRememberedFile(d, owner, "Event Score Text File Select", kFilter, r.loadScoreFilePath,
                              sizeof r.loadScoreFilePath);
  if (!GetOpenFileNameA(&d.ofn)) return false;
  // A chosen path longer than the record's is refused rather than cut.
  if (std::strlen(d.file) >= sizeof r.loadScoreFilePath) return false;
  plat::CopyText932(r.loadScoreFilePath, sizeof r.loadScoreFilePath, d.file);
  return true;
}

int RespScoreLoadImport(HWND owner, Plugin& p) {
  if (!p.Resp() || p.info.recordState == 0) return 0;
  if (!RespScoreLoadSelectFile(owner, p, p.info.respTxLoadType)) return 0;
  char chosen[kPathSize];
  plat::CopyText932(chosen, sizeof chosen, p.info.loadScoreFilePath);
  return RespScoreLoadRun(owner, p, chosen);
}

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
  const EventDebug debug{nullptr, DebugLine};
  const EventImport im = ParseEvents(bytes.data(), bytes.size(), s.format, t, &debug);
  if (im.events.empty()) return 0;
  int applied = 0;
  const PlmGrouping plm{r.engine.cond.legGroupCount, r.engine.cond.legMinInterval, r.engine.cond.legMaxInterval};
  for (int family = 0; family < kEventFamilies; ++family) {
    if (!s.format.familySw[family]) continue;
    if (RespScoreLoadConfirm(owner, s.module, family, im.count[family], im.dropped[family]) != 1) continue;
    if (ApplyEventFamily(p.Resp(), im, family, plm) < 0) continue;
    ++applied;
    AfterApply(p, family);
  }
  if (applied) {
    r.resultDamaged = 0;  // the night is scored anew: its save may replace the damaged files
    RefreshChannelPanel(p);
  }
  // Lines beyond the import's capacity are not taken: the status line says how many and why.
  const std::string notTaken = NotTakenStatus(im, r.language);
  if (!notTaken.empty()) {
    plat::CopyText932(r.statusText, sizeof r.statusText, notTaken.c_str());
    plugbase::NotifyHostSendW12(p.w, OPTN_STATUSERROR);
  }
  return applied;
}

}  // namespace airscan_plug

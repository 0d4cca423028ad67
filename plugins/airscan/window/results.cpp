// The result files of a score set opened into a scoring record, the copy of an event file to a
// new set, the SaO2 analysis export, the conditions pushed into the scoring record and the
// monitor's overlays and value columns of the analysed channels.
#include <cstdio>
#include <cstring>
#include <vector>

#include "brainwatch.h"
#include "libs/airscan_engine/roles.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "plugins/airscan/window/airscan.h"
#include "plugins/airscan/window/settings.h"
#include "plugins/airscan/trends/trendconds.h"
#include "plugins/airscan/window/tables.h"
#include "resources/airscan/airscan_res.h"

using namespace plugbase;

namespace airscan_plug {

namespace {

// The property goes in the low word and the index, often a channel number, in the high word.
// Without a monitor window nothing is sent, so callers need no test of their own.
void Prop(Plugin& p, int property, int index, int32_t value) {
  if (HWND m = p.Monitor()) SendMessageA(m, BWM_SETPROPERTY, MAKEWPARAM(property, index), value);
}

// Null for a selector outside 0 to 2 as well as for a record not made yet; the open then stops at
// forming names.
HRESPINFO Selected(const Plugin& p, int selector) {
  switch (selector) {
    case 0: return static_cast<HRESPINFO>(p.info.respInfo);
    case 1: return static_cast<HRESPINFO>(p.info.respInfo2);
    case 2: return static_cast<HRESPINFO>(p.info.respInfo3);
    default: return nullptr;
  }
}

// Taking the array by reference keeps sizeof at kPathSize; a plain pointer parameter would cut
// each path to pointer size.
void Keep(char (&out)[kPathSize], const std::string& s) { plat::CopyText932(out, sizeof out, s.c_str()); }

// The SaO2 and position traces of a trend condition read from the settings take the
// recording's channels of those roles.
void TraceChannels(RespAnalyInfo& r) {
  for (int k = 0; k < kUserTraces; ++k) {
    RespTrendTrace& t = r.trend.traces[k];
    // Other modes give -1 and are skipped. When the recording has no channel for the role, the
    // selection read from the settings stays as it is.
    const int role = t.mode == TRACE_SAO2 ? airscan::ROLE_SAO2 : t.mode == TRACE_POSITION ? airscan::ROLE_POSITION : -1;
    if (role < 0) continue;
    if (const airscan::RespAnalyChannel* c = r.engine.ChannelOf(role)) {
      t.selSignal = c->signalType;
      plat::CopyText932(t.selLabel, kLabelSize, c->label);
    }
  }
}

// Both texts serve as format strings with one argument, so a reworded text must keep exactly one
// %s.
constexpr char kDamagedJP[] = "結果ファイル %s が壊れているため読み込みませんでした。再解析するまで上書きしません。";
constexpr char kDamagedEG[] =
    "The result file %s is damaged and was not read; it is not saved over until the night is analysed again.";

}  // namespace

void DamagedResultStatus(RespAnalyInfo& r, const char* file) {
  // The file's own name: the folder is the recording's, and a long one would push the rest off.
  const char* name = file;
  // In code page 932 the second byte of a double-byte character can equal the backslash, so lead
  // bytes step over their partner. The c[1] test keeps a lead byte at the very end from stepping
  // past the terminator. "C:\N1\A.RSP" gives "A.RSP".
  for (const char* c = file; *c; ++c) {
    if (plat::IsLeadByte932(uint8_t(*c)) && c[1]) ++c;
    else if (*c == '\\' || *c == '/') name = c + 1;
  }
  std::snprintf(r.statusText, sizeof r.statusText, r.language ? kDamagedJP : kDamagedEG, name);
}

// Returns 0 when no names could be formed, 1 when names exist but no stored results were opened, 2
// when they were. Selector 0 is the window's main record and also updates the window's names,
// states, trend condition, roles and display; 1 and 2 fill just their own record. The order
// matters: names, conditions, open, trend condition, role matching, display switches, refresh.
uint16_t RespAnalyOpenResultFiles(Plugin& p, int selector, int set, const char* path) {
  RespAnalyInfo& r = p.info;
  HRESPINFO main = p.Resp();
  BRKITSetInfo(main, RESPINFO_EMGTRENDENABLE, 0, r.emgTrendEnable);
  r.pesEnabled = uint16_t(BRKITGetInfo(main, RESPINFO_PESENABLE, 0) > 0);
  HRESPINFO info = Selected(p, selector);
  uint16_t result = 0;
  ResultNames names;
  // More than three characters means more than a bare drive root such as "C:\". A negative key
  // state means Shift is held, which DivTimeFor weighs together with the present value.
  if (path && std::strlen(path) > 3) {
    const bool shift = plat::KeyState(VK_SHIFT) < 0;
    BRKITSetInfo(main, RESPINFO_DIVTIME, 0, DivTimeFor(BRKITGetInfo(main, RESPINFO_DIVTIME, 0), shift));
  }
  if (ResultNamesOf(path, set, &names)) {
    // The kept names belong to the main set: the score set copy, the existence flags and the SaO2
    // export work from them later, so opening another record must leave them alone.
    if (selector == 0) {
      Keep(r.resultBase, names.base), Keep(r.rspName, names.rsp), Keep(r.rtdName, names.rtd);
      Keep(r.pesName, names.pes), Keep(r.csvName, names.csv), Keep(r.sao2Name, names.sao2);
    }
    result = 1;
  }
  if (result && info) {
    int32_t startOffset = 0;
    // Without a hypnogram the epoch figures already held stay in force. The product is formed in
    // 64 bits before narrowing: 20 s times 1440 epochs gives 28800 s. The engine gets the same two
    // figures so that both sides count epochs alike.
    if (selector == 0 && p.Hypno()) {
      r.epochTime = NSLEEPCHARTGetInfo(p.Hypno(), HYPINFO_EPOCHTIME, 0);
      r.epochCount = NSLEEPCHARTGetInfo(p.Hypno(), HYPINFO_EPOCHCOUNT, 0);
      startOffset = NSLEEPCHARTGetInfo(p.Hypno(), HYPINFO_STARTOFFSET, 0);
      for (int i = 0; i < 6; ++i) r.recStart[i] = NSLEEPCHARTGetInfo(p.Hypno(), HYPINFO_STARTTIME, i);
      r.totalSeconds = int32_t(int64_t(r.epochTime) * r.epochCount);
      r.engine.epochTime = r.epochTime;
      r.engine.epochCount = r.epochCount;
    }
    const airscan::RespAutoCondition& k = r.engine.cond;
    // Pairs of property and value, set before the buffer is made and the files are read. Records 1
    // and 2 take them too, so they work with the same limits as the main one.
    const int32_t pushed[][2] = {{RESPINFO_EPOCHTIME, r.epochTime}, {RESPINFO_RECORDSECONDS, r.totalSeconds},
                                 {RESPINFO_APNEATIME, k.apneaDuration}, {RESPINFO_HYPOTIME, k.hypopneaDuration},
                                 {RESPINFO_AROUSALTIME, k.arousalMinDur}, {RESPINFO_SAO2LIMITLEVEL, k.sao2LimitLevel},
                                 {RESPINFO_SAO2SMOOTH, r.sao2TrendSmothSw}, {RESPINFO_PLMSELECTPATTERN, r.plmSelectPattern},
                                 {RESPINFO_PLMWAKESTAGE, r.plmWakeStageSw}};
    for (const auto& item : pushed) BRKITSetInfo(info, item[0], 0, item[1]);
    if (selector == 0) {
      if (r.readOnly)
        for (int code : {OPTN_HFFLIMIT, OPTN_DNOTCHON, OPTN_DNOTCHON + 1, OPTN_DNOTCHON + 2}) NotifyHostSendW12(p.w, code);
      if (r.autoGainWaveSw) NotifyHostSendW12(p.w, OPTN_TYPEWORD + 4);
      // Requested before the sample rate is passed on and the channels are matched to roles below,
      // so values that arrive during these calls are the ones used.
      for (int code : {OPTN_TCLIMIT + 4, OPTN_WANTVALUE(OPTI_SAMPLERATE), OPTN_WANTVALUE(OPTI_TOTALPOINTS),
                       OPTN_WANTVALUE(OPTI_RECSTART), OPTN_WANTVALUE(OPTI_CHANNELS), int(OPTN_WANTCHANNELS),
                       int(OPTN_WANTSETTINGS)})
        NotifyHostSendW12(p.w, code);
    }
    BRKITSetInfo(info, RESPINFO_SAMPLERATE, 0, r.engine.sampleRate);
    BRKITCreateRespBuffer(info, r.epochCount);
    const std::string& rsp = selector == 0 ? names.rsp : names.rsp;
    // Replacing the attributes drops a read-only mark from the event file before it is opened. The
    // trend file is left alone.
    if (r.writeMaskOFF) SetFileAttributesA(rsp.c_str(), FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE);
    const char* rtd = selector == 0 ? r.rtdName : names.rtd.c_str();
    const int32_t opened = BRKITOpenRespData(info, rsp.c_str(), rtd);
    // Cleared on each main open before the outcome is judged; just the two damage codes further
    // down set it again.
    if (selector == 0) r.resultDamaged = 0;
    if (opened == 1) {
      result = 2;
      if (selector == 0) r.recordState = 2;
      if (r.readOnly) BRKITSetInfo(info, RESPINFO_READONLY, 0, 1);
      // Read back from the main record instead of copied from r.readOnly, so a read-only state the
      // record holds itself counts too.
      r.resultReadOnly = uint16_t(BRKITGetInfo(main, RESPINFO_READONLY, 0) != 0);
    } else if (selector == 0) {
      // No stored results could be used: the main record starts an empty scoring under the event
      // file's name, with its index data made, and recordState becomes 1. A missing and a damaged
      // file both come here. Records 1 and 2 get no such start and the result stays 1.
      if (r.readOnly) BRKITSetInfo(info, RESPINFO_READONLY, 0, 1);
      else r.resultReadOnly = 0;
      BRKITSetTextInfo(info, 2, 0, rsp.c_str());
      BRKITCreateRespIndexData(info, 0);
      BRKITCreateArousalIndexData(info, 0);
      BRKITCreatePLMsIndexData(info, 0);
      if (r.pesEnabled) BRKITCreatePesIndexData(info, 0);
      BRKITSetInfo(info, RESPINFO_FILESTATE, 0, 1);
      r.recordState = 1;
      // The code tells which of the two files is named. The text is in statusText before the host
      // is notified.
      if (opened == RESPFILE_DAMAGEDEVENT || opened == RESPFILE_DAMAGEDTREND) {
        r.resultDamaged = 1;
        DamagedResultStatus(r, opened == RESPFILE_DAMAGEDEVENT ? rsp.c_str() : rtd);
        NotifyHostSendW12(p.w, OPTN_STATUSERROR);
      }
    }
    for (int i = 0; i < 6; ++i) BRKITSetInfo(info, RESPINFO_STARTTIME, i, r.startClock[i]);
    BRKITSetInfo(info, RESPINFO_SPAREVALUE, 0, startOffset);
  }
  // Done even when no names were formed, so the record has the current hypnogram, or null when
  // there is none.
  if (info) BRKITSetStageTrendHandle(info, p.Hypno());
  if (selector == 0) {
    // Trend data in the main record brings its own condition along, which takes precedence over
    // the settings. A condition from the settings still needs this recording's SaO2 and position
    // channels filled in.
    const bool stored = BRKITGetTrendInfo(main, 1, 0, 0) != 0;
    if (stored) {
      RespTrendFetchCondition(r, main);
    } else {
      ReadTrendCondition(r);
      TraceChannels(r);
    }
    // The roles first: the effort trace is bound to the chest and abdomen roles' channels, and
    // a push before the matching would leave it (and the report's effort graph) without data.
    if (!airscan::RespAutoChannelSearch(r.engine, p.Ports())) airscan::RespEngineApplyCondition(r.engine, p.Ports());
    // The stored flag doubles as the partial argument: a condition fetched from the record gets a
    // partial push, one read from the settings a full push.
    RespAnalyPushConditions(p, stored);
    RefreshChannelPanel(p);
    // Must come before the display switches are pushed below, so that RESPINFO_SHOWPES goes out as
    // 0.
    if (!r.pesEnabled) r.showPes = 0;
  }
  if (info) {
    const int32_t shown[][2] = {{RESPINFO_VIEWMINUTES, r.graphViewTime}, {RESPINFO_VIEWSTART, r.graphViewStart},
                                {RESPINFO_SHOWCURSOR, r.showCursor}, {RESPINFO_SHOWAROUSAL, r.showArousal},
                                {RESPINFO_SHOWPES, r.showPes}, {RESPINFO_SHOWCHS, r.showChs},
                                {RESPINFO_SHOWINVCHS, r.showInvChs}, {RESPINFO_RESPTRENDTYPE, r.respTrendType},
                                {RESPINFO_RESPTRENDCOLOR, r.respTrendColor}, {RESPINFO_REPORTTIMEMODE, r.reportTimeMode},
                                {RESPINFO_REPORTINDEXMODE, r.reportIndexMode}, {RESPINFO_REPORTAWAKEMODE, r.reportAwakeMode},
                                {RESPINFO_REPORTSAO2INDEXMODE, r.reportSaO2IndexMode}};
    for (const auto& item : shown) BRKITSetInfo(info, item[0], 0, item[1]);
  }
  // Reached with result 0 as well, so the window also follows a main open that formed no names. It
  // runs last because these calls work from the state set above.
  if (selector == 0) {
    if (p.Hypno()) NSLEEPCHARTSetInfo(p.Hypno(), HYPINFO_REPORTTIMEMODE, 0, r.reportTimeMode);
    NotifyHostSendW12(p.w, OPTN_AUTOBASE);
    RespAnalyRefresh(p, 0);
    RefreshTargets(p, REFRESH_TREND);
    RespAnalyConfigWaveView(p);
    RespAnalyConfigValueColumns(p);
    RespAnalyRecalcReport(p);
  }
  return result;
}

void RespAnalyCopyScoreFiles(Plugin& p, int set, const char* path) {
  ResultNames names;
  // An empty rspName means no set has been opened, so there is no source to copy.
  if (!ResultNamesOf(path, set, &names) || !p.info.rspName[0]) return;
  const std::string target = ScoreFileName(names.base, set);
  // FALSE lets the copy replace an event file the target set already has. The trend file is not
  // copied.
  CopyFileA(p.info.rspName, target.c_str(), FALSE);
}

int RespAnalyScoreFileExists(const Plugin& p, int set) {
  if (!p.info.resultBase[0]) return 0;
  return plat::FileExists(ScoreFileName(p.info.resultBase, set).c_str()) ? 1 : 0;
}

void RefreshScoreSetFlags(Plugin& p) {
  // A snapshot of the disk for sets 0 to 15; it has to be taken again after resultBase changes or
  // a score file appears or goes.
  for (int k = 0; k < kScoreSets; ++k) p.info.scoreSetExists[k] = RespAnalyScoreFileExists(p, k);
}

int SaO2ExportRefusal(const RespAnalyInfo& r, int* sao2, int* hr) {
  *sao2 = *hr = -1;
  if (r.recordState == 0 || r.trend.useTrend == 0) return IDS_SAO2NORESULT;
  // The first shown trace of each kind wins, and the bound keeps a large useTrend inside the
  // array. With SaO2 (window 0), HR (window 1), SaO2 (window 1) the result is *hr = 1 and *sao2 =
  // 2.
  for (int k = 0; k < std::min<int>(r.trend.useTrend, kTraces); ++k) {
    const RespTrendTrace& t = r.trend.traces[k];
    if (!t.window) continue;
    if (t.mode == TRACE_SAO2 && *sao2 < 0) *sao2 = k;
    if (t.mode == TRACE_HR && *hr < 0) *hr = k;
  }
  // A missing heart rate trace is no reason to refuse; *hr then stays -1 and is passed on as such.
  return *sao2 < 0 ? IDS_SAO2NOTRACE : 0;
}

int RespReportSaveSaO2Text(Plugin& p, HWND owner) {
  RespAnalyInfo& r = p.info;
  int sao2 = -1, hr = -1;
  if (SaO2ExportRefusal(r, &sao2, &hr)) return -1;
  // The text is made before the dialog opens, so a failure here does not ask the user for a file
  // first. The block is this function's to free from here on.
  HRESPBLOCK text = BRKITCreateSaO2AnalyText(p.Resp(), 1, 0, sao2, hr);
  if (!text) return -2;
  // The dialog starts from the name kept for the set (its folder and file), which the name
  // chosen replaces.
  plat::FileDialogRecord& d = ModuleDialogRecord();
  plat::InitOpenFileNameDefaults(d, owner, 0);
  plat::CopyText932(d.defaultExtension, sizeof d.defaultExtension, "CSV");
  plat::ProposeRememberedFile(d, owner, "SaO2 Analysis Text File Select", "CSV File(*.CSV)|*.CSV|All Files(*.*)|*.*|",
                              r.sao2Name, sizeof r.sao2Name);
  d.ofn.Flags |= OFN_OVERWRITEPROMPT;
  int result = 0;
  // A name too long for sao2Name counts as a cancel; cutting it would write to a different file
  // than the one chosen.
  if (GetSaveFileNameA(&d.ofn) && std::strlen(d.file) < sizeof r.sao2Name) {
    plat::CopyText932(r.sao2Name, sizeof r.sao2Name, d.file);
    if (const char* bytes = static_cast<const char*>(GlobalLock(text))) {
      // The text alone: its terminating zero is not part of the file.
      const size_t n = strnlen(bytes, GlobalSize(text));
      plat::SaveTransaction save(r.sao2Name);
      // Success needs the open, the full write and the commit; if one fails, the later steps are
      // skipped and 0 is returned.
      if (save.ok() && save.Write(bytes, n) && save.Commit()) result = 1;
      GlobalUnlock(text);
    }
  }
  // Reached after a cancel, a failed write and a success alike.
  GlobalFree(text);
  return result;
}

void RespAnalyPushConditions(Plugin& p, bool partial) {
  RespPushRecordConditions(p.info, p.Resp(), partial);
}

void RespAnalyConfigWaveView(Plugin& p) {
  RespAnalyInfo& r = p.info;
  if (!p.Monitor()) return;
  Prop(p, 98, 0, r.showMarkEventSw);
  const int channels = std::min<int>(r.engine.channelCount, kMaxChannels);
  // Starting from zeros lets a channel that lost its role send zeros below, which takes its former
  // overlay off the monitor.
  for (int c = 0; c < channels; ++c) r.display[c] = ChannelDisplay{};
  if (r.inputPanelSelect > 0 || r.readOnly) {
    struct Overlay {
      int role;
      uint16_t kind;
      int32_t first, second;
    };
    // The sums pack two 16-bit halves: 768 + 10 * 65536 has 768 in the low word and 10 in the high
    // word.
    const Overlay overlays[] = {{airscan::ROLE_FLOW, 1, 1, 768 + 10 * 65536}, {airscan::ROLE_CHEST, 1, 2, 0},
                                {airscan::ROLE_ABDOMEN, 1, 3, 0},           {airscan::ROLE_EEG1, 2, 256 + 65536, 0},
                                {airscan::ROLE_EEG2, 2, 256 + 65536, 0},    {airscan::ROLE_EMG, 2, 0, 0},
                                {airscan::ROLE_LEGLEFT, 3, 256 + 2 * 65536, 768 + 2 * 65536},
                                {airscan::ROLE_LEGRIGHT, 3, 512 + 2 * 65536, 768 + 2 * 65536}};
    for (const Overlay& o : overlays) {
      const int32_t c = r.engine.roleChannel[o.role];
      // A role without a channel is negative, and one beyond the table has no display entry. If
      // two roles share a channel, the later row wins.
      if (c < 0 || c >= channels) continue;
      r.display[c].kind = o.kind, r.display[c].param[0] = o.first, r.display[c].param[1] = o.second;
    }
  }
  // This channel comes from the scoring record and not from the role table. It is applied after
  // the overlays, so its kind and first parameter replace theirs.
  if (BRKITGetInfo(p.Resp(), RESPINFO_PESENABLE, 0) > 0) {
    const int32_t c = BRKITGetInfo(p.Resp(), RESPINFO_CHANNEL, 11);
    if (c >= 0 && c < channels) r.display[c].kind = 5, r.display[c].param[0] = 256 + 4 * 65536;
  }
  for (int c = 0; c < channels; ++c) {
    const ChannelDisplay& d = r.display[c];
    Prop(p, 96, c, d.kind);
    Prop(p, 110, c, d.param[0]), Prop(p, 111, c, d.param[1]), Prop(p, 112, c, d.param[2]), Prop(p, 114, c, d.param[3]);
  }
}

void RespAnalyConfigValueColumns(Plugin& p) {
  RespAnalyInfo& r = p.info;
  HWND m = p.Monitor();
  if (!m) return;
  Prop(p, 89, 0, 1), Prop(p, 90, 0, 1), Prop(p, 88, 0, 2), Prop(p, 87, 0, r.showValDivN);
  const int channels = std::min<int>(r.engine.channelCount, kMaxChannels);
  for (int c = 0; c < channels; ++c) {
    // Read, change and write back, so that just bits 4 to 7 are cleared and the other mode bits
    // survive: 0x125 becomes 0x105.
    const int32_t mode = int32_t(SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(BWP_CHVALUEMODE, c), 0));
    Prop(p, BWP_CHVALUEMODE, c, mode & ~0xF0);
  }
  const int32_t sao2 = r.engine.roleChannel[airscan::ROLE_SAO2];
  // Set after the loop has cleared the field everywhere, so a channel that held the SaO2 role
  // before does not keep it. Here 0x105 becomes 0x135.
  if (sao2 >= 0 && sao2 < channels) {
    const int32_t mode = int32_t(SendMessageA(m, BWM_GETPROPERTY, MAKEWPARAM(BWP_CHVALUEMODE, sao2), 0));
    Prop(p, BWP_CHVALUEMODE, sao2, (mode & ~0xF0) | 0x30);
  }
}

int RespAnalySleepReportTitle(Plugin& p) {
  char title[64] = {};
  const int n = int(plat::IniGetString("FREEFORM1-1", "SleepReportTitle", "", title, sizeof title, p.info.layoutFilePath));
  // The title's text is dropped and its length alone decides: two or more selects page 10, less
  // leaves the page as it was. The length is returned either way.
  if (n >= 2) p.info.sleepReportPage = 10;
  return n;
}

}  // namespace airscan_plug

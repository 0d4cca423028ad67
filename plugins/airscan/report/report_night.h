// The analysed demo night for the report's tests and bench: the native runner's result and trend
// files and the night's true hypnogram opened as the plug-in opens them after a run or a reopen
// (the stored trend condition fetched, the traces bound to the recording's channels again and
// their calibration pushed), the report figures computed, and a trend window stand-in whose
// trace windows (children 1300 + k) are made for the stored traces as the trend window makes them.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "breathkit.h"
#include "libs/airscan_engine/realports.h"
#include "libs/airscan_engine/roles.h"
#include "plugins/airscan/window/feedchannel.h"
#include "plugins/airscan/report/reportprint.h"
#include "plugins/airscan/trends/trendconds.h"
#include "plugins/airscan/trends/trendwinlogic.h"
#include "sleepchart.h"

namespace airscan_plug {

class ReportNight {
 public:
  // settingsFolder: where the scoring record's BASEINFO file is written; rtd the trend file and
  // recording the night's recording (its channel table binds the traces), each may be null;
  // viewerInf the viewer's recording settings. ok() tells whether the files opened.
  ReportNight(const std::string& settingsFolder, const char* rsp, const char* hyp, const char* rtd = nullptr,
              const char* recording = nullptr, const char* viewerInf = nullptr)
      : plug_(std::make_unique<RespAnalyInfo>()) {
    hyp_ = NSLEEPCHARTCreateInfo(nullptr, "COND\\DEFAULT\\NHYPVIEW.INF");
    if (!hyp_ || !NSLEEPCHARTOpenHypnoData(hyp_, hyp)) return;
    NSLEEPCHARTCalculateSleepReport(hyp_, 0);
    const int32_t epochs = NSLEEPCHARTGetInfo(hyp_, HYPINFO_EPOCHCOUNT, 0);
    const int32_t epochTime = NSLEEPCHARTGetInfo(hyp_, HYPINFO_EPOCHTIME, 0);
    const std::string settings = settingsFolder + "\\BASEINFO.INI";
    WritePrivateProfileStringA("BASEINFO", "DivTime", "200", settings.c_str());
    resp_ = BRKITCreateInfo(nullptr, settings.c_str());
    BRKITSetInfo(resp_, RESPINFO_DIVTIME, 0, 200);
    BRKITSetInfo(resp_, RESPINFO_EPOCHTIME, 0, epochTime);
    BRKITSetInfo(resp_, RESPINFO_RECORDSECONDS, 0, epochs * epochTime);
    for (int i = 0; i < 6; ++i) BRKITSetInfo(resp_, RESPINFO_STARTTIME, i, NSLEEPCHARTGetInfo(hyp_, HYPINFO_STARTTIME, i));
    // The recording's base rate, as the viewer answers it before the result files open: the
    // limb-movement figures convert the score start offset by it and give nothing without it.
    if (recording && !ReadChannelTable(recording, viewerInf)) return;
    BRKITSetInfo(resp_, RESPINFO_SAMPLERATE, 0, plug_->engine.sampleRate);
    BRKITCreateRespBuffer(resp_, epochs);
    BRKITCreateRespIndexData(resp_, 0);
    BRKITCreateArousalIndexData(resp_, 0);
    BRKITCreatePLMsIndexData(resp_, 0);
    BRKITSetStageTrendHandle(resp_, hyp_);
    BRKITSetOnsetTimeInfo(resp_, hyp_);
    if (BRKITOpenRespData(resp_, rsp, rtd) != 1) return;
    if (rtd) BindStoredTraces();
    Recalculate();
    BRKITSetInfo(resp_, RESPINFO_VIEWMINUTES, 0, 480);
    ok_ = true;
  }
  ~ReportNight() {
    if (trend_) DestroyWindow(trend_);  // the trace windows go before the records they borrow
    if (resp_) BRKITDeleteInfo(resp_);
    if (hyp_) NSLEEPCHARTDeleteInfo(hyp_);
  }
  ReportNight(const ReportNight&) = delete;
  ReportNight& operator=(const ReportNight&) = delete;

  bool ok() const { return ok_; }
  HRESPINFO resp() const { return resp_; }
  HHYPINFO hyp() const { return hyp_; }

  // The record's handles, its trend condition and the trend window with its traces: the stored
  // ones when a trend file came with the night, else the hypnogram, respiration and PLM graphs.
  bool Lend(RespAnalyInfo& info) {
    info.respInfo = resp_;
    info.hypnoHandle = hyp_;
    if (!plug_->trend.useTrend || BRKITGetTrendInfo(resp_, RESPTREND_SLOTCOUNT, 0, 0) == 0) {
      plug_->trend.useTrend = 3;
      const int16_t modes[3] = {TRACE_HYPNOGRAM, TRACE_RESPIRATION, TRACE_PLMS};
      for (int k = 0; k < 3; ++k) plug_->trend.traces[k].mode = modes[k];
      fixedSlots_ = true;
    }
    const int used = std::min<int>(plug_->trend.useTrend, kUserTraces);
    if (!trend_) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "AIRSCANREPORTTREND";
      RegisterClassA(&wc);
      trend_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 120 * used + 40, nullptr,
                               nullptr, wc.hInstance, nullptr);
      for (int k = 0; k < used; ++k) {
        const int16_t mode = plug_->trend.traces[k].mode;
        const char* cls = nullptr;
        switch (TraceWindowOf(mode, false)) {
          case TraceWindowKind::BioGraph: cls = RESPWNDCLASS_BIOGRAPH; break;
          case TraceWindowKind::RespGraph: cls = RESPWNDCLASS_RESPGRAPH; break;
          case TraceWindowKind::PlmGraph: cls = RESPWNDCLASS_PLMSGRAPH; break;
          case TraceWindowKind::DsaGraph: cls = RESPWNDCLASS_DSAGRAPH; break;
          case TraceWindowKind::Hypnogram: cls = HYPCLASS_HYPNOGRAPH; break;
          default: continue;
        }
        HWND w = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | 0x201, 2, 12 + 120 * k, 800, 110, trend_,
                                 reinterpret_cast<HMENU>(INT_PTR(kTraceWindowId + k)), GetModuleHandleA(nullptr),
                                 nullptr);
        if (!w) return false;
        if (mode == TRACE_HYPNOGRAM) {
          SendMessageA(w, HYPM_SETINFO, 0, reinterpret_cast<LPARAM>(hyp_));
        } else {
          // The stand-in's respiration and PLM traces show the fixed slots 16 and 17.
          const int slot = !fixedSlots_ ? k : mode == TRACE_RESPIRATION ? RESPTREND_RESPSLOT : RESPTREND_PLMSSLOT;
          SendMessageA(w, RVW_SETINFO, WPARAM(slot), reinterpret_cast<LPARAM>(resp_));
          SendMessageA(w, RVW_REFRESH, 0, 0);
        }
      }
    }
    info.trend = plug_->trend;
    info.trendWindow = trend_;
    return trend_ != nullptr;
  }
  HWND trendWindow() const { return trend_; }
  // The plug-in's record as the night left it: its channel table, roles and trend condition.
  const RespAnalyInfo& plugin() const { return *plug_; }

  // The user's EMG inhibition set-up: "EMG Trend Enable" (1120) from the menu of trace k's
  // window (made by Lend) and a level in hundredths of a microvolt from "EMG Trend Level
  // Setup..", with the layout's EMGTrendEnable on; the report figures follow.
  bool ChooseEmgTrend(int trace, int32_t level) {
    HWND w = trend_ ? GetDlgItem(trend_, kTraceWindowId + trace) : nullptr;
    if (!w) return false;
    BRKITSetInfo(resp_, RESPINFO_EMGTRENDENABLE, 0, 1);
    SendMessageA(w, WM_COMMAND, 1120, 0);
    BRKITSetInfo(resp_, RESPINFO_EMGLEVEL, 0, level);
    Recalculate();
    return BRKITGetInfo(resp_, RESPINFO_EMGTRENDSLOT, 0) == trace + 1;
  }

  // The span of the report's SaO2 figures (ReportSaO2IndexMode: 0 the total sleep time, else
  // the sleep period), handed over as the plug-in hands it before a report; the figures follow.
  void SetSaO2IndexMode(int32_t mode) {
    BRKITSetInfo(resp_, RESPINFO_REPORTSAO2INDEXMODE, 0, mode);
    Recalculate();
  }

 private:
  // The channel table and base rate the viewer hands the plug-in for the recording.
  bool ReadChannelTable(const char* recording, const char* viewerInf) {
    RespAnalyInfo& r = *plug_;
    stagewise_run::FeedOptions feed;
    if (viewerInf) feed.baseFile = viewerInf;
    stagewise_run::PageFeeder feeder;
    std::string error;
    if (!feeder.Open(recording, feed, &error)) {
      std::fprintf(stderr, "%s: %s\n", recording, error.c_str());
      return false;
    }
    const auto& table = feeder.ChannelTable();
    r.engine.channelCount = int32_t(std::min<size_t>(table.size(), size_t(kMaxChannels)));
    for (size_t i = 0; i < size_t(r.engine.channelCount); ++i) {
      r.engine.channels[i] = FeedChannelOf(table[i]);
      channelTable_.push_back(r.engine.channels[i]);
    }
    r.engine.sampleRate = feeder.SampleRate();
    return true;
  }

  // What the plug-in does when a result file with stored trends opens: the trend condition
  // fetched from the slots, the channel roles matched (the effort trace takes the chest and
  // abdomen roles' channels), then the traces bound to the recording's channels with their
  // calibration (the trend file keeps none).
  void BindStoredTraces() {
    RespAnalyInfo& r = *plug_;
    if (BRKITGetTrendInfo(resp_, RESPTREND_SLOTCOUNT, 0, 0) == 0) return;
    RespTrendFetchCondition(r, resp_);
    airscan::BreathKitRecord record(resp_);
    airscan::ChannelTableHost host(r.engine, channelTable_);
    const airscan::EnginePorts ports{nullptr, nullptr, &record, &host, nullptr};
    if (!airscan::RespAutoChannelSearch(r.engine, ports)) airscan::RespEngineApplyCondition(r.engine, ports);
    RespPushRecordConditions(r, resp_, true);
  }

  // The report figures, in the plug-in's order; the EMG inhibition only with its trend chosen.
  void Recalculate() {
    BRKITCalculateRespReportInfo(resp_, hyp_, 0);
    BRKITCalculatePLMsReportInfo(resp_, hyp_, plug_->engine.cond.legMinInterval, plug_->engine.cond.legMaxInterval);
    BRKITCalculateSaO2ReportInfo(resp_, hyp_);
    if (BRKITGetInfo(resp_, RESPINFO_EMGTRENDENABLE, 0)) BRKITCalculateEMGTrendReportInfo(resp_, hyp_);
  }

  HHYPINFO hyp_ = nullptr;
  HRESPINFO resp_ = nullptr;
  HWND trend_ = nullptr;
  std::unique_ptr<RespAnalyInfo> plug_;
  std::vector<airscan::RespAnalyChannel> channelTable_;
  bool fixedSlots_ = false;
  bool ok_ = false;
};

}  // namespace airscan_plug

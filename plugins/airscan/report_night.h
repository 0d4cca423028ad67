// The analysed demo night for the report's tests and bench: the native runner's result file and
// the night's true hypnogram opened as the plug-in opens them, the report figures computed, and a
// trend window stand-in whose trace windows (children 1300 + k) are the hypnogram, respiration
// and PLM graphs, as the trend window makes them.
#pragma once
#include <windows.h>

#include <string>

#include "breathkit.h"
#include "plugins/airscan/reportprint.h"
#include "sleepchart.h"

namespace airscan_plug {

class ReportNight {
 public:
  // settingsFolder: where the scoring record's BASEINFO file is written. ok() tells whether both
  // files opened.
  ReportNight(const std::string& settingsFolder, const char* rsp, const char* hyp) {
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
    BRKITCreateRespBuffer(resp_, epochs);
    BRKITCreateRespIndexData(resp_, 0);
    BRKITCreateArousalIndexData(resp_, 0);
    BRKITCreatePLMsIndexData(resp_, 0);
    BRKITSetStageTrendHandle(resp_, hyp_);
    BRKITSetOnsetTimeInfo(resp_, hyp_);
    if (BRKITOpenRespData(resp_, rsp, nullptr) != 1) return;
    BRKITCalculateRespReportInfo(resp_, hyp_, 0);
    BRKITCalculatePLMsReportInfo(resp_, hyp_, 12, 40);  // LEGMinInterval, LEGMaxInterval
    BRKITCalculateSaO2ReportInfo(resp_, hyp_);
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

  // The record's handles, its trend condition and the trend window with its three traces.
  bool Lend(RespAnalyInfo& info) {
    info.respInfo = resp_;
    info.hypnoHandle = hyp_;
    if (!trend_) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "AIRSCANREPORTTREND";
      RegisterClassA(&wc);
      trend_ = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                               wc.hInstance, nullptr);
      const struct {
        int16_t mode;
        const char* cls;
        int slot;
      } traces[] = {{TRACE_HYPNOGRAM, HYPCLASS_HYPNOGRAPH, 0}, {TRACE_RESPIRATION, RESPWNDCLASS_RESPGRAPH, 16},
                    {TRACE_PLMS, RESPWNDCLASS_PLMSGRAPH, 17}};
      for (int k = 0; k < 3; ++k) {
        HWND w = CreateWindowExA(0, traces[k].cls, "", WS_CHILD | WS_VISIBLE | 0x201, 2, 12 + 120 * k, 800, 110, trend_,
                                 reinterpret_cast<HMENU>(INT_PTR(kTraceWindowId + k)), GetModuleHandleA(nullptr),
                                 nullptr);
        if (!w) return false;
        modes_[k] = traces[k].mode;
        if (traces[k].mode == TRACE_HYPNOGRAM) {
          SendMessageA(w, HYPM_SETINFO, 0, reinterpret_cast<LPARAM>(hyp_));
        } else {
          SendMessageA(w, RVW_SETINFO, traces[k].slot, reinterpret_cast<LPARAM>(resp_));
          SendMessageA(w, RVW_REFRESH, 0, 0);
        }
      }
    }
    info.trend.useTrend = 3;
    for (int k = 0; k < 3; ++k) info.trend.traces[k].mode = modes_[k];
    info.trendWindow = trend_;
    return trend_ != nullptr;
  }
  HWND trendWindow() const { return trend_; }

 private:
  HHYPINFO hyp_ = nullptr;
  HRESPINFO resp_ = nullptr;
  HWND trend_ = nullptr;
  int16_t modes_[3] = {};
  bool ok_ = false;
};

}  // namespace airscan_plug

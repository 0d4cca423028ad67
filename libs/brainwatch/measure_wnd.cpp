/*
 * Unpacks the window's measurement messages and hands them to the rules in measure.h. Sweep
 * measurements and the offset point read the ring under a RingMeasure guard, while the live ones
 * pass false and an empty RingView. BWM_COPYCHANNEL reads the ring without the guard.
 */
#include "measure_wnd.h"

#include <cstdio>

#include "measure.h"
#include "monitor.h"
#include "paneutil.h"

namespace brainwatch::win {

namespace {

// While a ring measurement unrolls the ring, sweepMode 2 refuses the live blocks that would
// change it; the owner hears that a measurement starts before anything is read.
class RingMeasure {
 public:
  explicit RingMeasure(Monitor& m) : s_(m.st) {
    PostNotify(m, BWN_VALUES);
    saved_ = BeginRingMeasure(s_);
  }
  // In the cases that return a measurement directly, the result is computed before this runs, so
  // the ring stays in busy mode for the whole call.
  ~RingMeasure() { EndRingMeasure(s_, saved_); }
  RingMeasure(const RingMeasure&) = delete;
  RingMeasure& operator=(const RingMeasure&) = delete;

 private:
  MonitorState& s_;
  uint16_t saved_;
};

// The payload length that a 64-bit caller puts above the packed low 32 bits of wParam.
size_t Avail(WPARAM wp) { return size_t(uint64_t(wp) >> 32); }

}  // namespace

// This list must match the cases of OnMeasureMessage, whose 0 for an unknown message looks the
// same as a real result of 0.
bool IsMeasureMessage(UINT msg) {
  switch (msg) {
    case BWM_SWEEPCALPULSE:
    case BWM_SWEEPCALSTEP:
    case BWM_CALPULSE:
    case BWM_CALMEASURE:
    case BWM_SWEEPMEAN:
    case BWM_MEASURECHANNEL:
    case BWM_MEASUREVALUE:
    case BWM_GETOFFSETPOINT:
    case BWM_SETMEASUREWINDOW:
    case BWM_COPYCHANNEL: return true;
  }
  return false;
}

LRESULT OnMeasureMessage(Monitor& m, UINT msg, WPARAM wp, LPARAM lp) {
  MonitorState& s = m.st;
  const int32_t ms = int32_t(lp);
  const int channel = LOWORD(wp);
  switch (msg) {
    case BWM_SWEEPCALPULSE: {
      RingMeasure busy(m);
      CalPulse(s, int(uint32_t(wp)), true, RingOf(s));
      return 0;
    }
    case BWM_SWEEPCALSTEP: {
      RingMeasure busy(m);
      CalStep(s, LOWORD(wp), ms, true, RingOf(s));
      return 0;
    }
    case BWM_CALPULSE: CalPulse(s, int(uint32_t(wp)), false, RingView{}); return 0;
    case BWM_CALMEASURE: CalStep(s, LOWORD(wp), ms, false, RingView{}); return 0;
    case BWM_SWEEPMEAN: {
      RingMeasure busy(m);
      return ChannelMean(s, channel, ms, true, RingOf(s));
    }
    case BWM_MEASURECHANNEL: return ChannelMean(s, channel, ms, false, RingView{});
    case BWM_MEASUREVALUE: return MeasureValue(s, channel, HIWORD(wp), ms);
    case BWM_GETOFFSETPOINT: {
      RingMeasure busy(m);
      char text[64];
      std::snprintf(text, sizeof text, "OnGetOffsetPntChData = %i  %i", int(s.sweepPos), int(ms));
      PaneUtilDebugText(text);
      return OffsetPoint(s, channel, ms, RingOf(s));
    }
    case BWM_SETMEASUREWINDOW: SetMeasureWindow(s, int32_t(uint32_t(wp)), ms); return 0;
    case BWM_COPYCHANNEL:
      // A null buffer gets length 0. In a 32-bit build wParam has no upper half, so the length is
      // 0 there too.
      return CopyChannel(s, channel, reinterpret_cast<int16_t*>(lp), lp ? Avail(wp) : 0, RingOf(s));
  }
  return 0;
}

}  // namespace brainwatch::win

#include "app/somnara/setup/calsetup.h"

#include <cstdio>

#include "brainwatch.h"

namespace somnara {

namespace {

constexpr int32_t kOffsetMethod = 5;
constexpr int32_t kFirstMeasuredType = 4;  // event, mark and other channels below it are never written back

// The method the monitor measures a channel by: the row's own mode when its method is on.
int32_t Method(CalRows& rows, int32_t c, CalKind kind) {
  const int32_t extra = rows.Get(RHCH_CALROW_EXTRA, c), mode = rows.Get(RHCH_CALROW_MODE, c);
  if (kind == CalKind::Offset) return extra && mode ? kOffsetMethod : 0;
  return extra ? mode : 0;
}

}  // namespace

CalButtons CalButtonsFor(int32_t column, bool readOnly) {
  CalButtons b{};
  b.peakToPeak = b.level1 = b.level2 = column == kCalColumnVu;
  b.offset = column == kCalColumnOffsetAd;
  b.updateFile = !readOnly;
  return b;
}

int CalPeriodEntry(int32_t ms) {
  const int32_t n = ms / 100 - 1;
  return n < 0 ? 0 : n >= kCalPeriodEntries ? kCalPeriodEntries - 1 : static_cast<int>(n);
}

int32_t CalPeriodOfEntry(int entry) { return entry * 100 + 100; }

void CalPeriodText(int entry, char* out, int size) {
  if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%4i ms", CalPeriodOfEntry(entry));
}

void CalMeasure(MonitorPort& m, CalRows& rows, const RecordingView& v, CalKind kind, int32_t periodMs) {
  const int32_t n = v.displayChannels < kViewChannels ? v.displayChannels : kViewChannels;
  const int32_t period = CalPeriodOfEntry(CalPeriodEntry(periodMs));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t c = v.HubChannel(i);
    m.Set(BWP_CHCAL24, i, Method(rows, c, kind));
    if (kind == CalKind::PeakToPeak) {
      m.Set(BWP_CHCALEU, i, rows.Get(RHCH_CALROW_EU, c));
      m.Set(BWP_CHCALVU, i, rows.Get(RHCH_CALROW_VU, c));
    } else {
      if (kind != CalKind::Offset) m.Set(BWP_CHCALVU, i, rows.Get(RHCH_CALROW_VU, c));
      m.Set(BWP_CHOFFSETCAL, i, rows.Get(RHCH_CALROW_CAL_OFFSET, c));
      m.Set(BWP_CHOFFSETAD, i, rows.Get(RHCH_CALROW_AD_OFFSET, c));
    }
  }
  switch (kind) {
    case CalKind::PeakToPeak:
      m.Send(BWM_CALPULSE, 1, 0);
      m.Send(BWM_CALPULSE, 2, 0);
      break;
    case CalKind::Level1: m.Send(BWM_CALMEASURE, 0, period); break;
    case CalKind::Level2: m.Send(BWM_CALMEASURE, 1, period); break;
    case CalKind::Offset: m.Send(BWM_CALMEASURE, 2, period); break;
  }
  const ViewChannel* pattern = v.Pattern();
  for (int32_t i = 0; i < n; ++i) {
    if (pattern[i].type < kFirstMeasuredType) continue;
    const int32_t c = v.HubChannel(i);
    if (kind == CalKind::Offset)
      rows.Set(RHCH_CALROW_AD_OFFSET, c, static_cast<int32_t>(m.Get(BWP_CHOFFSETAD, i)));
    else
      rows.Set(RHCH_CALROW_VU, c, static_cast<int32_t>(m.Get(BWP_CHCALVU, i)));
  }
}

}  // namespace somnara

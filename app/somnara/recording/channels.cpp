/*
 * Carries channel settings and page samples from the recording hub to the monitor and the plug-in
 * feed, and writes filter and baseline changes for a signal type back to the hub. A full set-up
 * counts the channels, fills one pattern record for each and sends the monitor its properties; an
 * update repeats only the channel part and asks the hub to refilter. A page refresh takes type and
 * visibility from those pattern records, so set-up has to run before it. RecordingView is the
 * shared state: its open mode gates the work, and its display channel count bounds the loops.
 */
#include "app/somnara/recording/channels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "brainwatch.h"

namespace somnara {

namespace {

// Each half is cut to 16 bits: Pair(1, 3) is 0x00030001. The unsigned cast before widening keeps
// the upper 32 bits zero, which PageRefresh needs because it puts the sample count there.
uint64_t Pair(int32_t low, int32_t high) {
  return static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

constexpr int16_t kEdfReaderKind = 2;  // RHINFO_READER_KIND of EXCHANGER

// A type outside the range shares entry 0, so the result can index the settings tables directly.
int16_t TypeIndex(int32_t t) { return static_cast<int16_t>(t >= 0 && t < kSignalTypes ? t : 0); }

}  // namespace

// Follows the straight line through the point (euOffset, vuOffset) with the slope calVU / calEU. A
// calEU of 0 has no slope and answers the offset.
int32_t ConverterValueOf(const ViewChannel& c, int32_t physical) {
  if (c.euOffset == physical || c.calEU == 0) return c.vuOffset;
  // With vuOffset -2048, euOffset 0, calVU 4096 and calEU 100, physical 75 gives -2048 + 3072 =
  // 1024.
  const double v = double(c.vuOffset) + (double(physical) - double(c.euOffset)) * double(c.calVU) / double(c.calEU);
  // Rounds to the nearest integer, and the clamp keeps a very steep calibration within int32_t.
  return int32_t(std::clamp(std::llround(v), -2147483647LL, 2147483647LL));
}

int32_t ConverterValueOfZero(const ViewChannel& c) { return ConverterValueOf(c, 0); }

namespace {

using viewersetup::UnitIs;

}  // namespace

// Writes the centre only when it answers true. A type 11 or 13 channel in another unit is refused,
// since the fixed centre would mean nothing there, and SetupOne then centres it on physical zero.
bool DcCentre(int32_t type, const char* unit, int32_t* centre) {
  // SpO2 50 to 100 %, pulse 30 to 150 bpm, the position codes 0 to 12 (the five positions of
  // any recorder's numbering): the centre of what a night shows.
  switch (type) {
    case 11:
      if (!UnitIs(unit, {"%", "%SpO2", "%SaO2"})) return false;
      *centre = 75;
      return true;
    case 13:
      if (!UnitIs(unit, {"bpm", "BPM", "/min", "1/min", "beats/min"})) return false;
      *centre = 90;
      return true;
    case 15: *centre = 6; return true;
    default: return false;
  }
}

namespace {

// Steps 6.1 to 6.5 of the set-up for display channel i; the mark property only at a full set-up.
void SetupOne(MonitorPort& m, HRECORDHUB hub, RecordingView& v, const ViewerSettings& s, int32_t i, bool full) {
  ViewChannel& vc = v.Pattern()[i];
  FillViewChannel(hub, v.HubChannel(i), &vc);
  // The monitor is sent the raw type; only the settings lookups use the bounded one.
  const int16_t t = TypeIndex(vc.type);
  m.Set(BWP_CHSHOW, i, vc.shown);
  m.Set(BWP_CHTYPE, i, vc.type);
  m.Set(BWP_CHCALEU, i, vc.calEU);
  m.Set(BWP_CHCALVU, i, vc.calVU);
  // A low cut, recorded or for display, takes the constant part out of the signal, so such a trace
  // is centred on converter value 0 whatever its calibration offset.
  const bool filtered = vc.dispLowCut != 0 || vc.recLowCut != 0;
  // The strip's centre line is physical zero. A recording may give its calibration at another
  // physical value (an EDF range that starts at 0 % or -50 cmH2O): handed to the monitor as
  // it stands, the trace would be drawn that value away from its strip. A DC channel (SpO2,
  // pulse, position) has its centre line at the middle of its useful range instead, handed as
  // the pair (its converter value, its physical value), so that values read true.
  int32_t centre = 0;
  const bool dc = !filtered && DcCentre(vc.type, vc.unit, &centre);
  // With vuOffset -2048, calVU 4096 and calEU 100, an unfiltered type 11 channel in % sends 75 and
  // 1024; with a low cut it sends 0 and 0.
  const int32_t zero = filtered ? 0 : ConverterValueOf(vc, dc ? centre : 0);
  m.Set(BWP_CHOFFSETCAL, i, dc ? centre : 0);
  m.Set(BWP_CHOFFSETAD, i, zero);
  m.Set(BWP_CHSENS, i, vc.sensitivity);
  m.Set(BWP_CHINFO32, i, vc.colour);
  // Only the low four bits come from the settings; bits 4 to 15 are read back and kept. Mode
  // 0x0123 with setting 2 becomes 0x0122.
  const int64_t mode = m.Get(BWP_CHVALUEMODE, i);
  m.Set(BWP_CHVALUEMODE, i, (mode & 0xFFF0) | (s.showCurVal[t] & 0xF));
  // Cleared here and set again below for types 2 and 3. An update skips both steps, so the
  // monitor's current mark state survives it.
  if (full) m.Set(BWP_CHMARK, i, 0);
  m.Send(BWM_SETSTRING, Pair(1, i), reinterpret_cast<intptr_t>(vc.label));
  m.Send(BWM_SETSTRING, Pair(2, i), reinterpret_cast<intptr_t>(vc.unit));  // shown on the scale
  m.Set(BWP_CHAUTOBASE, i, s.autoBase[t]);
  // The type word table has its own length, so the bounded type is checked a second time.
  m.Set(kBwpChTypeWord, i, t < kTypeWords ? v.typeWord[t] : 0);
  if (full && (vc.type == 2 || vc.type == 3)) m.Set(BWP_CHMARK, i, 1);
  if (vc.type == 15 && vc.bandCount > 0) {
    const int32_t k = vc.bandCount > kBands ? kBands : vc.bandCount;
    // The entry count goes first at index 0, then each band takes two places: band 0 uses 2 and 3,
    // band 1 uses 4 and 5. Labels are numbered by band alone.
    m.Send(BWM_SETLEVELTABLE, Pair(0, i), k);
    for (int32_t j = 0; j < k; ++j) {
      m.Send(BWM_SETLEVELTABLE, Pair(2 + 2 * j, i), vc.bandCentre[j]);
      m.Send(BWM_SETLEVELTABLE, Pair(3 + 2 * j, i), vc.bandWidth[j]);
      m.Send(BWM_SETLEVELLABEL, Pair(j, i), reinterpret_cast<intptr_t>(vc.bandLabel[j]));
    }
  } else {
    // Sends an explicit count of 0, so a channel index that carried bands under an earlier type is
    // told it has none.
    m.Send(BWM_SETLEVELTABLE, Pair(0, i), 0);
  }
}

// Matches on the hub's current type, not the pattern's copy, and passes f the hub channel, not the
// display index. f is a plain function pointer, so the lambdas given to it cannot capture.
void ForType(HRECORDHUB hub, const RecordingView& v, int32_t type, void (*f)(HRECORDHUB, int32_t c)) {
  if (!v.openMode) return;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    const int32_t c = v.HubChannel(i);
    if (RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c) == type) f(hub, c);
  }
}

}  // namespace

// Types 0 and 1 are skipped even when shown, while hidden channels of other types still reach the
// plug-ins.
Feed FeedFor(int32_t type, int32_t shown) {
  if (type == 0 || type == 1) return Feed::Skip;
  return shown ? Feed::MonitorAndPlugins : Feed::PluginsOnly;
}

int32_t EpochLabelCount(int32_t rate, int32_t epochSeconds, int32_t pageSeconds) {
  const int64_t step = static_cast<int64_t>(rate) * epochSeconds;
  // One epoch more than the page, because a page may start inside an epoch. For rate 200, epoch 30
  // and page 60 the step is 6000 and the limit 18000, which gives 18000 / 6000 + 1 = 4 labels.
  const int64_t limit = (static_cast<int64_t>(pageSeconds) + epochSeconds) * rate;
  if (limit < 0) return 0;
  if (step <= 0) return kEpochLabels;  // every k qualifies: the monitor's table bounds the loop
  const int64_t n = limit / step + 1;
  return static_cast<int32_t>(n > kEpochLabels ? kEpochLabels : n);
}

// Event channels are not drawn as traces, so they come off the total: 3 channels with 1 event
// channel leave 2. A negative event count is ignored, and the result stays between 0 and
// kViewChannels.
int32_t DisplayChannelCount(int32_t channels, int32_t eventChannels) {
  const int32_t n = channels - (eventChannels > 0 ? eventChannels : 0);
  return n < 0 ? 0 : n > kViewChannels ? kViewChannels : n;
}

void ApplyDefaultSensitivities(HRECORDHUB hub, const RecordingView& v) {
  viewersetup::ApplyDefaultSensitivities(hub, v.HubChannel(0), std::min<int32_t>(v.displayChannels, kViewChannels));
}

// Overwrites the listed fields and the two texts; the band fields keep what they held before.
void FillViewChannel(HRECORDHUB hub, int32_t c, ViewChannel* out) {
  // The channel items in the order the record is filled.
  static constexpr struct {
    int32_t item;
    int32_t ViewChannel::*field;
  } kItems[] = {
      {RHCH_SHOW, &ViewChannel::shown},           {RHCH_SIGNAL_TYPE, &ViewChannel::type},
      {RHCH_CAL_EU, &ViewChannel::calEU},         {RHCH_CAL_VU, &ViewChannel::calVU},
      {RHCH_EU_OFFSET, &ViewChannel::euOffset},   {RHCH_VU_OFFSET, &ViewChannel::vuOffset},
      {RHCH_SENSITIVITY, &ViewChannel::sensitivity}, {RHCH_SAMPLE_RATE, &ViewChannel::rate},
      {RHCH_REC_LFF, &ViewChannel::recLowCut},    {RHCH_REC_HFF, &ViewChannel::recHighCut},
      {RHCH_DISP_LOWCUT, &ViewChannel::dispLowCut}, {RHCH_DISP_HIGHCUT, &ViewChannel::dispHighCut},
      {RHCH_COLOR, &ViewChannel::colour},
  };
  for (const auto& k : kItems) out->*k.field = RECORDHUBGetChInfo(hub, k.item, c);
  char text[40] = {};
  RECORDHUBGetChText(hub, RHCHTEXT_LABEL, c, text);
  // Copies a fixed length and sets the last byte itself, so a text too long for the field is cut
  // but still terminated.
  std::memcpy(out->label, text, sizeof out->label - 1);
  out->label[sizeof out->label - 1] = 0;
  // Without this, the end of the label could remain behind a shorter unit.
  std::memset(text, 0, sizeof text);
  RECORDHUBGetChText(hub, RHCHTEXT_UNIT, c, text);
  std::memcpy(out->unit, text, sizeof out->unit - 1);
  out->unit[sizeof out->unit - 1] = 0;
}

void MonitorSetupChannels(MonitorPort& m, HRECORDHUB hub, RecordingView& v, const ViewerSettings& s,
                          const SetupFlags& flags) {
  if (!v.openMode) return;
  // Read once before the channel loop, which uses it to decide whether the amplitude grid settings
  // apply.
  const int64_t ampGrid = m.Get(BWP_SHOWAMPGRID);
  // Whatever the hub reports is reduced to 0 or 1 mark channel, and that is what comes off the
  // channel count below.
  const int16_t e = static_cast<int16_t>(RECORDHUBGetInfo(hub, RHINFO_EVENT_CHANNEL, 0) ? 1 : 0);
  v.eventChannels = e;
  m.Set(BWP_MARKCHANNELS, 0, e);
  // More display channels than a pattern holds are clamped to it.
  const int32_t n = DisplayChannelCount(RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0), e);
  // Kept in the view because updates and page refreshes loop over this count without asking the
  // hub again.
  v.displayChannels = static_cast<int16_t>(n);
  m.Set(BWP_CHCOUNTA, 0, n);
  m.Set(BWP_CHCOUNT, 0, n);
  const int32_t rate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  m.Set(BWP_RATE, 0, rate);
  m.Set(BWP_PAGERATE, 0, rate);
  // A frame is one 16-bit sample for each display channel, so 8 channels make 16 bytes.
  m.Set(BWP_FRAMEBYTES, 0, 2 * n);
  m.Set(BWP_CRTHEIGHT, 0, s.crtHeight);
  m.Set(BWP_CALSIZE, 0, s.calSize);
  m.Set(BWP_MAG, 0, s.mag1);
  m.Set(BWP_MAG, 1, s.mag2);
  m.Set(BWP_SHOWLABEL, 0, s.showLabel);
  m.Set(BWP_SHOWGRID, 0, s.showGrid);
  m.Set(BWP_SHOWCALVALUE, 0, s.showCalValue);
  if (flags.gestureHost) m.Set(kBwpGesture, 0, s.gestureSw);
  m.Set(BWP_MARKMODE, 0, s.showMark ? s.showMarkMode : 0);
  m.Set(BWP_P53, 0, 1);
  m.Set(BWP_FIXSCALETIME, 0, s.fixScaleTime);
  m.Set(BWP_FIXSCALEAMP, 0, s.fixScaleAmp);
  m.Set(BWP_SHOWEPOCHGRID, 0, s.showEpochGrid);
  for (int32_t i = 0; i < n; ++i) {
    SetupOne(m, hub, v, s, i, true);
    // Must follow SetupOne, which has just filled this pattern record; before it the type would be
    // that of an earlier set-up.
    const int16_t t = TypeIndex(v.Pattern()[i].type);
    m.Set(BWP_CHAMPGRID, i, ampGrid ? s.ampGrid[t] : 0);
  }
  if (flags.readerEdition) m.Set(BWP_AUTOGAIN, 0, 1);
  m.Set(BWP_SHOWFIXSCALE, 0, s.showFixScale);
  m.Set(BWP_FIXSCALETIME, 0, s.fixScaleTime);
  m.Set(BWP_FIXSCALEAMP, 0, s.fixScaleAmp);
  m.Send(BWM_SETDRAWWORD, 1, 0);
  // The rebuild messages come after the properties and the channel loop, so that they act on the
  // new values.
  m.Send(BWM_REBUILDBACK, 0, 0);
  m.Send(BWM_SETPAGESPAN, 0, v.pageSeconds);
  m.Send(BWM_CLEARMARKS, 0, 0);
  m.Send(BWM_REBUILD, 0, 0);
  v.epochs = RECORDHUBGetInfo(hub, RHINFO_EPOCHS_AFTER_OFFSET, 0);
  MonitorSetEventItems(m, hub);
}

// For changes that leave the channel count alone: it neither counts again nor touches the
// page-wide properties. Answers the hub's refilter result, or 0 when no recording is open.
int32_t MonitorUpdateChannels(MonitorPort& m, HRECORDHUB hub, RecordingView& v, const ViewerSettings& s) {
  if (!v.openMode) return 0;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) SetupOne(m, hub, v, s, i, false);
  m.Send(BWM_REBUILDBACK, 0, 0);
  return RECORDHUBPageControl(hub, RHPAGE_REFILTER);
}

void MonitorSetEventItems(MonitorPort& m, HRECORDHUB hub) {
  // The monitor keeps 100 items: later types are left off its menu.
  const int32_t types = RECORDHUBGetInfo(hub, RHINFO_EVENT_TYPE_COUNT, 0);
  for (int32_t j = 0; j < types && j < kEventItems; ++j) {
    int32_t code = 0;
    char label[128] = {};
    // Only the low 16 bits of the answer count. A type that fails is left out, and later ones keep
    // their own index j, so the numbering can have gaps.
    if (RECORDHUBGetEventInfo(hub, j, &code, label) & 0xFFFF)
      m.Send(BWM_SETEVENTITEM, Pair(j, code), reinterpret_cast<intptr_t>(label));
  }
}

// Answers the page start in whole seconds, or -1 when no recording is open. The order is labels,
// clearing, waves, marks and then the done messages, so the monitor and the plug-ins hear of the
// end only after the data.
int32_t PageRefresh(MonitorPort& m, FeedPort& feed, HRECORDHUB hub, RecordingView& v) {
  if (!v.openMode) {
    m.Send(BWM_CLEARTRACES, 0, 0);
    return -1;
  }
  const int32_t p = RECORDHUBGetInfo(hub, RHINFO_POSITION_POINT, 0);
  const int32_t r = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  const int32_t l = RECORDHUBGetInfo(hub, RHINFO_EPOCH_SECONDS, 0);
  const int32_t t = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  v.pageStart = p;
  m.Set(BWP_EPOCHTIME, 0, l);
  m.Set(BWP_PAGESTART, 0, p);
  m.Send(BWM_EPOCHLABEL, 0, 0);
  const int32_t labels = EpochLabelCount(r, l, t);
  const int64_t step = static_cast<int64_t>(r) * l;
  for (int32_t k = 0; k < labels; ++k) {
    char label[32] = {};
    // For p 6001 and a step of 6000, k 0 gives epoch 1 and k 1 gives epoch 2. A step of 0 asks for
    // epoch 0 each time instead of dividing.
    const int32_t epoch = step > 0 ? static_cast<int32_t>((p + k * step) / step) : 0;
    // A failed query still sends an empty label, so position k does not keep the text of the
    // previous page.
    if (!feed.QueryEpochLabel(epoch, label, sizeof label)) label[0] = 0;
    label[sizeof label - 1] = 0;
    m.Send(BWM_EPOCHLABEL, Pair(k, 1), reinterpret_cast<intptr_t>(label));
  }
  m.Send(BWM_CLEARTRACES, 0, 0);
  m.Send(BWM_CLEARMARKS, 0, 0);
  const ViewChannel* pattern = v.Pattern();
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    const Feed f = FeedFor(pattern[i].type, pattern[i].shown);
    if (f == Feed::Skip) continue;
    const int32_t c = v.HubChannel(i);
    const auto* samples = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(hub, c, RHWAVE_PAGE));
    // The traces are already cleared, so a channel without a page buffer gets no new trace.
    if (!samples) continue;
    const int32_t rate = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, c);
    const int32_t count = RECORDHUBGetChInfo(hub, RHCH_PAGE_SAMPLES, c);
    // The channel is in bits 0 to 15, the rate in 16 to 31 and the count in the upper 32: channel
    // 2, rate 200 and 6000 samples make 0x0000177000C80002. A negative count is sent as 0.
    if (f == Feed::MonitorAndPlugins)
      m.Send(BWM_PAGEWAVE, Pair(i, rate) | (static_cast<uint64_t>(count > 0 ? count : 0) << 32),
             reinterpret_cast<intptr_t>(samples));
    feed.PageWave(i, rate, samples, count, t);
  }
  // The marks are read from hub channel 0, not through HubChannel, and go out under index 0.
  if (v.eventChannels > 0) {
    const int32_t rate = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, 0);
    const int32_t count = RECORDHUBGetChInfo(hub, RHCH_PAGE_SAMPLES, 0);
    if (const auto* marks = static_cast<const int16_t*>(RECORDHUBGetWaveBufHandle(hub, 0, RHWAVE_PAGE))) {
      m.Send(BWM_PAGEMARKS, Pair(0, rate) | (static_cast<uint64_t>(count > 0 ? count : 0) << 32),
             reinterpret_cast<intptr_t>(marks));
      feed.PageMarks(rate, marks, count);
    }
  }
  m.Send(BWM_PAGEDONE, 0, 0);
  feed.PositionShow();
  feed.PageDone(p);
  return r > 0 ? p / r : 0;
}

// Does nothing without a known mains frequency. Channels already recorded with a notch are left
// alone, so the signal is not notched twice.
void TypeDisplayNotchOn(HRECORDHUB hub, const RecordingView& v, int32_t type) {
  if (RECORDHUBGetInfo(hub, RHINFO_MAINS_FREQUENCY, 0) <= 0) return;
  ForType(hub, v, type, [](HRECORDHUB h, int32_t c) {
    if (RECORDHUBGetChInfo(h, RHCH_REC_NOTCH, c) == 0) RECORDHUBSetChInfo(h, RHCH_DISP_NOTCH, c, 1);
  });
}

void TypeHighCutLimit(HRECORDHUB hub, const RecordingView& v, int32_t type) {
  ForType(hub, v, type, [](HRECORDHUB h, int32_t c) {
    // Only values above the limit are lowered; a 0, which TypeHighCutOff writes, stays 0.
    if (RECORDHUBGetChInfo(h, RHCH_DISP_HIGHCUT, c) > 60000) RECORDHUBSetChInfo(h, RHCH_DISP_HIGHCUT, c, 60000);
  });
}

void TypeLowCutRaise(HRECORDHUB hub, const RecordingView& v, int32_t type) {
  if (!((type >= 4 && type <= 7) || type == 8)) return;
  const bool tc = RECORDHUBGetInfo(hub, RHINFO_SHOW_TC, 0) == 1;
  const int32_t floor = type == 8 ? 100 : 150;
  // A type 5 channel at 50 goes to 150, or to 159 when RHINFO_SHOW_TC is 1. One already at 150
  // stays there in both cases, because only the floor decides whether to write. A low cut of 0 is
  // below the floor and is raised too.
  const int32_t raised = type == 8 ? (tc ? 106 : 100) : (tc ? 159 : 150);
  if (!v.openMode) return;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    const int32_t c = v.HubChannel(i);
    if (RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c) != type) continue;
    if (RECORDHUBGetChInfo(hub, RHCH_DISP_LOWCUT, c) < floor) RECORDHUBSetChInfo(hub, RHCH_DISP_LOWCUT, c, raised);
  }
}

// Changes the hub only, like the other filter functions here. The pattern records and the monitor
// follow at the next MonitorUpdateChannels, which also refilters.
void TypeHighCutOff(HRECORDHUB hub, const RecordingView& v, int32_t type) {
  ForType(hub, v, type, [](HRECORDHUB h, int32_t c) { RECORDHUBSetChInfo(h, RHCH_DISP_HIGHCUT, c, 0); });
}

void TypeFilterOff(HRECORDHUB hub, const RecordingView& v, int32_t type) {
  ForType(hub, v, type, [](HRECORDHUB h, int32_t c) {
    RECORDHUBSetChInfo(h, RHCH_DISP_LOWCUT, c, 0);
    RECORDHUBSetChInfo(h, RHCH_DISP_HIGHCUT, c, 0);
  });
}

void TypeAutoBaseApply(MonitorPort& m, HRECORDHUB hub, const RecordingView& v, ViewerSettings& s, int32_t type) {
  if (!v.openMode) return;
  const int16_t t = TypeIndex(type);
  // Changes the caller's settings, so the choice holds for later set-ups too. Entry 0 is left out
  // because out-of-range types land there, and a value that is already set is kept.
  if (t != 0 && s.autoBase[t] == 0) s.autoBase[t] = 1;
  for (int32_t i = 0; i < v.displayChannels && i < kViewChannels; ++i) {
    const int32_t c = v.HubChannel(i);
    // Visits all display channels, not just those of the given type, and gives each the setting of
    // its own type, so hub and monitor agree with the settings afterwards.
    const int16_t own = TypeIndex(RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c));
    RECORDHUBSetChInfo(hub, RHCH_VIEW_VALUE, c, s.autoBase[own]);
    m.Set(BWP_CHAUTOBASE, i, s.autoBase[own]);
  }
}

}  // namespace somnara

#include "app/somnara/recording/pagecontrol.h"

#include <cstdio>

namespace somnara {

namespace {

int32_t Info(const PageControl& pc, int32_t item, int32_t index = 0) { return RECORDHUBGetInfo(pc.hub, item, index); }

void JumpSeconds(PageControl& pc, PageHost& host, bool tellLinks, int32_t seconds) {
  if (!RECORDHUBJumpTimeControl(pc.hub, seconds)) return;
  host.Refresh();
  host.BroadcastPosition(seconds);
  if (tellLinks && pc.linkApl) host.TellLinks(seconds);
}

}  // namespace

bool PageMove(PageControl& pc, PageHost& host, int32_t code) {
  if (!RECORDHUBPageControl(pc.hub, code)) return false;
  const int32_t s = host.Refresh();
  if (s >= 0) {
    host.BroadcastPosition(s);
    if (pc.linkApl) host.TellLinks(s);
  }
  return true;
}

int32_t ShiftEpochTarget(int32_t position, int32_t epochSeconds, int32_t pageSeconds, int32_t rate, bool next) {
  if (epochSeconds == pageSeconds || rate <= 0 || epochSeconds <= 0) return -1;
  const int64_t step = static_cast<int64_t>(epochSeconds) * rate;
  int64_t p = next ? position + step : position - step;
  if (p < 0) p = 0;
  return p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

void PageStep(PageControl& pc, PageHost& host, bool next, bool shift, int senderButton) {
  if (senderButton) host.SetButton(senderButton, 1);
  PageRunStop(pc, host);
  const int32_t rate = Info(pc, RHINFO_SAMPLE_RATE);
  const int32_t target = shift ? ShiftEpochTarget(Info(pc, RHINFO_POSITION_POINT), Info(pc, RHINFO_EPOCH_SECONDS),
                                                  Info(pc, RHINFO_PAGE_SECONDS), rate, next)
                               : -1;
  if (target >= 0) {
    PageJumpPoint(pc, host, true, target);
    host.BroadcastPosition(target / rate);
    if (pc.linkApl) host.TellLinks(target / rate);
  } else {
    pc.runState = next ? kRunNext : kRunPrev;
    const int32_t code = next ? RHPAGE_NEXT : RHPAGE_PREV;
    if (!PageMove(pc, host, code)) host.RunEnded(code);
  }
  pc.linkPageTurn = false;
  if (senderButton) host.SetButton(senderButton, 0);
  pc.runState = kRunIdle;
}

void PageFirst(PageControl& pc, PageHost& host, int senderButton) {
  if (senderButton) host.SetButton(senderButton, 1);
  PageRunStop(pc, host);
  pc.runState = kRunFirst;
  if (!PageMove(pc, host, RHPAGE_FIRST)) host.RunEnded(RHPAGE_FIRST);
  pc.linkPageTurn = false;
  if (senderButton) host.SetButton(senderButton, 0);
  pc.runState = kRunIdle;
}

int32_t EpochStartSeconds(HRECORDHUB hub) {
  return RECORDHUBGetInfo(hub, RHINFO_EPOCH_INDEX, 0) * RECORDHUBGetInfo(hub, RHINFO_EPOCH_SECONDS, 0) +
         RECORDHUBGetInfo(hub, RHINFO_EPOCH_OFFSET, 0);
}

void RunStart(PageControl& pc, PageHost& host) {
  host.SetButton(kRunButton, 1);
  if (pc.runState != kRunIdle) return;
  pc.runState = kRunContinuous;
  pc.nextTick = host.TickCount() + static_cast<uint32_t>(pc.intervalTime) * 100u;
  if (!RECORDHUBPageControl(pc.hub, RHPAGE_NEXT)) return;  // stays 7 without a timer until stopped
  host.Refresh();
  host.SetButton(kStopButton, 0);
  host.BroadcastPosition(EpochStartSeconds(pc.hub));
  host.StartTimer(kRunTimer, 100);
  pc.runTimer = kRunTimer;
}

void RunTick(PageControl& pc, PageHost& host) {
  if (pc.runState != kRunContinuous) return;
  const uint32_t now = host.TickCount();
  if (static_cast<int32_t>(now - pc.nextTick) < 0) return;
  pc.nextTick = now + static_cast<uint32_t>(pc.intervalTime) * 100u;
  if (RECORDHUBPageControl(pc.hub, RHPAGE_NEXT)) {
    host.Refresh();
    host.BroadcastPosition(EpochStartSeconds(pc.hub));
  } else {
    host.PostCommand(kStopButton);
  }
}

void RunStopCommand(PageControl& pc, PageHost& host) {
  host.SetButton(kStopButton, 1);
  PageRunStop(pc, host);
  pc.runState = kRunIdle;
  host.SetButton(kRunButton, 0);
}

void PageRunStop(PageControl& pc, PageHost& host) {
  if (pc.runState == kRunContinuous) {
    if (pc.runTimer) host.StopTimer(kRunTimer);
    pc.runTimer = 0;
    host.SetButton(kRunButton, 0);
    host.SetButton(kStopButton, 1);
  } else if (pc.runState == kRunFastForward || pc.runState == kRunFastBackward) {
    if (pc.runTimer) host.StopTimer(pc.runState == kRunFastForward ? kFastForwardTimer : kFastBackwardTimer);
    pc.runTimer = 0;
  }
}

void FastScroll(PageControl& pc, PageHost& host, bool forward) {
  const int16_t mine = forward ? kRunFastForward : kRunFastBackward;
  const bool running = pc.runState == kRunContinuous || pc.runState == kRunFastForward || pc.runState == kRunFastBackward;
  PageRunStop(pc, host);
  if (pc.runState == mine) {
    pc.runState = kRunIdle;
    const int32_t s = host.Refresh();
    if (s >= 0) host.BroadcastPosition(s);
    return;
  }
  // A run stopped here has ended: its state does not outlive its timer.
  if (running) pc.runState = kRunIdle;
  if (!RECORDHUBPageControl(pc.hub, forward ? RHPAGE_NEXT_SECOND : RHPAGE_PREV_SECOND)) return;
  pc.runState = mine;
  const uint32_t id = forward ? kFastForwardTimer : kFastBackwardTimer;
  host.StartTimer(id, 25);
  pc.runTimer = id;
  host.Refresh();
}

void FastTick(PageControl& pc, PageHost& host) {
  if (pc.runState != kRunFastForward && pc.runState != kRunFastBackward) return;
  const bool forward = pc.runState == kRunFastForward;
  // RECORDHUB answers a step back at the first second by reading that page again: a step that
  // leaves the page where it was is the recording's edge too.
  const int32_t before = Info(pc, RHINFO_POSITION);
  if (RECORDHUBPageControl(pc.hub, forward ? RHPAGE_NEXT_SECOND : RHPAGE_PREV_SECOND) &&
      Info(pc, RHINFO_POSITION) != before) {
    host.Refresh();
    return;
  }
  PageRunStop(pc, host);
  pc.runState = kRunIdle;
  // Stopped at the recording's edge: the plug-ins learn where the scrolling left the page.
  const int32_t rate = Info(pc, RHINFO_SAMPLE_RATE);
  if (rate > 0) host.BroadcastPosition(Info(pc, RHINFO_POSITION_POINT) / rate);
}

void RequestPage(PageControl& pc, PageHost& host, int32_t code) {
  if (RECORDHUBPageControl(pc.hub, code)) host.StartTimer(kPageRequestTimer, static_cast<uint32_t>(pc.pageRequestTime));
}

void PageRequestTick(PageControl& pc, PageHost& host) {
  host.StopTimer(kPageRequestTimer);
  if (host.Refresh() >= 0) host.BroadcastPosition(EpochStartSeconds(pc.hub));
}

void PageJumpEpoch(PageControl& pc, PageHost& host, bool tellLinks, int32_t n) {
  if (n < 0) n = Info(pc, RHINFO_EPOCH_INDEX);
  JumpSeconds(pc, host, tellLinks, n * Info(pc, RHINFO_EPOCH_SECONDS) + Info(pc, RHINFO_EPOCH_OFFSET));
}

void PageJumpPage(PageControl& pc, PageHost& host, bool tellLinks, int32_t n) {
  if (n < 0) return;
  JumpSeconds(pc, host, tellLinks, n * Info(pc, RHINFO_PAGE_SECONDS) + Info(pc, RHINFO_EPOCH_OFFSET));
}

void PageJumpPoint(PageControl& pc, PageHost& host, bool tellLinks, int32_t point) {
  const int32_t rate = Info(pc, RHINFO_SAMPLE_RATE);
  if (rate <= 0) return;
  if (RECORDHUBJumpTimeControl(pc.hub, point / rate)) host.Refresh();
  if (tellLinks && pc.linkApl) host.TellLinks(point / rate);
}

void AlignToEpoch(PageControl& pc, PageHost& host) {
  const int32_t rate = Info(pc, RHINFO_SAMPLE_RATE), epoch = Info(pc, RHINFO_EPOCH_SECONDS);
  if (rate <= 0 || epoch <= 0) return;
  const int32_t e = Info(pc, RHINFO_POSITION_POINT) / (rate * epoch);
  const int32_t s = e * epoch;
  PageJumpPoint(pc, host, true, s * rate);
  host.BroadcastPosition(s);
  if (pc.linkApl) host.TellLinks(s);
}

void ScrollBarMove(PageControl& pc, PageHost& host, int code, int32_t pos) {
  switch (code) {
    case 0: PageMove(pc, host, RHPAGE_PREV_SECOND); break;
    case 1: PageMove(pc, host, RHPAGE_NEXT_SECOND); break;
    case 2: PageMove(pc, host, RHPAGE_PREV); break;
    case 3: PageMove(pc, host, RHPAGE_NEXT); break;
    case 4: PageJumpEpoch(pc, host, true, pos); break;
    default: break;
  }
}

SpanChange SpanKeepingCursor(int32_t pageStart, int32_t cursor, int32_t newSeconds, int32_t oldSeconds) {
  int64_t c2 = oldSeconds > 0 ? static_cast<int64_t>(cursor) * newSeconds / oldSeconds : cursor;
  int64_t start = static_cast<int64_t>(pageStart) + cursor - c2;
  if (start < 0) {
    c2 += start;
    if (c2 < 0) c2 = 10;
    start = 0;
  }
  return SpanChange{static_cast<int32_t>(start), static_cast<int32_t>(c2)};
}

KeyAction FunctionKeyAction(int32_t code, bool shift) {
  static const int32_t kSpans[] = {5, 10, 15, 20, 30, 60, 120, 180, 240, 300};
  if (code >= 20 && code <= 23) return {KeyAct::CursorMode, code - 19};
  if (code == 24) return {KeyAct::FixScale, 0};
  if (code == 30) return {KeyAct::Span, 0};  // the epoch length
  if (code >= 31 && code <= 40) return {KeyAct::Span, kSpans[code - 31]};
  if (code == 70) return {KeyAct::Montage, 0};
  if (code == 71) return {KeyAct::MontageTotalUnless, 0};
  if (code == 72) return {KeyAct::MontagePick, 1};
  if (code == 73) return {KeyAct::MontagePick, 2};
  if (code == 80 || code == 81) return {KeyAct::Toggle, code - 79};
  if (code == 100) return {KeyAct::Command, IDC_PREV};
  if (code == 101) return {KeyAct::Command, IDC_NEXT};
  if (code == 102) return {KeyAct::Command, CMD_HALF_PREV};
  if (code == 103) return {KeyAct::Command, CMD_HALF_NEXT};
  if (code == 108) return {KeyAct::Command, CMD_ALIGN_EPOCH};
  if (code >= 120 && code <= 129) return {KeyAct::ManualEvent, (shift ? 0x110A : 0x1100) + (code - 120)};
  return {KeyAct::PluginKey, 0};
}

void PageClockText(int16_t mode, int32_t h, int32_t m, int32_t s, char* out, int size) {
  if (mode == 0) std::snprintf(out, static_cast<size_t>(size), "%02i:%02i:%02i", h, m, s);
  else if (mode == 1) std::snprintf(out, static_cast<size_t>(size), "T%02i:%02i:%02i", h, m, s);
  else if (size > 0) out[0] = 0;
}

}  // namespace somnara

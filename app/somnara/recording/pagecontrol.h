// Page and epoch control: every move goes through RECORDHUB's page control; the page is then
// built (PageRefresh) and its position told to the plug-ins. The window side (buttons, timers,
// the tick count, the Shift key) is reached through PageHost, so that the rules run natively.
#pragma once
#include <cstdint>

#include "recordhub.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

constexpr uint32_t kRunTimer = 801, kPageRequestTimer = 802, kFastForwardTimer = 805, kFastBackwardTimer = 806;
constexpr int kNextButton = IDC_NEXT, kPrevButton = IDC_PREV, kStopButton = IDC_STOP, kRunButton = IDC_RUN;

// Run states of the page control.
enum : int16_t {
  kRunIdle = 0, kRunNext = 3, kRunPrev = 4, kRunContinuous = 7, kRunFirst = 8,
  kRunFastForward = 40, kRunFastBackward = 41,
};

class PageHost {
 public:
  virtual ~PageHost() = default;
  virtual int32_t Refresh() = 0;                         // the page build: start seconds or -1
  virtual void BroadcastPosition(int32_t seconds) = 0;   // OPTM_SETPOSITION to every plug-in
  virtual void RunEnded(int32_t code) = 0;               // OPTM_RUNENDED to every plug-in
  virtual void TellLinks(int32_t seconds) = 0;           // the linked applications
  virtual void StartTimer(uint32_t id, uint32_t ms) = 0; // starting a running timer restarts it
  virtual void StopTimer(uint32_t id) = 0;
  virtual uint32_t TickCount() = 0;
  virtual void SetButton(int id, int pressed) = 0;
  virtual void PostCommand(int id) = 0;
};

struct PageControl {
  HRECORDHUB hub;
  int16_t runState;
  uint32_t nextTick;
  uint32_t runTimer;  // 801, 805 or 806 while running, else 0
  int32_t intervalTime;     // tenths of a second between continuous pages
  int32_t pageRequestTime;  // ms of the one-shot page request
  bool linkApl;
  bool linkPageTurn;
};

// The common step: the move, the build, the position to the plug-ins and links. True when moved.
bool PageMove(PageControl& pc, PageHost& host, int32_t code);
// Next/previous page (1154/1153 and their keys); Shift moves one epoch when epoch and page differ.
void PageStep(PageControl& pc, PageHost& host, bool next, bool shift, int senderButton);
void PageFirst(PageControl& pc, PageHost& host, int senderButton);
// The Shift-epoch target position in samples, or -1 when the rule does not apply.
int32_t ShiftEpochTarget(int32_t position, int32_t epochSeconds, int32_t pageSeconds, int32_t rate, bool next);

void RunStart(PageControl& pc, PageHost& host);
void RunTick(PageControl& pc, PageHost& host);
void RunStopCommand(PageControl& pc, PageHost& host);
void PageRunStop(PageControl& pc, PageHost& host);
void FastScroll(PageControl& pc, PageHost& host, bool forward);
void FastTick(PageControl& pc, PageHost& host);

// A change of what the page shows: RECORDHUB re-reads (code 1 or 2) and the one-shot request
// starts; a burst of requests gives one page build.
void RequestPage(PageControl& pc, PageHost& host, int32_t code);
void PageRequestTick(PageControl& pc, PageHost& host);
// The epoch that holds the page start, in seconds (what timers 801 and 802 tell the plug-ins).
int32_t EpochStartSeconds(HRECORDHUB hub);

void PageJumpEpoch(PageControl& pc, PageHost& host, bool tellLinks, int32_t n);
void PageJumpPage(PageControl& pc, PageHost& host, bool tellLinks, int32_t n);
void PageJumpPoint(PageControl& pc, PageHost& host, bool tellLinks, int32_t point);
void AlignToEpoch(PageControl& pc, PageHost& host);

// The scroll bar's codes (SB_LINELEFT 0 ... SB_THUMBPOSITION 4); the thumb drag (5) is shown by the caller.
void ScrollBarMove(PageControl& pc, PageHost& host, int code, int32_t pos);

// The new page start and cursor of a page length change that keeps the cursor's instant.
struct SpanChange {
  int32_t start;   // samples
  int32_t cursor;  // samples into the new page
};
SpanChange SpanKeepingCursor(int32_t pageStart, int32_t cursor, int32_t newSeconds, int32_t oldSeconds);

// What a function-key action code does.
enum class KeyAct : uint8_t { CursorMode, FixScale, Span, Montage, MontageTotalUnless, MontagePick, Toggle, Command, ManualEvent, PluginKey };
struct KeyAction {
  KeyAct act;
  int32_t value;  // cursor mode, span seconds, command, montage mode or event code base
};
KeyAction FunctionKeyAction(int32_t code, bool shift);

// The page clock text of a time mode ("%02i:%02i:%02i", "T%02i:%02i:%02i", empty otherwise).
void PageClockText(int16_t mode, int32_t h, int32_t m, int32_t s, char* out, int size);

}  // namespace somnara

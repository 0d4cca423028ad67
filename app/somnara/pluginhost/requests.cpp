/*
 * Answers the numbered requests that plug-ins send to the viewer. PluginAnswer offers a request to
 * the plug-in host first, and what the host accepts but does not handle goes to AnswerRequest,
 * which selects the work by code. Replies travel as messages to the requesting window, and the
 * same channel is used to ask that window for values. The recording and the monitor are reached
 * through RequestViewer, while settings that outlast a request are kept in RequestState. Changes
 * to the page or epoch length reach the state and the hub before the buffers are rebuilt and the
 * page is reloaded.
 */
#include "app/somnara/pluginhost/requests.h"

#include <cstring>

#include "brainwatch.h"
#include "recordhub.h"

namespace somnara {

namespace {

constexpr int kMaxChannels = 128;

// The context of one request, built on the stack by AnswerRequest and passed to the helpers. The
// pointers are borrowed, and the const methods still change what they point to.
struct Answer {
  PluginHost* host;
  RequestViewer* v;
  RequestState* s;
  PluginWindow requester;

  intptr_t Send(uint32_t msg, uintptr_t wp, intptr_t lp) const { return host->platform->Send(requester, msg, wp, lp); }
  void Value(int item, int index, int32_t value) const { Send(OPTM_SETVALUE, PluginWord(item, index), value); }
  // A null text is sent as an empty string, so the plug-in gets a valid pointer in either case.
  void Text(int item, int index, const char* text) const {
    Send(OPTM_SETTEXT, PluginWord(item, index), reinterpret_cast<intptr_t>(text ? text : ""));
  }
  int32_t AskValue(int item, int index) const {
    return static_cast<int32_t>(Send(OPTM_GETVALUE, PluginWord(item, index), 0));
  }
  int32_t Ask(uint32_t msg, uintptr_t wp) const { return static_cast<int32_t>(Send(msg, wp, 0)); }
  void ToOthers(int item, int index, int32_t value) const { PluginBroadcastValue(host, requester, item, index, value); }
  intptr_t Property(int number, int index, int32_t value) const {
    return v->Monitor(BWM_SETPROPERTY, PluginWord(number, index), value);
  }

  // The channel count with the event channel, bounded by the channel records there are.
  int32_t Channels() const {
    // A negative count becomes 0 and a count of 200 becomes 128, so loops over the result stay
    // bounded whatever the hub reports.
    const int32_t c = v->Info(RHINFO_CHANNEL_COUNT, 0);
    return c < 0 ? 0 : c > kMaxChannels ? kMaxChannels : c;
  }
  // Reduces the hub's value to 0 or 1, because callers add it to a channel index to step over the
  // event channel's record.
  int32_t EventChannels() const { return v->Info(RHINFO_EVENT_CHANNEL, 0) ? 1 : 0; }
  int32_t TotalPoints() const {
    // The product is formed in 64 bits, since 32 would overflow on large values: 10,000,000
    // seconds at 256 samples give 2,560,000,000, which is then capped at INT32_MAX. Eight hours at
    // 200 samples give 5,760,000 and pass unchanged.
    const int64_t t = static_cast<int64_t>(v->Info(RHINFO_TOTAL_SECONDS, 0)) * v->Info(RHINFO_SAMPLE_RATE, 0);
    return t < 0 ? 0 : t > INT32_MAX ? INT32_MAX : static_cast<int32_t>(t);
  }
  bool Reload() const { return v->PageControl(RHPAGE_RELOAD); }
  // Called after a successful Reload. The new span and the clearing of the marks go out before the
  // rebuild message, and the page timer is started last.
  void MonitorNewSpan(int32_t seconds) const {
    v->Monitor(BWM_SETPAGESPAN, 0, seconds);
    v->Monitor(BWM_CLEARMARKS, 0, 0);
    v->Monitor(BWM_REBUILD, 0, 0);
    v->StartPageTimer();
  }
};

// Shared by the channel table and the font request. The digital filter is read from the hub at
// that moment, while the other values come from the request state.
void PageValues(const Answer& a) {
  a.Value(OPTI_PAGETIME, 0, a.s->pageSeconds);
  a.Value(OPTI_EPOCHTIME, 0, a.s->epochSeconds);
  a.Value(OPTI_DIGITALFILTER, 0, a.v->Info(RHINFO_DIGITAL_FILTER, 0));
  a.Value(OPTI_MAG1, 0, a.s->mag1);
  a.Value(OPTI_MAG2, 0, a.s->mag2);
  a.Value(OPTI_CRTHEIGHT, 0, a.s->crtHeight);
  a.Value(OPTI_CALSIZE, 0, a.s->calSize);
}

// The channel loop runs over C display records from channel E, so with an event channel its
// last entry reads the record past the end, which RECORDHUB answers with zeros: the plug-ins
// know that entry and it stays.
void ChannelTable(const Answer& a) {
  const int32_t count = a.Channels(), e = a.EventChannels();
  a.Value(OPTI_CHANNELS, 0, count);
  PageValues(a);
  a.Value(OPTI_NOTCHFREQ, 0, a.s->notchFrequency);
  for (int32_t i = 0; i < count; ++i) {
    // The plug-in sees index i, the hub uses record c. With an event channel and a count of 9,
    // entries 0 to 8 are read from records 1 to 9.
    const int32_t c = i + e;
    RequestViewer& v = *a.v;
    const int32_t lowCut = v.ChInfo(RHCH_DISP_LOWCUT, c), highCut = v.ChInfo(RHCH_DISP_HIGHCUT, c);
    // Both offsets are sent as 0 as soon as either the display low cut or the recorded one is not
    // 0.
    const bool offsetsOff = lowCut != 0 || v.ChInfo(RHCH_REC_LFF, c) != 0;
    char label[kRequestTextSize] = {}, unit[kRequestTextSize] = {};
    v.ChText(1, c, label);
    v.ChText(2, c, unit);
    // Forces an end on both texts even if the hub has filled the whole buffer.
    label[sizeof label - 1] = unit[sizeof unit - 1] = 0;
    a.Value(OPTI_CHSHOW, i, v.ChInfo(RHCH_SHOW, c));
    a.Value(OPTI_CHTYPE, i, v.ChInfo(RHCH_SIGNAL_TYPE, c));
    a.Value(OPTI_CHRATE, i, v.ChInfo(RHCH_SAMPLE_RATE, c));
    a.Value(OPTI_CHCALEU, i, v.ChInfo(RHCH_CAL_EU, c));
    a.Value(OPTI_CHCALVU, i, v.ChInfo(RHCH_CAL_VU, c));
    a.Value(OPTI_CHOFFSETCAL, i, offsetsOff ? 0 : v.ChInfo(RHCH_EU_OFFSET, c));
    a.Value(OPTI_CHOFFSETAD, i, offsetsOff ? 0 : v.ChInfo(RHCH_VU_OFFSET, c));
    a.Value(OPTI_CHSENS, i, v.ChInfo(RHCH_SENSITIVITY, c));
    a.Value(OPTI_CHINFO32, i, v.ChInfo(RHCH_COLOR, c));
    a.Value(OPTI_CHTC, i, lowCut);
    // Integer division drops the fraction: 35500 goes out as 35. The undivided value follows as a
    // separate item.
    a.Value(OPTI_CHHFF, i, highCut / 1000);
    a.Value(OPTI_CHHFFRAW, i, highCut);
    a.Text(OPTT_CHLABEL, i, label);
    a.Text(OPTT_CHUNIT, i, unit);
    const RequestLevels* levels = a.s->levels;
    // Levels belong to one channel at most, compared by the plug-in's index i and not by the hub's
    // c. The count is held within 0 to 8 because it indexes the level arrays below.
    const int n = (levels && a.s->levelChannel == i) ? (levels->count < 0 ? 0 : levels->count > 8 ? 8 : levels->count) : 0;
    a.Value(OPTI_CHLEVELS, i, n);
    for (int b = 0; b < n; ++b) {
      // The stored label is 32 bytes that need not end in a zero, so the copy has one more byte
      // for the terminator.
      char band[33];
      std::memcpy(band, levels->label[b], 32);
      band[32] = 0;
      // The band number is added to the item id and the channel goes in the index, so each band
      // has its own item.
      a.Value(OPTI_LEVELCENTER + b, i, levels->centre[b]);
      a.Value(OPTI_LEVELWIDTH + b, i, levels->width[b]);
      a.Text(OPTT_LEVELLABEL + b, i, band);
    }
  }
  a.Value(OPTI_CHTABLEEND, 0, 0);
}

void EventNames(const Answer& a) {
  const int32_t n = a.v->Info(RHINFO_EVENT_TYPE_COUNT, 0);
  // This is the number of event types the hub reports, sent before any name is read.
  a.Value(OPTI_EVENTCOUNT, 0, n);
  int sent = 0;
  for (int32_t j = 0; j < n; ++j) {
    int32_t code = 0;
    char name[kRequestTextSize] = {};
    if (!a.v->EventInfo(j, &code, name)) continue;
    name[sizeof name - 1] = 0;
    // Numbers run without gaps over the names actually read: if entry 1 of 0 to 2 is skipped,
    // entries 0 and 2 go out as 0 and 1. The event code travels in the other half of the word.
    a.Send(OPTM_EVENTNAME, PluginWord(sent++, code), reinterpret_cast<intptr_t>(name));
  }
}

void Settings(const Answer& a) {
  const RequestState& s = *a.s;
  for (int k = 0; k < 6; ++k) a.Value(OPTI_STARTCLOCK, k, s.startClock[k]);
  a.Value(OPTI_READONLY, 0, s.readOnly);
  a.Value(OPTI_PRIVATEMASK, 0, s.privateMask);
  a.Value(OPTI_LANGUAGE, 0, s.language);
  a.Value(OPTI_TIMEMODE, 0, s.timeMode);
  a.Value(OPTI_VIEWERTYPE, 0, s.viewerType);
  a.Value(OPTI_LAYOUT, 0, s.layout);
  a.Value(OPTI_HEIGHT, 0, s.height);
  a.Value(OPTI_WEIGHT, 0, s.weight);
  a.Value(OPTI_AGE, 0, s.age[0]);
  a.Value(OPTI_AGE, 1, s.age[1]);
  a.Text(OPTT_RECORDPATH, 0, s.recordPath);
  // The pointer is tested along with the count, so a state without patient texts sends none.
  for (size_t j = 0; j < s.patientTextCount && s.patientTexts; ++j)
    a.Text(OPTT_PATIENT, s.patientTexts[j].id, s.patientTexts[j].text);
}

// An epoch offset is taken only inside the recording.
void TimeSet(const Answer& a) {
  a.Value(OPTI_TIMEMODE, 0, a.s->timeMode);
  const int32_t offset = a.AskValue(OPTI_EPOCHOFFSET, 0);
  // In a recording of 3600 seconds 3599 is the last offset taken, and in an empty one even 0 is
  // refused. A refused offset changes nothing, but the steps below still run.
  if (offset >= 0 && offset < a.v->Info(RHINFO_TOTAL_SECONDS, 0)) {
    a.s->epochOffset = offset;
    a.v->SetInfo(RHINFO_EPOCH_OFFSET, 0, offset);
    a.ToOthers(OPTI_EPOCHOFFSET, 0, offset);
  }
  // The first start value decides whether the requester has a start time to offer. If so, all six
  // are asked for one by one and passed on; the state and the hub are left as they are.
  if (a.AskValue(OPTI_RECSTART, 0) > 0)
    for (int k = 0; k < 6; ++k) a.ToOthers(OPTI_RECSTART, k, a.AskValue(OPTI_RECSTART, k));
  // Read after the new offset has been set, because the number of epochs depends on it.
  // Subtracting 1 turns the count into the last index.
  a.v->SetEpochRange(a.v->Info(RHINFO_EPOCHS_AFTER_OFFSET, 0) - 1);
  a.v->RefreshBars();
}

// Requests 170 and 173: one item per display channel, then the end item.
void ChannelList(const Answer& a, int chItem, int valueItem, int endItem) {
  // Uses the same index mapping as ChannelTable, so entry i means the same channel in both
  // answers.
  const int32_t count = a.Channels(), e = a.EventChannels();
  for (int32_t i = 0; i < count; ++i) a.Value(valueItem, i, a.v->ChInfo(chItem, i + e));
  a.Value(endItem, 0, 0);
}

bool InPageRange(int32_t seconds) { return seconds >= 1 && seconds <= kRequestMaxPageSeconds; }

// Sets the epoch and the page to the same length. The hub gets both before the buffers are
// rebuilt, and the reload comes after that. If the reload fails, the state, the hub and the other
// plug-ins keep the new length and just the monitor is left alone.
void EpochTime(const Answer& a) {
  const int32_t e = a.AskValue(OPTI_EPOCHTIME, 0);
  if (!InPageRange(e)) return;  // 0 would divide the epoch arithmetic, a huge one the buffers
  a.s->epochSeconds = a.s->pageSeconds = e;
  a.v->SetInfo(RHINFO_EPOCH_SECONDS, 0, e);
  a.v->SetInfo(RHINFO_PAGE_SECONDS, 0, e);
  a.ToOthers(OPTI_EPOCHTIME, 0, e);
  a.v->RebuildPageBuffers();
  a.v->SetEpochRange(a.v->Info(RHINFO_EPOCHS_AFTER_OFFSET, 0) - 1);
  if (a.Reload()) {
    a.Property(BWP_EPOCHTIME, 0, e);
    a.MonitorNewSpan(e);
  }
  a.v->RefreshBars();
}

// Changes the page length and leaves the epoch length as it is. Each value is judged separately:
// with a page of 0 and magnifications of 5 and -1, the first magnification is taken and the other
// two keep their old values. The page is rebuilt in any case.
void PageSet(const Answer& a) {
  const int32_t page = a.AskValue(OPTI_PAGETIME, 0);
  const int32_t m1 = a.AskValue(OPTI_MAG1, 0), m2 = a.AskValue(OPTI_MAG2, 0);
  if (InPageRange(page)) a.s->pageSeconds = page;
  if (m1 > 0) a.s->mag1 = m1;
  if (m2 > 0) a.s->mag2 = m2;
  a.v->SetInfo(RHINFO_PAGE_SECONDS, 0, a.s->pageSeconds);
  a.v->RebuildPageBuffers();
  if (a.Reload()) a.MonitorNewSpan(a.s->pageSeconds);
  a.v->RefreshBars();
}

// Stops at the first step that fails, so plug-ins and linked viewers hear of a position only when
// a page was really fed. The position sent is the one FeedPage reports, not one calculated here.
void StepSecond(const Answer& a, int pageCode) {
  if (!a.v->PageControl(pageCode)) return;
  const int32_t p = a.v->FeedPage();
  if (p < 0) return;
  PluginBroadcastPosition(a.host, p);
  a.v->TellLinked(p);
}

void Jump(const Answer& a, bool linked) {
  const int32_t s = a.Ask(OPTM_GETPOSITION, 0);
  // A negative position is dropped here for the linked form; the plain form leaves the decision to
  // JumpTime.
  if (linked && s < 0) return;
  if (!a.v->JumpTime(s)) return;
  a.v->FeedPage();
  if (linked) a.v->TellLinked(s);
  PluginPositionToOthers(a.host, a.requester, s);
}

// Event points are taken only inside the recording.
void AddEvent(const Answer& a) {
  const int32_t code = a.Ask(OPTM_GETEVENTREQ, 0);
  int32_t point = a.Ask(OPTM_GETEVENTREQ, 1);
  // A point of 0 asks for the cursor's place: the cursor position within the page plus the point
  // where the page starts, so 400 on a page starting at 6000 gives 6400.
  if (point == 0)
    point = static_cast<int32_t>(a.v->Monitor(BWM_GETPROPERTY, PluginWord(BWP_CURSORPOS, 0), 0)) +
            a.v->Info(RHINFO_POSITION_POINT, 0);
  // The low 16 bits of the code must not be 0, and the point must lie from 1 to the total minus 1.
  if ((code & 0xFFFF) == 0 || point <= 0 || point >= a.TotalPoints()) return;
  a.v->AddManualEvent(code, point);
  if (a.Reload()) a.v->StartPageTimer();
}

void DeleteEvent(const Answer& a) {
  const int32_t point = a.Ask(OPTM_GETEVENTREQ, 1), tolerance = a.Ask(OPTM_GETEVENTREQ, 2);
  // Unlike in AddEvent, a point of 0 does not stand for the cursor and is refused.
  if (point < 1 || point >= a.TotalPoints()) return;
  const int32_t index = a.v->FindManualEvent(point, tolerance);
  if (index < 0) return;
  a.v->DeleteManualEvent(index);  // the user may decline; the page is reloaded all the same
  if (a.Reload()) a.v->StartPageTimer();
}

// Notch sets a flag, HighCutLimit and LowCutRaise adjust a cut that is out of bounds, and the last
// two set cuts to 0. AllOff leaves the notch alone.
enum class Filter { Notch, HighCutLimit, LowCutRaise, HighCutOff, AllOff };

// Changes the display filters of the channels of one signal type in the hub only. The page is not
// reloaded here; OPTN_REFRESHPAGE does that.
void FilterType(const Answer& a, int type, Filter f) {
  RequestViewer& v = *a.v;
  if (v.Info(RHINFO_OPEN_MODE, 0) == 0) return;
  if (f == Filter::Notch && v.Info(RHINFO_MAINS_FREQUENCY, 0) == 0) return;
  // The event channel is taken off the count, so the loop ends at the last real record: a count of
  // 9 with an event channel covers records 1 to 8.
  const int32_t e = a.EventChannels(), count = a.Channels() - e;
  const bool resp = type == 8;
  const int32_t minimum = resp ? 100 : 150;
  // The test uses the minimum, but the value written may be higher. For type 4 with RHINFO_SHOW_TC
  // at 1, a low cut of 149 becomes 159 while 150 stays; otherwise 149 becomes 150.
  const int32_t raised = v.Info(RHINFO_SHOW_TC, 0) == 1 ? (resp ? 106 : 159) : minimum;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = i + e;
    if (v.ChInfo(RHCH_SIGNAL_TYPE, c) != type) continue;
    switch (f) {
      case Filter::Notch:
        // A channel already recorded with a notch does not get a second one for display.
        if (v.ChInfo(RHCH_REC_NOTCH, c) == 0) v.SetChInfo(RHCH_DISP_NOTCH, c, 1);
        break;
      case Filter::HighCutLimit:
        if (v.ChInfo(RHCH_DISP_HIGHCUT, c) > 60000) v.SetChInfo(RHCH_DISP_HIGHCUT, c, 60000);
        break;
      case Filter::LowCutRaise:
        if (v.ChInfo(RHCH_DISP_LOWCUT, c) < minimum) v.SetChInfo(RHCH_DISP_LOWCUT, c, raised);
        break;
      case Filter::AllOff:
        v.SetChInfo(RHCH_DISP_LOWCUT, c, 0);
        v.SetChInfo(RHCH_DISP_HIGHCUT, c, 0);
        break;
      case Filter::HighCutOff:
        v.SetChInfo(RHCH_DISP_HIGHCUT, c, 0);
        break;
    }
  }
}

void AutoBase(const Answer& a, int type) {
  RequestViewer& v = *a.v;
  if (v.Info(RHINFO_OPEN_MODE, 0) == 0) return;
  // Only 0 is replaced, so another mode chosen earlier for this type survives.
  if (a.s->autoBase[type] == 0) a.s->autoBase[type] = 1;
  const int32_t e = a.EventChannels(), count = a.Channels() - e;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t t = v.ChInfo(RHCH_SIGNAL_TYPE, i + e);
    // Every channel is written again from the table, not just those of the requested type. A type
    // outside 0 to 31 gets mode 0, which keeps the index inside the table.
    const int16_t mode = (t >= 0 && t < 32) ? a.s->autoBase[t] : 0;
    v.SetChInfo(RHCH_VIEW_VALUE, i + e, mode);
    a.Property(BWP_CHAUTOBASE, i, mode);
  }
}

// A fill message of 0 means hide. Panel 1 is shown and hidden together with the requested one, and
// plug-ins are asked to fill the panel after it has been shown.
void Panel(const Answer& a, int panel, uint32_t fill) {
  if (fill) {
    a.v->Monitor(BWM_SHOWPANEL, static_cast<uintptr_t>(panel), 0);
    a.v->Monitor(BWM_SHOWPANEL, 1, 0);
    PluginBroadcastPanel(a.host, fill, a.v->MonitorWindow(), a.v->Info(RHINFO_POSITION_POINT, 0));
  } else {
    a.v->Monitor(BWM_HIDEPANEL, static_cast<uintptr_t>(panel), 0);
    a.v->Monitor(BWM_HIDEPANEL, 1, 0);
  }
}

void StatusText(const Answer& a, bool error) {
  char text[OPT_STATUSTEXT_SIZE];
  // The text is used only if the low 16 bits of the reply are not 0; otherwise the buffer may
  // never have been written.
  if (PluginAskText(a.host, a.requester, OPTM_GETSTATUSTEXT, 0, text, sizeof text) & 0xFFFF)
    a.v->ShowStatus(error, text);
}

void OfferHandle(const Answer& a, int kind) {
  const uintptr_t h = static_cast<uintptr_t>(a.Send(OPTM_GETHANDLE, static_cast<uintptr_t>(kind), 0));
  // A reply of 0 leaves the handle stored earlier in place.
  if (h) a.s->handles[kind] = h;
}

}  // namespace

// True means the code is known, even if the request was refused or had nothing to send. False is
// returned only for codes that neither the switch nor the ranges below it cover.
bool AnswerRequest(PluginHost* host, RequestViewer* viewer, RequestState* state, PluginWindow requester, int code) {
  const Answer a{host, viewer, state, requester};
  RequestViewer& v = *viewer;
  switch (code) {
    case OPTN_CLOSEAPP: v.PostClose(); return true;
    case OPTN_JUMPTOME: Jump(a, false); return true;
    case OPTN_CURSORTOME: v.Monitor(BWM_SETCURSORPOINT, static_cast<uintptr_t>(a.AskValue(OPTI_CURSORPOINT, 0)), 0); return true;
    case OPTN_EPOCHTIME: EpochTime(a); return true;
    case OPTN_WANTEVENTLOG:
      state->eventList = v.EventLog();
      a.Send(OPTM_SETHANDLE, OPTH_EVENTLOG, static_cast<intptr_t>(state->eventList));
      return true;
    case OPTN_WANTRECORDHUB: a.Send(OPTM_SETHANDLE, OPTH_RECORDCTRL, static_cast<intptr_t>(v.Hub())); return true;
    case OPTN_OFFERHANDLE1: case OPTN_OFFERHANDLE2: case OPTN_OFFERHANDLE3:
      // Codes at offsets 0, 2 and 4 from the first give kinds 1, 2 and 3, the index into the
      // stored handles.
      OfferHandle(a, (code - OPTN_OFFERHANDLE1) / 2 + 1);
      return true;
    case OPTN_WANTHANDLE1: case OPTN_WANTHANDLE2: case OPTN_WANTHANDLE3: {
      const int kind = (code - OPTN_WANTHANDLE1) / 2 + 1;
      if (state->handles[kind]) a.Send(OPTM_SETHANDLE, static_cast<uintptr_t>(kind), static_cast<intptr_t>(state->handles[kind]));
      return true;
    }
    case OPTN_SHAREHANDLE1: {
      const uintptr_t h = static_cast<uintptr_t>(a.Send(OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
      if (!h) return true;
      // Stored before the broadcast, so a plug-in that asks for the handle while the broadcast
      // runs gets the new one.
      state->handles[OPTH_HYPNOGRAM] = h;
      PluginBroadcastRequest(host, OPTN_WANTHANDLE1);
      return true;
    }
    case OPTN_SCORESELECT:
      OfferHandle(a, OPTH_HYPNOGRAM);
      a.ToOthers(OPTI_SCOREINDEX, 0, a.AskValue(OPTI_SCOREINDEX, 0));
      return true;
    case OPTN_WANTCHANNELS: ChannelTable(a); return true;
    case OPTN_WANTEVENTNAMES: EventNames(a); return true;
    case OPTN_WANTSETTINGS: Settings(a); return true;
    case OPTN_TIMESET: TimeSet(a); return true;
    case OPTN_WANTPOSITION:
      a.Value(OPTI_CURPOSITION, 0, v.Info(RHINFO_POSITION, 0));
      for (int k = 0; k < 3; ++k) a.Value(OPTI_CURCLOCK, k, v.Info(RHINFO_POSITION_CLOCK, k));
      return true;
    case OPTN_WANTSTARTCLOCK:
      // These six values come from the state's copy, whereas OPTN_WANTVALUE(OPTI_RECSTART) sends
      // the hub's start time under the same item.
      for (int k = 0; k < 6; ++k) a.Value(OPTI_RECSTART, k, state->startClock[k]);
      return true;
    case OPTN_WANTFONT: PageValues(a); a.Value(OPTI_FONTSIZE, 0, state->fontSize); return true;
    case OPTN_WANTCHSENS: ChannelList(a, RHCH_SENSITIVITY, OPTI_CHSENS, OPTI_CHSENSEND); return true;
    case OPTN_WANTTIMEMODE: a.Value(OPTI_TIMEMODE, 0, state->timeMode); a.Value(OPTI_TIMEMODESET, 0, 0); return true;
    case OPTN_WANTLAYOUT: a.Value(OPTI_LAYOUT, 0, state->layout); return true;
    case OPTN_WANTCHSHOW: ChannelList(a, RHCH_SHOW, OPTI_CHSHOW, OPTI_CHSHOWEND); return true;
    case OPTN_PAGESET: PageSet(a); return true;
    case OPTN_MONITOR83: case OPTN_MONITOR84: return true;  // the monitor-notification handler does nothing with them
    case OPTN_ADDEVENT: AddEvent(a); return true;
    case OPTN_DELEVENT: DeleteEvent(a); return true;
    case OPTN_WANTVALUE(OPTI_RECSTATE): a.Value(OPTI_RECSTATE, 0, v.Info(RHINFO_OPEN_MODE, 0)); return true;
    case OPTN_WANTVALUE(OPTI_MAXCHANNELS): a.Value(OPTI_MAXCHANNELS, 0, state->maxChannels); return true;
    case OPTN_WANTVALUE(OPTI_CHANNELS): a.Value(OPTI_CHANNELS, 0, a.Channels()); return true;
    case OPTN_WANTVALUE(OPTI_MARKCHANNELS): a.Value(OPTI_MARKCHANNELS, 0, v.Info(RHINFO_EVENT_CHANNEL, 0)); return true;
    case OPTN_WANTVALUE(OPTI_SAMPLERATE):
      a.Value(OPTI_SAMPLERATE, 0, v.Info(RHINFO_SAMPLE_RATE, 0));
      a.Value(OPTI_HUBITEM16, 0, v.Info(RHINFO_SHOW_TC, 0));
      return true;
    case OPTN_WANTVALUE(OPTI_TOTALPOINTS): a.Value(OPTI_TOTALPOINTS, 0, a.TotalPoints()); return true;
    case OPTN_WANTVALUE(OPTI_RECSTART):
      for (int k = 0; k < 6; ++k) a.Value(OPTI_RECSTART, k, v.Info(RHINFO_START_TIME, k));
      return true;
    case OPTN_AUTOBASE: AutoBase(a, 11); return true;
    case OPTN_AUTOBASE + 1: AutoBase(a, 20); return true;
    case OPTN_STOPRUN: v.PostCommand(1155); return true;
    case OPTN_NEXTPAGE: v.PostCommand(1154); return true;
    case OPTN_PREVPAGE: v.PostCommand(1153); return true;
    case OPTN_STARTRUN: v.PostCommand(1156); return true;
    case OPTN_RUNPAGES: v.PostCommand(1157); return true;
    case OPTN_STEPFORWARD: StepSecond(a, RHPAGE_NEXT_SECOND); return true;
    case OPTN_STEPBACK: StepSecond(a, RHPAGE_PREV_SECOND); return true;
    case OPTN_JUMPTOTIME: Jump(a, true); return true;
    case OPTN_REFRESHPAGE: if (a.Reload()) v.FeedPage(); return true;
    case OPTN_STATUSTEXT: StatusText(a, false); return true;
    case OPTN_STATUSERROR: StatusText(a, true); return true;
    case OPTN_SHOWRESPPANEL: Panel(a, 0, OPTM_FILLRESPPANEL); return true;
    case OPTN_HIDERESPPANEL: Panel(a, 0, 0); return true;
    case OPTN_WANTMONITOR: a.Send(OPTM_SETMONITOR, v.MonitorWindow(), 0); return true;
    case OPTN_SHOWPLMPANEL: Panel(a, 2, OPTM_FILLPLMPANEL); return true;
    case OPTN_HIDEPLMPANEL: Panel(a, 2, 0); return true;
    case OPTN_SHOWSNOREPANEL: Panel(a, 3, OPTM_FILLSNOREPANEL); return true;
    case OPTN_HIDESNOREPANEL: Panel(a, 3, 0); return true;
    case OPTN_SHOWPESPANEL: Panel(a, 4, OPTM_FILLPESPANEL); return true;
    case OPTN_HIDEPESPANEL: Panel(a, 4, 0); return true;
    case OPTN_MONITORANNOTATE: a.Property(BWP_ANNOTATIONS, 0, state->annotationWord); return true;
    case OPTN_SETHOSTFLAG: state->gestures = true; return true;
    case OPTN_SETDBFLAG: v.SetImageDelete(); return true;
    case OPTN_SETFLAG640: state->video = true; return true;
    case OPTN_CLEARFLAG641: state->video = false; return true;
  }
  // Runs of consecutive codes, where the offset plus 4 is the signal type: OPTN_HFFOFF + 2 means
  // type 6. The low cut run is one longer and so reaches type 8, which has its own limits in
  // FilterType. The type words are 10 for the first four codes and 120 for the fifth.
  if (code >= OPTN_DNOTCHON && code <= OPTN_DNOTCHON + 3) FilterType(a, 4 + code - OPTN_DNOTCHON, Filter::Notch);
  else if (code >= OPTN_HFFLIMIT && code <= OPTN_HFFLIMIT + 3) FilterType(a, 4 + code - OPTN_HFFLIMIT, Filter::HighCutLimit);
  else if (code >= OPTN_TCLIMIT && code <= OPTN_TCLIMIT + 4) FilterType(a, 4 + code - OPTN_TCLIMIT, Filter::LowCutRaise);
  else if (code >= OPTN_HFFOFF && code <= OPTN_HFFOFF + 3) FilterType(a, 4 + code - OPTN_HFFOFF, Filter::HighCutOff);
  else if (code >= OPTN_FILTEROFF && code <= OPTN_FILTEROFF + 3) FilterType(a, 4 + code - OPTN_FILTEROFF, Filter::AllOff);
  else if (code >= OPTN_TYPEWORD && code <= OPTN_TYPEWORD + 4) state->typeWords[code - OPTN_TYPEWORD] = code == OPTN_TYPEWORD + 4 ? 120 : 10;
  else return false;
  return true;
}

}  // namespace somnara

namespace somnara {
bool PluginAnswer(PluginHost* host, RequestViewer* viewer, RequestState* state, int controlId, int code,
                  PluginWindow requester) {
  bool handled = false;
  // A false result from the host ends the matter before the viewer does anything. Otherwise
  // handled tells whether the host has finished the request itself, in which case AnswerRequest is
  // not called.
  if (!PluginOnRequest(host, controlId, code, requester, &handled)) return false;
  return handled || AnswerRequest(host, viewer, state, requester, code);
}
}  // namespace somnara

/*
 * Checks the answers to plug-in requests by their traces and state changes. Two fakes, one for the
 * plug-in windows and one for the recording, monitor and main window, write into one shared trace,
 * so a test sees the exact order of calls across both. A test presets the recording's tables, the
 * viewer state and the plug-ins' replies, sends a request through Ask, which enters at
 * PluginAnswer with its requester check, and compares the trace and the changed state. Plain reads
 * of the recording leave no entry, while writes, page moves and messages do. The fixture must set
 * both trace pointers before the first request.
 */
#include "app/somnara/pluginhost/requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "brainwatch.h"
#include "recordhub.h"

namespace somnara {
namespace {

using Trace = std::vector<std::string>;

// The arguments are passed as long, so a format may use only li and lx conversions, up to four of
// them; unused arguments are ignored. Lines longer than 127 characters are cut.
std::string Fmt(const char* f, long a = 0, long b = 0, long c = 0, long d = 0) {
  char line[128];
  std::snprintf(line, sizeof line, f, a, b, c, d);
  return line;
}
// A plug-in message "p<window>:<msg>:<wParam>:<lParam>" and a monitor message "mon:...".
std::string P(int w, uint32_t msg, uintptr_t wp, long lp) { return Fmt("p%li:%li:%#lx:%li", w, msg, static_cast<long>(wp), lp); }
// The expected line for a value sent to a plug-in. Item and index share the wParam, and with index
// 0 the packed word equals the plain item, which is why some expected lines pass the item alone.
std::string V(int w, int item, int index, long value) { return P(w, OPTM_SETVALUE, PluginWord(item, index), value); }
std::string Mon(uint32_t msg, uintptr_t wp, long lp) { return Fmt("mon:%li:%#lx:%li", msg, static_cast<long>(wp), lp); }

// Window handles are small integers in disguise: nothing here dereferences them, and Send turns
// them back into the number that appears in the trace.
PluginWindow W(int i) { return reinterpret_cast<PluginWindow>(static_cast<intptr_t>(i)); }

// Plug-in windows 1, 2 (A slots 1, 2) and 3 (B slot 1) that record every message and answer
// from a table per (window, message, wParam); texts are recorded as they are.
class FakePlugins : public PluginPlatform {
 public:
  // Not owned. It points at the fixture's trace, the same one the viewer fake writes to, which is
  // what makes the order between the two comparable.
  Trace* trace;
  // The wParam in the key is the packed item and index, so each index of an item needs its own
  // entry. A message without an entry is answered 0, which the tests use for a plug-in that has
  // nothing to give.
  std::map<std::tuple<int, uint32_t, uintptr_t>, intptr_t> answers;
  // The text given for OPTM_GETSTATUSTEXT, whichever window is asked.
  std::string statusText;
  // Lets a test react while a message is still being sent, for example by making a nested request
  // from inside a broadcast.
  std::function<void(int, uint32_t, uintptr_t, intptr_t)> onMessage;
  // The loading calls are stubs that fail, because the fixture fills the slots by hand and no test
  // loads a library.
  PluginLibrary LoadLibraryAt(const char*) override { return nullptr; }
  bool FreeLibraryHandle(PluginLibrary) override { return false; }
  bool CallVersion(PluginLibrary, uint16_t*) override { return false; }
  PluginWindow CreatePluginWindow(const char*, int) override { return nullptr; }
  bool WindowExists(PluginWindow) override { return true; }
  // Logs the message first, then runs the callback, then answers, so whatever a nested request
  // sends stands in the trace after the message that caused it.
  intptr_t Send(PluginWindow w, uint32_t msg, uintptr_t wp, intptr_t lp) override {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(w));
    // The lParam is the address of the caller's buffer and differs from run to run, so the line
    // holds 0 and a mark in its place. The text messages below likewise log the text instead of
    // its address.
    if (msg == OPTM_GETSTATUSTEXT)
      trace->push_back(P(id, msg, wp, 0) + "+buffer");
    else if (msg == OPTM_SETTEXT || msg == OPTM_EVENTNAME)
      trace->push_back(P(id, msg, wp, 0) + "'" + reinterpret_cast<const char*>(lp) + "'");
    else
      trace->push_back(P(id, msg, wp, static_cast<long>(lp)));
    // Runs before the lookup below, so a reply the callback puts into the table already counts for
    // this message.
    if (onMessage) onMessage(id, msg, wp, lp);
    if (msg == OPTM_GETSTATUSTEXT) {
      // A text as long as the buffer or longer fills it without a terminator: the host ends it.
      std::memcpy(reinterpret_cast<char*>(lp), statusText.c_str(), std::min<size_t>(statusText.size() + 1, OPT_STATUSTEXT_SIZE));
      // Returns the full length, not the number of bytes copied, so it can exceed the buffer: a
      // text of 300 characters answers 300. The receiver must not use it unchecked as an index
      // into the buffer.
      return static_cast<intptr_t>(statusText.size());
    }
    // The status text request has returned by now, so it takes no reply from this table.
    auto it = answers.find({id, msg, wp});
    return it == answers.end() ? 0 : it->second;
  }
};

// A recording of channel records and items, a monitor and a main window that record what the
// answers do with them.
class FakeViewer : public RequestViewer {
 public:
  Trace* trace;
  // Keyed by item and index, or by item and channel record. Records count from 0, and in this
  // fixture record 0 is the event channel.
  std::map<std::pair<int, int>, int32_t> info, ch;
  std::map<std::pair<int, int>, std::string> texts;
  // The position in this list is the index passed to EventInfo; a zero code makes a gap in the
  // middle of the table.
  std::vector<std::pair<int32_t, std::string>> events;  // code, name; code 0: no entry
  // The results of PageControl and JumpTime; setting one to false plays a move that the recording
  // refused.
  bool pageOk = true, jumpOk = true;
  // The second that FeedPage reports, negative for no page, and the index that FindManualEvent
  // reports, -1 for no event near the point.
  int32_t feedAnswer = 40, found = -1;
  std::map<uintptr_t, intptr_t> monitorAnswers;  // BWM_GETPROPERTY per wParam

  void Log(const std::string& s) { trace->push_back(s); }
  // The event log and the monitor window have fixed values of their own too, so a trace shows
  // which handle was passed on.
  uintptr_t Hub() override { return 0xAB; }
  // An item that was not set reads as 0, since the map creates it on first use. Reads are not
  // logged, so tests do not depend on how often or in what order they happen.
  int32_t Info(int item, int index) override { return info[{item, index}]; }
  // Stores the value as well as logging it, so a later read, even within the same request, sees
  // the change.
  void SetInfo(int item, int index, int32_t value) override {
    info[{item, index}] = value;
    Log(Fmt("info:%li:%li:%li", item, index, value));
  }
  // A record at or past the channel count reads as 0. With a count of 3, records 0 to 2 exist and
  // record 3 gives 0, which the tests of tables with one entry past the end rely on.
  int32_t ChInfo(int item, int c) override { return c >= 0 && c < info[{RHINFO_CHANNEL_COUNT, 0}] ? ch[{item, c}] : 0; }
  // Unlike the read, the write has no range check, so a write to an unexpected record still shows
  // in the trace.
  void SetChInfo(int item, int c, int32_t value) override {
    ch[{item, c}] = value;
    Log(Fmt("ch:%li:%li:%li", item, c, value));
  }
  // Cuts the text to the buffer and ends it; a text that was not set comes back empty.
  void ChText(int item, int c, char* buffer) override {
    std::snprintf(buffer, kRequestTextSize, "%s", texts[{item, c}].c_str());
  }
  uintptr_t EventLog() override { return 0xE1; }
  bool EventInfo(int index, int32_t* code, char* name) override {
    // A gap in the table and an index outside it both answer false, and code and name are then
    // left unwritten.
    if (index < 0 || index >= static_cast<int>(events.size()) || !events[index].first) return false;
    *code = events[index].first;
    std::snprintf(name, kRequestTextSize, "%s", events[index].second.c_str());
    return true;
  }
  // The attempt is logged even when the move fails, so a test can tell a refused move from one
  // that was not tried.
  bool PageControl(int code) override { Log(Fmt("page:%li", code)); return pageOk; }
  bool JumpTime(int32_t s) override { Log(Fmt("jump:%li", s)); return jumpOk; }
  void RebuildPageBuffers() override { Log("buffers"); }
  void AddManualEvent(int32_t code, int32_t point) override { Log(Fmt("add:%#lx:%li", code, point)); }
  int32_t FindManualEvent(int32_t point, int32_t tol) override { Log(Fmt("find:%li:%li", point, tol)); return found; }
  void DeleteManualEvent(int32_t index) override { Log(Fmt("delete:%li", index)); }
  uintptr_t MonitorWindow() override { return 0x90; }
  // Only BWM_GETPROPERTY can have a preset answer; every other message answers 0 even if its
  // wParam matches an entry.
  intptr_t Monitor(uint32_t msg, uintptr_t wp, intptr_t lp) override {
    Log(Mon(msg, wp, static_cast<long>(lp)));
    auto it = monitorAnswers.find(wp);
    return msg == BWM_GETPROPERTY && it != monitorAnswers.end() ? it->second : 0;
  }
  void PostCommand(int id) override { Log(Fmt("post:%li", id)); }
  void PostClose() override { Log("close"); }
  int32_t FeedPage() override { Log("feed"); return feedAnswer; }
  void StartPageTimer() override { Log("timer"); }
  void SetEpochRange(int32_t last) override { Log(Fmt("range:%li", last)); }
  void RefreshBars() override { Log("bars"); }
  // The error flag becomes a prefix, so the trace tells an error from a plain note with the same
  // text.
  void ShowStatus(bool error, const char* text) override { Log(std::string(error ? "error:" : "note:") + text); }
  void TellLinked(int32_t s) override { Log(Fmt("linked:%li", s)); }
  void SetImageDelete() override { Log("imagedelete"); }
};

// A host with three used slots, a viewer state and an open recording, built anew for each test.
// The value-initialised host and state start with zeros and null pointers, so a test sets just
// what its request reads.
struct Requests : ::testing::Test {
  Trace trace;
  FakePlugins plugins;
  FakeViewer viewer;
  PluginHost host{};
  RequestState state{};

  // Wires the fakes together and sets a neutral starting state, from which the expected traces of
  // the tests are worked out.
  void SetUp() override {
    plugins.trace = viewer.trace = &trace;
    host.platform = &plugins;
    host.aCount = 2;
    host.bCount = 1;
    // The two A slots have indexes 0 and 1, so slot + 1 names them windows 1 and 2, and the B slot
    // gets window 3. Ask reverses this mapping, so the two must change together.
    for (int slot : {SlotIndexA(1), SlotIndexA(2), SlotIndexB(1)}) {
      host.slots[slot].used = 1;
      host.slots[slot].window = W(slot == SlotIndexB(1) ? 3 : slot + 1);
    }
    state.pageSeconds = state.epochSeconds = 30;
    state.mag1 = state.mag2 = 1;
    state.crtHeight = 300;
    state.calSize = 5;
    state.notchFrequency = 50;
    state.fontSize = 2;
    // No position channel, so the null level table is not needed until a test sets both.
    state.levelChannel = -1;
    // An open recording of an event channel and two channels, 3600 s at 200 points a second.
    viewer.info[{RHINFO_OPEN_MODE, 0}] = 1;
    // The count includes the event channel in record 0, so the display channels are records 1 and
    // 2, and display index i stands for record i + 1.
    viewer.info[{RHINFO_CHANNEL_COUNT, 0}] = 3;
    viewer.info[{RHINFO_EVENT_CHANNEL, 0}] = 1;
    // With the sample rate below this makes 3600 * 200 = 720000 points, numbered 0 to 719999, the
    // limit used by the manual event tests.
    viewer.info[{RHINFO_TOTAL_SECONDS, 0}] = 3600;
    viewer.info[{RHINFO_SAMPLE_RATE, 0}] = 200;
  }
  // Window 1..3's request, through the requester check.
  bool Ask(int window, int code) {
    // Finds the slot that holds this window, so that the control id and the window agree and the
    // requester check passes.
    const int slot = window == 3 ? SlotIndexB(1) : window - 1;
    return PluginAnswer(&host, &viewer, &state, SlotControlId(slot), code, W(window));
  }
  void Answer(int window, uint32_t msg, uintptr_t wp, intptr_t value) { plugins.answers[{window, msg, wp}] = value; }
  // Presets the reply to a value question, packing item and index just as the host does when it
  // asks.
  void AnswerValue(int window, int item, int index, int32_t value) {
    Answer(window, OPTM_GETVALUE, PluginWord(item, index), value);
  }
};

// An answer of false must also be silent: the empty trace at the end shows that none of the three
// requests sent or changed anything that is logged.
TEST_F(Requests, ForeignRequesterIsRefusedAndUnknownCodesAreIgnored) {
  // Window 2 asks under the control id of slot 0, which belongs to window 1. The code itself is
  // valid, so only the mismatch can cause the refusal.
  EXPECT_FALSE(PluginAnswer(&host, &viewer, &state, SlotControlId(0), OPTN_WANTRECORDHUB, W(2)));
  EXPECT_FALSE(Ask(1, 999));
  EXPECT_FALSE(Ask(1, OPTN_SKELETON100));
  EXPECT_TRUE(trace.empty());
}

// Handles are kept by kind in the state. A reply of 0 means the plug-in has none: it is neither
// stored nor shared, yet the request still counts as answered.
TEST_F(Requests, HandlesAreHandedOutStoredAndShared) {
  EXPECT_TRUE(Ask(1, OPTN_WANTRECORDHUB));
  EXPECT_TRUE(Ask(1, OPTN_WANTEVENTLOG));
  EXPECT_TRUE(Ask(2, OPTN_WANTHANDLE1));  // none stored yet: nothing
  EXPECT_TRUE(Ask(2, OPTN_OFFERHANDLE2));  // answered 0: nothing stored
  // Only kind 3 gets a reply, so after these requests handles[3] holds 0x333 while handles[2] is
  // still 0.
  Answer(2, OPTM_GETHANDLE, 3, 0x333);
  EXPECT_TRUE(Ask(2, OPTN_OFFERHANDLE3));
  EXPECT_TRUE(Ask(1, OPTN_WANTHANDLE3));
  EXPECT_TRUE(Ask(1, OPTN_SHAREHANDLE1));  // answered 0: no OPTM_REQUEST
  EXPECT_EQ(trace, (Trace{P(1, OPTM_SETHANDLE, OPTH_RECORDCTRL, 0xAB), P(1, OPTM_SETHANDLE, OPTH_EVENTLOG, 0xE1),
                          P(2, OPTM_GETHANDLE, 2, 0), P(2, OPTM_GETHANDLE, 3, 0), P(1, OPTM_SETHANDLE, 3, 0x333),
                          P(1, OPTM_GETHANDLE, 1, 0)}));
  // Handing out the event log also keeps its handle in the state.
  EXPECT_EQ(state.eventList, 0xE1u);
  EXPECT_EQ(state.handles[2], 0u);
  // Sharing the hypnogram handle: every used slot is asked to request it, and each does so
  // while the broadcast is still running (the walk goes on after each nested answer).
  trace.clear();
  // Window 3 now owns the handle of kind 1. Sharing it stores 0x111 first and then broadcasts, so
  // the nested requests below already find it.
  Answer(3, OPTM_GETHANDLE, 1, 0x111);
  plugins.onMessage = [&](int w, uint32_t msg, uintptr_t, intptr_t lp) {
    // The request code travels in the lParam; 51 in the expected trace is OPTN_WANTHANDLE1. The
    // sharing window 3 is asked as well and receives its own handle back.
    if (msg == OPTM_REQUEST && lp == OPTN_WANTHANDLE1) Ask(w, OPTN_WANTHANDLE1);
  };
  EXPECT_TRUE(Ask(3, OPTN_SHAREHANDLE1));
  EXPECT_EQ(trace, (Trace{P(3, OPTM_GETHANDLE, 1, 0), P(1, OPTM_REQUEST, 0, 51), P(1, OPTM_SETHANDLE, 1, 0x111),
                          P(2, OPTM_REQUEST, 0, 51), P(2, OPTM_SETHANDLE, 1, 0x111), P(3, OPTM_REQUEST, 0, 51),
                          P(3, OPTM_SETHANDLE, 1, 0x111)}));
  // 612: the handle asked again (0 keeps the old one), the score index to the others.
  trace.clear();
  plugins.onMessage = nullptr;
  // Window 2 has no reply for the handle of kind 1, so 0x111 must survive. Its score index 4 goes
  // to windows 1 and 3 but not back to the requester.
  AnswerValue(2, OPTI_SCOREINDEX, 0, 4);
  EXPECT_TRUE(Ask(2, OPTN_SCORESELECT));
  EXPECT_EQ(state.handles[1], 0x111u);
  EXPECT_EQ(trace, (Trace{P(2, OPTM_GETHANDLE, 1, 0), P(2, OPTM_GETVALUE, OPTI_SCOREINDEX, 0),
                          V(1, OPTI_SCOREINDEX, 0, 4), V(3, OPTI_SCOREINDEX, 0, 4)}));
}

// Request 151 with an event channel, two channels and the position table on channel 1.
TEST_F(Requests, ChannelTableInItsExactOrder) {
  viewer.info[{RHINFO_DIGITAL_FILTER, 0}] = 1;
  // The fields are nearly all different within a row, so that two swapped items would show. The
  // high cut is sent twice, raw and divided by 1000: 35000 arrives as 35000 and as 35.
  struct Ch {
    int show, type, rate, eu, vu, euOff, vuOff, sens, lff, low, high, color;
    const char* label;
    const char* unit;
  } chs[] = {{1, 4, 200, 100, 2000, 7, 9, 50, 0, 0, 35000, 3, "C3-A2", "uV"},
             {1, 15, 10, 1, 1, 5, 6, 10, 0, 300, 0, 2, "POS", ""}};
  for (int i = 0; i < 2; ++i) {
    const Ch& c = chs[i];
    // Record 0 is the event channel and has no entry in the table, so row i describes record i +
    // 1.
    const int n = i + 1;
    for (auto [item, value] : std::initializer_list<std::pair<int, int>>{
             {RHCH_SHOW, c.show}, {RHCH_SIGNAL_TYPE, c.type}, {RHCH_SAMPLE_RATE, c.rate}, {RHCH_CAL_EU, c.eu},
             {RHCH_CAL_VU, c.vu}, {RHCH_EU_OFFSET, c.euOff}, {RHCH_VU_OFFSET, c.vuOff}, {RHCH_SENSITIVITY, c.sens},
             {RHCH_REC_LFF, c.lff}, {RHCH_DISP_LOWCUT, c.low}, {RHCH_DISP_HIGHCUT, c.high}, {RHCH_COLOR, c.color}})
      viewer.ch[{item, n}] = value;
    viewer.texts[{1, n}] = c.label;
    viewer.texts[{2, n}] = c.unit;
  }
  RequestLevels levels{};
  levels.count = 2;
  levels.centre[0] = -100, levels.centre[1] = 100, levels.width[0] = 40, levels.width[1] = 50;
  std::memset(levels.label[0], 'L', 32);  // 32 characters, no terminator in the table
  std::strcpy(levels.label[1], "Supine");
  state.levels = &levels;
  // A display index, not a record number: the level table belongs to record 2, the row labelled
  // POS.
  state.levelChannel = 1;
  EXPECT_TRUE(Ask(1, OPTN_WANTCHANNELS));
  Trace want{V(1, OPTI_CHANNELS, 0, 3), V(1, OPTI_PAGETIME, 0, 30), V(1, OPTI_EPOCHTIME, 0, 30),
             V(1, OPTI_DIGITALFILTER, 0, 1), V(1, OPTI_MAG1, 0, 1), V(1, OPTI_MAG2, 0, 1), V(1, OPTI_CRTHEIGHT, 0, 300),
             V(1, OPTI_CALSIZE, 0, 5), V(1, OPTI_NOTCHFREQ, 0, 50)};
  auto channel = [&](int i, const Ch& c) {
    // A channel with a low cut, recorded or displayed, is sent with both offsets 0. The second row
    // has a low cut of 300, so its offsets 5 and 6 become 0, while the first row keeps 7 and 9.
    const bool off = c.low || c.lff;
    for (auto [item, value] : std::initializer_list<std::pair<int, int>>{
             {OPTI_CHSHOW, c.show}, {OPTI_CHTYPE, c.type}, {OPTI_CHRATE, c.rate}, {OPTI_CHCALEU, c.eu},
             {OPTI_CHCALVU, c.vu}, {OPTI_CHOFFSETCAL, off ? 0 : c.euOff}, {OPTI_CHOFFSETAD, off ? 0 : c.vuOff},
             {OPTI_CHSENS, c.sens}, {OPTI_CHINFO32, c.color}, {OPTI_CHTC, c.low}, {OPTI_CHHFF, c.high / 1000},
             {OPTI_CHHFFRAW, c.high}})
      want.push_back(V(1, item, i, value));
    want.push_back(P(1, OPTM_SETTEXT, PluginWord(OPTT_CHLABEL, i), 0) + "'" + c.label + "'");
    want.push_back(P(1, OPTM_SETTEXT, PluginWord(OPTT_CHUNIT, i), 0) + "'" + c.unit + "'");
  };
  channel(0, chs[0]);
  // A channel other than the position channel still gets a level count, 0, so the plug-in is told
  // that no levels follow.
  want.push_back(V(1, OPTI_CHLEVELS, 0, 0));
  channel(1, chs[1]);
  want.push_back(V(1, OPTI_CHLEVELS, 1, 2));
  want.push_back(V(1, OPTI_LEVELCENTER, 1, -100));
  want.push_back(V(1, OPTI_LEVELWIDTH, 1, 40));
  // The label fills its 32 bytes, so it has to be ended outside the table before it is sent;
  // exactly 32 characters may arrive, with nothing of the next label behind them.
  want.push_back(P(1, OPTM_SETTEXT, PluginWord(OPTT_LEVELLABEL, 1), 0) + "'" + std::string(32, 'L') + "'");
  // The level number is added to the item, because the index already carries the channel: level 1
  // of channel 1 goes out as OPTI_LEVELCENTER + 1 with index 1.
  want.push_back(V(1, OPTI_LEVELCENTER + 1, 1, 100));
  want.push_back(V(1, OPTI_LEVELWIDTH + 1, 1, 50));
  want.push_back(P(1, OPTM_SETTEXT, PluginWord(OPTT_LEVELLABEL + 1, 1), 0) + "'Supine'");
  // The entry past the last channel record: zeros and empty texts, as the plug-ins expect.
  channel(2, Ch{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", ""});
  want.push_back(V(1, OPTI_CHLEVELS, 2, 0));
  // The end mark comes after as many entries as the channel count sent at the start, 3 here,
  // though only two display channels exist.
  want.push_back(V(1, OPTI_CHTABLEEND, 0, 0));
  EXPECT_EQ(trace, want);
}

// The count sent is the size of the table, 3, gap included, but the names are numbered without the
// gap: Apnea stands at index 2 in the table and goes out as number 1 with its code 0x0203.
TEST_F(Requests, EventNamesCountOnlyTheEntriesSent) {
  viewer.info[{RHINFO_EVENT_TYPE_COUNT, 0}] = 3;
  viewer.events = {{0x0101, "Arousal"}, {0, ""}, {0x0203, "Apnea"}};
  EXPECT_TRUE(Ask(3, OPTN_WANTEVENTNAMES));
  EXPECT_EQ(trace, (Trace{V(3, OPTI_EVENTCOUNT, 0, 3), P(3, OPTM_EVENTNAME, PluginWord(0, 0x0101), 0) + "'Arousal'",
                          P(3, OPTM_EVENTNAME, PluginWord(1, 0x0203), 0) + "'Apnea'"}));
}

// The clock, the single values, the age pair and the texts arrive in a fixed order, which the
// whole-trace comparison pins down.
TEST_F(Requests, SettingsInTheirOrder) {
  const int32_t clock[6] = {2026, 12, 17, 22, 5, 9};
  std::memcpy(state.startClock, clock, sizeof clock);
  state.readOnly = 1, state.privateMask = 2, state.language = 1, state.timeMode = 1, state.viewerType = 2;
  state.layout = 1, state.height = 1720, state.weight = 64000, state.age[0] = 41, state.age[1] = 3;
  state.recordPath = "D:\\DATA\\NIGHT.DAT";
  // The state only points at this array, so it must live until the request has returned. The id
  // travels as the index of the text message, and the empty text of id 305 is sent too, not
  // skipped.
  const RequestPatientText texts[] = {{11, "Doe"}, {13, "Jane"}, {305, ""}};
  state.patientTexts = texts;
  state.patientTextCount = 3;
  EXPECT_TRUE(Ask(2, OPTN_WANTSETTINGS));
  Trace want;
  for (int k = 0; k < 6; ++k) want.push_back(V(2, OPTI_STARTCLOCK, k, clock[k]));
  for (auto [item, value] : std::initializer_list<std::pair<int, int>>{
           {OPTI_READONLY, 1}, {OPTI_PRIVATEMASK, 2}, {OPTI_LANGUAGE, 1}, {OPTI_TIMEMODE, 1}, {OPTI_VIEWERTYPE, 2},
           {OPTI_LAYOUT, 1}, {OPTI_HEIGHT, 1720}, {OPTI_WEIGHT, 64000}})
    want.push_back(V(2, item, 0, value));
  want.push_back(V(2, OPTI_AGE, 0, 41));
  want.push_back(V(2, OPTI_AGE, 1, 3));
  want.push_back(P(2, OPTM_SETTEXT, OPTT_RECORDPATH, 0) + "'D:\\DATA\\NIGHT.DAT'");
  want.push_back(P(2, OPTM_SETTEXT, PluginWord(OPTT_PATIENT, 11), 0) + "'Doe'");
  want.push_back(P(2, OPTM_SETTEXT, PluginWord(OPTT_PATIENT, 13), 0) + "'Jane'");
  want.push_back(P(2, OPTM_SETTEXT, PluginWord(OPTT_PATIENT, 305), 0) + "''");
  EXPECT_EQ(trace, want);
}

// Request 161: an epoch offset outside the recording is neither kept nor relayed.
TEST_F(Requests, TimeSetTakesOnlyOffsetsInsideTheRecording) {
  // The recording has 3600 seconds, so 3599 is the last offset inside it and 3600 the first one
  // refused.
  struct Row {
    int32_t offset;
    bool taken;
  } rows[] = {{0, true}, {120, true}, {3599, true}, {3600, false}, {-1, false}, {INT32_MAX, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.offset);
    trace.clear();
    // A marker that equals none of the offsets tried, so a refused offset must leave exactly 77
    // behind.
    state.epochOffset = 77;
    // The epoch range is set to the last index, so 120 epochs give 119, and this happens for
    // refused offsets too.
    viewer.info[{RHINFO_EPOCHS_AFTER_OFFSET, 0}] = 120;
    AnswerValue(2, OPTI_EPOCHOFFSET, 0, r.offset);
    EXPECT_TRUE(Ask(2, OPTN_TIMESET));
    Trace want{V(2, OPTI_TIMEMODE, 0, 0), P(2, OPTM_GETVALUE, OPTI_EPOCHOFFSET, 0)};
    if (r.taken) {
      // An accepted offset is written to the recording before it is relayed, and the relay skips
      // the requester, window 2.
      want.push_back(Fmt("info:%li:0:%li", RHINFO_EPOCH_OFFSET, r.offset));
      want.push_back(V(1, OPTI_EPOCHOFFSET, 0, r.offset));
      want.push_back(V(3, OPTI_EPOCHOFFSET, 0, r.offset));
    }
    // The start year is asked in each case; with no reply it is 0, and the other start values are
    // then not asked for.
    want.push_back(P(2, OPTM_GETVALUE, OPTI_RECSTART, 0));
    want.push_back("range:119");
    want.push_back("bars");
    EXPECT_EQ(trace, want);
    EXPECT_EQ(state.epochOffset, r.taken ? r.offset : 77);
  }
  // A positive start year: the six start values asked one by one and relayed.
  trace.clear();
  // A refused offset keeps the offset relay out of this trace, leaving just the start values to
  // compare.
  AnswerValue(2, OPTI_EPOCHOFFSET, 0, -1);
  for (int k = 0; k < 6; ++k) AnswerValue(2, OPTI_RECSTART, k, 2020 + k);
  EXPECT_TRUE(Ask(2, OPTN_TIMESET));
  Trace want{V(2, OPTI_TIMEMODE, 0, 0), P(2, OPTM_GETVALUE, OPTI_EPOCHOFFSET, 0), P(2, OPTM_GETVALUE, OPTI_RECSTART, 0)};
  for (int k = 0; k < 6; ++k) {
    // The year is asked for a second time here: the first question only decides whether there is a
    // new start. Each value is relayed before the next one is asked for.
    want.push_back(P(2, OPTM_GETVALUE, PluginWord(OPTI_RECSTART, k), 0));
    want.push_back(V(1, OPTI_RECSTART, k, 2020 + k));
    want.push_back(V(3, OPTI_RECSTART, k, 2020 + k));
  }
  want.push_back("range:119");
  want.push_back("bars");
  EXPECT_EQ(trace, want);
}

TEST_F(Requests, ValueAnswers) {
  viewer.info[{RHINFO_POSITION, 0}] = 90;
  // The recording's start time uses 10 to 15 and the state's start clock 30 to 35. Two of the
  // requests below answer with the same item, 16, and only these numbers show which source each
  // one reads.
  for (int k = 0; k < 6; ++k) viewer.info[{RHINFO_START_TIME, k}] = 10 + k;
  for (int k = 0; k < 3; ++k) viewer.info[{RHINFO_POSITION_CLOCK, k}] = 20 + k;
  viewer.info[{RHINFO_SHOW_TC, 0}] = 1;
  // Records 1 and 2 appear in the answers as display entries 0 and 1.
  viewer.ch[{RHCH_SENSITIVITY, 1}] = 50, viewer.ch[{RHCH_SENSITIVITY, 2}] = 70;
  viewer.ch[{RHCH_SHOW, 1}] = 1;
  state.maxChannels = 64, state.layout = 1, state.timeMode = 1;
  for (int k = 0; k < 6; ++k) state.startClock[k] = 30 + k;
  struct Row {
    int code;
    Trace want;
  } rows[] = {
      {OPTN_WANTPOSITION, {V(1, OPTI_CURPOSITION, 0, 90), V(1, OPTI_CURCLOCK, 0, 20), V(1, OPTI_CURCLOCK, 1, 21),
                           V(1, OPTI_CURCLOCK, 2, 22)}},
      {OPTN_WANTSTARTCLOCK, {V(1, 16, 0, 30), V(1, 16, 1, 31), V(1, 16, 2, 32), V(1, 16, 3, 33), V(1, 16, 4, 34),
                             V(1, 16, 5, 35)}},
      {OPTN_WANTFONT, {V(1, OPTI_PAGETIME, 0, 30), V(1, OPTI_EPOCHTIME, 0, 30), V(1, OPTI_DIGITALFILTER, 0, 0),
                       V(1, OPTI_MAG1, 0, 1), V(1, OPTI_MAG2, 0, 1), V(1, OPTI_CRTHEIGHT, 0, 300),
                       V(1, OPTI_CALSIZE, 0, 5), V(1, OPTI_FONTSIZE, 0, 2)}},
      // The event channel is skipped; the third entry reads past the records (0).
      {OPTN_WANTCHSENS, {V(1, OPTI_CHSENS, 0, 50), V(1, OPTI_CHSENS, 1, 70), V(1, OPTI_CHSENS, 2, 0),
                         V(1, OPTI_CHSENSEND, 0, 0)}},
      {OPTN_WANTCHSHOW, {V(1, OPTI_CHSHOW, 0, 1), V(1, OPTI_CHSHOW, 1, 0), V(1, OPTI_CHSHOW, 2, 0),
                         V(1, OPTI_CHSHOWEND, 0, 0)}},
      {OPTN_WANTTIMEMODE, {V(1, OPTI_TIMEMODE, 0, 1), V(1, OPTI_TIMEMODESET, 0, 0)}},
      {OPTN_WANTLAYOUT, {V(1, OPTI_LAYOUT, 0, 1)}},
      {OPTN_WANTVALUE(OPTI_RECSTATE), {V(1, OPTI_RECSTATE, 0, 1)}},
      {OPTN_WANTVALUE(OPTI_MAXCHANNELS), {V(1, OPTI_MAXCHANNELS, 0, 64)}},
      {OPTN_WANTVALUE(OPTI_CHANNELS), {V(1, OPTI_CHANNELS, 0, 3)}},
      {OPTN_WANTVALUE(OPTI_MARKCHANNELS), {V(1, OPTI_MARKCHANNELS, 0, 1)}},
      {OPTN_WANTVALUE(OPTI_SAMPLERATE), {V(1, OPTI_SAMPLERATE, 0, 200), V(1, OPTI_HUBITEM16, 0, 1)}},
      {OPTN_WANTVALUE(OPTI_TOTALPOINTS), {V(1, OPTI_TOTALPOINTS, 0, 720000)}},
      {OPTN_WANTVALUE(OPTI_RECSTART), {V(1, 16, 0, 10), V(1, 16, 1, 11), V(1, 16, 2, 12), V(1, 16, 3, 13),
                                       V(1, 16, 4, 14), V(1, 16, 5, 15)}},
      {OPTN_WANTMONITOR, {P(1, OPTM_SETMONITOR, 0x90, 0)}},
  };
  // Each row starts with an empty trace and reads the same preset values, so the order of the rows
  // does not matter.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    trace.clear();
    EXPECT_TRUE(Ask(1, r.code));
    EXPECT_EQ(trace, r.want);
  }
}

// Requests 36 and 174 take 1 to 600 seconds: 0 would divide the epoch arithmetic and a huge
// length would ask for huge page buffers.
TEST_F(Requests, EpochTimeAcceptsOneToSixHundredSeconds) {
  // The value 20 comes last on purpose: it stays as the plug-in's reply and serves the failed
  // reload after the loop.
  for (int32_t e : {0, -30, 601, INT32_MAX, 1, 600, 20}) {
    SCOPED_TRACE(e);
    trace.clear();
    state.epochSeconds = state.pageSeconds = 30;
    // The fake does not recompute the number of epochs from the new length, so the expected range
    // is 179 in every accepted row.
    viewer.info[{RHINFO_EPOCHS_AFTER_OFFSET, 0}] = 180;
    AnswerValue(2, OPTI_EPOCHTIME, 0, e);
    EXPECT_TRUE(Ask(2, OPTN_EPOCHTIME));
    Trace want{P(2, OPTM_GETVALUE, OPTI_EPOCHTIME, 0)};
    // A refused length ends the request right after the question: nothing is written, relayed or
    // redrawn. An accepted one sets the page length as well as the epoch length.
    const bool taken = e >= 1 && e <= 600;
    if (taken)
      want.insert(want.end(), {Fmt("info:%li:0:%li", RHINFO_EPOCH_SECONDS, e), Fmt("info:%li:0:%li", RHINFO_PAGE_SECONDS, e),
                               V(1, OPTI_EPOCHTIME, 0, e), V(3, OPTI_EPOCHTIME, 0, e), "buffers", "range:179",
                               Fmt("page:%li", RHPAGE_RELOAD), Mon(BWM_SETPROPERTY, BWP_EPOCHTIME, e),
                               Mon(BWM_SETPAGESPAN, 0, e), Mon(BWM_CLEARMARKS, 0, 0), Mon(BWM_REBUILD, 0, 0), "timer",
                               "bars"});
    EXPECT_EQ(trace, want);
    EXPECT_EQ(state.epochSeconds, taken ? e : 30);
    EXPECT_EQ(state.pageSeconds, taken ? e : 30);
  }
  // A reload that fails leaves the monitor alone and starts no timer.
  trace.clear();
  viewer.pageOk = false;
  EXPECT_TRUE(Ask(2, OPTN_EPOCHTIME));
  // The bars are refreshed even after a failed reload. The entry just before them is the reload
  // itself, so no monitor message and no timer start can lie in between.
  EXPECT_EQ(trace.back(), "bars");
  EXPECT_EQ(trace[trace.size() - 2], Fmt("page:%li", RHPAGE_RELOAD));
}

// Each of the three replies is judged alone, so one bad value does not hold back the others: page
// 601 with magnifications 4 and 0 keeps page 30, takes 4 and keeps 1.
TEST_F(Requests, PageSetTakesThePositiveAnswersInRange) {
  struct Row {
    int32_t page, m1, m2;
    int32_t wantPage, wantM1, wantM2;
  } rows[] = {{0, 0, -1, 30, 1, 1}, {20, 2, 3, 20, 2, 3}, {601, 4, 0, 30, 4, 1}, {600, -2, 5, 600, 1, 5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.page);
    trace.clear();
    state.pageSeconds = 30, state.mag1 = state.mag2 = 1;
    AnswerValue(1, OPTI_PAGETIME, 0, r.page);
    AnswerValue(1, OPTI_MAG1, 0, r.m1);
    AnswerValue(1, OPTI_MAG2, 0, r.m2);
    EXPECT_TRUE(Ask(1, OPTN_PAGESET));
    // The page is rebuilt and reloaded even when its length stays at 30, and the new values are
    // not relayed to the other plug-ins.
    EXPECT_EQ(trace, (Trace{P(1, OPTM_GETVALUE, OPTI_PAGETIME, 0), P(1, OPTM_GETVALUE, OPTI_MAG1, 0),
                            P(1, OPTM_GETVALUE, OPTI_MAG2, 0), Fmt("info:%li:0:%li", RHINFO_PAGE_SECONDS, r.wantPage),
                            "buffers", Fmt("page:%li", RHPAGE_RELOAD), Mon(BWM_SETPAGESPAN, 0, r.wantPage),
                            Mon(BWM_CLEARMARKS, 0, 0), Mon(BWM_REBUILD, 0, 0), "timer", "bars"}));
    EXPECT_EQ(state.mag1, r.wantM1);
    EXPECT_EQ(state.mag2, r.wantM2);
  }
}

TEST_F(Requests, PageMoves) {
  // The requested second 300 differs from the fed second 40, so the trace shows which of the two
  // is passed on: jumps send 300 to the other windows, steps send 40 to all three, the requester
  // included.
  Answer(2, OPTM_GETPOSITION, 0, 300);
  AnswerValue(2, OPTI_CURSORPOINT, 0, 123);
  struct Row {
    int code;
    Trace want;
  } rows[] = {
      {OPTN_JUMPTOME, {P(2, OPTM_GETPOSITION, 0, 0), "jump:300", "feed", P(1, OPTM_SETPOSITION, 0, 300),
                       P(3, OPTM_SETPOSITION, 0, 300)}},
      {OPTN_JUMPTOTIME, {P(2, OPTM_GETPOSITION, 0, 0), "jump:300", "feed", "linked:300", P(1, OPTM_SETPOSITION, 0, 300),
                         P(3, OPTM_SETPOSITION, 0, 300)}},
      {OPTN_STEPFORWARD, {Fmt("page:%li", RHPAGE_NEXT_SECOND), "feed", P(1, OPTM_SETPOSITION, 0, 40),
                          P(2, OPTM_SETPOSITION, 0, 40), P(3, OPTM_SETPOSITION, 0, 40), "linked:40"}},
      {OPTN_STEPBACK, {Fmt("page:%li", RHPAGE_PREV_SECOND), "feed", P(1, OPTM_SETPOSITION, 0, 40),
                       P(2, OPTM_SETPOSITION, 0, 40), P(3, OPTM_SETPOSITION, 0, 40), "linked:40"}},
      {OPTN_REFRESHPAGE, {Fmt("page:%li", RHPAGE_RELOAD), "feed"}},
      {OPTN_STOPRUN, {"post:1155"}},
      {OPTN_NEXTPAGE, {"post:1154"}},
      {OPTN_PREVPAGE, {"post:1153"}},
      {OPTN_STARTRUN, {"post:1156"}},
      {OPTN_RUNPAGES, {"post:1157"}},
      {OPTN_CURSORTOME, {P(2, OPTM_GETVALUE, OPTI_CURSORPOINT, 0), Mon(BWM_SETCURSORPOINT, 123, 0)}},
      {OPTN_CLOSEAPP, {"close"}},
  };
  // Run and page commands are only posted to the main window, so their rows hold one entry and no
  // page move.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    trace.clear();
    EXPECT_TRUE(Ask(2, r.code));
    EXPECT_EQ(trace, r.want);
  }
  // A refused jump, a negative second for 510 and a feed without a position send nothing.
  trace.clear();
  viewer.jumpOk = false;
  EXPECT_TRUE(Ask(2, OPTN_JUMPTOTIME));
  // The jump is still set to fail here, so what matters is that the trace has no jump entry at all
  // after the second position question.
  Answer(2, OPTM_GETPOSITION, 0, -1);
  EXPECT_TRUE(Ask(2, OPTN_JUMPTOTIME));
  // The step itself succeeds, but without a fed second there is no position to send, so the trace
  // ends at the feed.
  viewer.feedAnswer = -1;
  EXPECT_TRUE(Ask(2, OPTN_STEPFORWARD));
  EXPECT_EQ(trace, (Trace{P(2, OPTM_GETPOSITION, 0, 0), "jump:300", P(2, OPTM_GETPOSITION, 0, 0),
                          Fmt("page:%li", RHPAGE_NEXT_SECOND), "feed"}));
}

// Manual events: a point 0 takes the monitor's cursor on the page; points outside the
// recording (720000 points) are refused.
TEST_F(Requests, ManualEvents) {
  viewer.info[{RHINFO_POSITION_POINT, 0}] = 6000;
  // The cursor counts from the start of the page, so an event with point 0 lands at 6000 + 250 =
  // 6250.
  viewer.monitorAnswers[BWP_CURSORPOS] = 250;
  // A code whose low word is 0, such as 0x10000, adds nothing, while 0x10003 is passed on whole.
  // Point 719999 is the last one accepted.
  struct Row {
    int32_t code, point;
    Trace tail;
  } rows[] = {
      {0x10003, 4000, {"add:0x10003:4000", Fmt("page:%li", RHPAGE_RELOAD), "timer"}},
      {0x3, 0, {Mon(BWM_GETPROPERTY, BWP_CURSORPOS, 0), "add:0x3:6250", Fmt("page:%li", RHPAGE_RELOAD), "timer"}},
      {0x10000, 4000, {}},
      {0x3, -5, {}},
      {0x3, 720000, {}},
      {0x3, 719999, {"add:0x3:719999", Fmt("page:%li", RHPAGE_RELOAD), "timer"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.point);
    trace.clear();
    Answer(1, OPTM_GETEVENTREQ, 0, r.code);
    Answer(1, OPTM_GETEVENTREQ, 1, r.point);
    EXPECT_TRUE(Ask(1, OPTN_ADDEVENT));
    // Code and point are both asked for before either is checked, so a refused row still shows
    // these two questions and then nothing.
    Trace want{P(1, OPTM_GETEVENTREQ, 0, 0), P(1, OPTM_GETEVENTREQ, 1, 0)};
    want.insert(want.end(), r.tail.begin(), r.tail.end());
    EXPECT_EQ(trace, want);
  }
  // Deleting: nothing found, found (reloaded whether or not the user confirmed), out of range.
  Answer(1, OPTM_GETEVENTREQ, 2, 100);
  // Deleting asks for the point and a tolerance, here 100. A point 0 is refused in this case,
  // whereas for adding it stands for the cursor.
  struct Del {
    int32_t point, found;
    Trace tail;
  } dels[] = {
      {4000, -1, {"find:4000:100"}},
      {4000, 7, {"find:4000:100", "delete:7", Fmt("page:%li", RHPAGE_RELOAD), "timer"}},
      {0, 7, {}},
      {720000, 7, {}},
  };
  for (const Del& d : dels) {
    SCOPED_TRACE(d.point);
    trace.clear();
    // Set to 7 in the refused rows too, so the missing find entry shows that the range is checked
    // before the search.
    viewer.found = d.found;
    Answer(1, OPTM_GETEVENTREQ, 1, d.point);
    EXPECT_TRUE(Ask(1, OPTN_DELEVENT));
    Trace want{P(1, OPTM_GETEVENTREQ, 1, 0), P(1, OPTM_GETEVENTREQ, 2, 0)};
    want.insert(want.end(), d.tail.begin(), d.tail.end());
    EXPECT_EQ(trace, want);
  }
}

// Channel 1 EEG, channel 2 Resp (after the event channel 0).
TEST_F(Requests, FiltersTouchTheirSignalTypeOnly) {
  // Cutoffs are limits, not fixed settings: 310 brings 70000 down to 60000 but leaves 60000 alone,
  // and 320 raises 100 to 150, or to 159 when the recording shows time constants, but leaves 200
  // alone. A value that already fits causes no write.
  struct Row {
    int code;
    int32_t mains, showTc, low1, high1, low2, notch1;
    Trace want;
  } rows[] = {
      {300, 50, 0, 0, 0, 0, 0, {Fmt("ch:%li:1:1", RHCH_DISP_NOTCH)}},
      {300, 0, 0, 0, 0, 0, 0, {}},  // no mains frequency: nothing
      {300, 50, 0, 0, 0, 0, 1, {}},  // notch in the recording already
      {301, 50, 0, 0, 0, 0, 0, {}},  // no EOG channel
      {310, 0, 0, 0, 70000, 0, 0, {Fmt("ch:%li:1:60000", RHCH_DISP_HIGHCUT)}},
      {310, 0, 0, 0, 60000, 0, 0, {}},
      {320, 0, 0, 100, 0, 0, 0, {Fmt("ch:%li:1:150", RHCH_DISP_LOWCUT)}},
      {320, 0, 1, 100, 0, 0, 0, {Fmt("ch:%li:1:159", RHCH_DISP_LOWCUT)}},
      {320, 0, 0, 200, 0, 0, 0, {}},
      {324, 0, 1, 0, 0, 0, 0, {Fmt("ch:%li:2:106", RHCH_DISP_LOWCUT)}},
      {324, 0, 0, 0, 0, 0, 0, {Fmt("ch:%li:2:100", RHCH_DISP_LOWCUT)}},
      {350, 0, 0, 300, 35000, 0, 0, {Fmt("ch:%li:1:0", RHCH_DISP_HIGHCUT)}},
      {360, 0, 0, 300, 35000, 0, 0, {Fmt("ch:%li:1:0", RHCH_DISP_LOWCUT), Fmt("ch:%li:1:0", RHCH_DISP_HIGHCUT)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.code << " " << r.mains << " " << r.low1);
    trace.clear();
    // The fake keeps what the preceding row wrote, so each row sets its own mains frequency and
    // cutoffs again before asking.
    viewer.info[{RHINFO_MAINS_FREQUENCY, 0}] = r.mains;
    viewer.info[{RHINFO_SHOW_TC, 0}] = r.showTc;
    // The code picks the type: 320 reaches record 1 with type 4, and 324 reaches record 2 with
    // type 8.
    viewer.ch[{RHCH_SIGNAL_TYPE, 1}] = 4, viewer.ch[{RHCH_SIGNAL_TYPE, 2}] = 8;
    viewer.ch[{RHCH_DISP_LOWCUT, 1}] = r.low1, viewer.ch[{RHCH_DISP_HIGHCUT, 1}] = r.high1;
    viewer.ch[{RHCH_DISP_LOWCUT, 2}] = r.low2, viewer.ch[{RHCH_REC_NOTCH, 1}] = r.notch1;
    EXPECT_TRUE(Ask(1, r.code));
    EXPECT_EQ(trace, r.want);
  }
  // Without an open recording every filter request returns at once.
  viewer.info[{RHINFO_OPEN_MODE, 0}] = 0;
  trace.clear();
  // The requests still count as answered, though nothing is written.
  for (int code : {300, 310, 320, 350, 360}) EXPECT_TRUE(Ask(1, code));
  EXPECT_TRUE(trace.empty());
}

// The base mode is kept per signal type, not per channel: type 11 goes from 0 to 1, and type 20
// keeps its 2. The recording is written by record number, 1 and 2, and the monitor by display
// index, 0 and 1.
TEST_F(Requests, AutoBaseAndDisplayWords) {
  viewer.ch[{RHCH_SIGNAL_TYPE, 1}] = 11, viewer.ch[{RHCH_SIGNAL_TYPE, 2}] = 20;
  state.autoBase[20] = 2;  // MANUAL stays
  EXPECT_TRUE(Ask(1, OPTN_AUTOBASE));
  // The second code gives the same trace as the first, and repeating the request does not switch
  // anything back.
  EXPECT_TRUE(Ask(1, OPTN_AUTOBASE + 1));
  const Trace once{Fmt("ch:%li:1:1", RHCH_VIEW_VALUE), Mon(BWM_SETPROPERTY, PluginWord(BWP_CHAUTOBASE, 0), 1),
                   Fmt("ch:%li:2:2", RHCH_VIEW_VALUE), Mon(BWM_SETPROPERTY, PluginWord(BWP_CHAUTOBASE, 1), 2)};
  Trace want = once;
  want.insert(want.end(), once.begin(), once.end());
  EXPECT_EQ(trace, want);
  EXPECT_EQ(state.autoBase[11], 1);
  EXPECT_EQ(state.autoBase[20], 2);
  trace.clear();
  // Codes 340 to 344 each set one word for signal types 4 to 8. They change the state only, so the
  // trace stays empty.
  for (int code = 340; code <= 344; ++code) EXPECT_TRUE(Ask(1, code));
  EXPECT_EQ(std::vector<int16_t>(state.typeWords, state.typeWords + 5), (std::vector<int16_t>{10, 10, 10, 10, 120}));
  EXPECT_TRUE(trace.empty());
}

TEST_F(Requests, MonitorPanelsAndTheirFill) {
  // The point where the page starts; it goes to the plug-ins with the monitor window, so that they
  // can fill the panel for this page.
  viewer.info[{RHINFO_POSITION_POINT, 0}] = 6000;
  // Each request shows or hides its own panel and then panel 1. Showing also asks every plug-in to
  // fill the panel, the requester included, while hiding sends the plug-ins nothing.
  struct Row {
    int code;
    Trace want;
  } rows[] = {
      {600, {Mon(BWM_SHOWPANEL, 0, 0), Mon(BWM_SHOWPANEL, 1, 0), P(1, OPTM_FILLRESPPANEL, 0x90, 6000),
             P(2, OPTM_FILLRESPPANEL, 0x90, 6000), P(3, OPTM_FILLRESPPANEL, 0x90, 6000)}},
      {603, {Mon(BWM_SHOWPANEL, 2, 0), Mon(BWM_SHOWPANEL, 1, 0), P(1, OPTM_FILLPLMPANEL, 0x90, 6000),
             P(2, OPTM_FILLPLMPANEL, 0x90, 6000), P(3, OPTM_FILLPLMPANEL, 0x90, 6000)}},
      {605, {Mon(BWM_SHOWPANEL, 3, 0), Mon(BWM_SHOWPANEL, 1, 0), P(1, OPTM_FILLSNOREPANEL, 0x90, 6000),
             P(2, OPTM_FILLSNOREPANEL, 0x90, 6000), P(3, OPTM_FILLSNOREPANEL, 0x90, 6000)}},
      {607, {Mon(BWM_SHOWPANEL, 4, 0), Mon(BWM_SHOWPANEL, 1, 0), P(1, OPTM_FILLPESPANEL, 0x90, 6000),
             P(2, OPTM_FILLPESPANEL, 0x90, 6000), P(3, OPTM_FILLPESPANEL, 0x90, 6000)}},
      {601, {Mon(BWM_HIDEPANEL, 0, 0), Mon(BWM_HIDEPANEL, 1, 0)}},
      {604, {Mon(BWM_HIDEPANEL, 2, 0), Mon(BWM_HIDEPANEL, 1, 0)}},
      {606, {Mon(BWM_HIDEPANEL, 3, 0), Mon(BWM_HIDEPANEL, 1, 0)}},
      {608, {Mon(BWM_HIDEPANEL, 4, 0), Mon(BWM_HIDEPANEL, 1, 0)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    trace.clear();
    EXPECT_TRUE(Ask(2, r.code));
    EXPECT_EQ(trace, r.want);
  }
}

// The three requests share one trace, so the last question with no note behind it shows that an
// empty text is dropped.
TEST_F(Requests, StatusTextsEndInsideTheirBuffer) {
  plugins.statusText = "Scoring saved";
  EXPECT_TRUE(Ask(1, OPTN_STATUSTEXT));
  // Longer than the buffer, so the fake fills it without a terminator; the text shown must be one
  // character shorter than the buffer, since the last byte is needed to end it.
  plugins.statusText = std::string(300, 'e');
  EXPECT_TRUE(Ask(1, OPTN_STATUSERROR));
  plugins.statusText = "";
  EXPECT_TRUE(Ask(1, OPTN_STATUSTEXT));  // length 0: nothing shown
  const std::string ask = P(1, OPTM_GETSTATUSTEXT, 0, 0) + "+buffer";
  EXPECT_EQ(trace, (Trace{ask, "note:Scoring saved", ask, "error:" + std::string(OPT_STATUSTEXT_SIZE - 1, 'e'), ask}));
}

TEST_F(Requests, HostSwitches) {
  state.annotationWord = 0;
  EXPECT_TRUE(Ask(1, OPTN_MONITORANNOTATE));
  EXPECT_TRUE(Ask(1, OPTN_SETHOSTFLAG));
  EXPECT_TRUE(Ask(1, OPTN_SETDBFLAG));
  EXPECT_TRUE(Ask(1, OPTN_SETFLAG640));
  // Checked between the two requests, because the next one clears the flag again and the final
  // state alone could not show that it had been set.
  EXPECT_TRUE(state.video);
  EXPECT_TRUE(Ask(1, OPTN_CLEARFLAG641));
  EXPECT_TRUE(Ask(1, OPTN_MONITOR83));
  EXPECT_TRUE(Ask(1, OPTN_MONITOR84));
  // Comes from window 2, while the other switches come from window 1, so the check below shows
  // that the keys go to the window that asked.
  EXPECT_TRUE(Ask(2, OPTN_CAPTUREKEYS));
  EXPECT_EQ(host.keyCapture, W(2));
  EXPECT_TRUE(state.gestures);
  EXPECT_FALSE(state.video);
  // Just two of the eight requests leave an entry in the trace; the others show in the host or the
  // state, or send nothing here.
  EXPECT_EQ(trace, (Trace{Mon(BWM_SETPROPERTY, BWP_ANNOTATIONS, 0), "imagedelete"}));
}

// The relays of the slot table come through the same entry.
TEST_F(Requests, RelaysBetweenPlugins) {
  // One reply carries both parameters: the low word 7 becomes the wParam and the high word 5 the
  // lParam of the relayed message.
  Answer(2, OPTM_GETRELAY, 0, 0x00050007);
  // Each of the two values is relayed before the next is asked for, and a message with index 10
  // and value 0 follows when both are out.
  AnswerValue(2, OPTI_HYPNORANGE, 0, 11);
  AnswerValue(2, OPTI_HYPNORANGE, 1, 22);
  // The four requests share one trace; in each of them the relays go to windows 1 and 3 and not
  // back to the requester.
  for (int code : {OPTN_RELAY, OPTN_HYPNOCHANGED, OPTN_HYPNORANGE, OPTN_INFOCHANGED}) EXPECT_TRUE(Ask(2, code));
  EXPECT_EQ(trace, (Trace{P(2, OPTM_GETRELAY, 0, 0), P(1, OPTM_RELAY, 7, 5), P(3, OPTM_RELAY, 7, 5),
                          V(1, OPTI_HYPNOCHANGED, 0, 0), V(3, OPTI_HYPNOCHANGED, 0, 0),
                          P(2, OPTM_GETVALUE, OPTI_HYPNORANGE, 0), V(1, OPTI_HYPNORANGE, 0, 11), V(3, OPTI_HYPNORANGE, 0, 11),
                          P(2, OPTM_GETVALUE, PluginWord(OPTI_HYPNORANGE, 1), 0), V(1, OPTI_HYPNORANGE, 1, 22),
                          V(3, OPTI_HYPNORANGE, 1, 22), V(1, OPTI_HYPNORANGE, 10, 0), V(3, OPTI_HYPNORANGE, 10, 0),
                          P(1, OPTM_RELOADINFO, 0, 0), P(3, OPTM_RELOADINFO, 0, 0)}));
}

}  // namespace
}  // namespace somnara

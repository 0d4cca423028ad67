// Fakes of the engine's ports for the tests: filters that pass samples through and keep every
// setting (the engines' shared spy), an FFT that logs its calls and answers set figures, a scoring record that logs every
// call of its interface, and a host that answers the channel requests from a table.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "libs/airscan_engine/ports.h"
#include "libs/wavesieve/bank_fake.h"
#include "platform/spectraplot/objectcalls_fake.h"
#include "libs/airscan_engine/records.h"

namespace airscan_test {

using PassFilters = wavesieve_test::SpyFilterBank;

// Objects 0x1000 + order, bin width 1 Hz unless set.
class LoggedSpectra : public spectraplot_test::LoggedObjectCalls<airscan::SpectrumPort> {
 public:
  LoggedSpectra() : LoggedObjectCalls(0x1000, 1.0f) {}
  std::vector<std::vector<int16_t>> taken;  // every block given
  float power = 4.0f;  // per bin

  // The samples are copied, so a test can still check a block after the caller has reused its
  // buffer. The handle is not kept: blocks given to several spectra stand in one list, in call
  // order.
  void Take(airscan::SpectrumHandle, const int16_t* x, int32_t n) override { taken.emplace_back(x, x + n); }
  // Both ends of the band count: lo 8 and hi 12 are 5 bins, so 20.0 at the default power. A band
  // with hi below lo answers 0.
  float BandPower(airscan::SpectrumHandle, int32_t lo, int32_t hi) override {
    return hi >= lo ? power * float(hi - lo + 1) : 0.0f;
  }
  // A fixed answer whatever the band, and a different one from Characteristic, so a test can tell
  // which of the two figures reached a result.
  float Edge(airscan::SpectrumHandle, int32_t, int32_t, int32_t) override { return 12.5f; }
  float Characteristic(airscan::SpectrumHandle, int32_t, int32_t) override { return 9.75f; }
};

// Most calls only leave a line in the log and answer 0. The respiration codes, the respiration
// list and divTime are real state that the engine can read back; the calls that read them, and
// SetRespListEntry, leave no line in the log, so a test checks those through the data itself.
class LoggedResp : public airscan::RespPort {
 public:
  std::vector<std::string> calls;
  // Each call is followed by "; ", the last one too, so an expected string has to end with that
  // separator.
  std::string Joined() const {
    std::string s;
    for (const auto& c : calls) s += c + "; ";
    return s;
  }
  // Answers 1, where the calls that return Log's result answer 0.
  int32_t SetInfo(int32_t item, int32_t index, int32_t value) override {
    Log("SetInfo", {item, index, value});
    return 1;
  }
  int32_t SetTextInfo(int32_t item, int32_t index, const char* text) override {
    calls.push_back("SetTextInfo " + std::to_string(item) + " " + std::to_string(index) + " " + text);
    return 1;
  }
  void InitHRTrendCondition(int32_t slot, int32_t rate, int32_t a, int32_t s, int32_t l, int32_t b, int32_t c) override {
    Log("InitHRTrendCondition", {slot, rate, a, s, l, b, c});
  }
  int32_t MakeTrendDivData(int32_t slot, int32_t start, const int16_t* x, int32_t n) override {
    // Of the samples only the first is logged, followed by the count: slot 2, start 40 and the
    // samples 7, 8, 9 give "MakeTrendDivData 2 40 7 3". A null or empty block logs 0 as its first
    // sample.
    return Log("MakeTrendDivData", {slot, start, n > 0 && x ? x[0] : 0, n});
  }
  int32_t SetTrendRespEffortData(int32_t slot, int32_t source, const int16_t* x, int32_t n) override {
    return Log("SetTrendRespEffortData", {slot, source, n > 0 && x ? x[0] : 0, n});
  }
  int32_t MakeTrendDivDataEx(int32_t slot, int32_t start) override { return Log("MakeTrendDivDataEx", {slot, start}); }
  int32_t DeleteArousalAreaData(int32_t f, int32_t t) override { return Log("DeleteArousalAreaData", {f, t}); }
  int32_t CalculateArousalIndex() override { return Log("CalculateArousalIndex", {}); }
  int32_t CheckAutoArousalPattern(int32_t k, int32_t f, int32_t t) override { return Log("CheckAutoArousalPattern", {k, f, t}); }
  int32_t DeletePLMsAreaData(int32_t f, int32_t t) override { return Log("DeletePLMsAreaData", {f, t}); }
  int32_t CalculatePLMsIndex() override { return Log("CalculatePLMsIndex", {}); }
  int32_t CalculatePLMsGroup(int32_t c, int32_t lo, int32_t hi) override { return Log("CalculatePLMsGroup", {c, lo, hi}); }

  // A respiration code buffer of one code per second and a list the test fills.
  std::vector<uint16_t> respSeconds = std::vector<uint16_t>(200000, 0);
  // SetRespListEntry fills an entry by position, so the order of these fields has to stay as it
  // is.
  struct Entry {
    int32_t code, start, duration, extra;
  };
  std::vector<Entry> respList;
  int32_t divTime = 1000;
  int32_t GetInfo(int32_t item, int32_t index) override {
    return item == RESPINFO_DIVTIME && index == 0 ? divTime : 0;
  }
  // Codes whole seconds, with u as the number of units in a second and both ends included: u 5,
  // from 10, to 24 writes seconds 2 to 4 and returns 3. The result counts the seconds asked for,
  // even where some lie outside the buffer and are not written.
  int32_t SetRespContData(int32_t u, int32_t from, int32_t to, int32_t code) override {
    Log("SetRespContData", {u, from, to, code});
    // Stands before the divisions by u, but after the log, so a refused call still shows up there.
    if (u <= 0) return 0;
    for (int64_t k = from / u; k <= to / u && k < int64_t(respSeconds.size()); ++k)
      if (k >= 0) respSeconds[size_t(k)] = uint16_t(code);
    return to / u - from / u + 1;
  }
  // Counts the seconds in the range whose class bits equal cls. The class is compared in place, so
  // it is passed as 0x0300 and not as 3, and a code of 0x0312 matches it because the low byte is
  // masked off. Both ends are divided by u, which must not be 0.
  int32_t CheckRespContData(int32_t u, int32_t from, int32_t to, int32_t cls) override {
    int32_t n = 0;
    for (int64_t k = from / u; k <= to / u && k < int64_t(respSeconds.size()); ++k)
      n += k >= 0 && (respSeconds[size_t(k)] & 0x0F00) == cls;
    return n;
  }
  // Finds the first run of the class at or after from, and returns its first second. With matches
  // in seconds 5 to 7 and a search from 0 to 20 it returns 5 and sets *end to 8, the first second
  // past the run. Without a match it returns from and leaves *end alone, so the caller has to
  // preset *end to tell that from a run beginning at from. Here from and to are seconds, and from
  // must not be negative.
  int32_t CheckRespEndData(int32_t from, int32_t to, int32_t cls, int32_t* end) override {
    bool inside = false;
    for (int32_t k = from; k <= to && k < int32_t(respSeconds.size()); ++k) {
      const bool match = (respSeconds[size_t(k)] & 0x0F00) == cls;
      // *end gets to in advance, for a run that is still open when the range or the buffer ends.
      // From here on from holds the start of the run; the loop counter is separate and goes on.
      if (!inside && match) inside = true, from = k, *end = to;
      else if (inside && !match) return *end = k, from;
    }
    return from;
  }
  int32_t CheckAutoRespStageReject() override { return Log("CheckAutoRespStageReject", {}); }
  int32_t CalculateRespIndex(int32_t check, int32_t ch, const RespSecondRecord* rec, int32_t a, int32_t b, int32_t c,
                             int32_t d, int32_t e, int32_t f, int32_t n) override {
    // The record pointer cannot be compared as text, so the logged name says whether records were
    // passed.
    return Log(rec ? "CalculateRespIndex records" : "CalculateRespIndex none", {check, ch, a, b, c, d, e, f, n});
  }
  int32_t RespListCount() override { return int32_t(respList.size()); }
  int32_t RespListEntry(int32_t i, int32_t* start, int32_t* duration, int32_t* extra) override {
    // An index outside the list clears all three outputs and returns code 0, so the caller never
    // reads unset values.
    if (i < 0 || i >= int32_t(respList.size())) return *start = *duration = *extra = 0;
    const Entry& e = respList[size_t(i)];
    *start = e.start, *duration = e.duration, *extra = e.extra;
    return e.code;
  }
  // Overwrites an existing entry and never lengthens the list; an index outside it changes nothing
  // and returns 0.
  int32_t SetRespListEntry(int32_t i, int32_t code, int32_t start, int32_t duration, int32_t extra) override {
    if (i < 0 || i >= int32_t(respList.size())) return 0;
    respList[size_t(i)] = {code, start, duration, extra};
    return code;
  }
  int32_t CalculateRespIndexToDiv(int32_t gap) override { return Log("CalculateRespIndexToDiv", {gap}); }
  int32_t CalculateRespPosInfo(const RespSecondRecord*) override { return Log("CalculateRespPosInfo", {}); }
  void SetScoreUpdateInfo(int32_t family, int32_t level) override { Log("SetScoreUpdateInfo", {family, level}); }
  int32_t SetArousalContData(int32_t u, int32_t from, int32_t to, int32_t code) override {
    return Log("SetArousalContData", {u, from, to, code});
  }
  int32_t CheckAutoArousalStageReject() override { return Log("CheckAutoArousalStageReject", {}); }
  int32_t CheckArousalDuration(int32_t m, int32_t g) override { return Log("CheckArousalDuration", {m, g}); }
  int32_t SetPLMsContData(int32_t u, int32_t from, int32_t to, int32_t code) override {
    return Log("SetPLMsContData", {u, from, to, code});
  }
  int32_t CheckAutoPLMsDuration(int32_t a, int32_t b, int32_t c) override { return Log("CheckAutoPLMsDuration", {a, b, c}); }
  int32_t CheckAutoPLMsPattern(int32_t m, int32_t f, int32_t t) override { return Log("CheckAutoPLMsPattern", {m, f, t}); }
  void RestructSectionPLMs() override { Log("RestructSectionPLMs", {}); }
  int32_t CreateSaO2IndexData(int32_t c, int32_t l) override { return Log("CreateSaO2IndexData", {c, l}); }
  int32_t SetSaO2DataEx(int32_t r, int32_t n, int32_t a, int32_t b) override { return Log("SetSaO2DataEx", {r, n, a, b}); }
  // The calls whose name starts with this.
  std::vector<std::string> Calls(const std::string& name) const {
    // The match is on the beginning of the line, so "MakeTrendDivData" also returns the
    // MakeTrendDivDataEx calls. A space after the name narrows it to calls of that name that have
    // arguments.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.compare(0, name.size(), name) == 0) out.push_back(c);
    return out;
  }

 private:
  // Joins the name and the arguments with single spaces, the form the expected strings must have.
  // It returns 0 so that a method can log and answer in one statement.
  int32_t Log(const char* name, std::initializer_list<int32_t> args) {
    std::string s = name;
    for (int32_t a : args) s += " " + std::to_string(a);
    calls.push_back(s);
    return 0;
  }
};

// Answers 151 by copying its table into the engine's state, as the plug-in does.
class TableHost : public airscan::HostPort {
 public:
  // Only a reference is kept, so the state has to outlive the host.
  explicit TableHost(airscan::RespEngineState& s) : s_(s) {}
  std::vector<airscan::RespAnalyChannel> table;
  std::vector<int32_t> sent, posted, edited;
  void Send(int32_t request) override {
    sent.push_back(request);
    // The count is the full table size, even if the table is longer than the engine's channel
    // array; the copy below stops at whichever ends first. Each request does only its own half, so
    // the engine needs both, and channels past the table keep their old contents.
    if (request == airscan::HOST_WANTCHANNELCOUNT) s_.channelCount = int32_t(table.size());
    if (request == airscan::HOST_WANTCHANNELS)
      for (size_t i = 0; i < table.size() && i < s_.channels.size(); ++i) s_.channels[i] = table[i];
  }
  void PostCommand(int32_t command) override { posted.push_back(command); }
  void EventsEdited(int32_t family) override { edited.push_back(family); }

 private:
  airscan::RespEngineState& s_;
};

// Fields not set here keep the defaults of the struct. Equal calibration values make the ratio 1:
// LegDetectStart turns a level of 40 into 40 * 100 / 100 = 40.
inline airscan::RespAnalyChannel Channel(uint16_t type, const char* label, int32_t rate, int32_t calEU = 100,
                                         int32_t calVU = 100) {
  airscan::RespAnalyChannel c;
  c.signalType = type;
  c.rate = rate;
  c.calEU = calEU;
  c.calVU = calVU;
  std::snprintf(c.label, sizeof c.label, "%s", label);
  return c;
}

// A hypnogram of one stage per epoch and a set sleep onset and offset.
class TableHypno : public airscan::HypnoPort {
 public:
  std::vector<int32_t> stages;
  int32_t onset = 0, offset = 0;
  // An epoch before or past the table answers stage 0.
  int32_t StageInfo(int32_t epoch) override {
    return epoch >= 0 && epoch < int32_t(stages.size()) ? stages[size_t(epoch)] : 0;
  }
  int32_t StageReport(int32_t index, int32_t item) override {
    if (item == 2 && index == 1) return onset;   // HYPREPORT_SLEEPONSET
    if (item == 3 && index == 0) return offset;  // HYPREPORT_SLEEPOFFSET
    return 0;
  }
};

// The whole set of fakes around one state.
struct Bench {
  // Stands before host, which binds a reference to it: members are built in the order of their
  // declaration.
  airscan::RespEngineState s;
  PassFilters filters;
  LoggedSpectra spectra;
  LoggedResp resp;
  TableHost host{s};
  TableHypno hypno;
  // The pointers lead into this Bench and hold only as long as it lives. Their order has to follow
  // the members of EnginePorts.
  airscan::EnginePorts ports() { return {&filters, &spectra, &resp, &host, &hypno}; }
  // A label that is too long is cut to the field and still terminated. The role is used as an
  // index unchecked.
  void Label(int32_t role, const char* label) { std::snprintf(s.roleLabel[role], sizeof s.roleLabel[role], "%s", label); }
};

}  // namespace airscan_test

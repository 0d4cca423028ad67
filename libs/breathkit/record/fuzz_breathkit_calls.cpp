// A BASEINFO section from the input, then a sequence of calls on the record with arguments from
// the input: negative, huge and out-of-range values included. Input: a length byte, that many
// bytes of settings text, then calls of 17 bytes each (a call number and four 32-bit words): the
// record, its settings, code buffers, trend slots and trend pages, and the event lists, rules,
// position, joining and desaturations, and the report figures over them. The length byte's top
// bit chooses the FFT objects: counted stand-ins or SPECTRAPLOT's own, which the DSA pages then
// run through. Calls 240-255 work on a second record as well: the concordance of two scorings
// and the Pes report.
// An input makes at most 32 calls (what follows is not read): enough to build a night, its lists
// and trends and report on them, while a run stays a small part of a second's work. Every call
// of the table is reachable in every run; a longer story is told by several inputs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "breathkit.h"
#include "fftport.h"
#include "platform/inifile.h"
#include "platform/movable.h"
#include "sleepchart.h"
#include "platform/fuzzing/scratch.h"

namespace {

// Objects that stand for FFT objects; releasing one that is not live traps.
class CountingFft final : public breathkit::FftPort {
 public:
  void* Create(int32_t) override { return new int(1); }
  void SetOption(void* o, int16_t) override { Check(o); }
  void SetMode(void* o, int32_t) override { Check(o); }
  void* Release(void* o) override {
    Check(o);
    delete static_cast<int*>(o);
    return nullptr;
  }

 private:
  static void Check(void* o) {
    if (!o || *static_cast<int*>(o) != 1) __builtin_trap();
  }
};

struct Reader {
  const uint8_t* p;
  size_t left;
  bool Take(void* out, size_t n) {
    if (left < n) return false;
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
};

std::string Text(int32_t length, uint32_t fill) {
  const size_t n = size_t(uint32_t(length) % 400);
  std::string t(n, char('A' + fill % 26));
  if (n > 2 && (fill & 1)) t[n - 2] = char(0x93);  // a lead byte near the end
  return t;
}

// The values that size a night (the epoch length, the recording's seconds) stay within two
// days of 2-minute epochs, negative and zero ones included: the report figures make one
// entry per second of the night, and a night of years would cost a run the time of thousands
// while finding nothing more.
int32_t NightBound(int32_t item, int32_t value) {
  if (item == RESPINFO_EPOCHTIME) return value % 121;
  if (item == RESPINFO_RECORDSECONDS) return value % (2 * 86400);
  return value;
}

// Every clear, list build and page of the code buffers goes over the whole buffer, three or
// four families of it: a buffer holds at most kMostCodePoints points a family (a night of 1 h
// 30 min at the usual 100 ms a point), and a page call touches at most as many.
constexpr int64_t kMostCodePoints = int64_t(1) << 16;

// The codes a page call may touch: points per second x seconds, when that is small.
size_t PagePoints(HRESPINFO h, int32_t seconds) {
  const int32_t divTime = BRKITGetInfo(h, RESPINFO_DIVTIME, 0);
  if (divTime < 1 || divTime > 1000 || seconds < 0) return 0;
  const int64_t n = int64_t(1000 / divTime) * seconds;
  return n <= kMostCodePoints ? size_t(n) : SIZE_MAX;
}

// A count of epochs (none and negative ones too) cut to buffers of at most kMostCodePoints. A
// buffer also holds 20 minutes past the night: at a DivTime below 19 ms that margin alone is
// more, and the count is 0 (such buffers come from the calls that take any count).
int32_t BufferEpochs(HRESPINFO h, int32_t epochs) {
  constexpr int64_t kMarginSeconds = 1200;
  const int32_t divTime = BRKITGetInfo(h, RESPINFO_DIVTIME, 0);
  const int64_t epochTime = BRKITGetInfo(h, RESPINFO_EPOCHTIME, 0);
  if (epochs <= 0 || divTime < 1 || divTime > 1000 || epochTime <= 0) return epochs;
  const int64_t pps = 1000 / divTime;
  const int64_t room = kMostCodePoints / pps - kMarginSeconds;
  if (room < epochTime) return 0;
  return int32_t(std::min<int64_t>(epochs, room / epochTime));
}

// The calls one input makes.
constexpr int kMostCalls = 32;

// count samples (none below 1): a slow wave with a spike and a -32768 now and then.
void Samples(std::vector<int16_t>& x, int32_t count, uint32_t seed) {
  x.assign(count > 0 ? size_t(count) : 1, 0);
  for (size_t i = 0; i < x.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int32_t wave = int32_t((i * 37) % 2000) - 1000;
    x[i] = (seed >> 28) == 0 ? int16_t(-32768) : (seed >> 28) == 1 ? int16_t(seed >> 16) : int16_t(wave);
  }
}

// Calls 240-255: a second scoring and the two scorings' concordance report, and the Pes report.
// Either record's lists come from the input (any codes, starts and durations, in start
// order or not); the report runs on the two records in either order and on one record twice.
void ScoringCalls(HRESPINFO h, HRESPINFO second, HHYPINFO hyp, uint8_t op, const int32_t (&a)[4]) {
  switch (op % 3) {
    case 0: {
      const int32_t kinds[4] = {RESPLIST_RESP, RESPLIST_AROUSAL, RESPLIST_PLMS, RESPLIST_PES};
      const int32_t kind = kinds[uint32_t(a[0]) % 4], n = int32_t(uint32_t(a[1]) % 200);
      if (a[0] & 0x200) second = h;  // the first scoring's lists, the same way
      if (kind == RESPLIST_PES) BRKITCreatePesIndexData(second, n + 1);
      else if (kind == RESPLIST_AROUSAL) BRKITCreateArousalIndexData(second, n + 1);
      else if (kind == RESPLIST_PLMS) BRKITCreatePLMsIndexData(second, n + 1);
      else BRKITCreateRespIndexData(second, n + 1);
      const HRESPBLOCK list = BRKITGetIndexDataHandle(second, kind);
      plat::MovableLockGuard<RespIndexListHead> head(list);
      const size_t record = kind == RESPLIST_PES ? sizeof(PesIndexRecord) : sizeof(RespIndexRecord);
      if (!head || plat::MovableSize(list) < sizeof(RespIndexListHead) + size_t(n) * record) break;
      uint32_t seed = uint32_t(a[2]);
      int32_t start = a[3] % 100000;
      for (int32_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        start += (seed & 0x100) ? int32_t(seed % 64) : -int32_t(seed % 8);
        const int32_t code = (seed & 0x80000000u) ? int32_t(seed) : int32_t((seed >> 8) & 0x0F3F3F);
        const int32_t duration = (seed & 0x40) ? int32_t(seed >> 3) : int32_t(seed % 80);
        if (kind == RESPLIST_PES) {
          PesIndexRecord& e = reinterpret_cast<PesIndexRecord*>(head.get() + 1)[i];
          e = PesIndexRecord{};
          e.code = 0x100 | int32_t(seed % 6), e.start = start, e.duration = duration;
          e.a[0] = int32_t(seed >> 4), e.a[3] = code;
          for (int k = 0; k < 8; ++k) e.b[k] = float(int32_t(seed >> k)) * 0.01f;
          if (seed & 0x200) e.b[(seed >> 12) % 8] = (seed & 0x400) ? 3.0e38f : -3.0e38f;
        } else {
          reinterpret_cast<RespIndexRecord*>(head.get() + 1)[i] = RespIndexRecord{code, start, duration, 0};
        }
      }
      head.get()->count = (a[0] & 0x100) ? a[1] : n;  // now and then any count
      if (a[0] & 0x400) {
        // The analysis window and the report time bases as a report run leaves them, written
        // straight into the record as the windows may.
        RESPINFO* rec = reinterpret_cast<RESPINFO*>(second);
        rec->onsetSecond = int32_t(uint32_t(a[2]) % 600) - 5;
        rec->sleepEndSecond = rec->onsetSecond + int32_t(uint32_t(a[3]) % 4000);
        for (int k = 0; k < 6; ++k) rec->reportTimeBases[k] = int32_t((uint32_t(a[2]) >> (4 * k)) % 4000) - 2;
      }
      break;
    }
    case 1: {
      int32_t length = -1;
      const HRESPINFO one = (a[0] & 1) ? second : h, two = (a[0] & 2) ? second : h;
      const HRESPBLOCK text = BRKITCreateScoreCompareTextImage(one, two, a[1], a[2], a[3], a[0] >> 8, a[1] >> 16,
                                                               (a[0] & 4) ? nullptr : &length);
      if (text) {
        plat::MovableLockGuard<const char> p(text);
        const size_t size = plat::MovableSize(text);
        if (!p || size != 131072) __builtin_trap();
        const char* nul = static_cast<const char*>(std::memchr(p.get(), '\0', size));
        if (!nul || ((a[0] & 4) == 0 && length != nul - p.get())) __builtin_trap();
      } else if ((a[0] & 4) == 0 && length != 0) {
        __builtin_trap();
      }
      plat::MovableFree(text);
      // The working marks are clear again in every list of both records.
      for (HRESPINFO r : {one, two})
        for (int32_t kind : {RESPLIST_RESP, RESPLIST_AROUSAL, RESPLIST_PLMS}) {
          const HRESPBLOCK list = BRKITGetIndexDataHandle(r, kind);
          plat::MovableLockGuard<const RespIndexListHead> head(list);
          if (!head) continue;
          const size_t room = (plat::MovableSize(list) - sizeof(RespIndexListHead)) / sizeof(RespIndexRecord);
          const int32_t count = head.get()->count;
          for (int32_t i = 0; count > 0 && i < count && size_t(i) < room && i < head.get()->capacity; ++i)
            if (reinterpret_cast<const RespIndexRecord*>(head.get() + 1)[i].code & 0xF0) __builtin_trap();
        }
      break;
    }
    default: {
      const HRESPINFO r = (a[0] & 1) ? second : h;
      BRKITSetInfo(r, RESPINFO_PESENABLE, 0, (a[0] >> 1) & 1 ? 0 : 1);
      BRKITSetInfo(r, RESPINFO_PESAREAMODE, 0, (a[0] >> 2) % 5);
      // The window, the time bases and the contexts as the report run and the rules leave them.
      if (a[0] & 0x100) BRKITSetOnsetTimeInfo(r, hyp), BRKITCalculateRespReportInfo(r, hyp, 0);
      if (a[0] & 0x200) BRKITCheckPesStageResp(r, hyp);
      if (BRKITCalculatePesReportInfo(r, nullptr) != 0) __builtin_trap();
      const size_t size = size_t(uint32_t(a[1]) % 8192) + 1;
      const HRESPBLOCK block = plat::MovableAlloc(size);
      {
        plat::MovableLockGuard<char> p(block);
        if (p) std::memset(p.get(), 'x', size);
      }
      const int32_t lines = BRKITCreateRespPesText(r, a[2] & 1, (a[2] >> 1) & 3, block, a[2] >> 3, a[3]);
      if (lines != 0 && lines != 7 && lines != 15 && lines != 17) __builtin_trap();
      if (lines > 0) {
        // A whole table: its lines, the closing empty line and the NUL inside the block.
        plat::MovableLockGuard<const char> p(block);
        const char* nul = static_cast<const char*>(std::memchr(p.get(), '\0', size));
        if (!nul || nul - p.get() < 4 || std::memcmp(nul - 4, "\r\n\r\n", 4) != 0) __builtin_trap();
      }
      plat::MovableFree(block);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CountingFft fft;
  static const std::string settings = fuzzing::ScratchPath("brkit", ".ini");
  static const std::string saved = fuzzing::ScratchPath("brkit", "-saved.ini");
  static HHYPINFO hyp = [] {
    HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, nullptr);
    NSLEEPCHARTCreateStageBuffer(h, 50);
    for (int e = 0; e < 50; ++e) NSLEEPCHARTSetStageInfo(h, e, e > 5 && e < 40 ? HYPSTAGE_S2 : HYPSTAGE_WAKE, 0, 0);
    NSLEEPCHARTCalculateSleepReport(h, 0);
    return h;
  }();
  Reader in{data, size};
  uint8_t textLength = 0;
  if (!in.Take(&textLength, 1)) return 0;
  breathkit::BindFftPort((textLength & 0x80) ? breathkit::SpectraplotFft() : &fft);
  textLength &= 0x7F;
  std::string text(std::min<size_t>(textLength, in.left), '\0');
  in.Take(text.data(), text.size());
  if (!fuzzing::WriteScratch(settings, reinterpret_cast<const uint8_t*>(("[BASEINFO]\r\n" + text).data()),
                             text.size() + 12))
    return 0;

  // The settings file was written just now: the run's reads of it (two records, reloads) parse
  // it once; the saves go through the same layer and are seen at once.
  plat::IniReadScope readOnce;
  HRESPINFO h = BRKITCreateInfo(nullptr, settings.c_str());
  std::vector<uint16_t> page;
  std::vector<int16_t> samples;
  std::vector<RespSecondRecord> seconds;
  char buffer[300];
  uint8_t op;
  int32_t a[4];
  // The second record is made from the same settings when the first call needs it.
  HRESPINFO second = nullptr;
  for (int calls = 0; calls < kMostCalls && in.Take(&op, 1) && in.Take(a, sizeof a); ++calls) {
    if (op >= 240) {
      if (!second) second = BRKITCreateInfo(nullptr, settings.c_str());
      ScoringCalls(h, second, hyp, op, a);
      continue;
    }
    switch (op % 47) {
      case 0: BRKITSetInfo(h, a[0] % 128, a[1], NightBound(a[0] % 128, a[2])); break;
      case 1: BRKITGetInfo(h, a[0] % 128, a[1]); break;
      case 2: BRKITSetTextInfo(h, a[0] % 128, a[1], Text(a[2], uint32_t(a[3])).c_str()); break;
      case 3: BRKITGetTextInfo(h, a[0] % 128, a[1], buffer); break;
      // Mostly nights of a usual size, so that the calls run fast; now and then any count.
      case 4: BRKITCreateRespBuffer(h, (uint32_t(a[1]) >> 24) == 0xA5 ? a[0] : BufferEpochs(h, a[0] % 30)); break;
      case 5: BRKITClearRespData(h), BRKITClearArousalData(h), BRKITClearPLMsData(h), BRKITClearPesData(h); break;
      case 6:
      case 7: {
        const size_t n = PagePoints(h, a[2]);
        if (n == SIZE_MAX) break;
        page.assign(n + 1, uint16_t(a[3]));
        using Page = int32_t(WINAPI*)(HRESPINFO, const uint16_t*, int32_t, int32_t);
        const Page set[] = {BRKITSetRespData, BRKITSetArousalData, BRKITSetPLMsData, BRKITSetPesData};
        using Get = int32_t(WINAPI*)(HRESPINFO, uint16_t*, int32_t, int32_t);
        const Get get[] = {BRKITGetRespData, BRKITGetArousalData, BRKITGetPLMsData, BRKITGetPesData};
        const int f = int(uint32_t(a[0]) % 4);
        if (op % 47 == 6) set[f](h, page.data(), a[1], a[2]);
        else get[f](h, page.data(), a[1], a[2]);
        break;
      }
      case 8: BRKITSetRespContData(h, a[0], a[1], a[2], a[3]); break;
      case 9: BRKITSetArousalContData(h, a[0], a[1], a[2], a[3]); break;
      case 10: BRKITSetPLMsContData(h, a[0], a[1], a[2], a[3]); break;
      case 11: BRKITSetPesContData(h, a[0], a[1], a[2], a[3]); break;
      case 12: BRKITSetRespContDataNoSection(h, a[0], a[1], a[2], a[3], a[0] ^ a[3]); break;
      case 13: BRKITCheckRespContData(h, a[0], a[1], a[2], a[3]); break;
      case 14: {
        int32_t end = 0;
        BRKITCheckRespEndData(h, a[0], a[1], a[2], (a[3] & 1) ? &end : nullptr);
        break;
      }
      case 15: BRKITDeleteRespAreaData(h, a[0], a[1]); break;
      case 16: BRKITDeleteArousalAreaData(h, a[0], a[1]); break;
      case 17: BRKITDeletePLMsAreaData(h, a[0], a[1]); break;
      case 18: BRKITDeletePesAreaData(h, a[0], a[1]); break;
      case 19: {
        uint16_t hms[3];
        BRKITGetTimeToPoint(h, a[0], (a[1] & 1) ? hms : nullptr);
        break;
      }
      case 20: {
        uint16_t out[4];
        BRKITGetDurationTimeToPoint(h, a[0], (a[1] & 1) ? out : nullptr);
        break;
      }
      case 21: BRKITSetScoreUpdateInfo(h, a[0], a[1]); break;
      case 22: BRKITSetOnsetTimeInfo(h, (a[0] & 1) ? hyp : nullptr); break;
      case 23: BRKITSetStageTrendHandle(h, (a[0] & 1) ? hyp : nullptr); break;
      case 24: BRKITSetTrendInfo(h, a[0] % 64, a[1], a[2], a[3]); break;
      case 25: BRKITGetTrendInfo(h, a[0] % 64, a[1], a[2]); break;
      case 26: BRKITSetTrendTextInfo(h, 100 + a[0] % 32, a[1], a[2], Text(a[3], uint32_t(a[0])).c_str()); break;
      case 27: BRKITGetTrendTextInfo(h, 100 + a[0] % 32, a[1], a[2], buffer); break;
      case 28: BRKITCreateTrendBuffer(h, (uint32_t(a[1]) >> 24) == 0xA5 ? a[0] : a[0] % 4000); break;
      case 29: BRKITDeleteTrendBuffer(h); break;
      case 30: BRKITLoadBaseInfo(h, (a[0] & 1) ? nullptr : settings.c_str()); break;
      case 31: BRKITSaveBaseInfo(h, saved.c_str()); break;
      case 32:
        BRKITDeleteInfo(h);
        h = BRKITCreateInfo(nullptr, (a[0] & 1) ? settings.c_str() : nullptr);
        break;
      case 33: {
        // A trend slot that gets blocks: any kind, point time and channels from the input.
        const int32_t slot = int32_t(uint32_t(a[0]) % 19);
        BRKITSetTrendInfo(h, RESPTREND_MODE, slot, 0, a[1] % 12);
        BRKITSetTrendInfo(h, RESPTREND_DIVTIME, slot, 0, (uint32_t(a[1]) >> 24) == 0xA5 ? a[2] : 100 + a[2] % 5000);
        BRKITSetTrendInfo(h, RESPTREND_CHANNEL, slot, uint32_t(a[3]) % 3, a[3] % 4);
        BRKITSetTrendInfo(h, RESPTREND_WAVERATE, slot, uint32_t(a[3]) % 3, a[1] % 2000);
        break;
      }
      // Trend pages: any slot, start and length (the buffer exactly as long as the count), samples
      // of a breathing-like wave with spikes and -32768 among them.
      case 34:
      case 35: {
        const int32_t count = (uint32_t(a[2]) >> 24) == 0xA5 ? a[2] : a[2] % 20000;
        Samples(samples, count, uint32_t(a[3]));
        const int32_t slot = (a[0] & 0x100) ? a[0] : a[0] % 20;
        if (op % 47 == 34)
          BRKITMakeTrendDivData(h, slot, (a[1] & 0x10000) ? a[1] : a[1] % 30000, samples.data(), count);
        else
          BRKITSetTrendRespEffortData(h, slot, a[1] % 3, samples.data(), count);
        break;
      }
      case 36: BRKITMakeTrendDivDataEx(h, (a[0] & 0x100) ? a[0] : a[0] % 20, (a[1] & 0x10000) ? a[1] : a[1] % 30000); break;
      case 37:
        BRKITInitHRTrendCondition(h, a[0] % 20, (a[1] & 0x10000) ? a[1] : a[1] % 2000, 1, a[2] % 3000, a[3] % 5000,
                                  200, 120);
        break;
      case 38: {
        HRESPBLOCK text = BRKITCreateSaO2AnalyText(h, a[0] & 1, a[1] % 4, a[2] % 21 - 1, a[3] % 21 - 1);
        if (text) {
          const size_t n = plat::MovableSize(text);
          plat::MovableLockGuard<const char> p(text);
          if (!p || n == 0 || !std::memchr(p.get(), '\0', n)) __builtin_trap();  // always a whole text
        }
        plat::MovableFree(text);
        break;
      }
      case 39: {
        // A slot's analysis type, FFT length, limits and one source's calibration.
        const int32_t slot = int32_t(uint32_t(a[0]) % 19), source = int32_t(uint32_t(a[0] >> 8) % 3);
        static const int32_t kLengths[] = {256, 512, 1024, 2048, 4096, 0, 1000};
        BRKITSetTrendInfo(h, RESPTREND_ANALYTYPE, slot, 0, a[1] % 9);
        BRKITSetTrendInfo(h, RESPTREND_FFTPOINT, slot, 0, (a[1] & 0x100) ? a[2] : kLengths[uint32_t(a[2]) % 7]);
        BRKITSetTrendInfo(h, RESPTREND_LOWLIMIT + (a[1] & 1), slot, 0, a[3] % 100000);
        BRKITSetTrendInfo(h, RESPTREND_PHYSSPAN + int32_t(uint32_t(a[1] >> 4) % 5), slot, source, a[3]);
        break;
      }
      // Mostly lists of a usual size; now and then any capacity.
      case 40: {
        const int32_t cap = (uint32_t(a[1]) >> 24) == 0xA5 ? a[2] : a[2] % 20000;
        switch (uint32_t(a[0]) % 5) {
          case 0: BRKITCreateRespIndexData(h, cap); break;
          case 1: BRKITCreateArousalIndexData(h, cap); break;
          case 2: BRKITCreatePLMsIndexData(h, cap); break;
          case 3: BRKITCreatePesIndexData(h, cap); break;
          default: BRKITCreateSaO2IndexData(h, cap, a[3]); break;
        }
        break;
      }
      case 41: {
        // The per-second records of a build: as many as the call says there are.
        const size_t n = uint32_t(a[1]) % 4000;
        seconds.resize(n);
        for (size_t i = 0; i < n; ++i) {
          std::memset(&seconds[i], 0, sizeof seconds[i]);
          seconds[i].sao2Low = int32_t(uint32_t(a[3]) * 2654435761u * uint32_t(i + 1)) % 2000;
          seconds[i].sao2High = seconds[i].sao2Low + int32_t(i % 7);
          seconds[i].position = a[3] ^ int32_t(i);
        }
        switch (uint32_t(a[0]) % 5) {
          case 0:
            BRKITCalculateRespIndex(h, a[0] & 0x10000, (a[0] & 0x20000) ? -1 : 0, n ? seconds.data() : nullptr, a[2] % 100,
                                    a[2] % 60, a[3] % 200, a[3] % 4096, a[2] % 10, a[1] % 10, int32_t(n));
            break;
          case 1: BRKITCalculateArousalIndex(h); break;
          case 2: BRKITCalculatePLMsIndex(h); break;
          case 3: BRKITCalculatePesIndex(h); break;
          default: BRKITCalculateRespIndex(h, 1, -1, nullptr, a[2], a[3], 0, 0, 0, 0, 0); break;
        }
        break;
      }
      case 42: {
        using Get = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t*, int32_t*, int32_t*);
        using Set = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t, int32_t, int32_t, int32_t);
        using Two = int32_t(WINAPI*)(HRESPINFO, int32_t, int32_t);
        using One = int32_t(WINAPI*)(HRESPINFO, int32_t);
        const Get get[] = {BRKITGetRespIndexData, BRKITGetArousalIndexData, BRKITGetPLMsIndexData};
        const Set set[] = {BRKITSetRespIndexData, BRKITSetArousalIndexData, BRKITSetPLMsIndexData};
        const Two clear[] = {BRKITClearRespIndexData, BRKITClearArousalIndexData, BRKITClearPLMsIndexData,
                             BRKITClearPesIndexData};
        const One find[] = {BRKITFindRespIndexTime, BRKITFindArousalIndexTime, BRKITFindPLMsIndexTime,
                            BRKITFindPesIndexTime};
        const int f = int(uint32_t(a[0]) % 4), what = int((uint32_t(a[0]) >> 8) % 4);
        const int32_t index = a[1] % 64;
        int32_t start, duration, extra, blockA[9] = {a[2], a[3]};
        float blockB[8] = {float(a[2])};
        std::memcpy(&blockB[1], &a[3], sizeof(float));  // any bits: huge, infinite, not a number
        if (what == 0 && f < 3) get[f](h, index, &start, &duration, &extra);
        if (what == 0 && f == 3) BRKITGetPesIndexData(h, index, &start, &duration, blockA, blockB);
        if (what == 1 && f < 3) set[f](h, index, a[2], a[3], a[1] ^ a[2], a[3]);
        if (what == 1 && f == 3) BRKITSetPesIndexData(h, index, a[2], a[3], a[1] ^ a[2], blockA, blockB);
        if (what == 2) clear[f](h, a[1] % 64 - 1, a[2] % 64);
        if (what == 3) find[f](h, a[2]);
        break;
      }
      case 43: {
        const HHYPINFO with = (a[0] & 0x100) ? hyp : nullptr;
        switch (uint32_t(a[0]) % 8) {
          case 0: BRKITCheckAutoRespStageReject(h, with); break;
          case 1: BRKITCheckAutoArousalStageReject(h, with); break;
          case 2: BRKITCheckArousalDuration(h, a[1] % 100, a[2] % 100); break;
          case 3: BRKITCheckAutoArousalPattern(h, a[1], a[2], a[3]); break;
          case 4: BRKITCheckAutoPLMsDuration(h, a[1], a[2], a[3]); break;
          case 5: BRKITCheckAutoPLMsPattern(h, with, a[1] % 3, a[2], a[3]); break;
          case 6: BRKITCalculatePLMsGroup(h, a[1], a[2], a[3]); break;
          default: BRKITCheckPesStageResp(h, with); break;
        }
        break;
      }
      case 44: {
        switch (uint32_t(a[0]) % 4) {
          case 0: {
            // The records cover the analysed seconds, as the caller promises.
            const int32_t analysed = BRKITGetInfo(h, RESPINFO_ANALYSISSECONDS, 0);
            if (analysed > 0 && analysed <= 200000) {
              seconds.assign(size_t(analysed), RespSecondRecord{});
              for (size_t i = 0; i < seconds.size(); ++i)
                seconds[i].position = int32_t(uint32_t(a[2]) + uint32_t(i % 13) * uint32_t(a[3]));  // wraps
              BRKITCalculateRespPosInfo(h, seconds.data());
            } else {
              BRKITCalculateRespPosInfo(h, nullptr);
            }
            break;
          }
          case 1: BRKITCalculateRespIndexToDiv(h, a[1]); break;
          case 2: BRKITRestructSectionResp(h); break;
          default: BRKITRestructSectionPLMs(h); break;
        }
        break;
      }
      case 45: {
        int32_t out[4];
        switch (uint32_t(a[0]) % 4) {
          case 0: BRKITSetSaO2Data(h, a[1], a[2], a[3], a[1] ^ a[3]); break;
          case 1: BRKITSetSaO2DataEx(h, a[1] % 5000, a[2] % 5000, a[3] % 10000, (a[1] ^ a[3]) % 10000); break;
          case 2: BRKITGetSaO2Data(h, a[1] % 64, &out[0], &out[1], &out[2], &out[3]); break;
          default: {
            // A caller with the direct handle may write any count or capacity into the head.
            plat::MovableLockGuard<RespIndexListHead> head(BRKITGetIndexDataHandle(h, a[1] % 6));
            if (head) {
              if (a[2] & 1) head.get()->count = a[3];
              if (a[2] & 2) head.get()->capacity = a[3] ^ a[2];
            }
            break;
          }
        }
        break;
      }
      case 46: {
        // The report figures over what the calls built: lists, slots, settings and stages.
        const HHYPINFO with = (a[0] & 0x100) ? hyp : nullptr;
        switch (uint32_t(a[0]) % 4) {
          case 0: BRKITCalculateRespReportInfo(h, with, a[1]); break;
          case 1: BRKITCalculatePLMsReportInfo(h, with, a[1], a[2]); break;
          case 2: BRKITCalculateSaO2ReportInfo(h, with); break;
          default: BRKITCalculateEMGTrendReportInfo(h, with); break;
        }
        // Then one item text and one table over those figures, into a block of any size.
        char item[BRKIT_ITEMTEXT_CAP + 1];
        item[BRKIT_ITEMTEXT_CAP] = 'x';
        const int32_t length = (a[1] & 0x40000000) ? BRKITGetReportItemTextEx(h, with, a[2], a[3], a[1] % 48, item)
                                                   : BRKITGetReportItemText(h, with, a[2], a[3], item);
        if (length < 0 || length >= BRKIT_ITEMTEXT_CAP || item[BRKIT_ITEMTEXT_CAP] != 'x') __builtin_trap();
        const HRESPBLOCK block = plat::MovableAlloc(size_t(uint32_t(a[2]) % 4096) + 1);
        const int32_t option = a[1] & 1, language = (a[1] >> 1) & 3, separator = (a[1] >> 3) & 7;
        int32_t lines = 0;
        switch (uint32_t(a[1] >> 8) % 11) {
          case 0: lines = BRKITCreateRespReportText(h, with, option, language, block, separator, a[3] % 8); break;
          case 1: lines = BRKITCreateRespIndexText(h, with, option, language, block, separator, a[3] % 8); break;
          case 2: lines = BRKITCreateRespOxygenText(h, with, option, language, block, separator); break;
          case 3: lines = BRKITCreateRespArousalText(h, with, option, language, block, separator); break;
          case 4: lines = BRKITCreateRespSaO2Text(h, with, option, language, block, separator); break;
          case 5: lines = BRKITCreateRespCHSText(h, with, option, language, block, separator, a[3] % 2); break;
          case 6: lines = BRKITCreateRespPLMsText(h, with, option, language, block, separator); break;
          case 7: lines = BRKITCreateHRTrendText(h, with, option, language, block, separator); break;
          case 8: lines = BRKITCreateCPAPTrendText(h, with, option, a[3], language, block, separator); break;
          case 9: lines = BRKITCreateEMGTrendText(h, with, option, a[3], language, block, separator); break;
          default: lines = BRKITCreateRespCHSText(h, with, option, language, block, separator, a[3] % 2); break;
        }
        if (lines < 0 || lines > 50) __builtin_trap();
        plat::MovableFree(block);
        // Now and then one event log: always a whole text in a block of exactly its size.
        if (a[0] & 0x200) {
          using MakeLog = HRESPBLOCK(WINAPI*)(HRESPINFO, int32_t);
          const MakeLog logs[] = {BRKITCreateRespLogText, BRKITCreateArousalLogText, BRKITCreatePLMsLogText,
                                  BRKITCreatePesLogText};
          HRESPBLOCK log = logs[uint32_t(a[0] >> 10) % 4](h, a[3]);
          if (h && !log) __builtin_trap();
          if (log) {
            const size_t n = plat::MovableSize(log);
            plat::MovableLockGuard<const char> p(log);
            if (!p || n == 0 || std::strlen(p.get()) != n - 1) __builtin_trap();
          }
          plat::MovableFree(log);
        }
        break;
      }
      default: BRKITGetInfo(h, RESPINFO_ANALYSISEND, 0); break;
    }
    if (const RESPINFO* r = reinterpret_cast<const RESPINFO*>(h)) {
      for (int i = 0; i < RESPTREND_DATASLOTS; ++i)
        if (r->slots[i].pointsInUse < 0 || (r->slots[i].data && r->slots[i].pointsInUse > r->slots[i].capacity))
          __builtin_trap();  // points never pass the block's capacity
    }
    const int32_t divTime = BRKITGetInfo(h, RESPINFO_DIVTIME, 0);
    if (h && (divTime < 0 || divTime > 1000)) __builtin_trap();
    const RESPINFO* r = reinterpret_cast<const RESPINFO*>(h);
    if (h && r->bufferPoints > r->bufferCapacity) __builtin_trap();
  }
  BRKITDeleteInfo(h);
  if (second) BRKITDeleteInfo(second);
  breathkit::BindFftPort(nullptr);
  return 0;
}

// A scored night for the result-file tests, the fuzz corpus and the save bench: every event
// list (Pes too) with entries, the desaturation list, int16 trend slots, a DSA slot, update
// stamps, a position table and titles, all deterministic.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "breathkit.h"
#include "platform/movable.h"

namespace breathkit_files {

// Sizes of the night ScoreNight builds; the defaults give 30 × 20 s, ten minutes. The event counts
// have to fit the length, because events are spread evenly and ones placed too densely would run
// together.
struct NightShape {
  int32_t epochs = 30;         // 20-s epochs
  int32_t divTime = 200;       // ms per code point
  int32_t respEvents = 40, arousals = 20, plms = 30, pesEvents = 10, desaturations = 25;
  int32_t int16Slots = 3;      // SaO2, Position, HR at 1 s
  bool dsaSlot = true;         // a DSA slot at 10 s
};

// Paints and lists the night into a record made from settings that set nothing but DivTime.
inline void ScoreNight(HRESPINFO h, const NightShape& n) {
  // The handle is used as the record's address, so that fields can be written directly further
  // down.
  RESPINFO& r = *reinterpret_cast<RESPINFO*>(h);
  BRKITSetInfo(h, RESPINFO_DIVTIME, 0, n.divTime);
  BRKITSetInfo(h, RESPINFO_PESENABLE, 0, 1);
  BRKITCreateRespBuffer(h, n.epochs);
  // divTime must lie between 1 and 1000, since pps is also a divisor below. At 200 ms it is 5, so
  // 600 s make 3000 points.
  const int32_t seconds = n.epochs * 20, pps = 1000 / n.divTime;
  const int64_t points = int64_t(seconds) * pps;
  const int16_t start[6] = {2026, 12, 17, 22, 15, 30};
  for (int i = 0; i < 6; ++i) BRKITSetInfo(h, RESPINFO_STARTTIME, i, start[i]);
  // A fixed seed makes each run build the same night. An added or removed draw shifts the values
  // drawn after it.
  uint32_t seed = 50;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto paint = [&](int family, int32_t count, int32_t minLength, uint16_t (*code)(uint32_t)) {
    plat::MovableLockGuard<uint16_t> p(r.codeBuffers[family]);
    for (int32_t i = 0; i < count; ++i) {
      // Forty events in 3000 points start 75 apart, plus 0 to 2 points of jitter. A respiration
      // event lasts 50 to 59 points, so a gap remains before the next one and they stay separate
      // entries.
      const int64_t at = points * i / count + next() % 3;
      const int64_t length = minLength + next() % (2 * pps);
      const uint16_t c = code(next());
      for (int64_t k = at; k < at + length && k < points; ++k) p.get()[k] = c;
    }
  };
  // The low part takes 1 to 3 and the bits from 12 up take 0 to 4, each from a different part of
  // the draw.
  paint(0, n.respEvents, 10 * pps, [](uint32_t v) { return uint16_t(RESPCLASS_APNEA | (1 + (v >> 8) % 3) | (v >> 20) % 5 << 12); });
  paint(1, n.arousals, 3 * pps, [](uint32_t) { return uint16_t(AROUSALCODE_AROUSAL); });
  paint(2, n.plms, pps, [](uint32_t v) { return uint16_t((v >> 8) % 2 ? PLMSIDE_LEFT : PLMSIDE_RIGHT); });
  paint(3, n.pesEvents, 5 * pps, [](uint32_t) { return uint16_t(PESCODE_PLAIN); });
  BRKITSetInfo(h, RESPINFO_APNEATIME, 0, 10);
  // The codes must be painted before the Calculate calls, and those must run before the loops
  // below, which rewrite entries by index.
  BRKITCreateRespIndexData(h, 0);
  BRKITCreateArousalIndexData(h, 0);
  BRKITCreatePLMsIndexData(h, 0);
  BRKITCreatePesIndexData(h, 0);
  BRKITCalculateRespIndex(h, 0, -1, nullptr, 30, 40, 0, 0, 0, 0, 0);
  BRKITCalculateArousalIndex(h);
  BRKITCalculatePLMsIndex(h);
  BRKITCalculatePesIndex(h);
  // Every header word and every field of an entry travels: measures, extras and the position
  // seconds of the respiration list's head.
  for (int32_t i = 0; i < BRKITGetRespIndexCount(h); ++i) {
    int32_t s, d, e;
    const int32_t c = BRKITGetRespIndexData(h, i, &s, &d, &e);
    // Start and duration go back unchanged. The 3 above the low 16 bits is the stage stamp that
    // the word-by-word test expects.
    BRKITSetRespIndexData(h, i, c | (3 << 16), s, d, int32_t(next()));
  }
  for (int32_t i = 0; i < BRKITGetPLMsIndexCount(h); ++i) {
    int32_t s, d, e;
    const int32_t c = BRKITGetPLMsIndexData(h, i, &s, &d, &e);
    // The low half holds a number shared by four entries (entry 5 gets 2), the high half a value
    // from 0 to 899.
    BRKITSetPLMsIndexData(h, i, c, s, d, (i / 4 + 1) | int32_t(next() % 900) << 16);
  }
  for (int32_t i = 0; i < BRKITGetPesIndexCount(h); ++i) {
    int32_t s, d, a[9];
    float b[8];
    const int32_t c = BRKITGetPesIndexData(h, i, &s, &d, a, b);
    for (int k = 0; k < 9; ++k) a[k] = int32_t(next());
    // Replaces the random value with the event's middle: start 300 and duration 25 give 312.
    a[1] = s + d / 2;
    // The cast comes before the subtraction so that the result can be negative. Dividing by 7
    // gives fractions that rarely fit a float exactly, which suits a bit-for-bit comparison.
    for (int k = 0; k < 8; ++k) b[k] = float(int32_t(next() % 20000) - 10000) / 7.0f;
    BRKITSetPesIndexData(h, i, c, s, d, a, b);
  }
  {
    plat::MovableLockGuard<RespIndexListHead> head(r.lists[RESPLIST_RESP]);
    // Gives 100, 201, 302 up to 605, so a swapped word shows.
    for (int k = 0; k < 6; ++k) head.get()->positionSeconds[k] = 100 * (k + 1) + k;
  }
  BRKITCreateSaO2IndexData(h, 0, 30);
  for (int32_t i = 0; i < n.desaturations; ++i) {
    const int32_t nadir = seconds * i / std::max(n.desaturations, 1) + 3;
    BRKITSetSaO2Data(h, nadir + 8, nadir, 9600 - i, 9000 - 7 * i);
  }
  for (int f = 0; f < 3; ++f) {
    r.updateLevel[f] = f + 1;
    r.updateTime[f] = 1797000000 + 3600 * f;
  }
  r.hypoSaO2Down = 40;
  r.emgTrendSlot = 0;
  r.emgLevel = 12;
  BRKITSetInfo(h, RESPINFO_POSLEVELCOUNT, 0, 4);
  const char* labels[] = {"Supine", "Right", "Prone", "Left"};
  // Four levels are in use but eight are filled, because the round trip compares the whole arrays.
  // Level 3 spans 350 to 380.
  for (int k = 0; k < 8; ++k) {
    BRKITSetInfo(h, RESPINFO_POSLEVELLOW, k, k * 100 + 50);
    BRKITSetInfo(h, RESPINFO_POSLEVELHIGH, k, k * 100 + 80);
    BRKITSetTextInfo(h, RESPTEXT_POSLABEL, k, k < 4 ? labels[k] : "");
  }
  // The last two bytes lie above 0x7F, so the title also tests text outside ASCII.
  BRKITSetTextInfo(h, RESPTEXT_TRENDTITLE, 0, "Night trend \x93\xfa");

  // The trend slots: int16 kinds at 1 s, then a DSA slot at 10 s.
  const int16_t kinds[] = {RESPTRACE_SAO2, RESPTRACE_POSITION, RESPTRACE_HR, RESPTRACE_BIOSIGNAL, RESPTRACE_CPAP,
                           RESPTRACE_RESPCORRELATE};
  int32_t slots = 0;
  for (int32_t k = 0; k < n.int16Slots; ++k, ++slots) {
    BRKITSetTrendInfo(h, RESPTREND_MODE, slots, 0, kinds[k % 6]);
    BRKITSetTrendInfo(h, RESPTREND_DIVTIME, slots, 0, 1000);
    BRKITSetTrendInfo(h, RESPTREND_CHANNEL, slots, 0, k);
    BRKITSetTrendInfo(h, RESPTREND_WAVERATE, slots, 0, 100);
    BRKITSetTrendInfo(h, RESPTREND_MINSCALE, slots, 0, -k);
    BRKITSetTrendInfo(h, RESPTREND_MAXSCALE, slots, 0, 100 + k);
    BRKITSetTrendTextInfo(h, RESPTRENDTEXT_LABEL, slots, 0, ("Trace " + std::to_string(k)).c_str());
    BRKITSetTrendTextInfo(h, RESPTRENDTEXT_SELLABEL, slots, 0, "Ch");
  }
  // The DSA slot follows the int16 slots: index 3 by default, making four in use.
  const int32_t dsa = slots;
  if (n.dsaSlot) {
    BRKITSetTrendInfo(h, RESPTREND_MODE, dsa, 0, RESPTRACE_DSA);
    BRKITSetTrendInfo(h, RESPTREND_DIVTIME, dsa, 0, 10000);
    BRKITSetTrendInfo(h, RESPTREND_CHANNEL, dsa, 0, 7);
    BRKITSetTrendInfo(h, RESPTREND_WAVERATE, dsa, 0, 256);
    BRKITSetTrendInfo(h, RESPTREND_FFTPOINT, dsa, 0, 512);
    BRKITSetTrendTextInfo(h, RESPTRENDTEXT_LABEL, dsa, 0, "DSA C3");
    ++slots;
  }
  BRKITSetTrendInfo(h, RESPTREND_SLOTCOUNT, 0, 0, slots);
  BRKITCreateTrendBuffer(h, seconds);
  for (int32_t k = 0; k < slots; ++k) {
    RespTrendSlot& s = r.slots[k];
    if (!s.data) continue;
    plat::MovableLockGuard<unsigned char> data(s.data);
    if (s.mode == RESPTRACE_DSA) {
      // One point per 10 s, each of 64 floats (256 bytes): 600 s give 60 points.
      s.pointsInUse = seconds / 10;
      auto* v = reinterpret_cast<float*>(data.get());
      for (int64_t i = 0; i < int64_t(s.pointsInUse) * 64; ++i) v[i] = float(i % 97) * 0.25f + float(k);
    } else {
      s.pointsInUse = seconds - 7;  // an odd count: the stored block rounds up past it
      auto* v = reinterpret_cast<int16_t*>(data.get());
      // The remainder keeps values between -15000 and 14999, within int16, and k shifts the
      // pattern so that slots differ.
      for (int32_t i = 0; i < s.pointsInUse; ++i) v[i] = int16_t((i * 37 + k * 1000) % 30000 - 15000);
    }
  }
}

}  // namespace breathkit_files

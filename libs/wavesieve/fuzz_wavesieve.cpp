// Any settings a caller can store, designed and run through every kernel: no overrun and
// nothing undefined (conversions of runaway values included).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wavesieve.h"
#include "platform/fuzzing/input.h"

using fuzzing::Input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  // Two elements are allocated, and SetInfo limits the channel count drawn next to them. If that
  // count comes out as 0, the filter calls answer 0 without running.
  FilterInfoHandle h = WAVESIEVECreateInfo(2);
  WAVESIEVESetInfo(h, WSI_CHANNELS, 0, in.Next());
  // The switch must be on before the loop below, because SetInfo accepts extra-notch items without
  // storing them while it is 0.
  WAVESIEVESetInfo(h, WSI_EXTNOTCH, 0, 1);
  const int items[] = {10, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 50, 51, 52, 53};
  for (int item : items) WAVESIEVESetInfo(h, item, 0, in.Next());
  // The design has to follow the settings, since storing them does not compute any coefficients.
  WAVESIEVECalculateElement(h);
  // The one value sw serves as on/off switch, LFF mode and Multi section mask.
  const int32_t sw = in.Next(), divisor = in.Next(), offset = in.Next();
  // The outputs are sized for the widest stride used: 9 rounds to 8 bytes, so the last of 64
  // samples starts at byte 504 of the 512 in o16.
  std::vector<int16_t> s16(64), o16(64 * 4);
  std::vector<int32_t> s32(64 * 2), o32(64 * 2);
  std::vector<float> f32(64 * 2), of(64 * 2);
  for (int i = 0; i < 64; ++i) {
    s16[i] = int16_t(in.Next());
    s32[i] = s32[i + 64] = in.Next();
    f32[i] = f32[i + 64] = float(s16[i]);
  }
  const int n = 64;
  // Charges the states first, so the filters below do not start from rest. States also carry over
  // from one call to the next.
  WAVESIEVERepeatElementChData(h, 0, s32[0], n);
  using S = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int16_t*, int16_t*, int32_t);
  for (S f : {WAVESIEVEHFFShortData, WAVESIEVELFFShortData, WAVESIEVENotchShortData, WAVESIEVEBandPassShortData,
              WAVESIEVERapidShortData})
    f(h, sw, 0, s16.data(), o16.data(), n);
  using F = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const float*, float*, int32_t);
  for (F f : {WAVESIEVEHFFFloatData, WAVESIEVELFFFloatData, WAVESIEVENotchFloatData, WAVESIEVEBandPassFloatData,
              WAVESIEVERapidFloatData})
    f(h, sw, 0, f32.data(), of.data(), n);
  using L = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int32_t*, int32_t*, int32_t, int32_t, int32_t);
  for (L f : {WAVESIEVEHFFLongData, WAVESIEVELFFLongData, WAVESIEVENotchLongData, WAVESIEVEBandPassLongData,
              WAVESIEVERapidLongData, WAVESIEVEMultiLongData})
    f(h, sw, 0, s32.data(), o32.data(), n, 7, 6);  // strides 4
  using LS = int32_t(WINAPI*)(FilterInfoHandle, int32_t, int32_t, const int32_t*, int16_t*, int32_t, int32_t, int32_t);
  for (LS f : {WAVESIEVEHFFLongShortData, WAVESIEVELFFLongShortData, WAVESIEVENotchLongShortData,
               WAVESIEVEBandPassLongShortData, WAVESIEVERapidLongShortData})
    f(h, sw, 0, s32.data(), o16.data(), n, divisor, offset);
  // The strides 3 and 9 round to 2 and 8 bytes: packed input, and every fourth slot of the output.
  WAVESIEVERapidShortDataEx(h, sw, 0, s16.data(), o16.data(), n, 3, 9);
  WAVESIEVEMultiShortData(h, sw, 0, s16.data(), o16.data(), n, 3);
  WAVESIEVEMultiFloatData(h, sw, 0, f32.data(), of.data(), n, 7);
  WAVESIEVEMultiLongDataEx(h, sw, 0, s32.data(), o32.data(), n, 4, 7, offset);
  WAVESIEVEMultiLongShortData(h, sw, 0, s32.data(), o16.data(), n, 4, 5, divisor, offset);
  int32_t lo, hi;
  WAVESIEVEGetMinMaxShortData(h, s16.data(), n, &lo, &hi);
  float flo, fhi;
  // Scans filter output rather than input, so extreme results of the float filters reach the
  // comparisons too.
  WAVESIEVEGetMinMaxFloatData(h, of.data(), n, &flo, &fhi);
  WAVESIEVEDeleteInfo(h);
  return 0;
}

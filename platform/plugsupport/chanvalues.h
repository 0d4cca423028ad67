// The values of one channel that the viewer sends with its channel table (OPTI_CHSHOW ...
// OPTI_CHRATE): shown, signal type, rate, the two calibration values, the two offsets and the
// display sensitivity. Each plug-in keeps them in a channel record of its own names; the record
// names its places once (ChannelFields, or ScaleFields for a record with the six scale values
// only), and the value messages and the copies between records go through these helpers.
// Portable: the engines and the runners use the copies too.
#pragma once
#include <cstdint>
#include <type_traits>

#include "plugin.h"

namespace plugsupport {

// The places of the six scale values (rate, calibrations, offsets, sensitivity) in a record.
template <auto Rate, auto CalEU, auto CalVU, auto OffsetCal, auto OffsetAD, auto Sensitivity>
struct ScaleFields {
  static constexpr auto rate = Rate, calEU = CalEU, calVU = CalVU;
  static constexpr auto offsetCal = OffsetCal, offsetAD = OffsetAD, sensitivity = Sensitivity;
};

// The places of all eight values: shown and signal type, then the scale.
template <auto Shown, auto SignalType, class Scale>
struct ChannelFields : Scale {
  static constexpr auto shown = Shown, signalType = SignalType;
};

namespace chanvalues_detail {
template <class C, class Place>
void Put(C& c, Place place, int32_t v) {
  c.*place = static_cast<std::remove_reference_t<decltype(c.*place)>>(v);
}
}  // namespace chanvalues_detail

// OPTI_CHSHOW ... OPTI_CHRATE into channel c (nothing when c is null). False for any other item.
template <class F, class C>
bool SetChannelValue(C* c, int32_t item, int32_t v) {
  using chanvalues_detail::Put;
  switch (item) {
    case OPTI_CHSHOW: if (c) Put(*c, F::shown, v); return true;
    case OPTI_CHCALEU: if (c) Put(*c, F::calEU, v); return true;
    case OPTI_CHCALVU: if (c) Put(*c, F::calVU, v); return true;
    case OPTI_CHSENS: if (c) Put(*c, F::sensitivity, v); return true;
    case OPTI_CHOFFSETCAL: if (c) Put(*c, F::offsetCal, v); return true;
    case OPTI_CHOFFSETAD: if (c) Put(*c, F::offsetAD, v); return true;
    case OPTI_CHTYPE: if (c) Put(*c, F::signalType, v); return true;
    case OPTI_CHRATE: if (c) Put(*c, F::rate, v); return true;
  }
  return false;
}

// The value of OPTI_CHSHOW ... OPTI_CHRATE of channel c; 0 when c is null or for any other item.
template <class F, class C>
int32_t ChannelValue(const C* c, int32_t item) {
  if (!c) return 0;
  switch (item) {
    case OPTI_CHSHOW: return c->*F::shown;
    case OPTI_CHCALEU: return c->*F::calEU;
    case OPTI_CHCALVU: return c->*F::calVU;
    case OPTI_CHSENS: return c->*F::sensitivity;
    case OPTI_CHOFFSETCAL: return c->*F::offsetCal;
    case OPTI_CHOFFSETAD: return c->*F::offsetAD;
    case OPTI_CHTYPE: return c->*F::signalType;
    case OPTI_CHRATE: return c->*F::rate;
  }
  return 0;
}

// The six scale values from record s (places SF) into record d (places DF).
template <class DF, class SF, class D, class S>
void CopyChannelScale(D& d, const S& s) {
  using chanvalues_detail::Put;
  Put(d, DF::rate, s.*SF::rate);
  Put(d, DF::calEU, s.*SF::calEU);
  Put(d, DF::calVU, s.*SF::calVU);
  Put(d, DF::offsetCal, s.*SF::offsetCal);
  Put(d, DF::offsetAD, s.*SF::offsetAD);
  Put(d, DF::sensitivity, s.*SF::sensitivity);
}

// All eight values from s into d.
template <class DF, class SF, class D, class S>
void CopyChannelValues(D& d, const S& s) {
  chanvalues_detail::Put(d, DF::shown, s.*SF::shown);
  chanvalues_detail::Put(d, DF::signalType, s.*SF::signalType);
  CopyChannelScale<DF, SF>(d, s);
}

}  // namespace plugsupport

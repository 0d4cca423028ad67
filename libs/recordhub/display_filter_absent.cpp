// Builds without the signal filter library's design: no display filter is designed, so every
// channel's filters stay off and pages are shown with polarity and clipping only.
#include "hub.h"
#include "paging.h"

namespace recordhub {

void SetupDisplayFilter(Info& info, int record) {
  Channel& ch = info.channels[record];
  if (ch.rate == 0) return;
  DisplayFilter& f = ch.filter;
  f.highPassOn = f.lowPassOn = f.notchOn = 0;
  f.a = 0.0;
  f.g = f.b0 = f.k0 = 1.0;
  f.a1 = f.a2 = f.b1 = f.b2 = f.c1 = f.c2 = f.k1 = f.k2 = 0.0;
}

}  // namespace recordhub

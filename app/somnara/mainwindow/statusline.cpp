#include "app/somnara/mainwindow/statusline.h"

#include <cstdio>

#include "platform/mbcs.h"
#include "platform/seams.h"

namespace somnara {

StatusEffect StatusLine::Show(int16_t kind, const char* text) {
  StatusEffect e{-1, false, 0, false, false, false};
  switch (kind) {
    case kStatusClock: e.part = 0; break;
    case kStatusOpenMode: e.part = 1; break;
    case kStatusNote:
    case kStatusError:
      plat::CopyText932(text_, sizeof text_, text ? text : "");
      colour_ = kind == kStatusNote ? kNoteColour : kErrorColour;
      e.field = true;
      e.colour = colour_;
      e.killClear = true;
      pending_ = kind == kStatusError;
      if (pending_) {
        e.beep = true;
        e.startClear = true;
        shownAt_ = plat::TickCount();
      }
      break;
    default: break;
  }
  return e;
}

bool StatusLine::ClearDue() const {
  // Unsigned difference: right across the tick count's wrap at 2^32.
  return pending_ && plat::TickCount() - shownAt_ >= kErrorClearMs;
}

std::tm* WideLocalTime(const uint32_t* t) {
  if (!t) return nullptr;
  uint32_t v = *t;
  int years = 0;
  if (v >= 4133980800u) {  // 2101-01-01
    v -= 1262217600u;      // 14609 days, 40 years
    years = 40;
  }
  if (v >= 4102444800u) {  // 2100-01-01
    v -= 189302400u;       // 2191 days, 6 years
    years += 6;
  }
  if (v >= 2145916800u) {  // 2038-01-01
    const uint32_t cycles = (v - 1262304000u) / 883612800u;  // 28-year cycles since 2010
    v -= cycles * 883612800u;
    years += 28 * static_cast<int>(cycles);
  }
  const std::time_t local = static_cast<std::time_t>(v);
  std::tm* tm = std::localtime(&local);
  if (!tm) return nullptr;
  tm->tm_year += years;
  return tm;
}

bool ClockText(uint32_t seconds, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  const std::tm* tm = WideLocalTime(&seconds);
  if (!tm) return false;
  std::snprintf(out, size, "%02i:%02i:%02i", tm->tm_hour, tm->tm_min, tm->tm_sec);
  return true;
}

}  // namespace somnara

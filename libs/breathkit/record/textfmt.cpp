#include "textfmt.h"

#include "platform/mbcs.h"

namespace breathkit::fmt {

constexpr plat::fmt::Ties kTies = plat::fmt::Ties::ToEven;

std::string Fixed(double v, int places) { return plat::fmt::Fixed(kTies, v, places); }

std::string Format(const char* format, std::initializer_list<Arg> args) {
  return plat::fmt::Format(kTies, format, args);
}

size_t FormatInto(char* out, size_t cap, const char* format, std::initializer_list<Arg> args) {
  if (!out || cap == 0) return 0;
  const std::string text = plat::fmt::Format(kTies, format, args);
  return plat::CopyText932(out, cap, text.c_str());
}

}  // namespace breathkit::fmt

// A layout key's text as a settings file could hold it, mapped into page rectangles of any
// size: the numbers read are 0-4 and every place lies inside its page rectangle.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/inkpress/inklayout.h"
#include "platform/fuzzing/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Input in{data, size < 16 ? size : 16};
  ink::Rect page{in.Next(), in.Next(), in.Next(), in.Next()};
  if (page.right < page.left || page.bottom < page.top) page = ink::Rect{page.left, page.top, page.left, page.top};
  const std::string text(reinterpret_cast<const char*>(data) + (size < 16 ? size : 16), size < 16 ? 0 : size - 16);
  int32_t numbers[4];
  const int16_t count = ink::ParseLayoutNumbers(text.c_str(), numbers);
  if (count < 0 || count > 4) std::abort();
  const ink::Rect r = ink::MapLayoutNumbers(numbers, count, page);
  if (r.left < page.left || r.right > page.right || r.top < page.top || r.bottom > page.bottom) std::abort();
  if (r.left > r.right || r.top > r.bottom) std::abort();
  return 0;
}

// A filter bank for the engines' tests: it records every setting and every pass, and passes the
// samples through unchanged.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "libs/wavesieve/bank.h"

namespace wavesieve_test {

class SpyFilterBank : public wavesieve::FilterBank {
 public:
  struct Filter {
    int32_t elements;
    std::map<std::tuple<int32_t, int32_t>, int32_t> settings;  // (item, element) -> value
    int designs = 0, clears = 0;
  };
  // Owns every filter made. Holding pointers keeps each handle valid when the vector grows, and
  // entries stay after Delete, so a test can still inspect a deleted filter.
  std::vector<std::unique_ptr<Filter>> made;
  std::vector<std::string> passes;  // "L1", "H1", "B2" ... in call order
  int deleted = 0;
  bool failCreate = false;

  wavesieve::FilterHandle Create(int32_t elements) override {
    // A refused creation leaves no entry in made.
    if (failCreate) return nullptr;
    made.push_back(std::make_unique<Filter>(Filter{elements, {}}));
    return made.back().get();
  }
  void Delete(wavesieve::FilterHandle) override { ++deleted; }
  int32_t Set(wavesieve::FilterHandle f, int32_t item, int32_t element, int32_t value) override {
    // Setting the same item and element again overwrites the earlier value, so only the last one
    // can be read back.
    static_cast<Filter*>(f)->settings[{item, element}] = value;
    return 1;
  }
  // Returns the running count, 1 on the first call, so the result is nonzero like that of Set.
  int32_t Design(wavesieve::FilterHandle f) override { return ++static_cast<Filter*>(f)->designs; }
  int32_t ClearStates(wavesieve::FilterHandle f) override { return ++static_cast<Filter*>(f)->clears; }
  int32_t LowCut(wavesieve::FilterHandle, int32_t e, const int16_t* in, int16_t* out, int32_t n) override {
    return Pass("L", e, in, out, n);
  }
  int32_t HighCut(wavesieve::FilterHandle, int32_t e, const int16_t* in, int16_t* out, int32_t n) override {
    return Pass("H", e, in, out, n);
  }
  int32_t BandPass(wavesieve::FilterHandle, int32_t e, const int16_t* in, int16_t* out, int32_t n) override {
    return Pass("B", e, in, out, n);
  }
  // Gives -1 for a pair that was never set, which looks the same as a stored -1.
  static int32_t Get(wavesieve::FilterHandle f, int32_t item, int32_t element) {
    const auto& s = static_cast<Filter*>(f)->settings;
    auto it = s.find({item, element});
    return it == s.end() ? -1 : it->second;
  }

 private:
  // The handle is not recorded, so passes of different filters share one list: LowCut on element 1
  // adds "L1" whichever filter ran it. A pass with n of 0 is still recorded.
  int32_t Pass(const char* kind, int32_t e, const int16_t* in, int16_t* out, int32_t n) {
    passes.push_back(kind + std::to_string(e));
    // In-place calls need no copy; std::copy requires that out does not start inside the input
    // range.
    if (in != out) std::copy(in, in + n, out);
    return 1;
  }
};

}  // namespace wavesieve_test

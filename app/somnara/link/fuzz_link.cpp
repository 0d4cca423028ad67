// Any sequence of link messages an outside application can send, with any recording layout and
// delay, and the page and cursor tellings between them: no overrun, no division by zero, nothing
// undefined.
#include <cstddef>
#include <cstdint>

#include "app/somnara/link/link.h"
#include "platform/fuzzing/input.h"

using fuzzing::Input;

namespace {

class NullPort : public somnara::LinkPort {
 public:
  explicit NullPort(Input* in) : in_(in) {}
  bool WindowAlive(uintptr_t w) override { return w != 0 && (in_->Next() & 7) != 0; }
  void Post(uintptr_t, uint32_t, uint32_t, int32_t) override {}
  bool Send(uintptr_t, uint32_t, uint32_t, int32_t) override { return true; }
  bool JumpAndFeed(int32_t) override { return (in_->Next() & 1) != 0; }
  void BroadcastPosition(int32_t) override {}
  void PlaceCursor(int32_t) override {}
  void PostPageCommand(int) override {}

 private:
  Input* in_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace somnara;
  Input in{data, size};
  LinkTable t{};
  LinkView v{};
  v.on = (in.Next() & 3) != 0;
  v.delayMs = in.Next();
  v.open = (in.Next() & 3) != 0;
  v.startOfDay = in.Next();
  v.rate = in.Next();
  v.totalSeconds = in.Next();
  v.pageSeconds = in.Next();
  v.pageStartPoint = in.Next();
  v.path = "Z:\\night\x83\x5C.DAT";
  bool turn = false;
  NullPort port(&in);
  for (int step = 0; step < 64 && in.n > 0; ++step) {
    const int32_t kind = in.Next();
    const uint32_t msg = 1824 + static_cast<uint32_t>(kind & 15);
    const uintptr_t wp = static_cast<uint32_t>(in.Next());
    const intptr_t lp = in.Next();
    if ((kind >> 8) % 5 == 0) LinkTellPage(t, v, port, static_cast<int32_t>(lp));
    else if ((kind >> 8) % 5 == 1) LinkTellCursor(t, v, port, lp);
    else LinkMessage(t, v, turn, port, msg, wp, lp);
  }
  return 0;
}

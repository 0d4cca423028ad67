// For tests of saves: the file steps of the fault seam (creations, writes, flushes and
// replaces, counted together) failed one at a time.
#pragma once
#include "platform/seams.h"

namespace plat {

// Fails the nth file step after its making, and no other, while it lives.
class FailNthFileStep {
 public:
  explicit FailNthFileStep(int nth) {
    State() = Count{nth, 0};
    SetFileFaultSource(&Step);
  }
  ~FailNthFileStep() { SetFileFaultSource(nullptr); }
  FailNthFileStep(const FailNthFileStep&) = delete;
  FailNthFileStep& operator=(const FailNthFileStep&) = delete;

  // True once the nth step has come (and failed).
  bool fired() const { return State().seen >= State().nth; }

 private:
  struct Count {
    int nth, seen;
  };
  static Count& State() {
    static Count count{0, 0};
    return count;
  }
  static bool Step(FileStep) { return ++State().seen == State().nth; }
};

// Runs save() with its first file step failed, then its second, and so on, handing each
// failed run's answer to failed(n, answer), until a run ends before its nth step: that run
// failed nothing, and its answer is returned. steps (when given) receives that count.
template <class Save, class Failed>
bool WithEachFileStepFailed(Save save, Failed failed, int* steps = nullptr) {
  for (int n = 1;; ++n) {
    FailNthFileStep fail(n);
    bool answer = save();
    if (!fail.fired()) {
      if (steps) *steps = n - 1;
      return answer;
    }
    failed(n, answer);
  }
}

}  // namespace plat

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

// A full disk from the nth file step on: every later creation, write and flush fails, while
// renames (which need no space) still succeed.
class DiskFullFromStep {
 public:
  explicit DiskFullFromStep(int nth) {
    State() = Count{nth, 0, 0};
    SetFileFaultSource(&Step);
  }
  ~DiskFullFromStep() { SetFileFaultSource(nullptr); }
  DiskFullFromStep(const DiskFullFromStep&) = delete;
  DiskFullFromStep& operator=(const DiskFullFromStep&) = delete;

  // True once a step has failed.
  bool fired() const { return State().failed > 0; }

 private:
  struct Count {
    int nth, seen, failed;
  };
  static Count& State() {
    static Count count{0, 0, 0};
    return count;
  }
  static bool Step(FileStep step) {
    const bool fails = ++State().seen >= State().nth && step != FileStep::Replace;
    State().failed += fails;
    return fails;
  }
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

namespace plat {

// As WithEachFileStepFailed, with the disk full from the first step on, then from the second,
// and so on.
template <class Save, class Failed>
bool WithDiskFullFromEachStep(Save save, Failed failed, int* steps = nullptr) {
  for (int n = 1;; ++n) {
    DiskFullFromStep full(n);
    bool answer = save();
    if (!full.fired()) {
      if (steps) *steps = n - 1;
      return answer;
    }
    failed(n, answer);
  }
}

}  // namespace plat

// Builds of a routine for newer x86-64 processors, chosen at run time: what the processor
// runs, and the switch between the build for every processor and the newer one.
#pragma once

namespace plat {

// The newer instructions the processor runs; none off x86-64.
struct ProcessorFeatures {
  bool avx2, fma;
};
inline ProcessorFeatures ProcessorRuns() {
#if defined(__x86_64__) || defined(_M_X64)
  __builtin_cpu_init();
  return {__builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("fma") != 0};
#else
  return {false, false};
#endif
}
inline bool ProcessorHasAvx2() { return ProcessorRuns().avx2; }

// On from the start where Runs() says the processor runs the newer build; a test may turn it
// off (to hold the newer build to the other) and on again, but never on where it cannot run.
// Routine names the routine whose builds it chooses: one switch each, whatever they need.
template <class Routine, bool (*Runs)()>
class ProcessorChoice {
 public:
  static bool On() { return Flag(); }
  static void Use(bool on) { Flag() = on && Runs(); }

 private:
  static bool& Flag() {
    static bool on = Runs();
    return on;
  }
};

}  // namespace plat

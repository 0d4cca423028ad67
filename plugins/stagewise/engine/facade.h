// The stager's engine as its two users drive it, the plug-in window and the command-line
// runner: configure the slots for a recording, begin a run, analyse (and during a run store)
// each fed page, end the run with its judgement and, when the user takes the offer, run the
// second pass with the levels learned from the night.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/autolevel.h"
#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/easysetting.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

class StageEngine {
 public:
  // The record, the libraries and the host are borrowed for the engine's life.
  StageEngine(AUTOSTAGEINFO& info, const AnalysisLibraries& libs, RunHost& host)
      : info_(info), libs_(libs), host_(host) {}

  // The judgement defaults of the type (0 normal, else the easy-setting type), the slots bound
  // to the recording's channels and their filters and FFT objects.
  void Configure(int32_t judgeType);
  // Starts a run at startSeconds from the recording's start: the epoch store, the trend
  // buffers (not while the easy setting measures) and the EMG reference begin anew. False,
  // with no run, when the store cannot be made.
  bool BeginRun(int32_t startSeconds);
  // The page just fed (the channels' pages, the current position): analysed and scored, and
  // stored while a run goes on.
  void AnalysePage();
  // The run ends: the night is judged, the status line told, and the second pass may be
  // asked for (the host then calls BeginSecondPass).
  void EndRun();
  // The second pass with the applied levels, from the first run's start; false when the
  // store cannot be made.
  bool BeginSecondPass();

  // The easy setting's measurement ("Auto Setting Start"): a run from startSeconds with the
  // measurement flag, without trends; each analysed page counts as a measured epoch until
  // AutoSetupEpoch are measured (EasyMeasured), then EndEasyMeasurement ends the run without
  // the night's judgement and answers what was measured, its suggested classes in
  // AutoSetEEGLevel, AutoSetEMGLevel and AutoSetEOGLevel.
  bool BeginEasyMeasurement(int32_t startSeconds);
  bool EasyMeasured() const { return info_.easyMeasuring && info_.epochsMeasured >= info_.AutoSetupEpoch; }
  EasyMeasurement EndEasyMeasurement();

  bool Running() const { return info_.runState == 1; }

 private:
  bool StartStore(bool trends);
  void StartRun();

  AUTOSTAGEINFO& info_;
  AnalysisLibraries libs_;
  RunHost& host_;
};

}  // namespace stagewise

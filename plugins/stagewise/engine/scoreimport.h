// Stage scores from a text file into the hypnogram's pre-stages, over the shared score text
// readers. The stager's import format is the shared one without its extras: every line of the
// file is one epoch (no line step) and carries no topic marks. The file choice and the format
// dialog belong to the plug-in window; this is what they run.
#pragma once
#include <cstdint>

#include "libs/scoreload/scoreload.h"
#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// The import's state while the plug-in window lives: the chosen format (0-15), its start epoch
// (0-1000) and, from the file choice to FreeStageScoreImport, the open file and its head.
struct StageScoreImport {
  int16_t formatIndex = 0;
  scoreload::ScoreImport run;
};

// Section FILETYPE<index + 1> of SCORELOAD.INF as the stager reads it: the shared format with
// EpochStep and the topic columns ignored. False (and the defaults) for an index outside 0-15.
bool StageScoreLoadReadFormat(const AUTOSTAGEINFO& info, StageScoreImport& im, int32_t index);
// The title of a format into out (scoreload::kTitleSize); its length.
int32_t StageScoreLoadReadFormatTitle(const AUTOSTAGEINFO& info, int32_t index, char* out);
// "読み出し": the stager's keys of the current format, in their order, in one save; the keys
// that only the manual scoring plug-in uses (EpochStep, TopocLineBias1-4, Topic1-4) keep their
// values. False when the save failed (the file then stays as it was).
bool StageScoreLoadWriteFormat(const AUTOSTAGEINFO& info, const StageScoreImport& im);

// The chosen file: the format index is stored, the path becomes the last import path, and the
// file's head is read. True when the file opened (a file that does not open leaves no head:
// the parse then places only the start epochs).
bool OpenStageScoreFile(AUTOSTAGEINFO& info, StageScoreImport& im, int32_t index, const char* path);

// The whole file into the hypnogram's pre-stages, through NSLEEPCHARTSetPreStageInfo with topic
// bits 0. The count becomes the recording's epoch count, and from 11 epochs on the pre-stages
// are marked present (Determinate is offered). Answers the count.
int32_t ParseStageScoreFile(AUTOSTAGEINFO& info, StageScoreImport& im, Hypno& chart);

// Closes the file and frees the head, after every import attempt.
void FreeStageScoreImport(StageScoreImport& im);

}  // namespace stagewise

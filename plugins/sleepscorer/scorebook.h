// The scores of the open recording, as the hypnogram plug-in keeps them: one or sixteen
// numbered score slots, each a SLEEPCHART record and a hypno data file beside the recording
// (.HYP for slot 1, .HYP2 to .HYP16). Portable: the window side hands in the host's requests.
#pragma once
#include <cstdint>

#include "sleepchart.h"

namespace sleepscorer {

constexpr int kSlots = 16;
constexpr int kPathSize = 260;

// Open states of the current score (and of each slot).
constexpr int16_t kScoreNone = 0, kScoreCreated = 1, kScoreOpened = 2;

// How the book reaches the viewer: each call sends one request code and returns after the
// viewer's answers (OPTM_SETVALUE ...) have arrived.
struct ScoreHost {
  void* context;
  void (*send)(void* context, int code);
};

struct ScoreBook {
  int16_t multiScore;           // sixteen slots instead of one
  int16_t writeProtect;         // the viewer runs as a reader: no file is ever written
  int16_t openState;            // kScore*
  int16_t readOnly;             // the current record's HYPINFO_READONLY
  int16_t initScoreType, scoreType;
  int16_t standardFlags[4];     // multi-score mode: settings file of scoring standard t exists
  int32_t slotStates[kSlots];
  HHYPINFO slots[kSlots];
  int16_t current;              // 0-15
  int16_t tempScore;
  int16_t writeMaskOff, nonScoreSpt;
  int32_t epochTime;            // seconds
  int32_t recStart[6];
  int32_t epochOffset;          // samples from the recording start to epoch 0
  int32_t rate, totalPoints;
  int32_t lastEpoch;
  int16_t lastStage;
  char basePath[kPathSize];
  char standardPaths[4][kPathSize];  // NHYPVIEW.INF, NHYPVIEW2.INF ... (multi-score mode)
};

HHYPINFO CurrentRecord(const ScoreBook& b);

// The recording path without its extension (cut only after the last separator); false for a
// path of 3 characters or less, without an extension, or too long.
bool ScoreBasePath(const char* recording, char* out);
// The file of slot n (1-16) beside the recording; false when it does not fit.
bool ScoreSlotPath(const char* base, int n, char* out);
// Epochs of the recording: every epoch that begins inside it, a part epoch at the end counted as
// one (28,800 s of 20-s epochs are 1,440); 0 when a divisor is not positive.
int32_t RecordEpochs(int32_t totalPoints, int32_t rate, int32_t epochTime);
// The stage of keypad action n, 0 for an action outside the map.
int32_t KeyStage(int n);

int32_t ScoreExists(const ScoreBook& b, int slot);
// 0 nothing, 1 created, 2 opened. A file that is there but cannot be opened is never replaced
// by a fresh score: creating happens only where no file is.
int32_t OpenScore(ScoreBook& b, bool create, int slot, int32_t epochs);
void OpenRecording(ScoreBook& b, int32_t epochs, const char* path, const ScoreHost& host);
void CloseRecording(ScoreBook& b);
// 0 written and reopened, -1 refused or not written (the score then stays in memory).
int32_t SaveResult(ScoreBook& b, int kind, const char* path, const ScoreHost& host);

// Key scoring at the current epoch: true when a stage was written (the caller then posts
// 611 and 502).
bool ScoreKey(ScoreBook& b, int kind, int n);
// With the automatic update on, writes the current score and reads it back. False when the
// write failed: the score then stays in memory as it was, and the caller tells the user.
bool AutoUpdateScore(ScoreBook& b, bool autoUpdate, int32_t epoch);
// The short stage name of an epoch of the current score; 1 when one was written.
int32_t EpochLabel(const ScoreBook& b, int32_t epoch, char* out);

}  // namespace sleepscorer

// What the plug-in's dialogs decide, as plain functions on the score book: the setup dialog's
// working values, the new-score, select and compare dialogs' lists and outcomes, and the
// remembered paths of the file dialogs. The dialogs themselves only show these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/sleepscorer/hypnolog.h"
#include "plugins/sleepscorer/scorebook.h"

namespace sleepscorer {

// ---- setup dialog ----------------------------------------------------------------------

struct SetupValues {
  int32_t autoUpdateFile, autoPanelHide, lastChgEpoch, showUpdateMark, nonScoreSpt, initScoreType;
  int32_t alphaDelta;  // HYPINFO_MAXSTAGE 9
  int32_t topicCount;  // 0-2
  int32_t timeUnit;    // HYPINFO_REPORTTIMEMODE
  char topicLabel[4][16], topicShort[4][4];
};
constexpr int kTopicLabelTyped = 10, kTopicLabelKept = 15, kTopicShortTyped = 3;

// The working values: switches from the settings, topics and time unit from slot 1's record,
// the alpha-delta switch from the current record.
SetupValues SetupOpen(const ScoreBook& b, const ScorerSettings& s);
// OK: the switches into the settings and the book, the per-score values into every record.
void SetupApply(ScoreBook& b, ScorerSettings& s, const SetupValues& v);
// The standards offered as initial score type (multi-score mode only, in dialog order).
std::vector<int> OfferedStandards(const ScoreBook& b);

// ---- new-score dialog ------------------------------------------------------------------

struct Choice {
  std::string text;
  int32_t data;
};
// Epoch lengths of the list: 60 s only for the baby standards (types 2 and 3).
std::vector<Choice> EpochLengthChoices(int32_t scoreType);
// The total that the dialog shows, (seconds + 1) / epoch + 1, and the stage buffer that a new
// score gets, (seconds + 100) / epoch + 1. 0 when the rate or epoch length is not positive.
int32_t DialogTotalEpochs(int32_t totalPoints, int32_t rate, int32_t epochTime);
int32_t NewScoreEpochs(int32_t totalPoints, int32_t rate, int32_t epochTime);

struct NewScoreValues {
  int32_t epochTime, scoreType;
};
// Choosing a standard: AASM2007 (adult and baby) score 30-second epochs.
void ChooseScoreType(NewScoreValues& v, int32_t type);
// OK of the dialog: a new empty score in the current slot. False (nothing changed) without an
// open score or when the stage buffer cannot be made.
bool MakeNewScore(ScoreBook& b, const NewScoreValues& v);

// ---- select dialog ---------------------------------------------------------------------

// The text beside slot k (1-16).
std::string SlotText(const ScoreBook& b, int k);
// Buttons of the dialog for the chosen slot (0-15): select needs a score, new needs none.
bool SelectEnabled(const ScoreBook& b, int choice);
bool NewEnabled(const ScoreBook& b, int choice);

// How the select dialog ended and, for "new", what the new-score dialog did.
struct NewScoreAsk {
  void* context;
  // Shows the new-score dialog for the (already current) chosen slot: true when a score was
  // made; epochTime is the dialog's working epoch length, also when cancelled.
  bool (*ask)(void* context, int32_t* epochTime);
};
constexpr int kSelectChosen = 1, kSelectNew = 6;
// The switch itself: 0 when nothing changed (other end, same slot, no open score), else the
// new open state (1 made, 2 opened) or 0 when the chosen slot could not be opened.
// The current score is written to its file first, except under write protection or when its
// file is read-only.
int32_t SwitchScore(ScoreBook& b, int choice, int ended, const NewScoreAsk& ask, bool* switched);

// ---- compare dialog --------------------------------------------------------------------

// Slots (0-15) that hold a score, and of those the ones with first's scoring standard.
std::vector<int> CompareFirstSlots(const ScoreBook& b);
std::vector<int> CompareSecondSlots(const ScoreBook& b, int first);
// The list lines of a table text: split at carriage returns, line feeds dropped, ended at its
// length or a NUL.
std::vector<std::string> TableLines(const char* text, size_t length);

// ---- file dialogs ----------------------------------------------------------------------

constexpr uint32_t kShareAware = 0x4000, kPathMustExist = 0x800, kOverwritePrompt = 0x2;
constexpr size_t kRememberedMin = 7;  // a shorter remembered path counts as none

struct FileDialogStart {
  char folder[kSettingsPathSize];
  char file[kSettingsPathSize];
  uint32_t flags;
};
// From the remembered path: the folder is the path cut at its last separator and the file the
// path; a path shorter than 7 characters gives neither, and clearRemembered then empties the
// remembered path itself (the score import).
FileDialogStart PrepareFileDialog(char* remembered, uint32_t baseFlags, bool clearRemembered);
// A filter text with "|" between its parts as the dialog wants it (NUL-separated, ended by two
// NULs), at most 260 bytes. Answers the bytes used.
size_t FilterBytes(const char* text, char* out, size_t cap);

// ---- the format import -----------------------------------------------------------------

// The note that the viewer's status line shows after an import that skipped lines it could
// not place ("n lines skipped"); answers its length, 0 (and an empty text) when none was.
int32_t ImportSkippedText(int32_t skipped, char* out, size_t cap);

}  // namespace sleepscorer

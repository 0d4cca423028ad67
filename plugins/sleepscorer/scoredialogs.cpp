/*
 * Holds the logic behind the scorer's dialogs without any window code: it fills their values from
 * the score book and the slot records, and carries the user's choices back. Setup values go to the
 * settings, the book and the records together, so that the three agree. The new-score and select
 * parts change which score is current and what it contains, using OpenScore and the same epoch
 * arithmetic as the book. The compare and file parts only prepare lists and text. Slots count from
 * 0 here, except in SlotText.
 */
#include "plugins/sleepscorer/scoredialogs.h"

#include <cstdio>
#include <cstring>

#include "platform/mbcs.h"

namespace sleepscorer {

namespace {

int SlotCount(const ScoreBook& b) { return b.multiScore ? kSlots : 1; }

// Turns the 0-based slot into the 1-based file number: slot 4 is the .HYP5 file.
bool SlotFile(const ScoreBook& b, int slot, char* out) { return ScoreSlotPath(b.basePath, slot + 1, out); }

}  // namespace

// ---- setup dialog ----------------------------------------------------------------------

SetupValues SetupOpen(const ScoreBook& b, const ScorerSettings& s) {
  // Zeroed first, so that a missing record shows as empty fields.
  SetupValues v{};
  v.autoUpdateFile = s.autoUpdateFile, v.autoPanelHide = s.autoPanelHide, v.lastChgEpoch = s.lastChgEpoch;
  v.showUpdateMark = s.showUpdateMark, v.nonScoreSpt = s.nonScoreSpt, v.initScoreType = s.initScoreType;
  // Topics and time unit are read from the first slot only; SetupApply writes them to every slot,
  // which keeps one slot enough to read.
  if (HHYPINFO first = b.slots[0]) {
    v.topicCount = NSLEEPCHARTGetInfo(first, HYPINFO_TOPICENABLE, 0);
    v.timeUnit = NSLEEPCHARTGetInfo(first, HYPINFO_REPORTTIMEMODE, 0);
    for (int i = 0; i < 4; ++i) {
      NSLEEPCHARTGetTextInfo(first, HYPTEXT_TOPICLABEL, i, v.topicLabel[i]);
      NSLEEPCHARTGetTextInfo(first, HYPTEXT_TOPICSHORT, i, v.topicShort[i]);
    }
  }
  // The highest allowed stage carries this switch: SetupApply stores 9 with alpha-delta and 8
  // without.
  if (HHYPINFO h = CurrentRecord(b)) v.alphaDelta = NSLEEPCHARTGetInfo(h, HYPINFO_MAXSTAGE, 0) > 8 ? 1 : 0;
  return v;
}

void SetupApply(ScoreBook& b, ScorerSettings& s, const SetupValues& v) {
  s.autoUpdateFile = v.autoUpdateFile, s.autoPanelHide = v.autoPanelHide, s.lastChgEpoch = v.lastChgEpoch;
  s.showUpdateMark = v.showUpdateMark, s.nonScoreSpt = v.nonScoreSpt, s.initScoreType = v.initScoreType;
  b.nonScoreSpt = static_cast<int16_t>(v.nonScoreSpt);
  // Takes effect at the next OpenRecording; a score that is open keeps its standard.
  b.initScoreType = static_cast<int16_t>(v.initScoreType);
  // Slots without an open score are set as well, as long as they have a record.
  for (int i = 0; i < SlotCount(b); ++i) {
    HHYPINFO h = b.slots[i];
    if (!h) continue;
    NSLEEPCHARTSetInfo(h, HYPINFO_MAXSTAGE, 0, v.alphaDelta ? 9 : 8);
    NSLEEPCHARTSetInfo(h, HYPINFO_TOPICENABLE, 0, v.topicCount);
    NSLEEPCHARTSetInfo(h, HYPINFO_REPORTTIMEMODE, 0, v.timeUnit);
    NSLEEPCHARTSetInfo(h, HYPINFO_NONSCORESPT, 0, v.nonScoreSpt);
    for (int t = 0; t < 4; ++t) {
      NSLEEPCHARTSetTextInfo(h, HYPTEXT_TOPICLABEL, t, v.topicLabel[t]);
      NSLEEPCHARTSetTextInfo(h, HYPTEXT_TOPICSHORT, t, v.topicShort[t]);
    }
  }
}

// The list follows kStandardOrder, not the numbers, and leaves out standards without a settings
// file. A single-score book offers none.
std::vector<int> OfferedStandards(const ScoreBook& b) {
  std::vector<int> out;
  if (!b.multiScore) return out;
  for (int t : kStandardOrder)
    if (b.standardFlags[t]) out.push_back(t);
  return out;
}

// ---- new-score dialog ------------------------------------------------------------------

std::vector<Choice> EpochLengthChoices(int32_t scoreType) {
  std::vector<Choice> c = {{" 10 sec ", 10}, {" 20 sec ", 20}, {" 30 sec ", 30}};
  // 60-second epochs are offered for types 2 and 3 alone.
  if (scoreType == 2 || scoreType == 3) c.push_back({" 60 sec ", 60});
  return c;
}

// The dialog's total and a new score's epochs are the recording's own: the stage buffer keeps its
// spare slots beyond them, and no epoch of the score lies after the recording's end.
int32_t DialogTotalEpochs(int32_t totalPoints, int32_t rate, int32_t epochTime) {
  return RecordEpochs(totalPoints, rate, epochTime);
}

int32_t NewScoreEpochs(int32_t totalPoints, int32_t rate, int32_t epochTime) {
  return RecordEpochs(totalPoints, rate, epochTime);
}

// Types 1 and 2 put the length back to 30 s, so a length the user wants has to be chosen after the
// type. Other types leave it alone.
void ChooseScoreType(NewScoreValues& v, int32_t type) {
  v.scoreType = type;
  if (type == 1 || type == 2) v.epochTime = 30;
}

// Starts the current score over in memory. No file is written here; that happens at the next save,
// switch or close.
bool MakeNewScore(ScoreBook& b, const NewScoreValues& v) {
  HHYPINFO h = CurrentRecord(b);
  const int32_t n = NewScoreEpochs(b.totalPoints, b.rate, v.epochTime);
  char path[kPathSize];
  // Everything that can be checked beforehand is checked here, before the record is touched, so a
  // refusal leaves the score as it was.
  if (!h || b.openState == kScoreNone || n <= 0 || !SlotFile(b, b.current, path)) return false;
  const int type = b.multiScore && v.scoreType >= 0 && v.scoreType < kStandards ? v.scoreType : 0;
  // The standard's settings go in first, and the path, mode and epoch length chosen for this score
  // are then set on top of them.
  NSLEEPCHARTLoadBaseInfo(h, b.standardPaths[type]);
  NSLEEPCHARTSetTextInfo(h, HYPTEXT_DATAPATH, 0, path);
  NSLEEPCHARTSetInfo(h, HYPINFO_SCOREMODE, 0, v.scoreType);
  if (!NSLEEPCHARTCreateStageBuffer(h, n)) return false;
  NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  NSLEEPCHARTSetInfo(h, HYPINFO_MODIFIED, 0, 1);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, v.epochTime);
  NSLEEPCHARTSetInfo(h, HYPINFO_RECORDEPOCHS, 0, n);
  // The book follows the record, because later epoch counts are worked out from b.epochTime.
  b.epochTime = v.epochTime;
  b.epochOffset = NSLEEPCHARTGetInfo(h, HYPINFO_STARTOFFSET, 0);
  b.openState = kScoreCreated;
  return true;
}

// ---- select dialog ---------------------------------------------------------------------

std::string SlotText(const ScoreBook& b, int k) {
  // k counts from 1, the arrays from 0. An index out of range reads as a slot without data.
  HHYPINFO h = k >= 1 && k <= kSlots ? b.slots[k - 1] : nullptr;
  if (!h || b.slotStates[k - 1] == 0) return " No Data ";
  char text[64], name[32] = {};
  NSLEEPCHARTGetTextInfo(h, HYPTEXT_SCORESTANDARD, 0, name);
  std::snprintf(text, sizeof text, " Epoch %2i  %s", static_cast<int>(NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0)), name);
  return text;
}

bool SelectEnabled(const ScoreBook& b, int choice) { return choice >= 0 && choice < kSlots && b.slotStates[choice] != 0; }
// For a valid slot exactly one of the two buttons is enabled, as both test the same state.
bool NewEnabled(const ScoreBook& b, int choice) { return choice >= 0 && choice < kSlots && b.slotStates[choice] == 0; }

// A return of 0 can mean a refused switch or a new slot that failed to open; *switched tells the
// two apart. A refusal leaves the book untouched, but after a failed open the chosen slot stays
// current.
int32_t SwitchScore(ScoreBook& b, int choice, int ended, const NewScoreAsk& ask, bool* switched) {
  if (switched) *switched = false;
  if (b.openState == kScoreNone || (ended != kSelectChosen && ended != kSelectNew) || choice == b.current ||
      choice < 0 || choice >= SlotCount(b) || !b.slots[choice])
    return 0;
  char path[kPathSize];
  // A viewer that runs as a reader never writes, and a read-only score file stays as it is.
  HHYPINFO old = CurrentRecord(b);
  // Must run before b.current changes, since the file name is built from it.
  if (old && !b.writeProtect && !NSLEEPCHARTGetInfo(old, HYPINFO_READONLY, 0) && SlotFile(b, b.current, path))
    NSLEEPCHARTSaveHypnoData(old, path);
  b.current = static_cast<int16_t>(choice);
  // Both results of OpenScore, created and opened, count as opened here. Only a score made by the
  // ask callback is reported as created.
  auto open = [&](int32_t epochTime) {
    const int32_t epochs = NewScoreEpochs(b.totalPoints, b.rate, epochTime);
    return OpenScore(b, true, choice + 1, epochs) > 0 ? kScoreOpened : kScoreNone;
  };
  int32_t outcome = kScoreNone;
  if (ended == kSelectChosen) {
    outcome = open(b.epochTime);
  } else {
    int32_t working = b.epochTime;
    // The callback runs with the new slot already current. True means it has made the score
    // itself, so nothing is opened after it.
    if (ask.ask && ask.ask(ask.context, &working)) {
      outcome = kScoreCreated;
    } else {
      // Set again, so that the open below and the chosen slot agree whatever the callback did to
      // the book.
      b.current = static_cast<int16_t>(choice);
      // A length entered before the callback returned false is still used, if it is positive.
      if (working > 0) b.epochTime = working;
      outcome = open(b.epochTime);
    }
  }
  b.openState = static_cast<int16_t>(outcome);
  b.slotStates[choice] = outcome;
  HHYPINFO h = CurrentRecord(b);
  if (h && outcome != kScoreNone) {
    b.readOnly = static_cast<int16_t>(NSLEEPCHARTGetInfo(h, HYPINFO_READONLY, 0));
    b.epochOffset = NSLEEPCHARTGetInfo(h, HYPINFO_STARTOFFSET, 0);
    // A record without an epoch length must not clear the book's, which would turn every later
    // epoch count into 0.
    if (const int32_t e = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0); e > 0) b.epochTime = e;
    for (int i = 0; i < 6; ++i) b.recStart[i] = NSLEEPCHARTGetInfo(h, HYPINFO_STARTTIME, i);
    b.lastEpoch = NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0);
  }
  if (switched) *switched = true;
  return outcome;
}

// ---- compare dialog --------------------------------------------------------------------

std::vector<int> CompareFirstSlots(const ScoreBook& b) {
  std::vector<int> out;
  for (int i = 0; i < SlotCount(b); ++i)
    if (b.slots[i] && b.slotStates[i] > 0) out.push_back(i);
  return out;
}

// Only scores of the same mode can be compared. The first slot itself is in the list when its
// score is open.
std::vector<int> CompareSecondSlots(const ScoreBook& b, int first) {
  std::vector<int> out;
  if (first < 0 || first >= kSlots || !b.slots[first]) return out;
  const int32_t mode = NSLEEPCHARTGetInfo(b.slots[first], HYPINFO_SCOREMODE, 0);
  for (int i : CompareFirstSlots(b))
    if (NSLEEPCHARTGetInfo(b.slots[i], HYPINFO_SCOREMODE, 0) == mode) out.push_back(i);
  return out;
}

std::vector<std::string> TableLines(const char* text, size_t length) {
  std::vector<std::string> lines;
  if (!text) return lines;
  std::string line;
  // Ends at the given length or at a zero byte, whichever comes first.
  for (size_t i = 0; i < length && text[i]; ++i) {
    // The carriage return alone ends a line and line feeds are dropped: "A\r\nB" gives two lines,
    // "A\nB" the single line "AB". Empty lines in between are kept.
    if (text[i] == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (text[i] != '\n') {
      line += text[i];
    }
  }
  // Text after the last carriage return still counts, but a closing one adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// ---- file dialogs ----------------------------------------------------------------------

FileDialogStart PrepareFileDialog(char* remembered, uint32_t baseFlags, bool clearRemembered) {
  FileDialogStart d{};
  d.flags = baseFlags;
  // Too short to be a usable path: the dialog starts with no file or folder and with the caller's
  // flags only.
  if (!remembered || std::strlen(remembered) < kRememberedMin) {
    if (remembered && clearRemembered) remembered[0] = 0;
    return d;
  }
  plat::CopyText932(d.file, sizeof d.file, remembered);
  if (const char* sep = plat::LastPathSeparator(d.file)) {
    // The folder ends before the separator: "D\N.HYP" gives "D". Without a separator it stays
    // empty.
    const size_t n = static_cast<size_t>(sep - d.file);
    std::memcpy(d.folder, d.file, n);
    d.folder[n] = 0;
  }
  d.flags |= kPathMustExist;
  return d;
}

// Builds the zero-separated list that Windows file dialogs expect, closed by two zeros. "A|*.A"
// has 5 characters and returns 7, both closing zeros included.
size_t FilterBytes(const char* text, char* out, size_t cap) {
  if (!out || cap < 2) return 0;
  size_t n = 0;
  // Stopping two short of cap keeps room for the closing zeros, so long text is cut but still
  // properly ended.
  for (; text && text[n] && n + 2 < cap; ++n) out[n] = text[n] == '|' ? '\0' : text[n];
  out[n] = 0;
  out[n + 1] = 0;
  return n + 2;
}

int32_t ImportSkippedText(int32_t skipped, char* out, size_t cap) {
  if (!out || cap == 0) return 0;
  out[0] = 0;
  if (skipped <= 0) return 0;
  // "n lines of the file could not be placed and were skipped"
  const int n = std::snprintf(out, cap, "スコア読み込み: 読めない %i 行を読み飛ばしました", skipped);
  // Measured from the buffer, because snprintf reports the full length even when the text was cut.
  return n < 0 ? 0 : static_cast<int32_t>(std::strlen(out));
}

}  // namespace sleepscorer

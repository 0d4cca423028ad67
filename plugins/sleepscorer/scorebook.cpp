/*
 * Finds, opens, creates and writes the hypnogram scores that belong to one recording.
 * OpenRecording comes first: it derives basePath, fetches rate, length and start time through the
 * host, and lets OpenScore fill the slot records. Key scoring, labels and the automatic update
 * then work on the record that b.current selects, and SaveResult or CloseRecording writes the data
 * out. The slot records themselves outlive a recording; closing empties them and resets slotStates
 * and openState, and the next open uses them again.
 */
#include "plugins/sleepscorer/scorebook.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/mbcs.h"
#include "plugin.h"

namespace sleepscorer {

namespace {

// Indexed by the keypad action number. Zero is kept out of the table because KeyStage returns it
// for "no such action".
constexpr int32_t kKeyStages[9] = {HYPSTAGE_WAKE, HYPSTAGE_S1, HYPSTAGE_S2,    HYPSTAGE_S3,         HYPSTAGE_S4,
                                   HYPSTAGE_REM,  HYPSTAGE_S1REM, HYPSTAGE_MT, HYPSTAGE_ALPHADELTA};

void WriteStart(const ScoreBook& b, HHYPINFO h) {
  for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, b.recStart[i]);
}

// A count of 0 means rate, length or epoch time is not known yet; the record then keeps the count
// it has.
void SetRecordEpochs(const ScoreBook& b, HHYPINFO h) {
  if (const int32_t n = RecordEpochs(b.totalPoints, b.rate, b.epochTime)) NSLEEPCHARTSetInfo(h, HYPINFO_RECORDEPOCHS, 0, n);
}

// Types outside 1 to 3 share the settings file of type 0, so the index stays in range.
const char* StandardPath(const ScoreBook& b, int type) {
  return b.standardPaths[type >= 1 && type <= 3 ? type : 0];
}

}  // namespace

HHYPINFO CurrentRecord(const ScoreBook& b) {
  return b.current >= 0 && b.current < kSlots ? b.slots[b.current] : nullptr;
}

// Go by the return value, not by out: a null or too long path leaves out empty, but a path refused
// later is still in it whole.
bool ScoreBasePath(const char* recording, char* out) {
  out[0] = 0;
  if (!recording || std::strlen(recording) >= kPathSize) return false;
  std::strcpy(out, recording);
  if (std::strlen(out) <= 3) return false;
  // Only the file-name component has an extension: a dot in a folder name is not one.
  const char* dot = plat::FindExtension(out);
  if (!dot) return false;
  out[dot - out] = 0;
  return true;
}

bool ScoreSlotPath(const char* base, int n, char* out) {
  if (n < 1 || n > kSlots) return false;
  const int len = n == 1 ? std::snprintf(out, kPathSize, "%s.HYP", base) : std::snprintf(out, kPathSize, "%s.HYP%i", base, n);
  // snprintf returns the length it wanted, so a value of kPathSize or more means the name was cut
  // short and would point at another file.
  return len > 0 && len < kPathSize;
}

int32_t RecordEpochs(int32_t totalPoints, int32_t rate, int32_t epochTime) {
  // The first division drops a part second, the second rounds up: 720,000 points at 200 Hz are
  // 3,600 s, and (3600 + 29) / 30 gives 120. The 64-bit sum cannot overflow with a large epoch
  // time.
  if (rate <= 0 || epochTime <= 0 || totalPoints < 0) return 0;
  // An epoch begins inside the recording: a whole night of 20-s epochs has no epoch after its end.
  return static_cast<int32_t>((int64_t{totalPoints} / rate + epochTime - 1) / epochTime);
}

int32_t KeyStage(int n) { return n >= 0 && n < 9 ? kKeyStages[n] : 0; }

int32_t ScoreExists(const ScoreBook& b, int slot) {
  char path[kPathSize];
  if (slot < 1 || slot > kSlots || !b.slots[slot - 1] || !ScoreSlotPath(b.basePath, slot, path)) return 0;
  return plat::FileExists(path) ? 1 : 0;
}

// Slot counts from 1 here, while b.slots counts from 0. The record must already exist; this only
// fills it.
int32_t OpenScore(ScoreBook& b, bool create, int slot, int32_t epochs) {
  if (slot < 1 || slot > kSlots) return 0;
  HHYPINFO h = b.slots[slot - 1];
  char path[kPathSize];
  if (!h || !ScoreSlotPath(b.basePath, slot, path)) return 0;
  int32_t result = 0;
  if (NSLEEPCHARTOpenHypnoData(h, path)) {
    if (b.multiScore) {
      // The scoring standard is known only once the file has been read. So the file is opened for
      // its mode, closed, and opened again on top of that standard's settings. A file whose
      // standard has no settings file here is left closed.
      const int type = static_cast<int>(NSLEEPCHARTGetInfo(h, HYPINFO_SCOREMODE, 0));
      NSLEEPCHARTCloseHypnoData(h);
      if (type < 0 || type > 3 || !b.standardFlags[type]) return 0;
      b.scoreType = static_cast<int16_t>(type);
      NSLEEPCHARTLoadBaseInfo(h, StandardPath(b, type));
      if (!NSLEEPCHARTOpenHypnoData(h, path)) return 0;
    }
    if (b.writeProtect) NSLEEPCHARTSetInfo(h, HYPINFO_READONLY, 0, 1);
    WriteStart(b, h);
    result = kScoreOpened;
  } else {
    // A file that is there but cannot be read holds someone's work: it is never replaced.
    if (!create || plat::FileExists(path) || epochs <= 0) return 0;
    if (b.multiScore) NSLEEPCHARTLoadBaseInfo(h, StandardPath(b, b.scoreType));
    b.readOnly = b.writeProtect ? 1 : 0;
    NSLEEPCHARTSetInfo(h, HYPINFO_READONLY, 0, b.readOnly);
    // epochs sizes the buffer, which is why a count of 0 or less was refused above.
    if (!NSLEEPCHARTCreateStageBuffer(h, epochs)) return 0;
    NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
    if (b.epochTime > 0) NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, b.epochTime);
    WriteStart(b, h);
    // This is the caller's count; SetRecordEpochs below replaces it when the recording's own is
    // known. The tests pass 121 and read back 120.
    NSLEEPCHARTSetInfo(h, HYPINFO_RECORDEPOCHS, 0, epochs);
    NSLEEPCHARTSetInfo(h, HYPINFO_MODIFIED, 0, 1);
    NSLEEPCHARTClearPatientText(h);
    b.epochOffset = NSLEEPCHARTGetInfo(h, HYPINFO_STARTOFFSET, 0);
    // AutoUpdateScore writes to this path, and does nothing while it is empty.
    NSLEEPCHARTSetTextInfo(h, HYPTEXT_DATAPATH, 0, path);
    result = kScoreCreated;
  }
  NSLEEPCHARTSetInfo(h, HYPINFO_NONSCORESPT, 0, b.nonScoreSpt);
  NSLEEPCHARTSetInfo(h, HYPINFO_VIEWSTART, 0, 0);
  SetRecordEpochs(b, h);
  return result;
}

void OpenRecording(ScoreBook& b, int32_t epochs, const char* path, const ScoreHost& host) {
  // Reset before the path is checked, so a recording without a usable name leaves no score marked
  // open.
  b.tempScore = 0;
  b.current = 0;
  b.openState = kScoreNone;
  for (int32_t& s : b.slotStates) s = 0;
  if (!ScoreBasePath(path, b.basePath)) return;
  // The answers must be in the book before any OpenScore, which copies the start time and the
  // epoch count from it into the record.
  for (int code : {OPTN_WANTVALUE(OPTI_SAMPLERATE), OPTN_WANTVALUE(OPTI_TOTALPOINTS), int(OPTN_WANTSTARTCLOCK),
                   OPTN_WANTVALUE(OPTI_RECSTART), int(OPTN_WANTSETTINGS)})
    host.send(host.context, code);
  int32_t outcome = 0;
  b.scoreType = b.initScoreType;
  if (b.multiScore) {
    for (int n = 1; n <= kSlots; ++n) {
      b.slotStates[n - 1] = ScoreExists(b, n);
      if (b.slotStates[n - 1] && OpenScore(b, false, n, epochs) == kScoreOpened) b.slotStates[n - 1] = kScoreOpened;
    }
    // Each file opened in the loop put its own standard in scoreType. A new slot 1 has to start
    // from the configured one.
    b.scoreType = b.initScoreType;
    // Slot 1 is created only where no file is. When its file is there but could not be read,
    // the current slot holds nothing, so no score counts as open (the file is left alone).
    if (b.slotStates[0] == 0) outcome = OpenScore(b, true, 1, epochs);
    else outcome = b.slotStates[0] == kScoreOpened ? kScoreOpened : 0;
  } else {
    outcome = OpenScore(b, true, 1, epochs);
  }
  HHYPINFO h = CurrentRecord(b);
  if (outcome > 0 && h) {
    b.openState = static_cast<int16_t>(outcome);
    b.slotStates[b.current] = outcome;
    // An existing file decides its own epoch length, offset and read-only state. For a created
    // score OpenScore has already set these.
    if (outcome == kScoreOpened) {
      b.readOnly = static_cast<int16_t>(NSLEEPCHARTGetInfo(h, HYPINFO_READONLY, 0));
      b.epochOffset = NSLEEPCHARTGetInfo(h, HYPINFO_STARTOFFSET, 0);
      b.epochTime = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHTIME, 0);
      WriteStart(b, h);
      b.lastEpoch = NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0);
    }
    NSLEEPCHARTSetInfo(h, HYPINFO_VIEWSTART, 0, 0);
  }
  // Still zero when the first request brought no start time, so it is asked for once more.
  if (b.recStart[0] == 0) host.send(host.context, OPTN_WANTVALUE(OPTI_RECSTART));
  // Repeated because epochTime may have just come from the file: an hour scored in 20-s epochs has
  // 180, not the 120 of a 30-s setting.
  if (h) SetRecordEpochs(b, h);
}

void CloseRecording(ScoreBook& b) {
  b.tempScore = 0;
  for (int i = 0; i < kSlots; ++i) {
    HHYPINFO h = b.slots[i];
    if (h && b.slotStates[i] > 0) {
      if (!b.writeProtect && (b.openState == kScoreCreated || b.openState == kScoreOpened)) {
        char path[kPathSize];
        // Saving has to come before the close of the same record. Each slot goes to its own
        // numbered file, not just the current one.
        if (ScoreSlotPath(b.basePath, i + 1, path)) NSLEEPCHARTSaveHypnoData(h, path);
      }
      NSLEEPCHARTCloseHypnoData(h);
      NSLEEPCHARTSetInfo(h, HYPINFO_TEMPSCORE, 0, 0);
    }
    b.slotStates[i] = 0;
  }
  b.openState = kScoreNone;
  for (int32_t& v : b.recStart) v = 0;
}

int32_t SaveResult(ScoreBook& b, int kind, const char* path, const ScoreHost& host) {
  HHYPINFO h = CurrentRecord(b);
  if (!h || b.writeProtect) return -1;
  const int32_t c = NSLEEPCHARTGetInfo(h, HYPINFO_EPOCHCOUNT, 0);
  // This count is only used if the reopen below has to create a score; 9 epochs or fewer are
  // replaced by 4320.
  const int32_t epochs = c > 9 ? c : 4320;
  char target[kPathSize];
  if (kind == 1) {
    if (!path || std::strlen(path) >= kPathSize) return -1;
    std::strcpy(target, path);
  } else if (kind == 0) {
    if (b.openState != kScoreCreated && b.openState != kScoreOpened) return -1;
    if (!ScoreSlotPath(b.basePath, b.current + 1, target)) return -1;
  } else {
    return -1;
  }
  // A write that failed is reported, and the score stays in memory as it is.
  if (!NSLEEPCHARTSaveHypnoData(h, target)) return -1;
  NSLEEPCHARTCloseHypnoData(h);
  b.slotStates[b.current] = 0;
  // The target takes the place of the recording path and loses its extension. After a save to
  // NIGHT1.HYP5 the base is NIGHT1, so a single-score book goes on with NIGHT1.HYP, not with the
  // file just written.
  OpenRecording(b, epochs, target, host);
  return 0;
}

bool ScoreKey(ScoreBook& b, int kind, int n) {
  HHYPINFO h = CurrentRecord(b);
  const int32_t stage = KeyStage(n);
  if (kind != 0 || b.readOnly || b.openState == kScoreNone || !h || !stage) return false;
  // Read before the stage is written, because scoring moves the current epoch on (10 becomes 11 in
  // the tests) and lastEpoch must name the epoch that was scored.
  const int32_t e = NSLEEPCHARTGetInfo(h, HYPINFO_CURRENTEPOCH, 0);
  if (e < 0) return false;
  if (NSLEEPCHARTSetStageInfo(h, e, stage, HYPTOPIC_KEEP, 1) < 0) return false;
  NSLEEPCHARTSetUpdateScoreInfo(h);
  b.lastStage = static_cast<int16_t>(stage);
  b.lastEpoch = e;
  NSLEEPCHARTSetInfo(h, HYPINFO_MODIFIED, 0, 1);
  return true;
}

bool AutoUpdateScore(ScoreBook& b, bool autoUpdate, int32_t epoch) {
  HHYPINFO h = CurrentRecord(b);
  // Having nothing to write counts as success; false is kept for a write that failed.
  if (!autoUpdate || !h || b.writeProtect || NSLEEPCHARTGetInfo(h, HYPINFO_TEMPSCORE, 0) ||
      NSLEEPCHARTGetInfo(h, HYPINFO_READONLY, 0))
    return true;
  char path[kPathSize];
  NSLEEPCHARTGetTextInfo(h, HYPTEXT_DATAPATH, 0, path);
  if (!path[0]) return true;
  // Reading the file back after a failed write would throw away the session's scoring.
  if (!NSLEEPCHARTSaveHypnoData(h, path)) return false;
  NSLEEPCHARTOpenHypnoData(h, path);
  // Set after the read-back, so that the caller's epoch holds whatever position the file brought
  // in.
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, epoch);
  SetRecordEpochs(b, h);
  return true;
}

int32_t EpochLabel(const ScoreBook& b, int32_t epoch, char* out) {
  HHYPINFO h = CurrentRecord(b);
  if (!out) return 0;
  out[0] = 0;
  if (!h || epoch < 0) return 0;
  // The stage is in the low 16 bits; 0 there is an epoch not scored yet, which has no label.
  const int32_t stage = NSLEEPCHARTGetStageInfo(h, epoch) & 0xFFFF;
  if (stage == 0) return 0;
  char label[16] = {};
  // Stage names are indexed from 0 and stages from 1.
  NSLEEPCHARTGetTextInfo(h, HYPTEXT_STAGESHORT, stage - 1, label);
  plat::CopyText932(out, OPT_EPOCHLABEL_SIZE, label);
  return out[0] ? 1 : 0;
}

}  // namespace sleepscorer

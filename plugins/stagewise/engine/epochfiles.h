// The stager's two outputs that go to files of their own: the epoch parameter file (one
// delimited text row per analysed epoch, from the channel panel's "Export Stage Para.."), and
// the hypnogram copy beside a wave cut-out that the viewer has written (OPTI_CUTDONE).
#pragma once
#include <cstdint>
#include <string>

#include "plugins/stagewise/engine/banks.h"
#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// Delimiter choices of the epoch parameter file; any other value is a comma.
enum EpochCsvDelimiter : int32_t { CSV_COMMA = 0, CSV_BLANK = 1, CSV_TAB = 2 };

// The epoch parameter file's bytes: the Shift-JIS header, then one line per stored epoch
// record from 0 up to the store's high-water count; every field is ended by the delimiter and
// every line by a single LF.
std::string EpochParamText(const AUTOSTAGEINFO& info, int32_t delimiter);

// The file at path, replaced whole (a failed write keeps the file that was there). 1 when it
// was written, 0 without an epoch result store or when it could not be written.
int32_t WriteEpochParamCSV(const AUTOSTAGEINFO& info, int32_t delimiter, const char* path);

// The hypnogram path of a cut-out recording: its extension (in the file name only) replaced
// by ".HYP", or ".HYP" appended when the file name has none. False, and out untouched, for a
// path of 4 characters or fewer or when the result would not fit a path field.
bool CutOutHypnoPath(const char* cutPath, char (&out)[kPathSize]);

// The epochs of the cut-out: first = start / epoch length, end = end / epoch length (not
// included). False when the record has no epoch length or the end lies before the start.
bool CutOutEpochRange(const AUTOSTAGEINFO& info, int32_t* first, int32_t* end);

// The hypnogram's stages of the cut-out's range as a new hypnogram file beside the cut-out,
// whose path in the record becomes the copy's. Answers 0.
int32_t CopyHypnoForCutOut(AUTOSTAGEINFO& info, Hypno& hypno);

// The viewer's report that a wave cut-out was written: the copy when a cut-out is pending, a
// recording is open, no pre-score is held and the hypnogram is lent and writable; the pending
// flag is cleared in every case.
void CutOutDone(AUTOSTAGEINFO& info, Hypno* hypno);

}  // namespace stagewise

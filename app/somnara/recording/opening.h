// The portable steps of opening and closing a recording: what the viewer copies out of
// RECORDHUB, the subject numbers read from the patient texts, the base name and the title.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/somnara/recording/view.h"
#include "app/somnara/settings.h"

namespace somnara {

// "12Y8M" -> 12 and 8; a part the text lacks stays 0.
void ParseAge(const char* text, int32_t* years, int32_t* months);
// "1970.4.23" -> 1970, 4, 23.
void ParseBirth(const char* text, int32_t* year, int32_t* month, int32_t* day);
// A decimal text times the factor, truncated toward zero; 0 for an empty or unreadable text.
int32_t ParseScaled(const char* text, int32_t factor);

// The path cut at its last "." after the last separator (a "." at the first position does not
// count); false when the path does not fit.
bool BaseNameOf(const char* path, char* out, size_t size);

// "<edition>[-<title>] [ <path> ]", the path cut to 127 characters (the end of the path is kept:
// it holds the file name).
void WindowTitle(int16_t viewerType, int16_t reader, const char* viewTitle, const char* path, char* out, size_t size);

// Steps of the opening after RECORDHUB has opened the file: the record items (RECORDHUB's wave
// buffer made after the section), refused with false when the recording has more than maxCh
// channels; then the position channel and the subject.
bool ReadRecordItems(HRECORDHUB hub, RecordingView& v, int32_t maxCh);
// The level channel: the first display channel with a value-label table in the recording takes
// it. A recording that holds no such table (an EDF night) gives its first position channel the
// settings' default table, when that holds levels, so that the levels stored once with the
// position setup's "Default Store" serve every such recording.
void ReadPositionChannel(HRECORDHUB hub, RecordingView& v, const ViewerSettings* defaults = nullptr);
void ReadSubject(HRECORDHUB hub, Subject& s);

// What a closing resets in the viewer's picture.
void ForgetRecording(RecordingView& v);

}  // namespace somnara

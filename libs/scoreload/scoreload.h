// Reading sleep scores that other systems wrote as text, one epoch a line. An import format
// (StageImportFormat, one FILETYPE section of SCORELOAD.INF) says which column holds the stage,
// the time, the epoch number and the topic marks, and which texts stand for which stage. The
// token and field readers, the formats and the line parser are shared by every plug-in that
// imports scores or events from text; what the lines become is the caller's (a sink).
// Portable: texts are code page 932 byte strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace scoreload {

constexpr int kFormats = 16;
constexpr int kLabelSize = 16;         // a stage or topic text: 15 characters and the NUL
constexpr int kTitleSize = 101;        // a format title: 100 characters and the NUL
constexpr int kFieldSize = 30;         // the token buffer of the field and number readers
constexpr int kMaxLine = 2000;         // a longer run without a line feed is not a line
constexpr size_t kPreviewBytes = 8192;  // the head of the file that the dialog shows
constexpr size_t kPreviewBlock = 32768;
constexpr size_t kBlockBytes = 32768;   // one read of the line parser
constexpr size_t kLineBlock = 33024;
constexpr int32_t kSliceSeconds = 1200;
constexpr int kPreviewLines = 200;
constexpr int32_t kMaxStartEpoch = 1000;

// Separator types of the token reader.
enum Delimit : int32_t { kComma = 0, kBlank = 1, kTabOrComma = 2 };

struct StageImportFormat {
  char title[kTitleSize];
  int32_t delimitChar;        // Delimit
  int32_t checkTimeSw;        // the epoch of a line must match its time column
  int32_t timeLineBias;       // column of the time, 0-based
  int32_t dataStartLine;      // lines skipped at the start of the file
  int32_t epochStep;          // take every n-th line; 0 and 1 take every line
  int32_t dataLineBias;       // column of the stage text, 0-based
  int32_t epochTime;          // epoch length of the file in seconds
  int32_t subjectInfo;        // kept as read
  int32_t checkEpochNo;       // the first column is the epoch number
  int32_t checkEpochNoStart;  // the number of the file's first epoch
  int32_t topocLineBias[4];   // column of topic 1-4, 0 = none
  char score[10][kLabelSize];  // the text of stage index 0-9
  char topic[4][kLabelSize];   // the text that marks topic 1-4 in its column
};

void DefaultFormat(StageImportFormat& f);
// Format number 0-15 from section FILETYPE<number + 1>; a missing key takes its default.
// False (and the defaults) for a number outside 0-15.
bool ReadFormat(StageImportFormat& f, int number, const char* inf);
// All keys in their order, in one save of the file.
bool WriteFormat(const StageImportFormat& f, int number, const char* inf);
// The title of format number 0-15 into out (kTitleSize); its length, 0 for none.
int32_t ReadFormatTitle(int number, const char* inf, char* out);

// SCORELOAD.INF keeps each kind of import format in numbered sections, kind then number 1..count
// ("FILETYPE1", the event import's "EVENTTYPE1"). The section of format index 0..count-1 into
// out; false outside.
bool FormatSection(const char* kind, int index, int count, char (&out)[16]);
// A text key of a format section into out (size bytes), never a lead byte cut from its trail.
void ReadFormatText(const char* section, const char* key, const char* def, char* out, size_t size, const char* inf);
// The "Title" of format index 0..count-1 into out (size bytes), emptied first; its length, 0
// for none (out null: 0).
int32_t ReadSectionTitle(const char* kind, int index, int count, const char* inf, char* out, size_t size);

// Section INITIAL of SCORELOAD.INF.
bool ImportEnabled(const char* inf);
int32_t ReadLoadType(const char* inf);  // 0-15; anything else reads as 0
bool WriteLoadType(int32_t type, const char* inf);

// One token of a line into out (at most size - 1 bytes and the NUL). Answers the bytes
// consumed, the ending separator included; -1 when the token ended at the end of the text or
// the separator type is unknown (out is then what was read, or empty). With skipBlanks (the
// score import) the blank type passes over leading spaces; without it (the event import)
// every blank ends a token, so several spaces give empty tokens.
int32_t GetToken(const char* text, char* out, int32_t size, int32_t type, bool skipBlanks = true);
// Field n (0-based) of a line into out (kFieldSize); its length, 0 when the line has no such
// field (or it is empty).
int32_t GetField(const char* text, char* out, int32_t type, int32_t n);
// The same with a token buffer of size bytes (size - 1 characters: a longer field ends there
// and its rest is the next field) and the blank rule of GetToken.
int32_t GetField(const char* text, char* out, int32_t size, int32_t type, int32_t n, bool skipBlanks);
// The first token as a whole decimal number; -1 when the line is empty or ends with it.
int32_t GetNumber(const char* text, int32_t type);
// A decimal number with its fraction dropped; leading blanks and a sign are read, anything
// else ends it. Clamped to the 32-bit range.
int32_t DecimalValue(const char* text);
// A decimal number of seconds as tenths, the rest of the fraction dropped ("12.58" is 125,
// "-1.25" is -12); read as DecimalValue, clamped to the 32-bit range.
int32_t TenthsValue(const char* text);
// The stage index (0-15) of the first label slot equal to the text: slots 0-9 are the format's
// Score0-Score9, 10-15 are empty. 0 when none matches.
int32_t FindStage(const StageImportFormat& f, const char* text);
// "h:m:s" as seconds after a recording that started at start (hour, minute, second), the next
// day when the time is earlier than the start.
int32_t TimeToSeconds(const char* text, const int32_t start[3]);

// The dialog's preview of the head of the file: at most kPreviewLines lines.
std::vector<std::string> PreviewLines(const char* bytes, size_t count);
// The offset after the first n lines of the head (at most count).
size_t SkipLines(const char* bytes, size_t count, int32_t n);

// What a line of the file becomes: the pre-stage of an epoch.
struct StageSink {
  void* context;
  void (*put)(void* context, int32_t epoch, int32_t stage, int32_t topics);
};

// The recording that the score is for.
struct ImportTarget {
  int32_t totalPoints, rate;  // length of the recording
  int32_t epochTime;          // the plug-in's epoch length, for the time check
  int32_t start[3];           // hour, minute, second of the recording start
};

// One import: the chosen file, its head and where the reading stands.
struct ScoreImport {
  StageImportFormat format{};
  int32_t startEpoch = 0;  // 0-1000: epochs left unscored before the file's first line
  plat::File file;
  std::vector<char> preview;  // kPreviewBlock bytes while a file is open, else empty
  size_t previewCount = 0;
  int32_t previewLine = 0;
  int64_t nextOffset = 0;
  int32_t limit = 0, count = 0;
  int32_t skipped = 0;  // lines of the last run that could not be placed (epoch or time check)
  // With the time check: a line whose time lies ahead of the count, until the next line shows
  // whether lines were lost before it or its own time is damaged.
  struct Ahead {
    std::string line;
    int64_t timed = 0, epoch = 0;
  } ahead;
  std::vector<char> lineBlock;
};

// Opens the file and reads its head. False when it does not open (the preview stays empty
// and a run places only the start-epoch fill).
bool OpenImportFile(ScoreImport& im, const char* path);
void CloseImportFile(ScoreImport& im);

// The lines of one slice of s seconds: the seconds read (less than s at the end of the file),
// 0 when the epoch limit was reached.
int32_t ParseLines(ScoreImport& im, const ImportTarget& t, const StageSink& sink, int32_t s);
// The whole import: the start-epoch fill, then the file slice by slice. Answers the number of
// the epoch after the last line (the epoch count); skipped holds the lines it could not place.
int32_t RunImport(ScoreImport& im, const ImportTarget& t, const StageSink& sink);
// The epochs of the recording in the file's epoch length plus 200; 0 when a length or rate
// is not positive.
int32_t EpochLimit(const ImportTarget& t, const StageImportFormat& f);

}  // namespace scoreload

// The viewer's settings: SOMNARA.INI, VIEWFKEY.INF and PRGTITLE.INF as one key table
// (file, section, key, width, default, range, adjustment, written form), walked by one
// reader at the main window's creation and one writer at its destruction.
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

constexpr int kSignalTypes = 21;   // SIGNALTYPE codes 0-20
constexpr int kPosLevels = 8;      // position band slots
constexpr int kPosLabelSize = 20;  // 19 characters and the terminator
constexpr int kPathText = 260;     // the 260-character path fields
constexpr int kTitleText = 128;    // ViewTitle: 127 characters
constexpr int kFunctionKeys = 12;
constexpr int kListPaths = 4;
constexpr int kMaxChannels = 128;  // display channels per montage pattern
constexpr int kPluginSlots = 6;    // A and B slots each

struct ViewerSettings {
  // INITIAL
  int16_t viewerType, reader, optLoadFile, fontSize, layoutType, trendOptionN, analyOptionN;
  int32_t refCount;
  int32_t viewHeight, splitWidth, viewHeight1, splitWidth1;
  int16_t gestureSw, linkAplSw;
  int32_t videoLinkDelay;
  int16_t txConvPointType, txConvDividType, txConvThinMode;
  int32_t txSamplingDivid;
  char csvFile[kPathText], wvoutFile[kPathText];
  int16_t previewPrint, privateMask, initFilterOn, posCalType;
  // PLAYINFO
  uint16_t maxCh;
  int32_t epochTime, pageTime, intervalTime, pageRequestTime, mag1, mag2;
  int32_t crtHeight, crtWidth, calSize, calOffsetZero;
  int16_t pageTimeMode, pageTimeModeSw, fitPaperWidth, showLabel, showGrid, showEpochGrid, showCalValue;
  int16_t showMark, showMarkMode, minFullViewSw, showFixScale, wavePosSw;
  int32_t fixScaleTime, fixScaleAmp, defaultHumFreq, montShowA, montShowB;
  int16_t selPattern;
  // AVCTRLINFO
  int16_t avControl;
  int32_t voiceLevel;
  // POSCALINFO
  int16_t posLevelN;
  int32_t posCenter[kPosLevels], posWidth[kPosLevels];
  char posLabel[kPosLevels][kPosLabelSize];
  // SIGNALINFO, by SIGNALTYPE code
  int16_t printScale[kSignalTypes], showCurVal[kSignalTypes], showPrintVal[kSignalTypes];
  int16_t autoBase[kSignalTypes], polarity[kSignalTypes];
  int32_t ampGrid[kSignalTypes];
  // FILEINFO
  int16_t fileType, loadDrive;
  char dataFile[kPathText], listPath[kListPaths][kPathText], copyPath[kPathText];
  int32_t selTmpPath;
  // VIEWFKEY.INF FNFUNCINFO
  int16_t fnKeyEnable, fn[kFunctionKeys];
  // PRGTITLE.INF TITLE
  char viewTitle[kTitleText];
};

enum class SettingsFile : uint8_t { Ini, FunctionKeys, Title };

enum class Width : uint8_t { I16, U16, I32, Text, IntList, U16List };

enum class Adjust : uint8_t {
  None,
  Clamp,            // kept in [low, high]
  MaxCh,            // 32 or less reads as 48; more than 128 as 128
  KeepIfNegative,   // read with -1: missing or negative leaves the built-in default
  Counter,          // read, incremented and written back at once
};

// Written form: none (read only), "%i", "%u" or the text itself.
enum class Written : uint8_t { No, Signed, Unsigned, AsText, Twice };

// Which keys a row stands for: one key, keys "%i" over SIGNALTYPE codes (types mask),
// or numbered keys first..last ("ListPath%i" 1-4); numbered by PosLevelN for PosLabel%i.
enum class Keys : uint8_t { One, PerType, Numbered, NumberedByPosLevels };

struct SettingRow {
  SettingsFile file;
  const char* section;
  const char* key;  // a printf pattern with %i for PerType and Numbered rows
  Keys keys;
  uint32_t types;   // PerType: bit n = SIGNALTYPE n
  int first, last;  // Numbered: key numbers
  Width width;
  size_t offset;    // of the value (or the first array element) in ViewerSettings
  size_t stride;    // bytes between array elements (text: the buffer size)
  int32_t def;      // numeric default (text rows: DefaultText)
  const char* defText;
  int32_t low, high;
  Adjust adjust;
  Written written;
  bool read;        // false: written only (PageTime, ShowFixScale)
};

// The table in the order the keys are written back.
const SettingRow* SettingsTable(size_t* count);

struct SettingsPaths {
  const char* ini;
  const char* functionKeys;
  const char* title;
};

// Built-in defaults of every key (before any file is read), the per-type defaults included.
void SettingsDefaults(ViewerSettings* s);
// The one reader: defaults, then every readable row, its adjustment and the per-type
// follow-ups (AmpGridVal of types 4 and 11). RefCount is incremented and written at once.
// EpochTime also sets the page length.
void ReadSettings(ViewerSettings* s, const SettingsPaths& paths);
// The one writer: every written row, in table order; SIGNALINFO type by type (4-20, then 1, 2).
// Each file is saved whole: false when a save failed, and that file is left as it was.
bool WriteSettings(const ViewerSettings& s, const SettingsPaths& paths);

// The default position level table alone (POSCALINFO of a SOMNARA.INI), read as ReadSettings
// reads it over the built-in defaults; nothing else of the file is read, nothing is written.
void ReadPositionDefaults(ViewerSettings* s, const char* iniPath);
// Whether the default table holds levels a position channel can take: bands, one of them with a
// width above 0 (the factory table names four bands with neither centres nor widths).
bool PositionDefaultsHoldLevels(const ViewerSettings& s);

// Comma-separated integers: at most n values into out (zeroed first), answers the count;
// a text shorter than 2 characters answers 0 and leaves out as it was.
int16_t ParseIntList(int32_t* out, const char* text, int32_t length, int32_t n);
// One token of ParseIntList: answers the characters consumed (0 at the terminator).
int32_t ParseIntToken(const char* text, int32_t* out);

}  // namespace somnara

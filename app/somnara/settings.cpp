/*
 * Loads and saves the viewer's settings by walking one table of rows, each of which ties a key to
 * a byte offset in ViewerSettings. SettingsDefaults fills the structure first, and the readers
 * then lay the file's values over it; a number takes its fallback from the field itself, so the
 * defaults must already be there. Row order matters, because a later row can depend on a value
 * read by an earlier one. WriteSettings walks the same table, collects the output for each file
 * and commits all files together. The integer list parser at the end serves the rows that hold
 * several values in one key.
 */
#include "app/somnara/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"

namespace somnara {

namespace {

// Bit n stands for signal type n: 0x1FFFF0 has bits 4 to 20 set, so a row with this mask has no
// key for types 0 to 3.
constexpr uint32_t kTypes4to20 = 0x1FFFF0u;
constexpr uint32_t kPolarityTypes = kTypes4to20 | 0x6u;  // types 1, 2 and 4-20

// Fields are reached by byte offset and copied by the row's width, so the width must match the
// declared field. I32 on an int16_t field would overwrite its neighbour.
#define AT(field) offsetof(ViewerSettings, field)
#define ONE(file, sec, key, width, field, def, adj, lo, hi, wr) \
  {SettingsFile::file, sec, key, Keys::One, 0, 0, 0, Width::width, AT(field), 0, def, nullptr, lo, hi, Adjust::adj, Written::wr, true}
// A numeric key of the file with no range.
#define NUM(file, sec, key, width, field, def, wr) ONE(file, sec, key, width, field, def, None, 0, 0, wr)
// The buffer size travels in stride, which SettingsDefaults and ReadText take as the limit of the
// field. It must be the array's full length, terminator included.
#define TEXT(file, sec, key, field, size, def, wr) \
  {SettingsFile::file, sec, key, Keys::One, 0, 0, 0, Width::Text, AT(field), size, 0, def, 0, 0, Adjust::None, Written::wr, true}
// With read set to false the file's value never comes back: ReadSettings skips the row and the
// field keeps what SettingsDefaults gave it.
#define WRITEONLY(sec, key, width, field) \
  {SettingsFile::Ini, sec, key, Keys::One, 0, 0, 0, Width::width, AT(field), 0, 0, nullptr, 0, 0, Adjust::None, Written::Signed, false}
// The numeric default of 0 here is not applied, since SettingsDefaults passes over per-type rows
// in its loop and sets their values by hand.
#define PERTYPE(key, types, field, adj, wr) \
  {SettingsFile::Ini, "SIGNALINFO", key, Keys::PerType, types, 0, 0, Width::I16, AT(field), sizeof(int16_t), 0, nullptr, 0, 0, Adjust::adj, Written::wr, true}

// PosLevelN must stay above PosLabel%i, because ReadRow uses the level count already read to
// decide how many labels to fetch. The per-type rows must stay next to each other and in one file:
// WriteSettings takes the unbroken run as one block and writes it through a single save.
const SettingRow kRows[] = {
    // INITIAL. The start counter comes first: it is counted before any other key is read.
    ONE(Ini, "INITIAL", "RefCount", I32, refCount, 0, Counter, 0, 0, No),
    NUM(Ini, "INITIAL", "ViewerType", I16, viewerType, 0, No),
    NUM(Ini, "INITIAL", "Reader", I16, reader, 0, No),
    NUM(Ini, "INITIAL", "OptLoadFile", I16, optLoadFile, 0, No),
    ONE(Ini, "INITIAL", "TrendOptionN", I16, trendOptionN, 0, Clamp, 0, kPluginSlots, No),
    ONE(Ini, "INITIAL", "AnalyOptionN", I16, analyOptionN, 0, Clamp, 0, kPluginSlots, No),
    NUM(Ini, "INITIAL", "FontSize", I16, fontSize, 1, Unsigned),
    NUM(Ini, "INITIAL", "LayoutType", I16, layoutType, 0, Unsigned),
    NUM(Ini, "INITIAL", "ViewHeight", I32, viewHeight, 50, Signed),
    NUM(Ini, "INITIAL", "SplitWidth", I32, splitWidth, 50, Signed),
    NUM(Ini, "INITIAL", "ViewHeight1", I32, viewHeight1, 50, Signed),
    NUM(Ini, "INITIAL", "SplitWidth1", I32, splitWidth1, 50, Signed),
    NUM(Ini, "INITIAL", "GestureSw", I16, gestureSw, 0, Signed),
    NUM(Ini, "INITIAL", "LinkAplSw", I16, linkAplSw, 0, Signed),
    NUM(Ini, "INITIAL", "VideoLinkDelay", I32, videoLinkDelay, 0, Signed),
    NUM(Ini, "INITIAL", "TxConvPointType", I16, txConvPointType, 1, Signed),
    NUM(Ini, "INITIAL", "TxConvDividType", I16, txConvDividType, 0, Signed),
    NUM(Ini, "INITIAL", "TxConvThinMode", I16, txConvThinMode, 0, Signed),
    NUM(Ini, "INITIAL", "TxSamplingDivid", I32, txSamplingDivid, 1, Signed),
    TEXT(Ini, "INITIAL", "CSVFile", csvFile, kPathText, "", AsText),
    TEXT(Ini, "INITIAL", "WVOUTFile", wvoutFile, kPathText, "", AsText),
    NUM(Ini, "INITIAL", "PreviewPrint", I16, previewPrint, 1, Signed),
    NUM(Ini, "INITIAL", "PrivateMask", I16, privateMask, 0, Signed),
    NUM(Ini, "INITIAL", "InitFilterON", I16, initFilterOn, 0, Signed),
    NUM(Ini, "INITIAL", "PosCALType", I16, posCalType, 0, Signed),
    // PLAYINFO
    ONE(Ini, "PLAYINFO", "MaxCh", U16, maxCh, 48, MaxCh, 0, kMaxChannels, Unsigned),
    ONE(Ini, "PLAYINFO", "SelPattern", I16, selPattern, 0, Clamp, 0, 7, Signed),
    ONE(Ini, "PLAYINFO", "EpochTime", I32, epochTime, 20, Clamp, 1, 600, Signed),
    WRITEONLY("PLAYINFO", "PageTime", I32, pageTime),
    NUM(Ini, "PLAYINFO", "IntervalTime", I32, intervalTime, 10, Signed),
    // A page request of 0 ms or less would never be a one-shot delay (a negative one never fires).
    ONE(Ini, "PLAYINFO", "PageRequestTime", I32, pageRequestTime, 250, Clamp, 1, 60000, Signed),
    NUM(Ini, "PLAYINFO", "Mag1", I32, mag1, 1, Signed),
    NUM(Ini, "PLAYINFO", "Mag2", I32, mag2, 1, Signed),
    NUM(Ini, "PLAYINFO", "CRTHeight", I32, crtHeight, 220, Signed),
    NUM(Ini, "PLAYINFO", "CRTWidth", I32, crtWidth, 280, Signed),
    NUM(Ini, "PLAYINFO", "CALSize", I32, calSize, 5, Signed),
    NUM(Ini, "PLAYINFO", "CALOffsetZero", I32, calOffsetZero, 500, Signed),
    NUM(Ini, "PLAYINFO", "PageTimeMode", I16, pageTimeMode, 0, Signed),
    NUM(Ini, "PLAYINFO", "PageTimeModeSw", I16, pageTimeModeSw, 0, Signed),
    NUM(Ini, "PLAYINFO", "FitPaperWidth", I16, fitPaperWidth, 0, Signed),
    NUM(Ini, "PLAYINFO", "ShowLabel", I16, showLabel, 1, Signed),
    NUM(Ini, "PLAYINFO", "ShowMark", I16, showMark, 1, Signed),
    NUM(Ini, "PLAYINFO", "ShowGrid", I16, showGrid, 1, Signed),
    NUM(Ini, "PLAYINFO", "ShowEpochGrid", I16, showEpochGrid, 0, Signed),
    NUM(Ini, "PLAYINFO", "ShowCalValue", I16, showCalValue, 1, Signed),
    // ShowMark is written a second time, here.
    {SettingsFile::Ini, "PLAYINFO", "ShowMark", Keys::One, 0, 0, 0, Width::I16, AT(showMark), 0, 1, nullptr, 0, 0,
     Adjust::None, Written::Signed, false},
    NUM(Ini, "PLAYINFO", "ShowMarkMode", I16, showMarkMode, 3, Signed),
    NUM(Ini, "PLAYINFO", "MinFullViewSw", I16, minFullViewSw, 0, Signed),
    WRITEONLY("PLAYINFO", "ShowFixScale", I16, showFixScale),
    NUM(Ini, "PLAYINFO", "WavePosSw", I16, wavePosSw, 0, No),
    NUM(Ini, "PLAYINFO", "FixScaleTime", I32, fixScaleTime, 500, Signed),
    NUM(Ini, "PLAYINFO", "FixScaleAmp", I32, fixScaleAmp, 150, Signed),
    NUM(Ini, "PLAYINFO", "DefaultHumFreq", I32, defaultHumFreq, 0, Signed),
    NUM(Ini, "PLAYINFO", "MontShowA", I32, montShowA, 252, No),
    NUM(Ini, "PLAYINFO", "MontShowB", I32, montShowB, 40192, No),
    // SIGNALINFO: the built-in per-type defaults are set by SettingsDefaults.
    PERTYPE("PrintScale%i", kTypes4to20, printScale, KeepIfNegative, Signed),
    PERTYPE("ShowCurVal%i", kTypes4to20, showCurVal, KeepIfNegative, Signed),
    PERTYPE("ShowPrintVal%i", kTypes4to20, showPrintVal, KeepIfNegative, Signed),
    PERTYPE("AutoBase%i", kTypes4to20, autoBase, KeepIfNegative, Signed),
    PERTYPE("Polarity%i", kPolarityTypes, polarity, None, Signed),
    {SettingsFile::Ini, "SIGNALINFO", "AmpGridVal%i", Keys::PerType, kTypes4to20, 0, 0, Width::I32, AT(ampGrid),
     sizeof(int32_t), 0, nullptr, 0, 0, Adjust::None, Written::No, true},
    // VIEWFKEY.INF
    NUM(FunctionKeys, "FNFUNCINFO", "FNKeyEnable", I16, fnKeyEnable, 0, Signed),
    {SettingsFile::FunctionKeys, "FNFUNCINFO", "FN%i", Keys::Numbered, 0, 1, kFunctionKeys, Width::I16, AT(fn),
     sizeof(int16_t), 0, nullptr, 0, 0, Adjust::None, Written::Signed, true},
    // AVCTRLINFO
    NUM(Ini, "AVCTRLINFO", "AVControl", I16, avControl, 0, No),
    NUM(Ini, "AVCTRLINFO", "VoiceLevel", I32, voiceLevel, 150, Signed),
    // FILEINFO
    NUM(Ini, "FILEINFO", "FileType", I16, fileType, 0, Signed),
    NUM(Ini, "FILEINFO", "LoadDrive", I16, loadDrive, 0, Signed),
    TEXT(Ini, "FILEINFO", "DataFile", dataFile, kPathText, "", AsText),
    {SettingsFile::Ini, "FILEINFO", "ListPath%i", Keys::Numbered, 0, 1, kListPaths, Width::Text, AT(listPath),
     kPathText, 0, ".\\", 0, 0, Adjust::None, Written::AsText, true},
    TEXT(Ini, "FILEINFO", "CopyPath", copyPath, kPathText, "", AsText),
    NUM(Ini, "FILEINFO", "SelTmpPath", I32, selTmpPath, 0, Signed),
    // POSCALINFO (written by the position setup)
    ONE(Ini, "POSCALINFO", "PosLevelN", I16, posLevelN, 4, Clamp, 0, kPosLevels, No),
    {SettingsFile::Ini, "POSCALINFO", "PosCenter", Keys::One, 0, 0, 0, Width::IntList, AT(posCenter), 0, 0, "", 0,
     0, Adjust::None, Written::No, true},
    {SettingsFile::Ini, "POSCALINFO", "PosWidth", Keys::One, 0, 0, 0, Width::U16List, AT(posWidth), 0, 0, "", 0, 0,
     Adjust::None, Written::No, true},
    {SettingsFile::Ini, "POSCALINFO", "PosLabel%i", Keys::NumberedByPosLevels, 0, 1, kPosLevels, Width::Text,
     AT(posLabel), kPosLabelSize, 0, "", 0, 0, Adjust::None, Written::No, true},
    // PRGTITLE.INF
    TEXT(Title, "TITLE", "ViewTitle", viewTitle, kTitleText, "", No),
};

#undef AT
#undef ONE
#undef NUM
#undef TEXT
#undef WRITEONLY
#undef PERTYPE

// The longest list text read (PosCenter, PosWidth): 8 values of up to 20 characters.
constexpr uint32_t kListText = 200;

const char* PathOf(const SettingRow& r, const SettingsPaths& p) {
  switch (r.file) {
    case SettingsFile::Ini: return p.ini;
    case SettingsFile::FunctionKeys: return p.functionKeys;
    case SettingsFile::Title: return p.title;
  }
  return nullptr;
}

char* Bytes(ViewerSettings* s, size_t offset) { return reinterpret_cast<char*>(s) + offset; }
const char* Bytes(const ViewerSettings& s, size_t offset) { return reinterpret_cast<const char*>(&s) + offset; }

// The bytes are copied with memcpy, so no typed pointer is formed into the char view of the
// structure. Text and list widths have no single number and load as 0.
int32_t LoadValue(const char* at, Width w) {
  switch (w) {
    case Width::I16: { int16_t v; std::memcpy(&v, at, 2); return v; }
    case Width::U16: { uint16_t v; std::memcpy(&v, at, 2); return v; }
    case Width::I32: { int32_t v; std::memcpy(&v, at, 4); return v; }
    default: return 0;
  }
}

// 16-bit fields keep the value cut to their width.
void StoreValue(char* at, Width w, int32_t v) {
  switch (w) {
    case Width::I16: { int16_t x = static_cast<int16_t>(v); std::memcpy(at, &x, 2); break; }
    case Width::U16: { uint16_t x = static_cast<uint16_t>(v); std::memcpy(at, &x, 2); break; }
    case Width::I32: std::memcpy(at, &v, 4); break;
    default: break;
  }
}

// Works on the full 32-bit value, before StoreValue cuts it to the field's width. The value held
// before the read is used only by KeepIfNegative.
int32_t Adjusted(const SettingRow& r, int32_t v, int32_t before) {
  switch (r.adjust) {
    case Adjust::Clamp: return v < r.low ? r.low : v > r.high ? r.high : v;
    case Adjust::MaxCh: {
      // The cut to 16 bits comes first, so 65568 (65536 + 32) counts as 32 and gives 48, while
      // 65535 gives the upper limit of 128. 33 is the smallest value taken as it is.
      uint16_t u = static_cast<uint16_t>(v);
      if (u <= 32) return 48;
      return u > r.high ? r.high : u;
    }
    case Adjust::KeepIfNegative: return v < 0 ? before : v;
    case Adjust::Counter: return v + 1;
    case Adjust::None: break;
  }
  return v;
}

// A text that does not fit its buffer is refused (the default stays), never cut.
void ReadText(const char* section, const char* key, const char* def, char* out, size_t size, const char* path) {
  char buf[kPathText + 2];
  // A field larger than the local buffer allows is left untouched. The largest text fields, of
  // kPathText bytes, need 261 of the 262 bytes.
  if (size + 1 > sizeof buf) return;
  // One byte more than the field holds is requested, so a text that is too long shows itself. For
  // a 20-byte label, 19 characters give n = 19 and fit, while 20 characters give n = 20 and are
  // refused below.
  uint32_t n = plat::IniGetString(section, key, def, buf, static_cast<uint32_t>(size + 1), path);
  if (n + 1 > size) {
    plat::CopyText932(out, size, def ? def : "");
    return;
  }
  std::memcpy(out, buf, n + 1);
}

// Fills all eight slots of a position list from one key. A refused text leaves the zeros from
// SettingsDefaults; an accepted one sets the slots it does not name to 0, because ParseIntList
// clears its output first.
void ReadList(const SettingRow& r, ViewerSettings* s, const char* path) {
  char text[kListText + 1];
  uint32_t n = plat::IniGetString(r.section, r.key, "", text, sizeof text, path);
  if (n + 1 >= sizeof text || n <= 2) return;  // too long to be a list of 8, or too short to hold one
  int32_t values[kPosLevels];
  int count = ParseIntList(values, text, static_cast<int32_t>(n), kPosLevels);
  (void)count;
  for (int i = 0; i < kPosLevels; ++i) {
    // The U16List values are cut to 16 bits but stored in 32-bit slots, so -1 in the file becomes
    // 65535 and a width is never negative.
    int32_t v = r.width == Width::U16List ? static_cast<int32_t>(static_cast<uint16_t>(values[i])) : values[i];
    std::memcpy(Bytes(s, r.offset) + i * sizeof(int32_t), &v, sizeof v);
  }
}

void ReadNumber(const SettingRow& r, const char* key, char* at, const char* path) {
  // The field's present value, put there by SettingsDefaults, is the fallback for a missing key.
  // KeepIfNegative asks with -1 instead, so a missing key and a negative one take the same path
  // back to that value.
  int32_t before = LoadValue(at, r.width);
  int32_t def = r.adjust == Adjust::KeepIfNegative ? -1 : before;
  int32_t v = static_cast<int32_t>(plat::IniGetInt(r.section, key, def, path));
  v = Adjusted(r, v, before);
  StoreValue(at, r.width, v);
  // The raised count goes to the file during the read, not at the exit. A missing RefCount starts
  // from 0, so the first read stores 1 and the next one 2.
  if (r.adjust == Adjust::Counter) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", v);
    plat::IniWriteString(r.section, key, text, path);
  }
}

// Turns one row into its keys and reads each into its own array element. The text or number choice
// is made once, in readOne, and shared by the three kinds of key.
void ReadRow(const SettingRow& r, ViewerSettings* s, const char* path) {
  char key[32];
  auto readOne = [&](const char* k, char* at) {
    if (r.width == Width::Text) ReadText(r.section, k, r.defText, at, r.stride, path);
    else ReadNumber(r, k, at, path);
  };
  switch (r.keys) {
    case Keys::One:
      if (r.width == Width::IntList || r.width == Width::U16List) ReadList(r, s, path);
      else readOne(r.key, Bytes(s, r.offset));
      break;
    case Keys::PerType:
      for (int t = 0; t < kSignalTypes; ++t) {
        // Types outside the row's mask are not looked up, and their elements keep the defaults.
        if (!(r.types & (1u << t))) continue;
        std::snprintf(key, sizeof key, r.key, t);
        readOne(key, Bytes(s, r.offset) + t * r.stride);
      }
      break;
    case Keys::Numbered:
    case Keys::NumberedByPosLevels: {
      // PosLabel%i stops at the level count just read: with PosLevelN at 4, a PosLabel5 in the
      // file is ignored. The second bound in the loop keeps the index inside the array.
      int last = r.keys == Keys::Numbered ? r.last : s->posLevelN;
      for (int i = r.first; i <= last && i <= r.last; ++i) {
        std::snprintf(key, sizeof key, r.key, i);
        // Key numbers start at r.first while elements start at 0, so FN3 lands in fn[2].
        readOne(key, Bytes(s, r.offset) + (i - r.first) * r.stride);
      }
      break;
    }
  }
}

// Formats one value in the row's written form and hands it to the save. Rows marked No return
// here, which is how AmpGridVal%i drops out of the per-type block.
void WriteOne(const SettingRow& r, const char* key, const char* at, plat::IniSave& save) {
  char text[16];
  const char* value = text;
  switch (r.written) {
    case Written::No: return;
    case Written::AsText: value = at; break;
    case Written::Unsigned:
      // The value passes through uint16_t before printing, so a 16-bit field of -1 is written as
      // 65535 and not as a ten-digit number.
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<uint16_t>(LoadValue(at, r.width))));
      break;
    case Written::Signed:
    case Written::Twice: std::snprintf(text, sizeof text, "%i", LoadValue(at, r.width)); break;
  }
  save.Write(r.section, key, value);
}

// One save for each file that the rows write to, committed together at the end.
class Saves {
 public:
  // Finds the save for a path by pointer or by text, so two settings files given the same path
  // share one save. Only the pointer is kept, and the caller's string must outlive this object.
  plat::IniSave& For(const char* path) {
    for (auto& [p, save] : saves_)
      if (p == path || (p && path && std::strcmp(p, path) == 0)) return *save;
    // Each save is held through a unique_ptr, so the references handed out stay valid when the
    // vector grows.
    saves_.emplace_back(path, std::make_unique<plat::IniSave>(path));
    return *saves_.back().second;
  }
  // All files or none: the files already replaced are put back when a later one fails.
  bool Commit() {
    // The files are passed on in the order of their first written row: the INI file, then the
    // function keys.
    std::vector<plat::IniSave*> all;
    for (auto& entry : saves_) all.push_back(entry.second.get());
    return plat::CommitAll(all.data(), all.size());
  }

 private:
  std::vector<std::pair<const char*, std::unique_ptr<plat::IniSave>>> saves_;
};

}  // namespace

const SettingRow* SettingsTable(size_t* count) {
  if (count) *count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

void SettingsDefaults(ViewerSettings* s) {
  // Zeroes whatever the steps below do not name, such as the function keys, position labels and
  // grid values.
  std::memset(s, 0, sizeof *s);
  for (const SettingRow& r : kRows) {
    // Rows with many keys are left out here because one default cannot describe their arrays; the
    // lines after the loop fill those that are not zero.
    if (r.keys != Keys::One) continue;
    if (r.width == Width::Text) plat::CopyText932(Bytes(s, r.offset), r.stride, r.defText ? r.defText : "");
    else if (r.width != Width::IntList && r.width != Width::U16List) StoreValue(Bytes(s, r.offset), r.width, r.def);
  }
  for (int i = 0; i < kListPaths; ++i) plat::CopyText932(s->listPath[i], kPathText, ".\\");
  // These elements are the values that KeepIfNegative falls back to. A type not named starts at 0,
  // so ShowCurVal5 is off unless the file turns it on.
  for (int t : {4, 5, 6, 9, 11}) s->printScale[t] = 1;
  for (int t : {4, 9, 11}) s->showCurVal[t] = 1;
  for (int t : {9, 11}) s->showPrintVal[t] = 1;
  // Order matters: each type first gets 1, then the exceptions replace it. Type 8 stays at 1, type
  // 12 ends at 3, type 17 at 0 and type 4 at 2.
  for (int t = 0; t < kSignalTypes; ++t) s->polarity[t] = 1;
  for (int t : {1, 12, 15}) s->polarity[t] = 3;
  for (int t : {2, 17, 18, 19}) s->polarity[t] = 0;
  s->polarity[4] = 2;
  s->pageTime = s->epochTime;
}

void ReadSettings(ViewerSettings* s, const SettingsPaths& paths) {
  SettingsDefaults(s);
  for (const SettingRow& r : kRows)
    if (r.read) ReadRow(r, s, PathOf(r, paths));
  // A grid value of 0 counts as not set, whether the key is missing or the file says 0. Only types
  // 4 and 11 have a replacement; the others stay at 0.
  if (s->ampGrid[4] == 0) s->ampGrid[4] = 70;
  if (s->ampGrid[11] == 0) s->ampGrid[11] = 10;
  // Repeated after the read because SettingsDefaults copied the default of 20. With EpochTime=30
  // in the file the page length becomes 30 here.
  s->pageTime = s->epochTime;
}

void ReadPositionDefaults(ViewerSettings* s, const char* iniPath) {
  SettingsDefaults(s);
  // Selecting by section keeps the RefCount row out, and with it the write that a full read makes.
  for (const SettingRow& r : kRows)
    if (r.read && r.file == SettingsFile::Ini && std::strcmp(r.section, "POSCALINFO") == 0) ReadRow(r, s, iniPath);
}

// Only bands below posLevelN count: widths 0,5 with one level answer false, because the 5 belongs
// to the second band.
bool PositionDefaultsHoldLevels(const ViewerSettings& s) {
  for (int k = 0; k < s.posLevelN && k < kPosLevels; ++k)
    if (s.posWidth[k] > 0) return true;
  return false;
}

bool WriteSettings(const ViewerSettings& s, const SettingsPaths& paths) {
  // Types 0 and 3 are absent, matching the masks, and types 1 and 2 come last. A type added to a
  // mask must be added here too, or its keys are read but not written.
  static constexpr int kTypeOrder[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1, 2};
  const size_t n = sizeof kRows / sizeof kRows[0];
  char key[32];
  Saves saves;
  for (size_t i = 0; i < n; ++i) {
    const SettingRow& r = kRows[i];
    // Read-only rows are dropped before a save is asked for, so the title file, whose one row is
    // read-only, is never opened for saving. Per-type rows pass, because the whole run is handled
    // at its first row.
    if (r.written == Written::No && r.keys != Keys::PerType) continue;
    plat::IniSave& save = saves.For(PathOf(r, paths));
    if (r.keys == Keys::PerType) {
      // The per-type keys go type by type: every key of type 4, then of type 5, ...
      size_t end = i;
      while (end < n && kRows[end].keys == Keys::PerType) ++end;
      // The loops are turned round compared with the table: the outer one goes over types, the
      // inner one over the run's rows, and the mask skips pairs without a key. For types 1 and 2
      // only Polarity%i is left.
      for (int t : kTypeOrder)
        for (size_t k = i; k < end; ++k) {
          const SettingRow& row = kRows[k];
          if (!(row.types & (1u << t))) continue;
          std::snprintf(key, sizeof key, row.key, t);
          WriteOne(row, key, Bytes(s, row.offset) + t * row.stride, save);
        }
      // The loop's own ++i then moves to the first row after the run.
      i = end - 1;
      continue;
    }
    if (r.keys == Keys::One) {
      if (r.width != Width::IntList && r.width != Width::U16List) WriteOne(r, r.key, Bytes(s, r.offset), save);
      continue;
    }
    int last = r.keys == Keys::Numbered ? r.last : s.posLevelN;
    for (int k = r.first; k <= last && k <= r.last; ++k) {
      std::snprintf(key, sizeof key, r.key, k);
      WriteOne(r, key, Bytes(s, r.offset) + (k - r.first) * r.stride, save);
    }
  }
  // Nothing is committed until each row has been handed over, so a failure here concerns the whole
  // set of files.
  return saves.Commit();
}

// Reads up to 20 characters to a comma, a control character or the terminator. The number is
// parsed with base 0, so 0x10 gives 16 and 010 gives 8, and an empty token gives 0.
int32_t ParseIntToken(const char* text, int32_t* out) {
  char copy[21];
  int n = 0;
  int32_t consumed = 0;
  bool atEnd = false;
  for (;;) {
    // Taken as signed, a byte of 0x80 or above is negative, falls below the space character and
    // ends the token like a control character does.
    signed char c = static_cast<signed char>(text[consumed]);
    if (c == 0) {
      atEnd = true;
      break;
    }
    // The buffer is full, so the token ends without consuming this character. The rest of a longer
    // token becomes the start of the next one.
    if (n == 20) break;
    ++consumed;
    if (c == ',' || c < ' ') break;
    copy[n++] = c;
  }
  copy[n] = 0;
  *out = n ? static_cast<int32_t>(std::strtol(copy, nullptr, 0)) : 0;
  // The answer 0 means that the text ended, not that no value was found: "12" stores 12 and
  // answers 0, while "12," answers 3.
  if (atEnd) return 0;
  return consumed;
}

// The text must end with a terminator, since ParseIntToken does not know length; length only
// decides whether another token is tried. An n of 0 or less writes nothing and answers 0.
int16_t ParseIntList(int32_t* out, const char* text, int32_t length, int32_t n) {
  if (!out || !text || length < 2) return 0;
  for (int32_t i = 0; i < n; ++i) out[i] = 0;
  int32_t pos = 0;
  int16_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t used = ParseIntToken(text + pos, &out[i]);
    ++count;
    // The last token was already stored and counted before this exit, so "10,20,30" answers 3.
    if (used == 0) break;
    pos += used;
    // Stops after a trailing comma: "6,12," has used all 5 characters after two tokens and answers
    // 2, where another pass would count an empty third value.
    if (pos >= length) break;
  }
  return count;
}

}  // namespace somnara

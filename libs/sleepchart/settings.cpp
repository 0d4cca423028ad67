// The hypnogram settings file (NHYPVIEW.INF form) and the palette, pens and brushes it implies.
#include <cstdio>
#include <cstring>

#include "platform/inifile.h"
#include "record.h"
#include "shell.h"

namespace sleepchart {
namespace {

// Moves the hypnogram settings between an INI file and the record, and builds the drawing objects
// from the record's colours. A load sets each field it covers, from its key or from the default
// given here, and ends by replacing the palette, pens and brushes. A save writes a smaller set of
// keys in one transaction, so the rest of the file keeps its own values. The exported calls find
// the record, choose between the given path and the record's own, and pass both on.
constexpr const char* kBase = "BASEINFO";
constexpr const char* kStage = "STAGEINFO";
constexpr const char* kPanel = "PANELINFO";

// Reads a text key into a field of size bytes (size - 1 characters at most).
void ReadText(const char* section, const char* key, const char* def, char* field, uint32_t size, const char* path) {
  plat::IniGetString(section, key, def, field, size, path);
}

int32_t ReadInt(const char* section, const char* key, int32_t def, const char* path) {
  return int32_t(plat::IniGetInt(section, key, def, path));
}

// Returns buf itself, so a key lasts only until the next call with the same buffer. The longest
// key here, TopicLabel16, needs 13 of the 32 bytes with its NUL.
template <typename... Args>
const char* Key(char (&buf)[32], const char* format, Args... args) {
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

bool WriteFormatted(plat::IniSave& save, const char* section, const char* key, const char* format, long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return save.Write(section, key, text);
}

}  // namespace

// A null or empty path leaves the record and its drawing objects untouched. Otherwise a missing
// key does not keep the earlier value: the field goes back to its default, so loading a sparse
// file resets the rest.
void HypReadBaseInfo(HypInfo& r, const char* path) {
  if (!path || !*path) return;
  ReadText(kBase, "ScoreTitle", "R&K", r.scoreTitle, sizeof r.scoreTitle, path);
  r.leftSpaceChrN = ReadInt(kBase, "LeftSpaceChrN", 8, path);
  r.scoreMode = int16_t(ReadInt(kBase, "ScoreMode", 0, path));
  r.epochSeconds = ReadInt(kBase, "EpochTime", 20, path);
  r.viewEpochs = ReadInt(kBase, "ViewEpoch", 1000, path);
  r.maxStage = int16_t(ReadInt(kBase, "MaxStage", 7, path));
  r.capacity = ReadInt(kBase, "MaxEpoch", 2880, path);
  r.dividChar = int16_t(ReadInt(kBase, "DividChar", 2, path));
  r.waveLink = int16_t(ReadInt(kBase, "WaveLink", 1, path));
  r.topicEnable = int16_t(ReadInt(kBase, "TopicEnable", 2, path));
  r.reportTimeMode = int16_t(ReadInt(kBase, "ReportTimeMode", 0, path));
  ReadText(kBase, "CSVFile", "", r.csvFile, sizeof r.csvFile, path);
  ReadText(kBase, "MetaFile", "", r.metaFile, sizeof r.metaFile, path);
  char key[32];
  for (int u = 1; u <= kStages; ++u) {
    HYPSTAGEDEF& s = r.stages[u - 1];
    s.type = int16_t(ReadInt(kStage, Key(key, "Type%u", u), 0, path));
    ReadText(kStage, Key(key, "Label%u", u), "", s.label, sizeof s.label, path);
    ReadText(kStage, Key(key, "ShortLabel%u", u), "", s.shortLabel, sizeof s.shortLabel, path);
    ReadText(kStage, Key(key, "ScoreLabel%u", u), "", s.scoreLabel, sizeof s.scoreLabel, path);
    s.color = int16_t(ReadInt(kStage, Key(key, "Color%u", u), 0, path));
    s.width = int16_t(ReadInt(kStage, Key(key, "Width%u", u), 2, path));
    // Without a key each stage takes its own number, so the default positions are all different.
    s.pos = int16_t(ReadInt(kStage, Key(key, "Pos%u", u), u, path));
  }
  r.remDetectEpochs = ReadInt(kStage, "RemDetectEpochs", 45, path);
  for (int u = 1; u <= kStages; ++u) r.buttons[u - 1] = int16_t(ReadInt(kPanel, Key(key, "Btn%u", u), 0, path));
  // A missing topic key reads as its own name (the short label: its first two characters).
  for (int u = 1; u <= kTopics; ++u) {
    Key(key, "TopicLabel%u", u);
    ReadText(kStage, key, key, r.topicLabel[u - 1], 15, path);
    Key(key, "TopicShort%u", u);
    ReadText(kStage, key, key, r.topicShort[u - 1], 3, path);
  }
  HypCreateStagePalette(r);
}

// Every key in one save of the file: a failed write leaves the file as it was.
bool HypWriteBaseInfo(HypInfo& r, const char* path) {
  if (!path || !*path) return false;
  // Score title, score mode, left space, stage definitions and panel buttons are not written: a
  // change to them in the record lasts only until the next load.
  plat::IniSave save(path);
  WriteFormatted(save, kBase, "EpochTime", "%lli", r.epochSeconds);
  WriteFormatted(save, kBase, "ViewEpoch", "%lli", r.viewEpochs);
  WriteFormatted(save, kBase, "MaxStage", "%lli", uint16_t(r.maxStage));
  WriteFormatted(save, kBase, "MaxEpoch", "%lli", r.capacity);
  WriteFormatted(save, kBase, "DividChar", "%llu", uint16_t(r.dividChar));
  // The cast keeps the number unsigned in the file: -1 is stored as 65535, and the reader's
  // int16_t cast turns that back into -1.
  WriteFormatted(save, kBase, "WaveLink", "%llu", uint16_t(r.waveLink));
  WriteFormatted(save, kBase, "TopicEnable", "%llu", uint16_t(r.topicEnable));
  WriteFormatted(save, kBase, "ReportTimeMode", "%llu", uint16_t(r.reportTimeMode));
  save.Write(kBase, "CSVFile", r.csvFile);
  save.Write(kBase, "MetaFile", r.metaFile);
  WriteFormatted(save, kStage, "RemDetectEpochs", "%lli", r.remDetectEpochs);
  char key[32];
  for (int u = 1; u <= kTopics; ++u) {
    save.Write(kStage, Key(key, "TopicLabel%u", u), r.topicLabel[u - 1]);
    save.Write(kStage, Key(key, "TopicShort%u", u), r.topicShort[u - 1]);
  }
  return save.Commit();
}

// The new palette is made before anything is released, so on failure the answer is 0 and the old
// palette, pens and brushes all stay in use. Pen and brush i draw in palette entry i.
int32_t HypCreateStagePalette(HypInfo& r) {
  void* palette = shell::NewPalette(r.colors);
  if (!palette) return 0;
  // The replaced palette is released too: nothing else holds it.
  shell::DeleteObject(r.gdi.palette);
  r.gdi.palette = palette;
  for (int i = 0; i < kStages; ++i) {
    shell::DeleteObject(r.gdi.pens[i]);
    r.gdi.pens[i] = shell::NewPen(i);
    shell::DeleteObject(r.gdi.brushes[i]);
    r.gdi.brushes[i] = shell::NewBrush(i);
  }
  return 1;
}

}  // namespace sleepchart

using namespace sleepchart;

extern "C" {

// A null path means the record's own settings file; a given path is used for this load only and is
// not stored. The 1 says that the record was found, not that a file was read.
int32_t WINAPI NSLEEPCHARTLoadBaseInfo(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  HypReadBaseInfo(*r, path ? path : r->settingsPath);
  return 1;
}

int32_t WINAPI NSLEEPCHARTSaveBaseInfo(HHYPINFO h, const char* path) {
  HypInfo* r = Lock(h);
  if (!r) return 0;
  // A record without a settings file has nothing to save; a save that failed answers 0 and
  // leaves the file as it was.
  const char* target = path ? path : r->settingsPath;
  // This test must come before the write, which answers false for an empty path.
  if (!*target) return 1;
  return HypWriteBaseInfo(*r, target) ? 1 : 0;
}

}  // extern "C"

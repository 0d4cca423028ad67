// The plug-in's settings: one table of every key of RESPLOG.INI ([INITIAL], [GRAPHINFO],
// [RESPAUTO], [HRINFO], [DSAINFO]), RESPLOGOPT.INI, SCORELOAD.INF [INITIAL], the report layout
// file's switches and DOLVEN.INF, with its default, its field and whether (and when) it is
// written back. The reader walks the table in its order; the writer walks the keys that are
// written back in the order they are written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/airscan/window/respanaly.h"

namespace airscan_plug {

enum class SettingsFile : uint8_t { RespLog, RespLogOpt, ScoreLoad, Layout, Dolven };

// When a key is read and written back.
enum class When : uint8_t {
  Always,
  Never,
  SavePanel,    // only with SavePanelMode > 0
  ScoreOption,  // only with ScoreOption > 0
  EventEnable,  // written only with EventEnable non-zero (always read)
};

// The field behind a key: a 16- or 32-bit number or a text of its size.
struct FieldRef {
  uint16_t* u16 = nullptr;
  int32_t* i32 = nullptr;
  char* text = nullptr;
  size_t size = 0;
};

struct SettingsKey {
  SettingsFile file;
  const char* section;
  const char* key;
  const char* def;  // the default as the file would hold it ("%i", or the text)
  When read, write;
  FieldRef (*field)(RespAnalyInfo&);
};

// Every key, in the order it is read.
const SettingsKey* SettingsKeys(size_t* count);
// The keys written back, in the order they are written (each a row of SettingsKeys).
const SettingsKey* const* WrittenKeys(size_t* count);

// The paths of OPTM_SETPATH kind 0 (the settings folder ends with "\"): RESPLOG.INI is restored
// from the folder's DEFAULT\ copy when missing, the layout file is chosen. False when a path
// would not fit its field (nothing is kept then).
bool SetSettingsFolder(RespAnalyInfo& r, const char* folder);
// OPTM_SETPATH kind 2: the program folder (without its "\") and the paths built from it.
// False when a path would not fit.
bool SetProgramFolder(RespAnalyInfo& r, const char* folder);

// Reads every key into the record, the trend condition's user traces of [GRAPHINFO] among them.
void ReadSettings(RespAnalyInfo& r);
// The trend condition of [GRAPHINFO] (all 18 traces), as the open of a recording reads it.
void ReadTrendCondition(RespAnalyInfo& r);
// Writes the keys marked so, each file replaced whole once; nothing at all before the
// settings were read (no paths yet). False when a file could not be written.
bool WriteSettings(const RespAnalyInfo& r);

// The path of a key's file in the record ("" when not set).
const char* PathOf(const RespAnalyInfo& r, SettingsFile file);

}  // namespace airscan_plug

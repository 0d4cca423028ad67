/*
 * Carries settings between a DBaseInfo and its section of the settings file. LoadSettings fills
 * the instance, and each save function writes its own keys through WriteText, which refuses when
 * there is no settings path. The label and folder savers check their arguments first, then change
 * the instance, then write, so after a failed write the instance still holds the new value.
 */
#include "settings.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "platform/seams.h"

namespace archivist {

namespace {

const char kSection[] = ARCHIVIST_SECTION;
const char* const kButtonKeys[kFolderButtons] = {"PathName1", "PathName2", "PathName3", "PathName4"};
const char* const kPlacementKeys[] = {"PosX", "PosY", "Width", "Height"};

bool HasPath(const DBaseInfo& info) { return info.iniPath[0] != 0; }

void ReadText(const DBaseInfo& info, const char* key, const char* def, char* out, uint32_t size) {
  plat::IniGetString(kSection, key, def, out, size, info.iniPath);
}

bool WriteText(const DBaseInfo& info, const char* key, const char* value) {
  return HasPath(info) && plat::IniWriteString(kSection, key, value, info.iniPath);
}

}  // namespace

Placement LoadSettings(DBaseInfo& info) {
  Placement p{};
  if (!HasPath(info)) return p;
  for (int i = 0; i < kFolderButtons; ++i) {
    // The default label is the button's own number: i = 2 gives "3" for PathName3.
    char def[2] = {static_cast<char>('1' + i), 0};
    // The size passed counts the closing null, so 17 bytes let 16 through.
    ReadText(info, kButtonKeys[i], def, info.buttonLabels[i], kButtonLabelRead + 1);
  }
  ReadText(info, "ExportPath", "", info.exportPath, sizeof info.exportPath);
  ReadText(info, "PSGFPath", "", info.listFolder, sizeof info.listFolder);
  // Where the list-folder menu searches and where deletes back up (tests name scratch folders).
  ReadText(info, "ListRoots", "", info.driveRoots, sizeof info.driveRoots);
  ReadText(info, "BackupPath", "", info.backupFolder, sizeof info.backupFolder);
  // This must follow the read of PSGFPath: "D:" has length 2 and is replaced, "D:\" has 3 and
  // stays. The default goes into the instance only, not back to the file.
  if (std::strlen(info.listFolder) < 3)
    std::snprintf(info.listFolder, sizeof info.listFolder, "C:\\PSGF%i\\", plat::NowLocal().year);
  // The order must match kPlacementKeys, since the index alone pairs a field with its key.
  int32_t* fields[] = {&p.x, &p.y, &p.width, &p.height};
  for (int i = 0; i < 4; ++i)
    *fields[i] = static_cast<int32_t>(plat::IniGetInt(kSection, kPlacementKeys[i], 0, info.iniPath));
  return p;
}

bool SavePlacement(const DBaseInfo& info, const Placement& p) {
  const int32_t values[] = {p.x, p.y, p.width, p.height};
  bool ok = HasPath(info);
  // The first failed write ends the loop; keys written before it keep their new values.
  for (int i = 0; i < 4 && ok; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", values[i]);
    ok = WriteText(info, kPlacementKeys[i], text);
  }
  return ok;
}

bool SaveButtonLabel(DBaseInfo& info, int button, const char* label) {
  if (button < 1 || button > kFolderButtons || !label) return false;
  // The label is cut once and both copies come from the cut text, so the instance and the file
  // agree: "Sleep lab 2" becomes "Sleep la" in both.
  char cut[kButtonLabelWrite + 1];
  plat::CopyText932(cut, sizeof cut, label);
  plat::CopyText932(info.buttonLabels[button - 1], kButtonLabelSize, cut);
  return WriteText(info, kButtonKeys[button - 1], cut);
}

bool SaveExportPath(DBaseInfo& info, const char* folder) {
  if (!folder) return false;
  size_t length = std::strlen(folder);
  // Comparing the last character with "\" would be wrong for double-byte text, where 0x5C can be
  // the second half of a character.
  const char* last = plat::LastPathSeparator(folder);
  bool ends = length > 0 && last == folder + length - 1;
  // The separator must fit too: a folder that fills the field is refused, never cut.
  if (length + (ends ? 0 : 1) > plat::kMaxPath) return false;
  std::snprintf(info.exportPath, sizeof info.exportPath, "%s%s", folder, ends ? "" : "\\");
  return WriteText(info, "ExportPath", info.exportPath);
}

bool SaveListFolder(DBaseInfo& info, const char* folder) {
  if (!folder || std::strlen(folder) > plat::kMaxPath) return false;
  plat::CopyText932(info.listFolder, sizeof info.listFolder, folder);
  return WriteText(info, "PSGFPath", info.listFolder);
}

}  // namespace archivist

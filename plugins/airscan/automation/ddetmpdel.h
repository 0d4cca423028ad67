// The automation topic TMPDEL deletes one file a client names: only a regular file inside the
// user's temporary folder. The text is read as an absolute path and normalised ('/' as '\',
// repeated separators and "." parts dropped); ".." parts, device names, streams and wildcards,
// other drives, UNC and device paths, relative paths and paths outside the folder are refused
// by their text alone. Then the named object itself is opened (a link at the end is not
// followed): a folder, a link or junction, or an object whose final path lies outside the
// folder's final path (a junction on the way) is refused, and what was opened is deleted.
#pragma once
#include <cstdint>
#include <string>

namespace airscan_plug {

enum class TempDeleteVerdict : uint8_t {
  Deleted,
  NotAbsolute,  // relative, rooted without a drive, empty
  OtherDrive,   // another drive letter, a UNC path
  DotDot,       // a ".." part
  Device,       // a device name (CON, NUL, COM1, ...) or a device path (\\.\, \\?\)
  BadName,      // a stream (':'), wildcard, control character, a part ending in '.' or ' '
  TooLong,      // more than 259 characters
  OutsideTemp,  // not below the temporary folder
  Missing,      // nothing of that name
  Folder,
  Link,  // a symbolic link, junction or other reparse point, or reached through one
  Failed,  // the delete itself failed (in use, read-only)
  NoTempFolder,
};

const char* TempDeleteVerdictName(TempDeleteVerdict v);

// The text check: the normalised path in `path` when the verdict is Deleted (meaning "may be
// tried"). `tempFolder` is the folder as the system names it (absolute, with or without its
// trailing '\').
TempDeleteVerdict TempDeletePath(const char* text, const char* tempFolder, std::string* path);

// True when `path` (normalised) lies strictly below `folder` (normalised): compared without
// case for ASCII letters, stepping over double-byte characters.
bool PathBelow(const std::string& path, const std::string& folder);

// What the file system tells about the object a path names.
struct TempFileFacts {
  bool found = false;
  bool folder = false;
  bool link = false;      // the object is a reparse point
  std::string finalPath;  // its final path, links on the way resolved ("" when unknown)
};

// The file system under the rule: the DLL's is Win32, the native tests' a fake.
class TempFiles {
 public:
  virtual ~TempFiles() = default;
  // The temporary folder as named and its final path; false when there is none.
  virtual bool TempFolder(std::string* named, std::string* finalPath) = 0;
  // Opens the object itself, not following a link at its end; facts.found false when missing.
  virtual void Open(const std::string& path, TempFileFacts* facts) = 0;
  virtual bool DeleteOpened() = 0;  // deletes what Open opened
  virtual void Close() = 0;
};

// The whole rule: checks the text, opens, checks the object, deletes it.
TempDeleteVerdict RespTempDelete(const char* text, TempFiles& files);

}  // namespace airscan_plug

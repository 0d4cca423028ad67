/*
 * Decides whether a path may be deleted as a temporary file and, if so, deletes it. TempDeletePath
 * judges the text alone: it normalises path and temporary folder by the same rules and requires
 * the one to lie below the other. RespTempDelete then opens the object through TempFiles, checks
 * what it is and where it really lies, and deletes it by the same handle. In the text stage the
 * verdict Deleted only means "passed so far"; a deletion has been requested only when
 * RespTempDelete returns it.
 */
#include "plugins/airscan/automation/ddetmpdel.h"

#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/mbcs.h"

namespace airscan_plug {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameNoCase(const std::string& a, const char* b) {
  return plat::CompareNoCase932(a.c_str(), b) == 0;
}

// A reserved device name, with or without an extension and trailing blanks before it.
bool IsDeviceName(const std::string& part) {
  // Cut at the first dot, so "nul.tar.gz" gives "nul" and "CON .txt" gives "CON" once the blank is
  // dropped.
  std::string base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (SameNoCase(base, d)) return true;
  // Exactly one digit counts: "COM1" and "lpt9.txt" are refused, "COM10" is an ordinary name.
  if (base.size() == 4 && (SameNoCase(base.substr(0, 3), "COM") || SameNoCase(base.substr(0, 3), "LPT")) &&
      base[3] >= '0' && base[3] <= '9')
    return true;
  return false;
}

// Splits a path after its "X:" into parts at '\' (whole characters only).
std::vector<std::string> Parts(const char* p) {
  std::vector<std::string> out;
  std::string cur;
  while (*p) {
    const char* next = plat::NextChar932(p);
    // In code page 932 the second byte of a character can be 0x5C, the code of '\'. Only a
    // one-byte character separates; a plain byte search would cut such a name in two.
    if (next - p == 1 && *p == '\\') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.append(p, size_t(next - p));
    }
    p = next;
  }
  out.push_back(cur);
  return out;
}

// The shared normalisation of a path and of the temporary folder.
TempDeleteVerdict Normalise(const char* text, std::string* out) {
  // *out is written only when every check passes, so callers must look at the verdict first.
  if (!text || !*text) return TempDeleteVerdict::NotAbsolute;
  if (std::strlen(text) > plat::kMaxPath) return TempDeleteVerdict::TooLong;
  std::string s;
  for (const char* p = text; *p;) {
    const char* next = plat::NextChar932(p);
    // Slashes are turned first, so that "//server/x" meets the same tests below as "\\server\x".
    if (next - p == 1 && *p == '/') s += '\\';
    else s.append(p, size_t(next - p));
    p = next;
  }
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // \\.\ and \\?\ reach devices and raw names; \\server\share is another machine's drive.
    if (s.size() >= 3 && (s[2] == '.' || s[2] == '?')) return TempDeleteVerdict::Device;
    return TempDeleteVerdict::OtherDrive;
  }
  const bool drive = s.size() >= 2 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':';
  // "C:a.txt" is refused as well, since it depends on the current folder of drive C.
  if (!drive || s.size() < 3 || s[2] != '\\') return TempDeleteVerdict::NotAbsolute;
  // The capital drive letter lets TempDeletePath compare drives by one byte. As an example,
  // "c:/Temp//./a.txt" comes out as "C:\Temp\a.txt".
  std::string result{Upper(s[0]), ':'};
  const std::vector<std::string> parts = Parts(s.c_str() + 3);
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    // Refused and not resolved, even where the result would still lie in the folder.
    if (part == "..") return TempDeleteVerdict::DotDot;
    // Unsigned, because lead bytes from 0x81 up would be negative in a signed char and count as
    // control characters. The colon also rules out stream names such as "a.txt:b".
    for (unsigned char c : part)
      if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
        return TempDeleteVerdict::BadName;
    // Windows drops trailing dots and blanks, so "a.txt." names "a.txt" and "..." names "..".
    if (part.back() == '.' || part.back() == ' ') return TempDeleteVerdict::BadName;
    if (IsDeviceName(part)) return TempDeleteVerdict::Device;
    result += '\\';
    result += part;
  }
  if (result.size() == 2) result += '\\';  // the drive's root
  *out = result;
  return TempDeleteVerdict::Deleted;
}

}  // namespace

const char* TempDeleteVerdictName(TempDeleteVerdict v) {
  switch (v) {
    case TempDeleteVerdict::Deleted: return "deleted";
    case TempDeleteVerdict::NotAbsolute: return "not absolute";
    case TempDeleteVerdict::OtherDrive: return "other drive";
    case TempDeleteVerdict::DotDot: return "dot-dot";
    case TempDeleteVerdict::Device: return "device";
    case TempDeleteVerdict::BadName: return "bad name";
    case TempDeleteVerdict::TooLong: return "too long";
    case TempDeleteVerdict::OutsideTemp: return "outside temp";
    case TempDeleteVerdict::Missing: return "missing";
    case TempDeleteVerdict::Folder: return "folder";
    case TempDeleteVerdict::Link: return "link";
    case TempDeleteVerdict::Failed: return "failed";
    case TempDeleteVerdict::NoTempFolder: return "no temp folder";
  }
  return "?";
}

// Both arguments are expected in normalised form. The folder itself does not count as below
// itself.
bool PathBelow(const std::string& path, const std::string& folder) {
  std::string base = folder;
  // Turns a root "C:\" into "C:", but leaves a final 0x5C that is the second half of a character.
  if (!base.empty() && base.back() == '\\' && plat::LastPathSeparator(base.c_str()) == base.c_str() + base.size() - 1)
    base.pop_back();
  // With the folder "C:\Temp" (7 bytes), "C:\Tempest\a" fails because byte 7 is 'e', and
  // "C:\Temp\" fails because no name follows.
  if (base.empty() || path.size() <= base.size() + 1 || path[base.size()] != '\\') return false;
  // The prefix must end on a whole character of the path.
  const char* p = path.c_str();
  while (size_t(p - path.c_str()) < base.size()) p = plat::NextChar932(p);
  // The walk steps past the folder's length when that length falls inside a two-byte character;
  // the '\' found there was then no separator.
  if (size_t(p - path.c_str()) != base.size()) return false;
  return plat::CompareNoCase932(path.substr(0, base.size()).c_str(), base.c_str()) == 0;
}

TempDeleteVerdict TempDeletePath(const char* text, const char* tempFolder, std::string* path) {
  std::string folder;
  // The folder is judged first, so an unusable one gives NoTempFolder whatever the text says.
  if (Normalise(tempFolder, &folder) != TempDeleteVerdict::Deleted) return TempDeleteVerdict::NoTempFolder;
  std::string p;
  const TempDeleteVerdict v = Normalise(text, &p);
  if (v != TempDeleteVerdict::Deleted) return v;
  if (p[0] != folder[0]) return TempDeleteVerdict::OtherDrive;
  if (!PathBelow(p, folder)) return TempDeleteVerdict::OutsideTemp;
  *path = p;
  return TempDeleteVerdict::Deleted;
}

TempDeleteVerdict RespTempDelete(const char* text, TempFiles& files) {
  std::string named, finalFolder, path;
  if (!files.TempFolder(&named, &finalFolder)) return TempDeleteVerdict::NoTempFolder;
  const TempDeleteVerdict v = TempDeletePath(text, named.c_str(), &path);
  if (v != TempDeleteVerdict::Deleted) return v;
  TempFileFacts facts;
  // From here on each way out has to call Close.
  files.Open(path, &facts);
  if (!facts.found) {
    files.Close();
    return TempDeleteVerdict::Missing;
  }
  TempDeleteVerdict verdict = TempDeleteVerdict::Deleted;
  std::string finalPath, finalBase;
  // The temporary folder may itself be reached through a junction. If "C:\Temp" leads to
  // "D:\Scratch", the object's final path starts with "D:\Scratch" and has to be compared with
  // that. The named folder serves when the final one cannot be normalised.
  if (Normalise(finalFolder.c_str(), &finalBase) != TempDeleteVerdict::Deleted) Normalise(named.c_str(), &finalBase);
  // Links come before folders because a junction has both attributes. DeleteOpened stands last, so
  // it runs only after the other tests have passed.
  if (facts.link) verdict = TempDeleteVerdict::Link;
  else if (facts.folder) verdict = TempDeleteVerdict::Folder;
  // A junction on the way leads elsewhere: the object's own final path must lie in the folder.
  else if (Normalise(facts.finalPath.c_str(), &finalPath) != TempDeleteVerdict::Deleted ||
           !PathBelow(finalPath, finalBase))
    verdict = TempDeleteVerdict::Link;
  else if (!files.DeleteOpened()) verdict = TempDeleteVerdict::Failed;
  files.Close();
  return verdict;
}

}  // namespace airscan_plug

/*
 * Works out the start-up path, the settings paths and the second-start decision from plain
 * arguments, without touching a file or window. Results go to the caller's buffers, which are left
 * empty on refusal.
 */
#include "app/somnara/startup.h"

#include <cstdio>
#include <cstring>

#include "platform/mbcs.h"

namespace somnara {

namespace {

// True when byte i of text (length n) starts a character: not the trail of a double-byte one.
bool StartsCharacter(const char* text, size_t n, size_t i) {
  // The walk starts at the front because a trail byte can equal a lead byte or an ASCII character;
  // looking at byte i alone cannot tell.
  const char* p = text;
  while (static_cast<size_t>(p - text) < n) {
    size_t at = static_cast<size_t>(p - text);
    if (at == i) return true;
    if (at > i) return false;
    p = plat::NextChar932(p);
  }
  return false;
}

}  // namespace

bool StartupPathFromCommandLine(const char* commandLine, char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  out[0] = 0;
  if (!commandLine) return true;
  size_t n = std::strlen(commandLine);
  if (n >= outSize) return false;
  std::memcpy(out, commandLine, n + 1);
  if (n <= 1) return true;
  if (out[0] == '"') {
    // Moving n bytes from the second one on takes the terminator along.
    std::memmove(out, out + 1, n);
    --n;
  }
  if (n == 0) return true;
  // The blank put here is what the loop below cuts at.
  if (out[n - 1] == '"' && StartsCharacter(out, n, n - 1)) out[n - 1] = ' ';
  // Only the last two bytes are looked at: "night.DAT a" ends at its blank, while "a b.DAT" keeps
  // its own.
  for (size_t i = n >= 2 ? n - 2 : 0; i < n; ++i) {
    if (out[i] == ' ' && StartsCharacter(out, n, i)) {
      out[i] = 0;
      break;
    }
  }
  return true;
}

bool BuildFolderPaths(const char* folder, FolderPaths* out) {
  if (!out) return false;
  std::memset(out, 0, sizeof *out);
  if (!folder) return false;
  struct {
    char* path;
    const char* suffix;
  } const rows[] = {
      {out->cond, "\\COND\\"},
      {out->ini, "\\COND\\SOMNARA.INI"},
      {out->patient, "\\COND\\PATIENT.INF"},
      {out->hubBase, "\\COND\\SOMNARA.INF"},
      {out->dbInfo, "\\COND\\DBINFO.INF"},
      {out->fnKeys, "\\COND\\VIEWFKEY.INF"},
      {out->title, "\\COND\\PRGTITLE.INF"},
      {out->help, "\\HELP\\SOMNARA.HLP"},
      {out->manual, "\\HELP\\SOMNARA.PDF"},
  };
  for (const auto& r : rows) {
    int n = std::snprintf(r.path, kSettingsPathSize, "%s%s", folder, r.suffix);
    // snprintf answers the length it needed, so 288 already means a cut path.
    if (n < 0 || static_cast<size_t>(n) >= kSettingsPathSize) {
      std::memset(out, 0, sizeof *out);
      return false;
    }
  }
  return true;
}

SecondStart DecideSecondStart(bool runningViewer, size_t pathLength, int32_t doubleExe) {
  if (!runningViewer) return SecondStart::Run;
  // A path of four characters or fewer counts as none. A longer one wins over doubleExe.
  if (pathLength > 4) return SecondStart::HandOverPath;
  if (doubleExe > 0) return SecondStart::BringForward;
  return SecondStart::Run;
}

}  // namespace somnara

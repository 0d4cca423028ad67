/*
 * Builds the header and title texts in buffers the caller owns, cut to their size. Subject, file
 * and title text is copied or stepped through with the code page 932 helpers, since a trail byte
 * can look like a backslash.
 */
#include "app/somnara/mainwindow/headertext.h"

#include <cstdio>
#include <cstring>

#include "platform/mbcs.h"

namespace somnara {

void HeaderDateText(int32_t year, int32_t month, int32_t day, char* out, size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%4i/%02i/%02i", static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

void HeaderNameText(const char* firstName, bool privateMask, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!firstName) return;
  if (!privateMask) {
    plat::CopyText932(out, size, firstName);
    return;
  }
  size_t n = 0;
  // NextChar932 steps over both bytes of a double-byte character, so two such characters give two
  // stars, not four. The n + 1 keeps room for the closing zero.
  for (const char* p = firstName; *p && n + 1 < size; p = plat::NextChar932(p)) out[n++] = '*';
  out[n] = 0;
}

bool HeaderFileText(const char* dataFile, char* out, size_t size) {
  if (!dataFile || !out || size == 0 || std::strlen(dataFile) <= 2) return false;
  const char* sep = plat::LastPathSeparator(dataFile);
  // The last separator must itself be a backslash; a path whose last one is of another kind is
  // refused.
  if (!sep || *sep != '\\') return false;
  plat::CopyText932(out, size, sep + 1);
  return true;
}

void WindowTitleText(int16_t viewerType, int16_t reader, const char* viewTitle, char* out, size_t size) {
  if (!out || size == 0) return;
  const char* name = "";
  switch (viewerType) {
    case 0: name = reader ? "Tolvane" : "Marlix"; break;
    case 1: name = "Keldascope"; break;
    case 2: name = "Drovalis"; break;
    default: break;
  }
  char title[512];
  if (viewTitle && viewTitle[0]) std::snprintf(title, sizeof title, "%s-%s", name, viewTitle);
  else std::snprintf(title, sizeof title, "%s", name);
  // Cut on a character boundary: a title of PRGTITLE.INF longer than the field loses its end.
  plat::CopyText932(out, size, title);
}

const char* OpenModeText(int16_t openMode) {
  switch (openMode) {
    case 0: return "No File";
    case 1: return "READ/WRITE";
    case 2: return "  READ  ";
  }
  return "--";
}

}  // namespace somnara

/*
 * Picks the layout file of the reports and reads the global switches and the report form from it.
 * SetReportLayoutFile has to come first, because FindReportForm and WriteReportLanguage work on
 * the path it leaves in the record. The form search builds section names with ReportSectionName
 * and tries each with ReadReportTitle.
 */
#include "plugins/stagewise/views/reportlayout.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "plugins/stagewise/engine/profile.h"

namespace stagewise {
namespace {

#ifdef _WIN32
constexpr const char* kLayoutName = "COND\\ASTAGERPTX.INF";
#else
constexpr const char* kLayoutName = "COND/ASTAGERPTX.INF";
#endif

}  // namespace

bool SetReportLayoutFile(AUTOSTAGEINFO& info) {
  info.reportKind = 0;
  const bool inProgram = JoinFolder(info.reportLayoutFile, info.programFolder, kLayoutName);
  if (inProgram && plat::FileExists(info.reportLayoutFile)) {
    // The fallback below overwrites the path just joined, so reportLayoutFile names the file in
    // use.
    info.reportKind = 1;
  } else if (!JoinFolder(info.reportLayoutFile, info.settingsFolder, "HYPNOLOG.INI")) {
    info.reportLanguage = info.reportErrorColor = 0;
    return false;
  }
  const char* path = info.reportLayoutFile;
  const int16_t org = ProfileInt16("INITIAL", "OrgReport", 0, path);
  // Applies to either file, so HYPNOLOG.INI can also lead to the form search below.
  if (org > 0) info.reportKind = org;
  info.reportLanguage = ProfileInt16("INITIAL", "ReportLanguage", 0, path);
  info.reportErrorColor = ProfileInt16("INITIAL", "ReportErrorColor", 0, path);
  if (info.reportKind != 0) FindReportForm(info);
  return true;
}

void ReportSectionName(int32_t form, int32_t orientation, char* out) {
  if (!out) return;
  out[0] = '\0';
  // The longest name, "PRINTTRENDCOND0", has 15 characters and fills kSectionNameSize exactly with
  // its NUL.
  const int suffix = orientation == 1 ? 0 : 1;
  if (form == REPORTFORM_SLEEP)
    std::snprintf(out, kSectionNameSize, "PRINTCOND%i", suffix);
  else if (form == REPORTFORM_TREND)
    std::snprintf(out, kSectionNameSize, "PRINTTRENDCOND%i", suffix);
  else if (form >= REPORTFORM_FREE1 && form <= REPORTFORM_FREE4)
    std::snprintf(out, kSectionNameSize, "FREEFORM%i-%i", form - 9, suffix);
  else if (form >= REPORTFORM_SPECIAL1 && form <= REPORTFORM_SPECIAL6)
    std::snprintf(out, kSectionNameSize, "SPECIALFORM%i-%i", form - 13, suffix);
}

bool ReadReportTitle(const char* section, const char* path, char (&out)[kReportTitleSize]) {
  out[0] = '\0';
  if (!section || !*section) return false;
  plat::IniGetString(section, "SleepReportTitle", "", out, kReportTitleSize, path);
  out[plat::BoundedLength932(out, kReportTitleSize - 1)] = '\0';
  // Counts bytes, so a single double-byte character is already a title.
  return std::strlen(out) >= 2;
}

void FindReportForm(AUTOSTAGEINFO& info) {
  char section[kSectionNameSize];
  char title[kReportTitleSize];
  // Orientation 0 asks for the landscape section here; the special forms below pass 1 for
  // portrait. reportForm is written only on a hit.
  ReportSectionName(REPORTFORM_FREE1, 0, section);
  if (ReadReportTitle(section, info.reportLayoutFile, title)) {
    info.reportForm = REPORTFORM_FREE1;
    return;
  }
  for (int form = REPORTFORM_SPECIAL1; form <= REPORTFORM_SPECIAL6; ++form) {
    ReportSectionName(form, 1, section);
    if (ReadReportTitle(section, info.reportLayoutFile, title)) {
      info.reportForm = static_cast<int16_t>(form);
      return;
    }
  }
}

bool WriteReportLanguage(AUTOSTAGEINFO& info, int16_t language) {
  // Set before the path is tested, so the choice holds in memory even without a file.
  info.reportLanguage = language;
  if (!info.reportLayoutFile[0]) return false;
  plat::IniSave save(info.reportLayoutFile);
  save.WriteInt("INITIAL", "ReportLanguage", language);
  return save.Commit();
}

}  // namespace stagewise

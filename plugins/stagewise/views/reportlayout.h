// The report layout file: "COND\ASTAGERPTX.INF" in the program folder, or the manual scoring
// plug-in's "HYPNOLOG.INI" in the settings folder when there is none (which offers only the
// two summary forms). It names the report forms, holds a section of placement keys per form
// and orientation, and the global switches of section INITIAL.
#pragma once
#include <cstdint>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

// Report form numbers.
enum ReportFormNumber : int16_t {
  REPORTFORM_SLEEP = 0,     // "Sleep Summary"
  REPORTFORM_TREND = 1,     // "Trend Summary"
  REPORTFORM_FREE1 = 10,    // 10-13: free forms, the page stays empty
  REPORTFORM_FREE4 = 13,
  REPORTFORM_SPECIAL1 = 14,  // 14-19: special forms 1-6
  REPORTFORM_SPECIAL6 = 19,
};

constexpr int kSectionNameSize = 16;
constexpr int kReportTitleSize = 128;  // a page and the preview list show 127 characters

// Chooses the layout file once the program and settings folders are in the record: its path
// into reportLayoutFile, the report kind (1 with the layout file, 0 with HYPNOLOG.INI, or
// OrgReport when above 0), ReportLanguage and ReportErrorColor; then, for a kind other than 0,
// FindReportForm. False (kind 0, no path) when neither folder gives a path that fits.
bool SetReportLayoutFile(AUTOSTAGEINFO& info);

// The first form that the layout file titles: 10 when the landscape section of form 10 has a
// title, else the first of 14-19 whose portrait section has one; else the form stays.
void FindReportForm(AUTOSTAGEINFO& info);

// The section of a form: orientation 1 gives the portrait ("0") variant, any other value the
// landscape ("1") one; an unknown form gives "". out holds at least kSectionNameSize bytes.
void ReportSectionName(int32_t form, int32_t orientation, char* out);

// SleepReportTitle of a section into out (kReportTitleSize); true when it is a title (2 or
// more characters).
bool ReadReportTitle(const char* section, const char* path, char (&out)[kReportTitleSize]);

// The trend window's language commands: ReportLanguage into the record and, in one save, into
// section INITIAL of the layout file ("0" or "1"). False when the save failed (the file then
// stays as it was; the record keeps the new language).
bool WriteReportLanguage(AUTOSTAGEINFO& info, int16_t language);

}  // namespace stagewise

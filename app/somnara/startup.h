// What one process start decides before any window exists: the recording path of the
// command line and whether this start runs or hands over to a viewer already running.
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

// The start-up path buffer holds 575 characters and its terminator.
constexpr size_t kStartupPathSize = 576;
// Every settings-file path buffer holds 287 characters and its terminator.
constexpr size_t kSettingsPathSize = 288;

// The command line as a recording path: a leading double quote is dropped, a closing one
// becomes a blank, and a blank among the last two characters ends the path there. Double-byte
// characters are stepped over whole, so their trail bytes are never taken for a quote or a
// blank. A command line longer than the buffer is refused: out is left empty and the answer
// is false (a cut path would name another file).
bool StartupPathFromCommandLine(const char* commandLine, char* out, size_t outSize);

// The viewer's folder paths, built from the program folder (no trailing backslash).
struct FolderPaths {
  char cond[kSettingsPathSize];      // "<folder>\COND\"
  char ini[kSettingsPathSize];       // SOMNARA.INI
  char patient[kSettingsPathSize];   // PATIENT.INF
  char hubBase[kSettingsPathSize];   // SOMNARA.INF, the RECORDHUB base settings
  char dbInfo[kSettingsPathSize];    // DBINFO.INF, the ARCHIVIST settings
  char fnKeys[kSettingsPathSize];    // VIEWFKEY.INF
  char title[kSettingsPathSize];     // PRGTITLE.INF
  char help[kSettingsPathSize];      // HELP\SOMNARA.HLP
  char manual[kSettingsPathSize];    // HELP\SOMNARA.PDF
};

// Fills every path; false (and every path empty) when one of them would not fit its buffer,
// so that no settings file is ever read or written under a cut name.
bool BuildFolderPaths(const char* programFolder, FolderPaths* out);

// The settings files put back from COND\DEFAULT when missing, in their order.
// PRGTITLE.INF has no factory copy.
constexpr const char* kFactoryFiles[] = {"SOMNARA.INI", "PATIENT.INF", "SOMNARA.INF", "DBINFO.INF", "VIEWFKEY.INF"};

enum class SecondStart {
  Run,            // no viewer runs, or one runs and a second one starts beside it
  HandOverPath,   // bring the running viewer forward and hand it the recording path
  BringForward,   // bring the running viewer forward only (DoubleExe), then end
};

// runningViewer: a SOMNARAPLATE window exists. pathLength: of the start-up path.
SecondStart DecideSecondStart(bool runningViewer, size_t pathLength, int32_t doubleExe);

}  // namespace somnara

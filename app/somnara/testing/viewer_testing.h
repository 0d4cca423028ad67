// What the viewer's Wine tests share: a program folder of the test's own, viewer processes
// started in it, and the process's GDI and USER object counts.
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace somnara {
struct PlateRecord;
}

namespace somnara::testing {

#ifdef SOMNARA_DEMO_NIGHT
// The native build's demo night as a Windows path (the test targets that read it define it).
inline std::string DemoNight() {
  std::string p = SOMNARA_DEMO_NIGHT;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}
// A night the native build writes beside the demo night ("clinic-night.EDF").
inline std::string BesideDemoNight(const char* name) {
  const std::string p = DemoNight();
  return p.substr(0, p.find_last_of('\\') + 1) + name;
}
#endif

// Opens a recording in the main window as the user's open does; an EDF file that does not name
// its recorder makes RECORDHUB ask for it, and the question is answered with its first choice.
int32_t OpenAnswering(HWND w, PlateRecord* rec, const std::string& path);

// A fresh folder under the temporary folder with SOMNARA.exe, every DLL of the build and
// COND\DEFAULT copied from the build's program folder (the test program's own); removed at the end.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& name, bool withProgram);
  ~ProgramFolder();
  const std::string& Path() const { return path_; }
  std::string Cond(const char* file) const { return path_ + "\\COND\\" + file; }

 private:
  std::string path_;
};

bool FileThere(const std::string& path);
std::string IniText(const std::string& path, const char* section, const char* key);

// A viewer process started in a folder with a command line; its main window once it is up.
struct ViewerProcess {
  PROCESS_INFORMATION pi{};
  bool Start(const std::string& folder, const std::string& arguments);
  // Waits (bounded) for the process's visible SOMNARAPLATE window.
  HWND MainWindow(int seconds = 60) const;
  // Waits (bounded) for the process to end; answers its exit code, or -1 while it still runs.
  int Wait(int seconds = 60) const;
  void Close();
  ~ViewerProcess();
};

// The visible SOMNARAPLATE windows of the desktop.
std::vector<HWND> ViewerWindows();

// Live GDI objects and windows of this process (Wine counts neither in GetGuiResources).
int GdiObjects();
int UserWindows();

// The texts of a window, of every window inside it and of every entry of its drop-down lists
// that are not plain ASCII: an English window must have none.
std::vector<std::string> NonAsciiTexts(HWND w);

// The first window inside parent (at any depth) of the window class name; nullptr for none.
HWND FindClass(HWND parent, const char* name);

// Dispatches the queued messages for about ms milliseconds.
void Pump(int ms);
// The same through the viewer's own message loop: key messages go through its accelerators
// and the current panel, as when the user presses them.
void PumpAsViewer(int ms);
// A key as the user presses it: down and up posted to the window with the focus, Shift held or
// not, then about ms milliseconds of the viewer's own loop.
void PressKeyAsViewer(WPARAM key, bool shift, int ms);

// The main window started inside this process as the viewer starts it, with the settings of a
// program folder and a language; the start-up continuation (command 1000) has run.
HWND OpenMainWindow(const std::string& folder, int language);

}  // namespace somnara::testing

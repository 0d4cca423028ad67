// The event log panel of the side panel, the event sound output, the AV window and the
// picture library binding. What they keep lives in the main record (EventMedia), so that the
// chosen media event, the cursor and the paths survive the panel.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "app/somnara/panels/wavefile.h"

namespace somnara {

struct PlateRecord;

// The panel's messages from the main window.
constexpr UINT EVPM_REFRESH = WM_USER + 101;     // (0, 0) rebuild, select the rows of the page
constexpr UINT EVPM_LISTCHANGED = WM_USER + 102; // (0, 0) take the list again, time mode, buttons
constexpr UINT EVPM_SELECTPAGE = WM_USER + 110;  // (0, page start point) unless a row was chosen
constexpr UINT EVPM_CURSOR = WM_USER + 120;      // (cursor points from the page start, same)

struct EventMedia {
  // Panel state
  void* list;              // HMARKLEDGER lent by RECORDHUB
  int32_t cursor;          // points from the page start, -1 not set
  bool rowChosen;          // a row was chosen with the mouse since the last refresh
  int32_t code;            // 0, 0x1120 or 0x1121
  int32_t points, seconds; // time of the remembered media event
  int64_t soundSize;       // bytes of its sound file, 0 when missing or short
  char soundPath[260], picturePath[260];
  // Sound output
  int16_t waveDevices;
  WaveFormat format;
  HWAVEOUT device;
  uint8_t* buffer;         // the samples, size + 256 bytes, owned here
  uint32_t dataSize, frames;
  int16_t soundLoaded;
  uint32_t deviceVolume;
  // AV window and picture library
  int16_t imageAvailable;
  HWND avWindow;
};

// The panel for its template name ("EVENTLOGSETUP_JP0" ...); nullptr when it cannot be made.
HWND EventLogPanelCreate(HWND main, PlateRecord* rec, const char* templateName);

// Start-up (device query, picture library) and exit (AV window, sound, library).
void EventMediaStart(HWND main, PlateRecord* rec);
void EventMediaStop(HWND main, PlateRecord* rec);
// The main window's command 1003 (the AV window went); true when handled.
bool EventMediaCommand(HWND main, PlateRecord* rec, int id);

// Sound output.
int16_t SoundQueryDevice(HWND main, PlateRecord* rec);
int16_t SoundLoadWave(HWND main, PlateRecord* rec, const char* path);
void SoundPlay(HWND w, PlateRecord* rec);
// MM_WOM_DONE (flag 0), MM_WOM_CLOSE (flag 1) and the main window's destruction (flag 0).
void SoundRelease(HWND main, int flag);
// The device's MM_WOM_DONE (flag 0) and MM_WOM_CLOSE (flag 1): a report of a device that a newer
// load has closed is ignored, so that it cannot free the sound loaded after it.
void SoundDeviceReport(HWND main, HWAVEOUT from, int flag);

// AV window: 1 when it has just been opened, else 0.
int16_t AVWindowToggle(HWND main, PlateRecord* rec);
INT_PTR CALLBACK AVWindowDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// Picture library: 0 bound, -1 already loaded, -2 not loadable, 1 BMPtoDIB, 2 JPGtoDIB missing.
int16_t ImageLibLoad(int ignored);
int16_t ImageLibBind();
int16_t ImageLibFree();

}  // namespace somnara

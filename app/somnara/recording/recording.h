// Opening and closing recordings, the page feed of the monitor and the page and epoch control,
// as the main window runs them.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "app/somnara/viewer.h"
#include "platform/filedialog.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

constexpr int kMonitorId = IDC_MONITOR, kScrollBarId = IDC_SCROLL;

// A child of a main window that every page move reaches (the monitor, the page clock, epoch
// and cursor fields, the scroll bar), found once: GetDlgItem asks the window server for the
// window's whole child list each time. The handle kept is checked against the window and the
// id before it is used, so a control made again is found again.
HWND PageItem(HWND main, int id);

// The monitor child of a main window, one synchronous message at a time.
class WindowMonitor : public MonitorPort {
 public:
  explicit WindowMonitor(HWND main) : m_(PageItem(main, kMonitorId)) {}
  int64_t Send(uint32_t msg, uint64_t wp, int64_t lp) override {
    return m_ ? static_cast<int64_t>(SendMessageA(m_, msg, static_cast<WPARAM>(wp), static_cast<LPARAM>(lp))) : 0;
  }

 private:
  HWND m_;
};

// The one open/save-file record of the viewer's dialogs.
plat::FileDialogRecord& ViewerDialogRecord();
// The open-file call of the open-recording dialog (tests script the answer).
using OpenDialogCall = BOOL(WINAPI*)(OPENFILENAMEA*);
void SetOpenDialogCall(OpenDialogCall call);

// 1 opened, 0 dialog cancelled, -1 not opened, -2 an element file.
int32_t ViewOpenRecord(HWND w, PlateRecord* rec, const char* path);
// 1 when a recording was open and is now closed, else 0.
int32_t ViewCloseRecord(HWND w, PlateRecord* rec);
// The close button and menu item: the recording closed, and the monitor, the panels and the
// header cleared when one was open.
void ViewCloseAndClear(HWND w, PlateRecord* rec);
// The file list's texts of the selected recording (" " while none is open).
void FileListShowRecording(PlateRecord* rec, const char* text);
// 0 every plug-in saved (or nothing open), -1 a plug-in failed.
int32_t ViewSaveResults(HWND w, PlateRecord* rec);
// The opening with its report on the status line.
void ViewOpenAndReport(HWND w, PlateRecord* rec, const char* path);

// The page build (monitor and plug-ins); start seconds or -1.
int32_t PlatePageRefresh(HWND w, PlateRecord* rec);
void PlateSetupChannels(HWND w, PlateRecord* rec);
void PlateUpdateChannels(HWND w, PlateRecord* rec);
void PagePositionShow(HWND w, PlateRecord* rec);
// The epoch scroll bar for a recording of so many epochs.
void EpochScrollSetRange(HWND w, int32_t epochs);
void CursorTimeShow(HWND w, PlateRecord* rec);
void PageSetSpan(HWND w, PlateRecord* rec, int32_t seconds);
void DigitalFilterSet(HWND w, PlateRecord* rec, int32_t value);

// The page and recording commands; true when the command was one of them.
bool RecordingCommand(HWND w, PlateRecord* rec, int id, int code, HWND sender);
// Timers 801, 802, 805, 806; true when the timer was one of them.
bool RecordingTimer(HWND w, PlateRecord* rec, UINT_PTR id);
void RecordingScroll(HWND w, PlateRecord* rec, int code, int pos);
void PageStopTimers(HWND w, PlateRecord* rec);

void MonitorOnNotify(HWND w, PlateRecord* rec, HWND monitor, int code);
void MontageOnNotify(HWND w, PlateRecord* rec, HWND table, int code);

// Shown by PlateShowHeader's caller and the opening.
void PlateShowHeader(HWND w, PlateRecord* rec);

}  // namespace somnara

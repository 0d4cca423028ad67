// The skeleton every plug-in of this system is built on: its class registration, the window
// record behind the window, the message table walked by one dispatcher, the handler shapes that
// accept a message without acting (ignore) or answer 16-bit 0, and the notification of the
// viewer by post or send. A plug-in adds its own rows in front of the base table and its own
// fields behind the base record.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/plugsupport/plugsupport.h"
#include "platform/winskel/winskel.h"
#include "plugin.h"

namespace plugbase {

// Window extra data. The protocol's 32-bit longs are 64-bit pointers on this target, so each
// place is 8 bytes wide; the order is the skeleton's (record, host, font, control id).
constexpr int kLongRecord = plugsupport::kLongRecord;    // the window record
constexpr int kLongHost = plugsupport::kLongOwner;       // the viewer's main window, from OPTM_ATTACH
constexpr int kLongFont = 16;                             // the window's font
constexpr int kWordControlId = plugsupport::kWordId12;   // the slot's control id, from OPTM_ATTACH
constexpr int kWindowExtra = 26;

constexpr UINT kClassStyle = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;  // 0x400B

// The record behind a window, zero-initialised at WM_CREATE and freed at WM_DESTROY.
struct PlugRecord {
  uint32_t size;  // sizeof the whole record, the plug-in's own fields included
  HWND own;
  HWND host;
  uint16_t controlId;
  int32_t lineHeight;  // text height of the window's font + 4
};

// One row of a message table: messages first..last go to handler (the window skeleton's rows).
using PlugHandler = winskel::Handler;
using PlugMessageRow = winskel::Row;

// How a plug-in's record is made: the base record is the first member of a plug-in's own.
struct PlugRecordSpec {
  size_t size;
  void* (*make)();           // new, zero-initialised; nullptr when it fails
  void (*free)(void* record);
};

template <class T>
PlugRecordSpec RecordSpecOf() {
  return PlugRecordSpec{sizeof(T), []() -> void* { return new (std::nothrow) T{}; },
                        [](void* r) { delete static_cast<T*>(r); }};
}

// Registers a global class of the skeleton's attributes (grey background, arrow cursor).
ATOM PlugRegisterClass(HINSTANCE instance, const char* name, WNDPROC proc);

// The record of a window (nullptr when none could be made).
PlugRecord* PlugRecordOf(HWND w);
template <class T>
T* PlugRecordAs(HWND w) {
  return static_cast<T*>(static_cast<void*>(PlugRecordOf(w)));
}
HWND PlugHost(HWND w);
uint16_t PlugControlId(HWND w);

// The handler shapes shared by every plug-in (accepted, nothing done: 0; 16-bit 0) and the
// notification routine, WM_COMMAND(MAKELONG(control id, code), own window) to the host: the
// shared support library's (with its paint that draws nothing, plugsupport::PlugPaintNothing).
using plugsupport::NotifyHostPostW12;
using plugsupport::NotifyHostSendW12;
using plugsupport::PlugAnswerZero;
using plugsupport::PlugIgnoreMessage;
LRESULT PlugDefault(HWND w, UINT msg, WPARAM wp, LPARAM lp);  // DefWindowProc

// The base message table (the whole table of PLUGBASE): the protocol's rows over the window
// skeleton, which stores the font (kLongFont; WM_GETFONT stays the default procedure's), answers
// enabling and the dialog code. A plug-in's own
// rows come first: the dispatcher takes the first row that holds the message, then the base's,
// then the default procedure. WM_CREATE
// makes the record from spec, OPTM_ATTACH stores host and id and then calls onAttach (the bare
// skeleton posts requests 100 and 150; a real plug-in posts OPTN_ATTACHED).
//
// The messages a plug-in answers are hooks in place of rows (protocol): a hook given answers
// its message after the plug-in's own rows and before the base's; onDestroy runs at WM_DESTROY
// before the record is freed. Own rows stay for what no other plug-in answers.
struct PlugProtocol {
  PlugHandler size = nullptr;         // WM_SIZE
  PlugHandler paint = nullptr;        // WM_PAINT
  PlugHandler command = nullptr;      // WM_COMMAND
  PlugHandler timer = nullptr;        // WM_TIMER
  PlugHandler setPath = nullptr;      // OPTM_SETPATH
  PlugHandler request = nullptr;      // OPTM_REQUEST
  PlugHandler setHandle = nullptr;    // OPTM_SETHANDLE
  PlugHandler getHandle = nullptr;    // OPTM_GETHANDLE
  PlugHandler openRecord = nullptr;   // OPTM_OPENRECORD
  PlugHandler closeRecord = nullptr;  // OPTM_CLOSERECORD
  PlugHandler saveResult = nullptr;   // OPTM_SAVERESULT
  PlugHandler reloadInfo = nullptr;   // OPTM_RELOADINFO
  PlugHandler setValue = nullptr;     // OPTM_SETVALUE
  PlugHandler getValue = nullptr;     // OPTM_GETVALUE
  PlugHandler setText = nullptr;      // OPTM_SETTEXT
  PlugHandler getText = nullptr;      // OPTM_GETTEXT
  PlugHandler refresh = nullptr;      // OPTM_REFRESH
  PlugHandler setPosition = nullptr;  // OPTM_SETPOSITION
  PlugHandler getPosition = nullptr;  // OPTM_GETPOSITION
  PlugHandler epochLabel = nullptr;   // OPTM_GETEPOCHLABEL
  PlugHandler keyCommand = nullptr;   // OPTM_KEYCOMMAND
  PlugHandler runEnded = nullptr;     // OPTM_RUNENDED
  PlugHandler setMonitor = nullptr;   // OPTM_SETMONITOR
  PlugHandler pageDone = nullptr;     // OPTM_PAGEDONE
  PlugHandler pageMarks = nullptr;    // OPTM_PAGEMARKS
  PlugHandler pageWave = nullptr;     // OPTM_PAGEWAVE
  PlugHandler eventRequest = nullptr; // OPTM_GETEVENTREQ
  PlugHandler statusText = nullptr;   // OPTM_GETSTATUSTEXT
};
struct PlugClass {
  const PlugMessageRow* rows;
  size_t rowCount;
  PlugRecordSpec record;
  void (*onAttach)(HWND w);
  void (*onDestroy)(HWND w) = nullptr;
  // What the plug-in takes from its font once the skeleton has stored it at kLongFont (the
  // window skeleton's onFont), in place of the base's PlugMeasureFont.
  void (*onFont)(HWND w, HFONT font) = nullptr;
  PlugProtocol protocol{};
};
LRESULT PlugDispatch(const PlugClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The base table alone, for a plug-in's own handler that also wants the base's handling.
LRESULT PlugBaseDispatch(const PlugClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp);

// The base's font hook: the record's line height (the font's text height + 4), nothing
// without a record.
void PlugMeasureFont(HWND w, HFONT font);

// The bare skeleton's attach: posts requests 100 and 150.
void PlugBaseAttach(HWND w);
// A real plug-in's attach: posts OPTN_ATTACHED.
void PlugPostAttached(HWND w);

}  // namespace plugbase

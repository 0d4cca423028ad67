// The viewer's broadcasts to its plug-ins: one small sender per message, each walking the used
// A slots, then the used B slots. The slot table, walk order and skip rules belong to the
// plug-in host (plugin_broadcast.cpp sends through it).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace somnara {

// OPTM_OPENRECORD (the recording's epochs after the epoch offset, path) to every used slot: the
// size of a new score, a part epoch at the end counted as one and no epoch past the recording.
void PluginBroadcastOpenRecord(HWND main, int32_t epochs, const char* path);
// OPTM_CLOSERECORD (0, 0) to every used slot.
void PluginBroadcastCloseRecord(HWND main);
// After the subject data were saved: the privacy mask and the recording's subject texts to every
// used slot, then OPTI_HYPNOCHANGED 0.
void PluginBroadcastPatientTexts(HWND main);
// OPTM_SAVERESULT (0, 0) to every used slot, all asked; -1 when any answer was negative, else 0.
int32_t PluginBroadcastSaveResult(HWND main);
// OPTM_SETPOSITION (0, seconds) to every used slot but `except` (nullptr: none skipped).
void PluginBroadcastPosition(HWND main, int32_t seconds, HWND except);
// OPTM_RUNENDED (code, 0).
void PluginBroadcastRunEnded(HWND main, int32_t code);
// OPTM_REFRESH (kind, 0) to every used slot.
void PluginBroadcastRefresh(HWND main, int32_t kind);
// OPTM_REQUEST (0, code) to every used slot.
void PluginBroadcastRequest(HWND main, int32_t code);
// OPTM_SETVALUE (MAKELONG(item, index), value) to every used slot but `except`.
void PluginBroadcastValue(HWND main, int32_t item, int32_t index, int32_t value, HWND except);
// OPTM_KEYCOMMAND (MAKELONG(kind, n), 0): the key-capture window alone when there is one.
int32_t PluginBroadcastKey(HWND main, int32_t kind, int32_t n);
// OPTM_DISPLAYTOGGLE (MAKELONG(1, which), 0).
void PluginBroadcastDisplayToggle(HWND main, int32_t which);
// The panel fill/take messages (index 0-7) and the area deletes (0-4): (monitor, page start point).
void PluginBroadcastPanel(HWND main, int32_t index, HWND monitor, int32_t pageStart);
void PluginBroadcastAreaDelete(HWND main, int32_t index, HWND monitor, int32_t pageStart);
// Cursor and area values to the slots that asked for them.
void PluginBroadcastCursorMove(HWND main, int32_t point);
void PluginBroadcastCursorSet(HWND main, int32_t point);
void PluginBroadcastArea(HWND main, int32_t channel, int32_t start, int32_t end);
// OPTM_GETEPOCHLABEL in walk order until one answers; false (label empty) when none does.
bool PluginQueryEpochLabel(HWND main, int32_t epoch, char* label, size_t size);
// The page feed to the page-data subscribers: OPTI_PAGETIME then OPTM_PAGEWAVE per channel,
// OPTM_PAGEMARKS, OPTM_PAGEDONE.
void PluginBroadcastPageWave(HWND main, int32_t display, int32_t rate, const int16_t* samples, int32_t count,
                             int32_t pageSeconds);
void PluginBroadcastPageMarks(HWND main, int32_t rate, const int16_t* samples, int32_t count);
void PluginBroadcastPageDone(HWND main, int32_t pageStart);

}  // namespace somnara

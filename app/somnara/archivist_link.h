// The viewer's calls into the file-list library, in one place: the instance, its items and
// texts, the owner notifications and the window export.
#pragma once
#include <windows.h>

#include <cstdint>

namespace somnara {

// Item and text codes of the file-list instance and its notifications.
constexpr int16_t kDbiLanguage = 1, kDbiOpenMode = 2, kDbiFileTypes = 3, kDbiReadOnly = 4, kDbiFolder = 5;
constexpr int16_t kDbtDataFolder = 2, kDbtFilePath = 3, kDbtSelected = 10, kDbtItem11 = 11;
constexpr int kDbwnShown = 10, kDbwnHidden = 11, kDbwnOpenFile = 20;
constexpr int16_t kDbWindowHide = 0, kDbWindowShow = 1, kDbWindowToggle = 2, kDbWindowQuery = 10;

using DbHandle = void*;

uint16_t DbGetVersion();
DbHandle DbCreate(const char* settingsPath);
void DbDelete(DbHandle db);
int32_t DbSetInfo(DbHandle db, int16_t item, int32_t value);
int32_t DbGetInfo(DbHandle db, int16_t item);
int32_t DbSetText(DbHandle db, int16_t item, int16_t index, const char* text);
// buffer: 260 characters.
int32_t DbGetText(DbHandle db, int16_t item, int16_t index, char* buffer);
void DbSetMsgWnd(DbHandle db, HWND owner, UINT message);
// -1 when the handle is not the library's or the command is unknown.
int32_t DbOpenWindow(DbHandle db, int16_t command, HWND parent);

}  // namespace somnara

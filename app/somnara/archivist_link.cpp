// Bound at run time by ordinal until the library's header and import library are in the
// tree; a missing library answers every call with its failure result.
#include "app/somnara/archivist_link.h"

namespace somnara {

namespace {

// The function-local static loads the library on the first call and keeps the result for the rest
// of the run. A failed load is kept too, as null, and is not tried again.
HMODULE Library() {
  static HMODULE lib = LoadLibraryA("ARCHIVIST.dll");
  return lib;
}

// Null comes back both for a missing library and for an ordinal it does not export, so each caller
// tests one pointer. The cast checks nothing: F must match the export's arguments and calling
// convention exactly.
template <class F>
F Entry(unsigned ordinal) {
  HMODULE lib = Library();
  if (!lib) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

uint16_t DbGetVersion() {
  auto f = Entry<uint16_t(WINAPI*)()>(99);
  return f ? f() : 0;
}

DbHandle DbCreate(const char* path) {
  auto f = Entry<DbHandle(WINAPI*)(const char*)>(1);
  return f ? f(path) : nullptr;
}

void DbDelete(DbHandle db) {
  auto f = Entry<DbHandle(WINAPI*)(DbHandle)>(2);
  if (f && db) f(db);
}

int32_t DbSetInfo(DbHandle db, int16_t item, int32_t value) {
  // The export takes one more argument than this wrapper, passed as 0 between item and value.
  auto f = Entry<int32_t(WINAPI*)(DbHandle, int16_t, int32_t, int32_t)>(3);
  return f ? f(db, item, 0, value) : 0;
}

int32_t DbGetInfo(DbHandle db, int16_t item) {
  auto f = Entry<int32_t(WINAPI*)(DbHandle, int16_t, int32_t)>(4);
  return f ? f(db, item, 0) : 0;
}

int32_t DbSetText(DbHandle db, int16_t item, int16_t index, const char* text) {
  auto f = Entry<int32_t(WINAPI*)(DbHandle, int16_t, int16_t, const char*)>(5);
  return f ? f(db, item, index, text) : 0;
}

int32_t DbGetText(DbHandle db, int16_t item, int16_t index, char* buffer) {
  auto f = Entry<int32_t(WINAPI*)(DbHandle, int16_t, int16_t, char*)>(6);
  // Emptied before the call, so a missing library still leaves a terminated string.
  if (buffer) buffer[0] = 0;
  return f ? f(db, item, index, buffer) : 0;
}

void DbSetMsgWnd(DbHandle db, HWND owner, UINT message) {
  auto f = Entry<void(WINAPI*)(DbHandle, HWND, UINT)>(9);
  if (f) f(db, owner, message);
}

int32_t DbOpenWindow(DbHandle db, int16_t command, HWND parent) {
  auto f = Entry<int32_t(WINAPI*)(DbHandle, int16_t, HWND, intptr_t)>(10);
  // Failure is -1 here, not the 0 of the other calls.
  return f ? f(db, command, parent, 0) : -1;
}

}  // namespace somnara

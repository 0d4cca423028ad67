// The window system's side of the record: GDI objects, the numbered confirmation dialog and
// global memory blocks for text images (the clipboard takes them as they are).
#include <windows.h>

#include <cstring>

#include "dllmain.h"
#include "paneutil.h"
#include "shell.h"

namespace sleepchart::shell {

// The local struct has the layout of LOGPALETTE with room for nine entries, since LOGPALETTE
// itself declares just one. Each colour carries red in its low byte: 0x00FF8000 becomes red 0,
// green 128, blue 255.
void* NewPalette(const uint32_t colors[9]) {
  struct {
    WORD version, count;
    PALETTEENTRY entries[9];
  } lp{0x300, 9, {}};
  for (int i = 0; i < 9; ++i) {
    lp.entries[i].peRed = BYTE(colors[i] & 0xFF);
    lp.entries[i].peGreen = BYTE((colors[i] >> 8) & 0xFF);
    lp.entries[i].peBlue = BYTE((colors[i] >> 16) & 0xFF);
    lp.entries[i].peFlags = 0;
  }
  return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
}

void* NewPen(int i) { return CreatePen(PS_SOLID, 1, PALETTEINDEX(i)); }
void* NewBrush(int i) { return CreateSolidBrush(PALETTEINDEX(i)); }
void DeleteObject(void* object) {
  if (object) ::DeleteObject(static_cast<HGDIOBJ>(object));
}

int32_t AskAcceptTemporaryScore() {
  MessageBeep(0);
  return PaneUtilNumberedDialog(GetFocus(), ModuleInstance(), 102);
}

HHYPTEXT NewTextImage(const char* bytes, size_t size) {
  // An empty text still asks for one zeroed byte, because a movable block of size 0 comes back
  // discarded and cannot be locked.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
  if (!block) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, bytes, size);
    GlobalUnlock(block);
    // The caller now owns the block; on a failed lock it is freed here instead.
    return block;
  }
  GlobalFree(block);
  return nullptr;
}

char* LockTextBlock(HHYPTEXT block, size_t* size) {
  if (!block) return nullptr;
  // GlobalSize may exceed the size asked for, so *size is an upper bound of the text.
  const SIZE_T n = GlobalSize(block);
  char* p = n ? static_cast<char*>(GlobalLock(block)) : nullptr;
  *size = p ? size_t(n) : 0;
  return p;
}

void UnlockTextBlock(HHYPTEXT block) { GlobalUnlock(block); }

}  // namespace sleepchart::shell

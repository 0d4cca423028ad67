// What the core asks of the window system: the record's GDI objects, the confirmation of a
// temporary score, and the blocks that text images travel in. The DLL answers with GDI, the
// numbered dialog and global memory (shell_win.cpp); the portable core with stand-ins that
// tests can watch (shell_portable.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "sleepchart.h"

namespace sleepchart::shell {

// A logical palette of the nine colours (COLORREF, red in the low byte), nullptr on failure.
void* NewPalette(const uint32_t colors[9]);
// A solid pen of width 1 and a solid brush in palette index i.
void* NewPen(int paletteIndex);
void* NewBrush(int paletteIndex);
void DeleteObject(void* object);

// Beeps and asks whether the temporary score is to be accepted; 1 means OK.
int32_t AskAcceptTemporaryScore();

// A new block holding bytes of text, owned by the caller; nullptr without memory.
HHYPTEXT NewTextImage(const char* bytes, size_t size);

// A caller's text block locked for one call: its bytes and its size, nullptr when it cannot be
// locked. Every lock is matched by one unlock.
char* LockTextBlock(HHYPTEXT block, size_t* size);
void UnlockTextBlock(HHYPTEXT block);

}  // namespace sleepchart::shell

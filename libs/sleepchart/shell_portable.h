// The portable core's stand-ins for the window system, with what the tests look at.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sleepchart.h"

namespace sleepchart::shell {

// GDI stand-ins created and not yet deleted.
int LiveObjects();
// The next answers of AskAcceptTemporaryScore (2, cancel, once they run out); how often it asked.
void QueueConfirmAnswer(int32_t answer);
int ConfirmationsAsked();

// The portable form of a caller's text block (a movable global block on Windows): size bytes,
// zeroed, until freed.
HHYPTEXT NewTextBlock(size_t size);
void FreeTextBlock(HHYPTEXT block);
// Its bytes and size, nullptr for a block that is not live.
char* LockTextBlock(HHYPTEXT block, size_t* size);

}  // namespace sleepchart::shell

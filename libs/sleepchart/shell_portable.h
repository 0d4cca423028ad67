// The portable core's stand-ins for the window system, with what the tests look at.
#pragma once
#include <cstdint>

namespace sleepchart::shell {

// GDI stand-ins created and not yet deleted.
int LiveObjects();
// The next answers of AskAcceptTemporaryScore (2, cancel, once they run out); how often it asked.
void QueueConfirmAnswer(int32_t answer);
int ConfirmationsAsked();

}  // namespace sleepchart::shell

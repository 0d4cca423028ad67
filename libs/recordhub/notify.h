// Notifications to the viewer: posted, never sent, with the code in the high word of wParam.
#pragma once
#include <cstdint>

#include "hub.h"

namespace recordhub {

// Posts (notify message, MAKEWPARAM(0, code), 0) when both the window and message are non-zero.
void PostNotification(const Info& info, uint16_t code);

}  // namespace recordhub

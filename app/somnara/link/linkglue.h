// The main window's side of the link with outside applications.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/somnara/viewer.h"

namespace somnara {

// True for the link's message numbers: 1824, 1825 and 1834 to 1837.
bool IsLinkMessage(UINT msg);
// The answer to one link message sent to the main window.
LRESULT PlateOnLinkMessage(HWND w, PlateRecord* rec, UINT msg, WPARAM wp, LPARAM lp);
// The page (seconds from the recording start) to the linked applications, while linking is on.
void PlateTellLinksPage(HWND w, PlateRecord* rec, int32_t seconds);
// The released time cursor (samples into the page) to the linked applications.
void PlateTellLinksCursor(HWND w, PlateRecord* rec, int32_t cursorInPage);

}  // namespace somnara

// The core without a window system: the selection and confirmation dialogs cannot be shown,
// so they answer Cancel, and a rebuild runs its ticks one after another and ends with OK.
#include "events.h"
#include "seams.h"

namespace recordhub {
namespace {

int32_t NoSelection(const Info&, bool, uint16_t*, char*) { return 2; }
int32_t NoConfirmation(const Info&, int32_t) { return 2; }
int32_t RunToTheEnd(EventLogRebuild& r) {
  if (!RebuildBegin(r)) return RebuildEnd(r, 2);
  while (RebuildTick(r)) {
  }
  return RebuildEnd(r, 1);
}

const EventDialogs kNoDialogs = {NoSelection, NoConfirmation, RunToTheEnd};

}  // namespace

const EventDialogs* ProductEventDialogs() { return &kNoDialogs; }

}  // namespace recordhub

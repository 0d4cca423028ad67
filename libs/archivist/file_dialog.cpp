// The library's one open-file dialog record, for the copy picker: no initial folder, *.DAT.
#include "platform/filedialog.h"

namespace archivist {

plat::FileDialogRecord& FileDialog() {
  static plat::FileDialogRecord record("", "DAT");
  return record;
}

}  // namespace archivist

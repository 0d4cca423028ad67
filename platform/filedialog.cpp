#include "platform/filedialog.h"

#include "platform/mbcs.h"

namespace plat {

FileDialogRecord::FileDialogRecord(const char* folder, const char* extension) {
  CopyText932(initialFolder, sizeof initialFolder, folder ? folder : "");
  CopyText932(defaultExtension, sizeof defaultExtension, extension ? extension : "");
  InitOpenFileNameDefaults(*this, nullptr, 0);
}

void InitOpenFileNameDefaults(FileDialogRecord& r, HWND, int) {
  r.ofn = OPENFILENAMEA{};
  r.ofn.lStructSize = kOpenFileNameSize;
  r.ofn.lpstrFilter = r.filter;
  r.ofn.lpstrFile = r.file;
  r.ofn.nMaxFile = kDialogFileSize;
  r.ofn.lpstrFileTitle = r.fileTitle;
  r.ofn.nMaxFileTitle = kDialogFileTitleSize;
  r.ofn.lpstrInitialDir = r.initialFolder;
  r.ofn.lpstrTitle = r.title;
  r.ofn.lpstrDefExt = r.defaultExtension;
}

}  // namespace plat

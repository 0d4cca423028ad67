#include "platform/filedialog.h"

#include <cstring>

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

void ProposeRememberedFile(FileDialogRecord& r, HWND owner, const char* title, const char* filter,
                           const char* remembered, size_t rememberedSize) {
  CopyText932(r.filter, sizeof r.filter - 1, filter ? filter : "");
  r.filter[sizeof r.filter - 1] = 0;
  for (char& c : r.filter)
    if (c == '|') c = 0;
  CopyText932(r.title, sizeof r.title, title ? title : "");
  r.initialFolder[0] = r.file[0] = 0;
  DWORD flags = OFN_SHAREAWARE;
  if (remembered && BoundedLength932(remembered, rememberedSize) >= 7) {
    CopyText932(r.file, sizeof r.file, remembered);
    CopyText932(r.initialFolder, sizeof r.initialFolder, remembered);
    if (char* cut = std::strrchr(r.initialFolder, '\\')) cut[1] = 0;
    flags |= OFN_PATHMUSTEXIST;
  }
  r.ofn.hwndOwner = owner;
  r.ofn.Flags = flags;
}

OPENFILENAMEA PlainSaveRequest(HWND owner, const char* filter, char* file, DWORD fileSize, const char* defaultExtension,
                               DWORD flags) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = fileSize;
  ofn.lpstrDefExt = defaultExtension;
  ofn.Flags = flags;
  return ofn;
}

}  // namespace plat

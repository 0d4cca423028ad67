#include "fileops.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/debugsink.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "scan.h"

namespace archivist {

namespace {

namespace fs = std::filesystem;
using P = fs::path;
P Native(const std::string& path) { return NativePath(path); }

bool SameText(const std::string& a, const std::string& b) { return plat::CompareNoCase932(a.c_str(), b.c_str()) == 0; }

// The main files of the listed formats: such a file is a recording of its own, never a member
// of another recording's group (A.DAT and A.EDF are two recordings).
const char* const kMainExtensions[] = {"DAT", "HDR", "EDF", "REC", "EEG"};

bool IsMainFile(const std::string& name) {
  for (const char* ext : kMainExtensions)
    if (MatchesExtension(name, ext)) return true;
  return false;
}

const Shell kPortable = {
    [](const std::vector<std::string>& paths) {
      bool ok = true;
      for (const std::string& p : paths) {
        std::error_code ec;
        ok = fs::remove_all(Native(p), ec) > 0 && !ec && ok;
      }
      return ok;
    },
    [](HWND, const std::string& from, const std::string& to, const char*, bool) {
      std::error_code ec;
      return fs::copy_file(Native(from), Native(to), fs::copy_options::none, ec) && !ec;
    },
    [](HWND, const std::string& from, const std::string& to) {
      std::error_code ec;
      fs::rename(Native(from), Native(to), ec);
      return !ec;
    },
    [](const std::string& from, const std::string& to, bool replace) {
      std::error_code ec;
      // Replacing by removing first: the library's own replace takes every file on a system
      // without file ids (Windows) for the source itself and refuses.
      if (replace && fs::is_regular_file(Native(to), ec)) fs::remove(Native(to), ec);
      return fs::copy_file(Native(from), Native(to), fs::copy_options::none, ec) && !ec;
    },
    [](const std::string& path) {
      std::error_code ec;
      fs::create_directories(Native(path), ec);
      return fs::is_directory(Native(path), ec);
    },
    [](char) { return 1; },
    [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
    [](HWND, const DBaseInfo&, char*) { return 2; },
};

const Shell* g_default = &kPortable;
const Shell* g_shell = nullptr;

// The progress titles (English, Japanese).
struct Title {
  const char* text[2];
};
const Title kCopying = {{"Data Copying...", "データコピー中..."}};
const Title kBackup = {{"Data Backup Copying...", "データバックアップ中..."}};
const char* TitleOf(const DBaseInfo& info, const Title& t) { return t.text[info.language ? 1 : 0]; }

// The folder part of a path with its separator, and the last component.
std::string FolderOf(const std::string& path) {
  const char* sep = plat::LastPathSeparator(path.c_str());
  return sep ? path.substr(0, static_cast<size_t>(sep - path.c_str()) + 1) : std::string();
}
std::string LeafOf(const std::string& path) {
  const char* sep = plat::LastPathSeparator(path.c_str());
  return sep ? std::string(sep + 1) : path;
}
std::string Extension(const std::string& name) {
  std::string base = BaseName(name);
  return base.size() < name.size() ? name.substr(base.size() + 1) : std::string();
}
bool Fits(const std::string& path) { return path.size() <= plat::kMaxPath; }

// The entry at p when an operation may act on it: listed, named and not in use.
const DBaseEntry* Actionable(const DBaseInfo& info, int32_t p) {
  if (info.listCount < 1 || p < 1) return nullptr;
  const DBaseEntry* e = EntryAt(info, p);
  return e && !EntryInUse(info, *e) ? e : nullptr;
}

// A folder recreated at to, with every item inside it (one level) copied plainly.
// Only the backup replaces what it finds: the backup folder is the library's own.
bool CopyFolderOneLevel(const std::string& from, const std::string& to, bool replace) {
  const Shell& sh = CurrentShell();
  if (!Fits(to) || !sh.makeFolder(to)) return false;
  bool ok = true;
  for (const FolderItem& inner : ListFolder((from + FolderSeparator()).c_str())) {
    if (inner.folder) continue;
    std::string target = to + FolderSeparator() + inner.name;
    ok = Fits(target) && sh.plainCopy(from + FolderSeparator() + inner.name, target, replace) && ok;
  }
  return ok;
}

// Copies the group named groupName (main extension ext) from sourceFolder into destFolder.
int32_t CopyGroup(HWND dialog, const DBaseInfo& info, const std::string& sourceFolder, const std::string& groupName,
                  const char* ext, const std::string& destFolder, const Title& title, int32_t* failed) {
  const Shell& sh = CurrentShell();
  int32_t copied = 0, bad = 0;
  for (const FolderItem& m : GroupMembers(ListFolder(sourceFolder.c_str()), groupName, ext)) {
    const std::string from = sourceFolder + m.name, to = destFolder + m.name;
    if (m.folder) {
      if (!CopyFolderOneLevel(from, to, &title == &kBackup)) ++bad;
    } else if (Fits(to) && sh.copy(dialog, from, to, TitleOf(info, title), true)) {
      ++copied;
    } else {
      ++bad;
    }
  }
  if (failed) *failed = bad;
  return copied;
}

}  // namespace

void SetShell(const Shell* shell) { g_shell = shell; }
void SetDefaultShell(const Shell* shell) { g_default = shell ? shell : &kPortable; }
const Shell& CurrentShell() { return g_shell ? *g_shell : *g_default; }
const Shell& PortableShell() { return kPortable; }

std::vector<FolderItem> GroupMembers(const std::vector<FolderItem>& items, const std::string& name, const char* ownExt) {
  std::vector<FolderItem> out;
  for (const FolderItem& item : items) {
    if (SameText(item.name, name)) {
      out.push_back(item);
      continue;
    }
    if (!SameText(BaseName(item.name), name) || BaseName(item.name).size() == item.name.size()) continue;
    if (!item.folder && IsMainFile(item.name) && !(ownExt && MatchesExtension(item.name, ownExt))) continue;
    out.push_back(item);
  }
  return out;
}

std::string BackupFolder(const DBaseInfo& info) {
  std::string f = info.backupFolder[0] ? info.backupFolder : "C:\\QORVELDUST";
  const char* sep = plat::LastPathSeparator(f.c_str());
  if (!sep || sep[1] != 0) f += FolderSeparator();
  return f;
}

int32_t CheckDriveKind(const char* path) {
  int kind = path && path[0] ? CurrentShell().driveKind(path[0]) : 0;
  char text[48];
  std::snprintf(text, sizeof text, "SubCheckDriveType = %i", kind);
  plat::DebugText(text);
  switch (kind) {
    case 0:
    case 1: return 0;
    case 2:
    case 8:
    case 9:
    case 10: return 1;
    default: return kind;
  }
}

int32_t BackupEntryFiles(HWND dialog, DBaseInfo& info, const char* fullPath, const char* folder, int32_t* failed) {
  std::string source = fullPath ? fullPath : "";
  std::string base = BaseName(source);
  if (base.size() == source.size() || !folder) {
    if (failed) *failed = 1;
    return 0;
  }
  return CopyGroup(dialog, info, FolderOf(base), LeafOf(base), Extension(source).c_str(), folder, kBackup, failed);
}

int32_t DeleteEntryFiles(HWND dialog, DBaseInfo& info, int32_t p) {
  const DBaseEntry* e = Actionable(info, p);
  if (!e) return 2;
  char path[kTextSize];
  EntryPath(info, *e, path);
  const Shell& sh = CurrentShell();
  if (info.deleteBackup && CheckDriveKind(path) > 0) {
    // Without its backup a recording is not deleted.
    const std::string backup = BackupFolder(info);
    int32_t failed = 0;
    if (!sh.makeFolder(backup)) return 2;
    BackupEntryFiles(dialog, info, path, backup.c_str(), &failed);
    if (failed) return 2;
    sh.pause(200);
  }
  std::vector<std::string> list;
  for (const FolderItem& m : GroupMembers(ListFolder(info.dataFolders[0]), e->name, e->extension))
    list.push_back(info.dataFolders[0] + m.name);
  return !list.empty() && sh.recycle(list) ? 1 : 2;
}

int32_t DeleteImageFiles(HWND, DBaseInfo& info, int32_t p) {
  // The recording in use keeps its images too.
  const DBaseEntry* e = Actionable(info, p);
  if (!e) return 0;
  const Shell& sh = CurrentShell();
  const std::string folder = info.dataFolders[0], base = folder + e->name;
  std::vector<std::string> list;
  for (const char* ext : {".IMG", ".WAV", ".VCL"})
    if (plat::FileExists((base + ext).c_str())) list.push_back(base + ext);
  const std::vector<FolderItem> items = ListFolder(folder.c_str());
  for (const char* prefix : {".VTD", ".VTM"}) {
    const std::string start = std::string(e->name) + prefix;
    for (const FolderItem& item : items)
      if (item.name.size() >= start.size() && plat::CompareNoCase932(item.name.substr(0, start.size()).c_str(), start.c_str()) == 0)
        list.push_back(folder + item.name);
  }
  int32_t result = 0;
  if (!list.empty() && sh.recycle(list)) result = 1;
  for (const FolderItem& item : items)
    if (SameText(item.name, e->name) && sh.recycle({base})) result = 1;
  return result;
}

int32_t ExportEntryFiles(HWND dialog, DBaseInfo& info, int32_t p) {
  const DBaseEntry* e = Actionable(info, p);
  const std::string dest = info.exportPath;
  // Exporting into the list's own folder would copy every file onto itself.
  if (!e || dest.empty() || SameText(dest, info.dataFolders[0])) return 2;
  const Shell& sh = CurrentShell();
  char path[kTextSize];
  EntryPath(info, *e, path);
  const std::string mainName = std::string(e->name) + "." + e->extension;
  int32_t copies = 0;
  if (Fits(dest + mainName) && sh.copy(dialog, path, dest + mainName, TitleOf(info, kCopying), false)) ++copies;
  const std::string folder = info.dataFolders[0];
  for (const FolderItem& m : GroupMembers(ListFolder(folder.c_str()), e->name, e->extension)) {
    if (m.folder) {
      CopyFolderOneLevel(folder + m.name, dest + m.name, false);
    } else if (!SameText(m.name, mainName) && Fits(dest + m.name) && sh.plainCopy(folder + m.name, dest + m.name, false)) {
      ++copies;
    }
  }
  return copies;
}

int32_t CopyFilesIntoFolder(HWND dialog, DBaseInfo& info, const char* source) {
  const std::string src = source ? source : "";
  if (src.size() < 4) return 0;
  const std::string base = BaseName(src);
  const char* sep = plat::LastPathSeparator(src.c_str());
  // The "." must be in the file's own name.
  if (base.size() == src.size() || (sep && base.size() <= static_cast<size_t>(sep - src.c_str()))) return 0;
  const std::string from = FolderOf(base), dest = info.dataFolders[0];
  // Never into the group's own folder, where every copy would meet its own source.
  if (dest.empty() || from.empty() || SameText(from, dest)) return 0;
  return CopyGroup(dialog, info, from, LeafOf(base), Extension(src).c_str(), dest, kCopying, nullptr);
}

std::string CleanNewName(const char* text) {
  char cut[33];
  plat::CopyText932(cut, sizeof cut, text ? text : "");
  std::string out;
  for (const char* c = cut; *c;) {
    const char* next = plat::NextChar932(c);
    if (next - c == 1 && std::strchr("*+,./:;<=>?[\\]|", *c)) out += ' ';
    else out.append(c, static_cast<size_t>(next - c));
    c = next;
  }
  return out;
}

int32_t RenameEntryFiles(HWND dialog, DBaseInfo& info, int32_t p) {
  const DBaseEntry* e = Actionable(info, p);
  if (!e) return 2;
  const Shell& sh = CurrentShell();
  char name[33];
  plat::CopyText932(name, sizeof name, e->name);
  int answer = sh.askName(dialog, info, name);
  if (answer != 1) return answer;
  const std::string newName = CleanNewName(name);
  // An empty or unchanged name renames nothing: every file of the group stays as it was.
  if (newName.empty() || newName == e->name) return 2;
  const std::string folder = info.dataFolders[0];
  std::vector<std::pair<std::string, std::string>> moves;
  for (const FolderItem& m : GroupMembers(ListFolder(folder.c_str()), e->name, e->extension)) {
    std::string to = SameText(m.name, e->name) ? newName : newName + "." + Extension(m.name);
    moves.push_back({folder + m.name, folder + to});
  }
  // Every target is checked before the first rename, so that a collision leaves the whole
  // group as it was rather than half renamed.
  for (const auto& [from, to] : moves)
    if (!Fits(to) || plat::FileExists(to.c_str()) || plat::FileAttributes(to.c_str()) != 0) return 2;
  for (const auto& [from, to] : moves) sh.rename(dialog, from, to);
  return 1;
}

}  // namespace archivist

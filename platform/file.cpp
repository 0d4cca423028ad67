#include "platform/file.h"

#include "platform/mbcs.h"
#include "platform/seams.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plat {

namespace {
bool PathFits(const char* path) { return path && path[0] && std::strlen(path) <= kMaxPath; }
}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_), pos_(other.pos_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    pos_ = other.pos_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::IsOpen() const { return fd_ != -1; }

#ifdef _WIN32

namespace {
HANDLE H(intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }
}  // namespace

bool File::Open(const char* path, OpenMode mode) {
  Close();
  if (!PathFits(path) || (mode == OpenMode::Create && FileStepFails(FileStep::Create))) return false;
  DWORD access = 0, disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::Read: access = GENERIC_READ; break;
    case OpenMode::Write: access = GENERIC_WRITE; break;
    case OpenMode::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    case OpenMode::Create: access = GENERIC_READ | GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
  }
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  SetErrorMode(old);
  if (h == INVALID_HANDLE_VALUE) return false;
  fd_ = reinterpret_cast<intptr_t>(h);
  pos_ = 0;
  return true;
}

void File::Close() {
  if (fd_ != -1) CloseHandle(H(fd_));
  fd_ = -1;
  pos_ = 0;
}

namespace {
// One read call at the file's position: the bytes it gave (0 at the end), or -1.
int64_t ReadOnce(intptr_t fd, char* p, size_t size, int64_t) {
  DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size), got = 0;
  return ReadFile(H(fd), p, chunk, &got, nullptr) ? int64_t(got) : -1;
}
}  // namespace

bool File::Write(const void* buf, size_t size) {
  if (fd_ == -1 || FileStepFails(FileStep::Write)) return false;
  auto* p = static_cast<const char*>(buf);
  while (size > 0) {
    DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size), put = 0;
    if (!WriteFile(H(fd_), p, chunk, &put, nullptr) || put == 0) return false;
    p += put; size -= put; pos_ += put;
  }
  return true;
}

bool File::Seek(int64_t offset) {
  if (fd_ == -1 || offset < 0) return false;
  LARGE_INTEGER li;
  li.QuadPart = offset;
  if (!SetFilePointerEx(H(fd_), li, nullptr, FILE_BEGIN)) return false;
  pos_ = offset;
  return true;
}

int64_t File::Size() const {
  LARGE_INTEGER li;
  if (fd_ == -1 || !GetFileSizeEx(H(fd_), &li)) return -1;
  return li.QuadPart;
}

bool File::Flush() { return fd_ != -1 && !FileStepFails(FileStep::Flush) && FlushFileBuffers(H(fd_)); }

bool FileExists(const char* path) {
  return PathFits(path) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

uint32_t FileAttributes(const char* path) {
  if (!PathFits(path)) return 0;
  DWORD a = GetFileAttributesA(path);
  return a == INVALID_FILE_ATTRIBUTES ? 0 : a;
}

bool RemoveFile(const char* path) { return PathFits(path) && DeleteFileA(path); }

bool ReplaceFileAtomically(const char* source, const char* target) {
  return PathFits(source) && PathFits(target) && !FileStepFails(FileStep::Replace) &&
         MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

namespace {
unsigned ProcessId() { return GetCurrentProcessId(); }
void KeepPermissions(File&, const char*) {}
bool LinkFile(const char* existing, const char* name) { return CreateHardLinkA(name, existing, nullptr) != 0; }
}  // namespace

#else  // POSIX

bool File::Open(const char* path, OpenMode mode) {
  Close();
  if (!PathFits(path) || (mode == OpenMode::Create && FileStepFails(FileStep::Create))) return false;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::Write: flags |= O_WRONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd = ::open(path, flags, 0644);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  pos_ = 0;
  return true;
}

void File::Close() {
  if (fd_ != -1) ::close(static_cast<int>(fd_));
  fd_ = -1;
  pos_ = 0;
}

namespace {
int64_t ReadOnce(intptr_t fd, char* p, size_t size, int64_t pos) {
  return ::pread(static_cast<int>(fd), p, size, pos);
}
}  // namespace

bool File::Write(const void* buf, size_t size) {
  if (fd_ == -1 || FileStepFails(FileStep::Write)) return false;
  auto* p = static_cast<const char*>(buf);
  while (size > 0) {
    ssize_t put = ::pwrite(static_cast<int>(fd_), p, size, pos_);
    if (put <= 0) return false;
    p += put; size -= static_cast<size_t>(put); pos_ += put;
  }
  return true;
}

bool File::Seek(int64_t offset) {
  if (fd_ == -1 || offset < 0) return false;
  pos_ = offset;
  return true;
}

int64_t File::Size() const {
  struct stat st;
  if (fd_ == -1 || fstat(static_cast<int>(fd_), &st) != 0) return -1;
  return st.st_size;
}

bool File::Flush() { return fd_ != -1 && !FileStepFails(FileStep::Flush) && ::fsync(static_cast<int>(fd_)) == 0; }

bool FileExists(const char* path) {
  struct stat st;
  return PathFits(path) && ::stat(path, &st) == 0;
}

uint32_t FileAttributes(const char* path) {
  struct stat st;
  if (!PathFits(path) || ::stat(path, &st) != 0) return 0;
  return static_cast<uint32_t>(st.st_mode);
}

bool RemoveFile(const char* path) { return PathFits(path) && ::unlink(path) == 0; }

bool ReplaceFileAtomically(const char* source, const char* target) {
  return PathFits(source) && PathFits(target) && !FileStepFails(FileStep::Replace) &&
         ::rename(source, target) == 0;
}

namespace {
unsigned ProcessId() { return static_cast<unsigned>(::getpid()); }
// A replaced file keeps the permissions the old one had.
void KeepPermissions(File& file, const char* target) {
  struct stat old;
  if (file.IsOpen() && ::stat(target, &old) == 0) ::fchmod(static_cast<int>(file.NativeHandle()), old.st_mode & 07777);
}
bool LinkFile(const char* existing, const char* name) { return ::link(existing, name) == 0; }
}  // namespace

#endif

int64_t File::Read(void* buf, size_t size) {
  if (fd_ == -1) return -1;
  int64_t total = 0;
  auto* p = static_cast<char*>(buf);
  while (size > 0) {
    const int64_t got = ReadOnce(fd_, p, size, pos_);
    if (got < 0) return total ? total : -1;
    if (got == 0) break;
    total += got; p += got; size -= static_cast<size_t>(got); pos_ += got;
  }
  return total;
}

bool File::ReadAt(int64_t offset, void* buf, size_t size) {
  return Seek(offset) && Read(buf, size) == static_cast<int64_t>(size);
}

int64_t File::ReadUpTo(int64_t offset, void* buf, size_t size) {
  if (!Seek(offset)) return -1;
  return Read(buf, size);
}

bool File::WriteAt(int64_t offset, const void* buf, size_t size) { return Seek(offset) && Write(buf, size); }

namespace {
// A name beside path for a file of this process ("~sv<pid>-<n><ext>"): it does not grow with
// the target's, so a name near the limit still leaves room for it. Empty when it does not fit.
std::string NameBeside(const std::string& path, const char* ext) {
  static std::atomic<unsigned> counter{0};
  size_t folder = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte932(static_cast<uint8_t>(path[i])) && i + 1 < path.size()) ++i;
    else if (path[i] == '\\' || path[i] == '/') folder = i + 1;
  }
  char name[48];
  std::snprintf(name, sizeof name, "~sv%x-%u%s", ProcessId(), counter.fetch_add(1), ext);
  std::string beside = path.substr(0, folder) + name;
  return beside.size() <= kMaxPath ? beside : std::string();
}
}  // namespace

SaveTransaction::SaveTransaction(const char* path) {
  if (!PathFits(path)) return;
  target_ = path;
  temp_ = NameBeside(target_, ".tmp");
  ok_ = !temp_.empty() && file_.Open(temp_.c_str(), OpenMode::Create);
}

SaveTransaction::~SaveTransaction() {
  if (!committed_ && !temp_.empty()) {
    file_.Close();
    RemoveFile(temp_.c_str());
  }
}

bool SaveTransaction::Write(const void* buf, size_t size) {
  if (ok_ && !file_.Write(buf, size)) ok_ = false;
  return ok_;
}

bool SaveTransaction::CloseFile() {
  if (!ok_ || committed_) return false;
  if (file_.IsOpen()) {
    KeepPermissions(file_, target_.c_str());
    bool flushed = file_.Flush();
    file_.Close();
    ok_ = flushed;
  }
  return ok_;
}

bool SaveTransaction::Commit() {
  if (!CloseFile()) return false;
  if (!ReplaceFileAtomically(temp_.c_str(), target_.c_str())) {
    ok_ = false;
    return false;
  }
  committed_ = true;
  return true;
}

FileSnapshot::FileSnapshot(const char* path) : path_(path ? path : "") {
  if (!path || !FileExists(path)) return;
  // A second name for the old file keeps it whole through the replace that follows, and
  // putting it back is then a rename: nothing to write on a disk that may be full by then.
  aside_ = NameBeside(path_, ".old");
  if (!aside_.empty() && LinkFile(path, aside_.c_str())) {
    existed_ = true;
    return;
  }
  aside_.clear();
  File f;
  if (!f.Open(path, OpenMode::Read)) return;
  const int64_t size = f.Size();
  if (size < 0) return;
  bytes_.resize(static_cast<size_t>(size));
  existed_ = size == 0 || f.ReadAt(0, bytes_.data(), bytes_.size());
}

FileSnapshot::FileSnapshot(FileSnapshot&& other) noexcept
    : path_(std::move(other.path_)), aside_(std::move(other.aside_)), bytes_(std::move(other.bytes_)),
      existed_(other.existed_) {
  other.aside_.clear();
  other.existed_ = false;
}

FileSnapshot::~FileSnapshot() {
  if (!aside_.empty()) RemoveFile(aside_.c_str());
}

bool FileSnapshot::PutBack() {
  if (path_.empty()) return false;
  if (!existed_) return !FileExists(path_.c_str()) || RemoveFile(path_.c_str());
  if (!aside_.empty()) {
    if (!ReplaceFileAtomically(aside_.c_str(), path_.c_str())) return false;
    aside_.clear();
    return true;
  }
  SaveTransaction save(path_.c_str());
  return save.Write(bytes_.data(), bytes_.size()) && save.Commit();
}

}  // namespace plat

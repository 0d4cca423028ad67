// Files with 64-bit offsets, the one atomic-save helper, and path rules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The system's path fields hold 260 characters with the terminator.
constexpr size_t kMaxPath = 259;

enum class OpenMode {
  Read,       // existing file, read only
  Write,      // existing file, write only
  ReadWrite,  // existing file
  Create,     // created or truncated, read and write
};

// One open file. Files are opened with read and write sharing, so that a second
// handle can read a recording while another one is still writing it.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Fails for paths longer than kMaxPath.
  bool Open(const char* path, OpenMode mode);
  void Close();
  bool IsOpen() const;

  // Reads up to size bytes at the current position; answers the count read (0 at the end), -1 on error.
  int64_t Read(void* buf, size_t size);
  // Writes all bytes; answers false on any short or failed write.
  bool Write(const void* buf, size_t size);
  bool Seek(int64_t offset);
  int64_t Tell() const { return pos_; }
  // Size as the directory reports it now; -1 on error.
  int64_t Size() const;
  // Pushes written data through to the disk.
  bool Flush();

  // Reads exactly size bytes at offset; false on error or a short read.
  bool ReadAt(int64_t offset, void* buf, size_t size);
  // Reads up to size bytes at offset; answers the count read, -1 on error.
  int64_t ReadUpTo(int64_t offset, void* buf, size_t size);
  bool WriteAt(int64_t offset, const void* buf, size_t size);
  // The system's handle (a HANDLE on Windows, a descriptor natively).
  intptr_t NativeHandle() const { return fd_; }

 private:
  intptr_t fd_ = -1;
  int64_t pos_ = 0;
};

bool FileExists(const char* path);
// File-system attributes of the path (Windows attribute bits; natively the mode bits), 0 when missing.
uint32_t FileAttributes(const char* path);
bool RemoveFile(const char* path);

// Every whole-file save goes through one of these: the data is written to a temporary
// file in the same folder, and the old file is replaced only by Commit() after the
// complete write succeeded. Without Commit() the temporary is removed and the old
// file stays as it was.
class SaveTransaction {
 public:
  explicit SaveTransaction(const char* path);
  ~SaveTransaction();
  SaveTransaction(const SaveTransaction&) = delete;
  SaveTransaction& operator=(const SaveTransaction&) = delete;

  // False when the temporary could not be made (path too long, folder missing, ...).
  bool ok() const { return ok_; }
  File& file() { return file_; }
  const std::string& temp_path() const { return temp_; }
  // Writes through the file and remembers a failure, so a caller may write blindly and check at Commit().
  bool Write(const void* buf, size_t size);
  // Pushes the temporary to the disk and closes it, for writers that then write into it by
  // its path (temp_path()) before Commit(); a failure is remembered.
  bool CloseFile();
  bool Commit();

 private:
  std::string target_;
  std::string temp_;
  File file_;
  bool ok_ = false;
  bool committed_ = false;
};

// A file as it is now (or that it is missing), for settings kept in several files: when the
// save of a later file fails, the files already replaced are put back, so that the settings are
// all old or all new. The old file is kept under a second name beside it (a hard link), so that
// putting it back is a rename and needs no space on a disk that the failed save found full;
// where the volume has no links, its bytes are kept instead and written back.
class FileSnapshot {
 public:
  explicit FileSnapshot(const char* path);
  ~FileSnapshot();  // lets the second name go when the file was not put back
  FileSnapshot(FileSnapshot&& other) noexcept;
  FileSnapshot(const FileSnapshot&) = delete;
  FileSnapshot& operator=(const FileSnapshot&) = delete;
  FileSnapshot& operator=(FileSnapshot&&) = delete;
  // Puts the old file back in place of the new one, or removes a file that was missing.
  bool PutBack();

 private:
  std::string path_;
  std::string aside_;  // the second name of the old file, empty when its bytes are kept
  std::string bytes_;
  bool existed_ = false;
};

// Replaces target by source in one step (source is removed).
bool ReplaceFileAtomically(const char* source, const char* target);

}  // namespace plat

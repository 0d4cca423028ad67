// Private-profile (INI) files with the Win32 semantics.
//
// On Windows these call the Win32 functions themselves; natively they are our own
// implementation held to the same behaviour by one table of cases run in both builds.
// Names and values are code page 932 byte strings; names compare without ASCII case.
// A path longer than 259 bytes (or none) is refused in both builds: reads answer as for a
// missing file, writes answer false. Natively every write replaces the file whole, only
// after the new text has been written completely, and writes it with CRLF line ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

// GetPrivateProfileString: section == nullptr lists the section names, key == nullptr
// lists the keys of the section, each terminated, the list ended by a second
// terminator. Answers the number of characters copied, without the final terminator
// (size - 1 when a value was cut, size - 2 when a list was cut). A missing file, section
// or key copies def (nullptr reads as ""), without its trailing blanks. A value wholly
// enclosed in a pair of matching quotes is copied without them. size 0 copies nothing.
uint32_t IniGetString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                      const char* path);

// GetPrivateProfileInt: the leading decimal number of the value, def when the key is
// missing. Negative values answer their two's complement; no digits answer 0.
uint32_t IniGetInt(const char* section, const char* key, int32_t def, const char* path);

// WritePrivateProfileString: key == nullptr deletes the section, value == nullptr the key.
// Creates the file and the section as needed. Answers false when the file cannot be written.
bool IniWriteString(const char* section, const char* key, const char* value, const char* path);

// While one lives on a thread, each settings file is looked at once for all the keys that
// thread reads from it (without one, every key looks at the file again, and reads it again when
// it changed in the last two seconds, since a change within the same tick of the file system's
// clock leaves no new time). For the loads that read dozens of keys of files that nothing else
// writes meanwhile: a change from outside during the scope is seen after it, a save through
// this layer at once. On Windows the profile functions keep their own cache and the scope does
// nothing.
class IniReadScope {
 public:
#ifdef _WIN32
  IniReadScope() {}
  ~IniReadScope() {}
#else
  IniReadScope();
  ~IniReadScope();
#endif
  IniReadScope(const IniReadScope&) = delete;
  IniReadScope& operator=(const IniReadScope&) = delete;
};

// A save of many keys that replaces the file once. Every write goes into a copy of the file
// (on Windows the Win32 functions write into a copy on disk, natively into one in memory), and
// Commit() puts the copy in place of the file through SaveTransaction only when every write
// succeeded. A failed write, a failed Commit() or no Commit() at all leaves the file as it was.
class IniSave {
 public:
  explicit IniSave(const char* path);
  ~IniSave();
  IniSave(const IniSave&) = delete;
  IniSave& operator=(const IniSave&) = delete;

  // As IniWriteString, into the copy; after a failure every later write and Commit() fail too.
  bool Write(const char* section, const char* key, const char* value);
  // The value as its decimal text ("%i").
  bool WriteInt(const char* section, const char* key, int32_t value);
  bool Commit();
  // The file this save replaces (empty for a path refused at the making).
  const char* path() const;

 private:
  struct Copy;
  std::unique_ptr<Copy> copy_;
};

// Commits the saves of settings kept in several files in their order, all or none: when one
// fails, the files already replaced are put back (FileSnapshot), and the answer is false.
bool CommitAll(IniSave* const* saves, size_t count);

}  // namespace plat

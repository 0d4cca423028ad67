/*
 * Ties the DDE service object to Windows. DDEML calls enter through one callback and go to
 * TheDdeService(), which reaches DDEML, the window's messages and the temporary folder through the
 * two adapter objects kept here. String and data handles cross that border as uintptr_t. Work for
 * the window arrives there as WM_COMMAND, and RespDdeCommand then fetches the pending path or text
 * from the service, which must be running for that window by then.
 */
#include "plugins/airscan/automation/ddeml.h"

#include <ddeml.h>

#include <cstring>
#include <string>

#include "platform/guarded.h"
#include "platform/mbcs.h"
#include "plugins/airscan/automation/dde.h"
#include "plugins/airscan/automation/ddetmpdel.h"

namespace airscan_plug {

namespace {

// DDEML hands its callback no pointer of the program's own, so the service is found through
// TheDdeService().
HDDEDATA CALLBACK RespDdeCallback(UINT type, UINT, HCONV, HSZ string1, HSZ string2, HDDEDATA data, ULONG_PTR,
                                  ULONG_PTR) {
  return plat::Guarded<HDDEDATA>(nullptr, [&] {
    return reinterpret_cast<HDDEDATA>(TheDdeService().Callback(
        type, reinterpret_cast<uintptr_t>(string1), reinterpret_cast<uintptr_t>(string2),
        reinterpret_cast<uintptr_t>(data)));
  });
}

class Ddeml final : public DdeLibrary {
 public:
  bool Initialize() override {
    // DDEML reads this id on entry: zero asks for a new instance, while a leftover value would be
    // taken as a change to an existing one.
    instance_ = 0;
    return DdeInitializeA(&instance_, RespDdeCallback, 0, 0) == DMLERR_NO_ERROR;
  }
  void Uninitialize() override {
    if (instance_) DdeUninitialize(instance_);
    instance_ = 0;
  }
  uintptr_t MakeString(const char* text) override {
    // The code page must fit the ANSI DdeInitializeA above. A handle made here is given back
    // through FreeString while the instance still exists.
    return reinterpret_cast<uintptr_t>(DdeCreateStringHandleA(instance_, text, CP_WINANSI));
  }
  void FreeString(uintptr_t s) override { DdeFreeStringHandle(instance_, reinterpret_cast<HSZ>(s)); }
  bool SameString(uintptr_t a, uintptr_t b) override {
    // DDEML compares the strings without regard to case.
    return DdeCmpStringHandles(reinterpret_cast<HSZ>(a), reinterpret_cast<HSZ>(b)) == 0;
  }
  bool NameService(uintptr_t s, bool registering) override {
    return DdeNameService(instance_, reinterpret_cast<HSZ>(s), nullptr, registering ? DNS_REGISTER : DNS_UNREGISTER) !=
           nullptr;
  }
  size_t ReadData(uintptr_t d, uint8_t* buffer, size_t size) override {
    // At most 65535 bytes are copied, so a size of 70000 is cut. With a null buffer DdeGetData
    // copies nothing and returns the full length of the data.
    const DWORD cap = size > 0xFFFF ? 0xFFFF : DWORD(size);
    return DdeGetData(reinterpret_cast<HDDEDATA>(d), buffer, buffer ? cap : 0, 0);
  }
  bool PostCommand(void* w, int command) override {
    // Posting returns before the window has handled the command, whereas SendCommand waits until
    // it has.
    return PostMessageA(static_cast<HWND>(w), WM_COMMAND, MAKEWPARAM(command, 0), 0) != FALSE;
  }
  void SendCommand(void* w, int command) override {
    SendMessageA(static_cast<HWND>(w), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }

 private:
  DWORD instance_ = 0;
};


// "\\?\C:\..." as GetFinalPathNameByHandle gives it, as "C:\...".
std::string FinalPath(HANDLE h) {
  char buffer[MAX_PATH + 8] = {};
  const DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // On success n leaves out the NUL; when the buffer is too small it is the size needed. The empty
  // result later fails normalisation, so an object without a final path is not deleted.
  if (n == 0 || n >= sizeof buffer) return "";
  std::string s(buffer, n);
  // The longer prefix is tested first: "\\?\UNC\srv\a" must become "\\srv\a", and the shorter test
  // would leave "UNC\srv\a".
  if (s.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + s.substr(8);
  if (s.rfind("\\\\?\\", 0) == 0) return s.substr(4);
  return s;
}

// The user's temporary folder and the objects named in it, on Win32.
class Win32TempFiles final : public TempFiles {
 public:
  ~Win32TempFiles() override { Close(); }
  bool TempFolder(std::string* named, std::string* finalPath) override {
    char temp[MAX_PATH + 1] = {}, longer[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) return false;
    // GetTempPath may return short 8.3 names. The long form is preferred because paths are
    // compared by their text, where "LONGNA~1" and "LongName" differ.
    const DWORD m = GetLongPathNameA(temp, longer, sizeof longer);
    *named = m > 0 && m < sizeof longer ? longer : temp;
    // No access rights are needed to ask for the final path, but a folder opens only with
    // FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE h = CreateFileA(named->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    *finalPath = FinalPath(h);
    CloseHandle(h);
    return true;
  }
  void Open(const std::string& path, TempFileFacts* facts) override {
    Close();
    // The object itself: a link at the end is opened, not followed; a folder opens too, so that
    // it is seen as one.
    handle_ = CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      // Something that exists but cannot be opened for deletion is not deleted either.
      facts->found = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
      facts->folder = facts->found;  // refused without being touched
      return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_, &info)) {
      // Without its attributes the object is reported as a folder, which makes RespTempDelete
      // refuse it.
      facts->found = true;
      facts->folder = true;
      return;
    }
    facts->found = true;
    facts->folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts->link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Taken from the open handle, so it describes the very object that DeleteOpened would remove.
    facts->finalPath = FinalPath(handle_);
  }
  // Deletes through the handle from Open and not by name, so a file put at the same path in the
  // meantime is not hit. The file goes once the handle is closed, so Close has to follow.
  bool DeleteOpened() override {
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    FILE_DISPOSITION_INFO d{};
    d.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle_, FileDispositionInfo, &d, sizeof d) != FALSE;
  }
  void Close() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

Ddeml g_ddeml;
Win32TempFiles g_tempFolder;  // the service's look at TMPDEL texts (it opens nothing)

}  // namespace

int RespDdeStart(HWND window) { return TheDdeService().Start(window, g_ddeml, g_tempFolder); }

int RespDdeStop(HWND window) { return TheDdeService().Stop(window); }

bool RespDdeCommand(Plugin& p, int id) {
  // An id in the range counts as handled even when nothing is done for it, as with 1050 or a
  // command that comes after the service has stopped.
  if (id < kDdeFirstCommand || id > kDdeLastCommand) return false;
  RespDdeService& s = TheDdeService();
  // Only the service's own window carries its commands out.
  if (!s.Running() || s.Window() != p.w) return true;
  if (id == kDdeFirstCommand + 1) {
    std::string path;
    if (s.TakeDeletion(&path)) {
      // A local object, so the handle opened for deletion does not outlive this command.
      // RespTempDelete judges the text again before it opens anything.
      Win32TempFiles files;
      RespTempDelete(path.c_str(), files);  // the outcome is not reported
    }
  } else if (id == kDdeFirstCommand + 2) {
    plat::CopyText932(p.info.automationPath, sizeof p.info.automationPath, s.AutomationText());
  }
  return true;
}

}  // namespace airscan_plug

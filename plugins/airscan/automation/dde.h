// The automation service NVIEWRESPANALYDDE: an outside automation program connects to one of
// the listed topics and sends an execute; its data text goes to the plug-in window as a
// WM_COMMAND 1050 + slot (CHECK and TMPDEL posted, the others sent). The service belongs to the
// module (one at a time) and runs over a thin DDE library interface: the DDEML in the DLL, a
// fake in the native tests. Nothing here includes windows.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace airscan_plug {

class TempFiles;

constexpr char kDdeService[] = "NVIEWRESPANALYDDE";
constexpr int kDdeSlots = 32;
constexpr int kDdeFirstCommand = 1050;  // RespDdeCommand: 1050 + slot
constexpr int kDdeLastCommand = 1073;   // REPTFREE06, the last slot with a topic
constexpr size_t kAutomationTextSize = 260;  // 259 characters and the terminator
constexpr size_t kPendingDeletions = 16;     // TMPDEL posts not yet handled

// The DDE transaction types the service answers (the DDEML values).
enum DdeTransaction : uint32_t {
  DDE_CONNECT = 0x1062,          // XTYP_CONNECT
  DDE_WILDCONNECT = 0x20E2,      // XTYP_WILDCONNECT
  DDE_EXECUTE = 0x4050,          // XTYP_EXECUTE
  DDE_CONNECT_CONFIRM = 0x8072,  // XTYP_CONNECT_CONFIRM
  DDE_DISCONNECT = 0x80C2,       // XTYP_DISCONNECT
};
constexpr uintptr_t kDdeAck = 0x8000;  // DDE_FACK: the execute was carried out

// The topic of a slot ("" for an empty one) and whether its command is posted.
const char* DdeTopicName(int slot);
bool DdeSlotPosted(int slot);

// The text of an execute's data: up to the first NUL, at most 259 characters, never ending
// inside a double-byte character. `cut` tells whether the data held more than that.
std::string DdeExecuteText(const uint8_t* data, size_t size, bool* cut);

// What the service needs of the DDE library and of the plug-in window. String and data
// handles are opaque numbers (0 = none).
class DdeLibrary {
 public:
  virtual ~DdeLibrary() = default;
  virtual bool Initialize() = 0;  // a standard application that receives every transaction
  virtual void Uninitialize() = 0;
  virtual uintptr_t MakeString(const char* text) = 0;  // CP_WINANSI
  virtual void FreeString(uintptr_t string) = 0;
  virtual bool SameString(uintptr_t a, uintptr_t b) = 0;  // DdeCmpStringHandles == 0
  virtual bool NameService(uintptr_t service, bool registering) = 0;
  // Copies at most `size` bytes of the data into `buffer`; answers the bytes copied. A
  // `buffer` of null answers the data's whole size.
  virtual size_t ReadData(uintptr_t data, uint8_t* buffer, size_t size) = 0;
  // WM_COMMAND (command, 0) to the window: posted (false when the post failed) or sent.
  virtual bool PostCommand(void* window, int command) = 0;
  virtual void SendCommand(void* window, int command) = 0;
};

class RespDdeService {
 public:
  // Starts the service for the window: 1 when running, 0 when the library failed (or another
  // window holds the service). A second start for the same window keeps the running service.
  // A TMPDEL whose text the path rule refuses (ddetmpdel.h) is answered 0 at once; the file
  // itself is looked at when the command is handled.
  int Start(void* window, DdeLibrary& library, TempFiles& files);
  // Ends the service of the window (always 1); another window's stop leaves it running.
  int Stop(void* window);
  // One DDE transaction: the answer handed back to the library.
  uintptr_t Callback(uint32_t type, uintptr_t string1, uintptr_t string2, uintptr_t data);

  bool Running() const { return library_ != nullptr; }
  void* Window() const { return window_; }
  // The text of the last execute on any topic.
  const char* AutomationText() const { return text_; }
  // The path of the oldest TMPDEL not yet handled: each post carries its own copy, so a later
  // execute cannot change what an earlier one deletes. False when none is waiting.
  bool TakeDeletion(std::string* path);

 private:
  int SlotOf(uintptr_t topic);
  void Clear();

  void* window_ = nullptr;
  DdeLibrary* library_ = nullptr;
  TempFiles* files_ = nullptr;
  uintptr_t service_ = 0;
  uintptr_t topics_[kDdeSlots] = {};
  char text_[kAutomationTextSize] = {};
  std::deque<std::string> deletions_;
};

// The module's one service.
RespDdeService& TheDdeService();

}  // namespace airscan_plug

/*
 * Turns DDE transactions into commands for one window. A topic handle is matched against the
 * handles made at start, its slot gives the command number, and the execute's bytes become a
 * bounded text kept in text_. library_ marks the service as running: outside a successful Start
 * and its matching Stop, Callback answers 0. TMPDEL texts also wait in deletions_, which
 * TakeDeletion empties from the front, in the order they were posted.
 */
#include "plugins/airscan/automation/dde.h"

#include <cstring>

#include "platform/mbcs.h"
#include "plugins/airscan/automation/ddetmpdel.h"

namespace airscan_plug {

namespace {

// Slot i holds the topic of command 1050 + i; slots 5 to 7 and 24 to 31 stay empty.
const char* const kTopics[kDdeSlots] = {
    "CHECK", "TMPDEL", "SETPATH", "REPORTEXPORT", "TRENDWMF", "", "", "",
    "REPTPAGE01", "REPTPAGE02", "REPTPAGE03", "REPTPAGE04", "REPTPAGE05", "REPTPAGE06", "REPTPAGE07", "REPTPAGE08",
    "REPTPAGE09", "REPTPAGE10", "REPTFREE01", "REPTFREE02", "REPTFREE03", "REPTFREE04", "REPTFREE05", "REPTFREE06",
    "", "", "", "", "", "", "", ""};

constexpr int kSlotTempDelete = 1;

}  // namespace

const char* DdeTopicName(int slot) { return slot >= 0 && slot < kDdeSlots ? kTopics[slot] : ""; }

bool DdeSlotPosted(int slot) { return slot == 0 || slot == kSlotTempDelete; }

std::string DdeExecuteText(const uint8_t* data, size_t size, bool* cut) {
  size_t n = 0;
  while (data && n < size && data[n] != 0) ++n;
  const std::string whole(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const uint8_t*>("")), n);
  // The kept length can stop short of 259: 258 letters, a double-byte character and a "z" give n =
  // 261 and keep = 258, so cut becomes true.
  const size_t keep = plat::BoundedLength932(whole.c_str(), kAutomationTextSize - 1);
  if (cut) *cut = keep < n;
  return whole.substr(0, keep);
}

void RespDdeService::Clear() {
  window_ = nullptr;
  library_ = nullptr;
  files_ = nullptr;
  service_ = 0;
  for (uintptr_t& t : topics_) t = 0;
  deletions_.clear();
}

int RespDdeService::Start(void* window, DdeLibrary& library, TempFiles& files) {
  if (library_) return window_ == window ? 1 : 0;
  Clear();
  if (!library.Initialize()) return 0;
  window_ = window;
  library_ = &library;
  files_ = &files;
  service_ = library.MakeString(kDdeService);
  for (int i = 0; i < kDdeSlots; ++i)
    if (*kTopics[i]) topics_[i] = library.MakeString(kTopics[i]);
  // The name goes out last, when the topic handles exist, so a connect that follows can be matched
  // by SlotOf.
  if (service_) library.NameService(service_, true);
  return 1;
}

int RespDdeService::Stop(void* window) {
  if (!library_ || window != window_) return 1;
  DdeLibrary& lib = *library_;
  if (service_) {
    // The name is withdrawn while its string handle is still valid, and the handles are freed
    // before the library is closed.
    lib.NameService(service_, false);
    lib.FreeString(service_);
  }
  for (uintptr_t t : topics_)
    if (t) lib.FreeString(t);
  lib.Uninitialize();
  Clear();
  return 1;
}

int RespDdeService::SlotOf(uintptr_t topic) {
  if (!topic) return -1;
  // Empty slots hold 0 and are passed over, so a client's empty topic matches nothing.
  for (int i = 0; i < kDdeSlots; ++i)
    if (topics_[i] && library_->SameString(topic, topics_[i])) return i;
  return -1;
}

uintptr_t RespDdeService::Callback(uint32_t type, uintptr_t string1, uintptr_t string2, uintptr_t data) {
  if (!library_) return 0;
  switch (type) {
    case DDE_CONNECT:
      return service_ && string2 && library_->SameString(string2, service_) && SlotOf(string1) >= 0 ? 1 : 0;
    case DDE_EXECUTE: {
      const int slot = SlotOf(string1);
      if (slot < 0 || !data) return 0;
      // The data is read with its length and never beyond the text's 259 characters.
      uint8_t buffer[kAutomationTextSize + 1] = {};
      // At 261 bytes the buffer has room for more than the 259 kept, so a text of 260 characters
      // arrives long enough to be seen as cut.
      const size_t got = library_->ReadData(data, buffer, sizeof buffer);
      bool cut = false;
      const std::string text = DdeExecuteText(buffer, got < sizeof buffer ? got : sizeof buffer, &cut);
      std::memcpy(text_, text.c_str(), text.size() + 1);
      const int command = kDdeFirstCommand + slot;
      if (slot == kSlotTempDelete) {
        // A path that had to be cut would name another file: it is not deleted.
        if (cut || text.empty() || deletions_.size() >= kPendingDeletions) return 0;
        std::string named, finalFolder, path;
        if (!files_->TempFolder(&named, &finalFolder) ||
            TempDeletePath(text.c_str(), named.c_str(), &path) != TempDeleteVerdict::Deleted)
          return 0;
        // Queued before the post, so the handler finds the path however soon it runs; a failed
        // post takes the same entry off again.
        deletions_.push_back(text);
        if (!library_->PostCommand(window_, command)) {
          deletions_.pop_back();
          return 0;
        }
        return kDdeAck;
      }
      if (DdeSlotPosted(slot)) return library_->PostCommand(window_, command) ? kDdeAck : 0;
      library_->SendCommand(window_, command);
      return kDdeAck;
    }
    case DDE_WILDCONNECT:  // the service takes part in no wildcard conversation
    default: return 0;
  }
}

bool RespDdeService::TakeDeletion(std::string* path) {
  if (deletions_.empty()) return false;
  *path = std::move(deletions_.front());
  deletions_.pop_front();
  return true;
}

RespDdeService& TheDdeService() {
  static RespDdeService service;
  return service;
}

}  // namespace airscan_plug

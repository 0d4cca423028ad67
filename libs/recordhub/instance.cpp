// Create and delete, the live-handle table, the notification target and the version export.
#include <cstring>
#include <new>

#include "baseinfo.h"
#include "binding.h"
#include "hub.h"
#include "notify.h"
#include "seams.h"
#include "platform/livehandles.h"

namespace recordhub {
namespace {

std::unordered_set<Info*>& Live() { return plat::LiveHandles<Info>(); }

uint16_t NoCreatorDialog(uint16_t current) { return current; }

}  // namespace

Services DefaultServices() {
  return Services{SigstoreApi(), MarkledgerApi(), nullptr, NoCreatorDialog, ProductEventDialogs()};
}

Services& CurrentServices() {
  static Services services = DefaultServices();
  return services;
}

Info* Lookup(HRECORDHUB h) {
  if (!h) return nullptr;
  auto* info = reinterpret_cast<Info*>(h);
  return Live().count(info) ? info : nullptr;
}

void Unregister(Info* info) { Live().erase(info); }

void ResetChannelRecord(Channel& ch) {
  ch = Channel{};
  ch.recordSize = static_cast<int32_t>(sizeof(Channel));
  ch.source = -1;
  ch.calEU = 50;
  ch.calVU = 409;
  ch.colour = 1;
  ch.polarity = 1;
}

void PostNotification(const Info& info, uint16_t code) {
  NotifyPoster post = CurrentServices().post;
  if (!post || !info.notifyWindow || info.notifyMessage == 0) return;
  post(info.notifyWindow, info.notifyMessage, static_cast<uintptr_t>(code) << 16, 0);
}

}  // namespace recordhub

using namespace recordhub;

extern "C" {

HRECORDHUB WINAPI RECORDHUBCreateInfo(const char* baseFile) {
  // Made live and filled in one step: memory that runs out while the record is filled frees it
  // again, and the call answers NULL. The event list comes last, so that nothing after it can
  // fail and leave it without an owner.
  return reinterpret_cast<HRECORDHUB>(plat::MakeLive<Info>([&](Info& info) {
    info.sizeWord = static_cast<uint32_t>(sizeof(Info));
    info.channelSlots = 32;
    info.autoFilterSet = 1;
    info.language = 1;
    info.preloadSeconds = 1;
    info.epochSeconds = 20;
    info.pageSeconds = 20;
    info.eventChannelIndex = -1;
    for (auto& ch : info.channels) ResetChannelRecord(ch);
    if (baseFile) {
      CopyField(info.baseFile, sizeof info.baseFile, baseFile);
      LoadBaseInfoProfile(info, info.baseFile);
    }
    info.eventList = CurrentServices().eventList->create(RECORDHUB_EVENT_ITEMS);
    return true;
  }));
}

HRECORDHUB WINAPI RECORDHUBDeleteInfo(HRECORDHUB h) {
  Info* info = Lookup(h);
  if (!info) return nullptr;
  // A recording still open is closed, so that its file and the library's memory for it go too.
  try {
    CloseRecording(*info);
  } catch (...) {
  }
  Unregister(info);
  if (info->eventList) CurrentServices().eventList->destroy(info->eventList);
  delete info;  // the buffers and the event-type table go with it
  return nullptr;
}

void WINAPI RECORDHUBSetMsgWnd(HRECORDHUB h, HWND window, uint32_t message) {
  Info* info = Lookup(h);
  if (!info) return;
  info->notifyWindow = window;
  info->notifyMessage = message;
}

int16_t WINAPI RECORDHUBGetVersion(void) {
  BindEDFLibrary(0);  // a missing or incomplete EXCHANGER only keeps EDF files from opening
  return 100;
}

void* WINAPI RECORDHUBGetEventLogHandle(HRECORDHUB h) {
  Info* info = Lookup(h);
  return info ? info->eventList : nullptr;
}

}  // extern "C"

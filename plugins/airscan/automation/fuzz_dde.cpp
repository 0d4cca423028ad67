// Any bytes as a client's transactions on the automation service: each step takes a kind, a
// topic, a service name and a data length from the input and the data from what follows (any
// bytes, any length). The shared text stays inside its 260 bytes, only listed topics connect,
// commands stay 1050 to 1073 (posted only for CHECK and TMPDEL), and every TMPDEL path queued
// lies below the temporary folder and passes the path rule, which then runs over a fake file
// system.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fuzzing/input.h"
#include "plugins/airscan/automation/dde.h"
#include "plugins/airscan/automation/ddetmpdel.h"

using namespace airscan_plug;

namespace {

const char kTemp[] = "C:\\Users\\tech\\AppData\\Local\\Temp";

class Lib final : public DdeLibrary {
 public:
  bool Initialize() override { return true; }
  void Uninitialize() override {}
  uintptr_t MakeString(const char* t) override {
    strings.emplace_back(t);
    return strings.size();
  }
  void FreeString(uintptr_t) override {}
  bool SameString(uintptr_t a, uintptr_t b) override {
    if (!a || !b || a > strings.size() || b > strings.size()) return false;
    std::string x = strings[a - 1], y = strings[b - 1];
    for (char& c : x) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    for (char& c : y) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return x == y;
  }
  bool NameService(uintptr_t, bool) override { return true; }
  size_t ReadData(uintptr_t, uint8_t* buffer, size_t size) override {
    if (!buffer) return data.size();
    const size_t n = size < data.size() ? size : data.size();
    std::memcpy(buffer, data.data(), n);
    return n;
  }
  bool PostCommand(void*, int command) override {
    Check(command, true);
    return true;
  }
  void SendCommand(void*, int command) override { Check(command, false); }
  static void Check(int command, bool posted) {
    if (command < kDdeFirstCommand || command > kDdeLastCommand || !*DdeTopicName(command - kDdeFirstCommand))
      __builtin_trap();
    if (posted != DdeSlotPosted(command - kDdeFirstCommand)) __builtin_trap();
  }
  std::vector<std::string> strings;
  std::vector<uint8_t> data;
};

class Files final : public TempFiles {
 public:
  bool TempFolder(std::string* named, std::string* finalPath) override {
    *named = kTemp;
    *finalPath = kTemp;
    return true;
  }
  void Open(const std::string& path, TempFileFacts* facts) override {
    if (!PathBelow(path, kTemp)) __builtin_trap();
    facts->found = !path.empty() && (path.back() & 1);
    facts->folder = (path.size() & 3) == 0;
    facts->link = (path.size() & 7) == 1;
    facts->finalPath = (path.size() & 15) == 2 ? std::string("C:\\Windows\\x") : path;
    open = facts->found;
  }
  bool DeleteOpened() override {
    if (!open) __builtin_trap();
    return true;
  }
  void Close() override { open = false; }
  bool open = false;
};

std::string Take(fuzzing::Input& in, size_t n) {
  n = n < in.n ? n : in.n;
  std::string s(reinterpret_cast<const char*>(in.p), n);
  in.p += n;
  in.n -= n;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Input in{data, size};
  Lib lib;
  Files files;
  RespDdeService service;
  void* const window = &lib;
  if (service.Start(window, lib, files) != 1) __builtin_trap();
  for (int step = 0; step < 64 && in.n > 0; ++step) {
    const uint32_t head = uint32_t(in.Next());
    const uint32_t kind = head & 3;
    // The topic: a listed one chosen by number, or bytes of the input.
    std::string topic = (head & 4) ? std::string(DdeTopicName(int((head >> 3) & 31))) : Take(in, (head >> 3) & 15);
    if (head & 0x100) topic = std::string(kTemp) + "\\" + topic;  // nonsense as a topic, a path as data
    const std::string name = (head & 0x200) ? std::string(kDdeService) : Take(in, (head >> 10) & 31);
    const uintptr_t t = lib.MakeString(topic.c_str()), s = lib.MakeString(name.c_str());
    uintptr_t answer = 0;
    switch (kind) {
      case 0: {
        answer = service.Callback(DDE_CONNECT, t, s, 0);
        int slot = -1;
        for (int i = 0; i < kDdeSlots && slot < 0; ++i)
          if (*DdeTopicName(i) && lib.SameString(t, lib.MakeString(DdeTopicName(i)))) slot = i;
        const bool want = slot >= 0 && lib.SameString(s, lib.MakeString(kDdeService));
        if ((answer != 0) != want) __builtin_trap();
        break;
      }
      case 1: {
        const size_t length = (head >> 16) & 0x3FF;
        std::string bytes = Take(in, length);
        if (head & 0x8000) bytes = std::string(kTemp) + "\\" + bytes;
        lib.data.assign(bytes.begin(), bytes.end());
        answer = service.Callback(DDE_EXECUTE, t, 0, lib.data.empty() ? 0 : 1);
        if (answer != 0 && answer != kDdeAck) __builtin_trap();
        break;
      }
      case 2:
        if (service.Callback(DDE_WILDCONNECT, t, s, 0) != 0) __builtin_trap();
        break;
      default: {
        std::string path;
        while (service.TakeDeletion(&path)) {
          std::string normalised;
          if (path.size() > 259 || TempDeletePath(path.c_str(), kTemp, &normalised) != TempDeleteVerdict::Deleted)
            __builtin_trap();
          RespTempDelete(path.c_str(), files);
          if (files.open) __builtin_trap();
        }
        break;
      }
    }
    if (std::strlen(service.AutomationText()) >= kAutomationTextSize) __builtin_trap();
  }
  // The path rule alone over the rest of the input.
  const std::string rest = Take(in, in.n);
  std::string normalised;
  if (TempDeletePath(rest.c_str(), kTemp, &normalised) == TempDeleteVerdict::Deleted &&
      (!PathBelow(normalised, kTemp) || normalised.find("\\..\\") != std::string::npos ||
       normalised.size() > 259 || (normalised.size() >= 3 && normalised.compare(normalised.size() - 3, 3, "\\..") == 0)))
    __builtin_trap();
  RespTempDelete(rest.c_str(), files);
  service.Stop(window);
  return 0;
}

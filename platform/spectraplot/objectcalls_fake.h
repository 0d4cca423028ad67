// The FFT-object calls of an engine's spectrum fake (objectcalls.h makes the real ones): each
// call logged in `calls` ("create 10", "delete", "window 1", "mode 1", "rate 200"), the objects
// made and freed counted, the bin width answered as set. An object is the number firstHandle +
// its order, never a pointer to anything.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace spectraplot_test {

template <class Port>
class LoggedObjectCalls : public Port {
 public:
  std::vector<std::string> calls;
  float binWidth;
  int created = 0, deleted = 0;

  void* Create(int32_t order) override {
    calls.push_back("create " + std::to_string(order));
    ++created;
    return reinterpret_cast<void*>(static_cast<intptr_t>(firstHandle_ + order));
  }
  void Delete(void*) override {
    calls.push_back("delete");
    ++deleted;
  }
  void SetWindow(void*, int32_t w) override { calls.push_back("window " + std::to_string(w)); }
  void SetMode(void*, int32_t m) override { calls.push_back("mode " + std::to_string(m)); }
  void SetRate(void*, int32_t r) override { calls.push_back("rate " + std::to_string(r)); }
  float BinWidth(void*) override { return binWidth; }

 protected:
  LoggedObjectCalls(intptr_t firstHandle, float binWidthAnswered) : binWidth(binWidthAnswered), firstHandle_(firstHandle) {}

 private:
  intptr_t firstHandle_;
};

}  // namespace spectraplot_test

// What a plug-in's record lock has in common: held for one message, not copied, false when
// there is no record to hold (the handler then does nothing), the record through -> and *.
// A lock derives from it and counts its holds in its own constructor and destructor.
#pragma once

namespace plugsupport {

template <class T>
class RecordHold {
 public:
  RecordHold(const RecordHold&) = delete;
  RecordHold& operator=(const RecordHold&) = delete;
  explicit operator bool() const { return held_ != nullptr; }
  T* operator->() const { return held_; }
  T& operator*() const { return *held_; }

 protected:
  explicit RecordHold(T* held) : held_(held) {}
  ~RecordHold() = default;
  T* held_;
};

}  // namespace plugsupport

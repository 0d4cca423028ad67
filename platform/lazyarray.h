// A fixed-size array of records whose storage is made on the first write access. Readers keep
// room for many records per section (channels, montage channels, elements, signals) of which a
// file uses few or none; making all of them at every open costs more than reading the file.
// It behaves as std::array<T, N> preset with T{}: a read before any write sees a fresh T.
// The storage of the last array freed on a thread is kept for the next one made there: a
// reader opened and closed file after file (a file list's scan, a fuzz run) would otherwise
// have the system map and clear a large block at every open.
#pragma once
#include <array>
#include <cstddef>
#include <memory>

namespace plat {

template <class T, size_t N>
class LazyArray {
 public:
  using Storage = std::array<T, N>;

  LazyArray() = default;
  LazyArray(const LazyArray& other) : data_(other.data_ ? std::make_unique<Storage>(*other.data_) : nullptr) {}
  LazyArray& operator=(const LazyArray& other) {
    if (this != &other) data_ = other.data_ ? std::make_unique<Storage>(*other.data_) : nullptr;
    return *this;
  }
  LazyArray(LazyArray&&) noexcept = default;
  LazyArray& operator=(LazyArray&&) noexcept = default;
  ~LazyArray() {
    if (data_ && !Spare()) Spare() = std::move(data_);
  }

  static constexpr size_t size() { return N; }
  // True once a write access has made the records.
  bool made() const { return data_ != nullptr; }

  T& operator[](size_t i) { return Make()[i]; }
  const T& operator[](size_t i) const { return data_ ? (*data_)[i] : Fresh(); }

  typename Storage::iterator begin() { return Make().begin(); }
  typename Storage::iterator end() { return Make().end(); }

 private:
  Storage& Make() {
    if (data_) return *data_;
    if (std::unique_ptr<Storage>& spare = Spare()) {
      for (T& t : *spare) t = T{};
      data_ = std::move(spare);
    } else {
      data_ = std::make_unique<Storage>();
    }
    return *data_;
  }
  static std::unique_ptr<Storage>& Spare() {
    static thread_local std::unique_ptr<Storage> spare;
    return spare;
  }
  static const T& Fresh() {
    static const T fresh{};
    return fresh;
  }
  std::unique_ptr<Storage> data_;
};

}  // namespace plat

// A fixed-size array of records whose storage is made on the first write access. Readers keep
// room for many records per section (channels, montage channels, elements, signals) of which a
// file uses few or none; making all of them at every open costs more than reading the file.
// It behaves as std::array<T, N> preset with T{}: a read before any write sees a fresh T.
// The room for all N is taken at the first write, but records are made only up to the highest
// one written (or all of them for an iteration): the system need not clear the whole block at
// every open, and no record ever moves, so references stay good.
// Every write access counts as a change, whether or not it changes a record, so that a reader
// can tell cheaply that nothing can have changed since it looked; an assignment leaves a count
// above both arrays' counts before it, so that no count either array had is met again.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace plat {

template <class T, size_t N>
class LazyArray {
 public:
  LazyArray() = default;
  LazyArray(const LazyArray& other) { *this = other; }
  LazyArray& operator=(const LazyArray& other) {
    if (this == &other) return *this;
    changes_ = std::max(changes_, other.changes_) + 1;
    if (!other.data_) {
      data_.reset();
      return *this;
    }
    auto copy = Room();
    *copy = *other.data_;
    if (copy->capacity() < N) copy->reserve(N);  // never below N: records must not move
    data_ = std::move(copy);
    return *this;
  }
  LazyArray(LazyArray&& other) noexcept : data_(std::move(other.data_)), changes_(other.changes_ + 1) { ++other.changes_; }
  LazyArray& operator=(LazyArray&& other) noexcept {
    if (this == &other) return *this;
    data_ = std::move(other.data_);
    changes_ = std::max(changes_, other.changes_) + 1;
    ++other.changes_;
    return *this;
  }

  static constexpr size_t size() { return N; }
  // True once a write access has made the records.
  bool made() const { return data_ != nullptr; }
  // Counts the write accesses and assignments so far: the same count means the same records.
  unsigned long long changes() const { return changes_; }

  T& operator[](size_t i) {
    ++changes_;
    std::vector<T>& v = Make();
    if (i >= v.size()) v.resize(i + 1);
    return v[i];
  }
  const T& operator[](size_t i) const { return data_ && i < data_->size() ? (*data_)[i] : Fresh(); }

  typename std::vector<T>::iterator begin() { return All().begin(); }
  typename std::vector<T>::iterator end() { return All().end(); }

 private:
  static std::unique_ptr<std::vector<T>> Room() {
    auto v = std::make_unique<std::vector<T>>();
    v->reserve(N);
    return v;
  }
  std::vector<T>& Make() {
    if (!data_) data_ = Room();
    return *data_;
  }
  std::vector<T>& All() {
    ++changes_;
    std::vector<T>& v = Make();
    v.resize(N);
    return v;
  }
  static const T& Fresh() {
    static const T fresh{};
    return fresh;
  }
  std::unique_ptr<std::vector<T>> data_;
  unsigned long long changes_ = 0;
};

}  // namespace plat

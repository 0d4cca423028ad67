// The one reader and writer for 'L' (little-endian) and 'B' (big-endian) data.
// Every block layout reads and writes its fields through these, in order; a short
// buffer turns into a single failure flag instead of reads past the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat {

enum class ByteOrder : uint8_t { Little = 0, Big = 1 };

inline uint32_t Load32(const uint8_t* p, ByteOrder o) {
  return o == ByteOrder::Big ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                             : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
inline uint16_t Load16(const uint8_t* p, ByteOrder o) {
  return o == ByteOrder::Big ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
}
inline void Store32(uint8_t* p, uint32_t v, ByteOrder o) {
  if (o == ByteOrder::Big) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
  } else {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
  }
}
inline void Store16(uint8_t* p, uint16_t v, ByteOrder o) {
  if (o == ByteOrder::Big) {
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
  } else {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
  }
}

// Position and failure state shared by the reader and the writer: once a field does
// not fit, every later one fails too.
class ByteCursor {
 public:
  size_t pos() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool ok() const { return !failed_; }

 protected:
  explicit ByteCursor(size_t size) : size_(size) {}
  bool Take(size_t n) {
    if (failed_ || n > size_ - pos_) {
      failed_ = true;
      return false;
    }
    pos_ += n;
    return true;
  }

  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

class ByteReader : public ByteCursor {
 public:
  ByteReader(const void* data, size_t size, ByteOrder order)
      : ByteCursor(size), p_(static_cast<const uint8_t*>(data)), order_(order) {}

  uint32_t U32() { return Take(4) ? Load32(p_ + pos_ - 4, order_) : 0; }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint16_t U16() { return Take(2) ? Load16(p_ + pos_ - 2, order_) : 0; }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint8_t U8() { return Take(1) ? p_[pos_ - 1] : 0; }
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // Copies n raw bytes (texts are bytes in both orders).
  void Bytes(void* out, size_t n) {
    if (Take(n)) std::memcpy(out, p_ + pos_ - n, n);
    else std::memset(out, 0, n);
  }
  void Skip(size_t n) { Take(n); }
  void Seek(size_t pos) {
    if (pos > size_) failed_ = true;
    else pos_ = pos;
  }

  ByteOrder order() const { return order_; }

 private:
  const uint8_t* p_;
  ByteOrder order_;
};

class ByteWriter : public ByteCursor {
 public:
  ByteWriter(void* data, size_t size, ByteOrder order)
      : ByteCursor(size), p_(static_cast<uint8_t*>(data)), order_(order) {}

  void U32(uint32_t v) {
    if (Take(4)) Store32(p_ + pos_ - 4, v, order_);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint16_t v) {
    if (Take(2)) Store16(p_ + pos_ - 2, v, order_);
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U8(uint8_t v) {
    if (Take(1)) p_[pos_ - 1] = v;
  }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Bytes(const void* in, size_t n) {
    if (Take(n)) std::memcpy(p_ + pos_ - n, in, n);
  }
  void Zeros(size_t n) {
    if (Take(n)) std::memset(p_ + pos_ - n, 0, n);
  }

 private:
  uint8_t* p_;
  ByteOrder order_;
};

}  // namespace plat

#include "platform/mbcs.h"

namespace plat {

const char* NextChar932(const char* p) {
  if (!*p) return p;
  if (IsLeadByte932(static_cast<uint8_t>(*p)) && p[1]) return p + 2;
  return p + 1;
}

const char* LastPathSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; p && *p; p = NextChar932(p))
    if (*p == '\\' || *p == '/') last = p;
  return last;
}

const char* FindExtension(const char* path) {
  if (!path) return nullptr;
  const char* sep = LastPathSeparator(path);
  const char* dot = nullptr;
  for (const char* p = sep ? sep + 1 : path; *p; p = NextChar932(p))
    if (*p == '.') dot = p;
  return dot;
}

namespace {
int FoldAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

int CompareNoCase932(const char* a, const char* b) {
  auto* x = reinterpret_cast<const uint8_t*>(a);
  auto* y = reinterpret_cast<const uint8_t*>(b);
  while (*x || *y) {
    bool leadX = IsLeadByte932(*x), leadY = IsLeadByte932(*y);
    int cx = FoldAscii(*x), cy = FoldAscii(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    ++x, ++y;
    if (leadX && leadY && *x && *y) {  // trail bytes compare exactly
      if (*x != *y) return *x < *y ? -1 : 1;
      ++x, ++y;
    }
  }
  return 0;
}

size_t BoundedLength932(const char* src, size_t max) {
  size_t n = 0;
  if (!src) return 0;
  while (src[n] && n < max) {
    size_t step = (IsLeadByte932(static_cast<uint8_t>(src[n])) && src[n + 1]) ? 2 : 1;
    if (n + step > max) break;
    n += step;
  }
  return n;
}

size_t CopyText932(char* dst, size_t cap, const char* src) {
  if (!dst || cap == 0) return 0;
  size_t n = BoundedLength932(src, cap - 1);
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = '\0';
  return n;
}

}  // namespace plat

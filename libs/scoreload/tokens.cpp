// The readers of one line: tokens, fields, numbers, stage texts and clock times.
#include <cstdint>
#include <cstring>

#include "libs/scoreload/scoreload.h"
#include "platform/mbcs.h"

namespace scoreload {

namespace {

// Whether byte c ends a token of the type (the separator itself is consumed).
bool EndsToken(uint8_t c, int32_t type) {
  switch (type) {
    case kComma: return c == ',';
    case kBlank: return c == ',' || c <= 0x20;
    default: return c == '\t' || c == ',';
  }
}

// Whether byte c is read but not copied.
bool Dropped(uint8_t c, int32_t type) {
  switch (type) {
    case kComma: return c < 0x20;
    case kTabOrComma: return c == '"' || c == '\'';
    default: return false;
  }
}

}  // namespace

int32_t GetToken(const char* text, char* out, int32_t size, int32_t type, bool skipBlanks) {
  if (!out || size <= 0) return -1;
  out[0] = 0;
  if (!text || type < kComma || type > kTabOrComma) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const int32_t room = size - 1;
  int32_t at = 0, counted = 0, written = 0;
  auto finish = [&](int32_t result) {
    out[written] = 0;
    return result;
  };
  if (type == kBlank && skipBlanks) {
    for (int32_t skipped = 0; p[at] == ' ' && skipped < kMaxLine && counted < room; ++skipped) ++at, ++counted;
  }
  for (int32_t read = 0;;) {
    if (counted >= room || read >= kMaxLine) return finish(at);
    const uint8_t c = p[at];
    if (c == 0) return finish(-1);
    if (plat::IsLeadByte932(c)) {
      // A lead byte right before the end of the text has no character to make: it is dropped
      // and nothing after the end is read.
      if (p[at + 1] == 0) {
        ++at;
        continue;
      }
      if (counted + 2 > room) {
        // The character stays for the next token; one that could never fit is dropped.
        if (counted > 0) return finish(at);
        at += 2;
        return finish(at);
      }
      out[written++] = static_cast<char>(c);
      out[written++] = static_cast<char>(p[at + 1]);
      at += 2, counted += 2, read += 2;
      continue;
    }
    if (EndsToken(c, type)) return finish(at + 1);
    if (!Dropped(c, type)) out[written++] = static_cast<char>(c);
    ++at, ++counted, ++read;
  }
}

int32_t GetField(const char* text, char* out, int32_t type, int32_t n) {
  return GetField(text, out, kFieldSize, type, n, true);
}

int32_t GetField(const char* text, char* out, int32_t size, int32_t type, int32_t n, bool skipBlanks) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!text || n < 0) return 0;
  const size_t length = std::strlen(text);
  size_t pos = 0;
  for (int32_t i = 0;; ++i) {
    if (pos > length) return 0;
    const int32_t used = GetToken(text + pos, out, size, type, skipBlanks);
    if (i == n) return static_cast<int32_t>(std::strlen(out));
    out[0] = 0;
    if (used <= 0) return 0;
    pos += static_cast<size_t>(used);
  }
}

namespace {

// The decimal number at the start of text (leading blanks and a sign read) in units of
// 1 / 10^tenths (0 or 1 fraction digit kept), clamped to the 32-bit range.
int32_t ReadDecimal(const char* text, int tenths) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
  }
  if (tenths) {
    v *= 10;
    if (*p == '.' && p[1] >= '0' && p[1] <= '9') v += p[1] - '0';
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t DecimalValue(const char* text) { return ReadDecimal(text, 0); }

int32_t TenthsValue(const char* text) { return ReadDecimal(text, 1); }

int32_t GetNumber(const char* text, int32_t type) {
  if (!text || !text[0]) return -1;
  char token[kFieldSize];
  if (GetToken(text, token, kFieldSize, type) < 0) return -1;
  return DecimalValue(token);
}

int32_t FindStage(const StageImportFormat& f, const char* text) {
  if (!text) return 0;
  for (int32_t i = 0; i < 16; ++i) {
    const char* label = i < 10 ? f.score[i] : "";
    if (!std::strcmp(label, text)) return i;
  }
  return 0;
}

int32_t TimeToSeconds(const char* text, const int32_t start[3]) {
  int64_t part[3] = {0, 0, 0};
  const char* p = text ? text : "";
  for (int i = 0; i < 3 && *p; ++i) {
    part[i] = DecimalValue(p);
    const char* colon = std::strchr(p, ':');
    if (!colon) break;
    p = colon + 1;
  }
  const int64_t t = (part[0] * 60 + part[1]) * 60 + part[2];
  const int64_t r = (int64_t(start[0]) * 60 + start[1]) * 60 + start[2];
  int64_t d = t - r;
  if (t < r) d += 86400;
  if (d > INT32_MAX) d = INT32_MAX;
  if (d < INT32_MIN) d = INT32_MIN;
  return static_cast<int32_t>(d);
}

}  // namespace scoreload

// TEXTBUFFER: (text id, text) entries of up to 255 characters.
//
// A buffer is one plain memory block in the layout its head describes, so that its
// creator can free it with the system's block allocator; a buffer is recognised by a
// head whose total size matches its capacity.
#include <cstdlib>
#include <cstring>

#include "biofile.h"
#include "platform/mbcs.h"
#include "platform/movable.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sigstore {

namespace {

constexpr uint32_t kEntrySize = sizeof(SIGSTORE_TEXTENTRY);
static_assert(sizeof(SIGSTORE_TEXTBUFFERHEAD) == 8 && kEntrySize == 264);

// The buffer a call works on: the caller's, or the handle's own.
SIGSTORE_TEXTBUFFERHEAD* Resolve(HBIOFILE handle, HTEXTBUFFER buffer) {
  BioFile* f = Lock(handle);
  if (!f) return nullptr;
  return TextHead(buffer ? buffer : f->ownText);
}

void CopyOut(char* out, const SIGSTORE_TEXTENTRY* e) {
  if (!out) return;
  if (e) plat::CopyText932(out, sizeof e->text, e->text);
  else out[0] = '\0';
}

int32_t Answer(const SIGSTORE_TEXTENTRY& e) {
  return static_cast<int32_t>((e.storedLength << 16) | (e.textId & 0xFFFF));
}

}  // namespace

HTEXTBUFFER NewTextBuffer(uint16_t capacity) {
  if (capacity == 0) return nullptr;
  uint32_t total = sizeof(SIGSTORE_TEXTBUFFERHEAD) + uint32_t(capacity) * kEntrySize;
  auto* head = static_cast<SIGSTORE_TEXTBUFFERHEAD*>(plat::FixedBlockAlloc(total));
  if (!head) return nullptr;
  head->totalSize = total;
  head->capacity = capacity;
  return head;
}

void FreeTextBuffer(HTEXTBUFFER buffer) {
  plat::FixedBlockFree(buffer);
}

SIGSTORE_TEXTBUFFERHEAD* TextHead(HTEXTBUFFER buffer) {
  auto* head = static_cast<SIGSTORE_TEXTBUFFERHEAD*>(buffer);
  if (!head || head->capacity == 0 ||
      head->totalSize != sizeof(SIGSTORE_TEXTBUFFERHEAD) + uint32_t(head->capacity) * kEntrySize ||
      head->used > head->capacity)
    return nullptr;
  return head;
}

SIGSTORE_TEXTENTRY* TextEntries(SIGSTORE_TEXTBUFFERHEAD* head) {
  return reinterpret_cast<SIGSTORE_TEXTENTRY*>(head + 1);
}

}  // namespace sigstore

using namespace sigstore;

extern "C" {

HTEXTBUFFER WINAPI SIGSTORECreateTextBuffer(uint16_t capacity) { return NewTextBuffer(capacity); }

int32_t WINAPI SIGSTORESetTextBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t index, int32_t length,
                                     int32_t textId, const char* text) {
  SIGSTORE_TEXTBUFFERHEAD* head = Resolve(handle, buffer);
  if (!head || !text || length < 0 || length >= 256) return 0;
  if (index < 0) index = head->used;
  if (index < head->capacity) {
    SIGSTORE_TEXTENTRY& e = TextEntries(head)[index];
    e.storedLength = (uint32_t(length) + 3) & ~3u;
    e.textId = uint16_t(textId);
    // The entry's text area keeps its terminator even when the rounded length is 256.
    size_t n = plat::BoundedLength932(text, e.storedLength < 255 ? e.storedLength : 255);
    std::memset(e.text, 0, sizeof e.text);
    std::memcpy(e.text, text, n);
    if (index >= head->used) head->used = uint16_t(index + 1);
  }
  return head->used;
}

int32_t WINAPI SIGSTOREGetTextBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t index, char* out) {
  SIGSTORE_TEXTBUFFERHEAD* head = Resolve(handle, buffer);
  if (!head || index < 0 || index >= head->capacity) {
    CopyOut(out, nullptr);
    return 0;
  }
  const SIGSTORE_TEXTENTRY& e = TextEntries(head)[index];
  CopyOut(out, &e);
  return Answer(e);
}

int32_t WINAPI SIGSTOREGetTextIDBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t textId, char* out) {
  SIGSTORE_TEXTBUFFERHEAD* head = Resolve(handle, buffer);
  if (head) {
    for (int i = 0; i < head->used; ++i) {
      const SIGSTORE_TEXTENTRY& e = TextEntries(head)[i];
      if ((e.textId & 0xFFFF) == uint32_t(textId & 0xFFFF)) {
        CopyOut(out, &e);
        return Answer(e);
      }
    }
  }
  CopyOut(out, nullptr);
  return 0;
}

int32_t WINAPI SIGSTORESetTextIDBuffer(HBIOFILE handle, HTEXTBUFFER buffer, int32_t textId, const char* text) {
  SIGSTORE_TEXTBUFFERHEAD* head = Resolve(handle, buffer);
  if (!head || !text) return 0;
  for (int i = 0; i < head->used; ++i) {
    SIGSTORE_TEXTENTRY& e = TextEntries(head)[i];
    if ((e.textId & 0xFFFF) != uint32_t(textId & 0xFFFF)) continue;
    // Only a text that leaves room in the entry's stored area replaces the old one.
    size_t n = std::strlen(text);
    if (int64_t(n) < int64_t(e.storedLength) - 8) {
      std::memset(e.text, 0, sizeof e.text);
      std::memcpy(e.text, text, n);
    }
    break;
  }
  return 0;
}

}  // extern "C"

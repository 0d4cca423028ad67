// Stand-ins for the window system in the portable core: GDI objects are counted tokens, the
// confirmation takes queued answers, text images are malloc blocks, a caller's text block
// is a sized block of this file.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>

#include "shell.h"
#include "shell_portable.h"

namespace sleepchart::shell {
namespace {

// Keeps the window system's part in plain memory so that tests can count and steer it. Two sets
// hold the live pointers, one for drawing objects and one for text blocks, and a pointer is looked
// up there before it is freed or locked. Confirmation answers wait in a queue, beside a count of
// the questions asked.
std::set<void*>& Live() {
  static std::set<void*> live;
  return live;
}

void* NewObject() {
  void* p = std::malloc(1);
  if (p) Live().insert(p);
  return p;
}

std::deque<int32_t>& Answers() {
  static std::deque<int32_t> answers;
  return answers;
}
int g_asked = 0;

}  // namespace

void* NewPalette(const uint32_t*) { return NewObject(); }
void* NewPen(int) { return NewObject(); }
void* NewBrush(int) { return NewObject(); }

// A null, unknown or already deleted object is ignored, since only a pointer still in the set is
// freed.
void DeleteObject(void* object) {
  if (object && Live().erase(object)) std::free(object);
}

int32_t AskAcceptTemporaryScore() {
  ++g_asked;
  if (Answers().empty()) return 2;
  int32_t a = Answers().front();
  Answers().pop_front();
  return a;
}

HHYPTEXT NewTextImage(const char* bytes, size_t size) {
  // At least one byte is requested, so nullptr means that memory ran out and not that the text was
  // empty.
  void* p = std::malloc(size ? size : 1);
  if (p && size) std::memcpy(p, bytes, size);
  return p;
}

namespace {
struct TextBlock {
  size_t size;
  char* bytes;
};
std::set<void*>& LiveBlocks() {
  static std::set<void*> live;
  return live;
}
}  // namespace

HHYPTEXT NewTextBlock(size_t size) {
  auto* b = static_cast<TextBlock*>(std::malloc(sizeof(TextBlock)));
  if (!b) return nullptr;
  b->size = size;
  b->bytes = static_cast<char*>(std::calloc(size ? size : 1, 1));
  if (!b->bytes) {
    std::free(b);
    return nullptr;
  }
  // Registered only when both allocations have succeeded, so a listed block has its bytes.
  LiveBlocks().insert(b);
  return b;
}

void FreeTextBlock(HHYPTEXT block) {
  if (!block || !LiveBlocks().erase(block)) return;
  auto* b = static_cast<TextBlock*>(block);
  std::free(b->bytes);
  std::free(b);
}

char* LockTextBlock(HHYPTEXT block, size_t* size) {
  // The set is asked before the pointer is followed, so a freed block gives nullptr and size is
  // left unset.
  if (!block || !LiveBlocks().count(block)) return nullptr;
  auto* b = static_cast<TextBlock*>(block);
  *size = b->size;
  return b->bytes;
}

void UnlockTextBlock(HHYPTEXT) {}

int LiveObjects() { return int(Live().size()); }
void QueueConfirmAnswer(int32_t answer) { Answers().push_back(answer); }
int ConfirmationsAsked() { return g_asked; }

}  // namespace sleepchart::shell

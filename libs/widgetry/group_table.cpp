// Control group tables: a caller-filled table of child controls that the library creates,
// anchors to the parent's edges and shows or hides as one group.
#include <new>
#include <vector>

#include "libs/widgetry/frame.h"
#include "libs/widgetry/group_layout.h"
#include "widgetry.h"
#include "platform/livehandles.h"

struct CustomGroupTable {
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  uint16_t count = 0;
  int32_t visible = 1;
  RECT offset{};
  int locks = 0;
  std::vector<CustomGroupItem> items;  // count + 1, the last one spare
};

namespace {

std::unordered_set<CustomGroupTable*>& Live() { return plat::LiveHandles<CustomGroupTable>(); }

CustomGroupTable* Find(HCUSTOMGROUP h) { return h && Live().count(h) ? h : nullptr; }

// The caller fills fixed-size fields; an unterminated one is cut at its end, not read past.
template <size_t N>
void Terminated(char (&dst)[N + 1], const char (&src)[N]) {
  size_t i = 0;
  for (; i < N && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

}  // namespace

extern "C" {

HCUSTOMGROUP WINAPI CreateCustomGroupTable(int32_t count, HINSTANCE instance, HWND parent, const RECT* offset) {
  uint16_t n = static_cast<uint16_t>(count);
  if (n == 0 || !widgetry::AllocationAllowed()) return nullptr;
  return plat::MakeLive<CustomGroupTable>([&](CustomGroupTable& t) {
    t.instance = instance;
    t.parent = parent;
    t.count = n;
    t.items.assign(static_cast<size_t>(n) + 1, CustomGroupItem{});
    if (offset) t.offset = *offset;
    return true;
  });
}

void WINAPI DeleteCustomGroupTable(HCUSTOMGROUP table) {
  if (CustomGroupTable* t = Find(table)) plat::FreeLive(t);
}

CustomGroupItem* WINAPI LockCustomGroupTable(HCUSTOMGROUP table) {
  CustomGroupTable* t = Find(table);
  if (!t) return nullptr;
  ++t->locks;
  return t->items.data();
}

int32_t WINAPI UnlockCustomGroupTable(HCUSTOMGROUP table) {
  CustomGroupTable* t = Find(table);
  if (!t) return 0;
  if (t->locks > 0) --t->locks;
  return t->locks;
}

int32_t WINAPI CreateCustomGroupControl(HCUSTOMGROUP table, const RECT* offset) {
  CustomGroupTable* t = Find(table);
  if (!t) return 0;
  int created = 0;
  for (uint16_t i = 0; i < t->count; ++i) {
    CustomGroupItem& it = t->items[i];
    char cls[17], text[33];
    Terminated<16>(cls, it.className);
    Terminated<32>(text, it.text);
    it.window = CreateWindowExA(0, cls, text, it.style, it.x, it.y, it.width, it.height, t->parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), t->instance, nullptr);
    if (!it.window) continue;
    ++created;
    if (it.font) SendMessageA(it.window, WM_SETFONT, reinterpret_cast<WPARAM>(it.font), 0);
    if (it.bitmaps[0]) {
      SendMessageA(it.window, BMB_SETUPBITMAP, static_cast<WPARAM>(it.bitmaps[0]), 0);
      SendMessageA(it.window, BMB_SETDOWNBITMAP, static_cast<WPARAM>(it.bitmaps[1]), 0);
      SendMessageA(it.window, BMB_SETDISUPBITMAP, static_cast<WPARAM>(it.bitmaps[2]), 0);
      SendMessageA(it.window, BMB_SETDISDOWNBITMAP, static_cast<WPARAM>(it.bitmaps[3]), 0);
    }
  }
  if (offset) t->offset = *offset;
  return static_cast<uint16_t>(created);
}

int32_t WINAPI ResizeCustomGroupControl(HCUSTOMGROUP table, const RECT* offset) {
  CustomGroupTable* t = Find(table);
  if (!t) return 0;
  RECT client{};
  GetClientRect(t->parent, &client);
  if (offset) t->offset = *offset;
  for (uint16_t i = 0; i < t->count; ++i) {
    const CustomGroupItem& it = t->items[i];
    if (!it.window) continue;
    widgetry::Point p = widgetry::GroupItemPosition(it.x, it.y, widgetry::FromRECT(client), t->offset.left, t->offset.top);
    SetWindowPos(it.window, nullptr, p.x, p.y, it.width, it.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (uint16_t i = 0; i < t->count; ++i) {
    const CustomGroupItem& it = t->items[i];
    if (!it.window) continue;
    ShowWindow(it.window, t->visible && it.visible ? SW_SHOW : SW_HIDE);
  }
  return 1;
}

HWND WINAPI GetCustomGroupControl(HCUSTOMGROUP table, int32_t n) {
  CustomGroupTable* t = Find(table);
  uint16_t i = static_cast<uint16_t>(n);
  if (!t || i >= t->count) return nullptr;
  return t->items[i].window;
}

HWND WINAPI GetCustomGroupRect(HCUSTOMGROUP table, int32_t n, RECT* out) {
  CustomGroupTable* t = Find(table);
  uint16_t i = static_cast<uint16_t>(n);
  if (!t || !out || i >= t->count) return nullptr;
  const CustomGroupItem& it = t->items[i];
  *out = widgetry::ToRECT(widgetry::GroupItemRect(it.x, it.y, it.width, it.height));
  return it.window;
}

int32_t WINAPI GetCustomGroupUnionRect(HCUSTOMGROUP table, RECT* out) {
  CustomGroupTable* t = Find(table);
  if (!t || !out) return 0;
  widgetry::Rect acc;
  bool any = false;
  if (t->visible) {
    for (uint16_t i = 0; i < t->count; ++i) {
      const CustomGroupItem& it = t->items[i];
      if (it.visible) widgetry::UnionInto(acc, any, widgetry::GroupItemRect(it.x, it.y, it.width, it.height));
    }
  }
  *out = widgetry::ToRECT(acc);
  return 1;
}

}  // extern "C"

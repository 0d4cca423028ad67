#include "libs/widgetry/group_layout.h"

#include <algorithm>

namespace widgetry {

Point GroupItemPosition(int16_t x, int16_t y, const Rect& client, int offsetLeft, int offsetTop) {
  int rx = (x < 0 ? x + client.right : x) + offsetLeft;
  int ry = (y < 0 ? y + client.bottom : y) + offsetTop;
  return {rx, ry};
}

Rect GroupItemRect(int16_t x, int16_t y, int16_t width, int16_t height) {
  return {x, y, x + width - 1, y + height - 1};
}

void UnionInto(Rect& acc, bool& any, const Rect& r) {
  if (!any) {
    acc = r;
    any = true;
    return;
  }
  acc.left = std::min(acc.left, r.left);
  acc.top = std::min(acc.top, r.top);
  acc.right = std::max(acc.right, r.right);
  acc.bottom = std::max(acc.bottom, r.bottom);
}

}  // namespace widgetry

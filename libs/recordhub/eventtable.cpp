// Event table rows.
#include "eventtable.h"

#include <algorithm>
#include <cstdio>

#include "events.h"
#include "platform/mbcs.h"

namespace recordhub {

std::string EventCodeText(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "EVENT%04X", static_cast<unsigned>(code & 0xFFFF));
  return text;
}

int32_t NextTableRow(int32_t row, int32_t count) {
  if (count < 1) return 0;
  return row >= 1 && row < count ? row + 1 : 1;
}

int32_t NextManualEventRow(const Info& info, int32_t row) {
  const int32_t count = static_cast<int32_t>(info.eventTypes.size());
  int32_t next = row;
  for (int32_t k = 0; k < count; ++k) {
    next = NextTableRow(next, count);
    if (IsManualEventType(info.eventTypes[next - 1].code)) return next;
  }
  return 0;
}

Span EventColumnSpan(int column, int32_t L, int32_t R) {
  if (column == 0) return {L, L + 78};
  if (column == 1) return {L + 80, R};
  return {0, 0};
}

int EventColumnAt(int32_t x, int32_t L, int32_t R) { return x >= L + 80 && x < R ? 1 : 0; }

int32_t EventRowsPerPage(int32_t entries, int32_t height, int32_t inset, int32_t rowHeight) {
  if (entries < 1) return 0;
  const int32_t fit = rowHeight > 0 ? (height - 2 * inset) / rowHeight : 1;
  return std::max<int32_t>(1, std::min(entries, fit));
}

bool CommitEventLabel(Info& info, int32_t row, const char* text) {
  if (row < 1 || row > static_cast<int32_t>(info.eventTypes.size())) return false;
  EventType& t = info.eventTypes[row - 1];
  if (!IsManualEventType(t.code)) return false;
  plat::CopyText932(t.label, sizeof t.label, text ? text : "");
  RelabelManualEvents(info, static_cast<uint16_t>(t.code & 0xFFFF), t.label);
  return true;
}

}  // namespace recordhub

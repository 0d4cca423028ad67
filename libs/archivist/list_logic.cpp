/*
 * Turns list state and recording entries into what a list shows and how it answers input; the only
 * data held here is a constant column table. BuildColumnTable must fill the instance before
 * DisplayedColumns has an order to return, and MeasureRows must set the scroll range before the
 * wheel and scroll bar functions can hold the top row within it. Positions count from 1, so 0
 * means no row in HitTest and no selection in anchor and end.
 */
#include "list_logic.h"

#include <algorithm>
#include <cstdio>

#include "platform/mbcs.h"
#include "scan.h"
#include "platform/rows.h"

namespace archivist {

namespace {

struct ColumnRow {
  int32_t number;
  const char* title[2];  // English, Japanese
  int32_t width[2];
  bool centred;
};

// The order here is the display order, which differs from that of the column numbers: date and
// time (6 and 7) come before type (2).
const ColumnRow kColumnRows[] = {
    {kColFilename, {"Filename", "ファイル名"}, {22, 28}, false},
    {kColDate, {"Date", "日付"}, {15, 11}, true},
    {kColTime, {"Time", "時刻"}, {15, 9}, true},
    {kColType, {"Type", "種類"}, {7, 5}, true},
    {kColFormat, {"Format", "形式"}, {8, 6}, true},
    {kColId, {"ID", "ID"}, {20, 16}, false},
    {kColName, {"Name", "氏名"}, {40, 20}, false},
    {kColSex, {"Sex", "性別"}, {5, 5}, true},
    {kColAge, {"Age", "年齢"}, {10, 7}, false},
    {kColRecTime, {"Rec Time", "記録時間"}, {12, 10}, true},
    {kColSection, {"Section", "診療科"}, {20, 16}, false},
    {kColInspecter, {"Inspecter", "検査者"}, {20, 16}, false},
};

const ColumnRow* FindColumn(int32_t number) { return plat::FindRow(kColumnRows, &ColumnRow::number, number); }

}  // namespace

void BuildColumnTable(DBaseInfo& info) {
  const int lang = info.language ? 1 : 0;
  // Format gets its title and width too; it is hidden only by being left out of the order below.
  for (const ColumnRow& r : kColumnRows) {
    Column& c = info.columns[r.number];
    c.shown = 1;
    c.width = r.width[lang];
    plat::CopyText932(c.title, sizeof c.title, r.title[lang]);
  }
  int n = 0;
  for (const ColumnRow& r : kColumnRows)
    if (r.number != kColFormat || info.fileTypes != 0) info.columnOrder[n++] = r.number;
  info.columnOrder[n] = 0;
}

std::vector<int32_t> DisplayedColumns(const DBaseInfo& info) {
  std::vector<int32_t> out;
  for (int i = 0; i < kColumnOrderSize && info.columnOrder[i] != 0; ++i)
    if (info.columnOrder[i] > 0 && info.columnOrder[i] < kColumns) out.push_back(info.columnOrder[i]);
  return out;
}

std::string RecordingDuration(const DBaseEntry& e) {
  int64_t seconds;
  // Short frames can last a fraction of a second, so they are counted in milliseconds: 8 frames of
  // 250 ms give 2 seconds. From 10 seconds on, whole seconds are multiplied in 64 bits, so long
  // recordings do not overflow.
  if (e.frameSeconds < 10)
    seconds = static_cast<int64_t>(static_cast<float>(e.frameMilliseconds) * 0.001f * static_cast<float>(e.totalFrames));
  else
    seconds = static_cast<int64_t>(e.totalFrames) * e.frameSeconds;
  char text[48];
  std::snprintf(text, sizeof text, "%2i:%02i:%02i", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::string CellText(const DBaseEntry& e, int32_t column) {
  switch (column) {
    case kColFilename: return e.name;
    case kColDate: return e.date;
    case kColTime: return e.time;
    case kColType: return e.kind == kKindChannel ? "CH" : e.kind == kKindElement ? "ELE" : "";
    case kColFormat:
      switch (e.format) {
        case kFormatNative: return "PSGF";
        case kFormatEdf: return "EDF";
        case kFormatEeg: return "TAV";
        case kFormatVelm: return "VELM";
        default: return "---";
      }
    case kColId: return e.id;
    case kColName: return e.name1;
    case kColSex: return e.sex;
    case kColAge: return e.age;
    case kColRecTime: return RecordingDuration(e);
    case kColSection: return e.department;
    case kColInspecter: return e.technician;
    default: return "";
  }
}

bool CentredColumn(int32_t column) {
  const ColumnRow* r = FindColumn(column);
  return r && r->centred;
}

void MeasureRows(ListState& list, int32_t listCount, int32_t innerHeight) {
  // A row height of 0 or less gives no visible rows instead of a division by zero, and a negative
  // inner height counts as 0.
  list.visibleRows = static_cast<int16_t>(list.rowHeight > 0 ? std::max(0, innerHeight) / list.rowHeight : 0);
  if (list.visibleRows < listCount) {
    list.scrollMax = listCount - list.visibleRows;
    list.topRow = std::clamp(list.topRow, 0, list.scrollMax);
  } else {
    list.scrollMax = 0;
    list.topRow = 0;
  }
}

int32_t HitTest(const ListState& list, int32_t listCount, const Inner& inner, int32_t x, int32_t y) {
  if (list.rowHeight <= 0 || x < inner.left || x >= inner.right) return 0;
  // Row 0 is the header, so k starts at 1. A row cut off by the bottom edge still answers as long
  // as its top lies inside.
  for (int32_t k = 1; inner.top + k * list.rowHeight < inner.bottom && k <= listCount; ++k) {
    int32_t top = inner.top + k * list.rowHeight;
    if (y >= top && y < top + list.rowHeight) {
      int32_t position = list.topRow + k;
      return position <= listCount ? position : 0;
    }
  }
  return 0;
}

void SelectionRange(const ListState& list, int32_t& first, int32_t& last) {
  first = std::min(list.anchor, list.end);
  last = std::max(list.anchor, list.end);
}

void NormaliseDrag(ListState& list) {
  int32_t first, last;
  SelectionRange(list, first, last);
  list.anchor = first;
  list.end = last;
}

bool WheelScroll(ListState& list, int32_t delta) {
  if (delta == 0) return false;
  // A delta of -240 moves the list two rows down; the division drops the remainder, so deltas
  // smaller than 120 move nothing.
  int32_t top = list.topRow - delta / 120;
  if (delta > 0 && top < 0) top = 0;
  // Upward overshoot stops at 0, but a downward step that would pass scrollMax is refused whole,
  // even when part of it would fit.
  if (delta < 0 && top > list.scrollMax) return false;
  bool changed = top != list.topRow;
  list.topRow = top;
  return changed;
}

bool ScrollBarAction(ListState& list, int32_t code, int32_t thumb) {
  // Page codes move one row, just as line codes do, and both answer true even when the top row is
  // already at its limit.
  switch (code) {
    case kLineUp:
    case kPageUp:
      if (list.topRow >= 1) --list.topRow;
      return true;
    case kLineDown:
    case kPageDown:
      if (list.topRow + 1 <= list.scrollMax) ++list.topRow;
      return true;
    case kThumbPosition:
      list.anchor = list.end = 0;
      list.topRow = std::clamp(thumb, 0, list.scrollMax);
      return true;
    default: return false;
  }
}

std::vector<MenuRow> ContextMenuRows(const DBaseInfo& info) {
  std::vector<MenuRow> rows;
  if (info.listCount < 1 || info.list.anchor < 1 || info.list.end < 1) return rows;
  // EntryAt gives null when the position leads to no entry; the delete and rename rows are then
  // greyed.
  const DBaseEntry* e = EntryAt(info, info.list.end);
  // The recording that the viewer has open is never offered for deleting or renaming.
  const bool grey = info.readOnly || !e || EntryInUse(info, *e);
  const bool single = info.list.anchor == info.list.end;
  const bool jp = info.language != 0;
  rows.push_back({kMenuDelete, jp ? "削除" : "Delete", grey});
  if (single && info.imageDelete) rows.push_back({kMenuImageDelete, jp ? "画像ファイル削除.." : "Image File Delete..", grey});
  if (single) rows.push_back({kMenuRename, jp ? "名前の変更.." : "Rename..", grey});
  rows.push_back({0, "", false});
  rows.push_back({kMenuExport, jp ? "エクスポート.." : "Export..", false});
  return rows;
}

bool MayOpen(uint16_t mode, const DBaseEntry& e) {
  // VELM is told by the format and not by the kind, so modes 2 and 3 accept a VELM entry of
  // whatever kind.
  const bool channel = e.kind == kKindChannel, element = e.kind == kKindElement, velm = e.format == kFormatVelm;
  switch (mode) {
    case 0: return channel;
    case 1: return channel || element;
    case 2: return channel || velm;
    case 3: return channel || element || velm;
    default: return false;
  }
}

int32_t MenuNotification(int32_t id) {
  switch (id) {
    case kMenuDelete: return kListDelete;
    case kMenuRename: return kListRename;
    case kMenuImageDelete: return kListImageDelete;
    case kMenuExport: return kListExport;
    default: return 0;
  }
}

}  // namespace archivist

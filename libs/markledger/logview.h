// What the two list windows show, as plain functions over the list: which rows are shown,
// the row and column layout, hit testing, scrolling, selection by time, the cell texts and
// colours, the copy text and the analysis log's popup lists and value commands. The window
// procedures only route messages to these and draw what they answer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ledger.h"

namespace markledger {

enum class LogKind { Event, Analysis };

inline LogPane& Pane(List& l, LogKind k) { return k == LogKind::Event ? l.eventLog : l.analysisLog; }
inline const LogPane& Pane(const List& l, LogKind k) { return k == LogKind::Event ? l.eventLog : l.analysisLog; }

// A rectangle with exclusive right and bottom edges, as Win32 keeps them.
struct Rect {
  int32_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

// Colours as Win32 COLORREF values (0x00BBGGRR).
constexpr uint32_t kColorBlack = 0x000000;
constexpr uint32_t kColorHeader = 0xF0C8A0;  // light blue
constexpr uint32_t kColorWhite = 0xFFFFFF;
constexpr uint32_t kColorOther = 0xC0DCC0;   // light green
constexpr uint32_t kColorSelected = 0x00FFFF; // yellow

// ---- time texts ----
std::string FormatLogTime(const List& l, int32_t time);
std::string FormatLogTimeMs(const List& l, int32_t time);

// ---- rows ----
void BuildEventLogRows(List& l);
void BuildAnalysisLogRows(List& l);
inline void BuildRows(List& l, LogKind k) { k == LogKind::Event ? BuildEventLogRows(l) : BuildAnalysisLogRows(l); }

// ---- metrics and layout ----
// The table's rectangle: the client rectangle shrunk by the inset of style bits 8-11.
Rect InnerRect(const Rect& client, uint32_t style);
// Row height, rows per page and the scroll range after a size or font change; answers the
// scroll range's end (0 when the rows fit, and then the position is 0).
int32_t UpdateMetrics(LogView& v, int32_t charHeight, const Rect& inner, int32_t rows);
int32_t ScrollMax(int32_t rows, int32_t rowsPerPage);

Rect HeaderBand(const Rect& inner, const LogView& v);
// Visible row k (from 0) of the page; empty when the page holds no rows.
Rect RowBand(const Rect& inner, const LogView& v, int32_t k);
// Column c's cell (0 No, 1 Time, then the kind's further columns) within a band.
Rect CellRect(LogKind kind, const Rect& inner, const Rect& band, int column);
int ColumnCount(LogKind kind);
const char* ColumnHeader(LogKind kind, int column);
// The part of the inner rectangle that a full repaint fills black.
Rect BackgroundRect(const Rect& inner, const LogView& v, int32_t rows);

struct Hit {
  int column;   // 1.. (0 none)
  int32_t row;  // 1-based (0 none)
};
// A hit needs a column and a shown row.
Hit HitTest(LogKind kind, const Rect& inner, const LogView& v, int32_t rows, int32_t x, int32_t y);

// ---- scrolling (SB_* codes of WM_VSCROLL) ----
// Answers true when the position or the selection changed and the rows must be redrawn.
bool Scroll(LogView& v, int code, int32_t thumb, int32_t max);

// ---- mouse selection ----
void BeginSelection(LogView& v, const Hit& h);
bool TrackSelection(LogView& v, const Hit& h);
// Answers true when a selection ended (the parent is told).
bool EndSelection(LogPane& p);

// ---- cells ----
struct Cell {
  std::string text;
  uint32_t color;
  bool left;  // left-aligned (the event text), else centred
};
// The cell of 1-based row in column c; empty text and white when the row shows no item.
Cell RowCell(const List& l, LogKind kind, int32_t row, int column);
// Analysis mode shows every shown event counted once: painting stores that count first.
void PrepareAnalysisPaint(List& l);

std::string SwitchText(int16_t sw, bool topBottom);
std::string AreaText(int32_t area);
std::string DelayText(int32_t delay);
std::string CountText(int32_t count);

// ---- messages ----
// A field (ANFIELD_*) of item index; analysis adds the analysis values. 0 for anything else.
int32_t ItemField(const List& l, int32_t index, int field, bool analysis);
// Writes an analysis log field of the item shown in 0-based row; nothing for a bad row or field.
void SetAnalysisField(List& l, int field, int32_t row, int32_t value);
int32_t GetAnalysisField(const List& l, int field, int32_t row);
// Selects the last shown row not later than time; answers it (1-based) or -1.
int32_t SelectTime(List& l, LogKind kind, int32_t time);

// ---- copy text ----
// sepCode: 1 blank, 2 tab, other comma. Empty when no row is shown.
std::string BuildEventLogText(const List& l, bool milliseconds, int sepCode);

// ---- popup menus ----
struct MenuEntry {
  int id;
  const char* text;
};
std::vector<MenuEntry> EventLogMenu();
std::vector<MenuEntry> AnalysisMenu(int column, bool topBottom, bool analysisMode);
// Carries out a choice from the analysis log's popup lists; answers false for another id.
bool ApplyAnalysisCommand(List& l, int id);

}  // namespace markledger

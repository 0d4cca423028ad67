#include "app/somnara/export/exportgrid.h"

namespace somnara {

namespace {

bool Editable(GridKind kind, int32_t column) {
  return kind == GridKind::Text ? column >= 2 && column <= 4 : column == 2;
}

bool Selected(const GridState& g, int32_t row) {
  return g.selColumn != 0 && g.selFirst > 0 && row >= g.selFirst && row <= g.selLast;
}

}  // namespace

int32_t GridColumns(GridKind kind) { return kind == GridKind::Text ? 5 : 3; }

void GridColumnSpan(GridKind kind, const GridFrame& f, int32_t column, int32_t* x0, int32_t* x1) {
  const int32_t L = f.left, W = f.right - f.left - 104;
  switch (column) {
    case 0: *x0 = L, *x1 = L + 22; return;
    case 1: *x0 = L + 24, *x1 = L + 103; return;
  }
  if (kind == GridKind::CutOut) {
    *x0 = L + 104, *x1 = L + 103 + W;
    return;
  }
  const int32_t k = column - 2;
  *x0 = L + 104 + k * W / 3;
  *x1 = L + 103 + (k + 1) * W / 3;
}

void GridHeaderSpan(const GridFrame& f, int32_t* y0, int32_t* y1) {
  *y0 = f.top;
  *y1 = f.top + f.rowHeight - 2 - 1;
}

void GridRowSpan(const GridFrame& f, int32_t k, int32_t* y0, int32_t* y1) {
  const int32_t H = f.bottom - f.top, h = f.rowHeight, n = f.visibleRows > 0 ? f.visibleRows : 1;
  const int32_t base = f.top + h - 2;
  *y0 = base + k * (H - h) / n;
  *y1 = base + (k + 1) * (H - h) / n - 1;
}

int32_t GridColumnAt(GridKind kind, const GridFrame& f, int32_t x) {
  for (int32_t c = 0; c < GridColumns(kind); ++c) {
    int32_t x0, x1;
    GridColumnSpan(kind, f, c, &x0, &x1);
    if (x >= x0 && x <= x1) return c;
  }
  return -1;
}

int32_t GridRowAt(const GridFrame& f, int32_t y) {
  for (int32_t k = 0; k < f.visibleRows; ++k) {
    int32_t y0, y1;
    GridRowSpan(f, k, &y0, &y1);
    if (y >= y0 && y <= y1) return k;
  }
  return -1;
}

int32_t GridVisibleRows(int32_t rows, int32_t innerHeight, int32_t rowHeight) {
  if (rowHeight <= 0) return 0;
  const int32_t fit = innerHeight / rowHeight;
  return rows < fit ? rows : fit < 0 ? 0 : fit;
}

int32_t GridScrollMax(int32_t rows, int32_t visibleRows) { return rows > visibleRows ? rows - visibleRows : 0; }

bool GridPress(GridKind kind, GridState& g, int32_t column, int32_t row) {
  if (!Editable(kind, column) || row <= 0) {
    g.selColumn = 0, g.selFirst = g.selLast = 0;
    return false;
  }
  g.drag = 1;
  g.selColumn = static_cast<int16_t>(column);
  g.selFirst = g.selLast = row;
  return true;
}

void GridMove(GridKind kind, GridState& g, int32_t column, int32_t row) {
  if (!g.drag || !Editable(kind, column) || row <= 0) return;
  g.selColumn = static_cast<int16_t>(column);
  const int32_t a = g.selFirst, lo = a < row ? a : row, hi = a < row ? row : a;
  g.selFirst = lo, g.selLast = hi;
}

bool GridRelease(GridKind kind, GridState& g, int32_t column, int32_t row) {
  if (!Editable(kind, column) || row <= 0) return false;  // the drag goes on
  if (g.drag) {
    g.selColumn = static_cast<int16_t>(column);
    g.selLast = row;
    if (g.selLast < g.selFirst) g.selColumn = 0, g.selFirst = g.selLast = 0;
  }
  g.drag = 0;
  return true;
}

int32_t GridScrolled(const GridState& g, int32_t scrollMax, int32_t code, int32_t pos) {
  switch (code) {
    case 0: case 2: return g.firstRow > 0 ? g.firstRow - 1 : 0;
    case 1: case 3: return g.firstRow < scrollMax ? g.firstRow + 1 : scrollMax;
    case 4: return pos < 0 ? 0 : pos > scrollMax ? scrollMax : pos;
  }
  return g.firstRow;
}

int32_t GridWheeled(const GridState& g, int32_t scrollMax, int32_t delta) {
  const int32_t next = g.firstRow - delta / 120;
  if (next < 0) return 0;
  if (next > scrollMax) return g.firstRow;
  return next;
}

int32_t GridMenu(GridKind kind, const GridState& g, GridMenuItem* out, int32_t capacity) {
  static const GridMenuItem kOnOff[] = {{1000, " OFF "}, {1001, " ON  "}};
  static const GridMenuItem kScale[] = {{1010, "  AD "}, {1011, " 1/1"}, {1012, " 1/1000"}};
  static const GridMenuItem kPolarity[] = {{1020, "  POS "}, {1021, "  NEG "}};
  const GridMenuItem* items = nullptr;
  int32_t n = 0;
  if (g.selColumn == 2) items = kOnOff, n = 2;
  else if (kind == GridKind::Text && g.selColumn == 3) items = kScale, n = 3;
  else if (kind == GridKind::Text && g.selColumn == 4) items = kPolarity, n = 2;
  for (int32_t i = 0; i < n && i < capacity; ++i) out[i] = items[i];
  return n;
}

void GridApplyText(const GridState& g, uint16_t id, TextExportState* s) {
  for (int32_t row = 1; row <= kExportChannels; ++row) {
    if (!Selected(g, row)) continue;
    ExportChannel& e = s->entries[row - 1];
    if (id == 1000 || id == 1001) e.output = static_cast<int16_t>(id - 1000);
    else if (id >= 1010 && id <= 1012) e.scale = static_cast<int16_t>(id - 1010);
    else if (id == 1020 || id == 1021) e.polarity = static_cast<int16_t>(id - 1020);
  }
}

void GridApplyCutOut(const GridState& g, uint16_t id, ViewChannel* channels, int32_t count) {
  if (id != 1000 && id != 1001) return;
  for (int32_t row = 1; row <= count; ++row)
    if (Selected(g, row) && channels[row - 1].type > 0) channels[row - 1].cutOut = static_cast<int16_t>(id - 1000);
}

const char* OutputText(int16_t output) { return output == 0 ? "OFF" : output == 1 ? "ON" : "---"; }
const char* ScaleText(int16_t scale) {
  return scale == 0 ? "AD" : scale == 1 ? "1/1" : scale == 2 ? "1/1000" : "---";
}
const char* PolarityText(int16_t polarity) { return polarity == 0 ? "Pos" : polarity == 1 ? "Neg" : "---"; }

}  // namespace somnara

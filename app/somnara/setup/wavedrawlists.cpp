/*
 * Turns stored display and polarity settings into list entries and turns the user's choices back
 * into stored values, without calling any window function. A dialog first takes a copy of the
 * settings, then asks for each list and the index to show. Every later change goes through the
 * check, choose or polarity code functions into that copy, and the commit functions write it back.
 * Wave lists are built anew for each lookup, so an index is meaningful only while BuildWaveList
 * yields the same entries in the same order. The polarity lists are constant tables chosen by
 * signal type.
 */
#include "app/somnara/setup/wavedrawlists.h"

#include <cstdio>
#include <cstring>

namespace somnara {

namespace {

// The stored value and the number shown are separate, so 15 can be listed as 1.5. A full list
// drops further entries, and snprintf cuts text to 15 characters plus the terminator.
void Add(ChoiceList* l, int32_t value, const char* format, double shown) {
  if (l->count >= ChoiceList::kMax) return;
  std::snprintf(l->text[l->count], ChoiceList::kText, format, shown);
  l->value[l->count++] = value;
}

void AddInt(ChoiceList* l, int32_t value, const char* format) {
  if (l->count >= ChoiceList::kMax) return;
  std::snprintf(l->text[l->count], ChoiceList::kText, format, value);
  l->value[l->count++] = value;
}

void AddText(ChoiceList* l, int32_t value, const char* text) {
  if (l->count >= ChoiceList::kMax) return;
  // The text goes through "%s" so that a percent sign in it would not be read as a format.
  std::snprintf(l->text[l->count], ChoiceList::kText, "%s", text);
  l->value[l->count++] = value;
}

// Two runs of steps: first..firstEnd by firstStep, then second..last by secondStep.
void Steps(ChoiceList* l, int first, int firstEnd, int firstStep, int second, int last, int secondStep) {
  for (int v = first; v <= firstEnd; v += firstStep) AddInt(l, v, " %3i ");
  for (int v = second; v <= last; v += secondStep) AddInt(l, v, " %3i ");
}

// A member pointer lets one loop serve all the plain on/off boxes. The mark line and label boxes
// have no row because they share the bits of a single field.
struct CheckRow {
  int id;
  int16_t WaveDrawCopy::*field;
};
constexpr CheckRow kChecks[] = {
    {kEpochGridBox, &WaveDrawCopy::showEpochGrid},   {kLabelBox, &WaveDrawCopy::showLabel},
    {kCalValueBox, &WaveDrawCopy::showCalValue},     {kMarkBox, &WaveDrawCopy::showMark},
    {kSamePaperBox, &WaveDrawCopy::fitPaperWidth},   {kMinFullViewBox, &WaveDrawCopy::minFullViewSw},
    {kPageTimeChangeBox, &WaveDrawCopy::pageTimeModeSw}, {kGestureBox, &WaveDrawCopy::gestureSw},
};

struct ListRow {
  int id;
  WaveList list;
};
constexpr ListRow kLists[] = {
    {kCrtHeightCombo, WaveList::CrtHeight}, {kCrtWidthCombo, WaveList::CrtWidth},
    {kCalSizeCombo, WaveList::CalSize},     {kPageDelayCombo, WaveList::PageDelay},
    {kEpochTimeCombo, WaveList::EpochTime}, {kPageTimeTypeCombo, WaveList::PageTimeType},
    {kLffTypeCombo, WaveList::LffType},
};

// Rows are in display order and the last column is the index into the polarity array, so the two
// orders differ: External is type 20 but stands between types 9 and 10. Each type must stay below
// kSignalTypes.
constexpr PolarityRow kPolarity[kPolarityRows] = {
    {1450, "EEG", 4},       {1451, "EOG", 5},        {1452, "EMG", 6},   {1453, "ECG", 7},
    {1454, "Resp", 8},      {1455, "Temp", 9},       {1456, "External", 20}, {1457, "Pressure", 10},
    {1458, "SaO2(SpO2)", 11}, {1459, "Audio", 12},   {1460, "Pulse", 13}, {1461, "GSR", 14},
    {1462, "Position", 15}, {1463, "Analysis", 16},  {1464, "Event", 1}, {1465, "MARK", 2},
};

// List order differs from code order: the 1/1000 forms come before the converter values.
constexpr int16_t kWaveCodes[] = {0, 1, 2, 5, 6, 3, 4};
// Runs parallel to kWaveCodes, so both must be changed together, along with the count in
// PolarityListFor. Index 3 is code 5, 1/1000(Pos), while index 5 is code 3, AD (Pos).
constexpr const char* kWaveTexts[] = {"  OFF   ",    " 1/1  (Pos)", " 1/1  (Neg)", "1/1000(Pos)",
                                      "1/1000(Neg)", "   AD (Pos)", "   AD (Neg)"};
// The same code can sit at another index here: code 3 is entry 1 in this list and entry 5 in the
// wave list.
constexpr int16_t kMarkCodes[] = {0, 3};
constexpr const char* kMarkTexts[] = {"  OFF   ", "  AD(Pos)"};

bool EventOrMark(int16_t type) { return type == 1 || type == 2; }

}  // namespace

void BuildWaveList(WaveList which, ChoiceList* l) {
  // Callers pass an uninitialised list or use one again for the next control, so the count has to
  // be cleared before anything is added.
  l->count = 0;
  switch (which) {
    // Heights give 60 + 41 = 101 entries and widths 50 + 71 = 121. Both fit under kMax of 128, but
    // a finer step could overrun it and the last entries would be dropped.
    case WaveList::CrtHeight: Steps(l, 100, 395, 5, 400, 800, 10); break;
    case WaveList::CrtWidth: Steps(l, 250, 495, 5, 500, 1200, 10); break;
    case WaveList::CalSize:
      for (int v = 1; v <= 25; ++v) AddInt(l, v, " %2i ");
      break;
    case WaveList::PageDelay:
      // Tenths of a second.
      AddText(l, 0, " OFF ");
      // Steps of 0.2 s up to 1.0 s, then 0.5 s up to 10.0 s. With OFF this makes 24 entries; a
      // stored 25 is shown as 2.5.
      for (int v = 2; v <= 10; v += 2) Add(l, v, " %1.1f ", v / 10.0);
      for (int v = 15; v <= 100; v += 5) Add(l, v, " %2.1f ", v / 10.0);
      break;
    // The values are the seconds themselves, not the index, so the entries can be uneven.
    case WaveList::EpochTime: {
      static const int32_t kSeconds[] = {5, 10, 20, 30, 60, 120};
      static const char* const kTexts[] = {"  5sec ", " 10sec ", " 20sec ", " 30sec ", " 60sec ", "120sec "};
      for (int i = 0; i < 6; ++i) AddText(l, kSeconds[i], kTexts[i]);
      break;
    }
    case WaveList::PageTimeType:
      AddText(l, 0, " Clock");
      AddText(l, 1, " Time ");
      break;
    case WaveList::LffType:
      AddText(l, 0, " Auto ");
      AddText(l, 1, " Freq ");
      AddText(l, 2, "  TC  ");
      break;
  }
}

int32_t ChoiceIndexOf(const ChoiceList& l, int32_t value) {
  for (int32_t i = 0; i < l.count; ++i)
    if (l.value[i] == value) return i;
  return -1;
}

// The lower bound matters because a combo without a selection reports a negative index.
int32_t ChoiceValueAt(const ChoiceList& l, int32_t index, int32_t keep) {
  return index >= 0 && index < l.count ? l.value[index] : keep;
}

// A page delay of 3 has no entry, so index 0 (OFF) is shown while the copy still holds 3.
int32_t WaveListInitialIndex(WaveList which, const ChoiceList& l, int32_t value) {
  const int32_t i = ChoiceIndexOf(l, value);
  return i < 0 && which == WaveList::PageDelay ? 0 : i;
}

void TakeWaveDraw(const ViewerSettings& s, int16_t lffType, bool gestureShown, WaveDrawCopy* c) {
  // A field added to WaveDrawCopy needs a line both here and in CommitWaveDraw; otherwise OK would
  // write back a value that was not read from the settings, or lose the change.
  c->showGrid = s.showGrid;
  c->showEpochGrid = s.showEpochGrid;
  c->showLabel = s.showLabel;
  c->showCalValue = s.showCalValue;
  c->showMark = s.showMark;
  c->showMarkMode = s.showMarkMode;
  c->crtHeight = s.crtHeight;
  c->crtWidth = s.crtWidth;
  c->calSize = s.calSize;
  c->fitPaperWidth = s.fitPaperWidth;
  c->minFullViewSw = s.minFullViewSw;
  c->intervalTime = s.intervalTime;
  c->epochTime = s.epochTime;
  c->pageTimeMode = s.pageTimeMode;
  c->pageTimeModeSw = s.pageTimeModeSw;
  c->gestureSw = gestureShown ? s.gestureSw : 0;
  c->lffType = lffType;
}

int16_t CommitWaveDraw(const WaveDrawCopy& c, ViewerSettings* s) {
  s->showGrid = c.showGrid;
  s->showEpochGrid = c.showEpochGrid;
  s->showLabel = c.showLabel;
  s->showCalValue = c.showCalValue;
  s->showMark = c.showMark;
  s->showMarkMode = c.showMarkMode;
  s->crtHeight = c.crtHeight;
  s->crtWidth = c.crtWidth;
  s->calSize = c.calSize;
  s->fitPaperWidth = c.fitPaperWidth;
  s->minFullViewSw = c.minFullViewSw;
  s->intervalTime = c.intervalTime;
  s->epochTime = c.epochTime;
  s->pageTimeMode = c.pageTimeMode;
  s->pageTimeModeSw = c.pageTimeModeSw;
  s->gestureSw = c.gestureSw;
  return c.lffType;
}

bool WaveDrawCheck(WaveDrawCopy* c, int id, bool checked) {
  if (id == kMarkLineBox || id == kMarkLabelBox) {
    const int16_t bit = id == kMarkLineBox ? 1 : 2;
    // Only the clicked box's bit changes: clearing the label in mode 3 gives 3 & ~2 = 1, and the
    // line stays on.
    c->showMarkMode = static_cast<int16_t>(checked ? (c->showMarkMode | bit) : (c->showMarkMode & ~bit));
    return true;
  }
  if (id >= kGridRadio0 && id <= kGridRadio0 + 2) {
    // A radio button reported as unchecked is ignored, since the checked one of the group sets the
    // value. Id 1352 stores 2.
    if (checked) c->showGrid = static_cast<int16_t>(id - kGridRadio0);
    return true;
  }
  for (const CheckRow& r : kChecks)
    if (r.id == id) {
      c->*r.field = checked ? 1 : 0;
      return true;
    }
  return false;
}

// When the id is not found, out is left untouched, so the caller must test the result before using
// it.
bool WaveListOfControl(int id, WaveList* out) {
  for (const ListRow& r : kLists)
    if (r.id == id) {
      *out = r.list;
      return true;
    }
  return false;
}

bool WaveDrawChoose(WaveDrawCopy* c, int id, int32_t index) {
  WaveList which;
  if (!WaveListOfControl(id, &which)) return false;
  ChoiceList l;
  // Built again so that the index means what it meant when the combo was filled. For the height,
  // index 62 is past the 60 entries of the first run and gives 400 + 2 * 10 = 420.
  BuildWaveList(which, &l);
  switch (which) {
    case WaveList::CrtHeight: c->crtHeight = ChoiceValueAt(l, index, c->crtHeight); break;
    case WaveList::CrtWidth: c->crtWidth = ChoiceValueAt(l, index, c->crtWidth); break;
    case WaveList::CalSize: c->calSize = ChoiceValueAt(l, index, c->calSize); break;
    case WaveList::PageDelay: c->intervalTime = ChoiceValueAt(l, index, c->intervalTime); break;
    case WaveList::EpochTime: c->epochTime = ChoiceValueAt(l, index, c->epochTime); break;
    case WaveList::PageTimeType:
      c->pageTimeMode = static_cast<int16_t>(ChoiceValueAt(l, index, c->pageTimeMode));
      break;
    case WaveList::LffType: c->lffType = static_cast<int16_t>(ChoiceValueAt(l, index, c->lffType)); break;
  }
  return true;
}

const PolarityRow* PolarityRows() { return kPolarity; }

// Hands out pointers to constant tables, which the caller must not free. The counts returned are
// written by hand and must equal the table lengths.
int32_t PolarityListFor(int16_t type, const int16_t** codes, const char* const** texts) {
  if (EventOrMark(type)) {
    *codes = kMarkCodes;
    *texts = kMarkTexts;
    return 2;
  }
  *codes = kWaveCodes;
  *texts = kWaveTexts;
  return 7;
}

// For EEG, code 4 is found at index 6; for Event the same code is not in the short list and gives
// -1.
int32_t PolarityIndexOf(int16_t type, int16_t code) {
  const int16_t* codes;
  const char* const* texts;
  const int32_t n = PolarityListFor(type, &codes, &texts);
  for (int32_t i = 0; i < n; ++i)
    if (codes[i] == code) return i;
  return -1;
}

// The reverse of PolarityIndexOf: index 3 gives code 5 for EEG, but for MARK it lies past the two
// entries and keep comes back.
int16_t PolarityCodeAt(int16_t type, int32_t index, int16_t keep) {
  const int16_t* codes;
  const char* const* texts;
  const int32_t n = PolarityListFor(type, &codes, &texts);
  return index >= 0 && index < n ? codes[index] : keep;
}

// The whole array is copied, so types without a row in the dialog, such as 3, come back from OK
// unchanged. Each memcpy takes its size from the destination, so the two arrays must have the same
// length.
void TakePolarity(const ViewerSettings& s, PolarityCopy* c) { std::memcpy(c->polarity, s.polarity, sizeof c->polarity); }
void CommitPolarity(const PolarityCopy& c, ViewerSettings* s) { std::memcpy(s->polarity, c.polarity, sizeof s->polarity); }

}  // namespace somnara

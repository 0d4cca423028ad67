// The 19 trend slots: their items, texts and defaults, and the blocks and FFT objects that
// slots 0-15 get for a page run.
#include <cstring>

#include "libs/breathkit/record/fftport.h"
#include "platform/movable.h"
#include "libs/breathkit/record/record.h"
#include "platform/rows.h"

namespace breathkit {
namespace {

// Until a caller binds a port, the objects are SPECTRAPLOT's.
bool g_bound = false;
// A null port counts as a choice of its own. Once g_bound is set, Fft() returns nullptr for it
// instead of falling back to SpectraplotFft(), and DSA slots then get no FFT object.
FftPort* g_bound_port = nullptr;
FftPort* Fft() { return g_bound ? g_bound_port : SpectraplotFft(); }

// Red goes in the lowest byte: Rgb(255, 192, 0) is 0x00C0FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Entry 7 is only a placeholder, because SetTrendDefaults skips that index.
constexpr uint32_t kSlotColors[24] = {
    Rgb(128, 128, 128), Rgb(0, 255, 0),     Rgb(0, 0, 255),     Rgb(255, 0, 255),   Rgb(255, 0, 0),
    Rgb(0, 0, 0),       Rgb(255, 0, 0),     0,                  Rgb(0, 0, 192),     Rgb(0, 48, 160),
    Rgb(48, 76, 176),   Rgb(80, 128, 192),  Rgb(112, 160, 208), Rgb(144, 176, 224), Rgb(160, 224, 240),
    Rgb(192, 255, 255), Rgb(255, 255, 112), Rgb(255, 192, 0),   Rgb(255, 144, 0),   Rgb(240, 112, 0),
    Rgb(240, 80, 0),    Rgb(208, 48, 0),    Rgb(160, 0, 0),     Rgb(255, 0, 0)};
constexpr uint32_t kFixedColors[7] = {Rgb(128, 128, 128), Rgb(0, 255, 0),   Rgb(0, 0, 255),  Rgb(255, 0, 255),
                                      Rgb(0, 255, 255),   Rgb(255, 255, 0), Rgb(255, 0, 0)};
constexpr int32_t kFixedMaxScale[3] = {60, 10, 60};
constexpr int32_t kPesRanges[11][2] = {{0, 60}, {0, 15},   {-80, 0}, {0, 80},   {0, 10},  {-200, 0},
                                       {0, 1000}, {-10, 10}, {0, 1000}, {0, 1000}, {0, 1000}};

// ---- the item table ---------------------------------------------------------------------------

struct TrendRow {
  int16_t item;
  Width width;
  int16_t subs;  // sub-indexes served (1: the sub-index is not looked at)
  // Gives the address of the field inside the slot, so one set and one get routine serve every
  // item. The sub passed in is already checked, and is 0 for rows with a single sub.
  void* (*field)(RespTrendSlot&, int sub);
  int32_t low, high;  // the values a set accepts
};

// As bounds these two switch the range test off in BRKITSetTrendInfo.
constexpr int32_t kAny = INT32_MIN, kAll = INT32_MAX;

// The three channels are separate members, not an array, so they need a function where the other
// items use a macro.
void* Channel(RespTrendSlot& s, int sub) {
  return sub == 0 ? &s.channel0 : sub == 1 ? &s.channel1 : &s.channel2;
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in TrendRow.
#define SLOT(expr) [](RespTrendSlot& s, int) -> void* { return &(expr); }
#define SOURCE(member) [](RespTrendSlot& s, int sub) -> void* { return &s.sources[sub].member; }
#define ROW(expr) [](RespTrendSlot& s, int sub) -> void* { return &(expr)[sub]; }
const TrendRow kTrendItems[] = {
    {RESPTREND_MODE, Width::Word, 1, SLOT(s.mode), kAny, kAll},
    {RESPTREND_SELSIGNAL, Width::Word, 1, SLOT(s.selSignal), kAny, kAll},
    {RESPTREND_CHANNEL, Width::Int, 3, Channel, kAny, kAll},
    {RESPTREND_DIVTIME, Width::Int, 1, SLOT(s.divTime), kAny, kAll},
    {RESPTREND_ANALYTYPE, Width::Word, 1, SLOT(s.analyType), kAny, kAll},
    {RESPTREND_MINSCALE, Width::Int, 1, SLOT(s.minScale), kAny, kAll},
    {RESPTREND_MAXSCALE, Width::Int, 1, SLOT(s.maxScale), kAny, kAll},
    {RESPTREND_BIOCOLOR, Width::Int, 1, SLOT(s.bioColor), kAny, kAll},
    {RESPTREND_LOWLIMIT, Width::Int, 1, SLOT(s.lowLimit), kAny, kAll},
    {RESPTREND_HILIMIT, Width::Int, 1, SLOT(s.hiLimit), kAny, kAll},
    {RESPTREND_FFTPOINT, Width::Int, 1, SLOT(s.fftPoint), kAny, kAll},
    {RESPTREND_SAMPLERATE, Width::Int, 1, SLOT(s.sampleRate), kAny, kAll},
    {RESPTREND_WAVETYPE, Width::Word, 3, SOURCE(waveType), kAny, kAll},
    {RESPTREND_WAVECODE, Width::Word, 3, SOURCE(waveCode), kAny, kAll},
    {RESPTREND_WAVERATE, Width::Int, 3, SOURCE(waveRate), kAny, kAll},
    {RESPTREND_PHYSSPAN, Width::Int, 3, SOURCE(physSpan), kAny, kAll},
    {RESPTREND_DIGSPAN, Width::Int, 3, SOURCE(digSpan), kAny, kAll},
    {RESPTREND_PHYSMIN, Width::Int, 3, SOURCE(physMin), kAny, kAll},
    {RESPTREND_DIGMIN, Width::Int, 3, SOURCE(digMin), kAny, kAll},
    {RESPTREND_WAVEEXTRA, Width::Int, 3, SOURCE(waveExtra), kAny, kAll},
    {RESPTREND_LEVELCOUNT, Width::Word, 1, SLOT(s.levelCount), 0, 7},
    {RESPTREND_LEVELLOW, Width::Int, 8, ROW(s.levelLow), kAny, kAll},
    {RESPTREND_LEVELHIGH, Width::Int, 8, ROW(s.levelHigh), kAny, kAll},
};
#undef SLOT
#undef SOURCE
#undef ROW

const TrendRow* FindTrendItem(int16_t item) { return plat::FindRow(kTrendItems, &TrendRow::item, item); }

struct TrendText {
  int16_t item;
  // True when the field holds one text per row. Otherwise the field function is given row 0,
  // whatever row the caller named.
  bool rows;
  size_t size;
  char* (*field)(RespTrendSlot&, int row);
};
const TrendText kTrendTexts[] = {
    {RESPTRENDTEXT_SELLABEL, false, 32, [](RespTrendSlot& s, int) { return s.selLabel; }},
    {RESPTRENDTEXT_LABEL, false, 64, [](RespTrendSlot& s, int) { return s.label; }},
    {RESPTRENDTEXT_SOURCETEXT1, false, 32, [](RespTrendSlot& s, int) { return s.sourceText1; }},
    {RESPTRENDTEXT_SOURCETEXT2, false, 36, [](RespTrendSlot& s, int) { return s.sourceText2; }},
    {RESPTRENDTEXT_LEVELLABEL, true, 32, [](RespTrendSlot& s, int row) { return s.levelLabel[row]; }},
};

const TrendText* FindTrendText(int16_t item) { return plat::FindRow(kTrendTexts, &TrendText::item, item); }

// The slot of a call, nullptr for a slot outside 0-18.
RespTrendSlot* SlotOf(RESPINFO& r, int32_t slot) {
  // Only the low 16 bits of the slot count, so 65539 addresses slot 3.
  const int16_t s = int16_t(slot);
  return s >= 0 && s < RESPTREND_SLOTS ? &r.slots[s] : nullptr;
}

// The object goes back through the port bound now, not the one that created it.
void ReleaseFft(RespTrendSlot& s) {
  if (!s.fftObject) return;
  FftPort* fft = Fft();
  s.fftObject = fft ? fft->Release(s.fftObject) : nullptr;
}

// A zeroed block of points x pointBytes + extra bytes, nullptr when it would be too large.
HRESPBLOCK NewBlock(int64_t count, int64_t unitBytes, int64_t extraBytes) {
  if (count < 0) return nullptr;
  // Worked out in 64 bits, so that the limit is tested before the size is narrowed to size_t. A
  // count near INT32_MAX times 256 bytes would not fit 32 bits.
  const int64_t bytes = count * unitBytes + extraBytes;
  return bytes <= kMaxTrendBlockBytes ? plat::MovableAlloc(size_t(bytes)) : nullptr;
}

// The division truncates: 250 Hz at 1000 ms gives 250, but 10 Hz at 50 ms gives 0, and
// BRKITMakeTrendDivData then makes no points.
int32_t SamplesPerPoint(const RespTrendSlot& s) {
  return int32_t(int64_t(s.sources[0].waveRate) * s.divTime / 1000);
}

// Gives slot s its blocks for a recording of the given seconds; true when the slot counts.
bool MakeSlotBuffers(RESPINFO& r, RespTrendSlot& s, int64_t seconds) {
  // The DSA case below overwrites fftObject, so an object still held has to go first.
  ReleaseFft(s);
  if (s.divTime <= 0) return false;
  // Counted in steps of 200 ms, five to a second, with 6000 steps (20 minutes) to spare. 3600
  // seconds at a divTime of 1000 give (18000 + 6000) x 200 / 1000 = 4800 points.
  const int64_t capacity = (seconds * 5 + 6000) * 200 / s.divTime;
  if (capacity < 0 || capacity > INT32_MAX) return false;
  switch (s.mode) {
    case RESPTRACE_BIOSIGNAL:
    case RESPTRACE_SAO2:
    case RESPTRACE_POSITION:
    case RESPTRACE_HR:
    case RESPTRACE_CPAP:
      if (s.channel0 < 0) return false;
      s.capacity = int32_t(capacity);
      // The block may come back null, and the slot still counts as made; TrendPage then refuses
      // its pages. The 256 extra bytes match those PointRoom leaves out when it works out the
      // room.
      s.data = NewBlock(capacity, 2, 256);
      break;
    case RESPTRACE_RESPCORRELATE: {
      s.capacity = int32_t(capacity);
      // channel0 is not tested here, unlike in the other kinds. With 4 bytes a point the block
      // holds more 16-bit points than capacity, so capacity is what limits the room.
      s.data = NewBlock(capacity, 4, 256);
      struct Work {
        int32_t channel, rate;
        int32_t *capacity, *fill;
        HRESPBLOCK* block;
      } works[2] = {{s.channel1, s.sources[1].waveRate, &s.workCapacity1, &s.workFill1, &s.work1},
                    {s.channel2, s.sources[2].waveRate, &s.workCapacity2, &s.workFill2, &s.work2}};
      for (Work& w : works) {
        // A partner without a channel or a rate gets no work block; its capacity stays at the 0
        // set by DeleteTrendBuffers.
        if (w.channel < 0 || w.rate <= 0) continue;
        // Room for 1205 seconds at the partner's own rate: 12,050 samples at 10 Hz.
        const int64_t workCapacity = int64_t(w.rate) * 1205;
        *w.fill = 0;
        *w.block = NewBlock(workCapacity, 2, 256);
        *w.capacity = *w.block ? int32_t(workCapacity) : 0;
      }
      break;
    }
    case RESPTRACE_DSA:
      if (s.channel0 < 0) return false;
      // The object has the slot's FFT length; a length the FFT cannot take gets none (and
      // the slot no DSA points).
      if (FftPort* fft = Fft(); fft && FftOrder(s.fftPoint) > 0 &&
                                (s.fftObject = fft->Create(FftOrder(s.fftPoint))) != nullptr) {
        fft->SetOption(s.fftObject, r.fftOption);
        fft->SetMode(s.fftObject, 1);
      }
      s.capacity = int32_t(capacity);
      // One point more than capacity is allocated. PointRoom takes the lesser of the two, so the
      // last 256 bytes are never counted as room.
      s.data = NewBlock(capacity + 1, 256, 0);
      break;
    default: return false;
  }
  s.pointsInUse = 0;
  // Fixed at this moment: setting RESPTREND_WAVERATE or RESPTREND_DIVTIME later does not change it
  // until the buffers are created again.
  s.samplesPerPoint = SamplesPerPoint(s);
  return true;
}

}  // namespace

// Bind before any buffers are created, since objects already held by slots would be released
// through the new port. Passing nullptr turns FFT objects off and does not bring the default port
// back.
void BindFftPort(FftPort* port) {
  g_bound_port = port;
  g_bound = true;
}
FftPort* BoundFftPort() { return Fft(); }

void SetTrendDefaults(RESPINFO& r) {
  for (int i = 0; i < RESPTREND_DATASLOTS; ++i)
    for (int c = 0; c < 24; ++c)
      if (c != 7) r.slots[i].colors[c] = kSlotColors[c];
  for (int i = 0; i < 3; ++i) {
    RespTrendSlot& s = r.slots[RESPTREND_RESPSLOT + i];
    s.divTime = 1000;
    s.minScale = 0;
    s.maxScale = kFixedMaxScale[i];
    // Fills the first seven colours only; the rest of the row stays as it was. It is a raw copy,
    // so colors must keep 32-bit elements.
    std::memcpy(s.colors, kFixedColors, sizeof kFixedColors);
  }
  RespTrendSlot& pes = r.slots[RESPTREND_PESSLOT];
  for (int i = 0; i < 11; ++i) {
    pes.itemMin[i] = kPesRanges[i][0];
    pes.itemMax[i] = kPesRanges[i][1];
  }
}

// Frees what MakeSlotBuffers made but keeps the items set through BRKITSetTrendInfo, so the
// buffers can be created again from the same settings.
void DeleteTrendBuffers(RESPINFO& r) {
  for (int i = 0; i < RESPTREND_DATASLOTS; ++i) {
    RespTrendSlot& s = r.slots[i];
    plat::MovableFree(s.data);
    s.data = nullptr;
    s.capacity = 0;
    s.pointsInUse = 0;
    ReleaseFft(s);
    plat::MovableFree(s.work1);
    plat::MovableFree(s.work2);
    // Cleared handles keep a second call from freeing the same blocks twice.
    s.work1 = s.work2 = nullptr;
    s.workCapacity1 = s.workFill1 = s.workCapacity2 = s.workFill2 = 0;
  }
  r.emgTrendSlot = 0;
}

}  // namespace breathkit

using namespace breathkit;

extern "C" {

int32_t WINAPI BRKITSetTrendInfo(HRESPINFO h, int32_t item, int32_t slot, int32_t sub, int32_t value) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  // The slot count belongs to the record, so it is handled before slot and sub are looked at, and
  // those may hold anything.
  if (int16_t(item) == RESPTREND_SLOTCOUNT) {
    if (value < 0 || value > 18) return 0;
    r->trendSlotCount = int16_t(value);
    return 1;
  }
  const TrendRow* row = FindTrendItem(int16_t(item));
  RespTrendSlot* s = SlotOf(*r, slot);
  const int16_t i = int16_t(sub);
  if (!row || !s) return 0;
  if (row->subs > 1 && (i < 0 || i >= row->subs)) return 0;
  // Of the table's rows only RESPTREND_LEVELCOUNT has real bounds: 7 is stored, while 8 returns 0
  // and leaves the old value.
  if ((row->low != kAny && value < row->low) || (row->high != kAll && value > row->high)) return 0;
  StoreItem(row->field(*s, row->subs > 1 ? i : 0), row->width, 0, value);
  return 1;
}

// A refused call also returns 0, so the caller cannot tell it from a stored 0.
int32_t WINAPI BRKITGetTrendInfo(HRESPINFO h, int32_t item, int32_t slot, int32_t sub) {
  RESPINFO* r = Lock(h);
  if (!r) return 0;
  if (int16_t(item) == RESPTREND_SLOTCOUNT) return uint16_t(r->trendSlotCount);
  const TrendRow* row = FindTrendItem(int16_t(item));
  RespTrendSlot* s = SlotOf(*r, slot);
  const int16_t i = int16_t(sub);
  if (!row || !s) return 0;
  if (row->subs > 1 && (i < 0 || i >= row->subs)) return 0;
  return ReadItem(row->field(*s, row->subs > 1 ? i : 0), row->width, 0);
}

int32_t WINAPI BRKITSetTrendTextInfo(HRESPINFO h, int32_t item, int32_t slot, int32_t row, const char* text) {
  RESPINFO* r = Lock(h);
  const TrendText* t = FindTrendText(int16_t(item));
  const int16_t i = int16_t(row);
  // The row must be 0-7 even for texts that have no rows: a label asked for with row 8 is refused.
  if (!r || !t || !text || i < 0 || i > 7) return 0;
  RespTrendSlot* s = SlotOf(*r, slot);
  if (!s) return 0;
  CopyText(t->field(*s, t->rows ? i : 0), t->size, text);
  return 1;
}

int32_t WINAPI BRKITGetTrendTextInfo(HRESPINFO h, int32_t item, int32_t slot, int32_t row, char* out) {
  if (!out) return 0;
  // Emptied before the other checks, so a refused call leaves an empty string and not old content.
  out[0] = '\0';
  RESPINFO* r = Lock(h);
  const TrendText* t = FindTrendText(int16_t(item));
  const int16_t i = int16_t(row);
  if (!r || !t || i < 0 || i > 7) return 0;
  RespTrendSlot* s = SlotOf(*r, slot);
  if (!s) return 0;
  // The call takes no size for out, so the caller must have room for the whole field, up to 64
  // bytes for RESPTRENDTEXT_LABEL.
  return CopyFieldOut(out, t->field(*s, t->rows ? i : 0), t->size);
}

int32_t WINAPI BRKITCreateTrendBuffer(HRESPINFO h, int32_t seconds) {
  RESPINFO* r = Lock(h);
  // Refused before anything is deleted: with seconds of 0 or less the present blocks and points
  // stay.
  if (!r || seconds <= 0) return 0;
  // MakeSlotBuffers overwrites the handles without freeing them, and a slot it turns down must not
  // keep an old block. All points made so far are lost.
  DeleteTrendBuffers(*r);
  int32_t count = 0;
  // Each true adds 1, so the result is the number of slots that were set up.
  for (int i = 0; i < RESPTREND_DATASLOTS; ++i) count += MakeSlotBuffers(*r, r->slots[i], seconds);
  return count;
}

int32_t WINAPI BRKITDeleteTrendBuffer(HRESPINFO h) {
  if (RESPINFO* r = Lock(h)) DeleteTrendBuffers(*r);
  // The answer is 0 with or without a record, so it says nothing about success.
  return 0;
}

}  // extern "C"

/*
 * Turns a recording's waves into separated text, page by page, as one file for all channels or one
 * file per channel. FillExportEntries must have filled the channel entries before a run. Each run
 * works out its range, reserves the work buffer, then for each page moves the hub, formats the
 * page into a TextBuffer and hands that to a SaveTransaction, which is committed at the end.
 * TextExportState carries the settings and also the running point and byte counters, so times and
 * size limits continue from one page to the next. The formatting functions write unchecked at the
 * buffer's End(), so Room has to be called before them.
 */
#include "app/somnara/export/textexport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/file.h"
#include "platform/mbcs.h"

namespace somnara {

namespace {

// Room one formatted value may take: a physical value far outside any amplifier's range is
// printed in full by the slow path.
constexpr size_t kMaxValueText = 400;
// FormatTimeField writes without a bound, so callers reserve this much first.
constexpr size_t kMaxTimeText = 64;

// One row per text-export default, indexed by its number: row 0 switches output off, row 2 gives
// the physical value inverted, row 5 gives a thousandth of it. Reordering the rows changes the
// meaning of stored defaults.
struct Preset {
  int16_t output, scale, polarity;
};
constexpr Preset kPresets[] = {{0, kScaleAD, 0},  {1, kScaleOne, 0}, {1, kScaleOne, 1},  {1, kScaleAD, 0},
                               {1, kScaleAD, 1},  {1, kScaleMilli, 0}, {1, kScaleMilli, 1}};

constexpr int32_t kDivisors[] = {1, 2, 4, 5, 10, 20, 40, 50, 100, 200, 250, 500, 1000, 2000};

// Zero-padded decimal of a non-negative value, at least width digits.
size_t PadInt(char* out, int64_t v, int width) {
  // Digits are collected from the lowest up and copied out in reverse; 24 places hold any 64-bit
  // value. The sign comes on top of the width, so -5 at width 3 gives "-005".
  char tmp[24];
  int n = 0;
  uint64_t u = static_cast<uint64_t>(v < 0 ? -v : v);
  do {
    tmp[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  size_t k = 0;
  if (v < 0) out[k++] = '-';
  for (int i = n; i < width; ++i) out[k++] = '0';
  while (n) out[k++] = tmp[--n];
  return k;
}

// nullptr stands for "no time column"; both chunk formatters test for it to decide whether a line
// starts with a time field.
const char* TimeTitle(int16_t pointType) {
  switch (pointType) {
    case kPointPoint: return "\"POINT\"";
    case kPointTime: return "\"TIME\"";
    case kPointClock: return "\"CLOCK\"";
  }
  return nullptr;
}

void CrLf(TextBuffer& out) { out.Append("\r\n", 2); }

// The header lines: rate, value types, units and column titles of the channels given.
bool FormatHeader(TextBuffer& out, char sep, int32_t rate, int16_t pointType, const ExportChannel* const* chans,
                  size_t n) {
  // Reserved in one go because Append cannot report a failure. A channel needs at most 9 bytes for
  // its type, 8 for its unit and 35 for its quoted label, which stays below 64.
  if (!out.Room(64 + n * 64)) return false;
  char num[24];
  out.Append("Sampling Rate(Hz)");
  out.Append(&sep, 1);
  out.Append(num, FormatInt(num, rate));
  CrLf(out);
  out.Append("Type");
  for (size_t i = 0; i < n; ++i) {
    out.Append(&sep, 1);
    out.Append(TypeText(*chans[i]));
  }
  CrLf(out);
  out.Append("Unit");
  for (size_t i = 0; i < n; ++i) {
    out.Append(&sep, 1);
    out.Append(chans[i]->unit[0] ? chans[i]->unit : " ");
  }
  CrLf(out);
  if (const char* title = TimeTitle(pointType)) {
    out.Append(title);
    out.Append(&sep, 1);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i) out.Append(&sep, 1);
    out.Append("\" ", 2);
    out.Append(chans[i]->label, plat::BoundedLength932(chans[i]->label, sizeof chans[i]->label - 1));
    out.Append("\"", 1);
  }
  CrLf(out);
  return true;
}

}  // namespace

bool ApplyExportDefault(int16_t preset, ExportChannel* e) {
  if (preset < 0 || preset > 6) return false;
  e->output = kPresets[preset].output;
  e->scale = kPresets[preset].scale;
  e->polarity = kPresets[preset].polarity;
  return true;
}

void FillExportEntries(HRECORDHUB hub, const int16_t* defaults, TextExportState* s) {
  // A negative count is taken as no channels, and a count above the entry array is cut to its
  // size.
  int32_t n = RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0);
  if (n < 0) n = 0;
  if (n > kExportChannels) n = kExportChannels;
  s->channels = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) {
    ExportChannel& e = s->entries[i];
    e.type = static_cast<int16_t>(RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, i));
    e.rate = RECORDHUBGetChInfo(hub, RHCH_SAMPLE_RATE, i);
    // The type indexes the 21 defaults, hence the range check. Without defaults, or with a type
    // outside 0 to 20, output, scale and polarity keep what the entry held before.
    if (defaults && e.type >= 0 && e.type <= 20) ApplyExportDefault(defaults[e.type], &e);
    e.calEU = RECORDHUBGetChInfo(hub, RHCH_CAL_EU, i);
    e.calVU = RECORDHUBGetChInfo(hub, RHCH_CAL_VU, i);
    e.vuOffset = RECORDHUBGetChInfo(hub, RHCH_VU_OFFSET, i);
    e.euOffset = RECORDHUBGetChInfo(hub, RHCH_EU_OFFSET, i);
    e.recLowCut = RECORDHUBGetChInfo(hub, RHCH_REC_LFF, i);
    e.recHighCut = RECORDHUBGetChInfo(hub, RHCH_REC_HFF, i);
    e.dispLowCut = RECORDHUBGetChInfo(hub, RHCH_DISP_LOWCUT, i);
    e.dispHighCut = RECORDHUBGetChInfo(hub, RHCH_DISP_HIGHCUT, i);
    char text[RECORDHUB_PATH_SIZE] = {};
    RECORDHUBGetChText(hub, RHCHTEXT_LABEL, i, text);
    plat::CopyText932(e.label, sizeof e.label, text);
    // Emptied again so that the label cannot turn up as the unit if the next call writes nothing.
    text[0] = 0;
    RECORDHUBGetChText(hub, RHCHTEXT_UNIT, i, text);
    plat::CopyText932(e.unit, sizeof e.unit, text);
  }
}

// Counts every match even when out is null or full, so the result can exceed capacity and a caller
// must not read more than capacity values. A rate of 200 gives ten: 1, 2, 4, 5, 10, 20, 40, 50,
// 100 and 200.
size_t OutputDivisors(int32_t baseRate, int32_t* out, size_t capacity) {
  size_t n = 0;
  if (baseRate <= 0) return 0;
  for (int32_t d : kDivisors)
    if (baseRate % d == 0 && baseRate / d >= 1) {
      if (n < capacity && out) out[n] = d;
      ++n;
    }
  return n;
}

// ---- text buffer -----------------------------------------------------------------------

bool TextBuffer::Reserve(size_t bytes) {
  // The vector's size is the room available and used_ is the text length, so the buffer only ever
  // grows and Clear keeps the memory for the next page.
  try {
    if (data_.size() < bytes) data_.resize(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool TextBuffer::Room(size_t n) {
  if (data_.size() - used_ >= n) return true;
  // Doubling keeps repeated growth cheap; a larger request gets its need plus 4096. With size
  // 1000, 900 used and 5000 asked, 2000 is too little and the size becomes 9996. Growing can move
  // the storage, so a pointer taken from End() earlier is no longer valid.
  size_t want = data_.size() * 2;
  if (want < used_ + n) want = used_ + n + 4096;
  return Reserve(want);
}

void TextBuffer::Append(const char* text, size_t n) {
  // The text is dropped without notice when memory runs out, so code that must report this calls
  // Room itself first.
  if (!Room(n)) return;
  std::memcpy(End(), text, n);
  used_ += n;
}

void TextBuffer::Append(const char* text) { Append(text, std::strlen(text)); }

// ---- formatting ----------------------------------------------------------------------------

size_t FormatInt(char* out, int64_t v) { return PadInt(out, v, 1); }

size_t FormatFixed2(char* out, double v, int width) {
  // Fast path: when v x 100 is not within a hair of a half, rounding it to the nearest integer
  // gives exactly the digits the C library prints; everything else takes the library's path.
  if (std::isfinite(v) && std::fabs(v) < 1e7) {
    // For -1.236, x is about -123.6 and rounds to 124 without its sign, printed as "-1.24". For
    // 1.125, x is exactly 112.5, so the library decides.
    const double x = v * 100.0;
    const double frac = std::fabs(x - std::trunc(x));
    if (std::fabs(frac - 0.5) > 1e-6) {
      const int64_t n = static_cast<int64_t>(std::fabs(std::nearbyint(x)));
      char tmp[32];
      size_t k = 0;
      // The sign is taken from v and not from the rounded number, so -0.001 prints as "-0.00",
      // just as printf does.
      if (std::signbit(v)) tmp[k++] = '-';
      k += PadInt(tmp + k, n / 100, 1);
      tmp[k++] = '.';
      tmp[k++] = static_cast<char>('0' + (n % 100) / 10);
      tmp[k++] = static_cast<char>('0' + n % 10);
      size_t pad = static_cast<size_t>(width) > k ? static_cast<size_t>(width) - k : 0;
      for (size_t i = 0; i < pad; ++i) out[i] = ' ';
      std::memcpy(out + pad, tmp, k);
      return pad + k;
    }
  }
  // snprintf also writes a terminator, so the caller's room must cover kMaxValueText bytes
  // although the terminator is not counted in the result.
  int n = std::snprintf(out, kMaxValueText, "%*.2f", width, v);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < kMaxValueText ? static_cast<size_t>(n) : kMaxValueText - 1;
}

size_t FormatTimeField(char* out, int16_t pointType, int64_t p, int32_t rate, int32_t baseRate,
                       const int16_t clock[4]) {
  // p counts samples at the given rate. As a plain point number it is padded to eight digits, so
  // 42 gives "00000042".
  if (pointType == kPointPoint) return PadInt(out, p, 8);
  if ((pointType != kPointTime && pointType != kPointClock) || rate <= 0) return 0;
  // For p 1234567 at rate 200, secs is 6172 and rest is 167, which makes 835 ms; as elapsed time
  // this prints "001:42:52.835".
  const int64_t secs = p / rate, rest = p % rate;
  const int64_t ms = rest * 1000 / rate;
  size_t k = 0;
  if (pointType == kPointTime) {
    k += PadInt(out + k, secs / 3600, 3);
    out[k++] = ':';
    k += PadInt(out + k, (secs % 3600) / 60, 2);
    out[k++] = ':';
    k += PadInt(out + k, secs % 60, 2);
  } else {
    // The start clock is added field by field with carry, and the hour wraps at midnight: 23:59:50
    // plus 15 seconds gives t 65, minute 60 and the text "00:00:05". The fourth clock value is not
    // used.
    const int64_t t = clock[2] + secs;
    const int64_t minute = clock[1] + t / 60;
    k += PadInt(out + k, (clock[0] + minute / 60) % 24, 2);
    out[k++] = ':';
    k += PadInt(out + k, minute % 60, 2);
    out[k++] = ':';
    k += PadInt(out + k, t % 60, 2);
  }
  out[k++] = '.';
  k += PadInt(out + k, ms, 3);
  // The base rate decides on the microsecond group, not the channel's own rate, so all files of
  // one run have the same time format. Sample 3 at rate 2000 gives 1 ms and 500 us, written
  // ".001.500".
  if (baseRate > 1000) {
    const int64_t us = static_cast<int64_t>(std::trunc(static_cast<double>(rest) * 1000000.0 / rate)) - 1000 * ms;
    out[k++] = '.';
    k += PadInt(out + k, us, 3);
  }
  return k;
}

size_t FormatValue(char* out, const ExportChannel& ch, int32_t value) {
  // Type 1 channels and the AD scale print the stored integer; calibration is not applied.
  if (ch.type == 1 || (ch.scale != kScaleOne && ch.scale != kScaleMilli)) return FormatInt(out, value);
  double phys;
  if (ch.calVU == 0) {
    phys = value;  // no calibration: the converter value is all there is
  } else if (ch.recLowCut != 0 || ch.dispLowCut != 0) {
    // With a low cut set for recording or display, only the calibration ratio counts and both
    // offsets are left out: value 200 with calEU 50 and calVU 100 gives 100. The cast comes first
    // so that the product cannot overflow and the division keeps its fraction.
    phys = static_cast<double>(value) * ch.calEU / ch.calVU;
  } else {
    // The same value with vuOffset 100 and euOffset 10 gives (200 - 100) * 50 / 100 + 10 = 60.
    phys = (static_cast<double>(value) - ch.vuOffset) * ch.calEU / ch.calVU + ch.euOffset;
  }
  if (ch.scale == kScaleOne) return FormatFixed2(out, phys, 5);
  return FormatFixed2(out, phys * 0.001, 3);
}

char SeparatorChar(int16_t separator) { return separator == 1 ? ' ' : separator == 2 ? '\t' : ','; }

const char* TypeText(const ExportChannel& ch) {
  // Checked before the scale because FormatValue ignores the scale for type 1; the column holds
  // codes whatever was chosen.
  if (ch.type == 1 && ch.scale >= 0 && ch.scale <= 2) return "CODE";
  switch (ch.scale) {
    case kScaleAD: return "AD";
    case kScaleOne: return " 1/1";
    case kScaleMilli: return " 1/1000";
  }
  return " ";
}

PageChannel HubPageSource::Channel(int index) {
  const int32_t rate = RECORDHUBGetChInfo(hub_, RHCH_SAMPLE_RATE, index);
  const int32_t page = RECORDHUBGetInfo(hub_, RHINFO_PAGE_SECONDS, 0);
  const void* p = RECORDHUBGetWaveBufHandle(hub_, index, RHWAVE_PAGE);
  // The count is one full page at the channel's own rate. The formatters rely on it as the read
  // limit, and the runs fetch the buffer anew after each page move.
  if (!p || rate <= 0 || page <= 0) return {nullptr, 0};
  return {static_cast<const int16_t*>(p), rate * page};
}

bool FormatAllChannelChunk(TextExportState& s, PageSource& page, int32_t first, int32_t count, int32_t pageSamples,
                           bool header, TextBuffer& out) {
  const char sep = SeparatorChar(s.separator);
  const int32_t R = s.baseRate, D = s.divisor < 1 ? 1 : s.divisor;
  const ExportChannel* chans[kExportChannels];
  PageChannel bufs[kExportChannels];
  size_t n = 0;
  for (int i = 0; i < s.channels && i < kExportChannels; ++i) {
    const ExportChannel& e = s.entries[i];
    // Exported channels are packed together, so c below is a column number and no longer the
    // channel index. Type 0 gets no column even when its output flag is set.
    if (e.type == 0 || e.output != 1) continue;
    chans[n] = &e;
    bufs[n] = page.Channel(i);
    ++n;
  }
  // The header names the rate of the lines written, so a base rate of 1000 with divisor 10 shows
  // 100.
  if (header && !FormatHeader(out, sep, R / D, s.pointType, chans, n)) return false;
  const bool timed = TimeTitle(s.pointType) != nullptr;
  if (!timed && n == 0) return true;  // a line would hold nothing
  const int32_t end = first + count;
  const float fR = static_cast<float>(R);
  for (int32_t a = first; a < end; a += D) {
    if (!out.Room(kMaxTimeText)) return false;
    if (timed) {
      // The time comes from the run's counter and not from a, because a starts again with each
      // page.
      out.Advance(FormatTimeField(out.End(), s.pointType, s.pointCounter, R, R, s.startClock));
      out.Append(&sep, 1);
    }
    // The window of a point ends at the page's end.
    const int32_t window = a + D <= pageSamples ? D : (pageSamples > a ? pageSamples - a : 1);
    for (size_t c = 0; c < n; ++c) {
      if (!out.Room(kMaxValueText)) return false;
      // Written before the buffer check, so a channel without samples still keeps its place in the
      // line.
      if (c) out.Append(&sep, 1);
      const ExportChannel& e = *chans[c];
      const PageChannel& b = bufs[c];
      if (!b.samples) continue;  // no buffer: the column stays empty
      int32_t value = 0;
      // For type 1 a thinned line takes the first non-zero code of its window. Taking only the
      // sample at a would lose a short code: with D 10 and codes 0, 0, 7, 0 the line shows 7.
      if (e.type == 1) {
        if (D == 1) {
          // Maps a base-rate position to the channel's own rate: position 500 at base rate 1000 is
          // sample 50 of a 100 Hz channel. The product is formed in 64 bits to avoid overflow.
          const int64_t idx = int64_t{a} * e.rate / R;
          value = idx < b.count ? b.samples[idx] : 0;
        } else {
          const float fF = static_cast<float>(e.rate);
          for (int32_t j = 0; j < window; ++j) {
            // This index is computed in float and truncated, unlike the integer form used for the
            // other channels. For large products rounding can shift it, so exchanging the two
            // forms may change which code is found.
            const int64_t idx = static_cast<int64_t>(static_cast<float>(a + j) * fF / fR);
            if (idx < b.count && b.samples[idx] != 0) {
              value = b.samples[idx];
              break;
            }
          }
        }
        out.Advance(FormatInt(out.End(), value));
        continue;
      }
      // The sign is applied in 32 bits, so an inverted -32768 becomes 32768 and does not overflow.
      const int32_t sign = e.polarity == 1 ? -1 : 1;
      if (s.mean != 1 || D == 1) {
        const int64_t idx = int64_t{a} * e.rate / R;
        value = idx < b.count ? sign * b.samples[idx] : 0;
      } else {
        // Averages over the base-rate positions of the window. A slower channel meets the same
        // sample several times, which weights its samples by their duration. Samples 10, 11, 13
        // and 15 sum to 49 and give 12, as the division drops the fraction.
        int64_t sum = 0;
        int32_t taken = 0;
        for (int32_t j = 0; j < window; ++j) {
          const int64_t idx = int64_t{a + j} * e.rate / R;
          if (idx >= b.count) break;
          sum += sign * b.samples[idx];
          ++taken;
        }
        // The window can lie wholly past the channel's samples; taken is then 0 and the value is 0
        // instead of a division by zero.
        value = taken ? static_cast<int32_t>(sum / taken) : 0;
      }
      out.Advance(FormatValue(out.End(), e, value));
    }
    out.Append("\r\n", 2);
    // The counter runs in base-rate samples, so it advances by the divisor and not by one per
    // line.
    s.pointCounter += D;
  }
  return true;
}

// Writes each sample at the channel's own rate; divisor and mean play no part here.
bool FormatChannelChunk(TextExportState& s, int i, const PageChannel& page, int32_t seconds, bool header,
                        TextBuffer& out) {
  const ExportChannel& e = s.entries[i];
  const char sep = SeparatorChar(s.separator);
  const ExportChannel* one[1] = {&e};
  if (header && !FormatHeader(out, sep, e.rate, s.pointType, one, 1)) return false;
  // A header already formatted stays in out, so this still counts as success.
  if (!page.samples || e.rate <= 0) return true;
  int64_t samples = int64_t{seconds} * e.rate;
  if (samples > page.count) samples = page.count;
  const bool timed = TimeTitle(s.pointType) != nullptr;
  const int32_t sign = e.polarity == 1 ? -1 : 1;
  for (int64_t k = 0; k < samples; ++k) {
    if (!out.Room(kMaxTimeText + kMaxValueText)) return false;
    if (timed) {
      // chPoints[i] counts the channel's own samples, so it has to be divided by the channel's
      // rate to give the time.
      out.Advance(FormatTimeField(out.End(), s.pointType, s.chPoints[i], e.rate, s.baseRate, s.startClock));
      out.Append(&sep, 1);
    }
    out.Advance(FormatValue(out.End(), e, sign * page.samples[k]));
    out.Append("\r\n", 2);
    ++s.chPoints[i];
  }
  return true;
}

// "C:\data\night.csv" with i 0 becomes "C:\data\night01.CSV"; without an extension the suffix is
// simply added to the name.
bool ChannelFilePath(const char* path, int i, char* out, size_t size) {
  if (!path || !out || size == 0) return false;
  size_t len = std::strlen(path);
  // The base name ends at the file name's last "." found at the fourth character or later; a
  // "." in a folder's name is not an extension.
  size_t cut = len;
  // In code page 932 the second byte of a character can equal the backslash, so a plain byte
  // search could find a separator inside a folder or file name.
  const char* sep = plat::LastPathSeparator(path);
  for (const char* p = sep ? sep + 1 : path; *p; p = plat::NextChar932(p))
    if (*p == '.' && p - path >= 3) cut = static_cast<size_t>(p - path);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%02i.CSV", i + 1);
  // Checked before copying, with >= leaving a byte for the terminator; on failure out is
  // untouched.
  if (cut + std::strlen(suffix) > plat::kMaxPath || cut + std::strlen(suffix) >= size) return false;
  std::memcpy(out, path, cut);
  std::strcpy(out + cut, suffix);
  return true;
}

// ---- runs ------------------------------------------------------------------------------------

int32_t ExportEndSecond(int32_t endSecond, int32_t endPoint, int32_t rate) {
  // An end point on the last sample of its second (the whole recording's preset end, total
  // seconds x R - 1) closes that second: its frame belongs to the range.
  if (rate > 0 && endPoint >= 0 && endPoint % rate == rate - 1) return endSecond + 1;
  return endSecond;
}

namespace {

// S is the first second and E the second the run ends before, P the page length in seconds and R
// the base rate.
struct RunRange {
  int32_t S, E, P, R;
};

// Besides the range, this sets the base rate and start clock in s that the formatters read, so it
// must come before any formatting. Points still at their preset of -1 make it fail.
bool PrepareRun(HRECORDHUB hub, TextExportState& s, RunRange* r) {
  s.baseRate = RECORDHUBGetInfo(hub, RHINFO_SAMPLE_RATE, 0);
  r->R = s.baseRate;
  r->P = RECORDHUBGetInfo(hub, RHINFO_PAGE_SECONDS, 0);
  if (r->R <= 0 || r->P <= 0 || s.startPoint < 0 || s.endPoint < 0) return false;
  // A divisor above the base rate would give an output rate of 0, so such a value falls back to 1.
  if (s.divisor < 1 || r->R / s.divisor == 0) s.divisor = 1;
  int16_t t[4] = {};
  r->S = RECORDHUBGetPointToTime(hub, s.startPoint, t);
  for (int i = 0; i < 4; ++i) s.startClock[i] = t[i];
  r->E = RECORDHUBGetPointToTime(hub, s.endPoint, t);
  if (r->E >= 0) r->E = ExportEndSecond(r->E, s.endPoint, r->R);
  return r->S >= 0 && r->E >= 0;
}

size_t WorkBufferSize(const TextExportState& s, const RunRange& r) {
  // Estimates 16 bytes per field for every base-rate sample of a page, with three spare columns
  // and ten spare lines. A 10 s page at 200 Hz with 20 channels gives 2010 * 23 * 16 + 1024 =
  // 740704 bytes.
  return static_cast<size_t>((int64_t{r.P} * r.R + 10) * (s.channels + 3)) * 16 + 1024;
}

bool ReadPage(HRECORDHUB hub, int32_t s, int32_t S) {
  // Only the first page is reached by a jump; later ones are a step forward from the hub's current
  // page. The runs must therefore advance by exactly one page length per read.
  return s == S ? RECORDHUBJumpTimeControl(hub, S) != 0 : RECORDHUBPageControl(hub, RHPAGE_NEXT) != 0;
}

// The work buffer of a run; when it cannot be had the user is told (message 539) and the run ends.
bool ReserveWorkBuffer(TextBuffer& buf, const TextExportState& s, const RunRange& r, ExportUi& ui) {
  if (buf.Reserve(WorkBufferSize(s, r))) return true;
  ui.Progress(nullptr);
  ui.Message(539);
  ui.CloseNotice();
  return false;
}

void ShowProgress(ExportUi& ui, int32_t s) {
  char text[32];
  std::snprintf(text, sizeof text, "Convert=%isec", s);
  ui.Progress(text);
}

}  // namespace

int32_t TextExportAllChannels(HRECORDHUB hub, TextExportState& s, const char* path, bool header, ExportUi& ui) {
  if (!ui.OpenNotice()) return 0;
  plat::SaveTransaction file(path);
  RunRange r{};
  if (!file.ok() || !PrepareRun(hub, s, &r)) {
    ui.CloseNotice();
    return 0;
  }
  ui.Progress("");
  s.bytes = 0;
  s.pointCounter = 0;
  std::memset(s.chPoints, 0, sizeof s.chPoints);
  TextBuffer buf;
  if (!ReserveWorkBuffer(buf, s, r, ui)) return 0;
  HubPageSource page(hub);
  bool failed = false;
  // The end is included, so a range with S equal to E still passes once with zero seconds and
  // writes the header. A page that cannot be read ends the loop, and the pages before it are still
  // committed.
  for (int32_t sec = r.S; sec <= r.E;) {
    if (!ReadPage(hub, sec, r.S)) break;
    // With S 0, E 25 and P 10 the passes take 10, 10 and 5 seconds.
    const int32_t seconds = sec > r.E - r.P ? r.E - sec : r.P;
    buf.Clear();
    if (!FormatAllChannelChunk(s, page, 0, seconds * r.R, r.P * r.R, header, buf)) {
      failed = true;
      break;
    }
    // Tested before writing, so the file ends on a whole page. Reaching the limit is not a
    // failure: what was written so far is committed.
    if (s.bytes + static_cast<int64_t>(buf.size()) >= kTextFileLimit) {
      ui.Message(535);
      break;
    }
    if (!file.Write(buf.data(), buf.size())) {
      failed = true;  // a failed write fails the run; the old file stays
      break;
    }
    s.bytes += static_cast<int64_t>(buf.size());
    sec += r.P;
    ShowProgress(ui, sec);
    header = false;
  }
  ui.Progress(nullptr);
  if (!failed && !file.Commit()) failed = true;
  ui.CloseNotice();
  return failed ? 0 : 1;
}

int32_t TextExportPerChannel(HRECORDHUB hub, TextExportState& s, const char* path, bool header, ExportUi& ui) {
  if (!ui.OpenNotice()) return 0;
  RunRange r{};
  if (!PrepareRun(hub, s, &r)) {
    ui.CloseNotice();
    return 0;
  }
  // Every target that exists is asked about once before anything is written.
  std::unique_ptr<plat::SaveTransaction> files[kExportChannels];
  char names[kExportChannels][plat::kMaxPath + 1];
  // The first existing target raises the question and its answer holds for all the others.
  // Refusing ends the run before any transaction is opened.
  bool any = false;
  for (int i = 0; i < s.channels; ++i) {
    if (s.entries[i].output != 1 || !ChannelFilePath(path, i, names[i], sizeof names[i])) continue;
    if (!any && plat::FileExists(names[i])) {
      any = true;
      if (!ui.ConfirmReplace(names[i])) {
        ui.CloseNotice();
        return 0;
      }
    }
  }
  for (int i = 0; i < s.channels; ++i) {
    if (s.entries[i].output != 1 || !ChannelFilePath(path, i, names[i], sizeof names[i])) continue;
    files[i] = std::make_unique<plat::SaveTransaction>(names[i]);
    // A file that cannot be opened leaves its slot null, and the later loops pass over it while
    // the other channels go on.
    if (!files[i]->ok()) files[i].reset();  // skipped
  }
  ui.Progress("");
  std::memset(s.chPoints, 0, sizeof s.chPoints);
  std::memset(s.chBytes, 0, sizeof s.chBytes);
  TextBuffer buf;
  // Nothing of this run reaches a target when it ends here; the chosen path is left alone.
  if (!ReserveWorkBuffer(buf, s, r, ui)) return 0;
  bool failed = false, limit = false;
  for (int32_t sec = r.S; sec < r.E && !failed && !limit;) {
    if (!ReadPage(hub, sec, r.S)) break;
    const int32_t seconds = sec > r.E - r.P ? r.E - sec : r.P;
    for (int i = 0; i < s.channels && !failed; ++i) {
      if (!files[i]) continue;
      const PageChannel pc = HubPageSource(hub).Channel(i);
      if (!pc.samples) continue;
      buf.Clear();
      if (!FormatChannelChunk(s, i, pc, seconds, header, buf)) {
        failed = true;
        break;
      }
      if (s.chBytes[i] + static_cast<int64_t>(buf.size()) >= kTextFileLimit) {
        // Only this channel loses the page; the remaining ones still write theirs. The run then
        // stops after this page, with one message however many files reached the limit.
        limit = true;
        continue;
      }
      if (!files[i]->Write(buf.data(), buf.size())) failed = true;
      s.chBytes[i] += static_cast<int64_t>(buf.size());
    }
    if (limit) ui.Message(535);
    sec += r.P;
    ShowProgress(ui, sec);
    header = false;
  }
  ui.Progress(nullptr);
  // Files are committed only after all pages are done, so a failed write on one channel leaves
  // every target as it was. A failed commit does not stop the others from being committed.
  if (!failed)
    for (auto& f : files)
      if (f && !f->Commit()) failed = true;
  ui.CloseNotice();
  return failed ? 0 : 1;
}

}  // namespace somnara

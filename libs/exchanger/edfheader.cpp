// Turns an EDF header into the handle's record and signal information.
//
// EDF stores every value as ASCII in fixed-width fields: a 256-byte fixed part, then one
// block per field over all ns signals. A sample is a little-endian 16-bit digital value;
// the physical value is
//   physical = physical minimum + (digital - digital minimum) x (physical span / digital span),
// which this library hands out as spans and the physical value at digital 0 (the physical
// offset). Every field that sizes or places something is checked here, once, so that the
// reading code can trust the section.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/exchanger/recordfile.h"
#include "platform/mbcs.h"

namespace exchanger {

namespace {

enum SignalTypeCode : uint16_t {
  kEvent = 1, kEEG = 4, kEOG = 5, kEMG = 6, kECG = 7, kResp = 8, kPressure = 10, kSaO2 = 11,
  kAudio = 12, kPulse = 13, kGSR = 14, kPOS = 15, kEXT = 20,
};

// Field text of width w at p, terminated.
std::string Field(const char* p, size_t w) { return std::string(p, w); }

// Leading blanks, an optional sign, digits up to the first other character.
int32_t ParseInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > 0x7fffffffLL) v = 0x80000000LL;  // fields are 8 characters; this only guards
  }
  return SatInt32(negative ? -v : v);
}

double ParseReal(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

void CopyCut(char* dst, size_t cap, const std::string& src) {
  size_t n = src.size() < cap - 1 ? src.size() : cap - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

// Trailing blanks of a field of the given width go, down to character keep; control bytes
// and bytes above 127 stop nothing and stay, as they compare below the blank.
void TrimField(char* text, int width, int keep) {
  for (int i = width - 1; i >= keep; --i) {
    signed char c = static_cast<signed char>(text[i]);
    if (c > ' ') break;
    if (c == ' ') text[i] = 0;
  }
}

void TrimLabel(char* label) { TrimField(label, 16, 2); }

struct TypeRow {
  const char* text;
  uint16_t code;
};

// Stage 2: substrings of the type word, in test order; the first found decides.
const TypeRow kStage2[] = {
    {"SAO2", kSaO2}, {"SaO2", kSaO2}, {"SPO2", kSaO2}, {"SpO2", kSaO2},
    {"EOG", kEOG}, {"ROC", kEOG}, {"LOC", kEOG}, {"ROG", kEOG}, {"LOG", kEOG},
    {"EEG", kEEG},
    // A1, A2, C3 and C4 have their own rules, checked at this point of the table.
    {nullptr, 0},
    {"O1", kEEG}, {"O2", kEEG}, {"Fp1", kEEG}, {"FP1", kEEG}, {"Fp2", kEEG}, {"FP2", kEEG}, {"F2", kEEG},
    {"F3", kEEG}, {"F4", kEEG}, {"F5", kEEG}, {"F6", kEEG}, {"F7", kEEG}, {"F8", kEEG}, {"P1", kEEG},
    {"P2", kEEG}, {"P3", kEEG}, {"P4", kEEG}, {"P5", kEEG}, {"P6", kEEG}, {"P7", kEEG}, {"P8", kEEG},
    {"T3", kEEG}, {"T4", kEEG}, {"T5", kEEG}, {"T6", kEEG}, {"T7", kEEG}, {"T8", kEEG}, {"Fz", kEEG},
    {"FZ", kEEG}, {"Cz", kEEG}, {"CZ", kEEG}, {"C1", kEEG}, {"C2", kEEG}, {"C5", kEEG}, {"C6", kEEG},
    {"Pz", kEEG}, {"PZ", kEEG}, {"OZ", kEEG}, {"Oz", kEEG}, {"Fpz", kEEG}, {"Iz", kEEG}, {"F1", kEEG},
    {"FT9", kEEG}, {"FT10", kEEG}, {"FC1", kEEG}, {"FC2", kEEG}, {"FC5", kEEG}, {"FC6", kEEG},
    {"TP9", kEEG}, {"TP10", kEEG}, {"CP1", kEEG}, {"CP2", kEEG}, {"CP5", kEEG}, {"PO3", kEEG},
    {"PO4", kEEG}, {"PO7", kEEG}, {"PO8", kEEG}, {"POz", kEEG},
    {"EMG", kEMG}, {"CHIN", kEMG}, {"Chin", kEMG}, {"chin", kEMG}, {"LEG", kEMG}, {"Leg", kEMG},
    {"Tib", kEMG}, {"PTAF", kResp}, {"TA", kEMG},
    {"ECG", kECG}, {"EKG", kECG}, {"Lead", kECG},
    {"SNOR", kAudio}, {"SNORE", kAudio}, {"Snore", kAudio},
    {"FLW", kResp}, {"FLO", kResp}, {"FLOW", kResp}, {"Flow", kResp}, {"flow", kResp}, {"air", kResp},
    {"THO", kResp}, {"Thorax", kResp}, {"CHEST", kResp}, {"Chest", kResp}, {"chest", kResp},
    {"ABD", kResp}, {"abd", kResp}, {"Abdom", kResp}, {"Abd.", kResp}, {"Effort", kResp},
    {"Body", kPOS}, {"BODY", kPOS}, {"body", kPOS}, {"Posit", kPOS}, {"POS", kPOS}, {"Pos", kPOS},
    {"Pulse", kPulse}, {"PLTS", kPulse}, {"HRT", kPulse}, {"RR", kPulse}, {"HR", kPulse},
    {"GSR", kGSR},
    {"MARK", kEXT},
    {"Pes", kPressure}, {"PES", kPressure}, {"Pressure", kPressure},
    // Nasal pressure is an airflow signal, typed as the flow sensors are.
    {"Nasal", kResp}, {"NASAL", kResp}, {"nasal", kResp}, {"NPress", kResp}, {"NPRESS", kResp},
    {"Cannula", kResp}, {"CANNULA", kResp}, {"cannula", kResp},
};

// The eye electrodes as the scoring manual names them: "E1" (left) and "E2" (right), alone or
// with their reference ("E1-M2", "E2-M1"). The whole word is compared, so that no other label
// holding these two characters becomes an EOG.
bool NamesEyeElectrode(const char* typeWord) {
  return (typeWord[0] == 'E' && (typeWord[1] == '1' || typeWord[1] == '2')) &&
         (typeWord[2] == 0 || typeWord[2] == '-');
}

// Stage 3: substrings of the transducer word.
const TypeRow kStage3[] = {
    {"EEG", kEEG}, {"EMG", kEMG}, {"Chin", kEMG}, {"Leg", kEMG}, {"LEG", kEMG}, {"EOG", kEOG},
    {"ECG", kECG}, {"EKG", kECG}, {"Ref", kEEG}, {"Snore", kAudio}, {"Audio", kAudio},
    {"SaO2", kSaO2}, {"SpO2", kSaO2}, {"Flow", kResp}, {"Chest", kResp}, {"Abdom", kResp},
    {"RIP", kResp}, {"UNK", kPOS}, {"POS", kPOS}, {"Pos", kPOS}, {"Pes", kPressure},
    {"Neck", kPressure}, {"PLTS", kPulse}, {"HRT", kPulse}, {"EXT", kEXT},
};

uint16_t GuessType(const char* typeWord, const char* transducerWord, Section& s, int index) {
  static const TypeRow kStage1[] = {{"EEG", kEEG}, {"EOG", kEOG}, {"EMG", kEMG}, {"ECG", kECG},
                                    {"Resp", kResp}, {"RESP", kResp}, {"SaO2", kSaO2}};
  for (const TypeRow& r : kStage1)
    if (std::strcmp(typeWord, r.text) == 0) return r.code;
  for (const TypeRow& r : kStage2) {
    if (r.text) {
      if (Contains(typeWord, r.text)) return r.code;
      continue;
    }
    // The mastoid references "M1" and "M2" are the whole word only: "E1-M2" and "C3-M2" are
    // derivations against them, not references.
    if (std::strcmp(typeWord, "M1") == 0) {
      s.a1 = uint16_t(index + 1);
      return kEEG;
    }
    if (std::strcmp(typeWord, "M2") == 0) {
      s.a2 = uint16_t(index + 1);
      return kEEG;
    }
    if (Contains(typeWord, "A1")) {
      s.a1 = uint16_t(index + 1);
      return kEEG;
    }
    if (Contains(typeWord, "A2")) {
      s.a2 = uint16_t(index + 1);
      return kEEG;
    }
    if (Contains(typeWord, "C3") && !Contains(typeWord, "DC3")) return kEEG;
    if (Contains(typeWord, "C4") && !Contains(typeWord, "DC4")) return kEEG;
  }
  if (NamesEyeElectrode(typeWord)) return kEOG;
  for (const TypeRow& r : kStage3)
    if (Contains(transducerWord, r.text)) return r.code;
  return kEXT;
}

bool IsBiosignal(uint16_t type) { return type >= kEEG && type <= kECG; }

// Splits the label into its type word (up to the first blank or comma, without brackets)
// and its label text (the rest after the separators that follow).
void SplitLabel(Signal& g) {
  const char* p = g.label;
  std::string word;
  while (*p && *p != ' ' && *p != ',') {
    if (*p != '[' && *p != ']') word += *p;
    ++p;
  }
  if (*p) ++p;
  for (;;) {
    signed char c = static_cast<signed char>(*p);
    if (!*p || !(c <= ' ' || c == ',')) break;
    // A double-byte character is passed over whole, so the text never starts inside one.
    if (plat::IsLeadByte932(uint8_t(*p)) && p[1]) ++p;
    ++p;
  }
  std::string text = p;
  if (word.empty()) word = g.label;
  if (text.empty() || text[0] == '-' || text[0] == '[') text = word;
  CopyCut(g.typeWord, sizeof g.typeWord, word);
  CopyCut(g.labelText, sizeof g.labelText, text);

  std::string tw;
  for (const char* t = g.transducer; *t && *t != ' ' && *t != ',' && *t != '-'; ++t) tw += *t;
  if (tw.empty()) tw = g.label;
  CopyCut(g.transducerWord, sizeof g.transducerWord, tw);
}

// A physical limit in the unit the reader hands out: millivolts are read in microvolts, the
// unit in which the biosignals' sensitivities are given. The limit must fit the 32-bit items.
bool ReadPhysical(const std::string& text, bool millivolts, double& value) {
  value = ParseReal(text) * (millivolts ? 1000.0 : 1.0);
  return std::isfinite(value) && std::fabs(value) <= 2147483647.0;
}

int64_t Gcd(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a < 0 ? -a : a;
}

// The inverse of a modulo n (a and n coprime, n > 0).
int64_t InverseMod(int64_t a, int64_t n) {
  int64_t r0 = n, r1 = ((a % n) + n) % n, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const int64_t q = r0 / r1;
    const int64_t r2 = r0 - q * r1, t2 = t0 - q * t1;
    r0 = r1;
    r1 = r2;
    t0 = t1;
    t1 = t2;
  }
  return ((t0 % n) + n) % n;
}

// The calibration items of a signal, in whole numbers, such that the callers' conversion
//   physical = (sample - digital offset) x physical span / digital span + physical offset
// gives the file's physical value. Whole physical units would cut decimal limits (a span of
// 102.3 becomes 102), so both spans are taken in the same power of ten when the limits have
// decimals: the ratio stays exact and integer limits keep their plain spans. The offsets are
// a digital value whose physical value is a whole number (digital 0 where it is one, else the
// digital minimum, else the nearest such value to 0), so the offset adds no error either;
// where no such value exists the nearest one is within half a step.
struct Calibration {
  int32_t physSpan = 0, digSpan = 0, physOffset = 0, digOffset = 0;
};

// False when the span does not fit the 32-bit items.
bool Calibrate(double low, double high, int32_t digMin, int32_t digMax, bool centred, Calibration& c) {
  constexpr double kMax = 2147483647.0;
  const int64_t digSpan = int64_t(digMax) - digMin;  // positive: checked by the caller
  if (std::fabs(high - low) > kMax) return false;
  int64_t scale = 1, a = std::llround(low), b = std::llround(high);
  for (int64_t m = 10; m <= 1000000000; m *= 10) {
    // Whole already: the limits need no further digits.
    const double x = low * double(m / 10), y = high * double(m / 10);
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(x) + std::fabs(y));
    if (std::fabs(x - double(a)) <= tolerance && std::fabs(y - double(b)) <= tolerance) break;
    const double nx = low * double(m), ny = high * double(m);
    if (double(digSpan) * double(m) > kMax || std::fabs(nx) > kMax || std::fabs(ny) > kMax ||
        std::fabs(ny - nx) > kMax)
      break;
    scale = m;
    a = std::llround(nx);
    b = std::llround(ny);
  }
  c = Calibration{};
  const int64_t physSpan = b > a ? b - a : a - b;
  const int64_t span = digSpan * scale;  // the digital span in the same scale
  c.physSpan = int32_t(physSpan);
  c.digSpan = int32_t(span);
  if (centred) return true;
  // X(d) = physical(d) x span, a whole number for every digital value d.
  const int64_t atZero = a * digSpan - int64_t(digMin) * physSpan;
  auto whole = [&](int64_t x) { return x % span == 0; };
  int64_t d = 0, rest = 0;
  if (whole(atZero)) {
    d = 0;
  } else if (whole(a * digSpan)) {
    d = digMin;
  } else if (physSpan == 0) {
    rest = ((atZero % span) + span) % span;
    if (2 * rest > span) rest -= span;
  } else {
    // Solve d x physSpan = -X(0) + rest (mod span), with the smallest remainder rest.
    const int64_t g = Gcd(physSpan, span), n = span / g;
    const int64_t c0 = ((atZero % span) + span) % span;
    rest = c0 % g;
    if (2 * rest > g) rest -= g;
    const int64_t target = ((rest - c0) / g % n + n) % n;
    d = int64_t((__int128(target) * InverseMod(physSpan / g, n)) % n);
    if (2 * d > n) d -= n;
  }
  c.digOffset = SatInt32(d);
  c.physOffset = SatInt32((atZero + int64_t(c.digOffset) * physSpan - rest) / span);
  return true;
}

// The unit as handed out: padding gone, millivolts named as the microvolts they are read in.
void SetUnit(Signal& g, const std::string& field, bool millivolts) {
  CopyCut(g.unit, sizeof g.unit, field);
  TrimField(g.unit, sizeof g.unit - 1, 0);
  if (char* m = millivolts ? std::strstr(g.unit, "mV") : nullptr) m[0] = 'u';
}

// The onset of a time-keeping annotation: a sign, digits with an optional fraction, then
// the byte 20 (or 21 before a duration). False for anything else.
bool ParseOnset(const char* tal, size_t size, double& onset) {
  size_t i = 0;
  if (size == 0 || (tal[0] != '+' && tal[0] != '-')) return false;
  bool digits = false, point = false;
  for (i = 1; i < size && i < 64; ++i) {
    const char c = tal[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits || i >= size || (tal[i] != 20 && tal[i] != 21)) return false;
  onset = std::strtod(std::string(tal, i).c_str(), nullptr);
  return std::isfinite(onset);
}

// EDF+D: places every data record at the onset of its time-keeping annotation, the first
// annotation of the first "EDF Annotations" signal. Records must rise in time and start a
// whole number of records after the first one (to within half a sample of the fastest
// signal), or the time line cannot be built and the file is refused.
bool PlaceRecords(RecordFile& f, Section& s, double duration, int64_t records) {
  int64_t at = 0, size = -1, fastest = 1;
  for (int i = 0; i < s.signalCount; ++i) {
    const Signal& g = s.signals[i];
    if (g.annotation && size < 0) size = g.bytesPerRecord;
    if (size < 0) at += g.bytesPerRecord;
    fastest = std::max<int64_t>(fastest, g.samplesPerRecord);
  }
  if (size <= 0 || records > 0x7ffffffe) return false;
  char tal[64];
  const size_t want = size_t(std::min<int64_t>(size, sizeof tal));
  std::vector<int32_t> slots;
  slots.reserve(size_t(records));
  double first = 0;
  for (int64_t k = 0; k < records; ++k) {
    double onset = 0;
    const int64_t offset = int64_t(f.headerSize) + k * s.readerBytesPerRecord + at;
    if (f.file.ReadUpTo(offset, tal, want) != int64_t(want) || !ParseOnset(tal, want, onset)) return false;
    if (k == 0) first = onset;
    const double place = (onset - first) / duration;
    if (!(place >= 0 && place < 2.0e9)) return false;
    const int64_t slot = std::llround(place);
    if (std::fabs(place - double(slot)) * double(fastest) >= 0.5) return false;
    if (!slots.empty() && slot <= slots.back()) return false;
    // Positions are whole seconds in 32 bits: the time line must end within them.
    if (double(slot + 1) * duration > 2147483647.0) return false;
    slots.push_back(int32_t(slot));
  }
  if (slots.empty() || slots.back() == records - 1) return true;  // no gap: continuous
  s.recordCount = slots.back() + 1;
  s.recordSlots = std::move(slots);
  return true;
}

void TraceF(const char* format, int i, const std::string& field) {
  char line[128];
  std::snprintf(line, sizeof line, format, i, field.c_str());
  Trace(line);
}

}  // namespace

bool ReadEDFHeader(RecordFile& f) {
  Section& s = f.sections[0];
  char fixed[257] = {};
  if (!f.file.Seek(0) || f.file.Read(fixed, 256) != 256) return false;
  // BDF and BDF+ (24-bit samples) look like EDF but for their first eight bytes.
  if (uint8_t(fixed[0]) == 0xFF && std::memcmp(fixed + 1, "BIOSEMI", 7) == 0) {
    PushFileError(FILEERR_BADMAGIC);
    return false;
  }
  s.positionCount = 0;
  s.a1 = s.a2 = s.positionSignal = 0;
  f.info[RECFILEINFO_SENSORMEDICS] = 0;
  f.info[RECFILEINFO_SECTIONS] = 1;

  std::string version = Field(fixed, 8);
  Trace(version.c_str());
  f.info[RECFILEINFO_VERSION] = uint16_t(ParseInt(version));
  CopyCut(f.patient, sizeof f.patient, Field(fixed + 8, 80));
  CopyCut(f.recording, sizeof f.recording, Field(fixed + 88, 80));
  Trace(f.patient);
  Trace(f.recording);

  if (f.info[RECFILEINFO_CREATOR] == 0) {
    if (std::strncmp(f.recording, "Alice", 5) == 0) {
      f.info[RECFILEINFO_CREATOR] = EDFCREATOR_ALICE;
    } else if (std::strncmp(f.recording, "Sandman", 7) == 0) {
      f.info[RECFILEINFO_CREATOR] = EDFCREATOR_SANDMAN;
    } else if (std::strncmp(f.recording, "SensorMedics", 12) == 0) {
      f.info[RECFILEINFO_CREATOR] = EDFCREATOR_SENSORMEDICS;
      f.info[RECFILEINFO_SENSORMEDICS] = 1;
    }
  }
  const int creator = f.info[RECFILEINFO_CREATOR];

  std::string date = Field(fixed + 168, 8), time = Field(fixed + 176, 8);
  Trace(date.c_str());
  Trace(time.c_str());
  auto group = [](const std::string& t, size_t at) { return ParseInt(t.substr(at, 2)); };
  int year = group(date, 6);
  s.day = uint16_t(group(date, 0));
  s.month = uint16_t(group(date, 3));
  s.year = uint16_t(year < 50 ? 2000 + year : 1900 + year);
  s.hour = uint16_t(group(time, 0));
  s.minute = uint16_t(group(time, 3));
  s.second = uint16_t(group(time, 6));
  std::snprintf(s.dateTime, sizeof s.dateTime, "%s %s", date.c_str(), time.c_str());
  Trace(s.dateTime);

  const bool discontinuous = std::strncmp(fixed + 192, "EDF+D", 5) == 0;
  std::string headerField = Field(fixed + 184, 8), recordsField = Field(fixed + 236, 8),
              durationField = Field(fixed + 244, 8), signalsField = Field(fixed + 252, 4);
  f.headerSize = ParseInt(headerField);
  Trace(headerField.c_str());
  s.recordCount = SatInt32(ParseReal(recordsField));
  Trace(recordsField.c_str());
  double duration = ParseReal(durationField);
  Trace(durationField.c_str());
  int32_t ns = ParseInt(signalsField);
  Trace(signalsField.c_str());

  // The fixed part decides the size of everything that follows: check it before reading on.
  if (ns <= 0 || ns > RECFILE_SIGNALS) return false;
  if (f.headerSize != 256 * (ns + 1) || f.fileSize < f.headerSize) return false;
  if (!std::isfinite(duration) || duration <= 0 || duration > 1.0e9) return false;
  s.duration = float(duration);
  if (!(s.duration > 0)) return false;
  s.signalCount = uint16_t(ns);

  // The signal blocks in one read; a block that cannot be read is left empty.
  const size_t n = size_t(ns);
  std::vector<char> head(n * 256, 0);
  int64_t got = f.file.ReadUpTo(256, head.data(), head.size());
  if (got < 0) got = 0;
  size_t at = 0;
  auto block = [&](size_t width) {
    const char* p = head.data() + at;
    at += width * n;
    return p;
  };
  const char* labels = block(16);
  const char* transducers = block(80);
  const char* units = block(8);
  const char* physMins = block(8);
  const char* physMaxs = block(8);
  const char* digMins = block(8);
  const char* digMaxs = block(8);
  const char* prefilters = block(80);
  const char* samples = block(8);

  for (size_t i = 0; i < n; ++i) {
    Signal& g = s.signals[i];
    g = Signal{};
    std::memcpy(g.label, labels + 16 * i, 16);
    TrimLabel(g.label);
    Trace(g.label);
    if (std::strcmp(g.label, "EDF Annotations") == 0) f.info[RECFILEINFO_ANNOTATIONS] = 1;
  }
  if (f.info[RECFILEINFO_ANNOTATIONS]) Trace("Annotation EDF+ Detect!!");
  for (size_t i = 0; i < n; ++i) {
    CopyCut(s.signals[i].transducer, sizeof s.signals[i].transducer, Field(transducers + 80 * i, 80));
    Trace(s.signals[i].transducer);
  }
  std::vector<char> millivolts(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string unit = Field(units + 8 * i, 8);
    Trace(unit.c_str());
    millivolts[i] = Contains(unit.c_str(), "mV");
    SetUnit(s.signals[i], unit, millivolts[i]);
  }
  // The limits as real numbers, in the unit handed out; the float and integer copies follow them.
  std::vector<double> lows(n), highs(n);
  for (size_t i = 0; i < n; ++i) {
    std::string t = Field(physMins + 8 * i, 8);
    TraceF("EUMin%i=%s", int(i), t);
    if (!ReadPhysical(t, millivolts[i], lows[i])) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    std::string t = Field(physMaxs + 8 * i, 8);
    TraceF("EUMax%i=%s", int(i), t);
    if (!ReadPhysical(t, millivolts[i], highs[i])) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    std::string t = Field(digMins + 8 * i, 8);
    TraceF("VUMin%i=%s", int(i), t);
    s.signals[i].digMin = ParseInt(t);
  }
  for (size_t i = 0; i < n; ++i) {
    std::string t = Field(digMaxs + 8 * i, 8);
    TraceF("VUMax%i=%s", int(i), t);
    Signal& g = s.signals[i];
    g.digMax = ParseInt(t);
    // Samples are 16-bit: a range outside them, or an empty one, describes no EDF signal.
    if (g.digMin < -32768 || g.digMax > 32767) return false;
    if (g.digMax <= g.digMin) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    CopyCut(s.signals[i].prefilter, sizeof s.signals[i].prefilter, Field(prefilters + 80 * i, 80));
    Trace(s.signals[i].prefilter);
  }
  int64_t bytesPerRecord = 0;
  for (size_t i = 0; i < n; ++i) {
    std::string t = Field(samples + 8 * i, 8);
    TraceF("Rate%i=%s", int(i), t);
    s.signals[i].samplesPerRecord = ParseInt(t);
    if (s.signals[i].samplesPerRecord < 0) return false;
    bytesPerRecord += 2 * int64_t(s.signals[i].samplesPerRecord);
  }
  if (bytesPerRecord <= 0 || bytesPerRecord > kMaxRecordBytes) return false;
  // Page buffers downstream hold rate x seconds samples: a rate beyond any recorder's
  // (a duration of a few nanoseconds, say) describes no recording that can be paged.
  for (size_t i = 0; i < n; ++i)
    if (double(s.signals[i].samplesPerRecord) / s.duration > kMaxRate) return false;

  const float d = s.duration;
  s.highestRate = 0;
  for (size_t i = 0; i < n; ++i) {
    Signal& g = s.signals[i];
    const int index = int(i);
    g.type = 0;
    g.digOffset = 0;
    g.number = uint16_t(i + 1);
    g.annotation = 0;
    g.rate = g.samplesPerRecord >= d ? SatInt32(double(g.samplesPerRecord) / d) : 1;

    SplitLabel(g);
    g.type = GuessType(g.typeWord, g.transducerWord, s, index);
    if (std::strcmp(g.label, "EDF Annotations") == 0) {
      g.type = kEvent;
      g.annotation = 1;
    }
    std::string traced = std::string(g.typeWord) + "@";
    Trace(traced.c_str());

    // A falling mapping (physical minimum above maximum) is handed out as the rising one of
    // the mirrored samples: physical(d) = low + (d - digMin) x (high - low) / span equals
    // high + (d' - digMin) x (low - high) / span with d' = digMin + digMax - d.
    g.mirrored = lows[i] > highs[i];
    if (g.mirrored) std::swap(lows[i], highs[i]);
    // Alice recordings with a digital range from 0 give their biosignals at half scale.
    if (IsBiosignal(g.type) && creator >= 10 && creator <= 19 && g.digMin == 0) {
      lows[i] *= 2;
      highs[i] *= 2;
    }
    g.physMinF = float(lows[i]);
    g.physMaxF = float(highs[i]);
    g.physMin = SatInt32(lows[i]);
    g.physMax = SatInt32(highs[i]);
    g.digOffset = (g.digMax + g.digMin) / 2;
    // The biosignals are handed out centred on their digital offset, with no physical offset.
    Calibration cal;
    if (!Calibrate(lows[i], highs[i], g.digMin, g.digMax, IsBiosignal(g.type), cal)) return false;
    g.physSpan = cal.physSpan;
    g.digSpan = cal.digSpan;
    g.physOffset = cal.physOffset;
    g.digCentre = cal.digOffset;

    // Sensitivities are thousandths of a unit per millimetre, from the span in units.
    const int64_t span1000 = int64_t(std::fabs(highs[i] - lows[i]) * 1000.0);
    switch (g.type) {
      case kEEG: case kEMG: g.sensitivity = 10000; break;
      case kEOG: g.sensitivity = 20000; break;
      case kECG: g.sensitivity = 100000; break;
      case kResp: g.sensitivity = SatInt32(span1000 / 5); break;
      case kSaO2: g.sensitivity = 5000; break;
      case kPOS: g.sensitivity = SatInt32(span1000); s.positionSignal = uint16_t(index + 1); break;
      case kEXT: g.sensitivity = 100000; break;
      default: g.sensitivity = SatInt32(span1000); break;
    }
    if (g.physSpan >= 1000 && g.physSpan == g.digSpan) g.physSpan = g.digSpan = 1000;
    if (d < 1 || std::trunc(d) != d) g.rate = SatInt32(double(g.samplesPerRecord) / d + 0.44);
    if (g.rate > s.highestRate) s.highestRate = g.rate;
    g.bytesPerRecord = 2 * g.samplesPerRecord;

    char line[96];
    std::snprintf(line, sizeof line, "ChInfo%i=%i %i %i %i %i", index, int(g.physSpan), int(g.digSpan),
                  int(g.physOffset), int(g.samplesPerRecord), int(g.rate));
    Trace(line);
  }

  if (s.positionSignal && creator >= 10 && creator <= 19) {
    static const PositionLabel kLabels[5] = {
        {0, 1, "Up"}, {2, 1, "Right"}, {6, 3, "Supine"}, {10, 1, "Prone"}, {12, 1, "Left"}};
    s.positionCount = 5;
    for (int i = 0; i < 5; ++i) s.positionLabels[i] = kLabels[i];
  }

  s.readerBytesPerRecord = int32_t(bytesPerRecord);
  s.firstRecord = s.endRecord = 0;
  // The data decides the record count: a header's count of -1 (unknown) or one that
  // disagrees with the file is not trusted, and a trailing partial record is not counted.
  const int64_t records = (f.fileSize - f.headerSize) / bytesPerRecord;
  s.recordCount = SatInt32(records);
  s.recordSlots.clear();
  // A discontinuous file is never paged as if continuous: its records go to their onsets.
  if (discontinuous && !PlaceRecords(f, s, duration, records)) return false;
  s.fastestSamples = SatInt32(double(s.highestRate) * double(d) * double(s.recordCount));
  return true;
}

}  // namespace exchanger

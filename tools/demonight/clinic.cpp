/*
 * Writes a synthetic night as an EDF+ file the way a clinic's recorder would, from native samples
 * handed over in passes. Two tables describe the same 19 signals, one per layout; Open turns the
 * chosen table into the header and Append walks the same table to scale, thin out and store the
 * samples, so header and data agree. The calls go Open, Append in time order, then Close, because
 * a running second and a running event position carry over between passes. The output grows in a
 * temporary file that takes the target's name only once the night's full number of seconds is in
 * it.
 */
#include "clinic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace demonight {

namespace {

// Native channel indexes in file order (night.cpp's channel table); kF4 is the night's own
// frontal lead where it has one (Night::Frontal), else C4.
enum : int { kC3, kC4, kO1, kO2, kLOC, kROC, kChin, kECG, kFlow, kPressure, kThorax, kAbdomen, kSpO2,
             // kF4 is no index into the channel table: it has to go through Native(), which gives
             // C4's index 1, before channels or samples are looked up with it.
             kPulse, kPosition, kLegL, kLegR, kSnore, kF4 = 100 };

// One signal as a clinic's recorder labels and scales it. Its digital value is the native
// converter value of `source` as EDF holds it (EdfValue: EEG with its physiological sign) plus
// `digitalShift`, taken every `decimate`-th native sample and kept inside the digital range;
// the physical limits are chosen so that the file's mapping gives the native physical value
// exactly (or, for the millivolt EOG, the same in mV).
// In the full-range layout the digital value is instead the physical value (the native
// physical value times `perNative`, position codes numbered 1 to 5) mapped over the limits.
struct ClinicSignal {
  const char* label;
  const char* transducer;
  const char* unit;
  const char* physMin;
  const char* physMax;
  int32_t digMin, digMax;
  int source;
  // Nonzero only for the scaled nasal pressure. There native 200 is stored as 700, and -50..151
  // over 0..2010 is 0.1 per step, so a reader gets -50 + 70 = 20, the same as 200 steps of 0.1.
  int32_t digitalShift;
  // Has to divide the channel's rate: the header announces rate / decimate samples while Append
  // steps through the second. A rate of 50 with 2 gives 25 both ways, but 25 with 2 would announce
  // 12 and store 13.
  int decimate;
  double perNative = 1;
};

const std::vector<ClinicSignal>& ClinicSignals() {
  static const std::vector<ClinicSignal> kSignals = {
      {"F4-M1", "AgAgCl electrode", "uV", "-3276.8", "3276.7", -32768, 32767, kF4, 0, 1},
      {"C3-M2", "AgAgCl electrode", "uV", "-3276.8", "3276.7", -32768, 32767, kC3, 0, 1},
      {"C4-M1", "AgAgCl electrode", "uV", "-3276.8", "3276.7", -32768, 32767, kC4, 0, 1},
      {"O1-M2", "AgAgCl electrode", "uV", "-3276.8", "3276.7", -32768, 32767, kO1, 0, 1},
      {"O2-M1", "AgAgCl electrode", "uV", "-3276.8", "3276.7", -32768, 32767, kO2, 0, 1},
      {"E1-M2", "AgAgCl electrode", "mV", "-3.2768", "3.2767", -32768, 32767, kLOC, 0, 1},
      {"E2-M2", "AgAgCl electrode", "mV", "-3.2768", "3.2767", -32768, 32767, kROC, 0, 1},
      {"Chin EMG", "AgAgCl electrode", "uV", "-1000", "1000", -10000, 10000, kChin, 0, 1},
      {"ECG", "AgAgCl electrode", "mV", "-5", "5", -5000, 5000, kECG, 0, 1},
      {"Flow", "Thermistor", "%", "-100", "100", -1000, 1000, kFlow, 0, 1},
      {"Nasal Pressure", "Pressure cannula", "%", "-50", "151", 0, 2010, kPressure, 500, 1},
      {"Thorax", "RIP belt", "%", "-3276.8", "3276.7", -32768, 32767, kThorax, 0, 1},
      {"Abdomen", "RIP belt", "%", "-3276.8", "3276.7", -32768, 32767, kAbdomen, 0, 1},
      {"SpO2", "Pulse oximeter", "%", "0", "100", 0, 1000, kSpO2, 0, 10},
      {"Pulse", "Pulse oximeter", "bpm", "0", "250", 0, 2500, kPulse, 0, 1},
      {"Position", "Position sensor", "", "0", "15", 0, 15, kPosition, 0, 10},
      {"Leg L", "AgAgCl electrode", "uV", "-1000", "1000", -10000, 10000, kLegL, 0, 1},
      {"Leg R", "AgAgCl electrode", "uV", "-1000", "1000", -10000, 10000, kLegR, 0, 1},
      {"Snore", "Microphone", "uV", "-3276.8", "3276.7", -32768, 32767, kSnore, 0, 1},
  };
  return kSignals;
}

// The native channel a signal is made from or stands in for.
int Native(int source) { return source == kF4 ? kC4 : source; }

// Another recorder's night: every signal over the whole 16-bit range.
const std::vector<ClinicSignal>& FullRangeSignals() {
  constexpr int32_t lo = -32768, hi = 32767;
  // The position row has physical limits equal to its digital ones, so one step is one code and
  // code 3 is stored as 3.
  static const std::vector<ClinicSignal> kSignals = {
      {"F4-M1", "AgAgCl electrode", "uV", "-3276.8", "3276.7", lo, hi, kF4, 0, 1},
      {"C3-M2", "AgAgCl electrode", "uV", "-3276.8", "3276.7", lo, hi, kC3, 0, 1},
      {"C4-M1", "AgAgCl electrode", "uV", "-3276.8", "3276.7", lo, hi, kC4, 0, 1},
      {"O1-M2", "AgAgCl electrode", "uV", "-3276.8", "3276.7", lo, hi, kO1, 0, 1},
      {"O2-M1", "AgAgCl electrode", "uV", "-3276.8", "3276.7", lo, hi, kO2, 0, 1},
      {"E1-M2", "AgAgCl electrode", "mV", "-3.2768", "3.2767", lo, hi, kLOC, 0, 1, 0.001},
      {"E2-M2", "AgAgCl electrode", "mV", "-3.2768", "3.2767", lo, hi, kROC, 0, 1, 0.001},
      {"Chin EMG", "AgAgCl electrode", "uV", "-500", "500", lo, hi, kChin, 0, 1},
      {"ECG", "AgAgCl electrode", "mV", "-5.000", "5.000", lo, hi, kECG, 0, 1, 0.001},
      {"Flow", "Thermistor", "%", "-100", "100", lo, hi, kFlow, 0, 2},
      {"Nasal Pressure", "Pressure cannula", "cmH2O", "-2.000", "2.000", lo, hi, kPressure, 0, 2, 0.005},
      {"Thorax", "RIP belt", "mV", "-2.000", "2.000", lo, hi, kThorax, 0, 2, 0.005},
      {"Abdomen", "RIP belt", "mV", "-2.000", "2.000", lo, hi, kAbdomen, 0, 2, 0.005},
      {"SpO2", "Pulse oximeter", "%", "0.0", "100.0", lo, hi, kSpO2, 0, 10},
      {"Pulse", "Pulse oximeter", "bpm", "0.0", "250.0", lo, hi, kPulse, 0, 10},
      {"Position", "Position sensor", "", "-32768", "32767", lo, hi, kPosition, 0, 10},
      {"Leg L", "AgAgCl electrode", "uV", "-500", "500", lo, hi, kLegL, 0, 1},
      {"Leg R", "AgAgCl electrode", "uV", "-500", "500", lo, hi, kLegR, 0, 1},
      {"Snore", "Microphone", "uV", "-3276.8", "3276.7", lo, hi, kSnore, 0, 1},
  };
  return kSignals;
}

// Position codes as the other recorder numbers them: 1 up, 2 right, 3 supine, 4 prone, 5 left.
int32_t RecorderPosition(int32_t native) {
  // Picks the entry of Positions() whose code lies nearest, the earlier one on a tie, and returns
  // its place counted from 1. The numbering therefore rests on the order of that table, and a
  // value between two codes still gets a valid number.
  const auto& p = Positions();
  int32_t best = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (std::abs(p[i].code - native) < std::abs(p[size_t(best)].code - native)) best = int32_t(i);
  return best + 1;
}

// The digital value of one native converter value in the full-range layout.
int32_t FullRangeValue(const ClinicSignal& s, int16_t native, const Channel& c) {
  double physical = double(EdfValue(native, c)) * c.calPhysical / c.calDigital * s.perNative;
  // A position is a code and not a measured quantity, so it replaces the calibrated value.
  if (s.source == kPosition) physical = RecorderPosition(native);
  // The limits are parsed from the very text that goes into the header, so the scaling here and a
  // reader's scaling back use the same numbers.
  const double low = std::strtod(s.physMin, nullptr), high = std::strtod(s.physMax, nullptr);
  // Linear map from physical to digital limits. A flow of 25 on -100..100 gives 125 * 65535 / 200
  // - 32768 = 8191.375, stored as 8191.
  const double d = std::round((physical - low) * (double(s.digMax) - s.digMin) / (high - low) + s.digMin);
  // Clamped while still a double, since converting an out-of-range double to an integer is
  // undefined; values beyond the limits stick at the end of the range.
  return int32_t(std::clamp(d, double(s.digMin), double(s.digMax)));
}

constexpr int kAnnotationSamples = 64;  // 128 bytes of TALs per one-second record

// EDF header fields have no separators and are found by offset, so text is cut or padded with
// spaces to exactly `width`; one field of another length would shift all that follow.
void Put(std::string& h, const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  h += f;
}

std::string Int(long long v) { return std::to_string(v); }

}  // namespace

// On an unknown name `layout` keeps its old value.
bool ParseClinicLayout(const std::string& name, ClinicLayout& layout) {
  if (name == "scaled") layout = ClinicLayout::kScaled;
  else if (name == "full-range") layout = ClinicLayout::kFullRange;
  else return false;
  return true;
}

// Night and channels are held by reference and must outlive this object. The events are copied and
// sorted by start because Append passes through them once; the stable sort keeps events with equal
// starts in the night's order.
ClinicNight::ClinicNight(const Night& night, const std::vector<Channel>& channels, ClinicLayout layout)
    : night_(night), channels_(channels), layout_(layout), events_(night.events()) {
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
}

// Writes the complete header at once. The number of records is taken from the night's planned
// length and is not corrected later, which is why Close checks the count.
bool ClinicNight::Open(const std::string& path) {
  path_ = path;
  temp_ = path + ".part";
  file_ = std::fopen(temp_.c_str(), "wb");
  if (!file_) return false;
  const bool full = layout_ == ClinicLayout::kFullRange;
  const auto& sig = full ? FullRangeSignals() : ClinicSignals();
  const size_t ns = sig.size() + 1;
  std::string h;
  Put(h, "0", 8);
  Put(h, full ? "PAT-0417 F 02-MAY-1951 Doe_Jane" : "CLINIC-0002 F 02-MAR-1968 Clinic_Sleeper", 80);
  Put(h, "Startdate 15-DEC-2026 PSG-0002 Night_technician Clinic_recorder", 80);
  Put(h, "15.12.26", 8);
  Put(h, "22.30.00", 8);
  // Header size in bytes: 256 for the file and 256 per signal. With 19 signals and the annotation
  // signal that is 256 * 21 = 5376.
  Put(h, Int(static_cast<long long>(256 * (ns + 1))), 8);
  Put(h, "EDF+C", 44);
  Put(h, Int(night_.seconds()), 8);
  Put(h, "1", 8);
  Put(h, Int(static_cast<long long>(ns)), 4);
  // EDF lists one field for all signals before the next field. The annotation signal comes last in
  // each group, as its bytes do in Append's records.
  auto each = [&](size_t width, auto field, const std::string& annotation) {
    for (const ClinicSignal& s : sig) Put(h, field(s), width);
    Put(h, annotation, width);
  };
  each(16, [](const ClinicSignal& s) { return std::string(s.label); }, "EDF Annotations");
  each(80, [](const ClinicSignal& s) { return std::string(s.transducer); }, "");
  each(8, [](const ClinicSignal& s) { return std::string(s.unit); }, "");
  each(8, [](const ClinicSignal& s) { return std::string(s.physMin); }, "-1");
  each(8, [](const ClinicSignal& s) { return std::string(s.physMax); }, "1");
  each(8, [](const ClinicSignal& s) { return Int(s.digMin); }, "-32768");
  each(8, [](const ClinicSignal& s) { return Int(s.digMax); }, "32767");
  each(80, [](const ClinicSignal& s) { return std::string(s.decimate > 1 ? "" : "HP:0.3Hz LP:35Hz"); }, "");
  each(8, [&](const ClinicSignal& s) { return Int(channels_[size_t(Native(s.source))].rate / s.decimate); },
       Int(kAnnotationSamples));
  each(32, [](const ClinicSignal&) { return std::string(); }, "");
  return std::fwrite(h.data(), 1, h.size(), file_) == h.size();
}

// `out` and the night's frontal lead both hold just the current pass, so this has to run after the
// Night::Next call that filled them and before the next one.
bool ClinicNight::Append(const std::vector<std::vector<int16_t>>& out, int count) {
  if (!file_) return false;
  const bool full = layout_ == ClinicLayout::kFullRange;
  const auto& sig = full ? FullRangeSignals() : ClinicSignals();
  const auto& events = events_;
  std::vector<uint8_t> record;
  // `sec` indexes into this pass, while second_ counts from the start of the night and lives on
  // between calls.
  for (int sec = 0; sec < count; ++sec, ++second_) {
    record.clear();
    for (const ClinicSignal& s : sig) {
      const int native = Native(s.source);
      const int32_t rate = channels_[size_t(native)].rate;
      // The frontal lead is taken only if it holds enough samples for the whole pass; otherwise
      // C4's samples are written under the F4 label.
      const bool frontal = s.source == kF4 && night_.Frontal().size() >= size_t(count) * size_t(rate);
      const std::vector<int16_t>& src = frontal ? night_.Frontal() : out[size_t(native)];
      for (int32_t k = 0; k < rate; k += s.decimate) {
        const int16_t value = src[size_t(sec) * size_t(rate) + size_t(k)];
        const Channel& ch = channels_[size_t(native)];
        const int32_t v = full ? FullRangeValue(s, value, ch)
                               : std::clamp<int32_t>(EdfValue(value, ch) + s.digitalShift, s.digMin, s.digMax);
        // EDF samples are 16-bit two's complement, low byte first: -2 becomes FE FF.
        record.push_back(uint8_t(v & 0xFF));
        record.push_back(uint8_t((v >> 8) & 0xFF));
      }
    }
    // The record's time-keeping annotation, then the events that start in this second
    // while they fit.
    std::string tal = "+" + Int(second_) + "\x14\x14";
    // Added on its own, because a zero byte inside a string literal would end the text there.
    tal.push_back('\0');
    // event_ moves on even when an event does not fit, so that event is left out and not carried
    // into a later record; a shorter one after it may still go in.
    for (; event_ < events.size() && events[event_].start < double(second_ + 1); ++event_) {
      const auto& e = events[event_];
      char onset[32];
      std::snprintf(onset, sizeof onset, "+%.1f", e.start);
      std::string text = e.detail.empty() ? e.kind : e.kind + " " + e.detail;
      std::string one = std::string(onset) + "\x14" + text + "\x14";
      one.push_back('\0');
      // In second 12 the time-keeping part takes 6 bytes, and an arousal at 12.3 without detail
      // adds 15, which makes 21 of 128.
      if (tal.size() + one.size() <= size_t(2 * kAnnotationSamples)) tal += one;
    }
    // Zero padding keeps the record at the size the header announces.
    tal.resize(size_t(2 * kAnnotationSamples), '\0');
    record.insert(record.end(), tal.begin(), tal.end());
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) return false;
  }
  return true;
}

bool ClinicNight::Close() {
  if (!file_) return false;
  // Buffered data may reach the disk only here, so a full disk can first show in this result.
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  // A failed Append leaves second_ short, so an incomplete night is discarded here and an existing
  // target stays as it was.
  if (!ok || second_ != night_.seconds()) {
    std::remove(temp_.c_str());
    return false;
  }
  // On Windows rename fails if the target exists, so the old file goes first, after the new one is
  // complete.
  std::remove(path_.c_str());
  return std::rename(temp_.c_str(), path_.c_str()) == 0;
}

// Covers an Open that failed after creating the file and a caller that left before Close: the
// temporary file does not stay behind.
ClinicNight::~ClinicNight() {
  if (file_) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

}  // namespace demonight

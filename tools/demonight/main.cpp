// demonight: writes a native recording of a synthetic night with its ground truth.
//
//   demonight [--seed N] [--seconds N | --hours H] [--variant NAME] [--ahi N] [--out PATH.DAT]
//             [--clinic PATH.EDF [--clinic-layout NAME]] [--verify]
//
// Beside PATH.DAT it writes PATH.stages.csv (epoch, start second, stage),
// PATH.events.csv (kind, start second, duration, detail), PATH.truth.HYP (the stages as a
// hypno data file, under a name the viewer never opens by itself) and PATH.EDF, the same
// night as EDF+ with its events as annotations ("kind detail"). With --verify it writes
// nothing and checks instead that PATH.DAT holds exactly the night of the seed (and of --clinic,
// which changes how a respiratory night breathes).
// PATH.indices.csv holds the night's indices by the published scoring rules. With --clinic it
// also writes the night as a clinic's recorder would (clinic.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clinic.h"
#include "libs/exchanger/edfplus_recording.h"
#include "night.h"
#include "sigstore.h"
#include "sleepchart.h"
#include "variants.h"

using namespace demonight;

namespace {

// One frame is one second of all channels. Write and Verify both size their buffers and their
// Night::Next calls by this, so a night of 100 seconds goes in passes of 60 and 40.
constexpr int kPass = 60;  // frames written per buffer pass

// Cuts the extension only if the last dot comes after the last slash: "runs.1/night.DAT" gives
// "runs.1/night", while "runs.1/night" stays whole.
std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

// The sensitivity stored with each channel (thousandths of its unit per millimetre), by signal
// type, as the viewer's factory set-up gives it: EEG 20 uV/mm, EOG and snore 30, EMG 40, ECG 400,
// the respiratory and pressure channels 30 %/mm, SpO2 1 %/mm, pulse 4 bpm/mm, position
// 4 steps/mm.
int32_t StoredSensitivity(int type) {
  switch (type) {
    case 4: return 20000;
    case 6: return 40000;
    case 5: case 8: case 10: case 12: case 20: return 30000;
    case 7: return 400000;
    case 11: return 1000;
    case 13: case 15: return 4000;
    // Signal types from 4 up that are not listed get 15 units per millimetre; types below 4, the
    // event channel's type 1 among them, get none.
    default: return type >= 4 ? 15000 : 0;
  }
}

// Takes only the night's plan, not its samples: one row per epoch with its start in seconds, and
// one row per event in the night's own order.
bool WriteTruth(const Night& night, const std::string& stem) {
  FILE* s = std::fopen((stem + ".stages.csv").c_str(), "w");
  FILE* e = std::fopen((stem + ".events.csv").c_str(), "w");
  if (!s || !e) return false;
  std::fprintf(s, "epoch,start,stage\n");
  for (size_t i = 0; i < night.stages().size(); ++i) std::fprintf(s, "%zu,%zu,%s\n", i, i * kEpoch, StageName(night.stages()[i]));
  std::fprintf(e, "kind,start,duration,detail\n");
  for (const Event& ev : night.events())
    std::fprintf(e, "%s,%.1f,%.1f,%s\n", ev.kind.c_str(), ev.start, ev.duration, ev.detail.c_str());
  bool ok = std::fclose(s) == 0;
  // fclose comes first in the expression so that the second file is closed even if closing the
  // first one failed. Closing flushes, so late write errors count as well.
  return std::fclose(e) == 0 && ok;
}

// The truth hypnogram, written by the viewer's own hypnogram library so that it reads back as
// any scored night does.
bool WriteTruthHypnogram(const Night& night, const std::string& path) {
  // Indexed by the night's stage value, so the order here has to follow the numbering that Night
  // uses: 0 is wake, 1 is REM, then the sleep stages from 2.
  static const int32_t kCodes[] = {HYPSTAGE_WAKE, HYPSTAGE_REM, HYPSTAGE_S1, HYPSTAGE_S2,
                                   HYPSTAGE_S3,   HYPSTAGE_S4,  HYPSTAGE_MT};
  HHYPINFO h = NSLEEPCHARTCreateInfo(nullptr, nullptr);
  if (!h) return false;
  const int32_t epochs = int32_t(night.stages().size());
  // A night without epochs turns `ok` false here, and then no stages are set and no file is saved,
  // but the handle is still deleted below.
  bool ok = epochs > 0 && NSLEEPCHARTCreateStageBuffer(h, epochs) == 1;
  // The call counts as successful when its result is greater than the epoch's index; the loop ends
  // at the first one that is not.
  for (int32_t e = 0; ok && e < epochs; ++e) ok = NSLEEPCHARTSetStageInfo(h, e, kCodes[night.stages()[size_t(e)]], 0, 0) > e;
  // The same start, 15 December 2026 at 22:30:00, is written out in EdfRecording, in Write and in
  // the clinic header. Change them together, or the files of one night no longer line up.
  const int32_t start[6] = {2026, 12, 15, 22, 30, 0};
  for (int i = 0; i < 6; ++i) NSLEEPCHARTSetInfo(h, HYPINFO_STARTTIME, i, start[i]);
  NSLEEPCHARTSetInfo(h, HYPINFO_EPOCHTIME, 0, kEpoch);
  NSLEEPCHARTSetInfo(h, HYPINFO_SCOREMODE, 0, 0);  // stages 1 to 4
  NSLEEPCHARTSetPatientText(h, 11, "DEMO-0001");
  NSLEEPCHARTSetPatientText(h, 13, "Demo");
  NSLEEPCHARTSetPatientText(h, 14, "Sleeper");
  NSLEEPCHARTSetInfo(h, HYPINFO_DATASTATE, 0, HYPDATA_NEW);
  ok = ok && NSLEEPCHARTSaveHypnoData(h, path.c_str()) == 1;
  NSLEEPCHARTDeleteInfo(h);
  return ok;
}

// The EDF+ copy of the night: every signal channel with a digital range that keeps the
// native calibration exactly (a whole multiple of its converter units), the events as
// annotations.
exchanger::Recording EdfRecording(const Night& night) {
  // Builds the description only: channels get their calibration and reserved space but no samples,
  // which AppendEdf adds pass by pass. The events are complete here already, since they come from
  // the night's plan.
  exchanger::Recording r;
  r.patient = "DEMO-0001 M 01-JAN-1970 Demo_Sleeper";
  r.year = 2026, r.month = 12, r.day = 15, r.hour = 22, r.minute = 30, r.second = 0;
  r.seconds = int32_t(night.seconds());
  for (const Channel& c : Channels()) {
    if (c.type == 1) continue;  // the event channel travels as annotations
    exchanger::RecordingChannel e;
    e.label = c.label;
    e.unit = c.unit;
    e.type = c.type;
    e.rate = c.rate;
    // The largest whole multiple of the calibration that fits 16 bits. With 200 steps for 50
    // units, k is 163, and the range becomes 32600 steps for 8150 units, again 4 steps per unit.
    // calDigital must lie in 1..32767, as a larger one would make k zero.
    const int32_t k = 32767 / c.calDigital;
    e.digitalHalfRange = k * c.calDigital;
    e.physicalHalfRange = k * c.calPhysical;
    // The copy keeps the whole night in memory until it is written at the end, so the full length
    // is reserved once and the vectors do not regrow during the passes.
    e.samples.reserve(size_t(c.rate) * size_t(night.seconds()));
    r.channels.push_back(std::move(e));
  }
  for (const Event& ev : night.events())
    r.events.push_back({ev.start, ev.detail.empty() ? ev.kind : ev.kind + " " + ev.detail});
  return r;
}

// Appends one pass of samples, kept inside each channel's digital range. EDF holds every
// signal with its physiological sign: the EEG of the native file, stored negative up, goes
// into the copy turned over (EdfValue), so that the system's EDF reader, which turns it back,
// hands out the native file's values.
void AppendEdf(exchanger::Recording& r, const std::vector<std::vector<int16_t>>& out) {
  const auto& ch = Channels();
  // `e` counts the copy's channels and `c` the native ones. They drift apart at an event channel,
  // so the skip below has to be the same test as in EdfRecording, or samples would land in the
  // wrong channel.
  size_t e = 0;
  for (size_t c = 0; c < ch.size(); ++c) {
    if (ch[c].type == 1) continue;
    exchanger::RecordingChannel& dst = r.channels[e++];
    const int32_t limit = dst.digitalHalfRange;
    // The range is symmetric and can be narrower than 16 bits: with a limit of 32600, a value of
    // 32700 is stored as 32600.
    for (int16_t v : out[c]) dst.samples.push_back(int16_t(std::clamp<int32_t>(EdfValue(v, ch[c]), -limit, limit)));
  }
}

// Generates the night once and feeds the same passes to the native file, the EDF+ copy and the
// optional clinic file, so the three agree. The files that need only the plan follow after the
// last pass. Returns true only if all requested files were written.
bool Write(const std::string& path, uint64_t seed, int64_t seconds, Variant variant, int ahi,
           const std::string& clinicPath, ClinicLayout clinicLayout) {
  // The last argument changes how some nights are generated, so the native file depends on it too;
  // Verify needs the same flag to arrive at the same samples.
  Night night(seed, seconds, variant, ahi, !clinicPath.empty());
  exchanger::Recording edf = EdfRecording(night);
  ClinicNight clinic(night, Channels(), clinicLayout);
  // Comes before the native file is created, so an unusable clinic path ends the run before
  // PATH.DAT is touched.
  if (!clinicPath.empty() && !clinic.Open(clinicPath)) return false;
  // Kept apart from `ok`: a failing clinic file does not stop the native recording, but it does
  // make the final result false.
  bool clinicOk = true;
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, kPass);
  if (!h) return false;
  SIGSTORESetInfo(h, BIOINFO_ACCEPTED, 1);
  SIGSTORESetInfo(h, BIOINFO_VERSION, 110);
  for (int item = 3; item <= 6; ++item) SIGSTORESetInfo(h, item, 0);
  PSGFILECreateBaseHeader(h);
  PSGFILEStartRecordWave(h);
  const auto& ch = Channels();
  const int n = int(ch.size());
  // Pairs of item number and value. Items 10 to 15 are the start date and time, and item 20 is the
  // length in base-rate samples. At the 48 h that main allows, 172800 seconds, that product fits
  // 32 bits for base rates up to 12427.
  const int32_t values[][2] = {{1, 1}, {2, n}, {3, 1}, {10, 2026}, {11, 12}, {12, 15}, {13, 22}, {14, 30}, {15, 0},
                               {20, int32_t(seconds * kBaseRate)}, {21, kBaseRate}, {22, 50}};
  for (const auto& v : values) PSGFILESetWaveInfo(h, 0, v[0], v[1]);
  // Exactly large enough: "Demo night " has 11 characters, the largest 64-bit seed has 20 digits,
  // and the terminator makes 32.
  char title[32];
  std::snprintf(title, sizeof title, "Demo night %llu", static_cast<unsigned long long>(seed));
  PSGFILESetWaveText(h, 0, 1, title);
  for (int c = 0; c < n; ++c) {
    // The channel argument counts from 0, while the channel number stored under item 2 counts from
    // 1.
    PSGFILESetFrameChInfo(h, 0, 2, c, c + 1);
    PSGFILESetFrameChInfo(h, 0, 3, c, ch[size_t(c)].type);
    PSGFILESetFrameChInfo(h, 0, 4, c, ch[size_t(c)].rate);
    PSGFILESetFrameChInfo(h, 0, 6, c, ch[size_t(c)].calPhysical);
    PSGFILESetFrameChInfo(h, 0, 7, c, ch[size_t(c)].calDigital);
    PSGFILESetFrameChInfo(h, 0, 11, c, ch[size_t(c)].lowCutMilliHz);
    PSGFILESetFrameChInfo(h, 0, 13, c, ch[size_t(c)].highCutHz);
    PSGFILESetFrameChInfo(h, 0, 14, c, StoredSensitivity(ch[size_t(c)].type));
    PSGFILESetFrameChText(h, 0, 1, c, ch[size_t(c)].label);
    PSGFILESetFrameChText(h, 0, 2, c, ch[size_t(c)].unit);
  }
  PSGFILECreateWaveInfo(h);
  PSGFILECreateFrameChInfo(h);
  struct Text {
    int id;
    const char* text;
  } texts[] = {{11, "DEMO-0001"}, {13, "Demo"},     {14, "Sleeper"}, {21, "M"},   {22, "1970.01.01"},
               {23, "56Y11M"},    {24, "1750"},     {25, "80000"},      {101, "Somnara Sleep Laboratory"},
               {106, "Night technician"},           {301, "Synthetic night for tests"}};
  // The length passed includes the terminating zero: "Demo" goes in with 5.
  for (const Text& t : texts) SIGSTORESetTextBuffer(h, nullptr, -1, int32_t(std::strlen(t.text)) + 1, t.id, t.text);
  // The number of texts comes from the array itself, so an added entry is counted without a change
  // here.
  PSGFILECreateTextInfo(h, nullptr, PSGBLK_TEXTINFO, int32_t(std::size(texts)));
  const auto& types = EventTypes();
  PSGFILECreateEventTable(h, 0, 1, int32_t(types.size()) + 10, 32);
  // Event table entries are numbered from 1, unlike the position labels below, which start at 0.
  for (size_t i = 0; i < types.size(); ++i) PSGFILESetEventTableInfo(h, 0, int32_t(i + 1), types[i].code, types[i].label);
  PSGFILECreateEventInfo(h);
  // The position channel's value labels.
  const int position = 14;
  // 14 is the position channel's place in the channel table counted from 0, the same as kPosition
  // in clinic.cpp. Moving channels in the table means changing both.
  const auto& positions = Positions();
  // The first call, with 2 as its item nowhere yet, gives the number of labels; the calls in the
  // loop then fill them in one by one.
  PSGFILESetNonLinearInfo(h, 0, 1, position, 0, int32_t(positions.size()), 0, nullptr);
  for (size_t i = 0; i < positions.size(); ++i)
    PSGFILESetNonLinearInfo(h, 0, 2, position, int32_t(i), positions[i].code, positions[i].cls, positions[i].label);
  PSGFILECreateNonLineaInfo(h, position);
  PSGFILECreateUserChInfo(h);
  if (PSGFILECreateFrameBuf(h, kPass) <= 0) return false;
  std::vector<std::vector<int16_t>> out;
  bool ok = true;
  // The last pass takes whatever remains, so any length works and not just multiples of kPass.
  for (int64_t done = 0; done < seconds && ok;) {
    const int count = int(std::min<int64_t>(kPass, seconds - done));
    // Next takes no position and continues where it stopped, so it is called once per pass and all
    // writers below use the same `out`.
    night.Next(count, out);
    AppendEdf(edf, out);
    // After the first failure Append is not called again, so the clinic file stays short and its
    // Close discards it.
    clinicOk = clinicOk && (clinicPath.empty() || clinic.Append(out, count));
    for (int c = 0; c < n; ++c) {
      // The last channel of the table is written as events and the others as waves, so the event
      // channel has to stay last.
      if (c == n - 1) PSGFILESetFramePointEvent(h, 0, count, c, 2, 1, out[size_t(c)].data());
      else PSGFILESetFramePointWaveEx(h, 1, 0, count, c, 2, out[size_t(c)].data());
    }
    // Fewer saved frames than asked for count as a failure and end the loop.
    ok = PSGFILESaveFrameWave(h, count) == count;
    done += count;
    PSGFILEUpdateWaveInfo(h, int32_t(done * kBaseRate));
    // Holds on every tenth pass because 60 divides 600. With a kPass of 70 it would first hold at
    // 4200 seconds.
    if (done % 600 == 0) SIGSTOREUpdateDirectory(h);
  }
  // Ending the recording is skipped after a failed pass, but the file is closed either way.
  ok = ok && PSGFILEEndRecordWave(h) > 0;
  SIGSTORECloseBioFile(h);
  ok = ok && WriteIndices(night, Stem(path) + ".indices.csv");
  // Close stands first so that it runs even when the native file has failed. If all seconds had
  // been appended by then, the clinic file is still put in place although Write returns false.
  if (!clinicPath.empty()) ok = clinic.Close() && clinicOk && ok;
  // The chain stops at the first failure, so later files are not written after an earlier one
  // failed. The EDF+ copy comes last and needs the samples of all passes.
  return ok && WriteTruth(night, Stem(path)) && WriteTruthHypnogram(night, Stem(path) + ".truth.HYP") &&
         exchanger::WriteEdfPlus((Stem(path) + ".EDF").c_str(), edf);
}

// Reads the file back through the frame exports and compares every sample.
bool Verify(const std::string& path, uint64_t seed, int64_t seconds, Variant variant, int ahi, bool clinic) {
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  // The comma expression prints the message and then returns false.
  if (!h) return std::fprintf(stderr, "cannot open %s\n", path.c_str()), false;
  const auto& ch = Channels();
  const int n = int(ch.size());
  bool ok = PSGFILEReadRecordInfo(h, 0) && PSGFILEReadChannelInfo(h, 0) && PSGFILEReadFrameInfo(h, 0);
  // Channel count and length are checked before any samples, since the loops below run over the
  // expected table and not over what the file says.
  ok = ok && PSGFILEGetWaveInfo(h, 0, 2) == n && PSGFILEGetWaveInfo(h, 0, 4) == seconds;
  for (int c = 0; ok && c < n; ++c) {
    char label[80];
    PSGFILEGetFrameChText(h, 0, 1, c, label);
    ok = std::strcmp(label, ch[size_t(c)].label) == 0 && PSGFILEGetFrameChInfo(h, 0, 4, c) == ch[size_t(c)].rate;
  }
  if (!ok) {
    std::fprintf(stderr, "%s: record or channel information differs\n", path.c_str());
    SIGSTORECloseBioFile(h);
    return false;
  }
  Night night(seed, seconds, variant, ahi, clinic);
  PSGFILECreateReadFrameBuf(h, 0, kPass);
  std::vector<std::vector<int16_t>> expect;
  // Has room for one full pass at the base rate, which is enough as long as no channel is sampled
  // faster than kBaseRate.
  std::vector<int16_t> got(size_t(kPass) * kBaseRate);
  for (int64_t done = 0; done < seconds && ok;) {
    const int count = int(std::min<int64_t>(kPass, seconds - done));
    night.Next(count, expect);
    // Reads from second `done`, which has to move in step with Night::Next: the generator keeps
    // its own position, and a skipped pass would shift all later comparisons.
    PSGFILEReadFrameWave(h, 0, int32_t(done));
    for (int c = 0; c < n && ok; ++c) {
      PSGFILEGetFrameWave(h, 0, c, got.data());
      // Only the samples of this pass are compared. In a final pass of 40 seconds at a rate of 200
      // that is 8000 samples, 16000 bytes, and the rest of the buffer is left out.
      const size_t samples = size_t(count) * size_t(ch[size_t(c)].rate);
      if (std::memcmp(got.data(), expect[size_t(c)].data(), samples * 2) != 0) {
        std::fprintf(stderr, "%s: channel %s differs in seconds %lld-%lld\n", path.c_str(), ch[size_t(c)].label,
                     static_cast<long long>(done), static_cast<long long>(done + count));
        // Ends both loops, so only the first differing channel is reported.
        ok = false;
      }
    }
    done += count;
  }
  SIGSTORECloseBioFile(h);
  return ok;
}

// Printed alone to stderr for an unknown option, and ahead of the long text to stdout for --help.
const char kUsage[] =
    "usage: demonight [--seed N] [--seconds N | --hours H] [--variant NAME] [--ahi N] [--out PATH.DAT]\n"
    "                 [--clinic PATH.EDF [--clinic-layout NAME]] [--verify]\n";

// Contains percent signs, so it has to be printed through "%s" and not used as the format itself.
// Defaults and limits are written out by hand here; a change to them in main needs a change in
// this text.
const char kHelp[] =
    "Writes a synthetic night of polysomnography, the same for the same options.\n"
    "\n"
    "  --seed N          the night's seed (default 1)\n"
    "  --seconds N       its length in seconds, 1 s to 48 h (default 8 h)\n"
    "  --hours H         its length in hours\n"
    "  --variant NAME    a night that looks like a real one instead of the default night:\n"
    "                      realistic   a healthy sleeper: 1/f background, spindles, K-complexes,\n"
    "                                  slow waves, waxing and waning alpha, REM sawtooth waves and\n"
    "                                  saccades, artefacts, arousals, a few breathing events\n"
    "                      fragmented  the same, broken by obstructive, central and mixed apnoeas,\n"
    "                                  hypopnoeas, desaturations, arousals, periodic limb movements\n"
    "                                  and position changes\n"
    "                    (--variant realistic|fragmented: any length)\n"
    "                    respiratory nights with a planned truth (breathing stops after a\n"
    "                    breath and comes back with a new one; SpO2 in tenths of a percent,\n"
    "                    level between the dips, the nadir 12-25 s after an event's end):\n"
    "                      known-answer  2 hours (no other length): 5 each of obstructive, central\n"
    "                                  and mixed apnoeas and of hypopnoeas with 4 % dips, 5 flow\n"
    "                                  reductions with 1.5 % dips and no arousal (not scored),\n"
    "                                  5 isolated desaturations, 15 respiratory arousals (after\n"
    "                                  the obstructive and mixed apnoeas and the hypopnoeas), two\n"
    "                                  series of 5 periodic limb movements, 4 isolated ones and\n"
    "                                  one position change; seconds 800-1100 are clean light\n"
    "                                  sleep for a physiological calibration\n"
    "                      cut-short   the known-answer night with a hypnogram of 203 epochs that\n"
    "                                  ends 18.5 minutes before the recording does\n"
    "                      apnea       a night of the AHI of --ahi, with flow reductions,\n"
    "                                  isolated dips, arousals, limb movements, position\n"
    "                                  changes and artefacts as the fragmented night has\n"
    "                      24h         24 hours from the evening (default length): the night, a\n"
    "                                  day awake with a nap, the evening; the AHI of --ahi\n"
    "  --ahi N           the AHI over total sleep time an apnea or 24h night is planned for,\n"
    "                    0 to 60 (default 30; the night's own indices file gives the AHI it got,\n"
    "                    within about 10 %); scored hypopnoeas there fall 4 % or more, so the\n"
    "                    3 % and the 4 % rule count the same; apnoeas last 14 s at least\n"
    "  --out PATH.DAT    the native recording (default demo-night.DAT); beside it PATH.EDF (EDF+),\n"
    "                    PATH.stages.csv (epoch,start,stage), PATH.truth.HYP (the same stages as a\n"
    "                    hypno data file), PATH.events.csv (kind,start,duration,detail) and\n"
    "                    PATH.indices.csv (AHI, ODI, PLMI, arousal index and sleep figures over\n"
    "                    total sleep time). Event kinds: obstructive, central, mixed, hypopnea,\n"
    "                    flow_reduction (not scored), desaturation (detail: the fall in percent;\n"
    "                    in the respiratory nights also \"nadir SECOND\"), arousal, leg_movement\n"
    "                    (detail: side, then isolated, periodic or respiratory), position,\n"
    "                    artefact. The respiratory nights' indices add ODI3, T90_min, T90_pct\n"
    "                    and calibration_start_s, calibration_seconds\n"
    "  --clinic PATH.EDF also write the night as a clinic's recorder does: clinic labels\n"
    "                    (\"E1-M2\", \"Chin EMG\", \"Leg L\"), decimal, millivolt and offset physical\n"
    "                    ranges, a 1-Hz SpO2 and position. A variant night written so is a\n"
    "                    clinic's sleeper: spindles of 5-15 uV (sigma envelope), K-complexes\n"
    "                    of 60-140 uV, frontal slow waves of 80-200 uV on its own F4 lead\n"
    "                    (1.2-1.6 times the central ones), sweat drift and 50- or 60-Hz hum\n"
    "                    on some epochs; its stages and scored events stay those of the seed\n"
    "                    (give --clinic with --verify to check such a night). A respiratory\n"
    "                    night breathes as a clinic's sensors show it (its native file too):\n"
    "                    the thermistor shows a hypopnoea's fall by less than the nasal\n"
    "                    pressure does, and the belts of a central apnoea keep the heart's beat\n"
    "                    (4-5 % of their breathing RMS); its leg movements are never within\n"
    "                    0.5 s of each other\n"
    "  --clinic-layout NAME  the clinic recorder's header layout:\n"
    "                      scaled      the native converter values under fitted limits (default)\n"
    "                      full-range  every signal over the whole 16-bit range: SpO2 0..100 %,\n"
    "                                  pulse 0..250 bpm at 1 Hz, position codes 1-5 as physical\n"
    "                                  values, thorax, abdomen (mV) and nasal pressure (cmH2O)\n"
    "                                  at 25 Hz, EMG -500..500 uV, an EDF+ patient field with\n"
    "                                  code, sex, birth date and name\n"
    "  --verify          write nothing; check that PATH.DAT holds exactly this night\n"
    "  --help            this text\n";

}  // namespace

// Reads the options, checks them against each other and then either verifies or writes. The exit
// code is 0 on success, 1 when writing or verifying failed and 2 for options that cannot be used.
int main(int argc, char** argv) {
  uint64_t seed = 1;
  int64_t seconds = 8 * 3600;
  std::string out = "demo-night.DAT", clinic;
  bool verify = false;
  Variant variant = Variant::kDefault;
  // -1 stands for not given, because 0 is an AHI one may ask for.
  int ahi = -1;
  ClinicLayout clinicLayout = ClinicLayout::kScaled;
  // Needed besides `seconds`, since an explicit 8 hours looks the same as the default, yet is
  // refused for a known-answer night and kept for a 24h one.
  bool lengthGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves `i` past it. At the end of the line it gives an empty
    // string, so a bare --seconds becomes 0 and is refused by the length check below.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seed") seed = std::strtoull(value(), nullptr, 10);
    else if (a == "--seconds") seconds = std::strtoll(value(), nullptr, 10), lengthGiven = true;
    else if (a == "--hours") seconds = int64_t(std::strtod(value(), nullptr) * 3600), lengthGiven = true;
    else if (a == "--ahi") {
      char* end = nullptr;
      const char* text = value();
      const long n = std::strtol(text, &end, 10);
      // Refuses text without digits and text with anything after them, such as "12x". The range is
      // checked on the long, before it is narrowed to int.
      if (end == text || *end || n < 0 || n > kMaxAhi) {
        std::fprintf(stderr, "demonight: the AHI must be a whole number from 0 to %d\n", kMaxAhi);
        return 2;
      }
      ahi = int(n);
    }
    else if (a == "--out") out = value();
    else if (a == "--clinic") clinic = value();
    else if (a == "--clinic-layout") {
      const std::string name = value();
      if (!ParseClinicLayout(name, clinicLayout)) {
        std::fprintf(stderr, "demonight: unknown clinic layout '%s' (scaled or full-range)\n", name.c_str());
        return 2;
      }
    }
    else if (a == "--verify") verify = true;
    else if (a == "--variant") {
      const std::string name = value();
      if (!ParseVariant(name, variant)) {
        std::fprintf(stderr, "demonight: unknown variant '%s' (realistic, fragmented, known-answer, cut-short, apnea or 24h)\n",
                     name.c_str());
        return 2;
      }
    } else if (a == "--help") {
      std::printf("%s\n%s", kUsage, kHelp);
      return 0;
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  // Combinations are checked only after all options are read, so their order on the command line
  // does not matter.
  const bool known = variant == Variant::kKnownAnswer || variant == Variant::kCutShort;
  // Giving the fixed length explicitly is accepted; only a different one is an error.
  if (known && lengthGiven && seconds != kKnownAnswerSeconds) {
    std::fprintf(stderr, "demonight: the known-answer night is %lld seconds long\n", static_cast<long long>(kKnownAnswerSeconds));
    return 2;
  }
  if (known) seconds = kKnownAnswerSeconds;
  // A length of one's own wins over the 24 hours.
  if (variant == Variant::kDay && !lengthGiven) seconds = 24 * 3600;
  if (ahi >= 0 && variant != Variant::kApnea && variant != Variant::kDay) {
    std::fprintf(stderr, "demonight: --ahi plans an apnea or 24h night\n");
    return 2;
  }
  // Also catches zero and negative lengths from unreadable numbers. The later 32-bit sample counts
  // rely on the upper limit.
  if (seconds < 1 || seconds > 48 * 3600) {
    std::fprintf(stderr, "demonight: the length must be 1 s to 48 h\n");
    return 2;
  }
  if (verify) {
    // Only whether a clinic path was given matters here; the path itself is not opened.
    if (!Verify(out, seed, seconds, variant, ahi, !clinic.empty())) return 1;
    std::printf("%s: every channel reads back as written\n", out.c_str());
    return 0;
  }
  if (!Write(out, seed, seconds, variant, ahi, clinic, clinicLayout)) {
    std::fprintf(stderr, "demonight: writing %s failed\n", out.c_str());
    return 1;
  }
  return 0;
}

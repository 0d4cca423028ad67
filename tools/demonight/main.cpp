// demonight: writes a native recording of a synthetic night with its ground truth.
//
//   demonight [--seed N] [--seconds N | --hours H] [--variant realistic|fragmented] [--out PATH.DAT] [--verify]
//
// Beside PATH.DAT it writes PATH.stages.csv (epoch, start second, stage),
// PATH.events.csv (kind, start second, duration, detail) and PATH.EDF, the same night as
// EDF+ with its events as annotations ("kind detail"). With --verify it writes nothing
// and checks instead that PATH.DAT holds exactly the night of the seed. PATH.indices.csv
// holds the night's indices by the published scoring rules.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/exchanger/edfplus_recording.h"
#include "night.h"
#include "variants.h"
#include "sigstore.h"

using namespace demonight;

namespace {

constexpr int kPass = 60;  // frames written per buffer pass

std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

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
  return std::fclose(e) == 0 && ok;
}

// The EDF+ copy of the night: every signal channel with a digital range that keeps the
// native calibration exactly (a whole multiple of its converter units), the events as
// annotations.
exchanger::Recording EdfRecording(const Night& night) {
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
    const int32_t k = 32767 / c.calDigital;
    e.digitalHalfRange = k * c.calDigital;
    e.physicalHalfRange = k * c.calPhysical;
    e.samples.reserve(size_t(c.rate) * size_t(night.seconds()));
    r.channels.push_back(std::move(e));
  }
  for (const Event& ev : night.events())
    r.events.push_back({ev.start, ev.detail.empty() ? ev.kind : ev.kind + " " + ev.detail});
  return r;
}

// Appends one pass of samples, kept inside each channel's digital range.
void AppendEdf(exchanger::Recording& r, const std::vector<std::vector<int16_t>>& out) {
  const auto& ch = Channels();
  size_t e = 0;
  for (size_t c = 0; c < ch.size(); ++c) {
    if (ch[c].type == 1) continue;
    exchanger::RecordingChannel& dst = r.channels[e++];
    const int32_t limit = dst.digitalHalfRange;
    for (int16_t v : out[c]) dst.samples.push_back(int16_t(std::clamp<int32_t>(v, -limit, limit)));
  }
}

bool Write(const std::string& path, uint64_t seed, int64_t seconds, Variant variant) {
  Night night(seed, seconds, variant);
  exchanger::Recording edf = EdfRecording(night);
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_CREATE, kPass);
  if (!h) return false;
  SIGSTORESetInfo(h, BIOINFO_ACCEPTED, 1);
  SIGSTORESetInfo(h, BIOINFO_VERSION, 110);
  for (int item = 3; item <= 6; ++item) SIGSTORESetInfo(h, item, 0);
  PSGFILECreateBaseHeader(h);
  PSGFILEStartRecordWave(h);
  const auto& ch = Channels();
  const int n = int(ch.size());
  const int32_t values[][2] = {{1, 1}, {2, n}, {3, 1}, {10, 2026}, {11, 12}, {12, 15}, {13, 22}, {14, 30}, {15, 0},
                               {20, int32_t(seconds * kBaseRate)}, {21, kBaseRate}, {22, 50}};
  for (const auto& v : values) PSGFILESetWaveInfo(h, 0, v[0], v[1]);
  char title[32];
  std::snprintf(title, sizeof title, "Demo night %llu", static_cast<unsigned long long>(seed));
  PSGFILESetWaveText(h, 0, 1, title);
  for (int c = 0; c < n; ++c) {
    PSGFILESetFrameChInfo(h, 0, 2, c, c + 1);
    PSGFILESetFrameChInfo(h, 0, 3, c, ch[size_t(c)].type);
    PSGFILESetFrameChInfo(h, 0, 4, c, ch[size_t(c)].rate);
    PSGFILESetFrameChInfo(h, 0, 6, c, ch[size_t(c)].calPhysical);
    PSGFILESetFrameChInfo(h, 0, 7, c, ch[size_t(c)].calDigital);
    PSGFILESetFrameChInfo(h, 0, 11, c, ch[size_t(c)].lowCutMilliHz);
    PSGFILESetFrameChInfo(h, 0, 13, c, ch[size_t(c)].highCutHz);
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
  for (const Text& t : texts) SIGSTORESetTextBuffer(h, nullptr, -1, int32_t(std::strlen(t.text)) + 1, t.id, t.text);
  PSGFILECreateTextInfo(h, nullptr, PSGBLK_TEXTINFO, int32_t(std::size(texts)));
  const auto& types = EventTypes();
  PSGFILECreateEventTable(h, 0, 1, int32_t(types.size()) + 10, 32);
  for (size_t i = 0; i < types.size(); ++i) PSGFILESetEventTableInfo(h, 0, int32_t(i + 1), types[i].code, types[i].label);
  PSGFILECreateEventInfo(h);
  // The position channel's value labels.
  const int position = 14;
  const auto& positions = Positions();
  PSGFILESetNonLinearInfo(h, 0, 1, position, 0, int32_t(positions.size()), 0, nullptr);
  for (size_t i = 0; i < positions.size(); ++i)
    PSGFILESetNonLinearInfo(h, 0, 2, position, int32_t(i), positions[i].code, positions[i].cls, positions[i].label);
  PSGFILECreateNonLineaInfo(h, position);
  PSGFILECreateUserChInfo(h);
  if (PSGFILECreateFrameBuf(h, kPass) <= 0) return false;
  std::vector<std::vector<int16_t>> out;
  bool ok = true;
  for (int64_t done = 0; done < seconds && ok;) {
    const int count = int(std::min<int64_t>(kPass, seconds - done));
    night.Next(count, out);
    AppendEdf(edf, out);
    for (int c = 0; c < n; ++c) {
      if (c == n - 1) PSGFILESetFramePointEvent(h, 0, count, c, 2, 1, out[size_t(c)].data());
      else PSGFILESetFramePointWaveEx(h, 1, 0, count, c, 2, out[size_t(c)].data());
    }
    ok = PSGFILESaveFrameWave(h, count) == count;
    done += count;
    PSGFILEUpdateWaveInfo(h, int32_t(done * kBaseRate));
    if (done % 600 == 0) SIGSTOREUpdateDirectory(h);
  }
  ok = ok && PSGFILEEndRecordWave(h) > 0;
  SIGSTORECloseBioFile(h);
  ok = ok && WriteIndices(night, Stem(path) + ".indices.csv");
  return ok && WriteTruth(night, Stem(path)) && exchanger::WriteEdfPlus((Stem(path) + ".EDF").c_str(), edf);
}

// Reads the file back through the frame exports and compares every sample.
bool Verify(const std::string& path, uint64_t seed, int64_t seconds, Variant variant) {
  HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), BIOFILE_READ, 1);
  if (!h) return std::fprintf(stderr, "cannot open %s\n", path.c_str()), false;
  const auto& ch = Channels();
  const int n = int(ch.size());
  bool ok = PSGFILEReadRecordInfo(h, 0) && PSGFILEReadChannelInfo(h, 0) && PSGFILEReadFrameInfo(h, 0);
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
  Night night(seed, seconds, variant);
  PSGFILECreateReadFrameBuf(h, 0, kPass);
  std::vector<std::vector<int16_t>> expect;
  std::vector<int16_t> got(size_t(kPass) * kBaseRate);
  for (int64_t done = 0; done < seconds && ok;) {
    const int count = int(std::min<int64_t>(kPass, seconds - done));
    night.Next(count, expect);
    PSGFILEReadFrameWave(h, 0, int32_t(done));
    for (int c = 0; c < n && ok; ++c) {
      PSGFILEGetFrameWave(h, 0, c, got.data());
      const size_t samples = size_t(count) * size_t(ch[size_t(c)].rate);
      if (std::memcmp(got.data(), expect[size_t(c)].data(), samples * 2) != 0) {
        std::fprintf(stderr, "%s: channel %s differs in seconds %lld-%lld\n", path.c_str(), ch[size_t(c)].label,
                     static_cast<long long>(done), static_cast<long long>(done + count));
        ok = false;
      }
    }
    done += count;
  }
  SIGSTORECloseBioFile(h);
  return ok;
}

const char kUsage[] =
    "usage: demonight [--seed N] [--seconds N | --hours H] [--variant realistic|fragmented] [--out PATH.DAT] [--verify]\n";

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
    "  --out PATH.DAT    the native recording (default demo-night.DAT); beside it PATH.EDF (EDF+),\n"
    "                    PATH.stages.csv (epoch,start,stage), PATH.events.csv\n"
    "                    (kind,start,duration,detail) and PATH.indices.csv\n"
    "                    (AHI, ODI, PLMI, arousal index and sleep figures over total sleep time)\n"
    "  --verify          write nothing; check that PATH.DAT holds exactly this night\n"
    "  --help            this text\n";

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  int64_t seconds = 8 * 3600;
  std::string out = "demo-night.DAT";
  bool verify = false;
  Variant variant = Variant::kDefault;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seed") seed = std::strtoull(value(), nullptr, 10);
    else if (a == "--seconds") seconds = std::strtoll(value(), nullptr, 10);
    else if (a == "--hours") seconds = int64_t(std::strtod(value(), nullptr) * 3600);
    else if (a == "--out") out = value();
    else if (a == "--verify") verify = true;
    else if (a == "--variant") {
      const std::string name = value();
      if (!ParseVariant(name, variant)) {
        std::fprintf(stderr, "demonight: unknown variant '%s' (realistic or fragmented)\n", name.c_str());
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
  if (seconds < 1 || seconds > 48 * 3600) {
    std::fprintf(stderr, "demonight: the length must be 1 s to 48 h\n");
    return 2;
  }
  if (verify) {
    if (!Verify(out, seed, seconds, variant)) return 1;
    std::printf("%s: every channel reads back as written\n", out.c_str());
    return 0;
  }
  if (!Write(out, seed, seconds, variant)) {
    std::fprintf(stderr, "demonight: writing %s failed\n", out.c_str());
    return 1;
  }
  return 0;
}

#include "batch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/somnara/settings.h"
#include "breathkit.h"
#include "libs/airscan_engine/calibration.h"
#include "libs/airscan_engine/conditions.h"
#include "libs/airscan_engine/detect.h"
#include "libs/airscan_engine/engine.h"
#include "libs/airscan_engine/realports.h"
#include "libs/airscan_engine/roles.h"
#include "pagefeed.h"
#include "platform/file.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "platform/inifile.h"
#include "platform/textfmt.h"
#include "plugins/airscan/window/feedchannel.h"
#include "plugins/airscan/trends/trendconds.h"
#include "sleepchart.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace airscan_batch {

namespace {

using namespace airscan;

// The factory settings beside the program (the installed layout) or in the source tree.
std::string FactoryFile(const char* name) {
#ifdef _WIN32
  char exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (n == 0 || n >= sizeof exe) return "";
  const char* last = plat::LastPathSeparator(exe);
  return std::string(exe, last ? size_t(last - exe) + 1 : 0) + "COND\\DEFAULT\\" + name;
#else
  const bool viewer = std::strcmp(name, "SOMNARA.INF") == 0 || std::strcmp(name, "SOMNARA.INI") == 0;
  const char* folder = viewer                                   ? AIRSCAN_BATCH_VIEWER_DIR
                       : std::strcmp(name, "RESPLOG.INI") == 0 ? AIRSCAN_BATCH_AIRSCAN_DIR
                                                               : AIRSCAN_BATCH_HYPNOGRAM_DIR;
  return std::string(folder) + name;
#endif
}

// The settings folder of a run: the folder of the conditions file given (empty: the factory
// one, whose SOMNARA.INI is the factory file itself).
std::string SettingsFolderOf(const BatchOptions& o) {
  if (o.conds.empty()) return "";
  const char* last = plat::LastPathSeparator(o.conds.c_str());
  return last ? o.conds.substr(0, size_t(last - o.conds.c_str()) + 1) : ".";
}

// The stamp of every score update: the hypnogram's start, so that the result files depend on
// the input only.
int64_t g_stamp = 0;
int64_t Stamp() { return g_stamp; }

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

}  // namespace

bool Asleep(int32_t stage) {
  const int32_t s = stage & 0xFFFF;
  return s == HYPSTAGE_REM || (s >= HYPSTAGE_S1 && s <= HYPSTAGE_S4) || s == HYPSTAGE_S1REM;
}

namespace {

std::string Stem(const std::string& path) {
  const char* last = plat::LastPathSeparator(path.c_str());
  std::string name = last ? std::string(last + 1) : path;
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Fixed(double v, int places) { return plat::fmt::Fixed(plat::fmt::Ties::ToEven, v, places); }

// The arousal detection's values of every fed second, for a look at why a second did or did not
// open an arousal: its stage, word (its shifts, the chin EMG rise, whether it was stable sleep)
// and score (the stable seconds before it), the band amplitudes it was held to its stage's
// stable sleep by (EEG1 and EEG2 averaged), the chin EMG beside its base and the heart rate.
std::string SecondTable(const RespEngineState& s) {
  std::string out = "second,stage,word,score,alpha,beta,theta,emg,emg_base,hr_before,hr_ahead,hr_rise\n";
  const size_t n = size_t(std::clamp<int64_t>(s.secondCursor, 0, int64_t(s.secondBlock.size())));
  for (size_t i = 0; i < n; ++i) {
    const RespSecondRecord& r = s.secondBlock[i];  // the record is packed: read by value
    auto both = [](float a, float b) { return (double(a) + double(b)) / 2; };
    out += std::to_string(i) + "," + std::to_string(r.stage) + "," + plat::fmt::Format(plat::fmt::Ties::ToEven, "0x%04x", {int(r.arousalWord)}) +
           "," + std::to_string(r.arousalScore) + "," + Fixed(both(r.fftAlpha[0], r.fftAlpha[1]), 2) + "," +
           Fixed(both(r.fftBeta[0], r.fftBeta[1]), 2) + "," + Fixed(both(r.fftTheta[0], r.fftTheta[1]), 2) + "," +
           Fixed(r.emgMean, 2) + "," + Fixed(double(r.arousalBases[EMG_BASE]), 2) + "," + std::to_string(r.hrBefore) + "," +
           std::to_string(r.hrAhead) + "," + std::to_string(r.hrRise) + "\n";
  }
  return out;
}

// A result table written whole beside the others (a failed write leaves no half file).
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok || !plat::ReplaceFileAtomically(part.c_str(), path.c_str())) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

bool IsFolder(const std::string& path) {
#ifdef _WIN32
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

bool Exists(const std::string& path) {
#ifdef _WIN32
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
#endif
}

bool MakeOneFolder(const std::string& path) {
#ifdef _WIN32
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
#else
  return ::mkdir(path.c_str(), 0777) == 0;
#endif
}

// The output folder, made with every missing folder above it (the separators are whole
// characters: a backslash or '/' on Windows, '/' natively). false with a one-line reason naming it.
bool MakeOutputFolder(const std::string& folder, std::string* error) {
  auto separator = [](char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
  };
  std::string path = folder;
  while (path.size() > 1 && separator(path.back()) && !(path.size() == 3 && path[1] == ':')) path.pop_back();
  if (IsFolder(path)) return true;
  if (Exists(path)) {
    *error = folder + ": the output folder cannot be created: a file of that name is in its place";
    return false;
  }
  for (size_t i = 0; i < path.size(); ++i) {
    if (plat::IsLeadByte932(static_cast<uint8_t>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (!separator(path[i]) || i == 0 || (i == 2 && path[1] == ':')) continue;
    const std::string above = path.substr(0, i);
    if (separator(above.back()) || IsFolder(above)) continue;
    if (Exists(above)) {
      *error = folder + ": the output folder cannot be created: " + above + " is a file, not a folder";
      return false;
    }
    MakeOneFolder(above);
  }
  MakeOneFolder(path);
  if (IsFolder(path)) return true;
  *error = folder + ": the output folder is missing and cannot be created";
  return false;
}

struct Owned {
  HRESPINFO info = nullptr;
  HHYPINFO hyp = nullptr;
  ~Owned() {
    if (info) BRKITDeleteInfo(info);
    if (hyp) NSLEEPCHARTDeleteInfo(hyp);
  }
};

}  // namespace

Figures FiguresOf(const std::vector<Found>& events, double tstHours) {
  Figures f;
  f.tstHours = tstHours;
  int32_t d3 = 0, d4 = 0, arousals = 0, plms = 0;
  for (const Found& e : events) {
    if (!e.asleep) continue;
    if (e.kind == "obstructive") ++f.obstructive;
    else if (e.kind == "central") ++f.central;
    else if (e.kind == "mixed") ++f.mixed;
    else if (e.kind == "hypopnea") ++f.hypopneas;
    else if (e.kind == "arousal") ++arousals;
    else if (e.kind == "leg_movement") plms += e.periodic;
    else if (e.kind == "desaturation") d3 += e.fall >= 3.0, d4 += e.fall >= 4.0;
  }
  auto per = [&](int32_t n) { return tstHours > 0 ? n / tstHours : 0.0; };
  f.ahi = per(f.obstructive + f.central + f.mixed + f.hypopneas);
  f.odi3 = per(d3), f.odi4 = per(d4), f.arousalIndex = per(arousals), f.plmi = per(plms);
  return f;
}

bool ParsePositions(const std::string& text, std::vector<PositionBand>* bands, std::string* error) {
  bands->clear();
  auto refuse = [&](const std::string& why) {
    *error = "--positions " + text + ": " + why;
    bands->clear();
    return false;
  };
  auto number = [](const std::string& t, int32_t low, int32_t high, int32_t* v) {
    size_t i = t.size() > 1 && t[0] == '-' ? 1 : 0;
    if (t.size() == i || t.size() - i > 5) return false;
    for (size_t k = i; k < t.size(); ++k)
      if (t[k] < '0' || t[k] > '9') return false;
    const long n = std::stol(t);
    if (n < low || n > high) return false;
    *v = int32_t(n);
    return true;
  };
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string band = text.substr(from, comma - from);
    const size_t a = band.find(':'), b = a == std::string::npos ? a : band.find(':', a + 1);
    PositionBand p;
    if (b == std::string::npos) return refuse("not CENTRE:WIDTH:LABEL bands separated by commas");
    if (!number(band.substr(0, a), -32767, 32767, &p.centre)) return refuse("a centre is not a whole number from -32767 to 32767");
    if (!number(band.substr(a + 1, b - a - 1), 0, 32767, &p.width)) return refuse("a width is not a whole number from 0 to 32767");
    p.label = band.substr(b + 1);
    if (p.label.size() > 19) return refuse("a label is longer than 19 bytes");
    if (bands->size() == 8) return refuse("more than 8 bands");
    bands->push_back(std::move(p));
    from = comma + 1;
  }
  return true;
}

bool RunBatch(const BatchOptions& o, BatchResult* result, std::string* error) {
  *result = BatchResult{};
  if (!o.conds.empty() && !plat::FileExists(o.conds.c_str())) {
    *error = o.conds + ": the analysis condition file is missing";
    return false;
  }
  if (o.calStart < 0 || o.calSeconds <= 0 || o.calSeconds > 3600) {
    *error = "--cal: the calibration range must start at 0 or later and last 1 to 3600 seconds";
    return false;
  }
  // The result files are named after the recording, in the folder given (its own separator
  // kept); their paths, as every path of the system, hold at most 259 bytes.
  const bool backslash = o.out.find('\\') != std::string::npos;
  const bool ended = !o.out.empty() && (o.out.back() == '/' || o.out.back() == '\\');
  const std::string base = o.out + (ended ? "" : backslash ? "\\" : "/") + Stem(o.recording);
  const std::string longest = base + (o.secondTable ? ".seconds.csv" : ".found.csv");
  if (o.out.size() > plat::kMaxPath) {
    *error = o.out + ": the output folder's path is longer than " + std::to_string(plat::kMaxPath) + " bytes";
    return false;
  }
  if (longest.size() > plat::kMaxPath) {
    *error = longest + ": the result file's path is longer than " + std::to_string(plat::kMaxPath) + " bytes";
    return false;
  }
  // The output folder, made before the night is read so that one that cannot be made is told
  // at once.
  if (!MakeOutputFolder(o.out, error)) return false;
  Owned own;
  // The hypnogram.
  own.hyp = NSLEEPCHARTCreateInfo(nullptr, FactoryFile("NHYPVIEW.INF").c_str());
  if (!own.hyp || !NSLEEPCHARTOpenHypnoData(own.hyp, o.hypnogram.c_str())) {
    *error = o.hypnogram + ": not a hypnogram that opens";
    return false;
  }
  NSLEEPCHARTCalculateSleepReport(own.hyp, 0);
  const int32_t epochs = NSLEEPCHARTGetInfo(own.hyp, HYPINFO_EPOCHCOUNT, 0);
  const int32_t epochTime = NSLEEPCHARTGetInfo(own.hyp, HYPINFO_EPOCHTIME, 0);
  if (epochs <= 0 || epochTime <= 0 || epochTime > 3600) {
    *error = o.hypnogram + ": a hypnogram without scored epochs";
    return false;
  }
  int32_t clock[6];
  for (int i = 0; i < 6; ++i) clock[i] = NSLEEPCHARTGetInfo(own.hyp, HYPINFO_STARTTIME, i);
  g_stamp = DaysFromCivil(clock[0], clock[1], clock[2]) * 86400 + clock[3] * 3600 + clock[4] * 60 + clock[5];
  plat::SetSecondsSource(Stamp);

  // The recording's pages as the viewer feeds them.
  // The settings folder is the one of the conditions file given, else the factory one; its
  // SOMNARA.INI (else the viewer's factory one) gives the mains frequency for a recording
  // that states none, as the viewer hands it to the recording control library.
  stagewise_run::FeedOptions feed;
  feed.baseFile = FactoryFile("SOMNARA.INF");
  feed.defaultMains = stagewise_run::ViewerDefaultMains(stagewise_run::ViewerIniOf(SettingsFolderOf(o), FactoryFile("SOMNARA.INI")));
  // The body-position levels for a recording that holds none: the command line's, else the
  // default table that the viewer's position setup stored in that SOMNARA.INI.
  std::vector<PositionBand> bands;
  const char* levelsFrom = "the command line";
  if (!o.positions.empty()) {
    if (!ParsePositions(o.positions, &bands, error)) return false;
  } else {
    levelsFrom = "the settings";
    auto viewer = std::make_unique<somnara::ViewerSettings>();
    const std::string ini = stagewise_run::ViewerIniOf(SettingsFolderOf(o), FactoryFile("SOMNARA.INI"));
    somnara::ReadPositionDefaults(viewer.get(), ini.c_str());
    if (somnara::PositionDefaultsHoldLevels(*viewer))
      for (int k = 0; k < viewer->posLevelN && k < somnara::kPosLevels; ++k)
        bands.push_back({viewer->posCenter[k], viewer->posWidth[k], viewer->posLabel[k]});
  }
  feed.defaultLevels.count = int32_t(bands.size());
  for (size_t k = 0; k < bands.size() && k < size_t(stagewise_run::kFeedLevels); ++k) {
    feed.defaultLevels.centre[k] = bands[k].centre;
    feed.defaultLevels.width[k] = bands[k].width;
    feed.defaultLevels.label[k] = bands[k].label;
  }
  stagewise_run::PageFeeder feeder;
  if (!feeder.Open(o.recording, feed, error)) return false;
  result->mains = feeder.MainsLine();
  std::vector<RespAnalyChannel> table;
  for (const auto& c : feeder.ChannelTable()) table.push_back(airscan_plug::FeedChannelOf(c));
  result->positionLevels = "positions: none";
  for (const auto& c : feeder.ChannelTable()) {
    if (c.levels == 0) continue;
    result->positionLevels = "positions: " + std::to_string(c.levels) + " levels on " + c.label + " (from " +
                             (feeder.RecordingHoldsLevels() ? "the recording" : levelsFrom) + ")";
    break;
  }

  // The plug-in's instance record: its engine state, and the trend condition with the
  // channels its traces are bound to.
  auto plug = std::make_unique<airscan_plug::RespAnalyInfo>();
  RespEngineState& s = plug->engine;
  if (!o.conds.empty()) ReadConditions(o.conds.c_str(), s);
  const std::string settings = o.conds.empty() ? FactoryFile("RESPLOG.INI") : o.conds;
  airscan_plug::TrendConditionRead(plug->trend, settings.c_str());
  plug->sao2TrendSmothSw = uint16_t(plat::IniGetInt("INITIAL", "SaO2TrendSmothSw", 1, settings.c_str()));
  plug->dsaSetupEnable = o.dsa ? 1 : 0;
  s.cond.respEventEnable = o.respiration, s.cond.arousalEventEnable = o.arousals, s.cond.legEventEnable = o.legs;
  s.cond.maxPhysiCalTime = o.calSeconds;
  s.pageTime = feed.pageSeconds;
  s.epochTime = epochTime;
  s.epochCount = epochs;
  s.sampleRate = feeder.SampleRate();
  s.totalPoints = feeder.TotalPoints();

  // The scoring record, with its [BASEINFO] from the conditions file (the factory values when
  // there is none) and the durations the plug-in hands it from [RESPAUTO].
  own.info = BRKITCreateInfo(nullptr, (o.conds.empty() ? FactoryFile("RESPLOG.INI") : o.conds).c_str());
  if (!own.info) {
    *error = "no scoring record could be made";
    return false;
  }
  HRESPINFO info = own.info;
  if (BRKITGetInfo(info, RESPINFO_DIVTIME, 0) <= 0) BRKITSetInfo(info, RESPINFO_DIVTIME, 0, 200);
  BRKITSetInfo(info, RESPINFO_APNEATIME, 0, s.cond.apneaDuration);
  BRKITSetInfo(info, RESPINFO_HYPOTIME, 0, s.cond.hypopneaDuration);
  BRKITSetInfo(info, RESPINFO_AROUSALTIME, 0, s.cond.arousalMinDur);
  BRKITSetInfo(info, RESPINFO_SAO2LIMITLEVEL, 0, s.cond.sao2LimitLevel);
  BRKITSetInfo(info, RESPINFO_SAO2SMOOTH, 0, plug->sao2TrendSmothSw);
  BRKITSetInfo(info, RESPINFO_EPOCHTIME, 0, epochTime);
  // The seconds of the scored epochs, as the plug-in hands them (they size the trend blocks).
  const int32_t scoredSeconds = int32_t(std::min<int64_t>(int64_t(epochs) * epochTime, kMaxSeconds));
  BRKITSetInfo(info, RESPINFO_RECORDSECONDS, 0, scoredSeconds);
  BRKITSetInfo(info, RESPINFO_SAMPLERATE, 0, s.sampleRate);
  for (int i = 0; i < 6; ++i) BRKITSetInfo(info, RESPINFO_STARTTIME, i, clock[i]);
  const int32_t recordEpochs = (feeder.TotalSeconds() + epochTime - 1) / epochTime;
  if (!BRKITCreateRespBuffer(info, std::max(epochs, recordEpochs))) {
    *error = o.recording + ": a recording too long for the scoring record";
    return false;
  }
  BRKITCreateRespIndexData(info, 0);
  BRKITCreateArousalIndexData(info, 0);
  BRKITCreatePLMsIndexData(info, 0);
  BRKITSetStageTrendHandle(info, own.hyp);
  BRKITSetOnsetTimeInfo(info, own.hyp);

  WaveSieveFilters filters;
  SpectraPlotSpectra spectra;
  BreathKitRecord resp(info);
  resp.SetHypnogram(own.hyp);
  SleepChartHypno hypno(own.hyp);
  ChannelTableHost host(s, table);
  EnginePorts ports{&filters, &spectra, &resp, &host, &hypno};
  s.channelCount = int32_t(std::min<size_t>(table.size(), kMaxChannels));
  for (size_t i = 0; i < table.size() && i < s.channels.size(); ++i) s.channels[i] = table[i];
  bool labelled = false;
  for (const auto& label : s.roleLabel) labelled = labelled || label[0];
  if (!labelled) RespAutoChannelSearch(s, ports);
  else RespEngineApplyCondition(s, ports);
  static const char* const kRoles[] = {"Flow", "Chest", "Abdomen", "EEG1", "EEG2", "EMG",
                                       "LegL", "LegR",  "SaO2",    "Position", "Snore", "ECG"};
  for (int32_t role = 0; role < ROLE_COUNT; ++role)
    if (const RespAnalyChannel* c = s.ChannelOf(role))
      result->roles += std::string(result->roles.empty() ? "" : ", ") + kRoles[role] + "=" + c->label;

  // The physiological calibration over its range, then the analysis of every page.
  Calibration cal(s, ports);
  s.runMode = RUN_CALIBRATION;
  cal.start();
  bool collected = false;
  feeder.FeedAll([&](const stagewise_run::FeedPage& p) {
    if (p.startSecond + p.seconds <= o.calStart) return true;
    for (const auto& c : p.channels) cal.feed(c.display, c.samples, c.count);
    collected = cal.pageDone();
    return !collected && p.startSecond + p.seconds < o.calStart + o.calSeconds;
  });
  cal.finish();
  cal.freePages();

  // The trend traces bound to the recording's channels and pushed into the record, as the
  // plug-in pushes them when the run starts; then the trend blocks for the scored night.
  airscan_plug::RespTrendAutoChannels(*plug);
  airscan_plug::RespTrendBindTraces(*plug, info, false);
  airscan_plug::RespTrendEngineTraces(*plug);
  Engine engine(s, ports);
  // The runner never analyses the night again: the leg slices go into the leg detection page by
  // page instead of being kept for the whole recording.
  s.keepSlices = false;
  s.runMode = RUN_ANALYSIS;
  engine.setup();
  engine.rolePages();
  BRKITCreateTrendBuffer(info, scoredSeconds);
  result->pages = feeder.FeedAll([&](const stagewise_run::FeedPage& p) {
    for (const auto& c : p.channels) engine.feed(c.display, c.samples, c.count);
    engine.pageDone();
    return true;
  });
  if (result->pages != feeder.PageCount()) {
    *error = o.recording + ": " + std::to_string(result->pages) + " of " + std::to_string(feeder.PageCount()) +
             " pages read";
    engine.release();
    return false;
  }
  engine.runEnd();
  s.runMode = RUN_IDLE;
  const std::string secondTable = o.secondTable ? SecondTable(s) : std::string();
  result->seconds = feeder.TotalSeconds();
  result->epochs = epochs;
  result->epochTime = epochTime;
  for (int32_t e = 0; e < epochs; ++e) result->stages.push_back(NSLEEPCHARTGetStageInfo(own.hyp, e) & 0xFFFF);

  // The figures over the hypnogram's sleep.
  const int64_t divMs = BRKITGetInfo(info, RESPINFO_DIVTIME, 0);
  auto asleepAt = [&](double second) {
    const int64_t e = int64_t(second) / epochTime;
    return e >= 0 && e < epochs && Asleep(NSLEEPCHARTGetStageInfo(own.hyp, int32_t(e)));
  };
  auto seconds = [&](int32_t points) { return double(int64_t(points) * divMs) / 1000.0; };
  auto add = [&](const char* kind, double start, double duration, double fall, bool periodic) {
    Found e;
    e.kind = kind, e.start = start, e.duration = duration, e.fall = fall, e.periodic = periodic;
    e.asleep = asleepAt(start);
    result->events.push_back(e);
  };
  for (int32_t i = 0, n = BRKITGetRespIndexCount(info); i < n; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    const int32_t word = BRKITGetRespIndexData(info, i, &start, &duration, &extra);
    result->positioned += ((word >> RESPPOS_SHIFT) & 0xF) != RESPPOS_NONE;
    const int32_t code = word & 0x0FFF;
    const char* kind = code == 0x201 ? "obstructive" : code == 0x202 ? "central" : code == 0x203 ? "mixed"
                       : (code & 0xF00) == 0x100 ? "hypopnea" : (code & 0xF00) == 0x200 ? "apnea" : nullptr;
    if (!kind) continue;
    add(kind, seconds(start), seconds(duration), 0, false);
  }
  for (int32_t i = 0, n = BRKITGetArousalIndexCount(info); i < n; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    if (!BRKITGetArousalIndexData(info, i, &start, &duration, &extra)) continue;
    add("arousal", seconds(start), seconds(duration), 0, false);
  }
  for (int32_t i = 0, n = BRKITGetPLMsIndexCount(info); i < n; ++i) {
    int32_t start = 0, duration = 0, extra = 0;
    if (!BRKITGetPLMsIndexData(info, i, &start, &duration, &extra)) continue;
    add("leg_movement", seconds(start), seconds(duration), 0, (extra & 0xFFFF) != 0);
  }
  for (int32_t i = 0, n = BRKITGetSaO2IndexCount(info); i < n; ++i) {
    int32_t recovery = 0, nadir = 0, high = 0, low = 0;
    if (BRKITGetSaO2Data(info, i, &recovery, &nadir, &high, &low) < 0) continue;
    add("desaturation", double(nadir), double(recovery - nadir), (high - low) / 100.0, false);
  }
  std::stable_sort(result->events.begin(), result->events.end(),
                   [](const Found& a, const Found& b) { return a.start < b.start; });
  const double tst = double(NSLEEPCHARTGetStageReport(own.hyp, 0, HYPREPORT_TST)) * epochTime / 3600.0;
  result->figures = FiguresOf(result->events, tst);
  // T90: the share of the sleep seconds whose lowest saturation was below 90 %.
  if (const RespAnalyChannel* c = s.ChannelOf(ROLE_SAO2); c && c->calVU != 0) {
    int64_t sleep = 0, below = 0;
    for (int32_t sec = 0; sec < std::min<int32_t>(s.secondCursor, int32_t(s.secondBlock.size())); ++sec) {
      if (!asleepAt(sec)) continue;
      ++sleep;
      const int64_t v = s.secondBlock[size_t(sec)].sao2Low;
      const int64_t hundredths = (v - c->offsetAD) * c->calEU * 100 / c->calVU + 100 * int64_t(c->offsetCal);
      below += hundredths < 9000;
    }
    result->figures.t90 = sleep ? 100.0 * double(below) / double(sleep) : 0.0;
  }

  // The result files, written whole beside each other in the output folder.
  result->rspPath = base + ".RSP";
  const std::string rtd = base + ".RTD";
  // The report figures, recalculated before the save as the plug-in does at a run's end (they
  // mark each respiration event with its stage).
  BRKITSetOnsetTimeInfo(info, own.hyp);
  if (!s.secondBlock.empty()) BRKITCalculateRespReportInfo(info, own.hyp, 0);
  BRKITCalculatePLMsReportInfo(info, own.hyp, s.cond.legMinInterval, s.cond.legMaxInterval);
  BRKITCalculateSaO2ReportInfo(info, own.hyp);
  BRKITSetInfo(info, RESPINFO_FILESTATE, 0, 1);
  const bool saved = BRKITSaveRespData(info, result->rspPath.c_str(), rtd.c_str()) == 1;
  engine.release();
  for (FilterHandle& f : s.roleFilter) {
    if (f) filters.Delete(f);
    f = nullptr;
  }
  plat::SetSecondsSource(nullptr);
  if (!saved) {
    *error = result->rspPath + ": the result files could not be written";
    return false;
  }
  if (plat::FileExists(rtd.c_str())) result->rtdPath = rtd;
  // The events found, in the truth's own table layout, for a look beside it.
  std::string found = "kind,start,duration,detail\n";
  for (const Found& e : result->events) {
    const std::string detail = e.kind == "desaturation" ? Fixed(e.fall, 1) : e.kind == "leg_movement" && e.periodic ? "periodic" : "";
    found += e.kind + "," + Fixed(e.start, 1) + "," + Fixed(e.duration, 1) + "," + detail + "\n";
  }
  if (WriteWhole(base + ".found.csv", found)) result->foundPath = base + ".found.csv";
  if (o.secondTable && WriteWhole(base + ".seconds.csv", secondTable)) result->secondsPath = base + ".seconds.csv";
  return true;
}

}  // namespace airscan_batch

#include "stager.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "platform/seams.h"
#include "plugins/stagewise/engine/condfile.h"
#include "plugins/stagewise/engine/epoch.h"
#include "plugins/stagewise/engine/facade.h"
#include "plugins/stagewise/engine/realbanks.h"
#include "plugins/stagewise/engine/settings.h"
#include "plugins/stagewise/engine/slots.h"
#include "plugins/stagewise/engine/stagecode.h"
#include "plugins/stagewise/engine/stageinfo.h"
#include "stages.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace stagewise_run {

namespace {

using namespace stagewise;

// The hypnogram the plug-in would be handed: 30-s epochs, no manual score to compare with
// (the runner measures agreement itself, against the truth it is given), the pre-stages kept.
class NightHypno final : public Hypno {
 public:
  int32_t epochs = 0;
  std::vector<int32_t> preStages;

  int32_t GetInfo(int32_t item, int32_t) override {
    if (item == HYPNO_EPOCHCOUNT) return epochs;
    if (item == HYPNO_EPOCHTIME) return kEpochSeconds;
    return 0;  // no channels stored with the hypnogram: the stager searches them by type
  }
  int32_t SetPreStageInfo(int32_t epoch, int32_t stage) override {
    if (epoch < 0 || epoch >= epochs) return 0;
    if (preStages.size() < size_t(epochs)) preStages.resize(size_t(epochs), HYPSTAGE_NONE);
    preStages[size_t(epoch)] = stage;
    return 1;
  }
  int32_t GetCmpStageInfo(int32_t epoch) override {
    return epoch >= 0 && size_t(epoch) < preStages.size() ? preStages[size_t(epoch)] << 16 : 0;
  }
  int32_t CalculateErrorScore(int32_t*, int32_t*) override { return 0; }
};

// The viewer's side of the end of a run: the re-analysis dialog is answered "re-analyse"
// with every proposal as the judgement made it, and the posted re-analysis is remembered.
class RunnerHost final : public RunHost {
 public:
  bool reAnalysis = false;
  uint32_t TickCount() override { return plat::TickCount(); }
  void Refresh(HWND) override {}
  void SendStatusText() override {}
  void PostInfoChanged() override {}
  int32_t ReAnalysisSetup() override { return 1; }
  void PostReAnalysis() override { reAnalysis = true; }
};

void Copy(char* to, const std::string& from, size_t size) {
  std::snprintf(to, size, "%s", from.c_str());
}

// The stage file's index for a pre-stage of the hypnogram: the stager's S1 by REM is an S1.
uint8_t FileStage(int32_t chartCode) {
  if (chartCode == HYPSTAGE_S1REM) return kS1;
  return chartCode >= HYPSTAGE_WAKE && chartCode <= HYPSTAGE_MT ? uint8_t(chartCode) : uint8_t(kUnscored);
}

// OPTM_PAGEWAVE and OPTM_PAGEDONE of one page: the pages of the channels that an analysis slot
// reads are kept, then the page start and the position.
void TakePage(AUTOSTAGEINFO& info, const FeedPage& p) {
  for (const FeedChannel& c : p.channels) {
    if (c.display < 0 || c.display >= kChannels) continue;
    bool used = false;
    for (const AUTOSTAGESLOT& s : info.slot) used = used || s.ChannelIndex == c.display;
    if (!used) continue;
    AUTOSTAGECHANNEL& ch = info.channel[c.display];
    const int32_t n = p.seconds * c.rate;
    if (n <= 0 || c.count < n || !c.samples) continue;
    if (ch.PageSamples != n || ch.Page.size() != size_t(n)) {
      ch.Page.assign(size_t(n), 0);
      ch.PageSamples = n;
    }
    std::copy(c.samples, c.samples + n, ch.Page.begin());
  }
  info.pageStart = int32_t(std::min<int64_t>(int64_t{p.startSecond} * info.sampleRate, INT32_MAX));
  info.currentPosition = p.startSecond;
  info.position = p.startSecond;
}

std::string SlotText(const AUTOSTAGEINFO& info) {
  static const char* const kRole[kRoleSlots] = {"EEG1", "EEG2", "Alpha1", "Alpha2", "EOG1", "EOG2", "EMG"};
  std::string text;
  for (int i = 0; i < kRoleSlots; ++i) {
    const AUTOSTAGESLOT& s = info.slot[i];
    text += std::string(i ? ", " : "") + kRole[i] + " " + (s.ChannelIndex >= 0 ? s.Label : "-");
  }
  return text;
}

}  // namespace

NightStager::NightStager() : info_(AllocAutoStageInfo(nullptr)) {
  if (info_) info_->language = 0;
}
NightStager::~NightStager() = default;

bool NightStager::Load(const std::string& folder, const std::string& conditions, std::string* error) {
  if (!info_) return *error = "no memory for the stager's record", false;
  if (!SetSettingsFolder(*info_, folder.c_str()))
    return *error = folder + ": the settings folder's path is too long", false;
  if (!plat::FileExists(info_->stagewiseIni))
    return *error = folder + ": no STAGEWISE.INI in the stager's settings folder", false;
  ReadStageSettings(*info_);
  if (!conditions.empty()) {
    // The stager reads its conditions as the settings folder's NHYPAUTO.INF: another file of
    // that name stands in for it, with its folder as the folder of the conditions.
    const char* last = plat::LastPathSeparator(conditions.c_str());
    const std::string name = last ? last + 1 : conditions;
    if (plat::CompareNoCase932(name.c_str(), "NHYPAUTO.INF") != 0)
      return *error = conditions + ": the analysis conditions must be a file named NHYPAUTO.INF", false;
    const std::string conditionFolder = last ? conditions.substr(0, size_t(last - conditions.c_str()) + 1) : ".";
    if (!SetSettingsFolder(*info_, conditionFolder.c_str()))
      return *error = conditions + ": the path is too long", false;
    info_->AutoCondExtend = 0;  // the file given, not a numbered set
  }
  char path[kPathSize];
  ConditionFilePath(*info_, path);
  if (!plat::FileExists(path)) return *error = std::string(path) + ": the analysis condition file is missing", false;
  ReadAnalysisCondition(*info_, kCondEverything);
  return true;
}

void NightStager::AddFilterRequests(FeedOptions* options) const {
  if (!info_) return;
  if (info_->AutoNotchSw)
    for (int32_t t : {SIGNAL_EEG, SIGNAL_EOG, SIGNAL_EMG}) options->notchTypes.push_back(t);
  if (info_->AutoEMGFilterSw) options->highCutLimitTypes.push_back(SIGNAL_EEG);
}

bool NightStager::Stage(const RecordingShape& shape, const PageSource& pages, StagedNight* out, std::string* error) {
  *out = StagedNight{};
  if (!info_) return *error = "no memory for the stager's record", false;
  AUTOSTAGEINFO& info = *info_;
  FreeEpochResults(info);
  if (shape.sampleRate <= 0 || shape.totalPoints <= 0 || shape.pages <= 0)
    return *error = "the recording has no sampling rate or no length", false;

  WaveSieveBank filters;
  SpectraPlotSpectrum spectrum;
  NightHypno hypno;
  RunnerHost host;
  AnalysisLibraries libs{&filters, &spectrum, &hypno, nullptr};

  // The opening: what the viewer answers the stager's requests with, then its own set-up.
  info.pageTime = kEpochSeconds;
  info.epochTime = kEpochSeconds;
  info.sampleRate = shape.sampleRate;
  info.totalPoints = shape.totalPoints;
  info.digitalFilterSw = shape.digitalFilters ? 1 : 0;
  info.recordOpen = 1;
  info.hypnogram = nullptr;
  const int32_t channels = int32_t(std::min<size_t>(shape.channels.size(), kChannels));
  info.channelCount = channels;
  for (int32_t i = 0; i < channels; ++i) {
    const FeedChannelInfo& c = shape.channels[size_t(i)];
    AUTOSTAGECHANNEL& ch = info.channel[i];
    plugsupport::CopyChannelValues<StageChannelFields, FeedChannelFields>(ch, c);
    Copy(ch.Label, c.label, sizeof ch.Label);
    Copy(ch.Unit, c.unit, sizeof ch.Unit);
  }
  info.epochCount = info.totalPoints / info.sampleRate / info.pageTime + 1;
  info.recordSeconds = info.epochTime * info.epochCount;
  hypno.epochs = info.epochCount;
  AutoSearchChannels(info, libs);
  ClearEpochParameters(info);
  ReadAnalysisCondition(info, PresetConditionMask(info.judge));
  SetDefaultJudgeLevels(info, info.judge.EasySetType);
  for (float& v : info.judge.NightSpectrum) v = 0;

  bool analysable = false;
  for (int i = 0; i < kRoleSlots; ++i) analysable = analysable || info.slot[i].ChannelIndex >= 0;
  if (!analysable) {
    DeleteSlotObjects(info, libs);
    return *error = "no EEG, EOG or EMG channel for the stager to analyse", false;
  }

  StageEngine engine(info, libs, host);
  if (easySetting_) {
    // The easy setting as a technician runs it on a recording of unknown amplitudes: the
    // measurement from the first epoch with the Middle EEG and EMG and the Big EOG presets,
    // then OK with the classes it suggests, whose presets the analysis runs with.
    ReadAnalysisCondition(info, kEasyMeasureMask);
    engine.Configure(info.judge.EasySetType);
    bool measuring = engine.BeginEasyMeasurement(0);
    if (measuring)
      pages([&](const FeedPage& p) {
        TakePage(info, p);
        engine.AnalysePage();
        return !engine.EasyMeasured();
      });
    if (measuring) out->easy = engine.EndEasyMeasurement();
    ApplyEasySetting(info);
  }
  // Analysis from the first epoch, and the retry that the judgement may ask for.
  engine.Configure(0);
  bool ok = engine.BeginRun(0);
  int32_t passes = 0;
  while (ok) {
    ++passes;
    const int32_t fed = pages([&](const FeedPage& p) {
      TakePage(info, p);
      engine.AnalysePage();
      return true;
    });
    if (fed != shape.pages) {
      *error = std::to_string(fed) + " of " + std::to_string(shape.pages) + " pages read";
      ok = false;
      break;
    }
    host.reAnalysis = false;
    engine.EndRun();
    if (!host.reAnalysis) break;
    ok = engine.BeginSecondPass();
    if (!ok) *error = "no memory for the second pass's epoch store";
  }
  if (ok) {
    out->passes = passes;
    out->judgedEpochs = std::min(info.epochNext, info.epochCount);
    out->status = info.status;
    out->slots = SlotText(info);
    out->stages.assign(size_t(shape.pages), kUnscored);
    for (size_t e = 0; e < out->stages.size() && e < hypno.preStages.size(); ++e)
      out->stages[e] = FileStage(hypno.preStages[e]);
  } else if (error->empty()) {
    *error = "no memory for the epoch store";
  }
  // The epoch store stays for a look at the judged night (the benchmark judges it again).
  DeleteSlotObjects(info, libs);
  return ok;
}

RecordingShape ShapeOf(const PageFeeder& feeder) {
  RecordingShape s;
  s.sampleRate = feeder.SampleRate();
  s.totalPoints = feeder.TotalPoints();
  s.pages = feeder.PageCount();
  s.digitalFilters = feeder.DisplayFilters();
  s.channels = feeder.ChannelTable();
  return s;
}

std::string ViewerFactorySettings() {
#ifdef _WIN32
  const std::string stager = FactorySettingsFolder();
  return stager.empty() ? stager : stager + "SOMNARA.INF";
#else
  return STAGEWISE_RUN_VIEWER_SETTINGS;
#endif
}

namespace {

std::string ViewerSettingsIni(const std::string& settingsFolder) {
#ifdef _WIN32
  const std::string factory = FactorySettingsFolder() + "SOMNARA.INI";
#else
  const std::string factory = STAGEWISE_RUN_VIEWER_INI;
#endif
  return ViewerIniOf(settingsFolder, factory);
}

}  // namespace

bool ViewerFiltersAtOpening(const std::string& settingsFolder) {
  const std::string ini = ViewerSettingsIni(settingsFolder);
  return int16_t(plat::IniGetInt("INITIAL", "InitFilterON", 0, ini.c_str())) != 0;
}

int32_t ViewerMainsSetting(const std::string& settingsFolder) {
  return ViewerDefaultMains(ViewerSettingsIni(settingsFolder));
}

std::string FactorySettingsFolder() {
#ifdef _WIN32
  char exe[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  if (n == 0 || n >= sizeof exe) return "";
  const char* last = plat::LastPathSeparator(exe);
  return std::string(exe, last ? size_t(last - exe) + 1 : 0) + "COND\\DEFAULT\\";
#else
  return STAGEWISE_RUN_FACTORY_DIR;
#endif
}

}  // namespace stagewise_run

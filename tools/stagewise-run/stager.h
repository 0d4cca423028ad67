// The automatic stager over a paged recording, as its plug-in runs it in the viewer: the
// settings and analysis conditions read from a settings folder (the factory one unless told
// otherwise), the channel table taken as the viewer sends it, one run over every page with
// each epoch analysed and stored, the night judged, and, when the night offers new levels,
// the second pass with every proposal applied. The result is what the plug-in leaves in the
// hypnogram: one pre-stage per epoch.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pagefeed.h"
#include "plugins/stagewise/engine/easysetting.h"

namespace stagewise {
struct AUTOSTAGEINFO;
}

namespace stagewise_run {

// Hands every page of the recording to `page` in order, as PageFeeder::FeedAll does; answers
// the pages handed out.
using PageSource = std::function<int32_t(const std::function<bool(const FeedPage&)>& page)>;

// What the stager asks of the viewer and learns from it when a recording opens.
struct RecordingShape {
  int32_t sampleRate = 0;
  int32_t totalPoints = 0;
  int32_t pages = 0;  // 30-s pages the viewer feeds
  bool digitalFilters = true;
  std::vector<FeedChannelInfo> channels;
};

struct StagedNight {
  std::vector<uint8_t> stages;  // one stage index (stages.h) per page of the recording
  int32_t passes = 0;           // 1, or 2 when the levels learned from the night were applied
  int32_t judgedEpochs = 0;
  std::string status;           // the run's status line (English)
  std::string slots;            // which channel each analysis role reads, for the report
  stagewise::EasyMeasurement easy{};  // the easy setting's measurement, when it was run
};

class NightStager {
 public:
  NightStager();
  ~NightStager();
  NightStager(const NightStager&) = delete;
  NightStager& operator=(const NightStager&) = delete;

  // The stager's settings ("STAGEWISE.INI") from the settings folder and its analysis
  // conditions from `conditions` (empty: the folder's "NHYPAUTO.INF"; else another file of that
  // name). A folder or a condition file that is missing is refused, with the reason in `error`.
  bool Load(const std::string& settingsFolder, const std::string& conditions, std::string* error);

  // The display-filter requests of the stager's settings for the page feed: the notch of
  // EEG, EOG and EMG channels, and the 60 Hz limit of the EEG high cut.
  void AddFilterRequests(FeedOptions* options) const;

  // With the easy setting on, each recording is first measured over the settings'
  // AutoSetupEpoch epochs and staged with the level presets the measurement suggests.
  void SetEasySetting(bool on) { easySetting_ = on; }

  // Stages a recording: the channel table and the pages (fed once per pass). False, with the
  // reason, when the recording gives the stager nothing to analyse.
  bool Stage(const RecordingShape& shape, const PageSource& pages, StagedNight* out, std::string* error);

  // The record after a run, with the judged night's epoch store.
  stagewise::AUTOSTAGEINFO& Record() { return *info_; }

 private:
  std::unique_ptr<stagewise::AUTOSTAGEINFO> info_;
  bool easySetting_ = false;
};

// The shape of an opened recording as the viewer would send it.
RecordingShape ShapeOf(const PageFeeder& feeder);

// The folder of the stager's factory settings as this program finds it: natively the source
// tree's, in the product the program folder's COND\DEFAULT.
std::string FactorySettingsFolder();
// The viewer's factory settings of the recording control library (its SOMNARA.INF: display
// filters, the filter switch), found the same way.
std::string ViewerFactorySettings();
// Whether the viewer turns its display filters on when it opens a recording (INITIAL
// InitFilterON, 0 when the key is missing, as the viewer reads it): from the SOMNARA.INI of
// the settings folder when it holds one, else from the viewer's factory SOMNARA.INI.
bool ViewerFiltersAtOpening(const std::string& settingsFolder);
// The viewer's mains frequency for a recording that states none (PLAYINFO DefaultHumFreq, 0
// when the key is missing), from the same SOMNARA.INI.
int32_t ViewerMainsSetting(const std::string& settingsFolder);

}  // namespace stagewise_run

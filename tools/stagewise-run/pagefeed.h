// A recording's pages as the viewer hands them to its plug-ins: opened through the recording
// control library (native and EDF/EDF+ files), 30-s pages from the first on, each display
// channel in the viewer's order (the recording's channels after its event channel, event and
// unused channels left out) with its samples through the recording's display filters.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/plugsupport/chanvalues.h"
#include "recordhub.h"

namespace stagewise_run {

// The viewer's factory channel limit (SOMNARA.INI MaxCh): a larger recording does not open there.
constexpr int32_t kViewerMaxChannels = 48;
// The bands of a position level table the viewer keeps and sends.
constexpr int32_t kFeedLevels = 8;

struct FeedOptions {
  // The recording control library's settings file (the viewer's COND\SOMNARA.INF: each signal
  // type's display filters, the filter choice); empty for the library's own defaults.
  std::string baseFile;
  int32_t pageSeconds = 30;
  // The viewer's "Enable Filter at File Open" (INITIAL InitFilterON): on, the display filter
  // switch is turned on at the opening and each channel's display low and high cut and notch
  // apply; off, the switch stays as the recording control library's settings file sets it.
  bool displayFilters = true;
  // Signal types whose display notch is switched on where the recording has no notch of its own
  // (needs a mains frequency), and types whose display high cut is held to 60 Hz.
  std::vector<int32_t> notchTypes;
  std::vector<int32_t> highCutLimitTypes;
  // The viewer's mains frequency for a recording that states none (PLAYINFO DefaultHumFreq,
  // RHINFO_DEFAULT_MAINS): 0 leaves it to the recording, and where the recording states none
  // either, to the signal (mainsline.h).
  int32_t defaultMains = 0;
  // A body-position level table for a recording that holds none (an EDF night): its first
  // position channel takes it, as the viewer gives such a channel its default table (POSCALINFO).
  struct Levels {
    int32_t count = 0;
    int32_t centre[kFeedLevels] = {}, width[kFeedLevels] = {};
    std::string label[kFeedLevels];
  } defaultLevels;
};

// Where the mains frequency of an opened recording came from.
enum class MainsSource { None, Recording, Settings, Signal };

struct FeedChannel {
  int32_t display = 0;  // the viewer's display channel number
  int32_t type = 0;     // signal type
  int32_t rate = 0;     // samples per second
  std::string label;
  const int16_t* samples = nullptr;  // valid during the callback only
  int32_t count = 0;                 // page seconds x rate
};

// One entry of the channel table the viewer sends its plug-ins when a recording opens: one per
// recording channel after the event channel, and as many as the recording has channels (with
// an event channel the last entry reads past the end and is all zeros, as in the viewer).
struct FeedChannelInfo {
  int32_t shown = 0, type = 0, rate = 0;
  int32_t calEU = 0, calVU = 0;
  int32_t offsetCal = 0, offsetAD = 0;  // 0 while a low cut takes the offset out
  int32_t sensitivity = 0;
  std::string label, unit;
  // The body-position level table, on the recording's first channel with value labels only
  // (as the viewer finds it at the opening; without one, on the first position channel when
  // the options give a default table): bands, each band's centre, width and label.
  int32_t levels = 0;
  int32_t levelCentre[kFeedLevels] = {}, levelWidth[kFeedLevels] = {};
  std::string levelLabel[kFeedLevels];
};
using FeedChannelFields = plugsupport::ChannelFields<
    &FeedChannelInfo::shown, &FeedChannelInfo::type,
    plugsupport::ScaleFields<&FeedChannelInfo::rate, &FeedChannelInfo::calEU, &FeedChannelInfo::calVU,
                             &FeedChannelInfo::offsetCal, &FeedChannelInfo::offsetAD, &FeedChannelInfo::sensitivity>>;

struct FeedPage {
  int32_t index = 0;        // 0 for the first page
  int32_t startSecond = 0;  // from the recording's start
  int32_t seconds = 0;      // page length
  std::vector<FeedChannel> channels;
};

// The viewer's SOMNARA.INI for a settings folder: the folder's own when it holds one, else
// (and for no folder) `factoryIni`.
std::string ViewerIniOf(const std::string& settingsFolder, const std::string& factoryIni);
// PLAYINFO DefaultHumFreq of a SOMNARA.INI, 0 when the key is missing, as the viewer reads it.
int32_t ViewerDefaultMains(const std::string& ini);

class PageFeeder {
 public:
  PageFeeder();
  ~PageFeeder();
  PageFeeder(const PageFeeder&) = delete;
  PageFeeder& operator=(const PageFeeder&) = delete;

  // Opens the recording read for paging; a refusal says why in `error`.
  bool Open(const std::string& path, const FeedOptions& options, std::string* error);
  void Close();

  int32_t TotalSeconds() const { return totalSeconds_; }
  int32_t PageCount() const;
  int32_t ReaderKind() const { return readerKind_; }  // 1 native, 2 EDF
  bool DisplayFilters() const;                          // the switch, as the viewer tells its plug-ins
  int32_t SampleRate() const;                           // the recording's point rate
  int32_t TotalPoints() const;                          // seconds x the point rate, as the viewer sends it
  std::vector<FeedChannelInfo> ChannelTable() const;
  // Whether a display channel of the recording holds its own value-label (level) table.
  bool RecordingHoldsLevels() const;
  HRECORDHUB Hub() const { return hub_; }
  // The mains frequency the display notch works at (0 none) and where it came from.
  int32_t Mains() const { return mains_; }
  MainsSource MainsFrom() const { return mainsFrom_; }
  // The run's summary line of it: "mains: 50 Hz (from the signal)", "mains: none".
  std::string MainsLine() const;

  // Every page in order; `page` answers false to stop early. Answers the pages handed out.
  int32_t FeedAll(const std::function<bool(const FeedPage&)>& page);

 private:
  // With neither the recording nor the settings giving a mains frequency: the line of the EEG
  // and EMG channels over a sample of the night, and the channels their recorder notched.

  HRECORDHUB hub_ = nullptr;
  FeedOptions options_;
  int32_t mains_ = 0;
  MainsSource mainsFrom_ = MainsSource::None;
  int32_t totalSeconds_ = 0, eventChannels_ = 0, displayChannels_ = 0, readerKind_ = 0;
};

}  // namespace stagewise_run

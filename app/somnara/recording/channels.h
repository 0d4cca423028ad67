// Channel set-up and page feed of the monitor: the viewer's display channels are copied from
// RECORDHUB, told to the monitor, and every page is fed to the monitor and the plug-ins.
#pragma once
#include <cstdint>

#include "app/somnara/settings.h"
#include "app/somnara/recording/view.h"
#include "libs/recordhub/viewersetup.h"

namespace somnara {

// Monitor messages and properties the viewer uses under numbers the monitor's header spells
// otherwise (or not at all).
constexpr int kBwpP51 = 51;          // 1 while a recording is open
constexpr int kBwpEventFile = 58;    // 1224 when the recording has an event file
constexpr int kBwpChTypeWord = 121;  // the display word of the channel's type
constexpr int kBwpGesture = 125;
constexpr uint32_t kBwmClearChValues = 1204;
constexpr int32_t kEventFileMessage = 1224;

struct SetupFlags {
  bool readerEdition;  // INITIAL Reader
  bool gestureHost;    // a plug-in marked gestures as available
};

// What the page build does with display channel of this type and shown flag.
enum class Feed : uint8_t { Skip, PluginsOnly, MonitorAndPlugins };
Feed FeedFor(int32_t type, int32_t shown);

// Epoch labels asked for one page (k = 0, 1, ... while k x L <= T + L), at most the monitor's 100.
int32_t EpochLabelCount(int32_t rate, int32_t epochSeconds, int32_t pageSeconds);

// Display channels of a recording of `channels` with `eventChannels` leading event channels,
// kept within one montage pattern.
int32_t DisplayChannelCount(int32_t channels, int32_t eventChannels);

// A technician's sensitivity of a signal type (thousandths of its unit per mm), 0 for types
// without one, and for an EDF channel by its unit (viewersetup.h, which the runners share);
// and that default for every display channel whose recording stores none. An EDF recording
// stores none at all (its reader guesses one from the physical range, which for a wide range
// draws a flat line): every channel of it takes its type's default.
using viewersetup::DefaultSensitivity;
void ApplyDefaultSensitivities(HRECORDHUB hub, const RecordingView& v);

// The converter value of physical zero, (sample - VU offset) x EU / VU + EU offset = 0, rounded:
// the value the monitor draws on a strip's centre line.
int32_t ConverterValueOfZero(const ViewChannel& c);
// The converter value of any physical value, the same way.
int32_t ConverterValueOf(const ViewChannel& c, int32_t physical);
// The physical value on a DC channel's centre line (SpO2 75 %, pulse 90 bpm, position code 6),
// false for other channels and for SpO2 or pulse in units other than theirs.
bool DcCentre(int32_t type, const char* unit, int32_t* centre);

// One display channel's record from RECORDHUB channel c.
void FillViewChannel(HRECORDHUB hub, int32_t c, ViewChannel* out);

void MonitorSetupChannels(MonitorPort& m, HRECORDHUB hub, RecordingView& v, const ViewerSettings& s,
                          const SetupFlags& flags);
// Answers RECORDHUB's re-read answer (the caller starts the page request when it is non-zero).
int32_t MonitorUpdateChannels(MonitorPort& m, HRECORDHUB hub, RecordingView& v, const ViewerSettings& s);
void MonitorSetEventItems(MonitorPort& m, HRECORDHUB hub);
// Feeds the page RECORDHUB holds; answers its start in seconds, -1 without a recording.
int32_t PageRefresh(MonitorPort& m, FeedPort& feed, HRECORDHUB hub, RecordingView& v);

// The per-type display filter operations of the plug-in requests.
void TypeDisplayNotchOn(HRECORDHUB hub, const RecordingView& v, int32_t type);
void TypeHighCutLimit(HRECORDHUB hub, const RecordingView& v, int32_t type);
void TypeLowCutRaise(HRECORDHUB hub, const RecordingView& v, int32_t type);
void TypeHighCutOff(HRECORDHUB hub, const RecordingView& v, int32_t type);
void TypeFilterOff(HRECORDHUB hub, const RecordingView& v, int32_t type);
void TypeAutoBaseApply(MonitorPort& m, HRECORDHUB hub, const RecordingView& v, ViewerSettings& s, int32_t type);

}  // namespace somnara

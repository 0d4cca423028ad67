// The channel table the viewer sends the plug-in when a recording opens, taken from the page
// feeder's table of the recording (for the runner and the tests that open a night on their own).
#pragma once
#include "libs/airscan_engine/records.h"
#include "pagefeed.h"

namespace airscan_plug {

airscan::RespAnalyChannel FeedChannelOf(const stagewise_run::FeedChannelInfo& f);

}  // namespace airscan_plug

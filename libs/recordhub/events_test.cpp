// The event-type table, manual events and the rebuild of the event list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "events.h"
#include "hubtest.h"

using namespace recordhub;
using namespace recordhub::test;

namespace {

// Runs the event functions against in-memory fakes of the reader, the event list, the dialogs and
// the notifications. OpenWithEvents sets up the common recording; tests then adjust the fakes'
// globals, call the exported functions and compare list items, channel samples and posted codes.
// Times are in points at 200 per second and the channel runs at 100 Hz, so a time is twice its
// sample index.
constexpr uint32_t kNotify = 0x8123;

class Events : public HubTest {
 protected:
  // 200 points per second, 1-second frames, the event channel at 100 Hz in file channel 1 of
  // section 1 (the section with most frames is the one read and written).
  void OpenWithEvents(int seconds, int32_t fileState = 2) {
    // A short section comes first, so code that simply took section 0 would write to the wrong
    // place and fail the checks on section 1.
    fake::NativeSection small = RecordingSection(1, 5);
    small.channels = {SignalChannel(4, 200, 5, 1), EventChannel(100, 5)};
    fake::NativeSection s = RecordingSection(1, seconds);
    s.channels = {SignalChannel(4, 200, seconds, 1), EventChannel(100, seconds)};
    // Two codes have bit 0x1000 and two do not; 0x2000 shows that being larger than 0x1000 is not
    // enough to be selectable.
    s.eventTypes = {{0x1088, "Arousal"}, {0x0010, "Lights off"}, {0x1001, "Snore"}, {0x2000, "Other"}};
    fake::g_native.sections = {small, s};
    fake::g_events.exists = true;
    fake::g_events.loadResult = 0;
    // The default of 2 is the lowest state that enables manual events; 1 leaves them disabled.
    fake::g_events.fileState = fileState;
    OpenNative();
    RECORDHUBSetMsgWnd(h, reinterpret_cast<HWND>(0x42), kNotify);
  }
  // Indexed across frames: each 1-second frame holds 100 samples, so frame 10, sample 0 is element
  // 1000.
  std::vector<int16_t>& EventSamples() { return fake::g_native.sections[1].channels[1].samples; }
  std::vector<uint16_t> Posted() {
    std::vector<uint16_t> codes;
    // The notification code travels in the high word of wParam.
    for (const auto& p : fake::g_posted) codes.push_back(static_cast<uint16_t>(p.wParam >> 16));
    return codes;
  }
};

TEST_F(Events, EventTypeTable) {
  OpenWithEvents(30);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_TYPE_COUNT, 0), 4);
  int32_t code = -1;
  char label[128];
  EXPECT_EQ(RECORDHUBGetEventInfo(h, 2, &code, label), 1);
  EXPECT_EQ(code, 0x1001);
  EXPECT_STREQ(label, "Snore");
  // Index 4 is one past the four entries; the outputs must be cleared, not left at the previous
  // answer.
  EXPECT_EQ(RECORDHUBGetEventInfo(h, 4, &code, label), 0);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(label, "");
  EXPECT_EQ(RECORDHUBFindEventInfo(h, 0x51088, label), 0x1088);  // low 16 bits compared
  EXPECT_STREQ(label, "Arousal");
  EXPECT_EQ(RECORDHUBFindEventInfo(h, 0x1234, label), 0);
  EXPECT_STREQ(label, "");
  EXPECT_EQ(RECORDHUBUpdateEventTableInfo(h, 1), 1);
  ASSERT_EQ(fake::g_native.tableWrites.size(), 4u);
  // The last of four entries is written as number 4, since the file's table counts from 1.
  EXPECT_EQ(fake::g_native.tableWrites[3], std::to_string(4) + " " + std::to_string(0x2000) + " Other");
  // There are only sections 0 and 1, so 2 is refused.
  EXPECT_EQ(RECORDHUBUpdateEventTableInfo(h, 2), 0);
}

TEST_F(Events, ManualEventLandsInItsFrameAndSample) {
  OpenWithEvents(30);
  I().language = 0;
  // Point 2000 at 200 points per frame is frame 10, sample 0.
  EXPECT_EQ(RECORDHUBAddManualEvent(h, 0x1088, 2000), 0);
  ASSERT_EQ(fake::g_native.eventWrites.size(), 1u);
  const auto& w = fake::g_native.eventWrites[0];
  EXPECT_EQ(w.section, 1);  // the section that is open
  EXPECT_EQ(w.channel, 1);
  EXPECT_EQ(w.frame, 10);
  EXPECT_EQ(w.sample, 0);
  EXPECT_EQ(uint16_t(EventSamples()[1000]), 0x1088);
  ASSERT_EQ(fake::g_events.items.size(), 1u);
  EXPECT_EQ(fake::g_events.items[0].text, "Arousal");
  EXPECT_EQ(fake::g_events.items[0].type, kManualEvent);
  ASSERT_EQ(fake::g_events.saves.size(), 1u);
  EXPECT_EQ(Posted(), std::vector<uint16_t>{RHN_EVENT_ADDED});
  // 2010 lies 10 points from the event, inside the tolerance of 20; 2100 is 100 points away.
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 2010, 20), 0);
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 2100, 20), -1);

  // A point past the recorded frames is refused; nothing is inserted.
  EXPECT_EQ(RECORDHUBAddManualEvent(h, 0x1088, 30 * 200), 0);
  EXPECT_EQ(fake::g_events.items.size(), 1u);

  // Delete asks through dialog 532 in English, 531 otherwise; Cancel keeps the event.
  fake::g_dialogs.confirmResult = 2;
  RECORDHUBDeleteManualEvent(h, 0);
  EXPECT_EQ(fake::g_events.items.size(), 1u);
  I().language = 1;
  fake::g_dialogs.confirmResult = 1;
  RECORDHUBDeleteManualEvent(h, 0);
  EXPECT_EQ(fake::g_dialogs.confirmIds, (std::vector<int32_t>{532, 531}));
  EXPECT_TRUE(fake::g_events.items.empty());
  // The deletion blanks the sample in the recording as well as removing the list item.
  EXPECT_EQ(EventSamples()[1000], 0);
  EXPECT_EQ(Posted(), (std::vector<uint16_t>{RHN_EVENT_ADDED, RHN_EVENT_DELETED}));
}

TEST_F(Events, AddingBeforeOthersRewritesLaterCodesAndRenumbers) {
  OpenWithEvents(30);
  RECORDHUBAddManualEvent(h, 0x1088, 4000);
  // Put straight into the fake list with number 5, although it sits at index 1 and moves to 2 with
  // the next insert.
  fake::g_events.items.push_back({kManualEvent, static_cast<int16_t>(0xE005), 5000, "numbered"});
  // Drops the write of the first add, so the count below covers only the second one.
  fake::g_native.eventWrites.clear();
  RECORDHUBAddManualEvent(h, 0x1001, 1000);
  ASSERT_EQ(fake::g_events.items.size(), 3u);
  EXPECT_EQ(uint16_t(fake::g_events.items[2].code), uint16_t(2 - 8192));  // 0xE002
  // The new event goes in at index 0, so all three items are written, at points 1000, 4000 and
  // 5000: frames 5, 20 and 25.
  ASSERT_EQ(fake::g_native.eventWrites.size(), 3u);
  EXPECT_EQ(fake::g_native.eventWrites[0].frame, 5);
  EXPECT_EQ(fake::g_native.eventWrites[1].frame, 20);
  EXPECT_EQ(uint16_t(fake::g_native.eventWrites[2].code), 0xE002);
  EXPECT_EQ(fake::g_native.eventWrites[2].frame, 25);
}

TEST_F(Events, DialogChoicesAndCancels) {
  OpenWithEvents(30);
  fake::g_dialogs.selectResult = 2;
  RECORDHUBAddManualEvent(h, 0, 400);
  EXPECT_TRUE(fake::g_events.items.empty());
  fake::g_dialogs.selectResult = 1;
  // The dialog answers OK but with code 0, which must add nothing, just like Cancel.
  fake::g_dialogs.selectCode = 0;  // ADD without a selection
  RECORDHUBAddManualEvent(h, 0, 400);
  EXPECT_TRUE(fake::g_events.items.empty());
  fake::g_dialogs.selectCode = 0x1001;
  fake::g_dialogs.selectLabel = "Snore";
  RECORDHUBAddManualEvent(h, 0, 400);
  ASSERT_EQ(fake::g_events.items.size(), 1u);
  EXPECT_EQ(fake::g_events.items[0].code, 0x1001);

  fake::g_dialogs.selectCode = 0x1088;
  fake::g_dialogs.selectLabel = "Arousal";
  RECORDHUBChangeManualEvent(h, 0, 0);
  EXPECT_EQ(fake::g_events.items[0].code, 0x1088);
  EXPECT_EQ(fake::g_events.items[0].text, "Arousal");
  // The change keeps the time of 400 points: frame 2, sample 0, which is element 200.
  EXPECT_EQ(uint16_t(EventSamples()[200]), 0x1088);
  // The three adds ask with false and the change with true, including the adds that came to
  // nothing.
  EXPECT_EQ(fake::g_dialogs.selectKinds, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(Posted(), (std::vector<uint16_t>{RHN_EVENT_ADDED, RHN_EVENT_CHANGED}));

  // The selection lists the types with bit 0x1000 only, in table order.
  const auto listed = SelectableEventTypes(I());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].first, 0x1088);
  EXPECT_EQ(listed[1].second, "Snore");
}

TEST_F(Events, DisabledWithoutAWritableEventFileOrForEdf) {
  // State 1 is not above 1, so the search answers -2 and the add writes nothing to the channel.
  OpenWithEvents(30, 1);
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 0, 10), -2);
  RECORDHUBAddManualEvent(h, 0x1088, 2000);
  EXPECT_TRUE(fake::g_native.eventWrites.empty());

  fake::g_edf.signals = {fake::EdfSignal{}};
  fake::g_edf.records = 10;
  fake::g_edf.totalSamples = 2000;
  const std::string edf = Here("rh_events.edf");
  {
    plat::File f;
    ASSERT_TRUE(f.Open(edf.c_str(), plat::OpenMode::Create));
    // One byte is enough, because the signals come from the fake EDF reader set up above.
    ASSERT_TRUE(f.Write("x", 1));
  }
  RECORDHUBGetVersion();
  ASSERT_EQ(RECORDHUBOpenPSGFile(h, edf.c_str()), 1);
  // The rebuild needs the native reader, so it answers 0 before any dialog runs.
  EXPECT_EQ(RECORDHUBMakeEventLogFile(h), 0);
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 0, 10), -2);
}

TEST_F(Events, RebuildReadsTheEventChannelMinuteByMinute) {
  OpenWithEvents(95);
  EventSamples()[50] = 0x1088;        // 0.5 s
  // Sample 10 of the second window, which checks that the window's start is added to the time: 20
  // + 12000 = 12020.
  EventSamples()[6000 + 10] = 0x0010; // 60.1 s
  EventSamples()[7000] = 0x1234;      // no such type
  // Index-carrying codes are not event types, so this one must not come back as an item.
  EventSamples()[8000] = static_cast<int16_t>(0xE001);
  // A leftover item that the rebuild has to clear; otherwise three items would be counted below.
  fake::g_events.items.push_back({kManualEvent, 1, 1, "old"});
  EXPECT_EQ(RECORDHUBMakeEventLogFile(h), 1);
  EXPECT_EQ(fake::g_dialogs.progress, (std::vector<std::string>{"1 min", "2 min"}));
  ASSERT_EQ(fake::g_events.items.size(), 2u);
  EXPECT_EQ(fake::g_events.items[0].time, 100);
  // 0x1088 lies in 0x1000 to 0x1FFF and becomes a manual event, while 0x0010 becomes a channel
  // event.
  EXPECT_EQ(fake::g_events.items[0].type, kManualEvent);
  EXPECT_EQ(fake::g_events.items[1].time, 12020);
  EXPECT_EQ(fake::g_events.items[1].type, kChannelEvent);
  EXPECT_EQ(fake::g_events.items[1].text, "Lights off");
  ASSERT_EQ(fake::g_events.saves.size(), 1u);
  EXPECT_EQ(fake::g_events.saves[0], Here("rh_page.REF"));
  EXPECT_EQ((fake::g_events.info[{kEventListSampleRate, 0}]), 200);
  EXPECT_EQ((fake::g_events.info[{kEventListStartTime, 3}]), 22);
}

TEST_F(Events, RebuildCancelledOrFullDisablesManualEvents) {
  OpenWithEvents(300);
  // 300 seconds need five ticks, so stopping after two leaves the list incomplete.
  fake::g_dialogs.cancelAfterTicks = 2;
  EXPECT_EQ(RECORDHUBMakeEventLogFile(h), 2);
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), 0);
  EXPECT_TRUE(fake::g_events.saves.empty());

  OpenWithEvents(120);
  // Ten events within the first second overrun the capacity of 4 during the first tick.
  for (int i = 0; i < 10; ++i) EventSamples()[i * 10] = 0x1088;
  fake::g_events.capacity = 4;
  EXPECT_EQ(RECORDHUBMakeEventLogFile(h), 0);  // the list ran full: not a built list
  EXPECT_EQ(RECORDHUBGetInfo(h, RHINFO_EVENT_FILE_STATE, 0), 0);
  EXPECT_TRUE(fake::g_events.saves.empty());
  EXPECT_EQ(RECORDHUBFindManualEventID(h, 0, 10), -2);
}

}  // namespace

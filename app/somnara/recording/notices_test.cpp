/*
 * Pins the notification tables and the step from a shown channel to its display channel. The table
 * tests run a list of codes through one lookup and compare both the effect and its value, with the
 * code printed on failure. They use plain values and a view filled by hand, so no window or
 * recording is needed.
 */
#include "app/somnara/recording/notices.h"

#include <gtest/gtest.h>

#include <memory>

namespace somnara {
namespace {

// Besides the mapped codes the list holds the ends of both ranges, 50 and 57, 60 and 64, and codes
// beside mapped ones, such as 58, 65, 81, 94 and 106, which must do nothing. The posted commands
// are written as numbers, so a changed resource identifier fails here.
TEST(MonitorNotices, CodeToEffect) {
  struct Case { int32_t code; MonitorEffect effect; int32_t value; };
  const Case cases[] = {
      {10, MonitorEffect::ModeChanged, 0}, {11, MonitorEffect::MagChanged, 0}, {13, MonitorEffect::Redraw, 0},
      {15, MonitorEffect::Redraw, 0}, {14, MonitorEffect::SensChanged, 0}, {17, MonitorEffect::ChannelsChanged, 0},
      {19, MonitorEffect::PageRequest, 0}, {21, MonitorEffect::CursorMove, 0}, {42, MonitorEffect::CursorMove, 0},
      {23, MonitorEffect::CursorSet, 0}, {33, MonitorEffect::AreaSet, 0}, {43, MonitorEffect::AreaSet, 0},
      {50, MonitorEffect::PanelMessage, 0}, {57, MonitorEffect::PanelMessage, 7}, {60, MonitorEffect::AreaDelete, 0},
      {64, MonitorEffect::AreaDelete, 4}, {70, MonitorEffect::WheelBack, 0}, {71, MonitorEffect::WheelForward, 0},
      {80, MonitorEffect::HideChannel, 0}, {95, MonitorEffect::ManualEvent, 0},
      {100, MonitorEffect::PostCommand, 1153}, {101, MonitorEffect::PostCommand, 1154},
      {102, MonitorEffect::PostCommand, 4516}, {103, MonitorEffect::PostCommand, 4515},
      {104, MonitorEffect::PostCommand, 4518}, {105, MonitorEffect::PostCommand, 4517},
      {1, MonitorEffect::Nothing, 0}, {7, MonitorEffect::Nothing, 0}, {16, MonitorEffect::Nothing, 0},
      {18, MonitorEffect::Nothing, 0}, {58, MonitorEffect::Nothing, 0}, {65, MonitorEffect::Nothing, 0},
      {81, MonitorEffect::Nothing, 0}, {94, MonitorEffect::Nothing, 0}, {106, MonitorEffect::Nothing, 0},
  };
  for (const Case& c : cases) {
    const MonitorNotice n = MonitorNoticeFor(c.code);
    EXPECT_EQ(n.effect, c.effect) << c.code;
    EXPECT_EQ(n.value, c.value) << c.code;
  }
}

// 30 and 31 both update and request, while 32 requests without an update. 33 and 38 lie between
// mapped codes and must give Nothing with request 0.
TEST(MontageNotices, CodeToEffect) {
  struct Case { int32_t code; MontageEffect effect; int32_t request; };
  for (const Case& c : {Case{20, MontageEffect::Update, 0}, Case{40, MontageEffect::Update, 0},
                        Case{30, MontageEffect::UpdateAndRequest, 173}, Case{31, MontageEffect::UpdateAndRequest, 169},
                        Case{32, MontageEffect::Request, 170}, Case{33, MontageEffect::Nothing, 0},
                        Case{38, MontageEffect::Nothing, 0}}) {
    const MontageNotice n = MontageNoticeFor(c.code);
    EXPECT_EQ(n.effect, c.effect) << c.code;
    EXPECT_EQ(n.request, c.request) << c.code;
  }
}

TEST(MonitorNotices, ShownChannelToDisplayChannel) {
  auto v = std::make_unique<RecordingView>();
  v->displayChannels = 5;
  // Display channels 1, 2 and 3 are shown, so shown indexes 0 to 2 are valid and 3 is the first
  // without a channel.
  const int32_t shown[] = {0, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) v->patterns[0][i].shown = shown[i];
  EXPECT_EQ(ShownToDisplay(*v, 0), 1);
  EXPECT_EQ(ShownToDisplay(*v, 2), 3);  // the third shown channel with the first hidden
  EXPECT_EQ(ShownToDisplay(*v, 3), -1);
  EXPECT_EQ(ShownToDisplay(*v, -1), -1);
  // ValidDisplay goes by the channel count and not by the shown flag: display 4 is hidden yet
  // valid, and 5 is one past the end.
  EXPECT_TRUE(v->ValidDisplay(4));
  EXPECT_FALSE(v->ValidDisplay(5));
  EXPECT_FALSE(v->ValidDisplay(-1));
}

}  // namespace
}  // namespace somnara

// The event panel's media paths, page jumps, volume steps, button states and layout.
#include "app/somnara/panels/eventmedia.h"

#include <gtest/gtest.h>

#include <string>

namespace somnara {
namespace {

TEST(EventMedia, FolderCutsTheFileNameExtensionOnly) {
  struct Case {
    const char* path;
    const char* folder;  // nullptr: refused
  } cases[] = {
      {"D:\\DATA\\A0001.DAT", "D:\\DATA\\A0001"},
      {"D:\\DATA.OLD\\REC", "D:\\DATA.OLD\\REC"},      // a dot in a folder name is no extension
      {"D:\\DATA.OLD\\REC.DAT", "D:\\DATA.OLD\\REC"},
      {"REC", "REC"},
      {"D:\\A.B.DAT", "D:\\A.B"},                      // the last dot of the name
      {"D:\\\x95\\\\X.DAT", "D:\\\x95\\\\X"},           // a trail byte 0x5C is no separator
      {"", nullptr},
      {".DAT", nullptr},
  };
  for (const Case& c : cases) {
    char out[260];
    const bool ok = EventMediaFolder(c.path, out, sizeof out);
    EXPECT_EQ(ok, c.folder != nullptr) << c.path;
    if (c.folder) {
      EXPECT_STREQ(out, c.folder) << c.path;
    }
  }
  const std::string longPath = "C:\\" + std::string(260, 'a') + ".DAT";
  char out[260];
  EXPECT_FALSE(EventMediaFolder(longPath.c_str(), out, sizeof out));
  EXPECT_STREQ(out, "");
}

TEST(EventMedia, FileNamesFromTheElapsedTime) {
  struct Case {
    int32_t seconds;
    const char* ext;
    const char* file;
  } cases[] = {
      {3725, "WAV", "D:\\DATA\\A0001\\01020500.WAV"},
      {0, "JPG", "D:\\DATA\\A0001\\00000000.JPG"},
      {86399, "WAV", "D:\\DATA\\A0001\\23595900.WAV"},
      {360000, "WAV", "D:\\DATA\\A0001\\100000000.WAV"},  // 100 hours: at least two digits
  };
  for (const Case& c : cases) {
    char out[260];
    ASSERT_TRUE(EventMediaFile("D:\\DATA\\A0001.DAT", c.seconds, c.ext, out, sizeof out)) << c.seconds;
    EXPECT_STREQ(out, c.file);
  }
  char out[260];
  EXPECT_FALSE(EventMediaFile("D:\\DATA\\A0001.DAT", -1, "WAV", out, sizeof out));
  // A folder that leaves no room for the 12-byte file name is refused, not cut.
  const std::string nearly = "C:\\" + std::string(250, 'b') + ".DAT";
  EXPECT_TRUE(EventMediaFolder(nearly.c_str(), out, sizeof out));
  EXPECT_FALSE(EventMediaFile(nearly.c_str(), 10, "WAV", out, sizeof out));
  char small[8];
  EXPECT_FALSE(EventMediaFile("D:\\A.DAT", 10, "WAV", small, sizeof small));
}

TEST(EventMedia, SoundLength) {
  char t[16];
  SoundLengthText(0, t, sizeof t);
  EXPECT_STREQ(t, "");
  SoundLengthText(22050, t, sizeof t);
  EXPECT_STREQ(t, "1.0sec");
  SoundLengthText(110250 + 2205, t, sizeof t);
  EXPECT_STREQ(t, "5.1sec");
  SoundLengthText(22050 * 100, t, sizeof t);
  EXPECT_STREQ(t, "100.0sec");
}

TEST(EventMedia, JumpTable) {
  struct Case {
    bool shift, ctrl;
    int32_t seconds, rate, page, offset;
    int32_t position;
  } cases[] = {
      {false, false, 100, 100, 30, 10, 100},
      {false, true, 100, 100, 30, 10, 70},
      {true, false, 100, 100, 30, 10, 100},
      {true, true, 100, 100, 30, 10, 100},  // Shift wins
      // Near a page end: the page counted from the epoch offset still shows the event.
      {false, false, 95, 100, 30, 10, 70},
      {false, false, 99, 100, 30, 10, 70},
      {false, false, 39, 200, 30, 10, 10},
      {false, false, 40, 200, 30, 10, 40},
      {false, false, 5, 100, 30, 10, 0},    // before the offset: not below 0
      {false, true, 10, 100, 30, 0, 0},     // Ctrl near the start: not below 0
      {false, false, 7200, 256, 30, 0, 7200},
  };
  for (const Case& c : cases) {
    const int32_t points = c.seconds * c.rate;
    EXPECT_EQ(EventJumpSeconds(EventJumpKind(c.shift, c.ctrl), c.seconds, points, c.rate, c.page, c.offset), c.position)
        << c.seconds << " shift " << c.shift << " ctrl " << c.ctrl;
  }
  EXPECT_EQ(EventJumpSeconds(EventJump::Page, 100, 10000, 0, 30, 0), -1);
  EXPECT_EQ(EventJumpSeconds(EventJump::Page, 100, 10000, 100, 0, 0), -1);
  EXPECT_EQ(EventJumpSeconds(EventJump::PageEnd, INT32_MAX, INT32_MAX, 1, INT32_MAX, 0), 0);  // no overflow
}

TEST(EventMedia, VolumeBarSteps) {
  struct Case {
    int32_t volume;
    int code, thumb;
    int32_t after;
  } cases[] = {
      {150, 0, 0, 151}, {500, 0, 0, 500}, {150, 1, 0, 149}, {0, 1, 0, 0},   {150, 2, 0, 160},
      {495, 2, 0, 500}, {150, 3, 0, 140}, {5, 3, 0, 0},     {150, 4, 100, 400}, {150, 4, 600, 0},
      {150, 5, 100, 150}, {150, 8, 0, 150},
  };
  for (const Case& c : cases) EXPECT_EQ(VolumeAfterScroll(c.volume, c.code, c.thumb), c.after) << c.code;
}

TEST(EventMedia, ButtonMatrix) {
  EventPanelFacts base{};
  base.cursorKnown = true;
  base.selectedType = 3;
  base.eventFileState = 2;
  base.openMode = 1;
  struct Case {
    const char* name;
    void (*change)(EventPanelFacts&);
    bool insert, edit;
  } cases[] = {
      {"all", [](EventPanelFacts&) {}, true, true},
      {"no cursor", [](EventPanelFacts& f) { f.cursorKnown = false; }, false, true},
      {"channel event", [](EventPanelFacts& f) { f.selectedType = 1; }, true, false},
      {"no row", [](EventPanelFacts& f) { f.selectedType = 0; }, true, false},
      {"read-only events", [](EventPanelFacts& f) { f.eventFileState = 1; }, true, false},
      {"read-only open", [](EventPanelFacts& f) { f.openMode = 2; }, false, false},
      {"closed", [](EventPanelFacts& f) { f.openMode = 0; }, false, false},
      {"read-only flag", [](EventPanelFacts& f) { f.readOnly = true; }, false, false},
      {"reader", [](EventPanelFacts& f) { f.reader = true; }, false, false},
  };
  for (const Case& c : cases) {
    EventPanelFacts f = base;
    c.change(f);
    const EventPanelView v = EventPanelState(f);
    EXPECT_EQ(v.insert, c.insert) << c.name;
    EXPECT_EQ(v.erase, c.edit) << c.name;
    EXPECT_EQ(v.change, c.edit) << c.name;
    EXPECT_FALSE(v.showMedia) << c.name;
    EXPECT_FALSE(v.audio) << c.name;
  }
}

TEST(EventMedia, MediaControls) {
  EventPanelFacts f{};
  f.media = true;
  f.volume = 150;
  EventPanelView v = EventPanelState(f);
  EXPECT_TRUE(v.showMedia);
  EXPECT_FALSE(v.showVideo) << "no picture library";
  EXPECT_FALSE(v.audio);
  EXPECT_FALSE(v.volumeBar);
  EXPECT_STREQ(v.length, "");
  EXPECT_STREQ(v.volumeText, "");
  f.imageAvailable = f.avWindowOpen = true;
  f.soundRemembered = true;
  f.soundSize = 44100;
  v = EventPanelState(f);
  EXPECT_TRUE(v.showVideo);
  EXPECT_TRUE(v.videoPressed);
  EXPECT_TRUE(v.audio);
  EXPECT_TRUE(v.volumeBar);
  EXPECT_STREQ(v.length, "2.0sec");
  EXPECT_STREQ(v.volumeText, "150%");
  f.soundSize = 0;
  EXPECT_STREQ(EventPanelState(f).length, "");
}

bool Inside(const PanelBox& b, int w, int h) { return b.x >= 0 && b.y >= 0 && b.x + b.w <= w && b.y + b.h <= h; }
bool Apart(const PanelBox& a, const PanelBox& b) {
  return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

TEST(EventMedia, LayoutColumns) {
  struct Case {
    int width, height;
    bool media, secondColumn;
  } cases[] = {{300, 400, false, false}, {300, 400, true, false}, {400, 150, true, true}, {400, 179, true, true}, {400, 180, true, false}};
  for (const Case& c : cases) {
    const EventPanelBoxes b = EventPanelPlace(c.width, c.height, 60, 22, c.media);
    const PanelBox buttons[] = {b.insert, b.change, b.erase, b.help};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(buttons[i].x + buttons[i].w, c.width - 2);
      EXPECT_EQ(buttons[i].y, 2 + 22 * i);
      EXPECT_TRUE(Apart(b.list, buttons[i]));
    }
    EXPECT_EQ(b.list.x, 2);
    EXPECT_EQ(b.list.h, c.height - 4);
    if (!c.media) {
      EXPECT_EQ(b.list.x + b.list.w, b.insert.x - 2);
      continue;
    }
    const PanelBox media[] = {b.video, b.audio, b.length, b.volume, b.bar};
    for (const PanelBox& m : media) {
      EXPECT_TRUE(Inside(m, c.width, c.height)) << c.height;
      EXPECT_TRUE(Apart(m, b.list)) << c.height;
      for (const PanelBox& k : buttons) EXPECT_TRUE(Apart(m, k)) << c.height;
    }
    EXPECT_EQ(b.video.x < b.insert.x, c.secondColumn) << c.height;
    EXPECT_TRUE(Apart(b.length, b.bar));
  }
  const EventPanelBoxes tiny = EventPanelPlace(10, 10, 60, 22, true);
  EXPECT_EQ(tiny.list.w, 0);
}

TEST(EventMedia, AVWindowPlace) {
  struct Case {
    int posX, posY, width, height;
    PanelBox place;
  } cases[] = {
      {400, 200, 0, 0, {400, 200, 254, 218}},      // template size + 1
      {400, 200, 300, 250, {400, 200, 300, 250}},
      {5000, 200, 300, 250, {1024 - 300, 200, 300, 250}},
      {400, 5000, 300, 250, {400, 768 - 250, 300, 250}},
      {5000, 5000, 0, 0, {1024 - 254, 768 - 218, 254, 218}},  // kept on screen at its real size
      {-50, -9, 300, 250, {0, 0, 300, 250}},
      {100, 100, 2000, 1000, {0, 0, 2000, 1000}},  // larger than the screen: from its corner
      {100, 100, -5, 250, {100, 100, 254, 218}},
  };
  for (const Case& c : cases) {
    const PanelBox b = AVWindowPlace(c.posX, c.posY, c.width, c.height, 1024, 768, 253, 217);
    EXPECT_EQ(b.x, c.place.x) << c.posX << "," << c.posY << " " << c.width;
    EXPECT_EQ(b.y, c.place.y) << c.posX << "," << c.posY << " " << c.width;
    EXPECT_EQ(b.w, c.place.w) << c.width;
    EXPECT_EQ(b.h, c.place.h) << c.height;
  }
}

}  // namespace
}  // namespace somnara

#include "app/somnara/panels/eventmedia.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/mbcs.h"

namespace somnara {

namespace {

constexpr int32_t kManualType = 3;  // MLTYPE_MANUAL
constexpr double kSoundBytesPerSecond = 22050.0;

int32_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int32_t>(q);
}

}  // namespace

bool EventMediaFolder(const char* recording, char* out, size_t cap) {
  if (!recording || !out || cap == 0) return false;
  out[0] = '\0';
  const size_t n = std::strlen(recording);
  if (n == 0 || n > plat::kMaxPath) return false;
  // Only the file name's extension is cut: D:\DATA.OLD\REC keeps its folder.
  const char* dot = plat::FindExtension(recording);
  const size_t keep = dot ? static_cast<size_t>(dot - recording) : n;
  if (keep == 0 || keep >= cap) return false;
  std::memcpy(out, recording, keep);
  out[keep] = '\0';
  return true;
}

bool EventMediaFile(const char* recording, int32_t seconds, const char* ext, char* out, size_t cap) {
  if (!out || cap == 0) return false;
  out[0] = '\0';
  if (seconds < 0 || !ext) return false;
  char folder[plat::kMaxPath + 1];
  if (!EventMediaFolder(recording, folder, sizeof folder)) return false;
  char name[plat::kMaxPath + 40];
  const int len = std::snprintf(name, sizeof name, "%s\\%02i%02i%02i00.%s", folder, seconds / 3600,
                                seconds % 3600 / 60, seconds % 60, ext);
  if (len < 0 || static_cast<size_t>(len) > plat::kMaxPath || static_cast<size_t>(len) >= cap) return false;
  std::memcpy(out, name, static_cast<size_t>(len) + 1);
  return true;
}

void SoundLengthText(int64_t size, char* out, size_t cap) {
  if (!out || cap == 0) return;
  if (size <= 0) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, cap, "%3.1fsec", static_cast<double>(size) / kSoundBytesPerSecond);
}

EventJump EventJumpKind(bool shift, bool ctrl) {
  if (shift) return EventJump::PageStart;
  return ctrl ? EventJump::PageEnd : EventJump::Page;
}

int32_t EventJumpSeconds(EventJump kind, int32_t seconds, int32_t points, int32_t rate, int32_t pageSeconds,
                         int32_t epochOffset) {
  if (rate <= 0 || pageSeconds <= 0) return -1;
  int64_t position = 0;
  switch (kind) {
    case EventJump::Page: {
      // Pages are laid from the epoch offset on, so the page is counted from there: an event
      // just before a page end stays on the page that shows it.
      const int64_t n = FloorDiv(static_cast<int64_t>(seconds) - epochOffset, pageSeconds);
      position = n * pageSeconds + epochOffset;
      break;
    }
    case EventJump::PageEnd:
      position = (static_cast<int64_t>(points) - static_cast<int64_t>(rate) * pageSeconds) / rate;
      break;
    case EventJump::PageStart: position = static_cast<int64_t>(points) / rate; break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(position, 0, INT32_MAX));
}

int32_t VolumeAfterScroll(int32_t volume, int code, int thumbPosition) {
  int64_t v = volume;
  switch (code) {
    case 0: v += 1; break;   // SB_LINEUP
    case 1: v -= 1; break;   // SB_LINEDOWN
    case 2: v += 10; break;  // SB_PAGEUP
    case 3: v -= 10; break;  // SB_PAGEDOWN
    case 4: v = kMaxVolume - static_cast<int64_t>(thumbPosition); break;  // SB_THUMBPOSITION
    default: return volume;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxVolume));
}

EventPanelView EventPanelState(const EventPanelFacts& f) {
  EventPanelView v{};
  const bool editable = f.openMode == 1 && !f.readOnly && !f.reader;
  v.insert = editable && f.cursorKnown;
  v.erase = v.change = editable && f.selectedType == kManualType && f.eventFileState > 1;
  v.showMedia = f.media;
  v.showVideo = f.media && f.imageAvailable;
  v.videoPressed = f.avWindowOpen;
  if (f.media && f.soundRemembered) {
    v.audio = v.volumeBar = true;
    SoundLengthText(f.soundSize, v.length, sizeof v.length);
    std::snprintf(v.volumeText, sizeof v.volumeText, "%i%%", static_cast<int>(f.volume));
  }
  return v;
}

EventPanelBoxes EventPanelPlace(int width, int height, int buttonWidth, int buttonHeight, bool media) {
  constexpr int m = 2;
  EventPanelBoxes b{};
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int bw = std::max(buttonWidth, 1), bh = std::max(buttonHeight, 1);
  const int right = width - bw - m;
  auto row = [&](int x, int r, int h = 1) { return PanelBox{x, m + r * bh, bw, h * bh}; };
  b.insert = row(right, 0);
  b.change = row(right, 1);
  b.erase = row(right, 2);
  b.help = row(right, 3);
  int left = right;
  if (media) {
    // Below the buttons when the panel has room for eight rows, else a column left of them.
    const bool below = height >= 2 * m + 8 * bh;
    const int x = below ? right : right - bw - m;
    const int first = below ? 4 : 0;
    b.video = row(x, first);
    b.audio = row(x, first + 1);
    const int barW = std::min(bh, bw / 3);
    b.length = PanelBox{x, m + (first + 2) * bh, bw - barW, bh};
    b.volume = PanelBox{x, m + (first + 3) * bh, bw - barW, bh};
    b.bar = PanelBox{x + bw - barW, m + (first + 2) * bh, barW, 2 * bh};
    left = std::min(left, x);
  }
  b.list = PanelBox{m, m, std::max(left - 2 * m, 0), std::max(height - 2 * m, 0)};
  return b;
}

PanelBox AVWindowPlace(int posX, int posY, int width, int height, int screenWidth, int screenHeight,
                       int templateWidth, int templateHeight) {
  PanelBox b{};
  b.w = width > 0 && height > 0 ? width : templateWidth + 1;
  b.h = width > 0 && height > 0 ? height : templateHeight + 1;
  b.x = std::max(std::min(std::max(posX, 0), screenWidth - b.w), 0);
  b.y = std::max(std::min(std::max(posY, 0), screenHeight - b.h), 0);
  return b;
}

}  // namespace somnara

// The event log panel's rules that need no window: where an event's sound and picture live,
// which page a chosen event brings up, the volume bar's steps, which buttons are live and
// where the panel's controls stand.
#pragma once
#include <cstddef>
#include <cstdint>

namespace somnara {

// Event codes that carry a media file.
constexpr int32_t kEventPicture = 0x1120, kEventSound = 0x1121;
// A sound file shorter than this counts as missing.
constexpr int64_t kMinSoundFileSize = 2048;
constexpr int32_t kMaxVolume = 500;

// The media folder of a recording: its full path without the extension of the file name (a
// '.' in a folder name is not an extension). False when the path is empty or too long.
bool EventMediaFolder(const char* recording, char* out, size_t cap);
// "<media folder>\HHMMSS00.<ext>" for an event t seconds after the recording start (ext
// "WAV" or "JPG"). False for a negative time or a path over 259 bytes.
bool EventMediaFile(const char* recording, int32_t seconds, const char* ext, char* out, size_t cap);
// The shown length of a sound file: size / 22050 seconds as "%3.1fsec", "" for size 0.
void SoundLengthText(int64_t size, char* out, size_t cap);

// How a chosen row moves the page: to the page that holds the event, so that the event lies
// at the page end (Ctrl), or so that the page starts at it (Shift).
enum class EventJump { Page, PageEnd, PageStart };
EventJump EventJumpKind(bool shift, bool ctrl);
// The new page position in seconds; -1 when the rate or the page length is not above 0.
// Page: the page of the epoch grid after the epoch offset that holds the event.
int32_t EventJumpSeconds(EventJump kind, int32_t seconds, int32_t points, int32_t rate, int32_t pageSeconds,
                         int32_t epochOffset);

// The volume after a scroll code of the vertical volume bar (SB_LINEUP 0 ... SB_THUMBTRACK 5);
// the bar position is 500 - volume. Thumb tracking and other codes keep the volume.
int32_t VolumeAfterScroll(int32_t volume, int code, int thumbPosition);

// What the buttons and statics of the panel show.
struct EventPanelFacts {
  bool cursorKnown;        // a time cursor was placed on the page
  int32_t selectedType;    // MLTYPE_ of the selected row, 0 none
  int16_t eventFileState;  // 0 none, 1 read-only, 2 read/write
  int16_t openMode;        // 0 closed, 1 read/write, 2 read-only
  bool readOnly;           // the recording control's read-only flag
  bool reader;             // the viewer runs as a reader (INITIAL Reader)
  bool media;              // AVCTRLINFO AVControl
  bool soundRemembered;    // the chosen row is a sound event
  int64_t soundSize;       // bytes of its file, 0 when missing or short
  int32_t volume;
  bool imageAvailable;     // the picture library is bound
  bool avWindowOpen;
};
struct EventPanelView {
  bool insert, erase, change;
  bool showMedia, showVideo, videoPressed;
  bool audio, volumeBar;
  char length[16];
  char volumeText[16];
};
EventPanelView EventPanelState(const EventPanelFacts& f);

// The panel's control rectangles for a client size and the button size in pixels.
struct PanelBox {
  int x, y, w, h;
};
struct EventPanelBoxes {
  PanelBox list, insert, change, erase, help;
  PanelBox video, audio, length, volume, bar;
};
EventPanelBoxes EventPanelPlace(int width, int height, int buttonWidth, int buttonHeight, bool media);

// Where the AV window opens from AVCTRLINFO PosX, PosY, Width, Height on a screen of the given
// size; a Width or Height of 0 (or below) keeps the template's size plus one pixel. The window
// is kept on the screen with the size it really gets.
PanelBox AVWindowPlace(int posX, int posY, int width, int height, int screenWidth, int screenHeight,
                       int templateWidth, int templateHeight);

}  // namespace somnara

// Text export of waves: the export settings and channel entries, the page formatter and the
// two runs (all channels in one file, one file per channel). Portable: the runs read the
// recording through RECORDHUB and talk to the windows through ExportUi.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recordhub.h"

namespace somnara {

constexpr int kExportChannels = 128;
// A file stops 1 MiB below 2 GiB.
constexpr int64_t kTextFileLimit = 0x7FF00000;

enum PointType : int16_t { kPointOff = 0, kPointPoint = 1, kPointTime = 2, kPointClock = 3 };
enum ValueScale : int16_t { kScaleAD = 0, kScaleOne = 1, kScaleMilli = 2 };

// One channel of the export, filled from the recording's channel record when the table attaches.
struct ExportChannel {
  int16_t type, output, scale, polarity;
  int32_t rate, calEU, calVU, euOffset, vuOffset, recLowCut, recHighCut, dispLowCut, dispHighCut;
  char label[32];
  char unit[8];
};

// What a grid of channels keeps about itself (the text export's and the cut-out's alike).
struct GridState {
  int16_t drag;
  int32_t rowHeight;
  int16_t selColumn;  // 0 none, else the column number
  int32_t visibleRows, firstRow;
  int32_t selFirst, selLast;  // rows from 1; 0 none
};

struct TextExportState {
  void* setupDialog;
  int16_t pointType = 1, separator = 0, mean = 0;
  int32_t divisor = 1;
  int16_t mode = 0;  // 0 all channels in one file, 1 one file per channel
  int16_t channels = 0;
  int16_t startClock[4] = {};
  int32_t baseRate = 0;
  int32_t startPoint = -1, endPoint = -1;
  int32_t pointCounter = 0;
  int64_t bytes = 0;
  int32_t chPoints[kExportChannels] = {};
  int64_t chBytes[kExportChannels] = {};
  GridState grid{};
  ExportChannel entries[kExportChannels] = {};
};

// Output flag, value scale and polarity of one text-export default (0 to 6); false for any other
// value, which leaves the entry as it was.
bool ApplyExportDefault(int16_t preset, ExportChannel* entry);

// The entries from the recording's channel records and the per-type defaults (21 values).
void FillExportEntries(HRECORDHUB hub, const int16_t* defaults, TextExportState* s);

// The "Output Freq" list: divisors d of the base rate from the fixed set, in order.
size_t OutputDivisors(int32_t baseRate, int32_t* out, size_t capacity);

// Growing text that one page is formatted into; reserved once per run, grown only when a line
// would not fit (very long physical values).
class TextBuffer {
 public:
  bool Reserve(size_t bytes);
  // Room for at least n more bytes at End(); false when memory runs out.
  bool Room(size_t n);
  char* End() { return data_.data() + used_; }
  void Advance(size_t n) { used_ += n; }
  void Append(const char* text, size_t n);
  void Append(const char* text);
  void Clear() { used_ = 0; }
  const char* data() const { return data_.data(); }
  size_t size() const { return used_; }

 private:
  std::vector<char> data_;
  size_t used_ = 0;
};

// Formatting pieces, each answers the characters written at out (no terminator).
size_t FormatInt(char* out, int64_t v);
size_t FormatFixed2(char* out, double v, int width);  // "%<width>.2f"
size_t FormatTimeField(char* out, int16_t pointType, int64_t p, int32_t rate, int32_t baseRate,
                       const int16_t clock[4]);
size_t FormatValue(char* out, const ExportChannel& ch, int32_t value);
char SeparatorChar(int16_t separator);
const char* TypeText(const ExportChannel& ch);

// The page samples of one channel: null when the buffer cannot be had.
struct PageChannel {
  const int16_t* samples;
  int32_t count;
};
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual PageChannel Channel(int index) = 0;
};
// RECORDHUB's page buffers (kind 0: filtered, raw for event and mark channels).
class HubPageSource : public PageSource {
 public:
  explicit HubPageSource(HRECORDHUB hub) : hub_(hub) {}
  PageChannel Channel(int index) override;

 private:
  HRECORDHUB hub_;
};

// Chunk results.
enum ChunkResult { kChunkEnd = 0, kChunkMore = 1, kChunkFailed = 2, kChunkLimit = 3 };

// One page of all exported channels in one text, `count` base-rate samples from `first` of a
// page of `pageSamples` base-rate samples. Reads never pass the page's end.
bool FormatAllChannelChunk(TextExportState& s, PageSource& page, int32_t first, int32_t count, int32_t pageSamples,
                           bool header, TextBuffer& out);
// One page of channel i in its own text (seconds of the page from the page start).
bool FormatChannelChunk(TextExportState& s, int i, const PageChannel& page, int32_t seconds, bool header,
                        TextBuffer& out);

// The windows' side of a run.
class ExportUi {
 public:
  virtual ~ExportUi() = default;
  virtual bool OpenNotice() = 0;               // false when the notice cannot be made
  virtual void CloseNotice() = 0;
  virtual void Progress(const char* text) = 0;  // nullptr hides the progress text
  virtual void Message(int english) = 0;        // a numbered message (539, 535)
  // The replace question for a file the run is about to replace; true for OK.
  virtual bool ConfirmReplace(const char* path) = 0;
};

// The second after the last exported second of a range whose end point lies in second
// `endSecond`: a range holds the seconds before its end point's second, and that second too when
// the end point is its last sample (so that "All Period", ending at total seconds x R - 1, keeps
// the recording's last second). The text export and the cut-out both end their runs here.
int32_t ExportEndSecond(int32_t endSecond, int32_t endPoint, int32_t rate);

// Run results: 1 the run went through, 0 it could not start or a write failed.
int32_t TextExportAllChannels(HRECORDHUB hub, TextExportState& s, const char* path, bool header, ExportUi& ui);
int32_t TextExportPerChannel(HRECORDHUB hub, TextExportState& s, const char* path, bool header, ExportUi& ui);
// The per-channel file of entry i: the base name of path and "%02i.CSV" of i + 1.
bool ChannelFilePath(const char* path, int i, char* out, size_t size);

}  // namespace somnara

// Reading an import file: its head for the dialog, then its lines in slices of 1,200 seconds
// read in blocks of 32 KB, each line becoming the pre-stage of one epoch.
#include <algorithm>
#include <cstring>

#include "libs/scoreload/scoreload.h"

namespace scoreload {

namespace {

// The end of the line that starts at p: the offset of its line feed, or of the byte where a
// line of kMaxLine characters without one stops; end when neither lies before end.
size_t LineEnd(const char* bytes, size_t p, size_t end) {
  const size_t stop = std::min(end, p + kMaxLine);
  const void* lf = std::memchr(bytes + p, '\n', stop - p);
  return lf ? static_cast<size_t>(static_cast<const char*>(lf) - bytes) : stop;
}

struct LineState {
  int32_t step, countdown, sum;
};

// A line that cannot be placed: counted, and the import goes on with the next one.
bool Skip(ScoreImport& im) {
  ++im.skipped;
  return true;
}

// Takes the line as the pre-stage of epoch (a line cut off by the step is passed over).
// Answers false when the slice ends after it; result is then the slice's answer.
bool Place(ScoreImport& im, const StageSink& sink, LineState& st, const char* line, int64_t epoch, int32_t s,
           int32_t& result) {
  const StageImportFormat& f = im.format;
  const int32_t type = f.delimitChar;
  if (--st.countdown > 0) return true;
  st.countdown = st.step;
  char field[kFieldSize];
  int32_t stage = 0;
  if (GetField(line, field, type, f.dataLineBias) > 0) stage = FindStage(f, field);
  int32_t topics = 0;
  for (int i = 0; i < 2; ++i)
    if (f.topocLineBias[i] >= 1 && GetField(line, field, type, f.topocLineBias[i]) >= 0 &&
        !std::strcmp(field, f.topic[i]))
      topics |= 1 << i;
  if (epoch < int64_t(im.count) - 1 || stage != 0) sink.put(sink.context, static_cast<int32_t>(epoch), stage, topics);
  // An earlier epoch is written but never moves the count back: the lines after it would
  // otherwise be read into the epochs already imported.
  im.count = std::max(im.count, static_cast<int32_t>(epoch + 1));
  st.sum += f.epochTime > 0 ? f.epochTime : 0;
  if (im.count >= im.limit) {
    result = 0;
    return false;
  }
  if (st.sum >= s) {
    result = st.sum;
    return false;
  }
  return true;
}

// One complete line (its line feed and carriage returns already NULs). Answers false when the
// slice ends after it; result is then the slice's answer.
bool HandleLine(ScoreImport& im, const ImportTarget& t, const StageSink& sink, LineState& st, const char* line,
                int32_t s, int32_t& result) {
  const StageImportFormat& f = im.format;
  const int32_t type = f.delimitChar;
  int64_t epoch = im.count;
  if (f.checkEpochNo) epoch = int64_t(GetNumber(line, type)) - f.checkEpochNoStart;
  // An epoch number outside the record is not a place in the score: the line is skipped
  // (a negative epoch would otherwise read as "append").
  if (epoch < 0 || epoch >= im.limit) return Skip(im);
  if (!f.checkTimeSw) return Place(im, sink, st, line, epoch, s, result);

  char field[kFieldSize];
  if (t.epochTime <= 0 || GetField(line, field, type, f.timeLineBias) <= 0) return Skip(im);
  // The time places the line: a time before the count is skipped (a damaged line, or a second
  // line of an epoch already taken).
  // A time off the epoch grid is a damaged one (an epoch starts on it, and the file's times
  // are its epochs' starts): taken, it would move its stage into the epoch it falls in.
  const int64_t seconds = TimeToSeconds(field, t.start);
  if (seconds % t.epochTime != 0) return Skip(im);
  const int64_t timed = seconds / t.epochTime;
  if (timed < im.count || timed >= im.limit) return Skip(im);
  ScoreImport::Ahead& ahead = im.ahead;
  if (timed > im.count) {
    // A time ahead of the count follows lost lines, or is itself damaged: it is held until
    // the next line goes on from it, so that one damaged time cannot pass over the lines
    // after it.
    // A second line of the held epoch is passed over as it would be at the count.
    if (!ahead.line.empty() && timed == ahead.timed) return Skip(im);
    if (ahead.line.empty() || timed != ahead.timed + 1) {
      if (!ahead.line.empty()) ++im.skipped;
      ahead.line = line;
      ahead.timed = timed;
      ahead.epoch = f.checkEpochNo ? epoch : timed;
      return true;
    }
    const std::string held = std::move(ahead.line);
    ahead.line.clear();
    int32_t heldResult = 0;
    if (!Place(im, sink, st, held.c_str(), ahead.epoch, s, heldResult) && heldResult == 0) {
      result = 0;
      return false;
    }
  } else if (!ahead.line.empty()) {
    ahead.line.clear();
    ++im.skipped;
  }
  return Place(im, sink, st, line, f.checkEpochNo ? epoch : timed, s, result);
}

}  // namespace

std::vector<std::string> PreviewLines(const char* bytes, size_t count) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < count && lines.size() < size_t(kPreviewLines)) {
    const size_t e = LineEnd(bytes, p, count);
    const bool feed = e < count && bytes[e] == '\n';
    // The last line is shown only when its line feed is inside the head.
    if (!feed && e - p < size_t(kMaxLine)) break;
    std::string line;
    for (size_t i = p; i < e; ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == '\t') line += ' ';
      else if (c >= 0x20) line += static_cast<char>(c);
    }
    lines.push_back(line);
    p = feed ? e + 1 : e;
    if (feed && p < count && bytes[p] == '\r') ++p;
  }
  return lines;
}

size_t SkipLines(const char* bytes, size_t count, int32_t n) {
  size_t p = 0;
  for (int32_t i = 0; i < n && p < count; ++i) {
    const size_t e = LineEnd(bytes, p, count);
    p = e < count && bytes[e] == '\n' ? e + 1 : e;
    if (p < count && bytes[p] == '\r' && bytes[p - 1] == '\n') ++p;
  }
  return std::min(p, count);
}

bool OpenImportFile(ScoreImport& im, const char* path) {
  CloseImportFile(im);
  if (!path || !im.file.Open(path, plat::OpenMode::Read)) return false;
  im.preview.assign(kPreviewBlock, 0);
  const int64_t n = im.file.ReadUpTo(0, im.preview.data(), kPreviewBytes);
  im.previewCount = n > 0 ? static_cast<size_t>(n) : 0;
  im.previewLine = 0;
  return true;
}

void CloseImportFile(ScoreImport& im) {
  im.file.Close();
  im.preview.clear();
  im.preview.shrink_to_fit();
  im.previewCount = 0;
}

int32_t EpochLimit(const ImportTarget& t, const StageImportFormat& f) {
  if (t.rate <= 0 || f.epochTime <= 0 || t.totalPoints < 0) return 0;
  return t.totalPoints / t.rate / f.epochTime + 200;
}

int32_t ParseLines(ScoreImport& im, const ImportTarget& t, const StageSink& sink, int32_t s) {
  LineState st{std::max<int32_t>(im.format.epochStep, 1), 0, 0};
  st.countdown = st.step;
  if (!im.file.IsOpen() || im.lineBlock.size() < kLineBlock) return 0;
  char* block = im.lineBlock.data();
  for (;;) {
    const int64_t n = im.file.ReadUpTo(im.nextOffset, block, kBlockBytes);
    if (n <= 0) return st.sum;
    const size_t got = static_cast<size_t>(n);
    // A short read is the rest of the file: its last line counts even without a line feed.
    const bool last = got < kBlockBytes;
    size_t p = 0;
    while (p < got) {
      const size_t e = LineEnd(block, p, got);
      const bool feed = e < got && block[e] == '\n';
      if (!feed && e - p >= size_t(kMaxLine)) {
        p = e;  // too long to be a line: dropped, reading goes on after it
        continue;
      }
      if (!feed && !last) break;  // read again at the start of the next block
      char line[kMaxLine + 1];
      std::memcpy(line, block + p, e - p);
      line[e - p] = 0;
      for (size_t i = 0; i < e - p; ++i)
        if (line[i] == '\r') line[i] = 0;
      p = feed ? e + 1 : e;
      int32_t result = 0;
      const bool more = HandleLine(im, t, sink, st, line, s, result);
      if (!more) {
        im.nextOffset += static_cast<int64_t>(p);
        return result;
      }
    }
    im.nextOffset += static_cast<int64_t>(p);
    // A block without one whole line would be read again and again.
    if (last || p == 0) return st.sum;
  }
}

int32_t RunImport(ScoreImport& im, const ImportTarget& t, const StageSink& sink) {
  im.count = im.skipped = 0;
  im.ahead = ScoreImport::Ahead{};
  im.limit = EpochLimit(t, im.format);
  const int32_t fill = std::clamp<int32_t>(im.startEpoch, 0, kMaxStartEpoch);
  for (int32_t e = 0; e < fill && im.count < im.limit; ++e) {
    sink.put(sink.context, e, 0, 0);
    ++im.count;
  }
  im.lineBlock.assign(kLineBlock, 0);
  im.nextOffset = 0;
  if (im.format.dataStartLine > 0 && im.previewCount > 0)
    im.nextOffset = static_cast<int64_t>(SkipLines(im.preview.data(), im.previewCount, im.format.dataStartLine));
  while (im.limit > 0 && ParseLines(im, t, sink, kSliceSeconds) >= kSliceSeconds) {
  }
  // A line still held waits for one that never came.
  if (!im.ahead.line.empty()) ++im.skipped;
  im.ahead = ScoreImport::Ahead{};
  im.lineBlock.clear();
  im.lineBlock.shrink_to_fit();
  return im.count;
}

}  // namespace scoreload

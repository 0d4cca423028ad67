// Reads any bytes as a score import file under a format made of the input's first values, and
// replays the line readers over the file's head: every placed epoch must lie inside the limit.
#include <cstdint>
#include <cstring>
#include <string>

#include "libs/scoreload/scoreload.h"
#include "platform/fuzzing/input.h"
#include "platform/fuzzing/scratch.h"

namespace {

struct Bounds {
  int32_t limit;
};

// Place looks at topics 1 and 2 only, so the mask stays within 0-3; an epoch equal to the limit is
// already outside.
void Put(void* c, int32_t epoch, int32_t stage, int32_t topics) {
  const auto* b = static_cast<const Bounds*>(c);
  if (epoch < 0 || epoch >= b->limit || stage < 0 || stage > 15 || topics < 0 || topics > 3) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzing::ScratchPath("scoreload", ".txt");
  fuzzing::Input in{data, size < 32 ? size : 32};
  scoreload::ScoreImport im;
  scoreload::StageImportFormat& f = im.format;
  scoreload::DefaultFormat(f);
  const int32_t flags = in.Next();
  // Values 0-2 are the known separators; 3 is turned into 7, a type the token reader does not
  // know.
  f.delimitChar = (flags & 3) == 3 ? 7 : flags & 3;
  f.checkTimeSw = (flags >> 2) & 1;
  f.checkEpochNo = (flags >> 3) & 1;
  f.checkEpochNoStart = (flags >> 4) & 1;
  f.timeLineBias = (flags >> 5) & 15;
  f.dataLineBias = (flags >> 9) & 31;
  f.topocLineBias[0] = (flags >> 14) & 7;
  f.topocLineBias[1] = (flags >> 17) & 7;
  f.epochStep = (flags >> 20) & 63;
  f.dataStartLine = (flags >> 26) & 63;
  const int32_t lengths = in.Next();
  f.epochTime = (lengths & 0xFF) - 8;  // zero and negative lengths too
  // Reaches 2047, past kMaxStartEpoch, so the clamp in RunImport is exercised.
  im.startEpoch = (lengths >> 8) & 0x7FF;
  const int32_t points = in.Next(), rate = in.Next() & 0x3FF;
  // A length of 0 makes the time check skip each line.
  const int32_t plugEpoch = in.Next() & 0x3F;
  const scoreload::ImportTarget t{points & 0x7FFFFFFF, rate, plugEpoch, {23, 0, 0}};
  const uint8_t* body = size > 32 ? data + 32 : data;
  const size_t n = size > 32 ? size - 32 : 0;
  if (!fuzzing::WriteScratch(path, body, n)) return 0;
  scoreload::OpenImportFile(im, path.c_str());
  // The same call gives RunImport its limit, so Put and the parser measure against one number.
  Bounds b{scoreload::EpochLimit(t, f)};
  scoreload::RunImport(im, t, scoreload::StageSink{&b, Put});
  // The count is the number after the last epoch, so it may equal the limit.
  if (im.count < 0 || (b.limit > 0 && im.count > b.limit)) __builtin_trap();
  // Must run before CloseImportFile, which empties the preview.
  for (const std::string& line : scoreload::PreviewLines(im.preview.data(), im.previewCount)) {
    char field[scoreload::kFieldSize];
    for (int32_t k = 0; k < 4; ++k) scoreload::GetField(line.c_str(), field, k % 3, k);
    scoreload::GetNumber(line.c_str(), 1);
    scoreload::TimeToSeconds(line.c_str(), t.start);
    char token[8];
    // Sizes 1 to 8 match the buffer; with 1 only the NUL fits.
    scoreload::GetToken(line.c_str(), token, 1 + (flags & 7), flags & 3);
  }
  scoreload::CloseImportFile(im);
  return 0;
}

// Any set-up a caller can store and any blocks it can send, through the live sweep's steps
// and the unrolling of its ring: no overrun and nothing undefined.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "feed.h"
#include "sweep.h"
#include "platform/fuzzing/input.h"
#include "platform/fuzzing/room.h"

using fuzzing::Input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brainwatch;
  Input in{data, size};
  // The state is large: each run makes it afresh in the same memory, which a new allocation
  // would first have to map and clear. The ring's memory moves over to the new state, as a
  // monitor keeps it across set-ups (AllocSweep clears it).
  static auto* s = new MonitorState();
  std::vector<uint8_t> ring = std::move(s->ringBuffer);
  s->~MonitorState();
  new (s) MonitorState;  // every member has its initialiser: no second clearing
  s->ringBuffer = std::move(ring);
  InitState(*s);
  // Set-ups stay small enough for many runs a second; their values are otherwise free.
  s->channelCount = uint16_t(in.Next() & 0x1FF);
  s->markChannels = uint16_t(in.Next() & 3);
  s->baseRate = in.Next();
  s->baseRate2 = in.Next() % 41;
  s->frameBytes = in.Next() % 2048;
  s->valueDivision = in.Next();
  s->traceRect = {in.Next() % 64, in.Next() % 64, in.Next() % 2048, in.Next() % 2048};
  for (int c = 0; c < 4; ++c) {
    MonitorChannel& ch = s->channels[c];
    ch.valueMode = uint16_t(in.Next());
    ch.offsetAD = in.Next();
    ch.autoBase = uint16_t(in.Next() & 3);
    ch.scale = float(in.Next()) / 1024.0f;
    ch.signalType = uint16_t(in.Next());
    ch.sens = in.Next();
    ch.unitsPerCount = float(in.Next()) / 65536.0f;
  }
  if (s->channelCount > 8) s->channelCount = 8;
  if (SetPageSpan(*s, in.Next() % 700)) SweepPageSpan(*s);
  AllocSweep(*s);
  // The outputs keep their memory across runs, as the monitor's own do.
  static std::vector<Point> points;
  static std::vector<int16_t> unrolled;
  for (int op = 0; op < 16 && in.n > 0; ++op) {
    const int32_t what = in.Next();
    switch (what & 7) {
      case 0:
      case 1: {
        const uint32_t frames = uint32_t(in.Next()) % 1500;
        const uint64_t avail = (what & 8) ? 0 : in.n / 2;
        // The rest of the input is the block; without a length the caller vouches for its
        // frames: give it room for them.
        const size_t bytes = avail ? in.n : size_t(frames) * size_t(s->frameBytes > 0 ? s->frameBytes : 0) + 2;
        static fuzzing::Room<uint8_t> room;
        uint8_t* block = room.Take(bytes, size_t(1500) * 2048 + 2 + (1 << 20));
        if (!block) break;
        std::memcpy(block, in.p, std::min(bytes, in.n));
        SweepBlock b;
        if (StoreSweepBlock(*s, block, frames, avail, b) == 0) {
          SweepBlockColumns(*s, b);
          for (int c = 0; c < UsedChannels(*s); ++c) SweepChannelPoints(*s, b, c, points);
          SweepBaselineDone(*s);
          if (AdvanceSweep(*s, b).refreshValues)
            for (int c = 0; c < UsedChannels(*s); ++c)
              if (RunningValueText(s->channels[c])) PlaceValueText(*s, s->channels[c], 100, 7, 12), EndValueRefresh(s->channels[c]);
        }
        SweepMarkWords(*s);
        break;
      }
      case 2: SetSweepFlag(*s, uint64_t(uint32_t(in.Next()))); break;
      case 3: s->sweepMode = uint16_t(in.Next()); break;
      case 4: UnrollRing(*s, in.Next() % 10, unrolled); break;
      default: NextSweepGlyph(*s); ResetSweep(*s); break;
    }
  }
  return 0;
}

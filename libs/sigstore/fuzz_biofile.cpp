// Opens any bytes as a native recording file and walks its sections and blocks.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fuzzing/scratch.h"
#include "sigstore.h"

namespace {

// The rate of what the frames carry for index c: a channel, or an element in element files.
int32_t Rate(HBIOFILE h, int s, int c) {
  const int32_t ch = PSGFILEGetFrameChInfo(h, s, 4, c), ele = PSGFILEGetFrameEleInfo(h, s, 4, c);
  return ch > ele ? ch : ele;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzing::ScratchPath("biofile", ".dat");
  if (!fuzzing::WriteScratch(path, data, size)) return 0;

  for (int mode : {BIOFILE_READ, BIOFILE_READWRITE}) {
    HBIOFILE h = SIGSTOREOpenBioFile(path.c_str(), mode, 0);
    if (!h) continue;
    int sections = SIGSTOREGetInfo(h, BIOINFO_SECTIONS);
    uint32_t head[16];
    // Block lookups in the first sections and at both ends of the section list: each walks
    // the blocks from the section start, so every section of a long list would cost the run
    // most of its time.
    // (The readers below look up every other block id themselves.)
    for (int s : {-1, 0, 1, 2, sections - 1, sections})
      for (int32_t id : {0, 100, 140, 3000})
        for (int32_t sub : {0, 1}) SIGSTOREFindIndexPtr(h, s, id, sub, head);
    // Every reader of the records, frames, tables and element files, on every section.
    for (int s = 0; s < sections && s < 3; ++s) {
      PSGFILEReadRecordInfo(h, s);
      PSGFILEReadChannelInfo(h, s);
      PSGFILEReadUserChannelInfo(h, s);
      for (int sub = 1; sub <= 3; ++sub) PSGFILEReadNonLinearInfo(h, s, sub);
      PSGFILEReadEventInfo(h, s);
      int32_t code;
      char label[300];
      for (int e = 1; e <= 3; ++e) PSGFILEGetEventTableInfo(h, s, e, &code, label);
      PSGFILEReadTextInfo(h, nullptr, s, PSGBLK_TEXTINFO);
      PSGFILEReadUserText(h, nullptr, s, 0);
      PSGFILEReadScoreInfo(h, s, 0);
      int32_t n = PSGFILEReadUserInfo(h, s, 3010, 0, nullptr);
      if (n > 0 && n <= 4096) {
        std::vector<uint32_t> words(static_cast<size_t>(n));
        PSGFILEReadUserInfo(h, s, 3010, 0, words.data());
      }
      uint8_t any[1024];
      PSGFILEReadUserByte(h, s, 0, any, sizeof any);
      PSGFILEReadUserShort(h, s, 0, reinterpret_cast<int16_t*>(any), 512);
      PSGFILEReadUserFloat(h, s, 0, reinterpret_cast<float*>(any), 256);
      PSGFILEGetUserDataNum(h, s, 2130, 0);
      PSGFILEReadAVSelect(h, s);
      PSGFILEReadSDPattern(h, s);
      PSGFILEReadMontageInfo(h, s, 1);
      if (PSGFILEReadFrameInfo(h, s)) {
        PSGFILECreateReadFrameBuf(h, s, 2);
        std::vector<int16_t> out(1 << 16);
        for (int pos : {-2, 0, 3}) {
          if (PSGFILEReadFrameWave(h, s, pos) > 0)
            for (int c = 0; c < 4; ++c)
              if (Rate(h, s, c) <= 8192) PSGFILEGetFrameWave(h, s, c, out.data());
          if (PSGFILEReadFrameWaveEx(h, s, pos, 2) > 0 && Rate(h, s, 0) <= 8192)
            PSGFILEGetFrameWaveEx(h, s, 0, out.data(), 0, 2);
        }
        if (mode == BIOFILE_READWRITE) PSGFILEChangeEventData(h, s, 1, 0, 0, 0);
      }
      if (mode == BIOFILE_READWRITE) {
        PSGFILEUpdateEventInfo(h, s);
        PSGFILEUpdateTextInfo(h, s, PSGBLK_TEXTINFO, 11, "x");
        PSGFILEUpdateFrameChInfo(h, s);
      }
      PSGFILEReadUpdateTotalFrame(h, s);
    }
    if (mode == BIOFILE_READWRITE) {
      PSGFILEUpdateScoreInfo(h, 0);
      // Copying the set-up reads up to the frame data of whatever the file claims.
      std::string copy = path + ".copy";
      if (HBIOFILE c = SIGSTORECopyNewBioFile(h, copy.c_str(), 1)) {
        PSGFILEEndRecordWave(c);
        SIGSTORECloseBioFile(c);
      }
      std::remove(copy.c_str());
    }
    SIGSTORECloseBioFile(h);
  }
  while (SIGSTOREGetErrorInfo(1, nullptr)) {
  }
  return 0;
}

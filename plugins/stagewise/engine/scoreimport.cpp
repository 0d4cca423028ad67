/*
 * Runs a score text file into a hypnogram's pre-stages and reads or saves the format it is parsed
 * with, leaving file access and line parsing to scoreload. Reading a format fills im.run.format,
 * opening puts the file into the same im.run, and parsing hands both to scoreload, which calls
 * back once per stage to set. The resulting epoch count and pre-score flag are stored in
 * AUTOSTAGEINFO.
 */
#include "plugins/stagewise/engine/scoreimport.h"

#include <cstdio>
#include <cstring>

#include "platform/inifile.h"
#include "platform/mbcs.h"
#include "plugins/stagewise/engine/profile.h"

namespace stagewise {
namespace {

// The stager's format: the shared one with its extras switched off.
void StagerOnly(scoreload::StageImportFormat& f) {
  // Runs after a format read and again before a parse, so a format changed between the two cannot
  // bring a step or a topic column back.
  f.epochStep = 0;
  for (int32_t& t : f.topocLineBias) t = 0;
}

// The context is the chart pointer ParseStageScoreFile puts in the sink; the unchecked cast needs
// both places to agree on the type.
void PutPreStage(void* context, int32_t epoch, int32_t stage, int32_t /*topics*/) {
  static_cast<Hypno*>(context)->SetPreStageInfo(epoch, stage);
}

constexpr int32_t kPreScoreEpochs = 11;

}  // namespace

bool StageScoreLoadReadFormat(const AUTOSTAGEINFO& info, StageScoreImport& im, int32_t index) {
  const bool ok = scoreload::ReadFormat(im.run.format, index, info.scoreLoadInf);
  StagerOnly(im.run.format);
  return ok;
}

int32_t StageScoreLoadReadFormatTitle(const AUTOSTAGEINFO& info, int32_t index, char* out) {
  return scoreload::ReadFormatTitle(index, info.scoreLoadInf, out);
}

bool StageScoreLoadWriteFormat(const AUTOSTAGEINFO& info, const StageScoreImport& im) {
  // Unlike OpenStageScoreFile, which turns a bad index into 0, a save refuses it, so no other
  // format's section is overwritten.
  if (im.formatIndex < 0 || im.formatIndex >= scoreload::kFormats || !info.scoreLoadInf[0]) return false;
  char section[16];
  std::snprintf(section, sizeof section, "FILETYPE%i", im.formatIndex + 1);
  const scoreload::StageImportFormat& f = im.run.format;
  plat::IniSave save(info.scoreLoadInf);
  save.Write(section, "Title", f.title);
  save.WriteInt(section, "DelimitChar", f.delimitChar);
  save.WriteInt(section, "DataStartLine", f.dataStartLine);
  save.WriteInt(section, "DataLineBias", f.dataLineBias);
  save.WriteInt(section, "EpochTime", f.epochTime);
  save.WriteInt(section, "SubjectInfo", f.subjectInfo);
  save.WriteInt(section, "CheckEpochNo", f.checkEpochNo);
  save.WriteInt(section, "CheckEpochNoStart", f.checkEpochNoStart);
  save.WriteInt(section, "CheckTimeSw", f.checkTimeSw);
  save.WriteInt(section, "TimeLineBias", f.timeLineBias);
  char key[16];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(key, sizeof key, "Score%i", i);
    save.Write(section, key, f.score[i]);
  }
  return save.Commit();
}

bool OpenStageScoreFile(AUTOSTAGEINFO& info, StageScoreImport& im, int32_t index, const char* path) {
  // Only the index is stored here; the format itself must already have been read into im.run.
  im.formatIndex = static_cast<int16_t>(index >= 0 && index < scoreload::kFormats ? index : 0);
  // The caller may pass the stored path itself, and then there is nothing to copy.
  if (path && path != info.LoadScoreFilePath) plat::CopyText932(info.LoadScoreFilePath, kPathSize, path);
  return scoreload::OpenImportFile(im.run, path);
}

int32_t ParseStageScoreFile(AUTOSTAGEINFO& info, StageScoreImport& im, Hypno& chart) {
  StagerOnly(im.run.format);
  const scoreload::ImportTarget target{info.totalPoints,
                                       info.sampleRate,
                                       info.epochTime,
                                       {info.startClock[3], info.startClock[4], info.startClock[5]}};
  const int32_t count = scoreload::RunImport(im.run, target, scoreload::StageSink{&chart, PutPreStage});
  info.epochCount = count > 0 ? count : 0;
  // Set but not cleared here: a shorter import leaves the flag as it was.
  if (info.epochCount >= kPreScoreEpochs) info.preScore = 1;
  return info.epochCount;
}

void FreeStageScoreImport(StageScoreImport& im) { scoreload::CloseImportFile(im.run); }

}  // namespace stagewise

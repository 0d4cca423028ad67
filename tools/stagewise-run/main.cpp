// stagewise-run: the automatic stager's runner over a recording. This build has the parts
// around the staging itself: a recording paged as the viewer pages it for its plug-ins, stage
// files read and checked, and a staged night's agreement with its truth.
//
//   stagewise-run RECORDING --truth TRUTH.csv     pages the recording and checks that the truth
//                                                 stages each of its 30-s pages
//   stagewise-run --staged STAGES.csv --truth TRUTH.csv
//                                                 agreement, Cohen's kappa and the confusion
//                                                 matrix over five classes, then over seven
//
// Bad input: one line on stderr, exit code 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "agreement.h"
#include "pagefeed.h"
#include "stages.h"

namespace {

using namespace stagewise_run;

int Usage() {
  std::fputs("usage: stagewise-run RECORDING --truth TRUTH.csv\n"
             "       stagewise-run --staged STAGES.csv --truth TRUTH.csv\n",
             stderr);
  return 1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "stagewise-run: %s\n", message.c_str());
  return 1;
}

int CheckRecording(const std::string& recording, const StageTable& truth, const std::string& truthPath) {
  PageFeeder feeder;
  std::string error;
  if (!feeder.Open(recording, FeedOptions{}, &error)) return Fail(error);
  size_t channels = 0;
  const int32_t pages = feeder.FeedAll([&](const FeedPage& p) {
    channels = p.channels.size();
    return true;
  });
  if (pages != feeder.PageCount())
    return Fail(recording + ": " + std::to_string(pages) + " of " + std::to_string(feeder.PageCount()) + " pages read");
  std::printf("%s: %d s, %d pages of 30 s, %zu channels fed\n", recording.c_str(), feeder.TotalSeconds(), pages,
              channels);
  if (truth.stages.size() != size_t(pages))
    return Fail(truthPath + ": " + std::to_string(truth.stages.size()) + " epochs for a recording of " +
                std::to_string(pages) + " pages");
  std::printf("%s: %zu epochs, one for each page\n", truthPath.c_str(), truth.stages.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string recording, truthPath, stagedPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--truth" || a == "--staged") && i + 1 < argc) {
      (a == "--truth" ? truthPath : stagedPath) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (!a.empty() && a[0] != '-' && recording.empty()) {
      recording = a;
    } else {
      return Usage();
    }
  }
  if (truthPath.empty() || recording.empty() == stagedPath.empty()) return Usage();
  StageTable truth;
  std::string error;
  if (!ReadStageFile(truthPath, &truth, &error)) return Fail(error);
  if (!recording.empty()) return CheckRecording(recording, truth, truthPath);
  StageTable staged;
  if (!ReadStageFile(stagedPath, &staged, &error)) return Fail(error);
  if (staged.stages.size() != truth.stages.size())
    std::printf("%s: %zu epochs, the truth %zu\n", stagedPath.c_str(), staged.stages.size(), truth.stages.size());
  std::fputs(Report(Compare(truth.stages, staged.stages, Classes::Five)).c_str(), stdout);
  std::fputs(Report(Compare(truth.stages, staged.stages, Classes::Seven)).c_str(), stdout);
  return 0;
}

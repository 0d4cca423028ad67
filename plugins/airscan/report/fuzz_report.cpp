// Any bytes as a report layout file and a report table text: the layout's keys drive the
// header, free texts, user item tables, graph blocks, table frames and the CSV columns; the
// text goes through the tokenizer and both table placements. Cells stay within 254 characters,
// hold no cell or line end, and the CSV holds no zero byte.
// The first byte (the text's first) chooses the part of the layout a run reads: bits 1-2 pick
// the header, the free texts and user item tables, the page's blocks (half of them, as bit 3
// chooses) or the tokenizer and the CSV columns, and bit 0 which blocks a free-form page lists.
// Across inputs every key of the section is read; one input reads a part of them, so that a
// run costs a few dozen key reads and the runs a second stay many. Only the layout's first 4 KB
// are the file: the section read (PRINTCOND1) is about 1.6 KB in the factory layout, and a file
// as long as the whole factory layout (12 KB) parsed in every run costs more than it finds.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fuzzing/scratch.h"
#include "platform/inifile.h"
#include "platform/inkpress/inklayout.h"
#include "platform/mbcs.h"
#include "plugins/airscan/report/reportlayout.h"

using namespace airscan_plug;

namespace {

// In memory where it can be: a file on disk rewritten in every run waits for the disk. It goes
// when the fuzzer ends.
const std::string& LayoutPath() {
  static const struct Scratch {
    std::string path = fuzzing::ScratchPath("report", ".INF");
    ~Scratch() { unlink(path.c_str()); }
  } scratch;
  return scratch.path;
}

constexpr size_t kMostLayoutBytes = 4096;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The text first (up to the first 0xFF byte), the layout file after it.
  size_t split = 0;
  while (split < size && data[split] != 0xFF) ++split;
  const char* text = reinterpret_cast<const char*>(data);
  const std::string& path = LayoutPath();
  const size_t layout = split < size ? std::min(size - split - 1, kMostLayoutBytes) : 0;
  if (!fuzzing::WriteScratch(path, data + split + (split < size), layout)) return 0;
  // The layout file is read once for all the keys of the run (it was written just now, so
  // without the scope every key would read it again).
  plat::IniReadScope readOnce;
  const ink::Rect page{59, 59, 1695, 1181};
  const char* section = "PRINTCOND1";
  const ReportKeyReader keys = [&](const char* key, ReportRect& out) {
    char value[128] = {};
    plat::IniGetString(section, key, "", value, sizeof value, path.c_str());
    int32_t numbers[4];
    const int16_t n = ink::ParseLayoutNumbers(value, numbers);
    const ink::Rect r = ink::MapLayoutNumbers(numbers, n, page);
    out = ReportRect{r.left, r.top, r.right, r.bottom};
    return int(n);
  };
  const ReportTextReader texts = [&](const char* key) {
    char value[kReportTextSize] = {};
    plat::IniGetString(section, key, "", value, sizeof value, path.c_str());
    return std::string(value);
  };
  const ReportIntReader numbers = [&](const char* key) {
    return int32_t(plat::IniGetInt(section, key, 0, path.c_str()));
  };

  const int part = (data[0] >> 1) & 3;  // 0 header, 1 texts and user items, 2 blocks, 3 tokenizer and CSV
  ReportSteps steps;
  if (part == 0) {
    RespHeaderInputs in;
    in.pagePosition = keys;
    in.headerPosition = keys;
    in.headerLabel = texts;
    in.title = texts("SleepReportTitle");
    in.patientText = [&](int32_t id) { return texts(std::to_string(id).c_str()); };
    in.privateMask = numbers("PrivateMask") != 0;
    in.height = numbers("Height");
    in.weight = numbers("Weight");
    PlanRespHeader(in, steps);
  }
  if (part == 1) {
    PlanFreeTexts(keys, texts, steps);
    PlanUserItems(keys, texts, numbers, [](int32_t id) { return std::to_string(id); }, steps);
  }
  // A free-form page lists every block; the fixed kinds only a part of them.
  Check(PageBlocks(9).empty() && PageBlocks(16).empty());
  if (part == 2) {
    std::vector<TraceView> traces;
    for (int i = 0; i < 18; ++i) traces.push_back({int16_t(numbers(("Mode" + std::to_string(i + 1)).c_str())), true});
    const std::vector<ReportBlock>& blocks = PageBlocks(REPORTPAGE_FREE1, data[0] & 1);
    for (size_t i = (data[0] >> 3) & 1; i < blocks.size(); i += 2) {
      const ReportBlock b = blocks[i];
      const ReportBlockInfo& info = BlockInfo(b);
      if (info.cls == BlockClass::Graph) {
        PlanGraph(b, keys, traces, numbers("EmgSlot"), numbers("Dsa") != 0, steps);
        continue;
      }
      ReportRect area;
      if (keys(info.key, area) < 2) continue;
      const std::vector<int32_t> columns = ReportColumns(keys, info.columnKey, 16);
      // Figures and headings measured at 7 units a byte, scaled with the font.
      const ReportScaledWidth scaled = [](const std::string& t, int32_t percent) {
        return int32_t(int64_t(t.size()) * 7 * percent / 100);
      };
      const ReportTextWidth width = [&scaled](const std::string& t) { return scaled(t, 100); };
      if (info.cls == BlockClass::Table)
        PlanReportTable(area, columns, text, split, numbers("Lines"), 4, b == ReportBlock::RespReport,
                        b == ReportBlock::Cpap ? numbers("RowHeight") : 0, steps, width, numbers("MaxRow"), scaled,
                        numbers("LineHeight"));
      else
        PlanSleepTable(area, columns, text, split, numbers("Lines"), b == ReportBlock::Topic,
                       b == ReportBlock::SleepReportEx2, steps);
    }
  }
  for (const ReportStep& s : steps) {
    if (s.kind == ReportStep::kText || s.kind == ReportStep::kCell) Check(s.text.size() <= 2 * 254 + 254);
  }
  if (part != 3) return 0;
  for (const ReportTableCell& c : TokenizeReportTable(text, split)) {
    Check(ReportCharacters(c.raw) <= 254 && c.raw.find_first_of("\t\r\n") == std::string::npos);
  }
  const std::vector<CsvColumn> columns = CsvColumns(numbers("Count"), numbers, texts);
  const std::string csv = RespReportCsvText(numbers("CSVOutType"), columns, CsvClock{2026, 12, 17, 9, 5, 7},
                                            [&](int32_t id) { return texts(std::to_string(id).c_str()); });
  Check(csv.find('\0') == std::string::npos);
  return 0;
}

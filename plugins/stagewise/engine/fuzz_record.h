// The stager fuzz targets' record: one serves every run of a target, made new in place with
// what AllocAutoStageInfo sets when a run starts and again when it ends, so that what the run
// allocated in it goes with the run (memory kept for the next run would look like a leak to
// libFuzzer, which then runs the input again to look for it). A record allocated for each run
// was 150 KB of new pages to map, fault in and fill, a third of a short run under the sanitizers.
#pragma once
#include <memory>
#include <new>

#include "plugins/stagewise/engine/stageinfo.h"

namespace stagewise {

class RunRecord {
 public:
  // A record renewed at the end of the run before is new already.
  RunRecord() {
    if (!Fresh()) Renew();
    Fresh() = false;
  }
  ~RunRecord() {
    Renew();
    Fresh() = true;
  }
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;
  AUTOSTAGEINFO* get() const { return Slot().get(); }
  AUTOSTAGEINFO* operator->() const { return get(); }
  AUTOSTAGEINFO& operator*() const { return *get(); }

 private:
  static const std::unique_ptr<AUTOSTAGEINFO>& Slot() {
    static const std::unique_ptr<AUTOSTAGEINFO> record = AllocAutoStageInfo(nullptr);
    return record;
  }
  static bool& Fresh() {
    static bool fresh = false;
    return fresh;
  }
  static void Renew() {
    static const std::unique_ptr<AUTOSTAGEINFO> made = AllocAutoStageInfo(nullptr);  // as a new one is
    AUTOSTAGEINFO* const info = Slot().get();
    info->~AUTOSTAGEINFO();
    new (info) AUTOSTAGEINFO;
    info->window = made->window;
    info->language = made->language;
    info->magNumerator = made->magNumerator;
    info->magDenominator = made->magDenominator;
  }
};

}  // namespace stagewise

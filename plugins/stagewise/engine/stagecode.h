// The stager's own stage codes, as the epoch record's Stage, EpochStage and Score index use
// them, and their conversion to the hypnogram library's stage index.
#pragma once
#include <cstdint>

namespace stagewise {

enum AUTOSTAGECODE : uint16_t {
  STAGE_NONE = 0,
  STAGE_W = 1,
  STAGE_REM = 2,
  STAGE_S1REM = 3,
  STAGE_S1 = 4,
  STAGE_S2 = 5,
  STAGE_S3 = 6,
  STAGE_S4 = 7,
  STAGE_MT = 8,
};

// The hypnogram library's stage indices (HYPSTAGE_*).
enum HypnoStage : int32_t {
  HYPSTAGE_NONE = 0,
  HYPSTAGE_WAKE = 1,
  HYPSTAGE_REM = 2,
  HYPSTAGE_S1 = 3,
  HYPSTAGE_S2 = 4,
  HYPSTAGE_S3 = 5,
  HYPSTAGE_S4 = 6,
  HYPSTAGE_MT = 7,
  HYPSTAGE_S1REM = 8,
  HYPSTAGE_ALPHADELTA = 9,
};

// Any value outside the table gives 0 (none) in both directions.
int32_t StageToChartCode(int32_t stage);
int32_t ChartCodeToStage(int32_t chartCode);

}  // namespace stagewise

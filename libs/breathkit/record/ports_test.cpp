// Behind the exports: the hypnogram port with a scripted hypnogram, the FFT objects of the
// DSA slots through a fake FFT, an injected clock, and what a deleted record gives back.
#include <gtest/gtest.h>

#include <climits>

#include "breathkit_fixtures.h"
#include "fftport.h"
#include "hypport.h"
#include "platform/seams.h"
#include "record.h"
#include "sigstore.h"
#include "spectraplot.h"

using namespace breathkit_test;

namespace {

// A hypnogram that answers as SLEEPCHART does: the sleep offset is the first epoch after the
// sleep period.
class FakeHypnogram final : public breathkit::HypnogramPort {
 public:
  FakeHypnogram(int32_t onsetEpoch, int32_t afterSleepEpoch) : onset_(onsetEpoch), after_(afterSleepEpoch) {}
  int32_t Info(int32_t, int32_t) const override { return 0; }
  uint32_t StageInfo(int32_t) const override { return 0; }
  int32_t StageReport(int32_t index, int32_t item) const override {
    if (item == HYPREPORT_SLEEPONSET && index == 1) return onset_;
    if (item == HYPREPORT_SLEEPOFFSET) return after_;
    return 0;
  }
  int32_t StageClass(int32_t stage) const override { return stage == 0 ? 2 : stage % 3; }
  int32_t Text(int32_t, int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }
  int32_t PatientText(int32_t, char* b) const override { return b ? (b[0] = 0) : 0; }

 private:
  int32_t onset_, after_;
};

class FakeFft final : public breathkit::FftPort {
 public:
  void* Create(int32_t kind) override {
    kinds += kind;
    ++created;
    return &objects[created % 4];
  }
  void SetOption(void*, int16_t option) override { lastOption = option; }
  void SetMode(void*, int32_t mode) override { lastMode = mode; }
  void* Release(void*) override {
    ++released;
    return nullptr;
  }
  int objects[4] = {};
  int created = 0, released = 0, kinds = 0, lastOption = -1, lastMode = -1;
};

// Binds a port for the test's length and gives SPECTRAPLOT's back after it.
struct BoundPort {
  explicit BoundPort(breathkit::FftPort* port) { breathkit::BindFftPort(port); }
  ~BoundPort() { breathkit::BindFftPort(breathkit::SpectraplotFft()); }
};
struct BoundFft {
  FakeFft fft;
  BoundPort bound{&fft};
};

void DsaSlot(HRESPINFO r, int slot, int32_t length = 512) {
  BRKITSetTrendInfo(r, RESPTREND_MODE, slot, 0, RESPTRACE_DSA);
  BRKITSetTrendInfo(r, RESPTREND_CHANNEL, slot, 0, 1);
  BRKITSetTrendInfo(r, RESPTREND_DIVTIME, slot, 0, 2000);
  BRKITSetTrendInfo(r, RESPTREND_FFTPOINT, slot, 0, length);
}

}  // namespace

TEST(HypnogramPort, TheSleepWindowEndsWhereTheFirstEpochAfterSleepBegins) {
  struct Case {
    int32_t onset, after, epoch;
    int32_t onsetSecond, endSecond;
  } cases[] = {
      {30, 900, 20, 600, 18000},
      {0, 0, 20, 0, 0},                      // a hypnogram that cannot be read
      {30, 900, 0, 0, 0},                    // no epoch length: nothing to divide, nothing to count
      {INT32_MAX, INT32_MAX, 30, INT32_MAX, INT32_MAX},  // saturates instead of wrapping
  };
  for (const Case& c : cases) {
    const breathkit::SleepWindow w = FakeHypnogram(c.onset, c.after).Window(c.epoch);
    EXPECT_EQ(w.onsetSecond, c.onsetSecond) << c.onset;
    EXPECT_EQ(w.endSecond, c.endSecond) << c.after;
  }
  DefaultRecord r;
  RESPINFO* f = breathkit::Lock(r);
  ASSERT_NE(f, nullptr);
  breathkit::TakeSleepWindow(*f, FakeHypnogram(30, 900));
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ONSETSECOND, 0), 600);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_ANALYSISEND, 0), 18000);
  // The not-scored stage is never sleep, whatever the hypnogram says of it.
  breathkit::TakeStageClasses(*f, FakeHypnogram(0, 0));
  EXPECT_EQ(f->stageClass[0], 0);
  EXPECT_EQ(f->stageClass[1], 1);
  EXPECT_EQ(f->stageClass[2], 2);
  EXPECT_EQ(f->stageClass[3], 0);
}

// The same window from the real SLEEPCHART in this build.
TEST(HypnogramPort, SleepchartAnswersTheSameWindow) {
  Hypnogram hyp(1000, 20, 30, 900);
  const breathkit::SleepWindow w = breathkit::SleepchartPort(hyp).Window(20);
  EXPECT_EQ(w.onsetSecond, 600);
  EXPECT_EQ(w.endSecond, 18000);
}

TEST(UpdateStamps, AnInjectedClockGivesItsCalendarParts) {
  DefaultRecord r;
  plat::SetSecondsSource([]() -> int64_t { return 1800000000; });  // mid-January 2027 in every zone
  BRKITSetScoreUpdateInfo(r, RESPFAMILY_PLMS, 4);
  plat::SetSecondsSource(nullptr);
  EXPECT_EQ(r.fields().updateTime[RESPFAMILY_PLMS], 1800000000);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATETIMEPLMS, 0), 2027);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATETIMEPLMS, 1), 1);
  EXPECT_GE(BRKITGetInfo(r, RESPINFO_UPDATETIMEPLMS, 2), 14);
  EXPECT_LE(BRKITGetInfo(r, RESPINFO_UPDATETIMEPLMS, 2), 16);
  EXPECT_LT(BRKITGetInfo(r, RESPINFO_UPDATETIMEPLMS, 4), 60);
  EXPECT_EQ(BRKITGetInfo(r, RESPINFO_UPDATELEVELPLMS, 0), 4);
}

TEST(FftObjects, DsaSlotsMakeThemAndEveryWayOutReleasesThem) {
  BoundFft bound;
  {
    DefaultRecord r;
    DsaSlot(r, 0);
    DsaSlot(r, 7);
    r.fields().fftOption = 3;
    EXPECT_EQ(BRKITCreateTrendBuffer(r, 3600), 2);
    EXPECT_EQ(bound.fft.created, 2);
    EXPECT_EQ(bound.fft.kinds, 18);
    EXPECT_EQ(bound.fft.lastOption, 3);
    EXPECT_EQ(bound.fft.lastMode, 1);
    EXPECT_NE(r.fields().slots[7].fftObject, nullptr);
    EXPECT_EQ(BRKITCreateTrendBuffer(r, 3600), 2);  // a new run releases the old objects first
    EXPECT_EQ(bound.fft.released, 2);
    EXPECT_EQ(BRKITDeleteTrendBuffer(r), 0);
    EXPECT_EQ(bound.fft.released, 4);
    EXPECT_EQ(r.fields().slots[7].fftObject, nullptr);
    EXPECT_EQ(BRKITCreateTrendBuffer(r, 3600), 2);
  }
  // A record deleted without its trend buffers released gives its FFT objects back too.
  EXPECT_EQ(bound.fft.created, 6);
  EXPECT_EQ(bound.fft.released, 6);
}

// The object has 2^order points of the slot's FFT length; a length the FFT cannot take gets
// no object (and so no DSA points), though the slot keeps its block.
TEST(FftObjects, TheObjectHasTheSlotsLengthAndOtherLengthsGetNone) {
  struct Case {
    int32_t length, order;
  } cases[] = {{256, 8}, {512, 9}, {1024, 10}, {2048, 11}, {4096, 12}, {0, 0}, {128, 0}, {500, 0}, {8192, 0}, {-512, 0}};
  for (const Case& c : cases) {
    BoundFft bound;
    DefaultRecord r;
    DsaSlot(r, 3, c.length);
    EXPECT_EQ(BRKITCreateTrendBuffer(r, 600), 1) << c.length;
    EXPECT_EQ(bound.fft.created, c.order ? 1 : 0) << c.length;
    EXPECT_EQ(bound.fft.kinds, c.order) << c.length;
    EXPECT_EQ(r.fields().slots[3].fftObject != nullptr, c.order != 0) << c.length;
    EXPECT_NE(r.fields().slots[3].data, nullptr);
    EXPECT_EQ(breathkit::FftOrder(c.length), c.order);
  }
}

// Without a port bound by a test, the objects are SPECTRAPLOT's own.
TEST(FftObjects, SpectraplotIsBoundFromTheStart) {
  EXPECT_EQ(breathkit::BoundFftPort(), breathkit::SpectraplotFft());
  DefaultRecord r;
  DsaSlot(r, 1, 1024);
  EXPECT_EQ(BRKITCreateTrendBuffer(r, 600), 1);
  ASSERT_NE(r.fields().slots[1].fftObject, nullptr);
  EXPECT_EQ(SpectraPlotSetInfo(static_cast<SpectraPlotHandle>(r.fields().slots[1].fftObject), SPI_RATE, 0, 256), 1);
  EXPECT_FLOAT_EQ(SpectraPlotBinWidth(static_cast<SpectraPlotHandle>(r.fields().slots[1].fftObject)), 0.25f);
  EXPECT_EQ(BRKITDeleteTrendBuffer(r), 0);
  EXPECT_EQ(r.fields().slots[1].fftObject, nullptr);
}

TEST(FftObjects, WithoutAPortTheSlotsStillGetTheirBlocks) {
  BoundPort none(nullptr);
  DefaultRecord r;
  DsaSlot(r, 2);
  EXPECT_EQ(BRKITCreateTrendBuffer(r, 3600), 1);
  EXPECT_EQ(r.fields().slots[2].fftObject, nullptr);
  EXPECT_NE(r.fields().slots[2].data, nullptr);
}

TEST(DeleteInfo, ClosesAHeldEventFile) {
  const std::string path = Scratch("held.RSP");
  HBIOFILE file = SIGSTOREOpenBioFile(path.c_str(), 4, 1);
  ASSERT_NE(file, nullptr);
  HRESPINFO h = BRKITCreateInfo(nullptr, nullptr);
  breathkit::Lock(h)->eventFile = file;
  EXPECT_EQ(BRKITDeleteInfo(h), nullptr);
  EXPECT_EQ(SIGSTOREGetInfo(file, 10), 0);  // no longer a live file
}

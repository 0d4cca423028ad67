// The open EDF file behind an HRECORDFILE: file items, four sections and their signals.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exchanger.h"
#include "platform/file.h"
#include "platform/guarded.h"
#include "platform/lazyarray.h"

namespace exchanger {

// Largest data record accepted, in bytes; beyond it the read window could not be held.
constexpr int64_t kMaxRecordBytes = 10 * 1024 * 1024;
// Largest read window, over all signals, in bytes.
constexpr int64_t kMaxWindowBytes = 64 * 1024 * 1024;
// Highest sample rate of a signal that is read, in samples per second.
constexpr double kMaxRate = 1.0e6;

struct Signal {
  int32_t bytesPerRecord = 0;    // 2 x samples per record
  std::vector<uint8_t> buffer;   // writer slots of this signal; empty = none
  // Reader: where the signal's samples start in each record of the section's read window
  // (bytes), -1 while the signal has no place in a window.
  int32_t windowAt = -1;
  int32_t user1 = 0;
  uint16_t number = 0;           // index + 1
  uint16_t type = 0;             // SIGNALTYPE
  uint16_t annotation = 0;       // the "EDF Annotations" signal
  int32_t rate = 0;              // samples per second
  int32_t sourceRate = 0;        // writer: source samples per second
  // Reader: physical = (sample - digCentre) x physSpan / digSpan + physOffset, the spans in one
  // power of ten so that decimal limits stay exact. Writer: half-ranges and centres.
  int32_t physSpan = 0;
  int32_t digSpan = 0;
  int32_t digCentre = 0;         // reader: a digital value whose physical value is physOffset
  int32_t physOffset = 0;
  int32_t user11 = 0, user12 = 0, user13 = 0;
  int32_t sensitivity = 0;
  int32_t samplesPerRecord = 0;
  float physMinF = 0, physMaxF = 0;
  int32_t physMin = 0, physMax = 0, digMin = 0, digMax = 0, digOffset = 0;
  // Reader: the physical minimum lies above the maximum (a falling mapping). Samples are
  // handed out mirrored in the digital range (digMin + digMax - d), so that the items above
  // describe a rising mapping and every caller's conversion keeps the file's values.
  bool mirrored = false;
  char label[17] = {};
  char transducer[81] = {};
  char transducerWord[81] = {};
  char prefilter[81] = {};
  char typeWord[17] = {};
  char labelText[17] = {};
  char unit[9] = {};
};

struct PositionLabel {
  uint16_t code = 0;
  uint16_t cls = 0;
  char text[32] = {};
};

struct Section {
  uint16_t user1 = 0;
  uint16_t signalCount = 0;
  uint16_t recordsPerWindow = 0;
  int32_t position = 0, firstRecord = 0, endRecord = 0, windowLength = 0;
  float duration = 0;         // reader: seconds
  int32_t durationSeconds = 0; // writer: whole seconds
  int32_t recordCount = 0, writerBytesPerRecord = 0, fastestSamples = 0, highestRate = 0, user22 = 0;
  uint16_t a1 = 0, a2 = 0;
  int32_t gain[32] = {};
  uint16_t positionSignal = 0, positionCount = 0;
  PositionLabel positionLabels[8];
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char dateTime[18] = {};
  int32_t readerBytesPerRecord = 0;
  // EDF+D: the place of every data record of the file on the recording's time line, in
  // records from the first one's onset, rising; empty when the records follow one another.
  std::vector<int32_t> recordSlots;
  std::vector<uint8_t> recordBuffer;
  int32_t recordsWritten = 0;
  // Reader: the records of the read window as the file holds them (every signal's samples of
  // a record together), in the order of the time line; a gap's records are zeros. Each
  // signal's page is gathered from here, so the samples are copied once after the read.
  std::vector<uint8_t> window;
  plat::LazyArray<Signal, RECFILE_SIGNALS> signals;
};

struct EventItem {
  int32_t code = 0;
  int32_t time = 0;
  char text[EDFEVENT_TEXTMAX + 1] = {};
};

struct RecordFile {
  uint16_t info[9] = {};  // RECFILEINFO items 1-8
  int64_t fileSize = 0;
  std::vector<uint8_t> work;
  int32_t eventCapacity = 0, eventCount = 0, eventsWritten = 0;
  bool hasEventTable = false;
  std::vector<EventItem> events;
  int32_t headerSize = 0;
  int32_t recordsPerWindow = 1;
  int64_t writePosition = 0;
  char patient[81] = {};
  char recording[81] = {};
  std::string path;
  plat::File file;
  Section sections[RECFILE_SECTIONS];
};

// The live handle behind h, or nullptr for NULL and handles this library did not make.
RecordFile* Live(HRECORDFILE h);

// Parses the header of an opened file into section 0; false refuses the file.
bool ReadEDFHeader(RecordFile& f);

// The error ring shared by all handles.
void PushFileError(uint16_t id);
uint16_t PopFileError();
void ClearFileErrors();

// The window-system seam: trace text (PANEUTIL's debug output in the DLL) and the
// error mode that keeps the system's file-error boxes away.
using TraceOutput = void (*)(const char* text);
using QuietErrorsCall = void (*)();
void SetTraceOutput(TraceOutput out);
void SetQuietErrors(QuietErrorsCall call);
void Trace(const char* text);
void QuietErrors();

// Value conversions that never overflow: NaN gives 0, out-of-range values the nearest end.
int32_t SatInt32(double v);
int32_t SatInt32(int64_t v);

using plat::Guarded;

}  // namespace exchanger

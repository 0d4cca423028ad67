// The printed page's portable rules: the header texts, the wave area's grid, scale and value
// arithmetic and the page sample block's slots. The drawing around them is in printing.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace somnara {

// The header elements after the title, in their drawing order: position key, caption key and
// the patient text (RHPAT_*) they show; 0 for the date and the page time.
struct HeaderElement {
  const char* positionKey;
  const char* captionKey;  // nullptr: no caption (the page time)
  int32_t patientText;     // RHPAT_* item; 0 none
  bool masked;             // printed as asterisks under PrivateMask
};
const HeaderElement* HeaderElements(size_t* count);

// "Epoch %i [ %02i:%02i:%02i ] ": clock time for mode 0, elapsed time for 1; any other mode puts
// the epoch number into all three fields.
std::string PageTimeText(int32_t epoch, int16_t mode, const int32_t clock[3], const int32_t elapsed[3]);
// " %02i:%02i:%02i" of the page image: clock time for mode 0, elapsed for 1 (other modes: clock).
std::string ImageTimeText(int16_t mode, const int32_t clock[3], const int32_t elapsed[3]);
std::string DateText(int32_t year, int32_t month, int32_t day);
// A caption key is used only with at least 3 characters.
bool CaptionUsable(const char* caption);
// caption, " ", value; a masked value becomes as many asterisks as it has characters (a
// double-byte character counts once).
std::string CaptionText(const char* caption, const char* value, bool mask);

// The printed age: the subject's age on the recording's start date from the birth text
// ("%4i.%02i.%02i"), as "%iY%iM" with the subject panel's rule (years and months, the day not
// counted); the stored age text when the birth text holds no usable date or lies after the
// recording. A stored age is the age when it was typed, not on the night printed.
std::string PrintedAgeText(const char* birth, const char* storedAge, int32_t startYear, int32_t startMonth);

// The first epoch line: E - (P mod E) samples after the page start (1 to E), E = base rate x
// epoch seconds; 0 when E is not positive (no epoch grid).
int32_t EpochGridFirst(int32_t baseRate, int32_t epochSeconds, int32_t positionPoint);
// The time grid's step: 1 s of samples for pages of 30 s or less, else 10 s.
int32_t TimeGridStep(int32_t baseRate, int32_t pageSeconds);
bool TenSecondScale(int32_t pageSeconds);

// Item 7: 50000 / ((measure x H) / pageHeight) in integers; 0 (the wave library's own scale)
// when pageHeight or the inner quotient is 0.
int32_t ScaleItem(int32_t measure, int32_t height, int32_t pageHeight);
// Item 63: (sensitivity x VU x 5.0) / (EU x 1000) in single precision, truncated toward zero;
// 0 for an EU of 0.
int32_t ConverterUnitsPerMm(int32_t sensitivity, int32_t vu, int32_t eu);

// Mode values of a colour kind: colour (2) gives a 0, b 2; any other a 1, b 1.
struct InkModes {
  int32_t a, b;
};
InkModes ModesOfColourKind(intptr_t colourKind);

// A sample value printed along a trace: "%4.1f", "%2.1f" (Temp) or "%i" (Pressure, SaO2, POS)
// of (sample - VU offset) x EU / VU + EU offset; empty for types that print no value (0-3, 16-19)
// and for a VU of 0.
std::string SampleValueText(int32_t type, int32_t sample, int32_t vuOffset, int32_t eu, int32_t vu, int32_t euOffset);
// The values printed per channel: the page seconds, at most 30.
int32_t PrintedValues(int32_t pageSeconds);
// The sample index of value k of n: (rate x k x pageSeconds) / n; 0 for n of 0.
int32_t PrintedValueIndex(int32_t rate, int32_t k, int32_t pageSeconds, int32_t n);
// The sensitivity column's text: sensitivity x 0.005 as "%4.1f".
std::string SensitivityText(int32_t sensitivity);

// The page sample block: channels x S x 2 + 256 bytes; 0 when it would not fit in memory sizes.
size_t PageBlockBytes(int32_t channels, int32_t slotSamples);
// Copies a channel's page to its slot; a page longer than the slot (a channel faster than the
// base rate) is cut at the slot's end. Answers the samples copied.
int32_t CopyToSlot(int16_t* slot, int32_t slotSamples, const int16_t* page, int32_t pageSamples);

}  // namespace somnara

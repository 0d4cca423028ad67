/* WAVESIEVE: per-channel digital IIR filters for sampled channels.
 *
 * A caller creates one FilterInfoHandle, sets WSI_CHANNELS and each channel's rate and
 * cut-offs, designs (WAVESIEVECalculateElement), and then passes blocks of one channel at
 * a time through the filter calls; the filter states live in the handle, so consecutive
 * blocks of a channel continue seamlessly.
 *
 * Every export keeps the ordinal of libs/wavesieve/wavesieve.def. A NULL or dead handle
 * answers 0 (WAVESIEVEDeleteInfo: NULL) and changes nothing. Item codes, filter switches
 * and the channel of the filter calls are taken as their low 16 bits (unsigned). */
#ifndef WAVESIEVE_H
#define WAVESIEVE_H

#include "sysabi.h"

struct FilterInfo__;
typedef struct FilterInfo__* FilterInfoHandle;

#define WAVESIEVE_VERSION 200
#define WAVESIEVE_MAX_ELEMENTS 512
#define WAVESIEVE_EXTRA_NOTCHES 4

/* WSI_ items of WAVESIEVESetInfo / WAVESIEVEGetInfo. Cut-offs are kept in 0.001 Hz: the
 * plain items exchange 0.01 Hz (set x10, get /10 truncated), the RAW items 0.001 Hz. */
#define WSI_ELEMENTS 1          /* handle: elements allocated, get only */
#define WSI_CHANNELS 2          /* handle: channels in use; limited to WSI_ELEMENTS */
#define WSI_RATE 10             /* channel: sampling rate in Hz */
#define WSI_LFF 21              /* channel: first-order high-pass cut-off, 0.01 Hz */
#define WSI_HFF 22              /* channel: second-order low-pass cut-off, 0.01 Hz */
#define WSI_BPFCENTER 23        /* channel: band-pass centre, 0.01 Hz */
#define WSI_BPFWIDTH 24         /* channel: band-pass width, 0.01 Hz */
#define WSI_RAPID 25            /* channel: fourth-order low-pass cut-off, 0.01 Hz (0 off) */
#define WSI_NOTCH 26            /* channel: notch frequency, 0.01 Hz */
#define WSI_NOTCHQ 27           /* channel: notch quality factor, 0.01 */
#define WSI_LFFRAW 31           /* channel: as 21, 0.001 Hz */
#define WSI_HFFRAW 32
#define WSI_BPFCENTERRAW 33
#define WSI_BPFWIDTHRAW 34
#define WSI_RAPIDRAW 35
#define WSI_NOTCHRAW 36
#define WSI_EXTNOTCH 40         /* handle: switch that admits items 41-44 and 50-53 */
#define WSI_EXTNOTCHON 41       /* channel: extra notches on (16-bit) */
#define WSI_EXTNOTCHCOUNT 42    /* channel: extra notch sections; at most 4 are run */
#define WSI_EXTNOTCHFREQ 43     /* channel: extra notch frequency, 0.1 Hz */
#define WSI_EXTNOTCHQSTEP 44    /* channel: Q of section i is (i + 1) x the first Q (16-bit) */
#define WSI_EXTNOTCHQ 50        /* channel: 50-53, quality factor of extra section 1-4, 0.01 */

/* Multi cascade section mask */
#define WSMULTI_LFF 1
#define WSMULTI_HFF 2
#define WSMULTI_NOTCH 4

#ifdef __cplusplus
extern "C" {
#endif

/* ---- handle ------------------------------------------------------------------------- */

/* @99 () -> 200 */
int16_t WINAPI WAVESIEVEGetVersion(void);
/* @1  (element count 0-512) -> new handle with default settings and every section off;
 *     NULL above 512 or when memory is short */
FilterInfoHandle WINAPI WAVESIEVECreateInfo(int32_t count);
/* @2  (handle or NULL) -> NULL; frees the handle */
FilterInfoHandle WINAPI WAVESIEVEDeleteInfo(FilterInfoHandle handle);
/* @5  (handle, item, channel, value) -> 1 stored, also 1 when the channel is not below
 *     WSI_ELEMENTS or an extra-notch item meets a switch of 0 (nothing stored);
 *     0 for an unknown item (WSI_ELEMENTS included) */
int32_t WINAPI WAVESIEVESetInfo(FilterInfoHandle handle, int32_t item, int32_t channel, int32_t value);
/* @6  (handle, item, channel) -> the item's value; 0 for an unknown item, a channel not
 *     below WSI_ELEMENTS or an extra-notch item while the switch is 0 */
int32_t WINAPI WAVESIEVEGetInfo(FilterInfoHandle handle, int32_t item, int32_t channel);
/* @10 (handle) -> 1: designs every channel in use and clears its states */
int32_t WINAPI WAVESIEVECalculateElement(FilterInfoHandle handle);
/* @11 (handle) -> 1: clears the states of every channel in use */
int32_t WINAPI WAVESIEVEClearElement(FilterInfoHandle handle);
/* @12 (handle, channel) -> 1 after designing and clearing it, 0 unless 0 <= channel < channels */
int32_t WINAPI WAVESIEVECalculateElementCh(FilterInfoHandle handle, int32_t channel);
/* @13 (handle, channel) -> 1 after clearing its states, 0 unless 0 <= channel < channels */
int32_t WINAPI WAVESIEVEClearElementCh(FilterInfoHandle handle, int32_t channel);

/* ---- filters -------------------------------------------------------------------------
 * (handle, switch, channel, ...) -> 1 when it ran; 0 for a dead handle, a channel not
 * below WSI_CHANNELS or a NULL buffer, and then nothing is written. A count of 0 or less
 * writes nothing. Strides are in bytes. Switch: HFF, notch, band-pass and Rapid 0 = pass
 * through, else filter; LFF 0 = pass through, 1 = one stage, 2 = two stages, other values
 * write nothing; Multi: WSMULTI_* mask. 16-bit outputs are truncated toward zero and
 * saturated, 32-bit outputs truncated toward zero (a value beyond 32 bits gives INT32_MIN,
 * as the processor's conversion does). LongShort calls filter (x - offset) and scale the
 * output by 1/divisor (a divisor below 1 counts as 1). */

/* @22 */ int32_t WINAPI WAVESIEVEHFFShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count);
/* @32 */ int32_t WINAPI WAVESIEVEHFFFloatData(FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count);
/* @50 */ int32_t WINAPI WAVESIEVEHFFLongData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @42 */ int32_t WINAPI WAVESIEVEHFFLongShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t divisor, int32_t offset);
/* @23 */ int32_t WINAPI WAVESIEVELFFShortData(FilterInfoHandle h, int32_t mode, int32_t channel, const int16_t* in, int16_t* out, int32_t count);
/* @33 */ int32_t WINAPI WAVESIEVELFFFloatData(FilterInfoHandle h, int32_t mode, int32_t channel, const float* in, float* out, int32_t count);
/* @51 */ int32_t WINAPI WAVESIEVELFFLongData(FilterInfoHandle h, int32_t mode, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @43 */ int32_t WINAPI WAVESIEVELFFLongShortData(FilterInfoHandle h, int32_t mode, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t divisor, int32_t offset);
/* @24 */ int32_t WINAPI WAVESIEVENotchShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count);
/* @34 */ int32_t WINAPI WAVESIEVENotchFloatData(FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count);
/* @52 */ int32_t WINAPI WAVESIEVENotchLongData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @44 */ int32_t WINAPI WAVESIEVENotchLongShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t divisor, int32_t offset);
/* @20 */ int32_t WINAPI WAVESIEVEBandPassShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count);
/* @30 */ int32_t WINAPI WAVESIEVEBandPassFloatData(FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count);
/* @53 */ int32_t WINAPI WAVESIEVEBandPassLongData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @45 */ int32_t WINAPI WAVESIEVEBandPassLongShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t divisor, int32_t offset);
/* @21 */ int32_t WINAPI WAVESIEVERapidShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count);
/* @41 strides rounded toward zero to a multiple of 2 (negative strides step backwards) */
/* @41 */ int32_t WINAPI WAVESIEVERapidShortDataEx(FilterInfoHandle h, int32_t sw, int32_t channel, const int16_t* in, int16_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @31 */ int32_t WINAPI WAVESIEVERapidFloatData(FilterInfoHandle h, int32_t sw, int32_t channel, const float* in, float* out, int32_t count);
/* @54 */ int32_t WINAPI WAVESIEVERapidLongData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @46 */ int32_t WINAPI WAVESIEVERapidLongShortData(FilterInfoHandle h, int32_t sw, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t divisor, int32_t offset);
/* Multi: LFF first stage, (LongShort only: the extra notches), HFF, notch, each when its
 * bit is set and its section is on. 16-bit: one stride rounded down to a multiple of 2;
 * float: one stride rounded down to a multiple of 4; 32-bit input strides to a multiple
 * of 4; the 16-bit output stride of @47 to a multiple of 2. Strides are unsigned. */
/* @25 */ int32_t WINAPI WAVESIEVEMultiShortData(FilterInfoHandle h, int32_t mask, int32_t channel, const int16_t* in, int16_t* out, int32_t count, int32_t stride);
/* @35 */ int32_t WINAPI WAVESIEVEMultiFloatData(FilterInfoHandle h, int32_t mask, int32_t channel, const float* in, float* out, int32_t count, int32_t stride);
/* @55 */ int32_t WINAPI WAVESIEVEMultiLongData(FilterInfoHandle h, int32_t mask, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride);
/* @56 */ int32_t WINAPI WAVESIEVEMultiLongDataEx(FilterInfoHandle h, int32_t mask, int32_t channel, const int32_t* in, int32_t* out, int32_t count, int32_t inStride, int32_t outStride, int32_t offset);
/* @47 */ int32_t WINAPI WAVESIEVEMultiLongShortData(FilterInfoHandle h, int32_t mask, int32_t channel, const int32_t* in, int16_t* out, int32_t count, int32_t inStride, int32_t outStride, int32_t divisor, int32_t offset);

/* @14 (handle, channel, value, count) -> 1 after running the LFF first stage, HFF and notch
 *     (those that are on) count times over the constant value, keeping only the states;
 *     0 unless 0 <= channel < channels */
int32_t WINAPI WAVESIEVERepeatElementChData(FilterInfoHandle h, int32_t channel, int32_t value, int32_t count);
/* @26 (handle, samples, count, out minimum, out maximum) -> 1; 0 for a dead handle, and
 *     0 with both results 0 for a count below 1 (no sample is read) */
int32_t WINAPI WAVESIEVEGetMinMaxShortData(FilterInfoHandle h, const int16_t* samples, int32_t count, int32_t* minimum, int32_t* maximum);
/* @36 the same over floats */
int32_t WINAPI WAVESIEVEGetMinMaxFloatData(FilterInfoHandle h, const float* samples, int32_t count, float* minimum, float* maximum);

#ifdef __cplusplus
}
#endif

#endif

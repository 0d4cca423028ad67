/* SPECTRAPLOT: averaged power spectra of blocks of 16-bit samples, and the band measures
 * that the analyses take from them.
 *
 * A caller creates one object of N = 2^order points, sets its window, mode and sampling
 * rate, clears it, adds blocks of samples and then reads band power, edge and mean
 * frequency and a power-law fit over a range of bins. The library is imported by ordinal
 * only (platform/spectraplot/SPECTRAPLOT.def); the names below are ours.
 *
 * Definitions. A block of n samples x[0..n-1] (1 <= n <= N) is multiplied by the window
 * w[0..n-1] of length n and zero-padded to N points; X[k] is its discrete Fourier transform
 * X[k] = sum x[j] w[j] exp(-2 pi i j k / N). The block's one-sided power spectrum has the
 * N/2 + 1 bins k = 0 .. N/2:
 *
 *     P[k] = c[k] |X[k]|^2 / (N U),   U = sum of w[j]^2 over the n samples,
 *     c[0] = c[N/2] = 1, c[k] = 2 otherwise,
 *
 * so that the bins sum to sum (x w)^2 / U: with the rectangular window exactly the mean
 * square of the block (Parseval), with the others the mean square of stationary noise. A
 * sine of amplitude a at a bin frequency gives a^2 / 2 there (rectangular window). A block
 * whose window sums to 0 (a one-sample Hann block) adds a spectrum of zeros. The object's
 * spectrum is the mean of the spectra of the blocks added since it was created or cleared.
 *
 * Windows, over the n samples of the block (j = 0 .. n-1, the periodic forms):
 *     rectangular w = 1; Hann w = 0.5 - 0.5 cos(2 pi j / n); Hamming w = 0.54 - 0.46 cos(2 pi j / n).
 *
 * Bin width: w_bin = rate / N hertz, the frequency of bin k is k w_bin. Bin k holds the
 * power of [(k - 1/2) w_bin, (k + 1/2) w_bin], bin 0 of [0, w_bin / 2] and bin N/2 of
 * [(N/2 - 1/2) w_bin, N/2 w_bin].
 *
 * A range of bins first..last is inclusive and valid when 0 <= first <= last <= N/2.
 *
 * Same input, same figures in every build: the FFT, the windows and the fit use their own
 * sine, cosine, logarithm and exponential (platform/fpmath.h), never the C library's.
 *
 * A NULL or dead object, an index other than 0, an invalid range or an unknown value
 * answers 0 (@2: NULL) and changes nothing; nothing outside the caller's buffers or the
 * spectrum is ever read or written. */
#ifndef SPECTRAPLOT_H
#define SPECTRAPLOT_H

#include "sysabi.h"

struct SpectraPlot__;
typedef struct SpectraPlot__* SpectraPlotHandle;

#define SPECTRAPLOT_MIN_ORDER 8    /* 256 points */
#define SPECTRAPLOT_MAX_ORDER 12   /* 4096 points */

/* @3 modes */
#define SPMODE_POWER 1             /* averaged power spectrum, as defined above (the only mode) */

/* @5 items */
#define SPI_RATE 6                 /* index 0: sampling rate in Hz, 0 or above (0: no rate yet) */

/* @7 windows */
#define SPWIN_RECTANGULAR 0
#define SPWIN_HANN 1
#define SPWIN_HAMMING 2

/* @11 kinds */
#define SPDATA_SINGLE 0            /* the spectrum becomes this block's alone (the mean of one block) */
#define SPDATA_AVERAGE 2           /* the block's spectrum joins the mean of the object's spectrum */
#define SPDATA_RUNNING 3           /* the same, for callers that read the running mean back
                                      through @13 after each group of blocks */

/* @13 kinds */
#define SPCOPY_POWER 1             /* the mean power spectrum, bins 0..N/2 as float32 */

/* @28 model and weighting */
#define SPFIT_POWERLAW 0           /* log P = log A - k log f, least squares over the bins */
#define SPFIT_EACHBIN 1            /* every usable bin counts once */

#ifdef __cplusplus
extern "C" {
#endif

/* @1  (order 8-12) -> a new object of 2^order points: mode SPMODE_POWER, rectangular
 *     window, rate 0, empty spectrum; NULL for another order or when memory is short */
SpectraPlotHandle WINAPI SpectraPlotCreate(int32_t order);
/* @2  (object or NULL) -> NULL, which the caller stores back; frees a live object */
SpectraPlotHandle WINAPI SpectraPlotDelete(SpectraPlotHandle object);
/* @3  (object, mode) -> 1 stored; 0 for a mode other than SPMODE_POWER */
int32_t WINAPI SpectraPlotSetMode(SpectraPlotHandle object, int32_t mode);
/* @5  (object, item, index, value) -> 1 stored; 0 for an item other than SPI_RATE, an index
 *     other than 0 or a negative rate. The rate takes effect at once for every query. */
int32_t WINAPI SpectraPlotSetInfo(SpectraPlotHandle object, int32_t item, int32_t index, int32_t value);
/* @7  (object, window SPWIN_*) -> 1 stored; 0 for another value. It applies to the blocks
 *     added afterwards; the blocks already averaged keep theirs. */
int32_t WINAPI SpectraPlotSetWindow(SpectraPlotHandle object, int32_t window);
/* @8  (object) -> 1: the spectrum is emptied (no block, every bin 0) */
int32_t WINAPI SpectraPlotClear(SpectraPlotHandle object);
/* @11 (object, kind SPDATA_SINGLE, SPDATA_AVERAGE or SPDATA_RUNNING, index 0, samples, count
 *     1..N) -> the number of blocks in the mean now (1 after the first block since the clear,
 *     always 1 for SPDATA_SINGLE); 0 for another kind or index, a NULL buffer or a count
 *     outside 1..N, and then nothing is read and the spectrum is kept. Exactly count samples
 *     are read; fewer than N are zero-padded. SPDATA_AVERAGE and SPDATA_RUNNING add to the
 *     one mean: blocks of either kind may follow each other. SPDATA_SINGLE first empties the
 *     spectrum, so that every measure then reads this block's spectrum alone (the
 *     respiration analysis takes one spectrum per second that way). */
int32_t WINAPI SpectraPlotAddData(SpectraPlotHandle object, int32_t kind, int32_t index, const int16_t* samples, int32_t count);
/* @13 (object, kind SPCOPY_POWER, index 0, out) -> the bins written, N/2 + 1: out[k] = P[k]
 *     of the mean spectrum as float32 (all 0 while it is empty); out must have room for
 *     N/2 + 1 floats. 0 and nothing written for another kind or index or a NULL out. */
int32_t WINAPI SpectraPlotCopySpectrum(SpectraPlotHandle object, int32_t kind, int32_t index, float* out);
/* @14 (object, index 0, first, last) -> sum of P[first..last] of the mean spectrum
 *     (0 while it is empty) */
float WINAPI SpectraPlotBandPower(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last);
/* @19 (object) -> the bin width rate / N in Hz; 0 while the rate is 0. It needs no block:
 *     callers take it before their first block and after a clear. */
float WINAPI SpectraPlotBinWidth(SpectraPlotHandle object);
/* @24 (object, index 0, first, last) -> the power-weighted mean frequency of the bins,
 *     sum(k w_bin P[k]) / sum(P[k]) over first..last, in Hz; 0 when their power is 0 or the
 *     rate is 0 */
float WINAPI SpectraPlotMeanFrequency(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last);
/* @26 (object, index 0, first, last, percent 0-100) -> the spectral edge in Hz: the
 *     frequency below which percent % of the power of bins first..last lies, each bin's
 *     power spread evenly over its own band (above). The edge lies in the first bin j
 *     with power whose cumulative power reaches the share: lower(j) + width(j) x (share -
 *     power below j) / P[j]. Flat power over the bins gives a + p (b - a) with
 *     a = lower(first), b = upper(last), p = percent / 100; percent 0 gives the lower end
 *     of the first bin with power. 0 when their power is 0 or the rate is 0. */
float WINAPI SpectraPlotEdgeFrequency(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last, int32_t percent);
/* @28 (object, index 0, model SPFIT_POWERLAW, weighting SPFIT_EACHBIN, first, last,
 *     out[3]) -> 1 when fitted: the straight line log P[k] = log A - k_fit log f_k through
 *     the bins of first..last with f_k > 0 and P[k] > 0 (natural logarithms, ordinary
 *     least squares), out[0] = k_fit (the exponent of 1/f^k: positive for a falling
 *     spectrum), out[1] = A (the fitted power at 1 Hz, in the units of P), out[2] = r^2 of
 *     the line (1 when the points lie on it exactly). 0 with out[0..2] = 0 when it cannot
 *     fit (fewer than two usable bins, rate 0, a bad object, index, model, weighting or
 *     range); 0 and nothing written for a NULL out. */
int32_t WINAPI SpectraPlotFit(SpectraPlotHandle object, int32_t index, int32_t model, int32_t weighting, int32_t first, int32_t last, double* out);

/* The numbers the respiration analysis calls for the same three measures; each answers
 * exactly what its neighbour above answers for the same arguments:
 *     @15 (object, index 0, first, last) band power, as @14;
 *     @25 (object, index 0, first, last) the characteristic frequency of the bins: the
 *         power-weighted mean frequency, as @24 (0 when their power is 0);
 *     @27 (object, index 0, first, last, percent) the frequency below which percent % of
 *         the bins' power lies, as @26. */
float WINAPI SpectraPlotSumPower(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last);
float WINAPI SpectraPlotCharacteristicFrequency(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last);
float WINAPI SpectraPlotPercentEdge(SpectraPlotHandle object, int32_t index, int32_t first, int32_t last, int32_t percent);

#ifdef __cplusplus
}
#endif

#endif

// The FFT objects of the DSA trend slots, behind a port. The library binds the port over
// SPECTRAPLOT (spectraport.cpp) from the start; tests bind their own, and nullptr unbinds (no
// FFT object is made then, the slots still get their blocks).
#pragma once
#include <cstdint>

namespace breathkit {

class FftPort {
 public:
  virtual ~FftPort() = default;
  // A new FFT object of 2^order points, nullptr on failure.
  virtual void* Create(int32_t order) = 0;
  // The record's 16-bit FFT option (the analysis window), then the object's mode (the trend
  // slots pass 1).
  virtual void SetOption(void* object, int16_t option) = 0;
  virtual void SetMode(void* object, int32_t mode) = 0;
  // Releases the object; answers what the slot keeps afterwards (nullptr once released).
  virtual void* Release(void* object) = 0;

  // What the DSA reduction asks of an object. A port that only makes objects answers 0 and
  // the DSA points keep their content.
  // The sampling rate in Hz, then an emptied spectrum.
  virtual void SetRate(void*, int32_t) {}
  virtual void Clear(void*) {}
  // Adds a window of count samples to the running spectrum; the windows in it now.
  virtual int32_t AddWindow(void*, const int16_t*, int32_t) { return 0; }
  // Copies the running spectrum into out (room for 2^order / 2 + 1 floats); the bins copied.
  virtual int32_t CopySpectrum(void*, float*) { return 0; }
  // The width of one spectral line in Hz (0 without a rate), and the power of lines a..b.
  virtual float LineWidth(void*) { return 0.0f; }
  virtual float BandPower(void*, int32_t, int32_t) { return 0.0f; }
};

// nullptr unbinds. The port outlives every record that holds one of its objects.
void BindFftPort(FftPort* port);
FftPort* BoundFftPort();
// The port over SPECTRAPLOT, bound until a caller binds another.
FftPort* SpectraplotFft();

// The order of an FFT length of 256-4096 in powers of two, 0 for any other length.
int32_t FftOrder(int32_t length);

}  // namespace breathkit

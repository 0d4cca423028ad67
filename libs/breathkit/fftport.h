// The FFT objects of the DSA trend slots, behind a port that the trend reduction binds to the
// FFT library. Until a port is bound, no FFT object is made (the slots still get their blocks).
#pragma once
#include <cstdint>

namespace breathkit {

class FftPort {
 public:
  virtual ~FftPort() = default;
  // A new FFT object of the given kind (the trend slots ask for kind 9), nullptr on failure.
  virtual void* Create(int32_t kind) = 0;
  // The record's 16-bit FFT option, then the object's mode (the trend slots pass 1).
  virtual void SetOption(void* object, int16_t option) = 0;
  virtual void SetMode(void* object, int32_t mode) = 0;
  // Releases the object; answers what the slot keeps afterwards (nullptr once released).
  virtual void* Release(void* object) = 0;
};

// nullptr unbinds. The port outlives every record that holds one of its objects.
void BindFftPort(FftPort* port);
FftPort* BoundFftPort();

}  // namespace breathkit

// What the engine needs of the libraries around it, as one small interface: the plug-in gives
// the real calls (WAVESIEVE, SPECTRAPLOT, WinHelp), native tests give fakes that record them.
#pragma once

namespace stagewise {

// The libraries' objects, opaque to the engine.
using FilterHandle = void*;
using SpectrumHandle = void*;

class StageServices {
 public:
  virtual ~StageServices() = default;
  virtual void DeleteFilter(FilterHandle filter) = 0;        // WAVESIEVEDeleteInfo
  virtual void DeleteSpectrum(SpectrumHandle spectrum) = 0;  // SPECTRAPLOT ordinal 2
  virtual void QuitHelp(const char* helpPath) = 0;            // WinHelp's quit command
  // A settings file that the close could not save (it keeps what it held before).
  virtual void SaveFailed(const char* /*path*/) {}
};

}  // namespace stagewise

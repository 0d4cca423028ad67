// The filter calls as the analysis engines use them, behind one small interface, so that an
// engine runs natively without the DLL and its tests can give a fake (bank_fake.h). The
// engines' role and slot filters are WAVESIEVE infos; WaveSieveBank makes the real calls.
#pragma once
#include <cstdint>

namespace wavesieve {

// A filter info, opaque to the engines.
using FilterHandle = void*;

// Items the engines set (the library's WSI_ codes; cut-offs in 0.01 Hz).
enum FilterItem : int32_t {
  FILTER_ELEMENTS_IN_USE = 2,
  FILTER_RATE = 10,
  FILTER_LFF = 21,
  FILTER_HFF = 22,
  FILTER_BPF_CENTER = 23,
  FILTER_BPF_WIDTH = 24,
};

class FilterBank {
 public:
  virtual ~FilterBank() = default;
  virtual FilterHandle Create(int32_t elements) = 0;  // none when it cannot
  virtual void Delete(FilterHandle filter) = 0;
  virtual int32_t Set(FilterHandle filter, int32_t item, int32_t element, int32_t value) = 0;
  virtual int32_t Design(FilterHandle filter) = 0;  // designs every element in use, clears the states
  virtual int32_t ClearStates(FilterHandle filter) = 0;
  // Each pass continues the element's state; in and out may be the same buffer. LowCut is the
  // element's high-pass (WSI_LFF), HighCut its low-pass (WSI_HFF).
  virtual int32_t LowCut(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) = 0;
  virtual int32_t HighCut(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) = 0;
  virtual int32_t BandPass(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) = 0;
};

// The exported calls, with the filter switch on.
class WaveSieveBank final : public FilterBank {
 public:
  FilterHandle Create(int32_t elements) override;
  void Delete(FilterHandle filter) override;
  int32_t Set(FilterHandle filter, int32_t item, int32_t element, int32_t value) override;
  int32_t Design(FilterHandle filter) override;
  int32_t ClearStates(FilterHandle filter) override;
  int32_t LowCut(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) override;
  int32_t HighCut(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) override;
  int32_t BandPass(FilterHandle filter, int32_t element, const int16_t* in, int16_t* out, int32_t count) override;
};

}  // namespace wavesieve

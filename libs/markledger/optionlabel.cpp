// Display texts of acquisition-setting events: kind in bits 24-31, item in 16-23, value in 0-15.
#include <cstdio>
#include <cstring>
#include <string>

#include "ledger.h"
#include "platform/ctext.h"
#include "platform/guarded.h"

namespace markledger {

namespace {

struct Named {
  int value;
  const char* text;
};

const char* Lookup(const Named* table, size_t n, int value) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].value == value) return table[i].text;
  return nullptr;
}

template <size_t N>
const char* Lookup(const Named (&table)[N], int value) {
  return Lookup(table, N, value);
}

using plat::CText;

const Named kSignalNames[] = {{0, "( OFF )"},   {1, "( EVENT )"},     {2, "( MARK1 )"}, {3, "( MARK2 )"},
                              {4, "( EEG )"},   {5, "( EOG )"},       {6, "( EMG )"},   {7, "( ECG )"},
                              {8, "( Resp )"},  {9, "( Temp )"},      {10, "( Presuure )"}, {11, "( SpO2 )"},
                              {12, "( Audio )"}, {13, "( Pulse )"},   {14, "( GSR )"},  {15, "( POS )"},
                              {20, "( EXT )"}};

const Named kDeviceNames[] = {{0, "( EVENT )"}, {1, "( MARK )"}, {2, "( ELECTRODE )"}, {3, "( RESP )"},
                              {4, "( PULSE )"}, {5, "( POS )"},  {6, "( DIGITAL )"},   {7, "( EXT )"}};

const Named kInputNames[] = {
    {0, "( R )"},        {1001, "( Fp1 )"},   {1002, "( Fp2 )"},    {1003, "( F3 )"},    {1004, "( F4 )"},
    {1005, "( C3 )"},    {1006, "( C4 )"},    {1007, "( P3 )"},     {1008, "( P4 )"},    {1009, "( O1 )"},
    {1010, "( O2 )"},    {1011, "( F7 )"},    {1012, "( F8 )"},     {1013, "( T3 )"},    {1014, "( T4 )"},
    {1015, "( T5 )"},    {1016, "( T6 )"},    {1017, "( Fz )"},     {1018, "( Cz )"},    {1019, "( Pz )"},
    {1020, "( 20 )"},    {1021, "( Pg1 )"},   {1022, "( Pg2 )"},    {1023, "( A1 )"},    {1024, "( A2 )"},
    {2000, "( MARK )"},  {2010, "( RESP1 )"}, {2011, "( RESP2 )"},  {2012, "( RESP3 )"}, {2020, "( POS )"},
    {2030, "( Pulse )"}, {2040, "( DIG SpO2 )"}, {2041, "( DIG HR )"}, {2042, "( DIG Pulse )"},
    {2050, "( EXT1 )"},  {2051, "( EXT2 )"},  {2052, "( EXT3 )"},   {2053, "( EXT4 )"},  {5001, "( L+R )"},
    {5002, "( AV )"},    {5003, "( SD )"}};

std::string OrEmpty(const char* s) { return s ? s : ""; }

std::string InputName(int v) {
  if (v >= 100 && v <= 355) return CText("( %3i )", v - 100);
  return OrEmpty(Lookup(kInputNames, v));
}

// "( OFF )" for 0, else the value in its unit.
std::string OffOr(int v, const char* fmt, double scale) { return v == 0 ? "( OFF )" : CText(fmt, v * scale); }

std::string AmplifierItem(int item, int v) {
  switch (item) {
    case 1: return "Signal " + OrEmpty(Lookup(kSignalNames, v) ? Lookup(kSignalNames, v) : "( --- )");
    case 2: return "Device " + OrEmpty(Lookup(kDeviceNames, v));
    case 3: return "G1 " + InputName(v);
    case 4: return "G2 " + InputName(v);
    case 5: return v % 10 == 0 ? CText("Sens ( %4iuV )", v / 10) : CText("Sens ( %4.1fuV )", v * 0.1);
    case 6: return "TC " + OffOr(v, "( %2.2fsec )", 0.001);
    case 7: return "LFF " + OffOr(v, "( %2.2fHz )", 0.01);
    case 8: return "HFF " + (v == 0 ? std::string("( OFF )") : CText("( %3iHz )", v));
    case 9: return CText("CAL ( %4iuV )", v);
    case 10: return "Color " + (v == 0 ? std::string("( OFF )") : CText("( Color%i )", v));
    case 11: return "Notch " + std::string(v == 0 ? "( OFF )" : v == 1 ? "( ON )" : "");
  }
  return "";
}

}  // namespace

std::string OptionEventLabel(int32_t code, int first, int last) {
  int kind = OptionKind(code), item = int((uint32_t(code) >> 16) & 0xFF), v = int(code & 0xFFFF);
  switch (kind) {
    case 1: return v == 0 ? "Monatge (Free)" : CText("Monatge ( %i )", v);
    case 2: {
      static const char* const kRefs[] = {"( STD )", "( L+R )", "( AV )", "( SD )", "( >A1 )", "( >A2 )"};
      return std::string("Reference ") + (v <= 5 ? kRefs[v] : "( Others )");
    }
    case 3: {
      char range[32];
      if (first == 0 && last == 0) std::snprintf(range, sizeof range, "[ ALL ]");
      else std::snprintf(range, sizeof range, "[ %2i-%2i ]", first, last);
      return "Amp " + AmplifierItem(item, v) + range;
    }
    case 11:
      if (item == 0) return "PS STOP";
      if (item == 1) return "PS START " + (v == 0 ? std::string("( Single )") : CText("( %2.1fHz )", v * 0.1));
      return "";
    case 12:
      switch (item) {
        case 0: return "HV STOP";
        case 1: return "HV START ";
        case 2: return "After HV START ";
        case 3: return "HV " + CText("( %isec )", v);
        case 4: return "After HV " + CText("( %isec )", v);
      }
      return "";
  }
  return "";
}

}  // namespace markledger

extern "C" int32_t WINAPI MARKLEDGERGetOptionEventLabel(int32_t code, int16_t firstChannel, int16_t lastChannel,
                                                        char* buffer) {
  if (!buffer) return -1;
  buffer[0] = 0;
  return plat::Guarded<int32_t>(-1, [&]() -> int32_t {
    std::string label = markledger::OptionEventLabel(code, firstChannel, lastChannel);
    std::memcpy(buffer, label.c_str(), label.size() + 1);
    return -1;
  });
}

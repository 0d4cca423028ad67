// The committed report texts (bytes as the library writes them) that the text tests compare
// against, and the folder a run writes its texts to when BREATHKIT_TEXT_GOLDEN_OUT names one.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace breathkit_test {

inline std::string GoldenPath(const std::string& name) { return std::string(BREATHKIT_TEXT_GOLDENS) + "/" + name; }

inline std::string ReadGolden(const std::string& name) {
  std::ifstream in(GoldenPath(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the text under its golden's name into BREATHKIT_TEXT_GOLDEN_OUT when that is set.
inline void OfferGolden(const std::string& name, const std::string& text) {
  if (const char* out = std::getenv("BREATHKIT_TEXT_GOLDEN_OUT"))
    std::ofstream(std::string(out) + "/" + name, std::ios::binary) << text;
}

}  // namespace breathkit_test

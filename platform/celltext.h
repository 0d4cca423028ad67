// The lines of cells that the libraries' text exports write (logs, report texts, tables): each
// cell as given, the separator where the layout puts one, CR LF at the end of each line, the
// lines counted. A text class adds its own cells over it, and each call answers that class.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

template <class Self>
class CellText {
 public:
  explicit CellText(char sep) : sep_(sep) {}
  Self& Put(const char* s) {
    out_ += s;
    return self();
  }
  Self& Put(const std::string& s) {
    out_ += s;
    return self();
  }
  Self& Sep() {
    out_ += sep_;
    return self();
  }
  // A cell and the separator after it.
  Self& Cell(const char* s) { return Put(s).Sep(); }
  Self& Cell(const std::string& s) { return Put(s).Sep(); }
  Self& End() {
    out_ += "\r\n";
    ++lines_;
    return self();
  }
  std::string& text() { return out_; }
  int32_t lines() const { return lines_; }

 protected:
  std::string out_;
  int32_t lines_ = 0;

 private:
  Self& self() { return static_cast<Self&>(*this); }
  char sep_;
};

}  // namespace plat

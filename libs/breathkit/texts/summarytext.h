// The report summary tables: lines of cells in plain form (each cell ended by the caller's
// separator) or layout form (cells that carry their own alignment mark, ">" right, "@"
// centred, for the report page), written whole into the caller's block or not at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "libs/breathkit/record/record.h"
#include "reportlabels.h"
#include "libs/breathkit/record/textfmt.h"

namespace breathkit {

// A number cell's format in each form: plain text, and layout text with its mark and blanks.
struct CellFormat {
  const char* plain;
  const char* layout;
};

// The separator character of a separator argument: 0 comma, 1 blank, 2 TAB, any other comma.
char SeparatorOf(int32_t separator);

class SummaryTable {
 public:
  SummaryTable(int32_t language, bool layout, char separator)
      : language_(language), layout_(layout), sep_(separator) {}
  bool layout() const { return layout_; }
  const char* Text(Label id) const { return LabelText(language_, id); }

  // Text into the current cell, without ending it.
  SummaryTable& Put(const std::string& text) {
    text_ += text;
    return *this;
  }
  SummaryTable& Put(Label id) { return Put(Text(id)); }
  // Ends the current cell (n times: n - 1 empty cells follow).
  SummaryTable& Sep(int n = 1) {
    text_.append(size_t(n), sep_);
    return *this;
  }
  SummaryTable& Cell(const std::string& text) { return Put(text).Sep(); }
  SummaryTable& Cell(Label id) { return Put(id).Sep(); }
  // A column heading: centred ("@") in layout text.
  SummaryTable& Heading(Label id) { return Put(layout_ ? std::string("@") + Text(id) : std::string(Text(id))); }
  // A number by the form's format, into the current cell.
  SummaryTable& Number(const CellFormat& f, std::initializer_list<fmt::Arg> args) {
    return Put(fmt::Format(layout_ ? f.layout : f.plain, args));
  }
  // Ends the line (the cell in progress with it).
  SummaryTable& End() {
    text_ += "\r\n";
    ++lines_;
    return *this;
  }

  const std::string& text() const { return text_; }
  int32_t lines() const { return lines_; }
  // Writes the text and its NUL after the last CR LF into the size bytes of a block when both
  // fit; a block too small for them gets a NUL in its first byte. Answers the lines written, 0
  // when none were.
  int32_t Deliver(char* bytes, size_t size) const;

 private:
  int32_t language_;
  bool layout_;
  char sep_;
  std::string text_;
  int32_t lines_ = 0;
};

}  // namespace breathkit

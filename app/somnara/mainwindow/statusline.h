// The status bar's message field as a state of its own (text, colour, pending clear) and the
// local-time conversion of the clock that stays valid after 2037. Portable: the window code in
// status.cpp applies what these decide.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace somnara {

// Status kinds of StatusShowMessage (compared as 16-bit signed values).
constexpr int16_t kStatusClock = 0, kStatusNote = 1, kStatusError = 2, kStatusOpenMode = 5;
constexpr uint32_t kNoteColour = 0xC0C0C0, kErrorColour = 0x0000FF;
constexpr uint32_t kErrorClearMs = 20000;

// What one message asks of the bar's windows.
struct StatusEffect {
  int part;              // status part whose text is set: 0 clock, 1 open mode; -1 none
  bool field;            // the message field takes the text and colour
  uint32_t colour;
  bool beep;
  bool killClear;        // a running clear timer is killed
  bool startClear;       // the clear timer starts with kErrorClearMs
};

class StatusLine {
 public:
  // Decides the effect of a message of a kind; notes and errors are kept with the tick of
  // plat::TickCount at which an error is due to be cleared.
  StatusEffect Show(int16_t kind, const char* text);
  // True when an error is shown and its 20 seconds have passed by plat::TickCount: a clear timer
  // message that arrives early (a timer restarted by a newer error) clears nothing.
  bool ClearDue() const;
  const char* Text() const { return text_; }
  uint32_t Colour() const { return colour_; }
  bool ErrorPending() const { return pending_; }

 private:
  char text_[256] = {};
  uint32_t colour_ = kNoteColour;
  bool pending_ = false;
  uint32_t shownAt_ = 0;
};

// The text of the clock for a count of seconds since 1970-01-01 00:00:00 UTC ("%02i:%02i:%02i"
// of the local time); answers false and leaves "" when the conversion fails.
bool ClockText(uint32_t seconds, char* out, size_t size);

// Local time of an unsigned count of seconds since 1970 (dates after 2037 included): the count
// is brought into 2010-2037 by whole 28-year calendar cycles (and the missing leap days of 2100
// corrected), converted by the C library and its year put back. Answers the C library's shared
// record, valid until the next conversion; nullptr when t is nullptr or the conversion fails.
std::tm* WideLocalTime(const uint32_t* t);

}  // namespace somnara

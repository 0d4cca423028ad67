// The subject panel's rules: which text each control edits and how much of it, the remembered
// entries of PATIENT.INF, height and weight input and the age from the birth date. Portable:
// the panel window only shows what these answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/somnara/recording/view.h"

namespace somnara {

constexpr int kRememberedKeys = 20;    // keys 0-19 of a section, key 0 the most recent
constexpr int kRememberedEntry = 128;  // the buffer an entry is read with

// One text field of the panel: its control, the patient text it sets, the characters taken
// from the control and the size of the subject field (terminating zero included). Whatever
// reaches a field, typed or picked from a remembered list, is cut to Accepted() characters.
struct SubjectField {
  int control;
  int32_t item;                      // RHPAT_ item
  int read;                          // characters read from the control on a focus loss
  int capacity;                      // size of the subject field
  int limit;                         // the control's text limit (0: none set)
  const char* section;               // PATIENT.INF section, nullptr without a remembered list
  char (Subject::*text)[kPatientText];
  int Accepted() const { return read < capacity - 1 ? read : capacity - 1; }
};

// The text fields in control order (ID, names, sex, then the remembered-list fields), and
// the comments (1220-1224) which share one row each of their own.
const SubjectField* SubjectFields(size_t* count);
const SubjectField* FindSubjectField(int control);
// Where a field of the table keeps its text inside a subject (the comments included).
char* SubjectText(Subject& s, const SubjectField& f);

// Copies src into the field's text, cut to its accepted length on a whole character.
// Answers true when the stored text changed.
bool StoreFieldText(Subject& s, const SubjectField& f, const char* src);

// The remembered list after text t was taken: key 0 = t unless dropped (a Shift selection),
// then the other entries in their order without t, cut at 20; empty values for the keys left.
std::vector<std::string> RewriteRemembered(const std::vector<std::string>& list, const std::string& t, bool dropT);

// The non-empty entries of a section in key order (read with a 128-character buffer).
std::vector<std::string> ReadRemembered(const char* path, const char* section);
// Writes the 20 keys of a section ("%u" keys, values in double quotes, empty when none) in
// one save: the file is replaced only when every key was written.
bool WriteRemembered(const char* path, const char* section, const std::vector<std::string>& values);

// Height from its control: up to 5 characters as a decimal number, 50-220 cm accepted, kept in
// tenths. Weight: 5-300 kg, kept in grams. False (nothing written) for anything else.
bool ParseHeight(const char* text, int32_t* tenths);
bool ParseWeight(const char* text, int32_t* grams);
// "%3.1f" of the stored tenths x 0.1 (grams x 0.001).
void HeightText(int32_t tenths, char* out, size_t size);
void WeightText(int32_t grams, char* out, size_t size);
// "%4i.%02i.%02i" and "%iY%iM".
void BirthText(int32_t year, int32_t month, int32_t day, char* out, size_t size);
void AgeText(int32_t years, int32_t months, char* out, size_t size);

// The age on a date from the birth year and month (the day is not used): false when it would
// be negative (born after that month).
bool AgeOn(int32_t birthYear, int32_t birthMonth, int32_t year, int32_t month, int32_t* years, int32_t* months);

// What the panel enables: the names and doctors under the privacy mask, every edit for a
// reading-only viewer (Reader above 1) and the "Update File" button.
struct SubjectAccess {
  bool masked;          // names and doctors shown as asterisks, their controls disabled
  bool editable;        // Reader 1 or less
  bool updateFile;      // "Update File" enabled
};
SubjectAccess SubjectAccessFor(int16_t privateMask, int16_t reader, bool readOnly);
// A text shown as asterisks of its length (in bytes, as the field holds it).
std::string Masked(const char* text);

// The subject panel laid out by its height. Its controls stand in rows at the template's pitch;
// in a panel lower than the rows need, the rows close up, down to a gap of one pixel between
// the tallest controls of neighbouring rows, and what still does not fit scrolls. Pixels of the
// panel's client area; the template's top margin is kept at the bottom too.
struct PanelItem {
  int32_t top, height;  // as the template places the control
  bool pinned;          // kept in sight by the panel (the "Update File" button): no row bound
};
struct PanelFit {
  int32_t pitch;   // the rows' pitch; the template's when everything fits
  int32_t extent;  // the laid-out content with its margins: above height, the panel scrolls
};
PanelFit FitPanelRows(const PanelItem* items, size_t count, int32_t firstTop, int32_t pitch, int32_t height);
// The top of a control at the template's top when its rows stand at newPitch.
int32_t FittedTop(int32_t top, int32_t firstTop, int32_t pitch, int32_t newPitch);

// What a result of the event file maker's build does: the event file state it leaves, the
// status text (kind 1 note, 2 error; 0 none) and whether the side area goes to the subject panel.
struct EventMakeOutcome {
  bool known;           // 1, 2 or 7; any other result changes nothing
  bool created;
  int16_t statusKind;
  unsigned japanese, english;  // string ids
};
EventMakeOutcome EventMakeResult(int32_t result);

}  // namespace somnara

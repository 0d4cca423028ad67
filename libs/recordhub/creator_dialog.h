// EDFSELSETUP: asks which system made an EDF file whose header does not say.
#pragma once
#include <windows.h>

#include <cstdint>

namespace recordhub {

constexpr int kCreatorCombo = 1000;
constexpr int kCreatorChoices = 14;

struct CreatorChoice {
  const char* text;
  uint16_t code;
};
extern const CreatorChoice kCreatorChoiceTable[kCreatorChoices];

struct CreatorDialogState {
  uint16_t code;       // the recording's creator code; replaced by OK
  uint16_t remembered; // the entry chosen last
  bool modal;
  INT_PTR result;      // 1 OK, 2 closed
  bool ended;
};

INT_PTR CALLBACK CreatorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the dialog over the window that has the focus and answers the code to keep.
uint16_t AskEDFCreator(uint16_t current);
void SetCreatorModule(HINSTANCE module);

}  // namespace recordhub

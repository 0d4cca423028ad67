// What the plug-in's Wine tests do in its modal dialogs: each step runs once the dialog of its
// caption is up (a timer of the test's thread looks for it), writes its picture, does what the
// user does there and ends it; the plug-in's alert box is answered with OK and counted.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace zoomtest {

struct Step {
  const char* caption;
  std::string picture;                        // a file name in the picture folder, or none
  std::vector<std::pair<int, int>> commands;  // (id, notification) sent in order
  bool close = false;                         // the close box instead of a command
  void (*action)(HWND dialog) = nullptr;      // what the user does in it first
};

struct Steps {
  std::deque<Step> steps;
  std::string pictureFolder;  // ends with a backslash
  int dialogs = 0, alerts = 0;
  void Clear() { steps.clear(), dialogs = alerts = 0; }
};
Steps& TheSteps();

// The timer procedure that runs the steps (SetTimer(nullptr, 0, 30, AnswerDialogs)).
void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD);

}  // namespace zoomtest

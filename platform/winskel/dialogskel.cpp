#include "platform/winskel/dialogskel.h"

#include <deque>
#include <mutex>

namespace winskel {

namespace {

std::mutex g_scriptLock;
std::deque<INT_PTR>& Script() {
  static std::deque<INT_PTR> answers;
  return answers;
}

bool TakeScripted(INT_PTR* answer) {
  std::lock_guard<std::mutex> hold(g_scriptLock);
  if (Script().empty()) return false;
  *answer = Script().front();
  Script().pop_front();
  return true;
}

}  // namespace

INT_PTR RunModalDialog(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, LPARAM state) {
  INT_PTR answer = 0;
  if (TakeScripted(&answer)) return answer;
  return DialogBoxParamA(module, name, owner, proc, state);
}

int ScriptDialogAnswer(INT_PTR answer) {
  std::lock_guard<std::mutex> hold(g_scriptLock);
  if (answer < 0) Script().clear();
  else Script().push_back(answer);
  return static_cast<int>(Script().size());
}

}  // namespace winskel

#include "plugins/loupeplot/dialog_steps.h"

#include "capture.h"
#include "resources/loupeplot/loupeplot_res.h"

namespace zoomtest {

Steps& TheSteps() {
  static Steps s;
  return s;
}

void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  Steps& all = TheSteps();
  if (HWND box = FindWindowA("#32770", "Alart Message...")) {
    ++all.alerts;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return;
  }
  if (all.steps.empty()) return;
  HWND d = FindWindowA("#32770", all.steps.front().caption);
  if (!d || !IsWindowVisible(d)) return;
  ++all.dialogs;
  const Step step = all.steps.front();
  all.steps.pop_front();
  UpdateWindow(d);
  RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  if (!step.picture.empty()) CaptureWindowTree(d, all.pictureFolder + step.picture);
  if (step.action) step.action(d);
  for (const auto& [id, code] : step.commands) {
    // The page wave report: the second entry of the report list.
    if (id == IDC_PAGELIST) SendDlgItemMessageA(d, id, LB_SETCURSEL, 1, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
  }
  if (step.close) SendMessageA(d, WM_CLOSE, 0, 0);
}

}  // namespace zoomtest

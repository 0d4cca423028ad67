// The one skeleton of this system's dialogs. A dialog runs on a state object that its caller
// owns and passes as the init parameter: WM_INITDIALOG binds it in DWLP_USER and the init row
// copies the settings into the controls; the command row reads them back on OK; Cancel and
// WM_CLOSE drop them. Beside it: the small fill and read helpers of the setting dialogs and the
// modal run that takes a scripted answer in tests, so that no test waits on a dialog.
#pragma once
#include <windows.h>

#include <cstdint>
#include <type_traits>

#include "platform/guarded.h"

namespace winskel {

// ---- state --------------------------------------------------------------------------------------

template <class T>
T* DialogState(HWND d) {
  return d ? reinterpret_cast<T*>(GetWindowLongPtrA(d, DWLP_USER)) : nullptr;
}
inline void BindDialogState(HWND d, void* state) { SetWindowLongPtrA(d, DWLP_USER, reinterpret_cast<LONG_PTR>(state)); }

// A dialog that keeps no state of its own (its init parameter is 0, or what it shows belongs to
// its parent): DialogClass<NoState> gives every row this one empty state, from the first
// message on.
struct NoState {};

// ---- fill and read ------------------------------------------------------------------------------
// A list index of -1 shows no entry.

inline void ComboAdd(HWND d, int id, const char* text) { SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
inline void ComboReset(HWND d, int id) { SendDlgItemMessageA(d, id, CB_RESETCONTENT, 0, 0); }
inline void ComboSelect(HWND d, int id, int32_t index) { SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
inline int32_t ComboSelection(HWND d, int id) {
  return static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0));
}
inline bool BoxChecked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
inline void BoxSet(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// ---- the rows of a dialog -----------------------------------------------------------------------

template <class S>
struct DialogClass {
  // After the state is bound. The dialog answers TRUE (the system sets the focus).
  void (*init)(HWND d, S& s) = nullptr;
  // In place of init for a dialog that gives its own answer to WM_INITDIALOG (FALSE: it has set
  // the focus itself).
  INT_PTR (*start)(HWND d, S& s) = nullptr;
  // WM_COMMAND(id, code); answers what the dialog procedure answers (TRUE: handled).
  INT_PTR (*command)(HWND d, S& s, int id, int code) = nullptr;
  // WM_CLOSE; nullptr: the dialog ends with IDCANCEL (2) and answers TRUE.
  INT_PTR (*close)(HWND d, S& s) = nullptr;
  // Any other message once the state is bound; nullptr: FALSE (the dialog manager's own).
  INT_PTR (*message)(HWND d, S& s, UINT msg, WPARAM wp, LPARAM lp) = nullptr;
  // How the bound state is found at each message: for a state that is a library's handle, its
  // live-handle check (nullptr: not live, and the message goes to the dialog manager).
  // nullptr: DWLP_USER as it was bound.
  S* (*lookup)(HWND d) = nullptr;
  // The state that the init parameter carries, when it is not the parameter itself (a property
  // sheet page gets its page description, with the state in its lParam).
  S* (*fromInit)(LPARAM lp) = nullptr;
  // For a state the dialog owns (its creator made it and handed it over as the init parameter):
  // frees it at WM_NCDESTROY, after the message row has seen that, unbound first so that a late
  // message finds none. nullptr: the state is its caller's.
  void (*free)(S* s) = nullptr;
};

// The free of a dialog that owns its state: DialogClass<S>{..., .free = DeleteDialogState<S>}.
template <class S>
void DeleteDialogState(S* s) {
  delete s;
}

// A close row for a panel that its window destroys: WM_CLOSE goes on to the dialog manager.
template <class S>
INT_PTR LeaveCloseToDialogManager(HWND, S&) {
  return FALSE;
}

// Cancel, or a close row, for a dialog whose changes reach its record at once: Restore puts back
// what the dialog found, and the dialog ends with IDCANCEL (2), answering TRUE.
template <class S, void (*Restore)(S&)>
INT_PTR RestoreAndCancel(HWND d, S& s) {
  Restore(s);
  EndDialog(d, IDCANCEL);
  return TRUE;
}

// What a dialog procedure answers when an exception reached the guard: FALSE, the message is
// left to the dialog manager. Nothing else leaves a dialog procedure.
constexpr INT_PTR kDialogExceptionAnswer = FALSE;

template <class F>
INT_PTR DialogGuarded(F&& body) {
  return plat::Guarded<INT_PTR>(kDialogExceptionAnswer, static_cast<F&&>(body));
}

// The dialog procedure of a dialog that keeps its own message switch: the switch run under the
// same guard.
using PlainDialogProc = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
template <PlainDialogProc Proc>
INT_PTR CALLBACK GuardedDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return DialogGuarded([&] { return Proc(d, msg, wp, lp); });
}

template <class S>
S* FindDialogState(const DialogClass<S>& cls, HWND d) {
  if constexpr (std::is_same_v<S, NoState>) {
    (void)cls;
    (void)d;
    static NoState none;
    return &none;
  } else {
    return cls.lookup ? cls.lookup(d) : DialogState<S>(d);
  }
}

template <class S>
INT_PTR DialogStep(const DialogClass<S>& cls, HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return DialogGuarded([&]() -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      if constexpr (std::is_same_v<S, NoState>) BindDialogState(d, reinterpret_cast<void*>(lp));
      else BindDialogState(d, cls.fromInit ? cls.fromInit(lp) : reinterpret_cast<S*>(lp));
      S* s = FindDialogState(cls, d);
      if (s && cls.start) return cls.start(d, *s);
      if (s && cls.init) cls.init(d, *s);
      return TRUE;
    }
    S* s = FindDialogState(cls, d);
    if (!s) return FALSE;
    switch (msg) {
      case WM_COMMAND:
        return cls.command ? cls.command(d, *s, static_cast<int>(LOWORD(wp)), static_cast<int>(HIWORD(wp))) : FALSE;
      case WM_CLOSE:
        if (cls.close) return cls.close(d, *s);
        EndDialog(d, IDCANCEL);
        return TRUE;
      default:
        return cls.message ? cls.message(d, *s, msg, wp, lp) : FALSE;
    }
  });
}

template <class S>
INT_PTR DialogDispatch(const DialogClass<S>& cls, HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  const INT_PTR answer = DialogStep(cls, d, msg, wp, lp);
  if constexpr (!std::is_same_v<S, NoState>) {
    if (msg == WM_NCDESTROY && cls.free) {
      S* s = DialogState<S>(d);
      BindDialogState(d, nullptr);
      if (s) cls.free(s);
    }
  }
  return answer;
}

// ---- the modal run ------------------------------------------------------------------------------

// The dialog template of that name in a module. The system finds a named resource by a binary
// search over names that the linker sorted with another case rule ('_' and the letters do not
// sort alike), so a name such as PRINTPREVIEWH_EG beside PRINTPREVIEW_EG can be missed; when
// the system does not find it, the module's dialog names are walked one by one. Null when the
// module has no such template.
const DLGTEMPLATE* FindDialogTemplate(HINSTANCE module, const char* name);

// The modal dialog of template name from that module (found as above); -1 without it.
INT_PTR DialogBoxByName(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, LPARAM state);

// DialogBoxByName of template name, unless a scripted answer is queued: then the next one is
// answered at once and no dialog is shown (the dialog's state is left as the caller made it).
INT_PTR RunModalDialog(HINSTANCE module, const char* name, HWND owner, DLGPROC proc, LPARAM state);

// Tests only: queues one answer for the next modal run of this module; answer < 0 clears the
// queue. Answers the number of answers queued.
int ScriptDialogAnswer(INT_PTR answer);

}  // namespace winskel

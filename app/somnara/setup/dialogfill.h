// Small helpers of the setting dialogs: filling and reading drop-down lists and check boxes of a
// dialog by control id. A list index of -1 shows no entry.
#pragma once
#include <windows.h>

#include <cstdint>

namespace somnara {

inline void ComboAdd(HWND d, int id, const char* text) { SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
inline void ComboReset(HWND d, int id) { SendDlgItemMessageA(d, id, CB_RESETCONTENT, 0, 0); }
inline void ComboSelect(HWND d, int id, int32_t index) { SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
inline int32_t ComboSelection(HWND d, int id) {
  return static_cast<int32_t>(SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0));
}
inline bool BoxChecked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
inline void BoxSet(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The dialog's state object: kept in DWLP_USER from WM_INITDIALOG on.
template <class T>
T* DialogState(HWND d) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(d, DWLP_USER));
}
inline void BindDialogState(HWND d, void* state) { SetWindowLongPtrA(d, DWLP_USER, reinterpret_cast<LONG_PTR>(state)); }

}  // namespace somnara

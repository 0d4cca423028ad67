// WIDGETRYRNGSCALE32: a vertical range scale with the upper value in a row at the top and
// the lower value in a row at the bottom, thin thumb marks, a "Max Scale" menu on the
// right button and in-place editing of a value row on a double click.
#include <algorithm>

#include "libs/widgetry/scale_gdi.h"
#include "widgetry.h"

namespace widgetry {

namespace {

// One flag for all controls of this class, while each block has its own drag field; a control may
// clear it only when the drag is its own.
bool g_rngScaleDrag = false;

constexpr UINT kRowText = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

void Paint(HWND w, HDC dc) {
  auto* v = BlockAt<RangeScaleValues>(w, CRS_VALUES);
  if (!v) return;
  {
    // The inner braces end the text state before the border is drawn on the same DC.
    const ScaleTextState text(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(w, CRS_FONT)));
    Rect inner = InnerRect(w, v->border);
    int rh = v->rowHeight, mid = (inner.left + inner.right) / 2;
    // The block keeps the values unscaled; the factor is applied only to the text shown in the two
    // rows.
    float factor = static_cast<float>(v->factor);

    Rect top{inner.left, inner.top, inner.right, rh};
    Rect bottom{inner.left, inner.bottom - rh, inner.right, inner.bottom};
    FillSolid(dc, top, kGreenFace);
    DrawTextIn(dc, FormatScaleString(factor * v->upper, v->valueWidth, v->valueDecimals, v->unit), top, kRowText);
    FillSolid(dc, bottom, kGreenFace);
    DrawTextIn(dc, FormatScaleString(factor * v->lower, v->valueWidth, v->valueDecimals, v->unit), bottom, kRowText);

    Rect area{inner.left, inner.top + rh, inner.right, inner.bottom - rh};
    FillSolid(dc, area, 0xC0C0C0);
    FillSolid(dc, {mid - 3, area.top, mid + 3, area.bottom}, v->barColour);
    FillSolid(dc, {area.left, area.top, area.right, area.top + 1}, v->barColour);
    FillSolid(dc, {area.left, area.bottom - 1, area.right, area.bottom}, v->barColour);

    // The layout is brought up to date before the marks, which are placed from lowerPos and
    // upperPos. The lower mark lies left of the bar and the upper one right of it: with inner from
    // 0 to 40, mid is 20, the bar covers 17 to 23, and the marks cover 0 to 17 and 23 to 40.
    LayoutRangeScale(*v, inner);
    FillSolid(dc, {inner.left, v->lowerPos - 1, mid - 3, v->lowerPos + 1},
              v->active == 1 ? v->activeColour : v->thumbColour);
    FillSolid(dc, {mid + 3, v->upperPos - 1, inner.right, v->upperPos + 1},
              v->active == 2 ? v->activeColour : v->thumbColour);
  }
  DrawCustomRectBorder(w, dc, 0, v->border);
}

int RowHeightOf(HFONT font) {
  TEXTMETRICA tm;
  winskel::FontMetrics(nullptr, font, &tm);
  return tm.tmHeight + 4;
}

HWND EditOf(const RangeScaleValues& v) { return static_cast<HWND>(v.edit); }

// Lays the control's one EDIT over the row named by editTarget, which the caller must have set to
// a row. Does nothing if the EDIT could not be created.
void StartEdit(HWND w, RangeScaleValues& v) {
  HWND edit = EditOf(v);
  if (!edit) return;
  Rect row = EditRow(v, InnerRect(w, v.border), v.editTarget);
  std::string text = EditText(v, v.editTarget);
  // The EDIT's own procedure is handed over before InPlaceEditProc is installed, because the
  // messages sent below already pass through the new procedure.
  SetInPlaceEditState(reinterpret_cast<WIDGETRYWNDPROC>(v.editProc), 1);
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InPlaceEditProc));
  if (LONG_PTR font = GetWindowLongPtrA(w, CRS_FONT)) SendMessageA(edit, WM_SETFONT, static_cast<WPARAM>(font), 0);
  // The limit holds for typing only; the text set below is not cut by it. Selecting everything
  // lets the first key typed replace the old value.
  SendMessageA(edit, EM_LIMITTEXT, 8, 0);
  SetWindowPos(edit, nullptr, row.left, row.top, row.right - row.left, row.bottom - row.top, SWP_NOZORDER);
  SetWindowTextA(edit, text.c_str());
  SendMessageA(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
}

// The EDIT goes back to its own procedure and out of sight; the editing flag is cleared.
void EndEdit(RangeScaleValues& v) {
  HWND edit = EditOf(v);
  if (!edit) return;
  // The procedure goes back before the EDIT is hidden, so a focus loss caused by hiding it reaches
  // the EDIT's own procedure and does not end the edit a second time.
  if (v.editProc) SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(v.editProc));
  ShowWindow(edit, SW_HIDE);
  SetInPlaceEditState(reinterpret_cast<WIDGETRYWNDPROC>(v.editProc), 0);
}

// Only Enter stores the text; Tab and loss of focus close the editor and leave the value as it
// was. Other codes change nothing here.
void EditFinished(HWND w, RangeScaleValues& v, int code) {
  if (code == IPEN_ENTER) {
    char text[30] = "";
    if (HWND edit = EditOf(v)) GetWindowTextA(edit, text, sizeof text);
    EndEdit(v);
    StoreEditedValue(v, v.editTarget, text);
    RepaintNow(w, Repaint::Erase);
  } else if (code == IPEN_TAB || code == IPEN_KILLFOCUS) {
    EndEdit(v);
    RepaintNow(w, Repaint::Erase);
  }
}

// The menu is built anew each time, so the tick follows the current maximum. TrackPopupMenu is not
// asked to return the choice, so the chosen id reaches OnCommand as a WM_COMMAND message.
void ShowMaxScaleMenu(HWND w, const RangeScaleValues& v) {
  HMENU sub = CreatePopupMenu();
  for (const MaxScaleItem& item : MaxScaleMenu(v.maximum))
    AppendMenuA(sub, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(item.id),
                item.label.c_str());
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Max Scale");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  POINT pt;
  GetCursorPos(&pt);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, w, nullptr);
  DestroyMenu(menu);  // the submenu goes with it
}

RangeScaleValues* ValuesOf(HWND w) { return BlockAt<RangeScaleValues>(w, CRS_VALUES); }

// Answers 0 even when the block cannot be allocated, so the window is still created. The EDIT
// starts hidden and one pixel in size; StartEdit places it, and its original procedure is kept
// here for EndEdit to put back.
LRESULT OnCreate(HWND w, UINT, WPARAM, LPARAM) {
  SetWindowLongPtrA(w, CRS_FONT, 0);
  RangeScaleValues* v = MakeBlock<RangeScaleValues>(w, CRS_VALUES);
  if (!v) return 0;
  v->border = static_cast<int32_t>(BorderWidth(StyleOf(w)));
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 1, 1, w,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INPLACEEDIT)), g_instance, nullptr);
  v->edit = edit;
  v->editProc = edit ? reinterpret_cast<void*>(GetWindowLongPtrA(edit, GWLP_WNDPROC)) : nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0))) {
    SetWindowLongPtrA(w, CRS_FONT, reinterpret_cast<LONG_PTR>(font));
    v->rowHeight = RowHeightOf(font);
  }
  return 0;
}

// Without its block (the allocation failed) the control only paints nothing and keeps a font;
// the system's messages go to the default procedure, its own answer 0.
using BlockHandler = LRESULT (*)(HWND w, RangeScaleValues& v, UINT m, WPARAM wp, LPARAM lp);
// Gives each handler the plain signature the message table needs and looks the block up anew for
// each message, so that the handler can take it as a reference.
template <BlockHandler H>
LRESULT WithBlock(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  RangeScaleValues* v = ValuesOf(w);
  return v ? H(w, *v, m, wp, lp) : DefWindowProcA(w, m, wp, lp);
}

// The flag and the EDIT are dealt with before FreeBlock, because both steps read the block. The
// EDIT still exists here: child windows are destroyed after their parent's WM_DESTROY.
LRESULT OnDestroy(HWND w, RangeScaleValues& v, UINT, WPARAM, LPARAM) {
  if (v.drag) g_rngScaleDrag = false;
  // An edit still open takes the editing flag with it.
  if (HWND edit = EditOf(v); edit && IsWindowVisible(edit)) EndEdit(v);
  FreeBlock<RangeScaleValues>(w, CRS_VALUES);
  return 0;
}

// After WM_SETFONT has stored the font at CRS_FONT: the rows take its height.
void OnFont(HWND w, HFONT font) {
  if (RangeScaleValues* v = ValuesOf(w)) v->rowHeight = RowHeightOf(font);
}

LRESULT OnPress(HWND w, RangeScaleValues& v, UINT, WPARAM, LPARAM lp) {
  int x = MouseX(lp), y = MouseY(lp);
  PressResult r = RangeScalePress(v, InnerRect(w, v.border), x, y);
  if (r == PressResult::StartDrag) {
    g_rngScaleDrag = true;
    SetCapture(w);
    // The cursor is put on the mark being dragged, at the first of its two pixel rows, which Paint
    // draws from position - 1 to position + 1.
    CursorToClient(w, x, (v.drag == 1 ? v.lowerPos : v.upperPos) - 1);
    RepaintNow(w, Repaint::NoErase);
  } else if (r == PressResult::Stepped) {
    CustomNotifyParent(w, CSCN_CHANGED);
    // The parent may destroy the control while handling the notice, and OnDestroy frees the block,
    // so the window is checked first and v is not used again.
    if (IsWindow(w)) RepaintNow(w, Repaint::NoErase);
  }
  return 0;
}

LRESULT OnMove(HWND w, RangeScaleValues& v, UINT, WPARAM, LPARAM lp) {
  if (!v.drag) return 0;
  int x = MouseX(lp), y = MouseY(lp);
  Rect inner = InnerRect(w, v.border);
  // The capture also brings moves from outside the control; those are ignored, as are moves that
  // RangeScaleMove reports as no change.
  if (!Inside(inner, x, y) || !RangeScaleMove(v, inner, y)) return 0;
  RepaintNow(w, Repaint::NoErase);
  // The notice comes last, so nothing here touches the window or the block after the parent has
  // run.
  CustomNotifyParent(w, CSCN_TRACKING);
  return 0;
}

LRESULT OnRelease(HWND w, RangeScaleValues& v, UINT, WPARAM, LPARAM) {
  if (!v.drag) return 0;
  // Both fields are cleared first, so that anything EndThumbDrag sets off finds the drag over and
  // no mark active.
  v.drag = v.active = 0;
  EndThumbDrag(w, g_rngScaleDrag);
  return 0;
}

LRESULT OnRightPress(HWND w, RangeScaleValues& v, UINT, WPARAM, LPARAM) {
  ShowMaxScaleMenu(w, v);
  return 0;
}

LRESULT OnDoubleClick(HWND w, RangeScaleValues& v, UINT, WPARAM, LPARAM lp) {
  if (v.editable > 0) {
    // With drag at 0, OnRelease ignores the button-up that ends the double click. A target of 0
    // means that neither value row was hit.
    v.drag = 0;
    v.editTarget = EditTargetAt(v, InnerRect(w, v.border), MouseX(lp), MouseY(lp));
    if (v.editTarget) StartEdit(w, v);
  }
  return 0;
}

// Two senders share WM_COMMAND and are told apart by id: the Max Scale menu, and the EDIT with its
// code in the high word.
LRESULT OnCommand(HWND w, RangeScaleValues& v, UINT, WPARAM wp, LPARAM) {
  int id = LOWORD(wp);
  if (id >= CSC_MAXSCALE_FIRST && id <= CSC_MAXSCALE_LAST) {
    v.maximum = MaxScaleForCommand(id);
    RepaintNow(w, Repaint::NoErase);
  } else if (id == IDC_INPLACEEDIT) {
    EditFinished(w, v, HIWORD(wp));
    if (IsWindow(w)) CustomNotifyParent(w, CSCN_CHANGED);
  }
  return 0;
}

// CSC_SETMIN .. CSC_SETEDITABLE: answered 0 without a block.
LRESULT OnValues(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  RangeScaleValues* v = ValuesOf(w);
  LRESULT answer = 0;
  // The shared handlers get the first look and must cope with a null block; answer stays 0 unless
  // RangeValueMessage fills it.
  if (CommonValueMessage(v, m, lp) || RangeValueMessage(v, m, lp, answer)) return answer;
  switch (m) {
    case CSC_SETFORMAT:
      // wp picks the field, 0 for the width and 1 for the decimals, and other values are ignored.
      // Only the low 16 bits of lp are kept, so 65537 is stored as 1. The setters in this switch
      // do not repaint.
      if (v && wp == 0) v->valueWidth = static_cast<uint16_t>(lp);
      else if (v && wp == 1) v->valueDecimals = static_cast<uint16_t>(lp);
      return 0;
    case CSC_GETFORMAT:
      if (!v) return 0;
      return wp == 0 ? v->valueWidth : wp == 1 ? v->valueDecimals : 0;
    case CSC_SETFACTOR: if (v) v->factor = static_cast<int32_t>(wp); return 0;
    case CSC_SETEDITABLE: if (v) v->editable = static_cast<int32_t>(wp); return 0;
    default: return DefWindowProcA(w, m, wp, lp);
  }
}

// OnValues stands without WithBlock because its messages must answer 0 when there is no block,
// where WithBlock would pass them to the default procedure.
const winskel::Row kRows[] = {
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, WithBlock<OnRightPress>},
    {WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, WithBlock<OnDoubleClick>},
    {WM_COMMAND, WM_COMMAND, WithBlock<OnCommand>},
    {CSC_SETMIN, CSC_SETEDITABLE, OnValues},
};

// The font is kept at CRS_FONT (a null one too), drawn again when WM_SETFONT asks; WM_GETFONT is
// the default procedure's.
const winskel::WindowClass kClass = winskel::WithRows(kRows, {.statePlace = winskel::kNoPlace, .fontPlace = CRS_FONT,
    .fontRule = winskel::kFontRedrawOnFlag | winskel::kFontNotAnswered, .onFont = OnFont, .paint = Paint,
    .onCreate = OnCreate, .onDestroy = WithBlock<OnDestroy>, .onPress = WithBlock<OnPress>, .onMove = WithBlock<OnMove>,
    .onRelease = WithBlock<OnRelease>});

}  // namespace

// The table is constant and shared by all windows of the class; what differs between them is kept
// in the window's own slots and block.
LRESULT CALLBACK RngScaleWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return winskel::Dispatch(kClass, w, m, wp, lp); }

}  // namespace widgetry

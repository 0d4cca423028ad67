// The one skeleton of this system's window classes: registration, the state object behind a
// window, one dispatcher over a table of message rows, the handlers of the messages that every
// class answers alike, the notification of a parent or an owner, and one exception guard.
//
// A class describes itself once, as data (a WindowClass), and its procedure is one line:
//     return winskel::Dispatch(kClass, w, msg, wp, lp);
// The dispatcher takes the first of the class's rows that holds the message; a message that no
// row holds gets the common handler the class asked for (font, enable, dialog code, painter,
// size and scroll hooks) and then the class's default procedure.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace winskel {

// Window extra data (64-bit layout): the state object in long 0, the owner in long 8; a class
// adds its own places from kFirstOwnPlace on. A class whose layout callers already know (the
// custom controls publish theirs) names its own places instead and gives -1 for those it lacks.
constexpr int kLongState = 0;
constexpr int kLongOwner = 8;
constexpr int kFirstOwnPlace = 16;
constexpr int kNoPlace = -1;

// What a window procedure answers when an exception reached the guard: 0, the answer of a
// message that was taken and did nothing (for WM_NCCREATE: the window is not made). Nothing
// else leaves a window procedure.
constexpr LRESULT kExceptionAnswer = 0;

template <class F>
LRESULT Guarded(F&& body) {
  try {
    return body();
  } catch (...) {
    return kExceptionAnswer;
  }
}

// ---- registration -----------------------------------------------------------------------------

struct ClassSpec {
  const char* name;
  UINT style;
  int extra;                 // window extra bytes (at least 16 for state and owner)
  const char* cursor;        // IDC_* of the system, or nullptr for none
  HBRUSH background;         // a brush, or (HBRUSH)(COLOR_* + 1)
  HICON icon = nullptr;
  const char* menu = nullptr;  // resource name or MAKEINTRESOURCE, or nullptr
  HICON smallIcon = nullptr;   // nonzero: registered through RegisterClassExA
};
// The atom, 0 when the class could not be registered (GetLastError says why).
ATOM RegisterWindowClass(HINSTANCE instance, const ClassSpec& spec, WNDPROC proc);

// ---- state and owner --------------------------------------------------------------------------

template <class T>
T* StateOf(HWND w, int place = kLongState) {
  return w ? reinterpret_cast<T*>(GetWindowLongPtrA(w, place)) : nullptr;
}
inline void BindState(HWND w, void* state, int place = kLongState) {
  SetWindowLongPtrA(w, place, reinterpret_cast<LONG_PTR>(state));
}
inline HWND OwnerOf(HWND w, int place = kLongOwner) {
  return w ? reinterpret_cast<HWND>(GetWindowLongPtrA(w, place)) : nullptr;
}
inline void BindOwner(HWND w, HWND owner, int place = kLongOwner) {
  SetWindowLongPtrA(w, place, reinterpret_cast<LONG_PTR>(owner));
}

// How a class's state is made and freed. With make, the skeleton makes the state at
// WM_NCCREATE (a null state refuses the window); without it the class binds its own. With
// free, the skeleton frees whatever is bound at WM_NCDESTROY, after the class's own rows.
struct StateSpec {
  void* (*make)(HWND w, const CREATESTRUCTA* cs) = nullptr;
  void (*free)(void* state) = nullptr;
};
template <class T>
constexpr StateSpec OwnedState() {
  return StateSpec{[](HWND, const CREATESTRUCTA*) -> void* { return new (std::nothrow) T{}; },
                   [](void* s) { delete static_cast<T*>(s); }};
}
template <class T>
constexpr StateSpec FreedState() {  // the class makes it, the skeleton frees it
  return StateSpec{nullptr, [](void* s) { delete static_cast<T*>(s); }};
}

// ---- the message table ------------------------------------------------------------------------

using Handler = LRESULT (*)(HWND w, UINT msg, WPARAM wp, LPARAM lp);
struct Row {
  UINT first, last;  // the messages first..last
  Handler handler;
};

// WM_SETFONT with a font place: what else the class does with it.
enum FontRule : unsigned {
  kFontStore = 0,          // store wp (a null font too), nothing drawn again
  kFontKeepOnNull = 1,     // a null font leaves the stored one
  kFontRedraw = 2,         // InvalidateRect(w, nullptr, TRUE) after storing
  kFontRedrawOnFlag = 4,   // ... only when lParam asks for it
  kFontNotAnswered = 8,    // WM_GETFONT left to the default procedure (callers know the class so)
  kFontNeedsState = 16,    // while no state is bound at statePlace, WM_SETFONT goes to the
                           // default procedure and nothing is stored (WM_GETFONT still answers)
};

struct WindowClass {
  const Row* rows = nullptr;
  size_t rowCount = 0;
  int statePlace = kLongState;      // kNoPlace: the class keeps no state object
  StateSpec state{};
  int fontPlace = kNoPlace;         // WM_SETFONT stores here, WM_GETFONT answers it
  unsigned fontRule = kFontStore;
  // A class that keeps its font in its state rather than in a window long: where it goes
  // (FontInState below). WM_SETFONT stores there and WM_GETFONT answers it, by the same rule;
  // a null answer (no state) leaves both messages to the default procedure. fontPlace is unused.
  HFONT* (*fontIn)(HWND w) = nullptr;
  // After WM_SETFONT has stored a font (a null one too, unless kFontKeepOnNull kept the old):
  // what the class takes from it, such as its text measures.
  void (*onFont)(HWND w, HFONT font) = nullptr;
  bool redrawOnEnable = false;      // WM_ENABLE: InvalidateRect(w, nullptr, FALSE), answers 0
  bool eraseOnEnable = false;       // ... with the background erased too (InvalidateRect(..., TRUE))
  // WM_ENABLE: what the class changes with its enabled state (wp != 0), such as the picture it
  // shows; it runs before the redraw that redrawOnEnable asks for. Given, WM_ENABLE answers 0.
  void (*onEnable)(HWND w, bool enabled) = nullptr;
  LRESULT dlgCode = 0;              // nonzero: the answer to WM_GETDLGCODE
  // WM_PAINT and WM_PRINTCLIENT (into the caller's device context) draw the same picture;
  // throughBitmap draws into a memory picture of the client area first and copies it whole.
  void (*paint)(HWND w, HDC dc) = nullptr;
  bool throughBitmap = false;
  // WM_PRINTCLIENT gets no erase message: with this, the class background is filled first,
  // as the screen shows it wherever the class draws nothing.
  bool printFillsBackground = false;
  void (*onSize)(HWND w, int cx, int cy) = nullptr;          // WM_SIZE, answers 0
  void (*onScroll)(HWND w, int bar, WPARAM wp) = nullptr;    // WM_HSCROLL (SB_HORZ) / WM_VSCROLL (SB_VERT), 0
  // The messages that most classes take, as hooks in place of rows; each answers what its
  // handler answers.
  Handler onCreate = nullptr;   // WM_CREATE
  Handler onDestroy = nullptr;  // WM_DESTROY
  Handler onPress = nullptr;    // WM_LBUTTONDOWN
  Handler onMove = nullptr;     // WM_MOUSEMOVE
  Handler onRelease = nullptr;  // WM_LBUTTONUP
  // The pointer messages a class takes in one handler: WM_MOUSEMOVE, WM_LBUTTONDOWN,
  // WM_LBUTTONUP and WM_RBUTTONDOWN, each where its own hook above is not given.
  Handler onMouse = nullptr;
  Handler onCommand = nullptr;    // WM_COMMAND
  Handler onKillFocus = nullptr;  // WM_KILLFOCUS (winskel::Ignore: taken, nothing done)
  Handler fallback = nullptr;       // the default procedure; DefWindowProcA when null
};

// The fontIn of a class whose state T, bound at Place, keeps its font in the member Font.
template <class T, HFONT T::*Font, int Place = kLongState>
HFONT* FontInState(HWND w) {
  T* s = StateOf<T>(w, Place);
  return s ? &(s->*Font) : nullptr;
}

// The first row of rows[0..n) that holds msg, nullptr for none.
const Row* FindRow(const Row* rows, size_t n, UINT msg);

template <size_t N>
constexpr size_t CountOf(const Row (&)[N]) {
  return N;
}

// A class description with its rows: WithRows(kRows, {.fontPlace = ..., .paint = ...}).
template <size_t N>
constexpr WindowClass WithRows(const Row (&rows)[N], WindowClass cls) {
  cls.rows = rows;
  cls.rowCount = N;
  return cls;
}

// The window procedure body of a class, guarded.
LRESULT Dispatch(const WindowClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The same without the class's rows: for a row that does its own work first and then wants
// what the skeleton would have done.
LRESULT DispatchCommon(const WindowClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp);

// ---- painting ---------------------------------------------------------------------------------

// One painter for WM_PAINT and WM_PRINTCLIENT: draw(dc) into the caller's context for a print,
// between BeginPaint and EndPaint for a paint.
template <class Draw>
void PaintOrPrint(HWND w, UINT msg, WPARAM wp, Draw draw) {
  if (msg == WM_PRINTCLIENT) {
    draw(reinterpret_cast<HDC>(wp));
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (dc) draw(dc);
  EndPaint(w, &ps);
}
// The same through a memory picture of the client area (no flicker; the picture is copied
// whole). When no memory picture can be made, it draws straight into the context.
void PaintThroughBitmap(HWND w, UINT msg, WPARAM wp, void (*draw)(HWND w, HDC dc));
// The class background brush over the whole client area.
void FillClassBackground(HWND w, HDC dc);

// The text metrics of a font (nullptr: the context's own) on the device context of window `on`
// (nullptr: the screen), in *tm; false, with *tm zeroed, when they cannot be had.
bool FontMetrics(HWND on, HGDIOBJ font, TEXTMETRICA* tm);

// ---- the handler shapes every class shares ----------------------------------------------------

LRESULT Ignore(HWND w, UINT msg, WPARAM wp, LPARAM lp);       // taken, nothing done: 0
LRESULT AnswerTrue(HWND w, UINT msg, WPARAM wp, LPARAM lp);   // 1
LRESULT Default(HWND w, UINT msg, WPARAM wp, LPARAM lp);      // DefWindowProcA
LRESULT DefaultThenZero(HWND w, UINT msg, WPARAM wp, LPARAM lp);  // DefWindowProcA, then 0
LRESULT RedrawAndZero(HWND w, UINT msg, WPARAM wp, LPARAM lp);    // InvalidateRect(FALSE), 0

// A row whose body needs the state the window keeps in Place: without one, Absent answers (the
// default procedure unless the class says otherwise).
template <class T, LRESULT (*Body)(HWND w, T& s, WPARAM wp, LPARAM lp), Handler Absent = Default, int Place = kLongState>
LRESULT WithState(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  T* s = StateOf<T>(w, Place);
  return s ? Body(w, *s, wp, lp) : Absent(w, msg, wp, lp);
}

// ---- list and table windows -------------------------------------------------------------------

// The WM_CREATE of a list or table window: reads the client rectangle, passes WM_CREATE to the
// default procedure and answers 0, so the window is created (it has nothing of its own to make).
LRESULT ListWndOnCreate(HWND w, const CREATESTRUCTA* cs);

// ---- notifications ----------------------------------------------------------------------------

enum class Delivery { Send, Post };
// WM_COMMAND(MAKEWPARAM(id, code), from) to `to`; nothing when `to` is null. A send answers
// what the receiver answered, a post 0.
LRESULT NotifyCommand(HWND to, HWND from, int id, int code, Delivery how);
// ... to the control's parent, with the control's own id. The list and table windows post
// (Delivery::Post): their parent learns of a selection after the click has been handled.
LRESULT NotifyParent(HWND control, int code, Delivery how = Delivery::Send);

// ---- drawing ----------------------------------------------------------------------------------

// One solid line from (x0, y0) to before (x1, y1), width pixels wide, with a pen of its own.
void PenLine(HDC dc, int width, COLORREF colour, int x0, int y0, int x1, int y1);

// ---- a kept picture -----------------------------------------------------------------------------
// The windows that keep their picture between paints (the trend graphs, the hypnogram) draw it
// once into a bitmap and copy parts of it back over a cursor or a band.

// A bitmap of width by height compatible with the screen of `on` (null: the desktop), drawn by
// draw(memory DC); null when it cannot be made. The caller owns it (DeleteObject).
template <class Draw>
HBITMAP DrawKeptPicture(HWND on, int width, int height, Draw draw) {
  HDC screen = GetDC(on);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(on, screen);
  if (!picture || !memory) {
    if (picture) DeleteObject(picture);
    if (memory) DeleteDC(memory);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(memory, picture);
  draw(memory);
  SelectObject(memory, old);
  DeleteDC(memory);
  return picture;
}
// Copies the part (x, y, width, height) of a kept picture onto dc at the same place.
void CopyFromKeptPicture(HDC dc, HBITMAP picture, int x, int y, int width, int height);

// ---- the clipboard --------------------------------------------------------------------------

// Puts data (a metafile for CF_ENHMETAFILE, a movable memory block for any other format) on the
// clipboard in place of what it held. Once the clipboard has taken it, it is the clipboard's;
// when the clipboard cannot be opened or refuses it, it is freed here. Answers whether it was
// taken; a null data answers false.
bool PutOnClipboard(HWND owner, UINT format, HANDLE data);

// ---- the print preview of a report page ---------------------------------------------------
// The reports' preview dialogs (the stager's and the scorer's) size and paint alike.

// The first size: portrait 9/10 of the screen high and 3/4 of that wide, landscape 8/10 high
// and 4/3 of that wide.
SIZE PreviewFirstSize(bool portrait, int screenWidth, int screenHeight);
// The final size from the measured outer size (width w, height h, right minus left plus 1):
// portrait 19/20 of the screen high, landscape 19/20 of it wide, in the proportions w by h.
SIZE PreviewFinalSize(bool portrait, int screenWidth, int screenHeight, int w, int h);
// Where the preview goes in the work area of its screen: PreviewFinalSize of the work area's
// width and height, made smaller in the same proportions where it would be taller or wider than
// 19/20 of the area (a landscape page on a wide screen), centred in the area. Every button and
// the page list then stand on the screen.
RECT PreviewFinalRect(bool portrait, const RECT& workArea, int w, int h);
// The final place widened where the dialog's row of controls (every visible control but the page
// frame frameId) would not stand whole in its client area, as far as the work area allows, and
// centred again: a narrow portrait preview on a small screen keeps its last button.
RECT PreviewKeepsItsControls(HWND dlg, const RECT& place, const RECT& workArea, int frameId);
// The work area (the screen less the task bar) of the monitor a window lies on or nearest to;
// the primary screen's when there is none.
RECT WorkAreaOf(HWND w);
// The owner-drawn page view: the whole page (pageWidth by pageHeight, selected into page) made
// its size by ShrinkPageOnto (dib.h), white while there is no page, inside a black frame.
void PaintPreviewPage(const DRAWITEMSTRUCT& d, HDC page, int pageWidth, int pageHeight);
// A metafile DC for one report page drawn in reference's device units: its frame is the whole
// page (pageWidth by pageHeight units), so the picture keeps the page's margins when played
// or pasted, rather than shrinking to what was drawn.
HDC CreatePageMetafile(HDC reference, int pageWidth, int pageHeight);

}  // namespace winskel

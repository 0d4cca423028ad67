#include "plugins/plugbase/plugskeleton.h"

#include <iterator>
#include <new>

#include "widgetry.h"

namespace plugbase {

void PlugMeasureFont(HWND w, HFONT font) {
  PlugRecord* r = PlugRecordOf(w);
  if (!r) return;
  TEXTMETRICA tm;
  if (winskel::FontMetrics(nullptr, font, &tm)) r->lineHeight = tm.tmHeight + 4;
}

namespace {

LRESULT OnCreate(const PlugClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* r = static_cast<PlugRecord*>(cls.record.make ? cls.record.make() : nullptr);
  if (r) {
    r->size = static_cast<uint32_t>(cls.record.size);
    r->own = w;
  }
  SetWindowLongPtrA(w, kLongRecord, reinterpret_cast<LONG_PTR>(r));
  SetWindowLongPtrA(w, kLongFont, static_cast<LONG_PTR>(SendMessageA(w, WM_GETFONT, 0, 0)));
  DefWindowProcA(w, msg, wp, lp);
  return 0;  // creation always succeeds, with or without a record
}

void OnDestroy(const PlugClass& cls, HWND w) {
  void* r = PlugRecordOf(w);
  SetWindowLongPtrA(w, kLongRecord, 0);
  if (r && cls.record.free) cls.record.free(r);
}

LRESULT OnAttach(const PlugClass& cls, HWND w, WPARAM wp, LPARAM lp) {
  SetWindowLongPtrA(w, kLongHost, static_cast<LONG_PTR>(wp));
  SetWindowWord(w, kWordControlId, static_cast<WORD>(lp));
  if (PlugRecord* r = PlugRecordOf(w)) {
    r->host = reinterpret_cast<HWND>(wp);
    r->controlId = static_cast<uint16_t>(lp);
  }
  if (cls.onAttach) cls.onAttach(w);
  return 0;
}

// The frame of style bits 0-1 and 8-11. Only a paint draws it: a print (WM_PRINTCLIENT) goes
// to the default procedure, as the plug-ins' pictures know it.
LRESULT OnPaint(HWND w, UINT msg, WPARAM wp, LPARAM) {
  winskel::PaintOrPrint(w, msg, wp, [&](HDC dc) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    if (style & 3) DrawCustomRectBorder(w, dc, (style >> 1) & 1, (style >> 8) & 0xF);
  });
  return 0;
}

LRESULT OnGetText(HWND, UINT, WPARAM, LPARAM lp) {
  if (lp) *reinterpret_cast<char*>(lp) = 0;
  return 0;
}

LRESULT OnSetText(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return lp ? PlugIgnoreMessage(w, msg, wp, lp) : 0; }
LRESULT OnSize(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  PlugIgnoreMessage(w, msg, wp, lp);
  DefWindowProcA(w, msg, wp, lp);
  return 0;
}
LRESULT Nothing(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The base table. WM_CREATE, WM_DESTROY and OPTM_ATTACH need the plug-in's class and are
// handled in the dispatcher itself.
const PlugMessageRow kBaseRows[] = {
    {WM_PAINT, WM_PAINT, OnPaint},
    {WM_SIZE, WM_SIZE, OnSize},
    {WM_KILLFOCUS, WM_KILLFOCUS, Nothing},
    {WM_TIMER, WM_TIMER, Nothing},
    {WM_COMMAND, WM_COMMAND, PlugIgnoreMessage},
    {WM_MOUSEMOVE, WM_MOUSEMOVE, PlugIgnoreMessage},
    {WM_LBUTTONDOWN, WM_LBUTTONUP, PlugIgnoreMessage},
    {WM_RBUTTONDOWN, WM_RBUTTONDOWN, PlugIgnoreMessage},
    {OPTM_RESERVED1, OPTM_RESERVED2, PlugIgnoreMessage},
    {OPTM_RESERVED3, OPTM_RESERVED3, PlugIgnoreMessage},
    {OPTM_RESERVED4, OPTM_RESERVED4, PlugAnswerZero},
    {OPTM_SETVALUE, OPTM_SETVALUE, PlugIgnoreMessage},
    {OPTM_GETVALUE, OPTM_GETVALUE, PlugAnswerZero},
    {OPTM_SETTEXT, OPTM_SETTEXT, OnSetText},
    {OPTM_GETTEXT, OPTM_GETTEXT, OnGetText},
    {OPTM_REFRESH, OPTM_REFRESH, PlugIgnoreMessage},
    {OPTM_SETMONITOR, OPTM_SETMONITOR, PlugIgnoreMessage},
};

// The record is the plug-in's (made at WM_CREATE, freed at WM_DESTROY by the protocol rows):
// the skeleton keeps no state of its own here. The font is kept at kLongFont (a null one too)
// and WM_GETFONT is the default procedure's.
const winskel::WindowClass kBaseClass{.rows = kBaseRows,
                                      .rowCount = std::size(kBaseRows),
                                      .statePlace = winskel::kNoPlace,
                                      .fontPlace = kLongFont,
                                      .fontRule = winskel::kFontNotAnswered,
                                      .onFont = PlugMeasureFont,
                                      .redrawOnEnable = true,
                                      .dlgCode = DLGC_WANTALLKEYS};

}  // namespace

ATOM PlugRegisterClass(HINSTANCE instance, const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.style = kClassStyle;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kWindowExtra;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = name;
  return RegisterClassA(&wc);
}

PlugRecord* PlugRecordOf(HWND w) {
  return w ? reinterpret_cast<PlugRecord*>(GetWindowLongPtrA(w, kLongRecord)) : nullptr;
}
HWND PlugHost(HWND w) { return reinterpret_cast<HWND>(GetWindowLongPtrA(w, kLongHost)); }
uint16_t PlugControlId(HWND w) { return static_cast<uint16_t>(GetWindowWord(w, kWordControlId)); }

LRESULT PlugDefault(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, msg, wp, lp); }

void PlugBaseAttach(HWND w) {
  NotifyHostPostW12(w, OPTN_SKELETON100);
  NotifyHostPostW12(w, OPTN_SKELETON150);
}

void PlugPostAttached(HWND w) { NotifyHostPostW12(w, OPTN_ATTACHED); }

namespace {

// The protocol hook of a message, nullptr for none given.
PlugHandler ProtocolHook(const PlugProtocol& p, UINT msg) {
  struct Place {
    UINT msg;
    PlugHandler PlugProtocol::*hook;
  };
  static constexpr Place kPlaces[] = {
      {WM_SIZE, &PlugProtocol::size},              {WM_PAINT, &PlugProtocol::paint},
      {WM_COMMAND, &PlugProtocol::command},        {WM_TIMER, &PlugProtocol::timer},
      {OPTM_SETPATH, &PlugProtocol::setPath},      {OPTM_REQUEST, &PlugProtocol::request},
      {OPTM_SETHANDLE, &PlugProtocol::setHandle},  {OPTM_GETHANDLE, &PlugProtocol::getHandle},
      {OPTM_OPENRECORD, &PlugProtocol::openRecord}, {OPTM_CLOSERECORD, &PlugProtocol::closeRecord},
      {OPTM_SAVERESULT, &PlugProtocol::saveResult}, {OPTM_RELOADINFO, &PlugProtocol::reloadInfo},
      {OPTM_SETVALUE, &PlugProtocol::setValue},    {OPTM_GETVALUE, &PlugProtocol::getValue},
      {OPTM_SETTEXT, &PlugProtocol::setText},      {OPTM_GETTEXT, &PlugProtocol::getText},
      {OPTM_REFRESH, &PlugProtocol::refresh},      {OPTM_SETPOSITION, &PlugProtocol::setPosition},
      {OPTM_GETPOSITION, &PlugProtocol::getPosition}, {OPTM_GETEPOCHLABEL, &PlugProtocol::epochLabel},
      {OPTM_KEYCOMMAND, &PlugProtocol::keyCommand}, {OPTM_RUNENDED, &PlugProtocol::runEnded},
      {OPTM_SETMONITOR, &PlugProtocol::setMonitor}, {OPTM_PAGEDONE, &PlugProtocol::pageDone},
      {OPTM_PAGEMARKS, &PlugProtocol::pageMarks},  {OPTM_PAGEWAVE, &PlugProtocol::pageWave},
      {OPTM_GETEVENTREQ, &PlugProtocol::eventRequest}, {OPTM_GETSTATUSTEXT, &PlugProtocol::statusText},
  };
  for (const Place& place : kPlaces)
    if (place.msg == msg) return p.*place.hook;
  return nullptr;
}

}  // namespace

LRESULT PlugDispatch(const PlugClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Guarded([&] {
    if (const PlugMessageRow* own = winskel::FindRow(cls.rows, cls.rowCount, msg)) return own->handler(w, msg, wp, lp);
    if (PlugHandler hook = ProtocolHook(cls.protocol, msg)) return hook(w, msg, wp, lp);
    return PlugBaseDispatch(cls, w, msg, wp, lp);
  });
}

LRESULT PlugBaseDispatch(const PlugClass& cls, HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return winskel::Guarded([&] {
    switch (msg) {
      case WM_CREATE: return OnCreate(cls, w, msg, wp, lp);
      case WM_DESTROY:
        if (cls.onDestroy) cls.onDestroy(w);
        OnDestroy(cls, w);
        DefWindowProcA(w, msg, wp, lp);
        return LRESULT(0);
      case OPTM_ATTACH: return OnAttach(cls, w, wp, lp);
    }
    if (msg == WM_SETFONT && cls.onFont) {
      winskel::WindowClass own = kBaseClass;
      own.onFont = cls.onFont;
      return winskel::Dispatch(own, w, msg, wp, lp);
    }
    return winskel::Dispatch(kBaseClass, w, msg, wp, lp);
  });
}

}  // namespace plugbase

// The wave display condition dialog and the polarity dialog: each init copies the settings, the
// controls change the copy, OK writes it back and Cancel (or the close box) drops it.
#include <windows.h>

#include "app/somnara/setup/dialogfill.h"
#include "app/somnara/setup/optionsheet.h"
#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/recording/recording.h"
#include "app/somnara/setup/wavedrawlists.h"
#include "paneutil.h"

namespace somnara {

namespace {

// Lives on the stack of WaveDrawSetupOpen and reaches the dialog by address. That works because
// DialogBoxParamA is modal and returns only after the dialog has ended.
struct WaveDrawState {
  PlateRecord* rec;
  WaveDrawCopy copy;
  // Taken once at init, so the gesture box's visibility and the copied gesture setting agree for
  // as long as the dialog is open.
  bool gestureShown;
};

struct PolarityState {
  PlateRecord* rec;
  PolarityCopy copy;
};

// Each id here needs a row in kLists of wavedrawlists.cpp, because the init loop uses the list it
// looks up without testing the result.
constexpr int kWaveCombos[] = {kCrtHeightCombo, kCrtWidthCombo, kCalSizeCombo, kPageDelayCombo,
                               kEpochTimeCombo, kPageTimeTypeCombo, kLffTypeCombo};

int32_t ComboValueOf(const WaveDrawCopy& c, WaveList which) {
  switch (which) {
    case WaveList::CrtHeight: return c.crtHeight;
    case WaveList::CrtWidth: return c.crtWidth;
    case WaveList::CalSize: return c.calSize;
    case WaveList::PageDelay: return c.intervalTime;
    case WaveList::EpochTime: return c.epochTime;
    case WaveList::PageTimeType: return c.pageTimeMode;
    case WaveList::LffType: return c.lffType;
  }
  return 0;
}

// Only enables or greys the two boxes. Their check marks and the bits in showMarkMode stay, so
// switching marks off and on again brings the earlier choice back.
void MarkBitsEnable(HWND d, bool on) {
  EnableWindow(GetDlgItem(d, kMarkLineBox), on);
  EnableWindow(GetDlgItem(d, kMarkLabelBox), on);
}

void WaveDrawSetupOnInit(HWND d, WaveDrawState& st) {
  PlateRecord* rec = st.rec;
  // Has to be set before TakeWaveDraw, which uses it to decide whether the gesture setting is
  // read.
  st.gestureShown = rec->requests.gestures;
  // The LFF type is held by the record hub and not by the settings, so it is fetched separately
  // and joins the copy here.
  TakeWaveDraw(rec->s, static_cast<int16_t>(RECORDHUBGetInfo(rec->hub, RHINFO_TC_INIT_TYPE, 0)), st.gestureShown,
               &st.copy);
  const WaveDrawCopy& c = st.copy;
  // A grid value of 1 checks control 1351. A value outside 0 to 2 checks no radio button and stays
  // in the copy until one is clicked.
  if (c.showGrid >= 0 && c.showGrid <= 2) CheckRadioButton(d, kGridRadio0, kGridRadio0 + 2, kGridRadio0 + c.showGrid);
  BoxSet(d, kEpochGridBox, c.showEpochGrid != 0);
  BoxSet(d, kLabelBox, c.showLabel != 0);
  BoxSet(d, kCalValueBox, c.showCalValue != 0);
  BoxSet(d, kMarkBox, c.showMark != 0);
  // Bit 0 of showMarkMode is the line and bit 1 the label, so a mode of 3 checks both boxes.
  BoxSet(d, kMarkLineBox, (c.showMarkMode & 1) != 0);
  BoxSet(d, kMarkLabelBox, (c.showMarkMode & 2) != 0);
  MarkBitsEnable(d, c.showMark != 0);
  BoxSet(d, kSamePaperBox, c.fitPaperWidth != 0);
  BoxSet(d, kMinFullViewBox, c.minFullViewSw != 0);
  BoxSet(d, kPageTimeChangeBox, c.pageTimeModeSw != 0);
  ShowWindow(GetDlgItem(d, kGestureBox), st.gestureShown ? SW_SHOW : SW_HIDE);
  BoxSet(d, kGestureBox, c.gestureSw != 0);
  ChoiceList l;
  // Entries go into each combo in list order, since WaveDrawChoose later reads a selection as an
  // index into the same list built again.
  for (int id : kWaveCombos) {
    WaveList which;
    WaveListOfControl(id, &which);
    BuildWaveList(which, &l);
    ComboReset(d, id);
    for (int32_t i = 0; i < l.count; ++i) ComboAdd(d, id, l.text[i]);
    // A stored height of 402 matches no entry, as the steps there are 400, 410 and so on, and
    // gives index -1.
    ComboSelect(d, id, WaveListInitialIndex(which, l, ComboValueOf(c, which)));
  }
}

void WaveDrawSetupOnCommand(HWND d, WaveDrawState& st, int id, int code) {
  PlateRecord* rec = st.rec;
  switch (id) {
    case IDOK: {
      // The settings take everything but the LFF type, which is handed back so that it can go to
      // the hub on the next line.
      const int16_t lff = CommitWaveDraw(st.copy, &rec->s);
      RECORDHUBSetInfo(rec->hub, RHINFO_TC_INIT_TYPE, 0, lff);
      EndDialog(d, 1);
      return;
    }
    case IDCANCEL: EndDialog(d, 2); return;
    case kWaveHelpButton: HelpOpen(GetParent(d), kWaveDrawHelp); return;
    default: break;
  }
  // The result of WaveDrawChoose can be ignored: an id that is no list leaves the copy unchanged.
  if (code == CBN_SELCHANGE) {
    WaveDrawChoose(&st.copy, id, ComboSelection(d, id));
    return;
  }
  if (code != BN_CLICKED) return;
  // WaveDrawCheck runs first, so showMark already holds the new state when the line and label
  // boxes are enabled from it.
  if (WaveDrawCheck(&st.copy, id, BoxChecked(d, id)) && id == kMarkBox) MarkBitsEnable(d, st.copy.showMark != 0);
}

void PolaritySetupOnInit(HWND d, PolarityState& st) {
  TakePolarity(st.rec->s, &st.copy);
  const PolarityRow* rows = PolarityRows();
  for (int r = 0; r < kPolarityRows; ++r) {
    const int16_t* codes;
    const char* const* texts;
    const int32_t n = PolarityListFor(rows[r].type, &codes, &texts);
    ComboReset(d, rows[r].id);
    for (int32_t i = 0; i < n; ++i) ComboAdd(d, rows[r].id, texts[i]);
    // The polarity array is indexed by signal type, not by row: row 0 has type 4 and reads
    // polarity[4].
    ComboSelect(d, rows[r].id, PolarityIndexOf(rows[r].type, st.copy.polarity[rows[r].type]));
  }
}

void PolaritySetupOnCommand(HWND d, PolarityState& st, int id, int code) {
  if (id == IDOK) {
    CommitPolarity(st.copy, &st.rec->s);
    EndDialog(d, 1);
    return;
  }
  if (id == IDCANCEL) {
    EndDialog(d, 2);
    return;
  }
  if (code != CBN_SELCHANGE) return;
  const PolarityRow* rows = PolarityRows();
  for (int r = 0; r < kPolarityRows; ++r)
    if (rows[r].id == id) {
      // The current code is also passed as the value to keep, so an index that names no entry
      // leaves it as it was.
      int16_t& v = st.copy.polarity[rows[r].type];
      v = PolarityCodeAt(rows[r].type, ComboSelection(d, id), v);
    }
}

// Both dialog procedures on the dialog skeleton: state from the init parameter, the close box as
// Cancel, the dialog placed over the main window after its init.
template <class State, void (*Init)(HWND, State&), void (*Command)(HWND, State&, int, int)>
INT_PTR SettingDialog(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  // Init and Command are template arguments, so the lambdas capture nothing and one constant table
  // per dialog is enough.
  static constexpr winskel::DialogClass<State> kDialog{
      .init =
          [](HWND dlg, State& st) {
            Init(dlg, st);
            PaneUtilPlaceDialogOver(dlg, TheViewer().mainWindow);
          },
      .command = [](HWND dlg, State& st, int id, int code) -> INT_PTR {
        Command(dlg, st, id, code);
        return TRUE;
      },
  };
  return winskel::DialogDispatch(kDialog, d, msg, wp, lp);
}

}  // namespace

// The state type named here must match the object whose address WaveDrawSetupOpen passes as the
// init parameter, because the LPARAM carries no type.
INT_PTR CALLBACK WaveDrawSetupDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return SettingDialog<WaveDrawState, WaveDrawSetupOnInit, WaveDrawSetupOnCommand>(d, msg, wp, lp);
}

INT_PTR CALLBACK PolaritySetupDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  return SettingDialog<PolarityState, PolaritySetupOnInit, PolaritySetupOnCommand>(d, msg, wp, lp);
}

// Answers 1 for OK and 2 for anything else, which includes the -1 that DialogBoxParamA returns
// when the dialog cannot be created.
intptr_t WaveDrawSetupOpen(HWND main, PlateRecord* rec) {
  WaveDrawState st{};
  st.rec = rec;
  const char* name = TheViewer().language ? "WAVEDRAWSETUP_JP" : "WAVEDRAWSETUP_EG";
  const INT_PTR result =
      DialogBoxParamA(TheViewer().instance, name, main, WaveDrawSetupDlgProc, reinterpret_cast<LPARAM>(&st));
  // The new conditions are applied at once only when OK was chosen and openMode is set. SetTimer
  // with an id already running on that window replaces that timer, so the wait starts afresh.
  if (result == 1 && rec->view.openMode) {
    PlateSetupChannels(main, rec);
    SetTimer(main, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
  }
  return result == 1 ? 1 : 2;
}

// Only stores the codes and reports 1 for OK or 2 otherwise; applying them to what is on screen is
// left to the caller.
intptr_t PolaritySetupOpen(HWND window, PlateRecord* rec) {
  PolarityState st{};
  st.rec = rec;
  const INT_PTR result =
      DialogBoxParamA(TheViewer().instance, "POLARITYSETUP", window, PolaritySetupDlgProc, reinterpret_cast<LPARAM>(&st));
  return result == 1 ? 1 : 2;
}

}  // namespace somnara

// The report printers' shared print of one page under Wine, on a printing library of the test's
// own: each printer's own boxes (title and text) and its own answers for each way a print fails.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/inkpress/inkcalls.h"
#include "tools/screenshot/capture.h"

namespace {

// What the fake library hands out, and what the print did with it.
struct Fake {
  HDC dc = nullptr;           // the printer DC (null: none)
  bool window = true;         // a print window opens
  HINKJOB job = nullptr;      // the job the print window holds (null: cancelled)
  int32_t endPage = 1;        // the answer of the page's end
  bool closed = false;        // WM_CLOSE reached the print window
  int32_t kind = 0;           // the print window's kind asked for
  int drawn = 0;              // pages drawn
  std::vector<std::string> boxes;  // "<title>|<text>" of each box shown
} g_fake;

LRESULT CALLBACK PrintWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == INKM_GETJOB) return reinterpret_cast<LRESULT>(g_fake.job);
  if (msg == WM_CLOSE) {
    g_fake.closed = true;
    DestroyWindow(w);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

HDC WINAPI FakePrinterDC(HWND) { return g_fake.dc; }
HWND WINAPI FakePrintWindow(HWND, HDC, int32_t kind) {
  g_fake.kind = kind;
  if (!g_fake.window) return nullptr;
  WNDCLASSA c{};
  c.lpfnWndProc = PrintWindowProc;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "INKCALLSTESTPRINT";
  RegisterClassA(&c);
  return CreateWindowA("INKCALLSTESTPRINT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, c.hInstance, nullptr);
}
int32_t WINAPI FakeEndPage(HDC) { return g_fake.endPage; }

ink::InkCalls FakeCalls() {
  ink::InkCalls calls{};
  calls.printerDC = FakePrinterDC;
  calls.printWindow = FakePrintWindow;
  calls.endPage = FakeEndPage;
  return calls;
}

BOOL CALLBACK AnswerBox(HWND w, LPARAM) {
  char cls[32] = {}, title[128] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (lstrcmpA(cls, "#32770") || !IsWindowVisible(w)) return TRUE;
  GetWindowTextA(w, title, sizeof title);
  g_fake.boxes.push_back(std::string(title) + "|" + StaticTexts(w));
  PostMessageA(w, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0); }

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Three printers' rules as they differ: titles, styles, texts, window kinds, answers.
const ink::PrintRules kFailedPageFails{"Alart Message...", MB_OK | MB_ICONEXCLAMATION, "PrintError(No hPrintDC Craeted))",
                                       "PrintError (No Print Dialogue)", 900, true, 0};
const ink::PrintRules kFailedPageCounts{"Alert Message...", MB_OK | MB_ICONEXCLAMATION, "PrintError(No hPrintDC Created))",
                                        "PrintError (No Print Dialogue)", 1800, true, 1};
const ink::PrintRules kCancelLeavesWindow{"Alart Message...", MB_OK, "PrintError(No hPrintDC Craeted))",
                                          "PrintError (No Print Dialogue)", 1050, false, 1};

enum class Printer { Ready, NoDC, NoWindow, Cancelled, DeadDC, PageRefused };

struct Case {
  const char* what;
  const ink::PrintRules* rules;
  Printer printer;
  int32_t answer;
  std::vector<std::string> boxes;  // exact, or for the page errors their start
  bool closed;
  int drawn;
};

const Case kCases[] = {
    {"a page printed", &kFailedPageFails, Printer::Ready, 1, {}, true, 1},
    {"a page printed, other rules", &kCancelLeavesWindow, Printer::Ready, 1, {}, true, 1},
    {"no printer DC", &kFailedPageFails, Printer::NoDC, 0, {"Alart Message...|PrintError(No hPrintDC Craeted))"}, false, 0},
    {"no printer DC, own text and title", &kFailedPageCounts, Printer::NoDC, 0,
     {"Alert Message...|PrintError(No hPrintDC Created))"}, false, 0},
    {"no print window", &kFailedPageCounts, Printer::NoWindow, 0, {"Alert Message...|PrintError (No Print Dialogue)"},
     false, 0},
    {"cancelled: window ended", &kFailedPageFails, Printer::Cancelled, 0, {}, true, 0},
    {"cancelled: window left", &kCancelLeavesWindow, Printer::Cancelled, 0, {}, false, 0},
    {"page not started", &kFailedPageCounts, Printer::DeadDC, 0, {"Alert Message...|StartPage Error = "}, true, 0},
    {"page not started, other title", &kCancelLeavesWindow, Printer::DeadDC, 0, {"Alart Message...|StartPage Error = "},
     true, 0},
    {"page refused: a failed print", &kFailedPageFails, Printer::PageRefused, 0, {"Alart Message...|EndPage Error = "},
     true, 1},
    {"page refused: the print counts", &kFailedPageCounts, Printer::PageRefused, 1, {"Alert Message...|EndPage Error = "},
     true, 1},
};

TEST(PrintOnePage, EachPrinterKeepsItsBoxesAndAnswers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    g_fake = Fake{};
    HDC memory = CreateCompatibleDC(nullptr);
    if (c.printer == Printer::DeadDC) {
      HDC gone = CreateCompatibleDC(nullptr);
      DeleteDC(gone);
      g_fake.dc = gone;
    } else if (c.printer != Printer::NoDC) {
      g_fake.dc = memory;
    }
    g_fake.window = c.printer != Printer::NoWindow;
    g_fake.job = c.printer == Printer::Cancelled ? nullptr : reinterpret_cast<HINKJOB>(&g_fake);
    g_fake.endPage = c.printer == Printer::PageRefused ? -1 : 1;
    const ink::InkCalls calls = FakeCalls();
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerBoxes);
    HINKJOB drawnJob = nullptr;
    const int32_t answer = ink::PrintOnePage(calls, nullptr, *c.rules, [&](HDC dc, HINKJOB job) {
      EXPECT_EQ(dc, g_fake.dc);
      drawnJob = job;
      ++g_fake.drawn;
    });
    Pump();
    KillTimer(nullptr, timer);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(g_fake.drawn, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(drawnJob, g_fake.job);
    }
    if (c.printer != Printer::NoDC) {
      EXPECT_EQ(g_fake.kind, c.rules->printWindowKind);
    }
    EXPECT_EQ(g_fake.closed, c.closed);
    ASSERT_EQ(g_fake.boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(g_fake.boxes[i].rfind(c.boxes[i], 0), 0u) << g_fake.boxes[i];
    if (HWND left = FindWindowA("INKCALLSTESTPRINT", nullptr)) DestroyWindow(left);
    if (c.printer == Printer::Ready || c.printer == Printer::PageRefused) EndPage(memory);
    DeleteDC(memory);
  }
}

// A print whose job the library gives rather than its print window: the taker is asked with
// the print window and printer DC, once, after both opened.
TEST(OpenPrint, TakesTheJobFromTheTakerWhenGiven) {
  g_fake = Fake{};
  HDC memory = CreateCompatibleDC(nullptr);
  g_fake.dc = memory;
  g_fake.job = nullptr;  // the print window holds none
  const ink::InkCalls calls = FakeCalls();
  int asked = 0;
  HWND askedWindow = nullptr;
  ink::PrintStart print;
  ASSERT_TRUE(ink::OpenPrint(calls, nullptr, kFailedPageFails, print, [&](HWND window, HDC dc) {
    ++asked;
    askedWindow = window;
    EXPECT_EQ(dc, memory);
    return reinterpret_cast<HINKJOB>(&asked);
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(print.window, askedWindow);
  EXPECT_EQ(print.dc, memory);
  EXPECT_EQ(print.job, reinterpret_cast<HINKJOB>(&asked));
  EXPECT_FALSE(g_fake.closed) << "the open print's window stays for its pages";
  DestroyWindow(print.window);
  DeleteDC(memory);
}

}  // namespace

// The printing stand-in under Wine: the virtual printer files each printed page as a metafile.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "emfpng.h"
#include "emfrecords.h"
#include "inkpress.h"
#include "inkres.h"

namespace {

std::string Here() {
  char path[MAX_PATH];
  GetCurrentDirectoryA(sizeof path, path);
  return path;
}

// A settings file of the test's own with the printer section given.
class InkPress : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = Here() + "\\inkpress-test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    ini_ = dir_ + "\\SOMNARA.INI";
    // Keys written by an earlier test must not reach this one, so the file starts out absent.
    DeleteFileA(ini_.c_str());
    folder_ = dir_ + "\\PRINTS";
    Write("INKPRESS", "PrintFolder", folder_.c_str());
    Write("INITIAL", "Language", "0");
    ASSERT_EQ(INKPRESSStart(ini_.c_str()), 1);
    // The scripts live in the DLL and outlast a test, so they are cleared each time.
    INKPRESSScript(-1, 0);
  }
  void Write(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini_.c_str());
  }
  std::string dir_, ini_, folder_;
};


// The page area inside the margins, put together from the job's own values. A page of 1240 by 1753
// with margins of 59 gives 59, 59, 1181, 1694.
RECT PageRect(HINKJOB job) {
  return RECT{static_cast<LONG>(INKPRESSGetJobItem(job, INKJOB_MARGINLEFT, 0)),
              static_cast<LONG>(INKPRESSGetJobItem(job, INKJOB_MARGINTOP, 0)),
              static_cast<LONG>(INKPRESSGetJobItem(job, INKJOB_PAGEWIDTH, 0) - INKPRESSGetJobItem(job, INKJOB_MARGINRIGHT, 0)),
              static_cast<LONG>(INKPRESSGetJobItem(job, INKJOB_PAGEHEIGHT, 0) - INKPRESSGetJobItem(job, INKJOB_MARGINBOTTOM, 0))};
}

TEST_F(InkPress, PrintedPageIsFiledAsOneMetafile) {
  Write("INKPRESS", "Orientation", "1");
  Write("PRINTFREE0", "Text0", "Free comment one");
  Write("PRINTFREE0", "Text1", "Free comment two");
  // The count of filed pages runs on across tests, so the tests compare it with its value at their
  // start.
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  HDC dc = INKPRESSGetPrinterDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(INKPRESSGetPrinterDC(nullptr), dc) << "one page DC until its document ends";
  HWND pw = INKPRESSOpenPrintWindow(nullptr, dc, INKPRINT_WINDOW);
  ASSERT_NE(pw, nullptr);
  // The window and the exported call below must name the same job.
  HINKJOB job = reinterpret_cast<HINKJOB>(SendMessageA(pw, INKM_GETJOB, 0, 0));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(INKPRESSGetPrintJob(nullptr, dc, 1800, nullptr), job);
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_ORIENTATION, 0), 1);
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_PAGEWIDTH, 0), 1240);
  EXPECT_EQ(INKPRESSFreeJob(job), 0) << "a print job belongs to its window";
  EXPECT_GT(StartPage(dc), 0);
  HFONT font = reinterpret_cast<HFONT>(INKPRESSGetJobItem(job, INKJOB_FONT, 1));
  ASSERT_NE(font, nullptr);
  // The job's font has to leave the DC again, because the job and its fonts are freed when the
  // window closes.
  HGDIOBJ old = SelectObject(dc, font);
  TextOutA(dc, 100, 100, "Header text", 11);
  POINT line[3] = {{100, 300}, {600, 400}, {1100, 300}};
  Polyline(dc, line, 3);
  SelectObject(dc, old);
  const RECT page = PageRect(job);
  EXPECT_EQ(INKPRESSDrawFreeSection(job, ini_.c_str(), "PRINTFREE0", &page), 1);
  EXPECT_GE(INKPRESSEndPage(dc), 0) << "callers report only a negative answer";
  // Posted, so the close is handled by the loop below. IsWindow is asked before each GetMessageA,
  // which would otherwise wait for a message after the window is gone. The page is filed by the
  // time the loop ends.
  PostMessageA(pw, WM_CLOSE, 0, 0);
  MSG m;
  while (IsWindow(pw) && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 1);
  EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left";
  char last[MAX_PATH];
  ASSERT_GT(INKPRESSLastPage(last, sizeof last), 0);
  // Searching backwards from position 0 can match just at the start, so this asks whether the path
  // begins with the folder.
  EXPECT_EQ(std::string(last).rfind(folder_, 0), 0u) << last;
  const EmfRecords r = ReadEmfFileRecords(last);
  EXPECT_EQ(r.polylines, 1);
  const std::string all = r.AllTexts();
  // The header was drawn by the test and the comments by the DLL; all must end up in the same
  // file.
  EXPECT_NE(all.find("Header text"), std::string::npos) << all;
  EXPECT_NE(all.find("Free comment one"), std::string::npos) << all;
  EXPECT_NE(all.find("Free comment two"), std::string::npos) << all;
  EXPECT_NE(INKPRESSGetPrinterDC(nullptr), nullptr) << "a new page for the next print";
  EXPECT_TRUE(WriteEmfFilePng(last, Here() + "\\screenshots\\inkpress-free-texts.png", 620));
}

// The respiration report asks for its job with @4 alone (the zoom report with message 1124):
// its page is filed as well, whichever print window number (1800, 1050) opened the print, and
// a cancelled print has no job there either and files nothing.
TEST_F(InkPress, AJobAskedForByOrdinal4IsFiledToo) {
  for (int32_t kind : {1800, 1050}) {
    const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
    HDC dc = INKPRESSGetPrinterDC(nullptr);
    HWND pw = INKPRESSOpenPrintWindow(nullptr, dc, kind);
    ASSERT_NE(pw, nullptr) << kind;
    // No INKM_GETJOB is sent in this test, so the job must be available through this call alone.
    HINKJOB job = INKPRESSGetPrintJob(nullptr, dc, 1800, nullptr);
    ASSERT_NE(job, nullptr) << kind;
    EXPECT_GT(StartPage(dc), 0);
    TextOutA(dc, 100, 100, "Respiration Summary", 19);
    EXPECT_GE(INKPRESSEndPage(dc), 0);
    PostMessageA(pw, WM_CLOSE, 0, 0);
    MSG m;
    while (IsWindow(pw) && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
    // The difference of one shows that the single ended page was filed once, with no extra page at
    // the close.
    EXPECT_EQ(INKPRESSScript(4, 0), filed + 1) << kind;
  }
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  // Set before the window is opened, so that this print is the one cancelled.
  INKPRESSScript(2, 0);
  HDC dc = INKPRESSGetPrinterDC(nullptr);
  HWND pw = INKPRESSOpenPrintWindow(nullptr, dc, 1800);
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(INKPRESSGetPrintJob(nullptr, dc, 1800, nullptr), nullptr) << "cancelled";
  PostMessageA(pw, WM_CLOSE, 0, 0);
  MSG m;
  while (IsWindow(pw) && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
  EXPECT_EQ(INKPRESSScript(5, 0), 0) << "no job left";
}

// How many records of a type a filed page holds.
int RecordsOfType(const std::string& path, DWORD type) {
  HENHMETAFILE emf = GetEnhMetaFileA(path.c_str());
  // An unreadable file gives -1, which a caller cannot mistake for a file with no such record.
  if (!emf) return -1;
  struct Count { DWORD type; int n; } c{type, 0};
  // The callback captures nothing, as a plain function pointer is needed, so the counter travels
  // in the last parameter.
  EnumEnhMetaFile(nullptr, emf,
                  [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
                    auto* c = reinterpret_cast<Count*>(p);
                    if (r->iType == c->type) ++c->n;
                    // A nonzero answer goes on to the next record; 0 would end the count early.
                    return 1;
                  },
                  &c, nullptr);
  DeleteEnhMetaFile(emf);
  return c.n;
}

// A job of three pages, each ended with the library's own page end, is filed as three
// metafiles in page order: each holds its own page's drawing and no other's, and a later page
// keeps the font and pen that an earlier page selected.
TEST_F(InkPress, EachPageOfADocumentIsFiledAsItsOwnMetafile) {
  const std::string folder = dir_ + "\\PAGES3";
  CreateDirectoryA(folder.c_str(), nullptr);
  // Files left by an earlier run would shift the numbering. The fourth is removed too, so that its
  // absence at the end means something.
  for (const char* name : {"PAGE0001.EMF", "PAGE0002.EMF", "PAGE0003.EMF", "PAGE0004.EMF"})
    DeleteFileA((folder + "\\" + name).c_str());
  // A folder of its own makes the numbering start at 1 for this document.
  INKPRESSScript(3, reinterpret_cast<intptr_t>(folder.c_str()));
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  HDC dc = INKPRESSGetPrinterDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HWND pw = INKPRESSOpenPrintWindow(nullptr, dc, INKPRINT_WINDOW);
  ASSERT_NE(pw, nullptr);
  HINKJOB job = reinterpret_cast<HINKJOB>(SendMessageA(pw, INKM_GETJOB, 0, 0));
  ASSERT_NE(job, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  const char* titles[] = {"Page one header", "Page two header", "Page three header"};
  for (int page = 0; page < 3; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    // Selected on the first page alone: whatever the later files show of this font and pen must
    // have been carried over.
    if (page == 0) {
      SelectObject(dc, reinterpret_cast<HFONT>(INKPRESSGetJobItem(job, INKJOB_FONT, 0)));
      SelectObject(dc, pen);
    }
    TextOutA(dc, 100, 100, titles[page], lstrlenA(titles[page]));
    POINT line[2] = {{100, 300 + 100 * page}, {1100, 300 + 100 * page}};
    // Page index 0 gets one line, 1 gets two and 2 gets three, so the number of polylines tells
    // which page a file holds. On the last page the lines lie at 520, 540 and 560.
    for (int k = 0; k <= page; ++k) {
      line[0].y += 20;
      line[1].y += 20;
      Polyline(dc, line, 2);
    }
    EXPECT_GE(INKPRESSEndPage(dc), 0) << page;
  }
  PostMessageA(pw, WM_CLOSE, 0, 0);
  MSG m;
  while (IsWindow(pw) && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  INKPRESSScript(3, reinterpret_cast<intptr_t>(""));
  EXPECT_EQ(INKPRESSScript(4, 0), filed + 3);
  char last[MAX_PATH];
  ASSERT_GT(INKPRESSLastPage(last, sizeof last), 0);
  // The last name filed is the third, which also shows that the numbers follow the page order.
  EXPECT_EQ(std::string(last), folder + "\\PAGE0003.EMF");
  EXPECT_EQ(GetFileAttributesA((folder + "\\PAGE0004.EMF").c_str()), INVALID_FILE_ATTRIBUTES)
      << "no empty page after the last";
  for (int page = 0; page < 3; ++page) {
    char name[16];
    wsprintfA(name, "PAGE%04d.EMF", page + 1);
    const std::string path = folder + "\\" + name;
    const EmfRecords r = ReadEmfFileRecords(path);
    EXPECT_EQ(r.polylines, page + 1) << name;
    // Each text is followed by a bar in AllTexts, so equality rules out a title from another page.
    EXPECT_EQ(r.AllTexts(), std::string(titles[page]) + "|") << name;
    EXPECT_GE(RecordsOfType(path, EMR_EXTCREATEFONTINDIRECTW), 1) << name << ": the font of page 1 carries on";
    ASSERT_FALSE(r.pens.empty()) << name;
    // The last pen recorded is compared, since other pens may come before it in the file.
    EXPECT_EQ(r.pens.back(), RGB(200, 0, 0)) << name;
    EXPECT_EQ(RecordsOfType(path, EMR_GDICOMMENT), 0) << name << ": page marks stay out of the filed page";
    EXPECT_TRUE(WriteEmfFilePng(path, Here() + "\\screenshots\\inkpress-page" + std::to_string(page + 1) + "-of-3.png", 620));
  }
  // Deleted after the document has ended, as the printer DC had the pen selected until then.
  DeleteObject(pen);
}

TEST_F(InkPress, CancelledOrMissingPrinterFilesNothing) {
  const int32_t filed = static_cast<int32_t>(INKPRESSScript(4, 0));
  HDC dc = INKPRESSGetPrinterDC(nullptr);
  ASSERT_NE(dc, nullptr);
  INKPRESSScript(2, 0);  // the user cancels the print dialog
  HWND pw = INKPRESSOpenPrintWindow(nullptr, dc, INKPRINT_WINDOW);
  ASSERT_NE(pw, nullptr);
  // The window still opens after a cancel; it is the missing job that tells the caller not to
  // draw.
  EXPECT_EQ(SendMessageA(pw, INKM_GETJOB, 0, 0), 0);
  PostMessageA(pw, WM_CLOSE, 0, 0);
  MSG m;
  while (IsWindow(pw) && GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  EXPECT_EQ(INKPRESSScript(4, 0), filed);
  // The cancelled window must not leave a job behind either.
  EXPECT_EQ(INKPRESSScript(5, 0), 0);
  // A print window on a DC that is not the printer's page is refused.
  EXPECT_EQ(INKPRESSOpenPrintWindow(nullptr, GetDC(nullptr), INKPRINT_WINDOW), nullptr);
  EXPECT_EQ(INKPRESSOpenPrintWindow(nullptr, nullptr, INKPRINT_WINDOW), nullptr);
  // Switches the printer off for the calls below: neither a page DC nor the set-up dialog is
  // given.
  Write("INKPRESS", "Printer", "0");
  EXPECT_EQ(INKPRESSGetPrinterDC(nullptr), nullptr);
  EXPECT_EQ(INKPRESSSetupPrinter(nullptr), 0);
  // Without a printer DC, job creation is refused before a job is allocated.
  EXPECT_EQ(INKPRESSCreatePreviewJob(nullptr, nullptr, 0, ini_.c_str(), 0, 0), nullptr);
  EXPECT_EQ(INKPRESSCreateJob(nullptr, nullptr, 0, ini_.c_str(), 0, 0), nullptr);
}

TEST_F(InkPress, PreviewJobDrawsFreeTextsIntoItsBitmapAndFreesEverything) {
  Write("INKPRESS", "Orientation", "2");
  Write("INKPRESS", "ColorMode", "1");
  // Text0 has no position and Text1 has one, so both ways of placing a free text are used.
  Write("PRINTFREE1", "Text0", "Bottom left");
  Write("PRINTFREE1", "Text1Pos", "500,500");
  Write("PRINTFREE1", "Text1", "Centre");
  HDC dc = INKPRESSGetPrinterDC(nullptr);
  HINKJOB job = INKPRESSCreatePreviewJob4(nullptr, dc, 0, ini_.c_str());
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_ORIENTATION, 0), 2);
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_COLORKIND, 0), 1);
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_MEASURE, 0), 2100);
  // An unknown item, a font index one past the end and a null handle each answer 0.
  EXPECT_EQ(INKPRESSGetJobItem(job, 999, 0), 0);
  EXPECT_EQ(INKPRESSGetJobItem(job, INKJOB_FONT, 9), 0);
  EXPECT_EQ(INKPRESSGetJobItem(nullptr, INKJOB_PAGEWIDTH, 0), 0);
  // The handles are kept so that the end of the test can check they died with the job.
  HFONT fonts[9];
  for (int n = 0; n < 9; ++n) {
    fonts[n] = reinterpret_cast<HFONT>(INKPRESSGetJobItem(job, INKJOB_FONT, n));
    ASSERT_EQ(GetObjectType(fonts[n]), static_cast<DWORD>(OBJ_FONT)) << n;
  }
  HBITMAP bmp = INKPRESSGetPreviewBitmap(job);
  ASSERT_NE(bmp, nullptr);
  BITMAP b{};
  ASSERT_TRUE(GetObjectA(bmp, sizeof b, &b));
  // The bitmap covers the full sheet with its margins, not just the printable area.
  EXPECT_EQ(b.bmWidth, INKPRESSGetJobItem(job, INKJOB_PAGEWIDTH, 0));
  EXPECT_EQ(b.bmHeight, INKPRESSGetJobItem(job, INKJOB_PAGEHEIGHT, 0));
  // The caller holds the bitmap in its own DC while the job draws its free texts. The picture
  // shows the margins grey and the page area white, as a preview shows a sheet: the texts
  // belong inside the page area, the unplaced one in its bottom-left corner.
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  const RECT page = PageRect(job);
  const RECT sheet{0, 0, b.bmWidth, b.bmHeight};
  HBRUSH margin = CreateSolidBrush(RGB(224, 224, 224));
  FillRect(mem, &sheet, margin);
  DeleteObject(margin);
  FillRect(mem, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(INKPRESSDrawFreeSection(job, ini_.c_str(), "PRINTFREE1", &page), 1);
  // The bitmap leaves the DC first: GetDIBits requires one that is not selected, and FreeJob later
  // has to delete it.
  SelectObject(mem, old);
  // Every pixel at once: dark ones are text.
  BITMAPINFO bi{};
  // The negative height asks for the top row first, so that y counts down the page as it does in
  // the rectangles.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), b.bmWidth, -b.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> px(static_cast<size_t>(b.bmWidth) * static_cast<size_t>(b.bmHeight));
  ASSERT_EQ(GetDIBits(mem, bmp, 0, static_cast<UINT>(b.bmHeight), px.data(), &bi, DIB_RGB_COLORS), b.bmHeight);
  DeleteDC(mem);
  // Counts pixels whose red value is below 128 inside the given box, cut to the bitmap. The margin
  // grey of 224 counts as light, so just text is found.
  auto darkIn = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(0, top); y < std::min<int>(b.bmHeight, bottom); ++y)
      for (int x = std::max(0, left); x < std::min<int>(b.bmWidth, right); ++x)
        n += ((px[static_cast<size_t>(y) * b.bmWidth + x] >> 16) & 0xFF) < 128;
    return n;
  };
  // 500,500 lands on this point. With a page area from 59 to 1694 across, the key gives 59 + 1635
  // * 500 / 1000 = 876, and the middle is 1753 / 2 = 876.
  const int cx = (page.left + page.right) / 2, cy = (page.top + page.bottom) / 2;
  // The box starts at the centre because a placed text has its top-left corner there.
  EXPECT_GT(darkIn(cx, cy, cx + 60, cy + 20), 10) << "the centred free text shows in the caller's bitmap";
  EXPECT_GT(darkIn(page.left, page.bottom - 40, page.left + 150, page.bottom), 10) << "Text0 in the bottom-left corner";
  // The four strips together cover everything outside the page area.
  EXPECT_EQ(darkIn(0, 0, b.bmWidth, page.top) + darkIn(0, page.bottom, b.bmWidth, b.bmHeight) +
                darkIn(0, page.top, page.left, page.bottom) + darkIn(page.right, page.top, b.bmWidth, page.bottom),
            0)
      << "nothing in the margins";
  EXPECT_TRUE(WriteBitmapPng(bmp, Here() + "\\screenshots\\inkpress-preview-bitmap.png"));
  EXPECT_EQ(INKPRESSFreeJob(job), 1);
  EXPECT_EQ(INKPRESSFreeJob(job), 0) << "a freed job is no longer live";
  // GetObjectType answers 0 for a handle that no longer names a GDI object.
  for (HFONT f : fonts) EXPECT_EQ(GetObjectType(f), 0u) << "the job's fonts go with it";
  EXPECT_EQ(GetObjectType(bmp), 0u);
  EXPECT_EQ(INKPRESSScript(5, 0), 0);
  // A picture page of the given size.
  HINKJOB pic = INKPRESSCreatePreviewJob(nullptr, dc, 0, ini_.c_str(), 4000, 2000);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(INKPRESSGetJobItem(pic, INKJOB_PAGEWIDTH, 0), 4000);
  // A page with a given size has no margins, so its whole area can be drawn on.
  EXPECT_EQ(INKPRESSGetJobItem(pic, INKJOB_MARGINLEFT, 0), 0);
  EXPECT_EQ(INKPRESSFreeJob(pic), 1);
}

TEST_F(InkPress, LayoutKeysAndThePageImageCallback) {
  Write("PRINTCOND0", "IDPos", "100,50");
  Write("PRINTCOND0", "WavePos", "0,100,1000,900");
  Write("PRINTCOND0", "Short", "7");
  // 1000 wide and 2000 high, with a corner away from zero, so a missing offset or swapped axes
  // would show in the results.
  const RECT page{10, 20, 1010, 2020};
  RECT out;
  EXPECT_EQ(INKPRESSReadLayoutRect(ini_.c_str(), "PRINTCOND0", "IDPos", &page, &out), 2);
  // 10 + 1000 * 100 / 1000 = 110 across and 20 + 2000 * 50 / 1000 = 120 down.
  EXPECT_EQ(out.left, 110);
  EXPECT_EQ(out.top, 120);
  EXPECT_EQ(INKPRESSReadLayoutRect(ini_.c_str(), "PRINTCOND0", "WavePos", &page, &out), 4);
  EXPECT_EQ(out.top, 220);
  EXPECT_EQ(out.right, 1010);
  // 900 thousandths of 2000 is 1800, and the page's top adds 20.
  EXPECT_EQ(out.bottom, 1820);
  EXPECT_EQ(INKPRESSReadLayoutRect(ini_.c_str(), "PRINTCOND0", "Short", &page, &out), 1);
  EXPECT_EQ(INKPRESSReadLayoutRect(ini_.c_str(), "PRINTCOND0", "Missing", &page, &out), 0);
  // The absent key has reset the rectangle to the page's corner; nothing of the previous result
  // remains.
  EXPECT_EQ(out.left, 10);
  EXPECT_EQ(INKPRESSReadLayoutRect(ini_.c_str(), "PRINTCOND0", "IDPos", nullptr, &out), 0);
  std::string longPath(300, 'a');
  // 300 characters exceed the longest path accepted, so the file is not read.
  EXPECT_EQ(INKPRESSReadLayoutRect(longPath.c_str(), "PRINTCOND0", "IDPos", &page, &out), 0);

  // A free section with WaveImagePos asks the owner for the page image in that place.
  static RECT asked;
  // Static, because the window procedure is a lambda without captures and can reach no ordinary
  // local. The counter is therefore reset by hand for a repeated run.
  static int calls;
  calls = 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == INKM_PRINTPAGE) {
      // The job comes in the last parameter and the DC to draw on in the one before it.
      HINKJOB j = reinterpret_cast<HINKJOB>(lp);
      // The rectangle is read while the message is being handled, which is when the DLL promises
      // it to the owner.
      asked = RECT{static_cast<LONG>(INKPRESSGetJobItem(j, INKJOB_PRINTRECT, 0)),
                   static_cast<LONG>(INKPRESSGetJobItem(j, INKJOB_PRINTRECT, 1)),
                   static_cast<LONG>(INKPRESSGetJobItem(j, INKJOB_PRINTRECT, 2)),
                   static_cast<LONG>(INKPRESSGetJobItem(j, INKJOB_PRINTRECT, 3))};
      ++calls;
      return wp != 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
  };
  wc.lpszClassName = "INKTESTOWNER";
  RegisterClassA(&wc);
  HWND owner = CreateWindowA("INKTESTOWNER", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  Write("PRINTFREE0", "WaveImagePos", "0,0,500,500");
  // The printer DC must be present for the job to be made, though a metafile job does not fall
  // back on it for drawing.
  HINKJOB job = INKPRESSCreateJob(owner, INKPRESSGetPrinterDC(owner), 0, ini_.c_str(), 0, 0);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(INKPRESSDrawFreeSection(job, ini_.c_str(), "PRINTFREE0", &page), 0) << "a metafile job draws only on a DC it is given";
  HDC screen = GetDC(nullptr);
  HDC emfDC = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
  // From here on the free section has a DC to go to, and the same call as before succeeds.
  EXPECT_EQ(INKPRESSSetDrawDC(job, emfDC), 1);
  EXPECT_EQ(INKPRESSDrawFreeSection(job, ini_.c_str(), "PRINTFREE0", &page), 1);
  DeleteEnhMetaFile(CloseEnhMetaFile(emfDC));
  ReleaseDC(nullptr, screen);
  // One, not two: the refused call returned before any message was sent.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(asked.left, 10);
  EXPECT_EQ(asked.right, 510);
  // Half of the page's 2000 units below its top at 20. The values are device units, already mapped
  // from the key.
  EXPECT_EQ(asked.bottom, 1020);
  // Freed while the owner still exists, since the job holds its window handle.
  EXPECT_EQ(INKPRESSFreeJob(job), 1);
  DestroyWindow(owner);
}

TEST_F(InkPress, SetupTakesTheScriptedAnswer) {
  // Each call answers how many scripted answers are waiting, so the second gives 2.
  EXPECT_EQ(INKPRESSScript(1, 1), 1);
  EXPECT_EQ(INKPRESSScript(1, 0), 2);
  // Answers are taken in the order they were scripted: first 1, then 0. Neither call opens a
  // dialog.
  EXPECT_EQ(INKPRESSSetupPrinter(nullptr), 1);
  EXPECT_EQ(INKPRESSSetupPrinter(nullptr), 0);
  EXPECT_EQ(INKPRESSScript(-1, 0), 0);
  EXPECT_EQ(INKPRESSSetSettingsFile(ini_.c_str()), 1);
  std::string longPath(300, 'a');
  EXPECT_EQ(INKPRESSSetSettingsFile(longPath.c_str()), 0);
  EXPECT_EQ(INKPRESSStart(longPath.c_str()), 0);
}

// The set-up dialog as the viewer's menu opens it: the orientation and the colour kind of the
// settings are the radio buttons checked; OK keeps them. Pictures in both languages.
struct SetupLook {
  // Timer calls spent waiting for the dialog to appear.
  int ticks = 0;
  bool seen = false;
  UINT portrait = 0, landscape = 0, mono = 0, colour = 0;
  std::string picture;
};
// Global because a timer procedure has no parameter through which the test could pass its own
// data.
SetupLook g_look;

BOOL CALLBACK FindSetupDialog(HWND w, LPARAM out) {
  char cls[16] = {};
  GetClassNameA(w, cls, sizeof cls);
  // #32770 is the window class Windows gives to standard dialog boxes.
  if (std::strcmp(cls, "#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = w;
  // FALSE ends the enumeration at the first dialog found.
  return FALSE;
}

// Runs from the dialog's own message loop while INKPRESSSetupPrinter is still waiting. It reads
// the buttons, takes the picture and presses OK; without that last step the test would not go on.
void CALLBACK LookAtSetup(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindSetupDialog, reinterpret_cast<LPARAM>(&d));
  // Waits until the dialog is visible, for 500 calls at most, about ten seconds at 20 ms. After
  // that a dialog that exists is still read and closed, while a missing one leaves seen false.
  if ((!d || !ShownToUser(d)) && ++g_look.ticks < 500) return;
  // Stopped before the capture and the OK, so that the same case is not handled twice. The id
  // comes from the call, as a timer without a window gets its number from the system.
  KillTimer(nullptr, id);
  if (!d) return;
  g_look.seen = true;
  g_look.portrait = IsDlgButtonChecked(d, IDC_INK_PORTRAIT);
  g_look.landscape = IsDlgButtonChecked(d, IDC_INK_LANDSCAPE);
  g_look.mono = IsDlgButtonChecked(d, IDC_INK_MONO);
  g_look.colour = IsDlgButtonChecked(d, IDC_INK_COLOR);
  EXPECT_TRUE(CaptureWindowTree(d, g_look.picture)) << g_look.picture;
  SendMessageA(d, WM_COMMAND, IDOK, 0);
}

TEST_F(InkPress, SetupDialogShowsTheSettingsChecked) {
  struct Case {
    const char *language, *orientation, *colour, *name;
  };
  // The last case has no name, so its picture goes to the test folder and not among the
  // screenshots.
  const Case cases[] = {{"1", "2", "2", "JP"}, {"0", "2", "2", "EG"}, {"0", "1", "1", ""}};
  for (const Case& c : cases) {
    Write("INITIAL", "Language", c.language);
    Write("INKPRESS", "Orientation", c.orientation);
    Write("INKPRESS", "ColorMode", c.colour);
    // Starts each case from zero ticks and with nothing seen, so an old result cannot pass for a
    // new one.
    g_look = SetupLook{};
    g_look.picture = c.name[0] ? Here() + "\\screenshots\\inkpress-setup-" + c.name + ".png" : dir_ + "\\setup.png";
    // Started before the dialog, because the next call does not return until the dialog is closed.
    SetTimer(nullptr, 0, 20, LookAtSetup);
    EXPECT_EQ(INKPRESSSetupPrinter(nullptr), 1);
    // Checked first, as the button states below mean nothing when no dialog was found.
    ASSERT_TRUE(g_look.seen);
    const bool portrait = c.orientation[0] == '1', mono = c.colour[0] == '1';
    EXPECT_EQ(g_look.portrait, portrait ? UINT(BST_CHECKED) : UINT(BST_UNCHECKED)) << c.name;
    EXPECT_EQ(g_look.landscape, portrait ? UINT(BST_UNCHECKED) : UINT(BST_CHECKED)) << c.name;
    EXPECT_EQ(g_look.mono, mono ? UINT(BST_CHECKED) : UINT(BST_UNCHECKED)) << c.name;
    EXPECT_EQ(g_look.colour, mono ? UINT(BST_UNCHECKED) : UINT(BST_CHECKED)) << c.name;
    char kept[8] = {};
    // The default is empty, so a key lost on OK would fail the comparison as well.
    GetPrivateProfileStringA("INKPRESS", "Orientation", "", kept, sizeof kept, ini_.c_str());
    EXPECT_STREQ(kept, c.orientation) << "OK keeps the orientation";
  }
}

}  // namespace

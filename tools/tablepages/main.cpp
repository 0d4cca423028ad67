// tablepages --in NIGHT.DAT --out PREFIX
// Opens a recording through the recording control library and shows its three table windows
// as the viewer's panels and dialogs do (channel table, calibration table, event table), with a
// selection in each of the first two, and writes PREFIX-channel.png, PREFIX-calibration.png
// and PREFIX-event.png. Fails when a picture is missing its header cells or its rows.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "paneutil.h"
#include "recordhub.h"
#include "tools/screenshot/capture.h"

namespace {


// Pixels of one colour in a picture.
size_t CountColour(const std::vector<uint8_t>& rgb, uint8_t r, uint8_t g, uint8_t b) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
  return n;
}

// Writes the picture and checks that the header colour and the row fill both show.
bool Write(HWND table, const std::string& path, uint8_t rowR, uint8_t rowG, uint8_t rowB) {
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = PrintClientRGB(table, &w, &h);
  const size_t header = CountColour(rgb, 160, 200, 240), rows = CountColour(rgb, rowR, rowG, rowB);
  if (!CaptureClient(table, path) || header < 1000 || rows < 1000) {
    std::fprintf(stderr, "tablepages: %s: header %zu, rows %zu pixels\n", path.c_str(), header, rows);
    return false;
  }
  std::printf("tablepages: %s\n", path.c_str());
  return true;
}

// The viewer's base settings for a sleep study: display filters on, and each signal type's
// name, default display filters (hundredths of a hertz) and notch.
struct TypeLook {
  int type;
  const char* label;
  int lff, hff, notch;
  int32_t sens;  // 0.001 units per mm
};
const TypeLook kTypes[] = {{2, "Mark1", 0, 0, 0, 1000},         {3, "Mark2", 0, 0, 0, 1000},
                           {4, "EEG", 30, 3500, 1, 50000},      {5, "EOG", 30, 3500, 1, 50000},
                           {6, "EMG", 1000, 10000, 1, 20000},   {7, "ECG", 50, 3500, 1, 100000},
                           {8, "Resp.", 10, 1500, 0, 5000},     {10, "Pressure", 10, 1500, 0, 5000},
                           {11, "SaO2", 0, 0, 0, 1000},         {12, "Audio", 1000, 0, 0, 20000},
                           {13, "Pulse", 0, 0, 0, 2000},        {15, "Position", 0, 0, 0, 1000}};

std::string WriteBaseSettings() {
  char dir[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof dir, dir);
  const std::string path = std::string(dir) + "\\tablepages-base.inf";
  DeleteFileA(path.c_str());
  WritePrivateProfileStringA("RECORDHUB", "DigitalFilterSw", "1", path.c_str());
  WritePrivateProfileStringA("RECORDHUB", "AutoFilterSet", "1", path.c_str());
  for (const TypeLook& t : kTypes) {
    const std::string section = "Signal" + std::to_string(t.type);
    WritePrivateProfileStringA(section.c_str(), "Label", t.label, path.c_str());
    WritePrivateProfileStringA(section.c_str(), "LFF", std::to_string(t.lff).c_str(), path.c_str());
    WritePrivateProfileStringA(section.c_str(), "HFF", std::to_string(t.hff).c_str(), path.c_str());
    WritePrivateProfileStringA(section.c_str(), "Notch", std::to_string(t.notch).c_str(), path.c_str());
  }
  return path;
}

// The centre of a point inside a table, as a mouse message carries it.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

void Press(HWND table, int x0, int y0, int x1, int y1) {
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y0));
  SendMessageA(table, WM_MOUSEMOVE, MK_LBUTTON, At(x1, y1));
  SendMessageA(table, WM_LBUTTONUP, 0, At(x1, y1));
}

HWND Table(const char* cls, HWND parent, int id, DWORD style, int w, int h, HRECORDHUB hub, HFONT font) {
  HWND t = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (!t) return nullptr;
  // CHTBLM_ATTACH, CALTBLM_ATTACH and EVTBLM_ATTACH are the same message.
  SendMessageA(t, CHTBLM_ATTACH, reinterpret_cast<WPARAM>(hub), reinterpret_cast<LPARAM>(parent));
  SendMessageA(t, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  SendMessageA(t, WM_SIZE, 0, MAKELPARAM(w, h));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const char *in = nullptr, *out = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--in") in = argv[++i];
    else if (a == "--out") out = argv[++i];
  }
  if (!in || !out) {
    std::fprintf(stderr, "usage: tablepages --in NIGHT.DAT --out PREFIX\n");
    return 2;
  }
  RECORDHUBGetVersion();  // binds the EDF library, as at the viewer's start-up
  const std::string base = WriteBaseSettings();
  HRECORDHUB hub = RECORDHUBCreateInfo(base.c_str());
  if (!hub || RECORDHUBOpenPSGFile(hub, in) != 1) {
    std::fprintf(stderr, "tablepages: %s is not a readable recording\n", in);
    return 1;
  }
  RECORDHUBSetInfo(hub, RHINFO_MAINS_FREQUENCY, 0, 50);
  RECORDHUBSetInfo(hub, RHINFO_SHOW_TC, 0, 0);
  // The montage's sensitivities and display filters, as the viewer sets them after opening.
  const int channels = RECORDHUBGetInfo(hub, RHINFO_CHANNEL_COUNT, 0);
  for (int c = 0; c < channels && c < 128; ++c)
    for (const TypeLook& t : kTypes)
      if (t.type == RECORDHUBGetChInfo(hub, RHCH_SIGNAL_TYPE, c)) {
        RECORDHUBSetChInfo(hub, RHCH_SENSITIVITY, c, t.sens);
        RECORDHUBSetChInfo(hub, RHCH_DISP_LOWCUT, c, t.lff * 10);
        RECORDHUBSetChInfo(hub, RHCH_DISP_HIGHCUT, c, t.hff * 10);
        RECORDHUBSetChInfo(hub, RHCH_DISP_NOTCH, c, t.notch);
      }
  const HFONT font = reinterpret_cast<HFONT>(PaneUtilSharedFont(PANEFONT_HANDLE, 1));
  HWND top = CreateWindowExA(0, "STATIC", "Somnara", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 520, nullptr, nullptr,
                             nullptr, nullptr);
  int failures = 0;

  // The montage panel's table: a sunken frame 2 pixels wide; rows 3 to 6 of Sens selected.
  HWND channel = Table(RECORDHUB_TABLE_CLASS, top, 1132, 0x201, 760, 420, hub, font);
  if (!channel) return 1;
  SendMessageA(channel, CHTBLM_REFRESH, 0, 0);
  // Sens is the second variable slot: its middle, over rows 3 to 6.
  RECT rc;
  GetClientRect(channel, &rc);
  const int slotW = (rc.right - 4 - 165) / 5, sensX = 2 + 165 + slotW + slotW / 2;
  const int rowH = (rc.bottom - 4) / 20;
  Press(channel, sensX, 2 + rowH * 3 + rowH / 2 + 20, sensX, 2 + rowH * 6 + rowH / 2 + 20);
  failures += !Write(channel, std::string(out) + "-channel.png", 255, 255, 255);

  // The calibration dialog's table: the rows copied from the records, Offset AD of two rows selected.
  HWND cal = Table(RECORDHUB_CALTABLE_CLASS, top, 1552, 0x100, 980, 420, hub, font);
  if (!cal) return 1;
  SendMessageA(cal, CALTBLM_TRANSFER, 0, 0);
  InvalidateRect(cal, nullptr, FALSE);
  GetClientRect(cal, &rc);
  const int calW = rc.right - 2 - 237 - 1, adX = 1 + 238 + 5 * calW / 7 + calW / 14;
  Press(cal, adX, 60, adX, 90);
  failures += !Write(cal, std::string(out) + "-calibration.png", 255, 255, 255);

  // The event setup dialog's table: the recording's event types.
  HWND events = Table(RECORDHUB_EVENTTABLE_CLASS, top, 1275, 0x100, 420, 420, hub, font);
  if (!events) return 1;
  SendMessageA(events, EVTBLM_REFRESH, 0, 0);
  failures += !Write(events, std::string(out) + "-event.png", 192, 220, 192);

  DestroyWindow(top);
  RECORDHUBClosePSGFile(hub);
  RECORDHUBDeleteInfo(hub);
  DeleteFileA(base.c_str());
  return failures ? 1 : 0;
}

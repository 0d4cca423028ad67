// One scored key of the hypnogram plug-in under Wine with the automatic update on: the stage
// panel's key writes the stage, and the plug-in saves the .HYP of an eight-hour night and reads
// it back. Run from build/win64/bin. Goal: under 30 ms per key.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/clock.h"
#include "plugin.h"
#include "plugins/sleepscorer/scorer_testhost.h"
#include "sleepchart.h"

namespace {

constexpr int kRate = 200, kEpoch = 30, kEpochs = 960;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 2000) {
    HWND p = reinterpret_cast<HWND>(lp);
    const int code = HIWORD(wp);
    sleepscorer::AnswerScorerRequest(p, code, kRate, kRate * kEpoch * kEpochs);
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}


}  // namespace

int main() {
  if (!LoadLibraryA("SLEEPSCORER.dll")) return 1;
  char temp[MAX_PATH], exe[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string program = exe;
  program.resize(program.rfind('\\'));
  const std::string folder = std::string(temp) + "scorerbench\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "DEFAULT").c_str(), nullptr);
  CopyFileA((program + "\\COND\\DEFAULT\\NHYPVIEW.INF").c_str(), (folder + "DEFAULT\\NHYPVIEW.INF").c_str(), FALSE);
  WritePrivateProfileStringA("INITIAL", "EpochTime", "30", (folder + "HYPNOLOG.INI").c_str());
  const std::string recording = folder + "NIGHT1.DAT";
  DeleteFileA((folder + "NIGHT1.HYP").c_str());

  WNDCLASSA wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SCORERBENCHHOST";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 900, 500, nullptr, nullptr,
                              wc.hInstance, nullptr);
  HWND w = CreateWindowExA(0, "NVIEWHYPNOLOG", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 400, host,
                           reinterpret_cast<HMENU>(2000), wc.hInstance, nullptr);
  SendMessageA(w, OPTM_ATTACH, reinterpret_cast<WPARAM>(host), 2000);
  SendMessageA(w, OPTM_SETPATH, 2, reinterpret_cast<LPARAM>(program.c_str()));
  SendMessageA(w, OPTM_SETPATH, 1, reinterpret_cast<LPARAM>("SOMNARA.INI"));
  SendMessageA(w, OPTM_SETPATH, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  SendMessageA(w, OPTM_OPENRECORD, kEpochs + 1, reinterpret_cast<LPARAM>(recording.c_str()));
  auto h = reinterpret_cast<HHYPINFO>(SendMessageA(w, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  for (int e = 0; e < kEpochs; ++e) NSLEEPCHARTSetStageInfo(h, e, 1 + e % 6, HYPTOPIC_KEEP, 0);
  if (SendMessageA(w, OPTM_SAVERESULT, 0, 0) != 0) return 2;  // the file exists from here on
  sleepscorer::PumpMessages();

  HWND panel = GetDlgItem(w, 1002);
  const int keys = 200;
  h = reinterpret_cast<HHYPINFO>(SendMessageA(w, OPTM_GETHANDLE, OPTH_HYPNOGRAM, 0));
  NSLEEPCHARTSetInfo(h, HYPINFO_CURRENTEPOCH, 0, 0);
  const double t0 = bench::Now();
  for (int k = 0; k < keys; ++k) {
    SendMessageA(panel, HYPM_STAGEKEY, 1 + k % 9, 0);
    sleepscorer::PumpMessages();  // the panel's notification, the automatic save and reread
  }
  const double ms = 1000.0 * (bench::Now() - t0) / keys;
  std::printf("sleepscorer key with AutoUpdateScore, %i-epoch night: %.2f ms per key (goal < 30 ms), %i keys\n",
              kEpochs, ms, keys);
  SendMessageA(w, OPTM_CLOSERECORD, 0, 0);
  DestroyWindow(w);
  DestroyWindow(host);
  for (const char* name : {"NIGHT1.HYP", "HYPNOLOG.INI", "NHYPVIEW.INF", "DEFAULT\\NHYPVIEW.INF"}) DeleteFileA((folder + name).c_str());
  RemoveDirectoryA((folder + "DEFAULT").c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}

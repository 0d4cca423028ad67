// The event import's dialogs: the format dialog SCORELOADSETUPEX with the head of the chosen
// file, and the confirmation UPDATELOADSETUP of one family. Windows only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/airscan/events/eventimport.h"

namespace airscan_plug {

// What the format dialog works on: the dialogs' module, SCORELOAD.INF, the chosen file and its
// head, and the current format (index RespTxLoadType).
struct EventImportSession {
  HINSTANCE module = nullptr;
  std::string inf;
  std::string filePath;
  std::vector<char> head;  // the file's first 8,192 bytes at most
  int32_t loadType = 0;
  RespEventImportFormat format{};
};

// Reads the head of the chosen file into the session; false when it does not open.
bool ReadImportHead(EventImportSession& s);

// SCORELOADSETUPEX: 1 when it ended with "読み出し" (the format then written to its section),
// 2 otherwise (edits stay in the session's format, not written).
int RespScoreLoadShowSetup(HWND owner, EventImportSession& s);

// UPDATELOADSETUP for family 0-2 with its count and the events left out (outside the
// recording, shown when there are any): 1 "更新", 2 otherwise.
int RespScoreLoadConfirm(HWND owner, HINSTANCE module, int family, int32_t count, int32_t dropped);

}  // namespace airscan_plug

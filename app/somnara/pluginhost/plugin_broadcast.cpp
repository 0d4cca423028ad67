// The viewer's broadcasts, sent through the plug-in host of the main window's record: the walk
// order, the skip rules and the subscriptions are the host's.
#include "app/somnara/pluginhost/plugin_broadcast.h"

#include "app/somnara/pluginhost/pluginhost.h"
#include "app/somnara/pluginhost/requestglue.h"
#include "app/somnara/mainwindow/skeleton.h"
#include "app/somnara/viewer.h"
#include "plugin.h"

namespace somnara {

namespace {

// The host of the main window; nullptr before its record exists (nothing is sent then).
PluginHost* HostOf(HWND main) {
  // The record is looked up anew on each call, so nothing here holds a host pointer after its
  // record is gone.
  PlateRecord* rec = main ? StateOf<PlateRecord>(main) : nullptr;
  return rec ? &rec->plugins.host : nullptr;
}

}  // namespace

// The inner call is no recursion: the host pointer as first argument selects the host's overload
// of the same name. The other functions here that call their own name work the same way.
void PluginBroadcastOpenRecord(HWND main, int32_t epochs, const char* path) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastOpenRecord(h, epochs, path);
}
void PluginBroadcastCloseRecord(HWND main) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastCloseRecord(h);
}
// Fetches the record itself instead of using HostOf, because the texts come from its subject and
// the private mask from its settings. Both go to the host in one call, after the texts are filled.
void PluginBroadcastPatientTexts(HWND main) {
  PlateRecord* rec = main ? StateOf<PlateRecord>(main) : nullptr;
  if (!rec) return;
  PluginPatientText texts[kPatientTextCount];
  SubjectPatientTexts(rec->view.subject, texts);
  PluginSendPatientTexts(&rec->plugins.host, rec->s.privateMask, texts, kPatientTextCount);
}
// Any nonzero answer of the host is turned into -1; without a host the result is 0, the same as
// when nothing was reported.
int32_t PluginBroadcastSaveResult(HWND main) {
  PluginHost* h = HostOf(main);
  return h && PluginBroadcastSaveResult(h) ? -1 : 0;
}
// With a window to leave out, the position goes through a different host function; a null except
// takes the plain broadcast.
void PluginBroadcastPosition(HWND main, int32_t seconds, HWND except) {
  PluginHost* h = HostOf(main);
  if (!h) return;
  if (except) PluginPositionToOthers(h, except, seconds);
  else PluginBroadcastPosition(h, seconds);
}
void PluginBroadcastRunEnded(HWND main, int32_t code) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastRunEnded(h, code);
}
void PluginBroadcastRefresh(HWND main, int32_t kind) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastRefresh(h, nullptr, kind);
}
void PluginBroadcastRequest(HWND main, int32_t code) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastRequest(h, code);
}
// The host takes the window to leave out as its second argument, ahead of the item, unlike the
// order here.
void PluginBroadcastValue(HWND main, int32_t item, int32_t index, int32_t value, HWND except) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastValue(h, except, item, index, value);
}
int32_t PluginBroadcastKey(HWND main, int32_t kind, int32_t n) {
  PluginHost* h = HostOf(main);
  return h ? static_cast<int32_t>(PluginSendKeyCommand(h, kind, n)) : 0;
}
void PluginBroadcastDisplayToggle(HWND main, int32_t which) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastDisplayToggle(h, which);
}
// The index is the monitor code less 50, so code 53 is index 3 and sends OPTM_TAKEPLMPANEL. The
// table order must therefore follow the codes. An index outside 0 to 7 sends nothing.
void PluginBroadcastPanel(HWND main, int32_t index, HWND monitor, int32_t pageStart) {
  // Monitor codes 50-57 in their order: fill and take of the respiration, limb, snore and Pes panels.
  static const uint32_t kPanelMessages[8] = {OPTM_FILLRESPPANEL,  OPTM_TAKERESPPANEL, OPTM_FILLPLMPANEL,
                                             OPTM_TAKEPLMPANEL,   OPTM_FILLSNOREPANEL, OPTM_TAKESNOREPANEL,
                                             OPTM_FILLPESPANEL,   OPTM_TAKEPESPANEL};
  PluginHost* h = HostOf(main);
  if (h && index >= 0 && index < 8)
    PluginBroadcastPanel(h, kPanelMessages[index], reinterpret_cast<uintptr_t>(monitor), pageStart);
}
// Uses the same host call as the panels, with the delete messages from a table of its own; index 2
// sends OPTM_DELPLMAREA, and one outside 0 to 4 sends nothing.
void PluginBroadcastAreaDelete(HWND main, int32_t index, HWND monitor, int32_t pageStart) {
  static const uint32_t kAreaMessages[5] = {OPTM_DELRESPAREA, OPTM_DELAROUSALAREA, OPTM_DELPLMAREA,
                                            OPTM_DELSNOREAREA, OPTM_DELPESAREA};
  PluginHost* h = HostOf(main);
  if (h && index >= 0 && index < 5)
    PluginBroadcastPanel(h, kAreaMessages[index], reinterpret_cast<uintptr_t>(monitor), pageStart);
}
void PluginBroadcastCursorMove(HWND main, int32_t point) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastCursorMove(h, point);
}
void PluginBroadcastCursorSet(HWND main, int32_t point) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastCursorSet(h, point);
}
void PluginBroadcastArea(HWND main, int32_t channel, int32_t start, int32_t end) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastArea(h, channel, start, end);
}
// The label is emptied first, so every false return leaves an empty string when there is room for
// one. With a size of 0 the host is not asked and the buffer is not touched.
bool PluginQueryEpochLabel(HWND main, int32_t epoch, char* label, size_t size) {
  if (size) label[0] = 0;
  PluginHost* h = HostOf(main);
  char answer[OPT_EPOCHLABEL_SIZE] = {};
  if (!h || !size || !PluginQueryEpochLabel(h, epoch, answer)) return false;
  // Copies at most size - 1 characters to keep room for the end mark, and stops at the end of
  // answer even if it has no zero: "ABCDE" into a label of size 4 becomes "ABC".
  size_t n = 0;
  while (n + 1 < size && n < sizeof answer && answer[n]) ++n;
  for (size_t i = 0; i < n; ++i) label[i] = answer[i];
  label[n] = 0;
  return true;
}
void PluginBroadcastPageWave(HWND main, int32_t display, int32_t rate, const int16_t* samples, int32_t,
                             int32_t pageSeconds) {
  PluginHost* h = HostOf(main);
  if (!h) return;
  // Display and rate are narrowed to 16 signed bits, so both must stay within 32767; a rate of
  // 40000 would arrive as -25536.
  const PluginPageChannel c{static_cast<int16_t>(display), static_cast<int16_t>(rate), samples};
  PluginBroadcastPageChannel(h, pageSeconds, c);
}
// The host takes the samples before the rate, and the last argument is not passed on.
void PluginBroadcastPageMarks(HWND main, int32_t rate, const int16_t* samples, int32_t) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastPageMarks(h, samples, static_cast<int16_t>(rate));
}
void PluginBroadcastPageDone(HWND main, int32_t pageStart) {
  if (PluginHost* h = HostOf(main)) PluginBroadcastPageDone(h, pageStart);
}

}  // namespace somnara

// The page on the screen: the page build fed to the monitor and the plug-ins, the channels set
// up again, and what the main window shows of the page (page clock, epoch number and scroll
// bar, cursor time, the display filter's button).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/somnara/mainwindow/panels.h"
#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/channels.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"
#include "resources/somnara/somnara_res.h"

namespace somnara {

namespace {

class PlateFeed : public FeedPort {
 public:
  PlateFeed(HWND w, PlateRecord* rec) : w_(w), rec_(rec) {}
  bool QueryEpochLabel(int32_t epoch, char* label, size_t size) override {
    return PluginQueryEpochLabel(w_, epoch, label, size);
  }
  void PageWave(int32_t display, int32_t rate, const int16_t* samples, int32_t count, int32_t pageSeconds) override {
    PluginBroadcastPageWave(w_, display, rate, samples, count, pageSeconds);
  }
  void PageMarks(int32_t rate, const int16_t* samples, int32_t count) override {
    PluginBroadcastPageMarks(w_, rate, samples, count);
  }
  void PageDone(int32_t pageStart) override { PluginBroadcastPageDone(w_, pageStart); }
  void PositionShow() override { PagePositionShow(w_, rec_); }

 private:
  HWND w_;
  PlateRecord* rec_;
};


// A text field's new text, set only when it differs: each setting is a round trip to the
// window server and a repaint of the field.
void SetFieldText(HWND field, const char* text) {
  if (!field) return;
  char now[64];
  const int n = GetWindowTextA(field, now, sizeof now);
  if (n >= 0 && n < int(sizeof now) - 1 && std::strcmp(now, text) == 0) return;
  SetWindowTextA(field, text);
}

}  // namespace

HWND PageItem(HWND main, int id) {
  struct Kept {
    HWND main, item;
    int id;
  };
  static Kept kept[8];
  static size_t next = 0;
  for (const Kept& k : kept)
    if (k.id == id && k.main == main && k.item && IsWindow(k.item) && GetParent(k.item) == main &&
        GetDlgCtrlID(k.item) == id)
      return k.item;
  HWND item = GetDlgItem(main, id);
  if (item) {
    Kept* slot = nullptr;
    for (Kept& k : kept)
      if (k.id == id && k.main == main) slot = &k;
    if (!slot) slot = &kept[next++ % (sizeof kept / sizeof kept[0])];
    *slot = Kept{main, item, id};
  }
  return item;
}

void EpochScrollSetRange(HWND w, int32_t epochs) {
  if (HWND bar = GetDlgItem(w, kScrollBarId)) SetScrollRange(bar, SB_CTL, 0, epochs > 0 ? epochs - 1 : 0, FALSE);
}

void PlateSetupChannels(HWND w, PlateRecord* rec) {
  WindowMonitor m(w);
  MonitorSetupChannels(m, rec->hub, rec->view, rec->s, SetupFlags{rec->s.reader != 0, rec->requests.gestures});
  rec->eventChannels = rec->view.eventChannels;
  EpochScrollSetRange(w, rec->view.epochs);
  DigitalFilterSet(w, rec, RECORDHUBGetInfo(rec->hub, RHINFO_DIGITAL_FILTER, 0));
  PlateShowHeader(w, rec);
}

void PlateUpdateChannels(HWND w, PlateRecord* rec) {
  WindowMonitor m(w);
  if (MonitorUpdateChannels(m, rec->hub, rec->view, rec->s))
    SetTimer(w, kPageRequestTimer, static_cast<UINT>(rec->s.pageRequestTime), nullptr);
}

int32_t PlatePageRefresh(HWND w, PlateRecord* rec) {
  WindowMonitor m(w);
  PlateFeed feed(w, rec);
  return PageRefresh(m, feed, rec->hub, rec->view);
}

void DigitalFilterSet(HWND w, PlateRecord* rec, int32_t value) {
  RECORDHUBSetInfo(rec->hub, RHINFO_DIGITAL_FILTER, 0, value);
  CheckDlgButton(w, IDC_FILTER, value ? BST_CHECKED : BST_UNCHECKED);
}

void PagePositionShow(HWND w, PlateRecord* rec) {
  HRECORDHUB hub = rec->hub;
  const int16_t mode = rec->s.pageTimeMode;
  const int32_t item = mode == 0 ? RHINFO_POSITION_CLOCK : RHINFO_POSITION_ELAPSED;
  char text[32];
  PageClockText(mode, RECORDHUBGetInfo(hub, item, 0), RECORDHUBGetInfo(hub, item, 1), RECORDHUBGetInfo(hub, item, 2),
                text, sizeof text);
  SetFieldText(PageItem(w, IDC_PAGECLOCK), text);
  const int32_t epoch = RECORDHUBGetInfo(hub, RHINFO_EPOCH_INDEX, 0);
  std::snprintf(text, sizeof text, "%i", epoch + 1);
  SetFieldText(PageItem(w, IDC_EPOCH), text);
  // A themed bar paints its parts with dozens of server round trips: it is painted only when
  // its thumb moves on the screen (a night's epochs are more than the bar's pixels), and then
  // with the window's next paint, so that pages moved faster than they are painted (a held
  // key) paint it once for them all.
  if (HWND bar = PageItem(w, kScrollBarId)) {
    if (GetScrollPos(bar, SB_CTL) != epoch) {
      SCROLLBARINFO was{}, now{};
      was.cbSize = now.cbSize = sizeof(SCROLLBARINFO);
      const bool known = GetScrollBarInfo(bar, OBJID_CLIENT, &was);
      SetScrollPos(bar, SB_CTL, epoch, FALSE);
      if (!known || !GetScrollBarInfo(bar, OBJID_CLIENT, &now) || now.xyThumbTop != was.xyThumbTop ||
          now.xyThumbBottom != was.xyThumbBottom)
        InvalidateRect(bar, nullptr, FALSE);
    }
  }
  CursorTimeShow(w, rec);
}

void CursorTimeShow(HWND w, PlateRecord* rec) {
  const RecordingView& v = rec->view;
  const int32_t rate = v.baseRate;
  const int32_t c = rec->view.cursorPos;
  char text[32] = "---";
  const int32_t mode = rec->cursorMode;
  if (v.openMode && rate > 0 && mode >= 1 && mode <= 3 && c >= 0 &&
      static_cast<int64_t>(c) < static_cast<int64_t>(rate) * rec->pageLength) {
    const int64_t point = static_cast<int64_t>(v.pageStart) + c;
    int64_t s = point / rate;
    const int32_t ms = static_cast<int32_t>((point - s * rate) * 1000 / rate);
    const int16_t tm = rec->s.pageTimeMode;
    if (tm == 0) {
      s += v.start[3] * 3600 + v.start[4] * 60 + v.start[5];
      std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03i", static_cast<unsigned>((s / 3600) % 24),
                    static_cast<unsigned>((s / 60) % 60), static_cast<unsigned>(s % 60), ms);
    } else if (tm == 1) {
      std::snprintf(text, sizeof text, "T%02u:%02u:%02u.%03i", static_cast<unsigned>(s / 3600),
                    static_cast<unsigned>((s / 60) % 60), static_cast<unsigned>(s % 60), ms);
    }
  }
  SetFieldText(PageItem(w, IDC_CURSORTIME), text);
}

}  // namespace somnara

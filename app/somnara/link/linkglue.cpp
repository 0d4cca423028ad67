#include "app/somnara/link/linkglue.h"

#include "app/somnara/pluginhost/plugin_broadcast.h"
#include "app/somnara/recording/recording.h"
#include "brainwatch.h"

namespace somnara {

namespace {

HWND AsWindow(uintptr_t w) { return reinterpret_cast<HWND>(w); }

// How long the viewer waits for a linked application to take one message of an answer.
constexpr UINT kLinkAnswerMs = 200;

class PlateLinkPort : public LinkPort {
 public:
  PlateLinkPort(HWND w, PlateRecord* rec) : w_(w), rec_(rec) {}
  bool WindowAlive(uintptr_t window) override { return IsWindow(AsWindow(window)) != FALSE; }
  // Posting to a window that has just gone fails quietly: its slot is freed at the next look.
  void Post(uintptr_t window, uint32_t msg, uint32_t wp, int32_t lp) override {
    PostMessageA(AsWindow(window), msg, wp, lp);
  }
  // A hung or slow application must not hold the viewer: each answer is waited for a short
  // while only, and not at all from a window that no longer responds.
  bool Send(uintptr_t window, uint32_t msg, uint32_t wp, int32_t lp) override {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(AsWindow(window), msg, wp, lp, SMTO_ABORTIFHUNG | SMTO_NORMAL, kLinkAnswerMs,
                               &answer) != 0;
  }
  bool JumpAndFeed(int32_t seconds) override {
    if (!RECORDHUBJumpTimeControl(rec_->hub, seconds)) return false;
    PlatePageRefresh(w_, rec_);
    return true;
  }
  void BroadcastPosition(int32_t seconds) override { PluginBroadcastPosition(w_, seconds, nullptr); }
  void PlaceCursor(int32_t point) override {
    if (HWND m = GetDlgItem(w_, kMonitorId)) SendMessageA(m, BWM_SETCURSORPOINT, static_cast<WPARAM>(point), 0);
  }
  void PostPageCommand(int id) override { PostMessageA(w_, WM_COMMAND, static_cast<WPARAM>(id), 0); }

 private:
  HWND w_;
  PlateRecord* rec_;
};

LinkView ViewOf(const PlateRecord* rec) {
  const RecordingView& r = rec->view;
  LinkView v{};
  v.on = rec->s.linkAplSw != 0;
  v.delayMs = rec->s.videoLinkDelay;
  v.open = r.openMode != 0;
  v.startOfDay = r.start[3] * 3600 + r.start[4] * 60 + r.start[5];
  v.rate = r.baseRate;
  v.totalSeconds = r.totalSeconds;
  v.pageSeconds = r.pageSeconds;
  v.pageStartPoint = r.pageStart;
  v.path = r.path;
  for (int k = 0; k < 3; ++k) v.date[k] = r.start[k];
  return v;
}

}  // namespace

bool IsLinkMessage(UINT msg) {
  return msg == LINKM_REGISTER || msg == LINKM_UNREGISTER || (msg >= LINKM_SYNC && msg <= LINKM_RESERVED2);
}

LRESULT PlateOnLinkMessage(HWND w, PlateRecord* rec, UINT msg, WPARAM wp, LPARAM lp) {
  PlateLinkPort port(w, rec);
  return LinkMessage(rec->links, ViewOf(rec), rec->page.linkPageTurn, port, msg, wp, lp);
}

void PlateTellLinksPage(HWND w, PlateRecord* rec, int32_t seconds) {
  PlateLinkPort port(w, rec);
  LinkTellPage(rec->links, ViewOf(rec), port, seconds);
}

void PlateTellLinksCursor(HWND w, PlateRecord* rec, int32_t cursorInPage) {
  PlateLinkPort port(w, rec);
  LinkTellCursor(rec->links, ViewOf(rec), port, static_cast<int64_t>(rec->view.pageStart) + cursorInPage);
}

}  // namespace somnara

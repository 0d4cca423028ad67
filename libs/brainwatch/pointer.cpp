#include "pointer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "feed.h"
#include "gesture.h"
#include "menu.h"

namespace brainwatch {
namespace {

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
bool ValidChannel(const MonitorState& s, int32_t ch) { return ch >= 0 && ch < UsedChannels(s); }
bool Values(const MonitorState& s) { return s.cursorValueOffered && s.cursorValueShown; }
uint32_t Pack(int lo, int hi) { return (uint32_t(uint16_t(hi)) << 16) | uint16_t(lo); }

// The panel edited from menuChannel, when it exists.
int EditedPanel(const MonitorState& s, InputHost& h) {
  if (!ValidChannel(s, s.menuChannel)) return -1;
  const int panel = LinkedPanel(s.channels[s.menuChannel].panelLink);
  return panel >= 0 && h.PanelExists(panel) ? panel : -1;
}

// x of a panel element: left + element x (width + 1) / count.
int32_t ElementX(const MonitorState& s, int element, int count) {
  const int64_t width = int64_t(s.traceRect.right) - s.traceRect.left;
  return static_cast<int32_t>(s.traceRect.left + int64_t(element) * (width + 1) / count);
}

void CursorDragTo(MonitorState& s, InputHost& h, int x, int y) {
  switch (s.activeCursorMode) {
    case 1:
      s.cursorPos = PageSampleAt(s, x);
      s.cursorStartX = s.cursorEndX = x;
      h.DrawCursor(2, Values(s));
      h.Notify(22);
      break;
    case 2:
    case 3:
    case 4:
      s.cursorPos = PageSampleAt(s, x);
      s.cursorEndX = x;
      s.cursorEndY = y;
      h.DrawCursor(2, Values(s));
      if (s.activeCursorMode == 4) break;
      h.Notify(s.activeCursorMode == 2 ? 32 : 42);
      if (s.activeCursorMode == 3 && s.areaMenuEnabled && ValidChannel(s, s.menuChannel)) {
        const int panel = EditedPanel(s, h);
        if (panel >= 0) h.SendPanel(panel, kPanelEditDrag, Pack(0, s.selChannel), x);
      }
      break;
    default: break;
  }
}

void CursorRelease(MonitorState& s, InputHost& h, int x, int y) {
  const int mode = s.activeCursorMode;
  if (mode == 1) {
    s.cursorPos = PageSampleAt(s, x);
    h.Notify(23);
  } else if (mode == 2 || mode == 3) {
    const bool sel = ValidChannel(s, s.selChannel);
    // The corners the drag drew last: the drawing makes the dragged rectangle its drawn one.
    if (sel) {
      s.cursorPos = PageSampleAt(s, std::min(s.cursorStartX, s.cursorEndX));
      s.areaEnd = PageSampleAt(s, std::max(s.cursorStartX, s.cursorEndX));
    }
    h.Notify(mode == 2 ? 33 : 43);
    if (mode == 3 && sel) {
      if (s.areaMenuEnabled) {
        const int panel = EditedPanel(s, h);
        const bool held = h.Tick() - s.downTick > 399;
        const int side = (panel == 1 || panel == 2) && held ? 1 : 0;
        if (panel >= 0) h.SendPanel(panel, kPanelEditEnd, Pack(side, s.selChannel), x);
      } else if (s.areaMenuCount && s.cursorPos < s.areaEnd) {
        h.AreaPopup(x, y);
      }
    }
  } else if (mode == 4) {
    const int slots = std::min(s.markSlots, kTimeMarks);
    int first = 0, last = -1;
    if (s.timeMarkMode && TimeMarkSlots(s, s.cursorStartX, s.cursorEndX, slots, first, last)) {
      const uint16_t mark = s.timeMarkMode == 1 ? uint16_t(s.cursorStartY) : 0;
      for (int i = first; i <= last; ++i) s.timeMarks[i] = mark;
    }
    s.timeMarkMode = 0;
    h.RedrawCursorLayer();
  }
}

}  // namespace

int LinkedPanel(int32_t panelLink) {
  switch (panelLink) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 4;
    default: return -1;
  }
}

void LButtonDown(MonitorState& s, InputHost& h, int x, int y) {
  h.SetShape(Shape::kArrow, 0);
  s.downTick = h.Tick();
  s.gesture = kUndecided;
  s.downX = x;
  s.downY = y;
  h.Focus();
  const Rect client = h.Client();
  s.fixScaleDrag = s.showFixScale && !h.Ctrl() && Inside(s.fixScaleFrame, x, y);
  if (const int edge = EdgeClick(x, client.right, h.Shift())) {
    h.Notify(edge);  // an edge click pages and starts no gesture
    return;
  }
  s.dragChannel = -1;
  if (s.positionAdjust) {
    for (int i = 0; i < UsedChannels(s); ++i) {
      if (s.channels[i].shown && Inside(s.channels[i].labelRect, x, y)) {
        s.dragChannel = i;
        break;
      }
    }
  }
  if (s.dragChannel >= 0) {
    MonitorChannel& c = s.channels[s.dragChannel];
    c.labelOffsetY = c.offsetY;
    h.RedrawLabels();
  } else if (s.fixScaleDrag) {
    s.fixScaleGrabX = x - s.fixScaleX;
    s.fixScaleGrabY = y - s.fixScaleY;
  } else {
    h.DrawCursor(0, false);
    switch (s.cursorMode) {
      case 0: s.selChannel = ChannelAt(s, x, y); break;
      case 1:
        s.selChannel = ChannelAt(s, x, y);
        s.cursorStartX = s.cursorEndX = x;
        s.cursorPlaced = 1;
        h.Notify(21);
        break;
      case 2:
      case 3:
        s.selChannel = ChannelAt(s, x, y);
        s.cursorStartX = s.cursorEndX = x;
        s.cursorStartY = s.cursorEndY = y;
        s.cursorPlaced = 1;
        h.Notify(s.cursorMode == 2 ? 31 : 41);
        if (s.cursorMode == 3 && s.areaMenuEnabled && ValidChannel(s, s.selChannel)) {
          const int panel = EditedPanel(s, h);
          if (panel >= 0) h.SendPanel(panel, kPanelEditStart, Pack(0, s.selChannel), x);
        }
        break;
      case 4:
        s.cursorStartX = s.cursorEndX = x;
        s.cursorStartY = s.cursorEndY = y;
        s.selChannel = ChannelAt(s, x, y);
        s.cursorPlaced = 1;
        s.timeMarkMode = h.Shift() ? 2 : 1;
        break;
      default: break;
    }
    s.drawnStartX = s.cursorStartX;
    s.drawnStartY = s.cursorStartY;
    s.drawnEndX = s.cursorEndX;
    s.drawnEndY = s.cursorEndY;
    s.cursorPos = PageSampleAt(s, x);
    h.DrawCursor(1, Values(s));
    s.activeCursorMode = s.cursorMode;
  }
  h.Capture();
}

void MouseMove(MonitorState& s, InputHost& h, int x, int y) {
  const uint32_t now = h.Tick();
  if (now - s.downTick < 100) return;
  GestureTrack track{s.downTick, s.downX, s.downY, s.gesture};
  // Only a held button makes a gesture: the pointer passing by soon after a click would
  // otherwise be taken for a paging drag and page until the next press.
  if (h.Captured() && (s.gesture == kUndecided || s.gesture == kFlickRight || s.gesture == kFlickLeft)) {
    const int before = s.gesture;
    s.gesture = uint16_t(DecideGesture(track, now, x, y, s.gestures != 0, s.fixScaleDrag != 0));
    if (before == kUndecided && s.gesture == kMagDrag) {
      s.gestureMagIndex = MagIndex(s.magNum, s.magDen);
      h.SetShape(Shape::kMag, s.gestureMagIndex);
    } else if (before == kUndecided && s.gesture == kFlickRight) {
      h.SetShape(Shape::kPrevPage, 0);
    } else if (before == kUndecided && s.gesture == kFlickLeft) {
      h.SetShape(Shape::kNextPage, 0);
    }
  }
  if (ValidChannel(s, s.dragChannel)) {
    MonitorChannel& c = s.channels[s.dragChannel];
    h.SetShape(Shape::kVertResize, 0);
    c.labelOffsetY = s.lineHeight / 2 + y - c.centreY;
    h.RedrawLabels();
    return;
  }
  switch (s.gesture) {
    case kUndecided:
    case kCursorDrag:
      h.SetShape(Shape::kArrow, 0);
      if (s.fixScaleDrag) {
        s.fixScaleX = x - s.fixScaleGrabX;
        s.fixScaleY = y - s.fixScaleGrabY;
        h.RedrawCursorLayer();
      } else {
        CursorDragTo(s, h, x, y);
      }
      break;
    case kMagDrag:
      s.gestureMagIndex = MagIndexMoved(MagIndex(s.magNum, s.magDen), y - s.downY);
      h.SetShape(Shape::kMag, s.gestureMagIndex);
      break;
    case kPagingDrag: {
      h.SetShape(Shape::kHorzResize, 0);
      const int code = PagingStep(track, x, s.traceRect.right - s.traceRect.left, s.pageSpanSec);
      if (code) {
        s.downX = track.downX;
        h.Notify(code);
      }
      break;
    }
    default: break;
  }
}

void LButtonUp(MonitorState& s, InputHost& h, int x, int y) {
  h.Release();
  if (ValidChannel(s, s.dragChannel)) {
    MonitorChannel& c = s.channels[s.dragChannel];
    c.offsetY = c.labelOffsetY;
    s.dragChannel = -1;
    h.Rebuild(5);
    h.Notify(13);
  } else if (s.fixScaleDrag) {
    s.fixScaleDrag = 0;
  } else {
    switch (s.gesture) {
      case kUndecided:
      case kCursorDrag: CursorRelease(s, h, x, y); break;
      case kMagDrag:
        SetMagIndex(s, s.gestureMagIndex);
        h.RedrawBack();
        h.Notify(11);
        break;
      case kFlickRight: h.Notify(100); break;
      case kFlickLeft: h.Notify(101); break;
      default: break;
    }
  }
  s.activeCursorMode = 0;
  h.SetShape(Shape::kArrow, 0);
  s.gesture = kUndecided;
  s.dragChannel = -1;
}

bool DoubleClick(MonitorState& s, InputHost& h, int x, int y) {
  if (!s.annotationsOn) return false;
  if (s.markChannels == 0) {
    h.Notify(93);
    return false;
  }
  s.annotEditIndex = -1;
  const int hit = HitAnnotation(s, x, y);
  if (hit >= 0) {
    const Annotation& a = s.annotations[hit];
    s.annotEditPos = a.position;
    s.annotEditX = a.textX;
    s.annotEditY = a.textY;
    s.annotEditHeightPct = a.height;
    CopyText(s.annotEditText, sizeof s.annotEditText, a.text);
    s.annotEditIndex = hit;
  } else if (s.annotationCount < kAnnotations) {
    const Rect client = h.Client();
    const int32_t height = client.bottom - client.top;
    s.annotEditPos = PageSampleAt(s, x);
    s.annotEditX = x;
    s.annotEditY = y;
    s.annotEditHeightPct = height > 0 ? std::clamp<int32_t>(int32_t(int64_t(y - client.top) * 100 / height), 0, 100) : 0;
    s.annotEditText[0] = 0;
  } else {
    h.Notify(94);
    return false;
  }
  return true;
}

Place EditorPlace(const MonitorState& s, const Rect& client, int charHeight, int avgCharWidth) {
  Place p;
  p.x = s.annotEditX;
  p.h = charHeight + 4;
  p.y = s.annotEditY + p.h > client.bottom ? client.bottom - charHeight - 5 : s.annotEditY;
  // The editor's text is kept in a field of 128 characters: the limit never passes it.
  const int32_t limit = std::clamp<int32_t>(s.annotTextLimit, 0, int32_t(sizeof s.annotEditText) - 1);
  p.w = std::min<int32_t>(limit * avgCharWidth, client.right - p.x - 1);
  return p;
}

int EditorNotice(const MonitorState& s, int code) {
  if (code == kEditCommit) return s.annotEditIndex == -1 ? 90 : 92;
  if (code == kEditCommitEmpty) return s.annotEditIndex >= 0 && s.annotEditIndex < kAnnotations ? 91 : 0;
  return 0;
}

void SetCursorMode(MonitorState& s, InputHost& h, int mode) {
  h.DrawCursor(0, false);
  s.cursorMode = uint16_t(mode);
  if (mode != 0) s.cursorPlaced = 1;
  h.DrawCursor(2, Values(s));
  h.Notify(10);
}

void PanelNotice(MonitorState& s, InputHost& h, int panel, int code) {
  if (panel < 0 || panel > 4) return;
  static constexpr int kEditCodes[5] = {51, 51, 53, 55, 57};
  if (code == 21) {
    if (s.cursorMode != 1 && !s.areaMenuEnabled) SetCursorMode(s, h, 1);
    if (!h.PanelExists(panel)) return;
    const auto answer = uint32_t(h.SendPanel(panel, kPanelGetSelection, uint32_t(panel), 0));
    const int element = uint16_t(answer), count = int16_t(answer >> 16);
    if (count <= 0) return;
    h.DrawCursor(0, false);
    s.cursorStartX = s.cursorEndX = ElementX(s, element, count);
    s.cursorPlaced = 1;
    h.DrawCursor(1, Values(s));
    s.activeCursorMode = s.cursorMode;
  } else if (code == 22) {
    if (!h.PanelExists(panel)) return;
    const auto a = uint32_t(h.SendPanel(panel, kPanelGetSelection, uint32_t(panel), 0));
    const auto b = uint32_t(h.SendPanel(panel, kPanelGetSelection, uint32_t(panel), 1));
    const int start = uint16_t(a), count = int16_t(b >> 16);
    int end = uint16_t(b);
    if (start < end) ++end;
    if (count <= 0) return;
    s.cursorStartX = s.cursorEndX = ElementX(s, end, count);
    h.DrawCursor(2, Values(s));
  } else if (code == kEditCodes[panel] || code == 60 + panel) {
    h.Notify(code);
    if (s.panelSync) h.Notify(13);
  }
}

void TypedKey(MonitorState& s, InputHost& h, unsigned ch) {
  KeyContext k;
  k.captured = h.Captured();
  k.scaleDrag = s.fixScaleDrag != 0;
  // Only an area drag in progress has a box; with no cursor there is none to read.
  if (s.activeCursorMode == 3) {
    k.boxWidth = std::abs(s.cursorEndX - s.cursorStartX);
    k.boxHeight = std::abs(s.cursorEndY - s.cursorStartY);
  }
  for (int p = 0; p < kPanels; ++p) k.panelExists[p] = h.PanelExists(p);
  std::vector<PanelAction> actions;
  ScoreKey(s, k, ch, actions);
  for (const PanelAction& a : actions) {
    if (a.kind == PanelAction::kPost) {
      h.PostPanel(a.panel, uint32_t(a.wParam));
    } else {
      h.SendPanel(a.panel, a.kind == PanelAction::kClearEvent ? kPanelClearEvent : kPanelSetBound, uint32_t(a.wParam),
                  a.lParam);
    }
  }
}

}  // namespace brainwatch

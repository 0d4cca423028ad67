// The wave-page stand-in: a page object draws grids and traces into an enhanced metafile.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pageinker.h"
#include "platform/pageinker/inkpage.h"

namespace {

constexpr int kPageItems = 40;
constexpr int kColours = 8;
constexpr int32_t kMaxWidth = 16000;

struct Page {
  int32_t capacity;
  int32_t items[kPageItems];
  uint32_t colours[kColours];
  std::vector<pink::Channel> channels;
  HDC dc;
  int32_t width, height;
};

std::vector<Page*> g_pages;

Page* AsPage(HPAGEINK h) {
  Page* p = reinterpret_cast<Page*>(h);
  return std::find(g_pages.begin(), g_pages.end(), p) != g_pages.end() ? p : nullptr;
}

int32_t* ChannelItem(pink::Channel& c, int32_t item) {
  switch (item) {
    case PINK_CH_KIND: return &c.kind;
    case PINK_CH_SHOW: return &c.show;
    case PINK_CH_COLOR: return &c.color;
    case PINK_CH_EU: return &c.eu;
    case PINK_CH_CONVPERMM: return &c.convPerMm;
    case PINK_CH_SAMPLES: return &c.samples;
    case PINK_CH_VIEWVALUE: return &c.viewValue;
    default: return nullptr;
  }
}

// The channels that the sample block holds: item 2, at most the capacity.
int32_t ChannelsInBlock(const Page& p) { return std::clamp(p.items[PINK_CHANNELS], 0, p.capacity); }

int32_t PageSamples(const Page& p) { return std::max(0, p.items[PINK_PAGESAMPLES]); }

int32_t XOf(const Page& p, int64_t sample) { return pink::SampleX(sample, std::max(1, PageSamples(p)), p.width); }

void VerticalLines(Page& p, const std::vector<int32_t>& at, HPEN pen) {
  HGDIOBJ old = SelectObject(p.dc, pen);
  for (int32_t s : at) {
    const int32_t x = XOf(p, s);
    MoveToEx(p.dc, x, 0, nullptr);
    LineTo(p.dc, x, p.height);
  }
  SelectObject(p.dc, old);
}

// One channel's trace from its slot of the block.
void DrawTrace(Page& p, const pink::Channel& c, const int16_t* slot, int32_t y0, int32_t band, double perMm,
               COLORREF colour) {
  const int32_t n = pink::SlotSamples(c.samples, PageSamples(p));
  if (n <= 0 || y0 <= 0) return;
  std::vector<POINT> pts(static_cast<size_t>(n));
  if (c.kind == 14) {
    // A mark channel: a line that steps up where a mark is set.
    const int32_t up = std::max(2, band / 4);
    for (int32_t k = 0; k < n; ++k) pts[k] = POINT{pink::SampleX(k, n, p.width), slot[k] ? y0 - up : y0};
  } else {
    double base = 0;
    if (c.viewValue) {
      for (int32_t k = 0; k < n; ++k) base += slot[k];
      base /= n;
    }
    const double perSample = pink::UnitsPerSample(c, perMm);
    for (int32_t k = 0; k < n; ++k) {
      const double y = y0 - (slot[k] - base) * perSample;
      pts[k] = POINT{pink::SampleX(k, n, p.width), static_cast<LONG>(std::clamp(y, -1.0e6, 1.0e6))};
    }
  }
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(p.dc, pen);
  Polyline(p.dc, pts.data(), n);
  SelectObject(p.dc, old);
  DeleteObject(pen);
}

}  // namespace

extern "C" {

HPAGEINK WINAPI PAGEINKERCreate(int32_t capacity) {
  if (capacity <= 0 || capacity > pink::kMaxChannels) return nullptr;
  Page* p = new Page{};
  p->capacity = capacity;
  p->channels.assign(static_cast<size_t>(capacity), pink::Channel{});
  p->items[PINK_MAG1] = p->items[PINK_MAG2] = 1;
  for (uint32_t& c : p->colours) c = RGB(0, 0, 0);
  g_pages.push_back(p);
  return reinterpret_cast<HPAGEINK>(p);
}

int32_t WINAPI PAGEINKERDelete(HPAGEINK h) {
  Page* p = AsPage(h);
  if (!p) return 0;
  if (p->dc) DeleteEnhMetaFile(CloseEnhMetaFile(p->dc));
  g_pages.erase(std::find(g_pages.begin(), g_pages.end(), p));
  delete p;
  return 1;
}

int32_t WINAPI PAGEINKERSetItem(HPAGEINK h, int32_t item, int32_t index, int32_t value) {
  Page* p = AsPage(h);
  if (!p) return 0;
  if (item == PINK_COLORS) {
    if (index < 1 || index >= kColours) return 0;
    p->colours[index] = static_cast<COLORREF>(value);
    return 1;
  }
  if (item > PINK_COLORS) {
    if (index < 0 || index >= p->capacity) return 0;
    int32_t* v = ChannelItem(p->channels[static_cast<size_t>(index)], item);
    if (!v) return 0;
    *v = value;
    return 1;
  }
  if (item < 0 || item >= kPageItems || index != 0) return 0;
  p->items[item] = value;
  return 1;
}

int32_t WINAPI PAGEINKERGetItem(HPAGEINK h, int32_t item, int32_t index) {
  Page* p = AsPage(h);
  if (!p) return 0;
  if (item == PINK_COLORS) return index >= 1 && index < kColours ? static_cast<int32_t>(p->colours[index]) : 0;
  if (item == PINK_CH_TRACEY) {
    if (index < 0 || index >= ChannelsInBlock(*p)) return 0;
    std::vector<pink::Channel> drawn(p->channels.begin(), p->channels.begin() + ChannelsInBlock(*p));
    return pink::TracePositions(drawn, p->items[PINK_HEIGHT])[static_cast<size_t>(index)];
  }
  if (item > PINK_COLORS) {
    if (index < 0 || index >= p->capacity) return 0;
    int32_t* v = ChannelItem(p->channels[static_cast<size_t>(index)], item);
    return v ? *v : 0;
  }
  return item >= 0 && item < kPageItems && index == 0 ? p->items[item] : 0;
}

int32_t WINAPI PAGEINKERBeginPage(HPAGEINK h, int32_t, HWND, int32_t, int32_t) {
  Page* p = AsPage(h);
  if (!p) return 0;
  if (p->dc) DeleteEnhMetaFile(CloseEnhMetaFile(p->dc));
  p->dc = nullptr;
  p->height = std::clamp(p->items[PINK_HEIGHT], 1, 20000);
  p->width = std::clamp(PageSamples(*p), 1, kMaxWidth);
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  const int hres = GetDeviceCaps(screen, HORZRES), vres = GetDeviceCaps(screen, VERTRES);
  const int hmm = GetDeviceCaps(screen, HORZSIZE), vmm = GetDeviceCaps(screen, VERTSIZE);
  RECT frame{0, 0, 0, 0};
  if (hres > 0 && vres > 0) {
    frame.right = MulDiv(p->width, hmm * 100, hres);
    frame.bottom = MulDiv(p->height, vmm * 100, vres);
  }
  p->dc = CreateEnhMetaFileA(screen, nullptr, frame.right > 0 && frame.bottom > 0 ? &frame : nullptr, nullptr);
  ReleaseDC(nullptr, screen);
  if (!p->dc) return 0;
  IntersectClipRect(p->dc, 0, 0, p->width, p->height);
  return 1;
}

HENHMETAFILE WINAPI PAGEINKEREndPage(HPAGEINK h) {
  Page* p = AsPage(h);
  if (!p || !p->dc) return nullptr;
  HENHMETAFILE emf = CloseEnhMetaFile(p->dc);
  p->dc = nullptr;
  return reinterpret_cast<HENHMETAFILE>(emf);
}

int32_t WINAPI PAGEINKERDrawWaves(HPAGEINK h, void* samples, int32_t, int32_t style, int32_t, int32_t) {
  Page* p = AsPage(h);
  if (!p || !p->dc || !samples) return 0;
  const int32_t count = ChannelsInBlock(*p);
  const int64_t slot = PageSamples(*p);
  HGLOBAL block = static_cast<HGLOBAL>(samples);
  const SIZE_T size = GlobalSize(block);
  const auto* base = static_cast<const int16_t*>(GlobalLock(block));
  if (!base) return 0;
  std::vector<pink::Channel> drawn(p->channels.begin(), p->channels.begin() + count);
  const std::vector<int32_t> y0 = pink::TracePositions(drawn, p->height);
  int32_t rows = 0;
  for (int32_t y : y0) rows += y > 0;
  const int32_t band = p->height / std::max(1, rows);
  const double perMm = pink::UnitsPerMm(p->height, p->items[PINK_SCALE], p->items[PINK_MAG1], p->items[PINK_MAG2]);
  for (int32_t i = 0; i < count; ++i) {
    // A channel whose slot lies beyond the block's end is left out.
    if (static_cast<uint64_t>((i + 1) * slot) * 2 > size) break;
    const pink::Channel& c = drawn[static_cast<size_t>(i)];
    if (c.kind == 0 || c.show == 0) continue;
    const COLORREF colour = style == 0 ? pink::InkColour(p->colours, c.color) : RGB(0, 0, 0);
    DrawTrace(*p, c, base + i * slot, y0[static_cast<size_t>(i)], band, perMm, colour);
  }
  GlobalUnlock(block);
  return 1;
}

int32_t WINAPI PAGEINKERDrawTimeGrid(HPAGEINK h, int32_t, int32_t style, int32_t, int32_t, int32_t first, int32_t step) {
  Page* p = AsPage(h);
  if (!p || !p->dc) return 0;
  HPEN pen = CreatePen(PS_DOT, 1, style == 2 ? RGB(0x90, 0xB0, 0xE0) : RGB(0x60, 0x60, 0x60));
  VerticalLines(*p, pink::PhaseLines(first, step, PageSamples(*p)), pen);
  DeleteObject(pen);
  return 1;
}

int32_t WINAPI PAGEINKERDrawEpochGrid(HPAGEINK h, int32_t, int32_t style, int32_t, int32_t, int32_t first, int32_t step,
                                      uint32_t colour) {
  Page* p = AsPage(h);
  if (!p || !p->dc) return 0;
  HPEN pen = style == 0 ? CreatePen(PS_SOLID, 1, colour) : CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  VerticalLines(*p, pink::GridLines(first, step, PageSamples(*p)), pen);
  DeleteObject(pen);
  return 1;
}

}  // extern "C"

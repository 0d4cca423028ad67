/* The wave-page drawing services that the viewer and the zoom plug-in call by ordinal.
 * Our own stand-in draws a page of channels (grid, traces) into an enhanced metafile that
 * the caller plays into its picture rectangle: the metafile is the page's samples wide
 * (at most 16000 units) and item 6 units high, so its vertical units are the caller's. */
#ifndef PAGEINKER_H
#define PAGEINKER_H

#include "sysabi.h"

struct HENHMETAFILE__; typedef struct HENHMETAFILE__ *HENHMETAFILE;
/* A page object: its items, its channels and the picture being drawn. */
struct PAGEINK__; typedef struct PAGEINK__ *HPAGEINK;

/* Page items of @3 and @4 (index 0). */
#define PINK_CHANNELS 2       /* channels in the sample block (at most the capacity of @1) */
#define PINK_IMAGEONLY 3      /* 1: a page image without header */
#define PINK_HEIGHT 6         /* the picture's height in device units */
#define PINK_SCALE 7          /* 50000 / page height in 0.1 mm: device units per mm = H x 7 / 5000 */
#define PINK_MAG1 8
#define PINK_MAG2 9
#define PINK_PAGESAMPLES 13   /* S: the page's samples at the base rate (one slot of the block) */
#define PINK_BASERATE 14
#define PINK_COLORS 40        /* index 1-7: the colour table (COLORREF) */
/* Channel items (index = channel). */
#define PINK_CH_KIND 51       /* 0 not drawn, 1 wave, 14 mark */
#define PINK_CH_SHOW 58
#define PINK_CH_COLOR 59      /* colour table index */
#define PINK_CH_EU 62
#define PINK_CH_CONVPERMM 63  /* converter units of 5 mm (the viewer's sensitivity x 5) */
#define PINK_CH_TRACEY 66     /* read only: the trace's baseline from the picture's top, 0 not drawn */
#define PINK_CH_SAMPLES 67    /* the channel's page samples (held to S) */
#define PINK_CH_VIEWVALUE 69  /* non-zero: drawn about the page mean */

#ifdef __cplusplus
extern "C" {
#endif

/* @1  (capacity in channels, 1-128) -> a new page object, NULL when it cannot be made. */
HPAGEINK WINAPI PAGEINKERCreate(int32_t capacity);
/* @2  (page) -> 1 when deleted (a picture being drawn is dropped). */
int32_t WINAPI PAGEINKERDelete(HPAGEINK page);
/* @3  (page, item, index, value) -> 1 when kept, 0 for an unknown item or index. */
int32_t WINAPI PAGEINKERSetItem(HPAGEINK page, int32_t item, int32_t index, int32_t value);
/* @4  (page, item, index) -> the item's value (66: the trace position); 0 when unknown. */
int32_t WINAPI PAGEINKERGetItem(HPAGEINK page, int32_t item, int32_t index);
/* @10 (page, 1, window, 0, 0) -> 1. Starts a new picture of the items set so far. */
int32_t WINAPI PAGEINKERBeginPage(HPAGEINK page, int32_t one, HWND window, int32_t reserved1, int32_t reserved2);
/* @11 (page) -> the picture as an enhanced metafile the caller owns, NULL when none was begun. */
HENHMETAFILE WINAPI PAGEINKEREndPage(HPAGEINK page);
/* @12 (page, sample block (HGLOBAL of channels x S signed 16-bit samples), 1, style, 0, 0)
 *     -> 1 when drawn. Style 0 colour traces, 1 black. Each channel reads its slot only. */
int32_t WINAPI PAGEINKERDrawWaves(HPAGEINK page, void* samples, int32_t one, int32_t style, int32_t reserved1,
                                  int32_t reserved2);
/* @14 (page, 1, style, 0, 0, first, step) -> 1. Time grid lines every step samples in the phase of first;
 *     style 2 colour (light blue dots), other black dots. */
int32_t WINAPI PAGEINKERDrawTimeGrid(HPAGEINK page, int32_t one, int32_t style, int32_t reserved1, int32_t reserved2,
                                     int32_t first, int32_t step);
/* @18 (page, 1, style, 0, 0, first, step, colour) -> 1. Epoch lines; style 0 in the colour,
 *     1 black dashes. */
int32_t WINAPI PAGEINKERDrawEpochGrid(HPAGEINK page, int32_t one, int32_t style, int32_t reserved1,
                                      int32_t reserved2, int32_t first, int32_t step, uint32_t colour);

#ifdef __cplusplus
}
#endif

#endif

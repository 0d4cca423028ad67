#include "plugins/stagewise/views/viewsreg.h"
namespace stagewise {
void RegisterTrendWindows(HINSTANCE) {}
void UnregisterTrendWindows(HINSTANCE) {}
void RegisterGraphTable(HINSTANCE) {}
void UnregisterGraphTable(HINSTANCE) {}
void RegisterMeasWnd(HINSTANCE) {}
void UnregisterMeasWnd(HINSTANCE) {}
}

#include "plugins/stagewise/views/viewsreg.h"
namespace stagewise {
void RegisterGraphTable(HINSTANCE) {}
void UnregisterGraphTable(HINSTANCE) {}
void RegisterMeasWnd(HINSTANCE) {}
void UnregisterMeasWnd(HINSTANCE) {}
}

// Our stand-in for the outside picture library. The viewer only binds the two entry points by
// name to learn that pictures can be offered; it never calls them. Both answer no picture.
#include <windows.h>

extern "C" {

// (path of a .BMP file) -> a packed DIB in global memory, owned by the caller; NULL.
__declspec(dllexport) HGLOBAL WINAPI BMPtoDIB(const char* path) {
  (void)path;
  return nullptr;
}

// (path of a .JPG file) -> a packed DIB in global memory, owned by the caller; NULL.
__declspec(dllexport) HGLOBAL WINAPI JPGtoDIB(const char* path) {
  (void)path;
  return nullptr;
}

}

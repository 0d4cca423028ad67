// The version export, which also binds the reader libraries for the folder scan.
#include "binding.h"
#include "dbase.h"

extern "C" int16_t WINAPI ARCHIVISTGetVersion(void) {
  archivist::Guarded<int>(0, [] {
    archivist::BindAllReaders();
    return 0;
  });
  return ARCHIVIST_VERSION;
}

// emfshot PAGE.EMF OUT.png [WIDTH]: a printed page of the virtual printer as a picture.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emfpng.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: emfshot PAGE.EMF OUT.png [WIDTH]\n");
    return 2;
  }
  const int width = argc > 3 ? std::atoi(argv[3]) : 1240;
  if (!WriteEmfFilePng(argv[1], argv[2], width > 0 && width <= 8000 ? width : 1240)) {
    std::fprintf(stderr, "emfshot: cannot play %s into %s\n", argv[1], argv[2]);
    return 1;
  }
  std::printf("%s\n", argv[2]);
  return 0;
}

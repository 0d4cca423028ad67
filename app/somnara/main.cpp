/*
 * Runs the viewer through RunViewer, whose result becomes the process exit code.
 */
#include <windows.h>

#include "app/somnara/viewer.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  return somnara::RunViewer(instance, commandLine);
}

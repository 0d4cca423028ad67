// The module instance of SLEEPCHART.dll, with which its dialogs are made.
#pragma once
#include <windows.h>

HINSTANCE ModuleInstance();

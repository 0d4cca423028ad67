/* Calling convention and the few Win32 types that the exported interfaces use.
 * Exported headers include this one and never <windows.h>, so that the portable
 * core builds natively as well; natively WINAPI is empty. */
#ifndef SYSABI_H
#define SYSABI_H

#include <stdint.h>
#include <stddef.h>

#ifndef WINAPI
#  if defined(_WIN32)
#    define WINAPI __stdcall
#  else
#    define WINAPI
#  endif
#endif

#ifdef __cplusplus
#  define SYSABI_EXTERN_C extern "C"
#else
#  define SYSABI_EXTERN_C
#endif

/* Opaque window-system handles, spelled as <windows.h> spells them with STRICT,
 * so that both declarations can meet in one translation unit. */
struct HWND__;      typedef struct HWND__ *HWND;
struct HINSTANCE__; typedef struct HINSTANCE__ *HINSTANCE;
struct HFONT__;     typedef struct HFONT__ *HFONT;
struct HDC__;       typedef struct HDC__ *HDC;

#endif

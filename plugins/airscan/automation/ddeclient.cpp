// A DDE client as an outside automation program would be, for the tests:
//   airscan-ddeclient <service> <topic> [text]
// connects to the service's topic and, given a text, executes it (with its terminating NUL).
// Exit code: 0 connected (and the execute acknowledged), 1 the connect refused, 2 the execute
// not acknowledged, 3 the DDE library failed, 4 wrong arguments.
#include <windows.h>

#include <ddeml.h>

#include <cstdio>
#include <cstring>

namespace {

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 4;
  DWORD instance = 0;
  if (DdeInitializeA(&instance, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 3;
  HSZ service = DdeCreateStringHandleA(instance, argv[1], CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(instance, argv[2], CP_WINANSI);
  int code = 0;
  HCONV conv = DdeConnect(instance, service, topic, nullptr);
  if (!conv) {
    std::printf("connect %s|%s refused\n", argv[1], argv[2]);
    code = 1;
  } else if (argc > 3) {
    DWORD result = 0;
    const DWORD size = DWORD(std::strlen(argv[3]) + 1);
    HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(argv[3]), size, conv, nullptr, 0, XTYP_EXECUTE,
                                           10000, &result);
    std::printf("execute %s: answer %p result 0x%lx\n", argv[2], static_cast<void*>(answer),
                static_cast<unsigned long>(result));
    code = answer && (result & DDE_FACK) ? 0 : 2;
  }
  if (conv) DdeDisconnect(conv);
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  DdeUninitialize(instance);
  std::fflush(stdout);
  return code;
}

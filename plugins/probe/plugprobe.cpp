// PLUGPROBE: the host's test double, built on the skeleton. Every protocol message that reaches
// one of its windows is written as one trace line "<control id> <message> <wParam> <lParam>"
// (texts instead of lParam where the message carries one). It behaves as a real plug-in on
// attach (OPTN_ATTACHED, then page data on after the settings folder), answers queries with
// values a test sets, and can send any request. With PLUGPROBE_LOG set the lines also go to
// that file, so a test can read the trace of a viewer process.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/plugbase/plugskeleton.h"

namespace {

struct Reaction {
  UINT msg;
  int wpLow;  // -1: any
  int code;
  bool post;
};

std::vector<std::string> g_trace;
std::vector<Reaction> g_reactions;
struct QueryAnswer {
  UINT msg;
  LONG_PTR value;
};
std::vector<QueryAnswer> g_answers;

void DefaultReactions() {
  g_reactions = {{OPTM_ATTACH, -1, OPTN_ATTACHED, true}, {OPTM_SETPATH, 0, OPTN_PAGEDATAON, false}};
}

const char* MessageName(UINT m) {
  struct Name {
    UINT msg;
    const char* name;
  } static const kNames[] = {
      {OPTM_ATTACH, "ATTACH"},         {OPTM_SETPATH, "SETPATH"},         {OPTM_REQUEST, "REQUEST"},
      {OPTM_SETHANDLE, "SETHANDLE"},   {OPTM_GETHANDLE, "GETHANDLE"},     {OPTM_OPENRECORD, "OPENRECORD"},
      {OPTM_CLOSERECORD, "CLOSERECORD"}, {OPTM_SAVERESULT, "SAVERESULT"}, {OPTM_SETVALUE, "SETVALUE"},
      {OPTM_GETVALUE, "GETVALUE"},     {OPTM_SETTEXT, "SETTEXT"},         {OPTM_GETTEXT, "GETTEXT"},
      {OPTM_RELAY, "RELAY"},           {OPTM_GETRELAY, "GETRELAY"},       {OPTM_REFRESH, "REFRESH"},
      {OPTM_RELOADINFO, "RELOADINFO"}, {OPTM_SETPOSITION, "SETPOSITION"}, {OPTM_GETPOSITION, "GETPOSITION"},
      {OPTM_RUNENDED, "RUNENDED"},     {OPTM_SETMONITOR, "SETMONITOR"},   {OPTM_GETEPOCHLABEL, "GETEPOCHLABEL"},
      {OPTM_PAGEDONE, "PAGEDONE"},     {OPTM_PAGEMARKS, "PAGEMARKS"},     {OPTM_PAGEWAVE, "PAGEWAVE"},
      {OPTM_EVENTNAME, "EVENTNAME"},   {OPTM_GETEVENTREQ, "GETEVENTREQ"}, {OPTM_GETSTATUSTEXT, "GETSTATUSTEXT"},
      {OPTM_KEYCOMMAND, "KEYCOMMAND"}, {OPTM_DISPLAYTOGGLE, "DISPLAYTOGGLE"}, {OPTM_VIDEO, "VIDEO"},
  };
  for (const Name& n : kNames)
    if (n.msg == m) return n.name;
  return nullptr;
}

bool CarriesText(UINT m) {
  return m == OPTM_SETPATH || m == OPTM_OPENRECORD || m == OPTM_SETTEXT || m == OPTM_EVENTNAME;
}

void Record(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  char line[400];
  const char* name = MessageName(msg);
  char number[16];
  if (!name) {
    std::snprintf(number, sizeof number, "%u", msg);
    name = number;
  }
  const unsigned id = plugbase::PlugControlId(w);
  const unsigned long low = LOWORD(wp), high = HIWORD(wp);
  if (CarriesText(msg))
    std::snprintf(line, sizeof line, "%u %s %lu,%lu %.300s", id, name, low, high, lp ? reinterpret_cast<const char*>(lp) : "");
  else if (msg == OPTM_PAGEWAVE || msg == OPTM_PAGEMARKS || msg == OPTM_GETEPOCHLABEL ||
           msg == OPTM_GETSTATUSTEXT || msg == OPTM_GETTEXT)
    std::snprintf(line, sizeof line, "%u %s %lu,%lu %s", id, name, low, high, lp ? "buffer" : "null");
  else
    std::snprintf(line, sizeof line, "%u %s %lu,%lu %lld", id, name, low, high, static_cast<long long>(lp));
  g_trace.emplace_back(line);
  char log[MAX_PATH];
  if (GetEnvironmentVariableA("PLUGPROBE_LOG", log, sizeof log) && log[0]) {
    if (FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "%s\r\n", line);
      std::fclose(f);
    }
  }
}

bool Answered(UINT msg, LONG_PTR* value) {
  for (const QueryAnswer& a : g_answers)
    if (a.msg == msg) {
      *value = a.value;
      return true;
    }
  return false;
}

void React(HWND w, UINT msg, WPARAM wp) {
  const std::vector<Reaction> now = g_reactions;  // a reaction may change the list
  for (const Reaction& r : now) {
    if (r.msg != msg || (r.wpLow >= 0 && LOWORD(wp) != r.wpLow)) continue;
    if (r.post) plugbase::NotifyHostPostW12(w, r.code);
    else plugbase::NotifyHostSendW12(w, r.code);
  }
}

LRESULT Answer(UINT msg, WPARAM wp, LPARAM lp) {
  LONG_PTR value = 0;
  const bool set = Answered(msg, &value);
  switch (msg) {
    case OPTM_GETEPOCHLABEL:
      if (!set || !value || !lp) return 0;
      std::snprintf(reinterpret_cast<char*>(lp), OPT_EPOCHLABEL_SIZE, "E%u", static_cast<unsigned>(wp));
      return value;
    case OPTM_GETTEXT:
    case OPTM_GETSTATUSTEXT: {
      if (!lp) return 0;
      const char* text = set && value ? "probe" : "";
      std::snprintf(reinterpret_cast<char*>(lp), msg == OPTM_GETTEXT ? OPT_GETTEXT_SIZE : OPT_STATUSTEXT_SIZE, "%s", text);
      return static_cast<LRESULT>(std::strlen(text));
    }
  }
  return set ? value : 0;
}

extern const plugbase::PlugClass kProbe;

LRESULT ProbeMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == OPTM_ATTACH) plugbase::PlugBaseDispatch(kProbe, w, msg, wp, lp);  // stores host and id
  Record(w, msg, wp, lp);
  LRESULT r = 0;
  switch (msg) {
    case OPTM_ATTACH: break;
    case OPTM_GETEPOCHLABEL: case OPTM_GETTEXT: case OPTM_GETSTATUSTEXT:
    case OPTM_GETVALUE: case OPTM_GETHANDLE: case OPTM_GETPOSITION: case OPTM_GETRELAY:
    case OPTM_GETEVENTREQ: case OPTM_SAVERESULT: case OPTM_KEYCOMMAND:
      r = Answer(msg, wp, lp);
      break;
    default:
      if (msg >= OPT_WM_USER + 100 && msg <= OPT_WM_USER + 200) r = 0;
      else r = plugbase::PlugBaseDispatch(kProbe, w, msg, wp, lp);
  }
  React(w, msg, wp);
  return r;
}

const plugbase::PlugMessageRow kProbeRows[] = {{OPT_WM_USER, OPT_WM_USER + 299, ProbeMessage}};
const plugbase::PlugClass kProbe{kProbeRows, 1, plugbase::RecordSpecOf<plugbase::PlugRecord>(), nullptr};

LRESULT CALLBACK ProbeWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return plugbase::PlugDispatch(kProbe, w, msg, wp, lp);
}

}  // namespace

extern "C" {

__declspec(dllexport) uint16_t WINAPI NOptionGetVersion() { return OPT_VERSION; }

__declspec(dllexport) int WINAPI PlugProbeTraceCount() { return static_cast<int>(g_trace.size()); }

// Copies trace line i (cut to size - 1); answers its full length, -1 beyond the trace.
__declspec(dllexport) int WINAPI PlugProbeTraceLine(int i, char* out, int size) {
  if (i < 0 || i >= static_cast<int>(g_trace.size())) return -1;
  if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", g_trace[i].c_str());
  return static_cast<int>(g_trace[i].size());
}

__declspec(dllexport) void WINAPI PlugProbeClear() { g_trace.clear(); }

// Drops the answers and reactions; with defaults the attach reactions come back.
__declspec(dllexport) void WINAPI PlugProbeReset(int defaults) {
  g_answers.clear();
  g_reactions.clear();
  if (defaults) DefaultReactions();
}

// When msg arrives (with wParam's low word wpLow, -1 any), the probe sends (post 0) or posts
// request code.
__declspec(dllexport) void WINAPI PlugProbeReact(UINT msg, int wpLow, int code, int post) {
  g_reactions.push_back({msg, wpLow, code, post != 0});
}

// The answer to a query message (GETVALUE, GETPOSITION, GETEPOCHLABEL: non-zero writes "E<n>").
__declspec(dllexport) void WINAPI PlugProbeAnswer(UINT msg, LONG_PTR value) {
  for (QueryAnswer& a : g_answers)
    if (a.msg == msg) {
      a.value = value;
      return;
    }
  g_answers.push_back({msg, value});
}

// Sends (post 0) or posts a request from a probe window to its host.
__declspec(dllexport) LRESULT WINAPI PlugProbeRequest(HWND probe, int code, int post) {
  if (post) {
    plugbase::NotifyHostPostW12(probe, code);
    return 0;
  }
  return plugbase::NotifyHostSendW12(probe, code);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DefaultReactions();
    plugbase::PlugRegisterClass(instance, "PLUGPROBECLASS", ProbeWndProc);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterClassA("PLUGPROBECLASS", instance);
  }
  return TRUE;
}

}  // extern "C"

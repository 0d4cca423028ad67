#include "platform/debugsink.h"

namespace plat {

namespace {
DebugSink g_sink = nullptr;
void* g_context = nullptr;
}  // namespace

void DebugText(const char* text) {
  if (g_sink && text) g_sink(text, g_context);
}

void SetDebugSink(DebugSink sink, void* context) {
  g_sink = sink;
  g_context = context;
}

}  // namespace plat

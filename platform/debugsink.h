// Where debug text goes. By default it is dropped; the viewer's debug switch and the
// tests install a sink.
#pragma once

namespace plat {

using DebugSink = void (*)(const char* text, void* context);

void DebugText(const char* text);
// nullptr drops the text again.
void SetDebugSink(DebugSink sink, void* context);

}  // namespace plat

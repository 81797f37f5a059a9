#pragma once
// Debug output, where Windows has OutputDebugString: by default the text goes
// to standard error; a test or a tool may send it elsewhere.

#include <functional>
#include <string_view>

namespace os {

void OutputDebugString(std::string_view text);

using DebugOutputSink = std::function<void(std::string_view)>;
// Replaces the destination; an empty sink restores standard error. Returns
// the previous sink.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace os

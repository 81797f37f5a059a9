/*
 * Sends debug text to a replaceable sink or to standard error, holding one mutex throughout, so a
 * sink must not call either function here on its own thread.
 */
#include "platform/os/debugout.h"

#include <cstdio>
#include <mutex>

namespace os {

namespace {
std::mutex g_mutex;
DebugOutputSink g_sink;
}  // namespace

void OutputDebugString(std::string_view text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_sink, sink);
    return sink;
}

}  // namespace os

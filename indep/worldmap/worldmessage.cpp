/*
 * Holds one handler for the whole program and passes each message to it; a caller can put back the
 * previous handler that vSetWorldMapMessageBox returned.
 */
#include "indep/worldmap/worldmessage.h"

#include "platform/os/debugout.h"

namespace {
WorldMapMessageBox installed = nullptr;
}  // namespace

WorldMapMessageBox vSetWorldMapMessageBox(WorldMapMessageBox show) {
    WorldMapMessageBox previous = installed;
    installed = show;
    return previous;
}

void vWorldMapMessage(const std::string& text, const char* caption, unsigned style) {
    if (installed)
        installed(text, caption, style);
    else
        os::OutputDebugString(std::string(caption) + " " + text + "\n");
}

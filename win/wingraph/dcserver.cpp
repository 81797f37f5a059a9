/*
 * Supplies contexts to measure text on: each screen request gets a new one, while print servers
 * share one that is made at the first request and dropped with the last server.
 */
#include "win/wingraph/dcserver.h"

#include <memory>

namespace {

struct PrintState {
    VDCHandle shared;
    int servers = 0;
};

PrintState& State() {
    static PrintState state;
    return state;
}

}  // namespace

VDCHandle VDCScreenServer::GetDC() { return VDCHandle(new owl::TScreenDC); }

VDCPrintServer::VDCPrintServer(VPrintServerAbstract* printServer)
    : VStateChangeClientAbstract(printServer ? printServer : service.operator->()),
      printServer_(printServer ? printServer : service.operator->()) {
    ++State().servers;
}

VDCPrintServer::~VDCPrintServer() {
    PrintState& s = State();
    if (--s.servers == 0)
        s.shared = nullptr;
}

VDCHandle VDCPrintServer::GetDC() {
    PrintState& s = State();
    if (!s.shared.Get())
        s.shared = printServer_->CreatePrintDC();
    return s.shared;
}

void VDCPrintServer::RefreshDC() {
    PrintState& s = State();
    if (!s.shared.Get())
        return;
    // Emptying the handle first means that a failed creation leaves no context behind, and the
    // next GetDC tries again.
    s.shared = nullptr;
    s.shared = printServer_->CreatePrintDC();
}

bool VDCPrintServer::HasSharedDC() { return State().shared.Get() != nullptr; }

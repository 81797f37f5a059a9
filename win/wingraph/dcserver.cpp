#include "win/wingraph/dcserver.h"

#include <memory>

namespace {

// The screen context measures with the layer's font at a fixed resolution.
class TScreenMeasureDC : public owl::TMemoryDC {
public:
    TScreenMeasureDC() : owl::TMemoryDC(8, 8) {}
    int GetDeviceCaps(int index) const override {
        if (index == owl::LOGPIXELSX || index == owl::LOGPIXELSY)
            return kScreenLogPixels;
        return owl::TMemoryDC::GetDeviceCaps(index);
    }
};

struct PrintState {
    VDCHandle shared;
    int servers = 0;
    VDCPrintServer::Creator creator;
};

PrintState& State() {
    static PrintState state;
    return state;
}

owl::TDC* CreatePrintDC() {
    PrintState& s = State();
    if (s.creator)
        return s.creator();
    return new owl::TPrintDC("/dev/null");
}

}  // namespace

VDCHandle VDCScreenServer::GetDC() { return VDCHandle(new TScreenMeasureDC); }

void VDCPrintServer::SetCreator(Creator creator) { State().creator = std::move(creator); }

VStateChangeServer& VDCPrintServer::PrinterChanges() {
    static VStateChangeServer server;
    return server;
}

VDCPrintServer::VDCPrintServer(VStateChangeServer& printServer) : VStateChangeClientAbstract(&printServer) {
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
        s.shared = CreatePrintDC();
    return s.shared;
}

void VDCPrintServer::RefreshDC() {
    PrintState& s = State();
    if (!s.shared.Get())
        return;
    s.shared = nullptr;
    s.shared = CreatePrintDC();
}

bool VDCPrintServer::HasSharedDC() { return State().shared.Get() != nullptr; }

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
};

PrintState& State() {
    static PrintState state;
    return state;
}

}  // namespace

VDCHandle VDCScreenServer::GetDC() { return VDCHandle(new TScreenMeasureDC); }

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
    s.shared = nullptr;
    s.shared = printServer_->CreatePrintDC();
}

bool VDCPrintServer::HasSharedDC() { return State().shared.Get() != nullptr; }

#pragma once
// Device contexts to measure text on: a fresh screen context per request, or
// the one printer context the program shares while any print DC server lives,
// taken from the print service and made again when the printer changes.

#include <functional>

#include "indep/except/pointer.h"
#include "indep/orlatec/statechange/statechange.h"
#include "platform/ui/dc.h"
#include "win/owlext/print/prtsrv.h"

using VDCHandle = VXCountedPointer<owl::TDC>;

class VDCServer {
public:
    virtual ~VDCServer() = default;
    virtual VDCHandle GetDC() = 0;
};

class VDCScreenServer : public VDCServer {
public:
    VDCHandle GetDC() override;
};

// Holds the process's print service for as long as a print DC server lives.
struct VPrintServiceHold {
    VPrintServerHandle service;
};

class VDCPrintServer : private VPrintServiceHold, public VDCServer, public VStateChangeClientAbstract {
public:
    // On the given print service, or the process's one; told by it when the printer changes.
    explicit VDCPrintServer(VPrintServerAbstract* printServer = nullptr);
    ~VDCPrintServer() override;

    VDCHandle GetDC() override;
    virtual void RefreshDC();
    void OnStateChange(int) override { RefreshDC(); }

    static bool HasSharedDC();

private:
    VPrintServerAbstract* printServer_;
};

// The screen's resolution the layouts assume, so they are the same on every display.
constexpr int kScreenLogPixels = owl::TScreenDC::kLogPixels;

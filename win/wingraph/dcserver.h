#pragma once
// Device contexts to measure text on: a fresh screen context per request, or
// the one printer context the program shares while any print DC server lives,
// made again when the printer changes.

#include <functional>

#include "indep/except/pointer.h"
#include "indep/orlatec/statechange/statechange.h"
#include "platform/ui/dc.h"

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

class VDCPrintServer : public VDCServer, public VStateChangeClientAbstract {
public:
    // Makes the printer context; the default writes nothing anyone keeps.
    using Creator = std::function<owl::TDC*()>;
    static void SetCreator(Creator creator);
    // Tells every print DC server that the printer changed.
    static VStateChangeServer& PrinterChanges();

    explicit VDCPrintServer(VStateChangeServer& printServer = PrinterChanges());
    ~VDCPrintServer() override;

    VDCHandle GetDC() override;
    virtual void RefreshDC();
    void OnStateChange(int) override { RefreshDC(); }

    static bool HasSharedDC();
};

// The screen's resolution the layouts assume, so they are the same on every display.
constexpr int kScreenLogPixels = 96;

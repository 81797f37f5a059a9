#pragma once
// The model of the receivers that take text commands (Corvale and ZEZ3-AV):
// a serial-cable model whose protocol object is a CorComm, made afresh by
// every Connect (so each connection searches the speed again). It lists the
// receiver's logging card, downloads and deletes; it uploads nothing.

#include "nerabell/corvale/corcomm.h"
#include "nerabell/objects/devices.h"
#include "nerabell/objects/modeltable.h"

namespace nerabell::corvale {

class CorvaleDevice : public OldDevices {
public:
    explicit CorvaleDevice(const ModelRow& row) : row_(row) {}
    ~CorvaleDevice() override;

    // How long a byte read waits; tests shorten it.
    void SetReadTimeout(int32_t ms) { readTimeoutMs_ = ms; }

    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;

    CorComm* Link() const { return static_cast<CorComm*>(Protocol()); }
    // The icon offset of the row's files: 30 for the Corvale row, 24 for ZEZ3-AV.
    int32_t IconOffset() const { return row_.variant == 1 ? 30 : 24; }

private:
    const ModelRow& row_;
    int32_t readTimeoutMs_ = 2000;
};

}  // namespace nerabell::corvale

#pragma once
// The device-pane model of the HLQ receiver: a serial-cable model that
// reaches the receiver through host mode (Z12Comm) or, when that link does
// not come up, through the receiver's file system (MicroZComm).

#include "nerabell/objects/devices.h"

namespace nerabell::hlq {

class Z12Comm;

class HLQDevice : public OldDevices {
public:
    HLQDevice() = default;
    ~HLQDevice() override;
    // Terminate is the base's, whose Disconnect ends the protocol object.

    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;

    // The protocol object while connected.
    Z12Comm* Comm() const;
    // How long a reply byte is waited for by the protocol objects it makes.
    void SetReplyTimeout(int32_t ms) { replyTimeoutMs_ = ms; }

private:
    int32_t replyTimeoutMs_ = 0;
};

}  // namespace nerabell::hlq

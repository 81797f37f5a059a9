#pragma once
// The Tamsel collector's model: built with the other models, though the
// device pane's model table does not list it. Connecting lists the
// collector; uploads run without a dialog, downloads through the device
// file objects.

#include "nerabell/objects/devices.h"

namespace nerabell::tamsel {

class TamselDevice : public OldDevices {
public:
    ~TamselDevice() override;
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT Copy(ISystemInfo* source) override;

private:
    // Lists the collector into the children; false sets the reload mark again.
    HRESULT List();
};

}  // namespace nerabell::tamsel

#pragma once
// The models of the two QNT receivers: QNTVXDevice (dot commands, QNT1Comm)
// and QNT2Device (card frames, QNT2Comm). They list the card (and the QNT2
// receiver's memory), download and delete files, format the card, switch
// its write protection and show its status. Neither is in the device
// pane's model table; the library builds one of each.

#include <memory>

#include "nerabell/objects/devices.h"
#include "nerabell/qnt/qntcard.h"

namespace nerabell {

class QntDevice : public OldDevices {
public:
    HRESULT Terminate() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT ShowStatus() override;

protected:
    QntCardComm* Comm() const { return static_cast<QntCardComm*>(Protocol()); }
    // Runs the card utility dialog with `operation`; S_OK when it succeeded.
    HRESULT RunUtility(int32_t operation);
};

class QNTVXDevice final : public QntDevice {
public:
    ~QNTVXDevice() override;
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
};

class QNT2Device final : public QntDevice {
public:
    ~QNT2Device() override;
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
};

}  // namespace nerabell

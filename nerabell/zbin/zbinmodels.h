#pragma once
// The Vexmor/31 collector's models. VexmorZDevice ("Vexmor/31 (Z-Bin
// format)") lists the collector and fetches its files through the device
// file objects; uploads run the Z-Bin send dialog. VexmorBDevice ("Vexmor/31
// FCodes (Binary)") shows one file, "VexmorB File.FCS", that stands for the
// collector's feature-code stack; both directions run the feature-code
// dialogs with a protocol object made for the one operation.

#include "nerabell/objects/devices.h"
#include "nerabell/vmx/pseudofile.h"
#include "platform/com/ptr.h"

namespace nerabell::zbin {

class VexmorZDevice final : public OldDevices {
public:
    ~VexmorZDevice() override;
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    // Synchronises with the collector; a failed connection keeps no
    // protocol object, so the next Connect tries again.
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    // The upload (Copy calls it).
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
};

class VexmorBDevice final : public OldDevices {
public:
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override { return S_OK; }
    HRESULT BeginEnum() override;
    // The upload (Copy calls it).
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;

    // The download of the one file to `path`.
    HRESULT ReceiveStack(const std::string& path);

private:
    com::Ptr<ISystemInfo> pseudo_;
};

// VexmorBDevice's one file, "VexmorB File.FCS"; it also answers IFileInfoEx.
class VexmorBObject final : public PseudoFile {
public:
    // `device` creates the file and outlives it.
    explicit VexmorBObject(VexmorBDevice* device);

private:
    HRESULT Download(const std::string& path, IProgress* progress) override;

    VexmorBDevice* device_;
};

}  // namespace nerabell::zbin

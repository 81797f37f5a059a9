#pragma once
// A second face of an object that answers as a device: the identity and
// the directory operations are the object's own, the device operations
// (filter, settings, port, protection, connection, status) are a device's.
// The DOS card's folders show the reader's device operations this way, and
// the reader shows its transfer-time figures on the same pattern.

#include "nerabell/core/interfaces.h"

namespace dwq {

template <class Face>
class DeviceFaceOf : public Face {
public:
    // `self`: the object whose face this is (not owned); `device`: where the
    // device operations go, or none (they then fail).
    explicit DeviceFaceOf(IDirectoryInfo* self) : self_(self) {}
    void SetDevice(IDeviceInfo* device) { device_ = device; }

    HRESULT QueryInterface(REFIID riid, void** object) override { return self_->QueryInterface(riid, object); }
    ULONG AddRef() override { return self_->AddRef(); }
    ULONG Release() override { return self_->Release(); }

    HRESULT GetFlags(int32_t* flags) override { return self_->GetFlags(flags); }
    HRESULT GetName(BSTR* name) override { return self_->GetName(name); }
    HRESULT GetPath(BSTR* path) override { return self_->GetPath(path); }
    HRESULT GetIcon(BSTR* icon) override { return self_->GetIcon(icon); }
    HRESULT GetAttributes(int32_t* attributes) override { return self_->GetAttributes(attributes); }
    HRESULT SetName(LPCOLESTR name) override { return self_->SetName(name); }
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override {
        return self_->CreateDirectory(name, created);
    }
    HRESULT FindChild(LPCOLESTR name, ISystemInfo** child) override { return self_->FindChild(name, child); }
    HRESULT AddChild(ISystemInfo* child) override { return self_->AddChild(child); }
    HRESULT RemoveChild(ISystemInfo* child) override { return self_->RemoveChild(child); }
    HRESULT Copy(ISystemInfo* source) override { return self_->Copy(source); }
    HRESULT BeginEnum() override { return self_->BeginEnum(); }
    HRESULT Next(ISystemInfo** child) override { return self_->Next(child); }
    HRESULT EndEnum() override { return self_->EndEnum(); }
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override {
        return self_->DeleteChildren(children, count);
    }
    HRESULT DeleteAll() override { return self_->DeleteAll(); }
    HRESULT Refresh() override { return self_->Refresh(); }

    HRESULT GetFileFilter(BSTR* filter) override { return device_ ? device_->GetFileFilter(filter) : E_FAIL; }
    HRESULT GetCommCapabilities(int32_t* capabilities) override {
        return device_ ? device_->GetCommCapabilities(capabilities) : E_FAIL;
    }
    HRESULT GetCommSettings(int32_t* settings) override {
        return device_ ? device_->GetCommSettings(settings) : E_FAIL;
    }
    HRESULT SetCommSettings(int32_t settings) override {
        return device_ ? device_->SetCommSettings(settings) : E_FAIL;
    }
    HRESULT GetPort(int32_t* port) override { return device_ ? device_->GetPort(port) : E_FAIL; }
    HRESULT SetPort(int32_t port) override { return device_ ? device_->SetPort(port) : E_FAIL; }
    HRESULT WriteProtect() override { return device_ ? device_->WriteProtect() : E_FAIL; }
    HRESULT WriteEnable() override { return device_ ? device_->WriteEnable() : E_FAIL; }
    HRESULT Connect() override { return device_ ? device_->Connect() : E_FAIL; }
    HRESULT Disconnect() override { return device_ ? device_->Disconnect() : E_FAIL; }
    HRESULT ShowStatus() override { return device_ ? device_->ShowStatus() : E_FAIL; }
    HRESULT Defragment() override { return device_ ? device_->Defragment() : E_FAIL; }

private:
    IDirectoryInfo* self_;
    IDeviceInfo* device_ = nullptr;
};

}  // namespace dwq

#pragma once
// The root "Devices" of the device pane: its children are the models of the
// model table (those whose Initialize succeeds), in table order, and the
// caller's extra device last.

#include <atomic>
#include <span>

#include "nerabell/core/interfaces.h"
#include "nerabell/objects/childlist.h"
#include "nerabell/objects/devices.h"
#include "platform/com/bstr.h"
#include "platform/com/ptr.h"
#include "platform/os/winuser.h"

namespace nerabell {

class DeviceDirectoryObject final : public IDirectoryInfo, public IPromptAdvise {
public:
    // The models to list: ModelTable() (nerabell/models), or a test's own.
    explicit DeviceDirectoryObject(std::span<Devices* const> models);
    DeviceDirectoryObject(const DeviceDirectoryObject&) = delete;
    DeviceDirectoryObject& operator=(const DeviceDirectoryObject&) = delete;

    // Names the root, initialises and lists the models, then `extra`.
    HRESULT Initialize(os::HWND owner, IDirectoryInfo* extra, IPrompt* prompt);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetName(BSTR* name) override;
    HRESULT GetPath(BSTR* path) override;
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override;
    HRESULT FindChild(LPCOLESTR name, ISystemInfo** child) override;
    HRESULT AddChild(ISystemInfo* child) override;
    HRESULT RemoveChild(ISystemInfo* child) override;
    HRESULT Copy(ISystemInfo* source) override;
    HRESULT BeginEnum() override;
    HRESULT Next(ISystemInfo** child) override;
    HRESULT EndEnum() override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT Refresh() override;
    HRESULT Advise(IPrompt* prompt) override;

private:
    ~DeviceDirectoryObject();

    std::span<Devices* const> models_;
    os::HWND owner_ = nullptr;
    std::atomic<int32_t> refs_{0};
    com::Bstr name_, path_;
    ChildList children_;
    com::Ptr<IPrompt> prompt_;
};

}  // namespace nerabell

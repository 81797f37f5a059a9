#pragma once
// The two DWQ card reader models of the device pane (not in its model
// table): DWQ1 shows a card's sequential area as one file; DWQ2 shows a
// card with the DOS file system through a kept file-system object (DOS
// mode) and any other card through the card's own file commands, opening
// the port for each operation (file-card mode).

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/dwq/deviceface.h"
#include "nerabell/objects/childlist.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/devices.h"

namespace dwq {

class DWQ1Device : public nerabell::OldDevices {
public:
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT BeginEnum() override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT ShowStatus() override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;

private:
    HRESULT RunUtility(int32_t operation);
    bool listed_ = false;
};

// The one file of a DWQ1 reader: the card's whole sequential area.
class DWQ1Object final : public nerabell::DeviceFileObject {
public:
    HRESULT Initialize(DWQ1Device* owner, LPCOLESTR parentPath);
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

private:
    DWQ1Device* owner_ = nullptr;
    std::u16string parentPath_;
};

class DWQ2Device : public nerabell::OldDevices, public IIdle {
public:
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return OldDevices::AddRef(); }
    ULONG Release() override { return OldDevices::Release(); }
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT Refresh() override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT ShowStatus() override;
    HRESULT CreateFileObject(const nerabell::DeviceFileEntry& entry, nerabell::NodeList* list) override;
    HRESULT OnIdle() override;
    // The window's transfer-time figures (IDeviceInfoEx): known for
    // receiving at 38400 Bd only.
    HRESULT GetSendTiming(int32_t baud, double* rate, double* perFile);
    HRESULT GetReceiveTiming(int32_t baud, double* rate, double* perFile);

    // The file system of a connected DOS card; null in file-card mode.
    doscard::DOSCardManager* Manager() const { return manager_; }
    bool Connected() const { return connected_; }

private:
    class TimingFace final : public DeviceFaceOf<IDeviceInfoEx> {
    public:
        explicit TimingFace(DWQ2Device* device) : DeviceFaceOf(device->DirectoryFace()), device_(device) {
            SetDevice(device->DeviceFace());
        }
        HRESULT GetSendTiming(int32_t baud, double* rate, double* perFile) override {
            return device_->GetSendTiming(baud, rate, perFile);
        }
        HRESULT GetReceiveTiming(int32_t baud, double* rate, double* perFile) override {
            return device_->GetReceiveTiming(baud, rate, perFile);
        }

    private:
        DWQ2Device* device_;
    };

    HRESULT RunUtility(int32_t operation, nerabell::port::PortHandle borrowed = nullptr);
    TimingFace timing_{this};
    bool connected_ = false;
    doscard::DOSCardManager* manager_ = nullptr;  // owned as the protocol object
};

// A file of a card in file-card mode.
class DWQ2Object final : public nerabell::DeviceFileObject {
public:
    HRESULT Initialize(DWQ2Device* owner, const nerabell::DeviceFileEntry& entry, LPCOLESTR directoryPath);
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

private:
    DWQ2Device* owner_ = nullptr;
    std::string name_;
    int32_t kind_ = 0;
};

// The folders from the card's root down to a folder (each a listing entry).
using FolderPath = std::vector<nerabell::DeviceFileEntry>;

// A folder of a DOS card: lists itself on its first enumeration, after
// making each folder on its path current from the root. As a device it is
// the reader.
class VanDrelDirectory final : public IDirectoryInfoEx {
public:
    // `parents`: the folders above it, from the root.
    HRESULT Initialize(DWQ2Device* owner, const nerabell::DeviceFileEntry& entry, LPCOLESTR pathPrefix,
                       const std::u16string& parentPart, const FolderPath& parents);
    ~VanDrelDirectory();
    // The card's current directory becomes this one; false on a card error.
    bool MakeCurrent();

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
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;

private:
    HRESULT SetDirectoryList(nerabell::DeviceFileEntry* list);
    std::atomic<int32_t> refs_{0};
    // Its IDeviceInfo face: the reader's device operations.
    DeviceFaceOf<IDeviceInfo> deviceFace_{static_cast<IDirectoryInfoEx*>(this)};
    DWQ2Device* owner_ = nullptr;
    nerabell::DeviceFileEntry entry_{};
    FolderPath folders_;  // from the root down to this folder
    std::u16string pathPrefix_, pathPart_;
    nerabell::ChildList children_;
    bool needsReload_ = true;
};

// A file of a DOS card.
class VanDrelObject final : public nerabell::DeviceFileObject {
public:
    HRESULT Initialize(DWQ2Device* owner, const nerabell::DeviceFileEntry& entry, LPCOLESTR directoryPath,
                       const FolderPath& folders = {});
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

private:
    bool MakeParentCurrent();
    DWQ2Device* owner_ = nullptr;
    nerabell::DeviceFileEntry entry_{};
    std::u16string directoryPath_;
    FolderPath folders_;
};

}  // namespace dwq

#pragma once
// The Pellion hand-controller models: the job folder of the handheld, its
// sub-folders and files, listed and copied through the job filter's remote
// job access (gantrel/pellionjob.h), which turns job databases (".sta",
// ".kin") into job XML files (".stx", ".kix") on the way.
//
// The job-access object is made on the user-interface thread and every call
// to it stays on that thread: a copy runs there too, while the prompt keeps
// the window's messages flowing.

#include <string>

#include "gantrel/pellionjob.h"
#include "nerabell/objects/childlist.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/devices.h"

namespace nerabell::pellion {

// Where the job filter's library and the synchronisation service's remote
// API are looked for: the folders of PATH (':'-separated) and `ownFolder`.
struct JobAccessPlaces {
    std::string path;          // the PATH value
    std::string ownFolder;     // this library's folder
};
JobAccessPlaces DefaultJobAccessPlaces();

// The PC name of a handheld file: ".sta" and ".kin" (any case) end in 'x'.
std::string LocalJobFileName(const std::string& name);

// FILETIME as SYSTEMTIME (UTC, no local conversion).
SYSTEMTIME FileTimeToSystemTime(const FILETIME& time);

class PellionHandDevice : public OldDevices {
public:
    PellionHandDevice(int32_t nameId, int32_t filterId, int32_t iconId);
    ~PellionHandDevice() override;

    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;

    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) override;
    HRESULT Copy(ISystemInfo* source) override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT GetCommSettings(int32_t* settings) override;
    HRESULT SetCommSettings(int32_t settings) override;
    HRESULT GetPort(int32_t* port) override;
    HRESULT SetPort(int32_t port) override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT ShowStatus() override;
    HRESULT Defragment() override;
    // Shows what the last Refresh found.
    HRESULT BeginEnum() override;
    // Lists the device's job folder.
    HRESULT Refresh() override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;

    // Where the job filter and the remote API are looked for (tests).
    void SetPlaces(JobAccessPlaces places) { places_ = std::move(places); }
    ICePellionJob* JobAccess() const { return jobs_.Get(); }
    int32_t IconId() const { return iconId_; }
    // Replaces the children of a folder by the listing of `devicePath`.
    HRESULT LoadListing(const std::u16string& devicePath, const std::u16string& displayPath, IDirectoryInfo& folder);

    static constexpr const char16_t* kJobFolder = u"\\My Documents\\Travek Pellion\\";

private:
    void Warn(const std::u16string& message, const std::u16string& advice = {});

    int32_t nameId_, filterId_, iconId_;
    JobAccessPlaces places_;
    com::Ptr<ICePellionJob> jobs_;
};

// A folder on the handheld.
class PellionHandDirectory final : public IDeviceInfo, public IDirectoryInfoEx {
public:
    HRESULT Initialize(const PellionJobList& entry, const std::u16string& parentDisplay,
                       const std::u16string& parentDevicePath, PellionHandDevice* device);
    ~PellionHandDirectory();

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
    HRESULT GetFileFilter(BSTR* filter) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT GetCommSettings(int32_t* settings) override;
    HRESULT SetCommSettings(int32_t settings) override;
    HRESULT GetPort(int32_t* port) override;
    HRESULT SetPort(int32_t port) override;
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT ShowStatus() override;
    HRESULT Defragment() override;

    const std::u16string& DevicePath() const { return devicePath_; }

private:
    std::atomic<int32_t> refs_{0};
    PellionHandDevice* device_ = nullptr;  // outlives its children; no reference
    SYSTEMTIME time_{};
    com::Bstr name_, display_;
    std::u16string devicePath_;
    int32_t attributes_ = 0;
    ChildList children_;
};

// A file on the handheld.
class PellionHandFile final : public DeviceFileObject, public ISystemInfoEx {
public:
    HRESULT Initialize(const PellionJobList& entry, const std::u16string& parentDisplay,
                       const std::u16string& parentDevicePath, PellionHandDevice* device);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return DeviceFileObject::AddRef(); }
    ULONG Release() override { return DeviceFileObject::Release(); }
    HRESULT GetModifiedTime(SYSTEMTIME* time) override;
    HRESULT CopyTo(LPCOLESTR path) override;
    // Has the job filter copy the file to `path` (job databases as job
    // XML); the file appears under that name only when the copy succeeded.
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;
    HRESULT GetLocalFileName(BSTR* name) override;

private:
    PellionHandDevice* device_ = nullptr;
    SYSTEMTIME time_{};
    std::u16string devicePath_;
    std::string name_;
};

}  // namespace nerabell::pellion

#pragma once
// File objects of the device pane: DeviceFileObject answers the read-only
// questions about one file on an instrument; DevicesObject is the file of a
// serial-cable model, made from one listing entry, which downloads itself
// through the model's protocol object when it is copied to the PC.

#include <atomic>

#include "nerabell/core/interfaces.h"
#include "nerabell/objects/devicefileentry.h"
#include "platform/com/bstr.h"

namespace nerabell {

class OldDevices;

// Size of a file whose size the instrument does not give.
inline constexpr ULONG kUnknownSize = 0xFFFFFFFFu;

class DeviceFileObject : public IFileInfoEx {
public:
    DeviceFileObject() = default;
    virtual ~DeviceFileObject() = default;
    DeviceFileObject(const DeviceFileObject&) = delete;
    DeviceFileObject& operator=(const DeviceFileObject&) = delete;

    // Path = directory path, a backslash and the name (cut to 259 characters).
    HRESULT Initialize(LPCOLESTR name, LPCOLESTR directoryPath, ULONG size, int32_t attributes, int32_t iconNumber,
                       int32_t tag);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetName(BSTR* name) override;
    HRESULT GetPath(BSTR* path) override;
    HRESULT GetIcon(BSTR* icon) override;
    HRESULT GetAttributes(int32_t* attributes) override;
    HRESULT SetName(LPCOLESTR name) override;
    HRESULT GetSize(ULONG* size) override;
    HRESULT GetTypeName(BSTR* type) override;
    HRESULT GetModifiedTime(SYSTEMTIME* time) override;
    HRESULT CopyTo(LPCOLESTR path) override;

    int32_t Tag() const { return tag_; }

protected:
    void SetFigures(ULONG size, int32_t attributes) { size_ = size, attributes_ = attributes; }
    // A new name (and path, in the same directory) for a file renamed after
    // it was made; references held on it stay as they are.
    void SetShownName(LPCOLESTR name, LPCOLESTR directoryPath);

private:
    std::atomic<int32_t> refs_{0};
    int32_t iconNumber_ = 0;
    com::Bstr name_, path_;
    ULONG size_ = kUnknownSize;
    int32_t attributes_ = 0;
    int32_t tag_ = 0;
};

class DevicesObject : public DeviceFileObject {
public:
    // E_FAIL for a missing entry or owner.
    HRESULT Initialize(const DeviceFileEntry* entry, LPCOLESTR parentPath, OldDevices* owner);
    // The figures of a later listing of the same file.
    void Update(const DeviceFileEntry& entry);

    HRESULT CopyTo(LPCOLESTR path) override;
    // Downloads the file to `path`. The file is written beside it under a
    // temporary name and renamed over it only when complete, so a failed or
    // cancelled download leaves an existing file as it was.
    HRESULT CopyToEx(LPCOLESTR path, IProgress* progress) override;

    const DeviceFileEntry& Entry() const { return entry_; }

private:
    void OnProgress(int32_t percent);

    OldDevices* owner_ = nullptr;  // outlives its files; no reference held
    int32_t lastPercent_ = -1;
    DeviceFileEntry entry_{};
};

}  // namespace nerabell

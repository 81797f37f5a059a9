#pragma once
// The bases of every instrument model in the device pane: Devices (the four
// interface faces of one model object) and OldDevices, the base of the
// models that talk over a serial cable through a protocol object. It holds
// the default of every device operation, the serial settings word, the
// children made from an instrument's listing and the copy guard.
//
// Models have static storage for as long as the library is loaded: Release
// never deletes one, and the device root keeps each listed model referenced.

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "nerabell/core/interfaces.h"
#include "nerabell/objects/childlist.h"
#include "nerabell/objects/commbase.h"
#include "nerabell/objects/devicefileentry.h"
#include "platform/com/bstr.h"
#include "platform/com/ptr.h"
#include "platform/os/winuser.h"

namespace nerabell {

// An item's name in UTF-8; empty when it has none.
std::string ItemName(ISystemInfo* item);


// The default settings word: serial cable, 8 data bits, 1 stop bit, no
// parity, 9600 baud.
inline constexpr uint32_t kDefaultSettingsWord = 0x82A10;
// Longest model path kept.
inline constexpr size_t kMaxModelPath = 99;

class Devices : public IPromptAdvise, public IDeviceInfo, public IResponse, public IDirectoryInfoEx {
public:
    virtual HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) = 0;
    virtual HRESULT Terminate() = 0;
    virtual ~Devices() = default;
    // Cancel (2) sets the library-wide cancel flag; every id answers S_OK.
    HRESULT Respond(int32_t id) override;

    // The model's faces, without a reference.
    IDeviceInfo* DeviceFace() { return this; }
    IDirectoryInfoEx* DirectoryFace() { return this; }
};

// Children made from a listing, newest first.
using NodeList = std::deque<com::Ptr<ISystemInfo>>;

class OldDevices : public Devices, public IConnectError {
public:
    OldDevices() = default;
    ~OldDevices() override;
    OldDevices(const OldDevices&) = delete;
    OldDevices& operator=(const OldDevices&) = delete;

    // What a model's Initialize calls: names, path, default settings, an
    // empty child list marked for reload, no protocol object, no prompt.
    HRESULT InitModel(os::HWND owner, LPCOLESTR parentPath, int32_t nameId, int32_t iconId, int32_t filterId);
    HRESULT Terminate() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Advise(IPrompt* prompt) override;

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
    HRESULT WriteProtect() override;
    HRESULT WriteEnable() override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT ShowStatus() override;
    HRESULT GetCommSettings(int32_t* settings) override;
    HRESULT SetCommSettings(int32_t settings) override;
    HRESULT GetPort(int32_t* port) override;
    HRESULT SetPort(int32_t port) override;
    HRESULT Defragment() override;
    HRESULT GetConnectError(BSTR* text) override;

    // Why the last Connect failed, naming the model and its port; empty
    // when the model gives no reason of its own.
    const std::string& ConnectError() const { return connectError_; }

    // Rebuilds the children from a listing (which it frees): entries that
    // are volume labels are skipped, a child already there is kept (and
    // brought up to date), the others are made by CreateFileObject. The
    // children end in the reverse order of the listing. S_OK or the last
    // failure of CreateFileObject.
    HRESULT SetDirectoryList(DeviceFileEntry* list);
    // Makes the file object of one entry and puts it first in `list`.
    virtual HRESULT CreateFileObject(const DeviceFileEntry& entry, NodeList* list);

    // What the model's protocol and file objects use.
    CommBase* Protocol() const { return protocol_.get(); }
    void SetProtocol(std::unique_ptr<CommBase> protocol);
    IPrompt* Prompt() const { return prompt_.Get(); }
    IResponse* ResponseFace() { return this; }
    const SerialSettings& Serial() const { return serial_; }
    bool NeedsReload() const { return needsReload_; }
    void ClearNeedsReload() { needsReload_ = false; }
    const com::Bstr& Path() const { return path_; }

protected:
    // A Connect that has just found the instrument marks its link fresh: the
    // listing the window asks for next uses that link rather than connect
    // (and search the speed) again. A new protocol object clears the mark.
    void MarkLinkFresh() { freshLink_ = protocol_ != nullptr; }
    // Whether the link is fresh; asking uses the mark up, so a later
    // Refresh connects again.
    bool TakeFreshLink() { return std::exchange(freshLink_, false) && protocol_; }

    std::unique_ptr<CommBase> protocol_;
    std::string connectError_;

private:
    std::atomic<int32_t> refs_{0};
    os::HWND owner_ = nullptr;
    ChildList children_;
    uint32_t settingsWord_ = 0;
    int32_t port_ = 0;
    SerialSettings serial_{};
    com::Bstr name_, path_;
    bool needsReload_ = false;
    bool freshLink_ = false;
    int32_t iconId_ = 0, filterId_ = 0;
    com::Ptr<IPrompt> prompt_;
};

}  // namespace nerabell

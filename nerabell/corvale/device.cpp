#include "nerabell/corvale/device.h"

#include <memory>
#include <string>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/instrumentwait.h"
#include "nerabell/objects/texts.h"
#include "platform/com/bstr.h"
#include "platform/serial/portlist.h"

namespace nerabell::corvale {

namespace {

constexpr int32_t kFlags = 0xA38;
constexpr int32_t kFlagsWhileUnsure = 0x30;
constexpr int32_t kCapabilities = 0xB2A7F;
constexpr int32_t kTextNoFlashDisk = 359;
constexpr int32_t kTextUnknownDirectory = 360;

}  // namespace

CorvaleDevice::~CorvaleDevice() { protocol_.reset(); }

HRESULT CorvaleDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, row_.nameId, row_.iconId, row_.filterId);
}

HRESULT CorvaleDevice::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    const CorComm* link = Link();
    *flags = link && (link->NoCard() || link->ListingIncomplete()) ? kFlagsWhileUnsure : kFlags;
    return S_OK;
}

HRESULT CorvaleDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = kCapabilities;
    return S_OK;
}

HRESULT CorvaleDevice::Connect() {
    if (Link()) {
        Link()->EndOperation();
        SetProtocol(nullptr);
    }
    auto link = std::make_unique<CorComm>(&Serial(), IconOffset(), readTimeoutMs_);
    link->SetPrompt(Prompt());
    link->SetSearchShown(WaitTarget(*this), ResponseFace());
    CorComm* raw = link.get();
    SetProtocol(std::move(link));
    ClearCancel();
    if (!raw->OpenPort())
        return E_FAIL;
    if (raw->PrepareLink()) {
        MarkLinkFresh();
        return S_OK;
    }
    // The port is free for another model at once; the link keeps its error
    // text and opens the port again when it is next used.
    raw->ClosePort();
    // The window tells a search the user stopped from one that found nothing.
    return CancelSet() ? E_ABORT : E_FAIL;
}

HRESULT CorvaleDevice::Disconnect() {
    if (Link()) {
        Link()->EndOperation();
        SetProtocol(nullptr);
    }
    return S_OK;
}

HRESULT CorvaleDevice::BeginEnum() {
    HRESULT result = S_OK;
    if (NeedsReload()) {
        ClearNeedsReload();
        // The window lists right after its Connect: one search for both.
        result = TakeFreshLink() ? S_OK : Connect();
        DeviceFileEntry* list = nullptr;
        if (SUCCEEDED(result)) {
            Link()->GetDirectory(&list);
            const int32_t pseudo =
                Link()->NoCard() ? kTextNoFlashDisk : Link()->ListingIncomplete() ? kTextUnknownDirectory : 0;
            if (pseudo) {
                FreeDeviceFileList(list);
                list = new DeviceFileEntry();
                SetEntryText(list->name, ("\x01" + LoadText(static_cast<uint32_t>(pseudo))).c_str());
            }
        }
        SetDirectoryList(list);
    }
    const HRESULT listed = OldDevices::BeginEnum();
    return FAILED(result) ? result : listed;
}

HRESULT CorvaleDevice::DeleteChildren(ISystemInfo** children, int32_t count) {
    if (!Link())
        if (HRESULT hr = Connect(); FAILED(hr))
            return hr;
    HRESULT result = S_OK;
    for (int32_t i = 0; children && i < count; ++i) {
        const std::string name = ItemName(children[i]);
        if (!name.empty() && !Link()->DeleteFile(name.c_str()))
            result = E_FAIL;
    }
    Refresh();
    return result;
}

HRESULT CorvaleDevice::DeleteAll() {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    DeviceFileEntry* list = nullptr;
    if (!Link()->GetDirectory(&list)) {
        FreeDeviceFileList(list);
        return E_FAIL;
    }
    // Files the receiver has no delete command for stay; the clear is still
    // done as far as the receiver can do it.
    for (DeviceFileEntry* e = list; e; e = e->next)
        Link()->DeleteFile(e->name);
    FreeDeviceFileList(list);
    Refresh();
    return S_OK;
}

}  // namespace nerabell::corvale

/*
 * Ties the collector's protocol to the device model: connecting creates a PComms and lists the
 * collector, enumeration lists again when the reload mark is set, and copying sends a file through
 * the same protocol object. That object lives from Connect() to Disconnect() or Terminate();
 * BeginEnum() on a reload and Copy() connect when there is none. List() does not test for it and
 * may be called only while one is set.
 */
#include "nerabell/tamsel/tamseldevice.h"

#include <memory>
#include <string>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/tamsel/pcomms.h"
#include "platform/com/bstr.h"

namespace nerabell::tamsel {

namespace {
constexpr int32_t kNameId = 3123;
constexpr int32_t kIconId = 4809;
constexpr int32_t kFilterId = 3121;
}  // namespace

// The protocol was given a pointer to Serial(), so it is destroyed before the rest of the object
// goes.
TamselDevice::~TamselDevice() { protocol_.reset(); }

HRESULT TamselDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, kNameId, kIconId, kFilterId);
}

HRESULT TamselDevice::Terminate() {
    HRESULT hr = OldDevices::Terminate();
    if (Protocol()) {
        Protocol()->EndOperation();
        SetProtocol(nullptr);
    }
    return hr;
}

HRESULT TamselDevice::GetFlags(int32_t* flags) {
    if (!flags) return E_INVALIDARG;
    *flags = 0x1830;
    return S_OK;
}

HRESULT TamselDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities) return E_INVALIDARG;
    *capabilities = 0x82A70;
    return S_OK;
}

HRESULT TamselDevice::List() {
    DeviceFileEntry* list = nullptr;
    if (!Protocol()->GetDirectory(&list)) {
        Refresh();  // listed again next time
        return E_FAIL;
    }
    return SetDirectoryList(list);
}

HRESULT TamselDevice::Connect() {
    if (Protocol()) return S_OK;
    auto protocol = std::make_unique<PComms>(&Serial());
    protocol->SetPrompt(Prompt());
    ClearCancel();
    // The result is not needed: GetDirectory() calls PrepareLink() again and fails if the port is
    // still closed.
    protocol->PrepareLink();
    SetProtocol(std::move(protocol));
    // Cleared before List(), because a failed List() sets the mark again and that must last.
    ClearNeedsReload();
    if (HRESULT hr = List(); FAILED(hr)) {
        SetProtocol(nullptr);
        return hr;
    }
    return S_OK;
}

HRESULT TamselDevice::Disconnect() {
    if (Protocol()) {
        Protocol()->EndOperation();
        SetProtocol(nullptr);
    }
    return S_OK;
}

HRESULT TamselDevice::BeginEnum() {
    if (NeedsReload()) {
        ClearNeedsReload();
        if (!Protocol()) {
            if (HRESULT hr = Connect(); FAILED(hr)) return hr;
        } else if (HRESULT hr = List(); FAILED(hr)) {
            return hr;
        }
    }
    return OldDevices::BeginEnum();
}

HRESULT TamselDevice::Copy(ISystemInfo* source) {
    if (!source) return E_INVALIDARG;
    com::Ptr<IFileInfo> file;
    if (FAILED(source->QueryInterface(IID_IFileInfo, file.OutVoid()))) return E_FAIL;
    com::Bstr path;
    if (FAILED(source->GetPath(path.Out()))) return E_FAIL;
    // The collector is listed (and connected) by the pane before an upload;
    // without a link the upload connects first.
    if (!Protocol() && FAILED(Connect())) return E_FAIL;
    ClearCancel();
    LocalFileRecord record;
    const std::string utf8 = path.Utf8();
    // An equal length is refused too, since the terminating zero needs a byte.
    if (utf8.size() >= sizeof record.path) return E_FAIL;
    utf8.copy(record.path, utf8.size());
    return Protocol()->SendFiles(&record) ? S_OK : E_FAIL;
}

}  // namespace nerabell::tamsel

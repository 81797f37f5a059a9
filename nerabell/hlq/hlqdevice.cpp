/*
 * Connects the device pane to a receiver by trying two protocol objects in turn and keeping the
 * first whose link comes up. Listing, deleting and clearing then go through that object, which
 * stays in place until Disconnect or a failed link drops it. Errors found while connecting are
 * copied into connectError_, since the object that held them does not survive.
 */
#include "nerabell/hlq/hlqdevice.h"

#include <memory>

#include "nerabell/hlq/microzcomm.h"
#include "nerabell/hlq/z12comm.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/instrumentwait.h"
#include "platform/com/bstr.h"

namespace nerabell::hlq {

namespace {

constexpr int32_t kNameId = 4132;
constexpr int32_t kIconId = 4820;
constexpr int32_t kFilterId = 4134;

}  // namespace

// The protocol object was made with a pointer to this model's serial settings, so it is released
// before the base part goes.
HLQDevice::~HLQDevice() { protocol_.reset(); }

HRESULT HLQDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, kNameId, kIconId, kFilterId);
}

HRESULT HLQDevice::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0xA38;
    return S_OK;
}

HRESULT HLQDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = 0xB2A7F;
    return S_OK;
}

// The cast holds because Connect installs only a Z12Comm or the MicroZComm derived from it. While
// disconnected the result is null.
Z12Comm* HLQDevice::Comm() const { return static_cast<Z12Comm*>(Protocol()); }

HRESULT HLQDevice::Connect() {
    if (Protocol())
        return S_OK;
    connectError_.clear();
    // Zero means that no timeout was set, and the protocol's default applies.
    const int32_t timeout = replyTimeoutMs_ ? replyTimeoutMs_ : Z12Comm::kReplyTimeoutMs;
    // Host mode first; a receiver with a file system says so in its
    // identification and is then asked through that.
    std::unique_ptr<Z12Comm> candidates[] = {std::make_unique<Z12Comm>(&Serial(), timeout),
                                             std::make_unique<MicroZComm>(&Serial(), timeout)};
    for (std::unique_ptr<Z12Comm>& comm : candidates) {
        comm->SetPrompt(Prompt());
        comm->SetSearchShown(WaitTarget(*this), ResponseFace());
        // A cancel left over from an earlier operation would otherwise stop this search at once.
        ClearCancel();
        // Both candidates use the same serial settings, so a port that does not open ends the
        // search without trying the second.
        if (!comm->OpenPort()) {
            connectError_ = comm->ErrorText();
            return E_FAIL;
        }
        // The move below empties comm, so the link is set up through this plain pointer.
        Z12Comm* raw = comm.get();
        SetProtocol(std::move(comm));
        if (raw->PrepareLink())
            return S_OK;
        // The text is fetched before SetProtocol(nullptr) lets the object go. That must also
        // happen before the next candidate opens the same port.
        connectError_ = raw->ErrorText();
        raw->EndOperation();
        SetProtocol(nullptr);
        if (CancelSet())
            return E_ABORT;  // the user stopped the search: no failure to report
    }
    // A cancel is no failure the user must be told of.
    return CancelSet() ? E_ABORT : E_FAIL;
}

HRESULT HLQDevice::Disconnect() {
    if (Protocol()) {
        Protocol()->EndOperation();
        SetProtocol(nullptr);
    }
    return S_OK;
}

// Contacts the receiver only when a reload is due. The base enumeration is started even after a
// failure, but the failure is what the caller gets back.
HRESULT HLQDevice::BeginEnum() {
    HRESULT failure = S_OK;
    if (NeedsReload()) {
        ClearNeedsReload();
        if (HRESULT hr = Connect(); FAILED(hr)) {
            failure = hr;
        } else {
            DeviceFileEntry* list = nullptr;
            if (!Comm()->GetDirectory(&list))
                failure = E_FAIL;
            else if (HRESULT hr = SetDirectoryList(list); FAILED(hr))
                failure = hr;
        }
    }
    const HRESULT result = OldDevices::BeginEnum();
    return FAILED(failure) ? failure : result;
}

HRESULT HLQDevice::DeleteChildren(ISystemInfo** children, int32_t count) {
    if (!children || count < 0)
        return E_INVALIDARG;
    if (!Protocol() && FAILED(Connect()))
        return E_FAIL;
    HRESULT result = S_OK;
    // One refused file does not stop the rest: the result becomes E_FAIL and the loop goes on.
    // Children without a name are passed over and do not affect the result.
    for (int32_t i = 0; i < count; ++i) {
        BSTR name = nullptr;
        if (!children[i] || FAILED(children[i]->GetName(&name)) || !name)
            continue;
        const std::string utf8 = com::WideToUtf8(com::WideView(name));
        SysFreeString(name);
        if (!Comm()->DeleteFile(utf8.c_str()))
            result = E_FAIL;
    }
    // Needed after a failure too, since some of the files may already be gone.
    Refresh();
    return result;
}

HRESULT HLQDevice::DeleteAll() {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    const HRESULT result = Comm()->ClearMemory() ? S_OK : E_FAIL;
    Refresh();
    return result;
}

}  // namespace nerabell::hlq

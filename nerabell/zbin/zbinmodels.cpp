/*
 * Two device models with different protocol lifetimes. The Z model opens a BComms in Connect,
 * keeps it for listing and uploads, and ends it in Disconnect. The B model's Connect opens no
 * link: each transfer builds its own FComms on the stack. In both, an upload puts the source path
 * on the selected-file list and runs a sending dialog, and a Run result other than 1 becomes
 * E_FAIL, so a cancelled upload looks the same as a failed one.
 */
#include "nerabell/zbin/zbinmodels.h"

#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"
#include "nerabell/vmx/uploadsource.h"
#include "nerabell/zbin/bcomms.h"
#include "nerabell/zbin/fcomms.h"
#include "nerabell/zbin/zbindialogs.h"

namespace nerabell::zbin {

namespace {

constexpr int32_t kFlags = 0x1830;
constexpr int32_t kCapabilities = 0x83FFF;
constexpr int32_t kZNameId = 103, kZIconId = 4893, kZFilterId = 108;
constexpr int32_t kBNameId = 4173, kBIconId = 4822, kBFilterId = 4175;
constexpr uint32_t kTextStackFile = 5000;
constexpr uint32_t kTextCancelButton = 4217;

HRESULT Figure(int32_t value, int32_t* out) {
    if (!out)
        return E_INVALIDARG;
    *out = value;
    return S_OK;
}

// A group of the model's own on the prompt for as long as it lives.
class ModelGroup {
public:
    // The pop in the destructor matches this push on each way out of the scope, early returns
    // included. Without a prompt the whole group does nothing.
    explicit ModelGroup(IPrompt* prompt) : prompt_(prompt) {
        if (prompt_) {
            prompt_->PushPlace();
            prompt_->Clear();
        }
    }
    ~ModelGroup() {
        if (prompt_)
            prompt_->PopPlace();
    }
    // A copy would pop the same place a second time.
    ModelGroup(const ModelGroup&) = delete;
    ModelGroup& operator=(const ModelGroup&) = delete;
    void Text(const std::string& text) {
        if (prompt_)
            prompt_->AddText(com::Bstr::Copy(com::Utf8ToWide(text)).Get());
    }
    void CancelButton(IResponse* response) {
        if (prompt_) {
            com::Bstr caption;
            caption.Reset(LoadBstr(kTextCancelButton));
            prompt_->AddButton(caption.Get(), response, prompt::kRespondCancel);
        }
    }

private:
    IPrompt* prompt_;
};

}  // namespace

// Releases the protocol while the base part of the model still exists, because the protocol was
// built on the address of Serial().
VexmorZDevice::~VexmorZDevice() { protocol_.reset(); }

HRESULT VexmorZDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, kZNameId, kZIconId, kZFilterId);
}

// The link is ended even when the base class reports a failure; that result is still the one
// returned.
HRESULT VexmorZDevice::Terminate() {
    const HRESULT hr = OldDevices::Terminate();
    Disconnect();
    return hr;
}

HRESULT VexmorZDevice::GetFlags(int32_t* flags) { return Figure(kFlags, flags); }

HRESULT VexmorZDevice::GetCommCapabilities(int32_t* capabilities) { return Figure(kCapabilities, capabilities); }

// Does nothing when a protocol object is already held, so listing and uploading can both call it
// first. The new object is stored only once PrepareLink has succeeded.
HRESULT VexmorZDevice::Connect() {
    if (Protocol())
        return S_OK;
    auto protocol = std::make_unique<BComms>(&Serial());
    protocol->SetPrompt(Prompt());
    // A cancel left over from an earlier operation would otherwise end this attempt at once.
    ClearCancel();
    bool connected = false;
    {
        // The inner scope takes the Cancel button off the prompt as soon as the attempt is over.
        ModelGroup group(Prompt());
        group.CancelButton(ResponseFace());
        connected = protocol->PrepareLink() != 0;
    }
    if (!connected)
        return CancelSet() ? E_ABORT : E_FAIL;  // a cancel is not a failed connection
    SetProtocol(std::move(protocol));
    return S_OK;
}

HRESULT VexmorZDevice::Disconnect() {
    if (Protocol()) {
        // The collector has to be told before the protocol object is released, since ending the
        // operation needs that object.
        Protocol()->EndOperation();
        SetProtocol(nullptr);
    }
    return S_OK;
}

HRESULT VexmorZDevice::BeginEnum() {
    if (NeedsReload()) {
        // Cleared before the work starts; a failed connection or listing calls Refresh, so an
        // incomplete result is not kept as the current list.
        ClearNeedsReload();
        if (HRESULT hr = Connect(); FAILED(hr)) {
            Refresh();  // listed again next time
            return hr;
        }
        DeviceFileEntry* list = nullptr;
        if (!Protocol()->GetDirectory(&list)) {
            // A listing cut short is no listing.
            FreeDeviceFileList(list);
            Refresh();
            return E_FAIL;
        }
        if (HRESULT hr = SetDirectoryList(list); FAILED(hr))
            return hr;
    }
    return OldDevices::BeginEnum();
}

HRESULT VexmorZDevice::CopyEx(ISystemInfo* source, IProgress*) {
    // Declared first and so destroyed last: the text set below stays up until the dialog has
    // finished.
    ModelGroup group(Prompt());
    std::string path;
    if (HRESULT hr = SourcePath(source, &path); FAILED(hr))
        return hr;
    // Must stay in scope until Run returns, because the dialog takes its files from the
    // selected-file list.
    SelectedFile selected(path);
    if (!selected.added || !Prompt())
        return E_FAIL;
    // The pane lists (and so connects) before an upload; without a link
    // the upload connects first.
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    group.Text(LoadText(kTextSending) + " " + path);
    BCommSendingDlg dialog(Prompt(), Protocol());
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

HRESULT VexmorBDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    pseudo_.Reset();
    return InitModel(owner, parentPath, kBNameId, kBIconId, kBFilterId);
}

HRESULT VexmorBDevice::Terminate() {
    pseudo_.Reset();
    return OldDevices::Terminate();
}

HRESULT VexmorBDevice::GetFlags(int32_t* flags) { return Figure(kFlags, flags); }

HRESULT VexmorBDevice::GetCommCapabilities(int32_t* capabilities) { return Figure(kCapabilities, capabilities); }

HRESULT VexmorBDevice::Connect() {
    Refresh();
    if (HRESULT hr = BeginEnum(); FAILED(hr))
        return hr;
    return EndEnum();
}

HRESULT VexmorBDevice::BeginEnum() {
    // Created on the first enumeration and reused by later ones; Initialize and Terminate drop it,
    // so the next enumeration makes a new one.
    if (!pseudo_) {
        // The model outlives its file.
        pseudo_ = com::Ptr<ISystemInfo>::Share(new VexmorBObject(this));
        AddChild(pseudo_.Get());
    }
    return OldDevices::BeginEnum();
}

HRESULT VexmorBDevice::CopyEx(ISystemInfo* source, IProgress*) {
    std::string path;
    if (HRESULT hr = SourcePath(source, &path); FAILED(hr))
        return hr;
    SelectedFile selected(path);
    if (!selected.added || !Prompt())
        return E_FAIL;
    // Declared before the dialog so that it outlives it; the dialog only borrows the protocol.
    FComms protocol(&Serial());
    protocol.SetPrompt(Prompt());
    FCommSendingDlg dialog(Prompt(), &protocol);
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

VexmorBObject::VexmorBObject(VexmorBDevice* device)
    : PseudoFile(kTextStackFile, kBIconId, device->Path(), true), device_(device) {}

// Forwarded because the prompt and the serial settings belong to the device.
HRESULT VexmorBObject::Download(const std::string& path, IProgress*) { return device_->ReceiveStack(path); }

HRESULT VexmorBDevice::ReceiveStack(const std::string& path) {
    if (!Prompt())
        return E_FAIL;
    FComms protocol(&Serial());
    protocol.SetPrompt(Prompt());
    // The null entry stands for no listed file, which leaves the dialog to pick the stack file
    // from the collector's listing.
    FCommRecvDlg dialog(Prompt(), &protocol, nullptr, path);
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

}  // namespace nerabell::zbin

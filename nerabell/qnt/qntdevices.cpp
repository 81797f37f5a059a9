/*
 * Carries out the card operations of two receivers through one protocol object, which Connect
 * builds on first use and which Disconnect or the destructors drop. Operations that talk to the
 * card call the virtual Connect first and only then use Comm(), which is null until a protocol has
 * been set. The two final classes supply the protocol, the model numbers and the capabilities.
 */
#include "nerabell/qnt/qntdevices.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/qnt/qnt1comm.h"
#include "nerabell/qnt/qnt2comm.h"
#include "nerabell/qnt/qntutildlg.h"

namespace nerabell {

namespace {
constexpr int32_t kQntFlags = 0xB78;
}

HRESULT QntDevice::Terminate() { return OldDevices::Terminate(); }

HRESULT QntDevice::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = kQntFlags;
    return S_OK;
}

HRESULT QntDevice::Disconnect() {
    if (Comm())
        Comm()->Close();
    // Has to come after Close, since Comm() gives null once the protocol is dropped. The next
    // Connect then builds a new one.
    SetProtocol(nullptr);
    return S_OK;
}

HRESULT QntDevice::BeginEnum() {
    // The directory is read from the receiver only when a reload is pending; otherwise control
    // goes straight to the base class.
    if (NeedsReload()) {
        ClearNeedsReload();
        if (HRESULT hr = Connect(); FAILED(hr))
            return hr;
        DeviceFileEntry* list = nullptr;
        if (!Comm()->GetDirectory(&list))
            return E_FAIL;
        if (HRESULT hr = SetDirectoryList(list); FAILED(hr))
            return hr;
    }
    return OldDevices::BeginEnum();
}

HRESULT QntDevice::WriteProtect() {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    return Comm()->SetProtection(true) ? S_OK : E_FAIL;
}

HRESULT QntDevice::WriteEnable() {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    return Comm()->SetProtection(false) ? S_OK : E_FAIL;
}

HRESULT QntDevice::DeleteChildren(ISystemInfo** children, int32_t count) {
    if (!children || count < 0)
        return E_INVALIDARG;
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    HRESULT result = S_OK;
    for (int32_t i = 0; i < count; ++i) {
        com::Bstr name;
        // The order matters: null is ruled out before the name is read, and a child leaves the
        // model only after the receiver has deleted its file. A failure does not stop the loop: if
        // the second of three fails, the first and third are still removed and the result is
        // E_FAIL.
        if (!children[i] || FAILED(children[i]->GetName(name.Out())) || !Comm()->Delete(name.Utf8().c_str()))
            result = E_FAIL;
        else
            RemoveChild(children[i]);
    }
    Refresh();
    return result;
}

HRESULT QntDevice::DeleteAll() {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    const HRESULT hr = Comm()->FormatCard() ? S_OK : E_FAIL;
    Refresh();
    return hr;
}

HRESULT QntDevice::ShowStatus() {
    if (HRESULT hr = Connect(); FAILED(hr))
        return hr;
    return RunUtility(kQntStatus);
}

HRESULT QntDevice::RunUtility(int32_t operation) {
    if (!Prompt())
        return E_FAIL;
    QNTCardUtilDlg dialog(Prompt(), Comm(), operation);
    return dialog.Run() == 1 ? S_OK : E_FAIL;
}

QNTVXDevice::~QNTVXDevice() { SetProtocol(nullptr); }

HRESULT QNTVXDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, 2501, 4817, 2502);
}

HRESULT QNTVXDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = 0x83FBF;
    return S_OK;
}

HRESULT QNTVXDevice::Connect() {
    if (!Protocol()) {
        auto comm = std::make_unique<QNT1Comm>(&Serial());
        comm->SetPrompt(Prompt());
        SetProtocol(std::move(comm));
    }
    // Clears a cancel left by an earlier operation, because after a failed Open the flag decides
    // between E_ABORT and E_FAIL.
    ClearCancel();
    return Comm()->Open() ? S_OK : CancelSet() ? E_ABORT : E_FAIL;
}

QNT2Device::~QNT2Device() { SetProtocol(nullptr); }

HRESULT QNT2Device::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    return InitModel(owner, parentPath, 4122, 4819, 4124);
}

HRESULT QNT2Device::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = 0x82A3F;
    return S_OK;
}

HRESULT QNT2Device::Connect() {
    if (!Protocol()) {
        auto comm = std::make_unique<QNT2Comm>(&Serial());
        comm->SetPrompt(Prompt());
        SetProtocol(std::move(comm));
    }
    ClearCancel();
    // A port that is already there is reused; one that cannot be opened ends the call before Open
    // is tried.
    if (!Comm()->Port() && !Comm()->OpenPort())
        return E_FAIL;
    return Comm()->Open() ? S_OK : CancelSet() ? E_ABORT : E_FAIL;
}

}  // namespace nerabell

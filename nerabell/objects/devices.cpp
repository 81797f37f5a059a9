/*
 * Gives the serial-cable models their common behaviour: a directory of file objects, a protocol
 * object and the port settings. InitModel resets a model to its defaults, after which a prompt and
 * a protocol can be set. A listing arrives as a linked list in SetDirectoryList, which reuses or
 * creates file objects and then swaps them in as the children. Those files later reach back to the
 * model for its prompt, connection and protocol. Models are not deleted through their reference
 * count; Terminate releases what they hold.
 */
#include "nerabell/objects/devices.h"

#include <vector>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/commbase.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/icons.h"
#include "nerabell/objects/texts.h"

namespace nerabell {

// A null item, a failed GetName and a null name all give an empty string, so callers cannot tell
// them apart.
std::string ItemName(ISystemInfo* item) {
    com::Bstr name;
    if (!item || FAILED(item->GetName(name.Out())) || !name.Get())
        return {};
    return name.Utf8();
}

namespace {

// Set while an OldDevices::Copy runs: a nested Copy on any model fails.
std::atomic<bool> g_copyGuard{false};

// Only a null text fails here; a text that is present but empty is passed on.
HRESULT CopyOutDevices(const com::Bstr& text, BSTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!text.Get())
        return E_FAIL;
    *out = com::AllocBstr(text.View());
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Only sets a flag: the button's answer does not interrupt a transfer by itself, and CopyToEx
// checks the flag before a second try.
HRESULT Devices::Respond(int32_t id) {
    if (id == prompt::kRespondCancel)
        SetCancel();
    return S_OK;
}

// The qualified name fixes which Terminate runs, as parts of a derived model are already gone by
// now.
OldDevices::~OldDevices() { OldDevices::Terminate(); }

// Brings the model back to a fresh state, so it can be called again. The prompt is dropped too,
// which means Advise has to come after it. With the parent path "\Devices" and the name "M1", the
// path becomes "\Devices\M1", cut at kMaxModelPath.
HRESULT OldDevices::InitModel(os::HWND owner, LPCOLESTR parentPath, int32_t nameId, int32_t iconId,
                              int32_t filterId) {
    refs_ = 0;
    owner_ = owner;
    children_.Clear();
    protocol_.reset();
    serial_ = SerialSettings{};
    name_.Reset(LoadBstr(static_cast<uint32_t>(nameId)));
    std::u16string path(com::WideView(parentPath));
    path += u'\\';
    path += name_.View();
    if (path.size() > kMaxModelPath)
        path.resize(kMaxModelPath);
    path_ = com::Bstr::Copy(path);
    port_ = 1;
    settingsWord_ = kDefaultSettingsWord;
    // Fills the serial fields from the default word, so that both describe the same settings.
    // Decoding leaves the port alone, which is why it is set separately.
    DecodeSettingsWord(settingsWord_, &serial_);
    serial_.port = 1;
    needsReload_ = true;
    iconId_ = iconId;
    filterId_ = filterId;
    prompt_.Reset();
    return S_OK;
}

HRESULT OldDevices::Terminate() {
    refs_ = 100;  // the releases below can never end the model
    children_.Clear();  // every child released, every cursor gone
    name_.Reset();
    path_.Reset();
    prompt_.Reset();
    // The result is that of Disconnect, which in this class is E_FAIL; the clean-up above is done
    // either way.
    return Disconnect();
}

HRESULT OldDevices::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // IUnknown is answered from the IDeviceInfo side and ISystemInfo from the directory side, so
    // the casts must keep to these pairs for the pointers to stay consistent.
    if (riid == IID_IUnknown || riid == IID_IDeviceInfo)
        *object = static_cast<IDeviceInfo*>(this);
    else if (riid == IID_IPromptAdvise)
        *object = static_cast<IPromptAdvise*>(this);
    else if (riid == IID_IDirectoryInfo || riid == IID_IDirectoryInfoEx || riid == IID_ISystemInfo)
        *object = static_cast<IDirectoryInfoEx*>(this);
    else if (riid == IID_IResponse)
        *object = static_cast<IResponse*>(this);
    else if (riid == IID_IConnectError)
        *object = static_cast<IConnectError*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG OldDevices::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG OldDevices::Release() {
    // Models are static: the count only says who still uses one.
    return static_cast<ULONG>(--refs_);
}

HRESULT OldDevices::Advise(IPrompt* prompt) {
    prompt_ = com::Ptr<IPrompt>::Share(prompt);
    return S_OK;
}

HRESULT OldDevices::GetName(BSTR* name) { return CopyOutDevices(name_, name); }
HRESULT OldDevices::GetPath(BSTR* path) { return CopyOutDevices(path_, path); }

HRESULT OldDevices::GetIcon(BSTR* icon) {
    if (!icon)
        return E_INVALIDARG;
    *icon = nullptr;
    const std::string name = IconName(iconId_);
    if (name.empty())
        return E_FAIL;
    *icon = com::AllocBstrUtf8(name);
    return S_OK;
}

HRESULT OldDevices::GetAttributes(int32_t* attributes) {
    if (!attributes)
        return E_INVALIDARG;
    *attributes = 0;
    return S_OK;
}

HRESULT OldDevices::SetName(LPCOLESTR name) {
    // path_ keeps the old name, and files created later still build their paths from it.
    name_ = com::Bstr::Copy(com::WideView(name));
    return S_OK;
}

HRESULT OldDevices::CreateDirectory(LPCOLESTR, IDirectoryInfo** created) {
    if (created)
        *created = nullptr;
    return E_NOTIMPL;
}

HRESULT OldDevices::FindChild(LPCOLESTR name, ISystemInfo** child) {
    // Unlike the root's FindChild, this one needs a place for the result. The caller owns the
    // reference that Detach hands over.
    if (!name || !child)
        return E_INVALIDARG;
    *child = FindByName(*DirectoryFace(), name).Detach();
    return *child ? S_OK : E_FAIL;
}

HRESULT OldDevices::AddChild(ISystemInfo* child) {
    children_.Add(child);
    return S_OK;
}

HRESULT OldDevices::RemoveChild(ISystemInfo* child) {
    if (!child)
        return E_INVALIDARG;
    children_.Remove(child);
    return S_OK;
}

HRESULT OldDevices::Copy(ISystemInfo* source) {
    // exchange tests and sets the guard in one step, so of two threads only one gets in. The guard
    // is shared by all models, not kept for each.
    if (g_copyGuard.exchange(true))
        return E_FAIL;
    HRESULT hr = CopyEx(source, nullptr);
    g_copyGuard = false;
    return hr;
}

// Copy and CopyEx call each other, so a model has to override one. With both bodies as here, Copy
// calls CopyEx, which calls Copy again; that finds the guard set and returns E_FAIL, ending the
// circle.
HRESULT OldDevices::CopyEx(ISystemInfo* source, IProgress*) { return Copy(source); }

HRESULT OldDevices::BeginEnum() {
    children_.BeginEnum();
    return S_OK;
}

HRESULT OldDevices::Next(ISystemInfo** child) { return children_.Next(child); }

HRESULT OldDevices::EndEnum() { return children_.EndEnum() ? S_OK : E_FAIL; }

HRESULT OldDevices::DeleteChildren(ISystemInfo**, int32_t) { return E_FAIL; }

HRESULT OldDevices::DeleteAll() { return DeleteEveryChild(*DirectoryFace()); }

HRESULT OldDevices::Refresh() {
    // Only marks the listing as stale; nothing is read from the instrument in this call.
    needsReload_ = true;
    return S_OK;
}

HRESULT OldDevices::GetFileFilter(BSTR* filter) {
    if (!filter)
        return E_INVALIDARG;
    *filter = LoadBstr(static_cast<uint32_t>(filterId_));
    return S_OK;
}

// Defaults for operations a model does not offer; a model that supports one overrides it.
HRESULT OldDevices::WriteProtect() { return E_FAIL; }
HRESULT OldDevices::WriteEnable() { return E_FAIL; }
HRESULT OldDevices::Connect() { return E_FAIL; }
HRESULT OldDevices::Disconnect() { return E_FAIL; }
HRESULT OldDevices::ShowStatus() { return E_FAIL; }
HRESULT OldDevices::Defragment() { return E_NOTIMPL; }

HRESULT OldDevices::GetConnectError(BSTR* text) {
    if (!text)
        return E_INVALIDARG;
    *text = com::AllocBstrUtf8(connectError_);
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT OldDevices::GetCommSettings(int32_t* settings) {
    if (!settings)
        return E_INVALIDARG;
    *settings = static_cast<int32_t>(settingsWord_);
    return S_OK;
}

HRESULT OldDevices::SetCommSettings(int32_t settings) {
    const uint32_t word = static_cast<uint32_t>(settings);
    // Starting from the present settings keeps the port, which the word does not carry. The word
    // and the decoded fields are stored together after the check, so a refused word changes
    // neither.
    SerialSettings decoded = serial_;
    if (!DecodeSettingsWord(word, &decoded))
        return E_FAIL;
    serial_ = decoded;
    settingsWord_ = word;
    return S_OK;
}

HRESULT OldDevices::GetPort(int32_t* port) {
    if (!port)
        return E_INVALIDARG;
    *port = port_;
    return S_OK;
}

HRESULT OldDevices::SetPort(int32_t port) {
    port_ = port;
    // The serial settings hold one byte, so both port values agree from 0 to 255.
    serial_.port = static_cast<uint8_t>(port & 0xFF);
    return S_OK;
}

void OldDevices::SetProtocol(std::unique_ptr<CommBase> protocol) {
    // Destroys the previous protocol object, so pointers got earlier from Protocol() end here.
    protocol_ = std::move(protocol);
    freshLink_ = false;
}

// Takes over the list and deletes each entry, also when creating an object fails; the last failure
// is returned while the other files are still listed. A null list leaves the model without
// children.
HRESULT OldDevices::SetDirectoryList(DeviceFileEntry* list) {
    NodeList fresh;
    HRESULT result = S_OK;
    for (DeviceFileEntry* entry = list; entry;) {
        DeviceFileEntry* next = entry->next;
        if (!(entry->attributes & kAttrVolumeLabel)) {
            com::Bstr name = com::Bstr::Copy(com::Utf8ToWide(entry->name));
            ISystemInfo* found = nullptr;
            // Searches the previous listing, because children_ is not replaced until the loop
            // ends.
            if (SUCCEEDED(FindChild(name.Get(), &found))) {
                // A file listed again keeps its object, with this listing's figures.
                if (auto* file = dynamic_cast<DevicesObject*>(found))
                    file->Update(*entry);
                // FindChild already gave a reference, so Adopt takes it without counting another.
                // Adding at the front turns entries A, B, C into C, B, A.
                fresh.push_front(com::Ptr<ISystemInfo>::Adopt(found));
            } else if (HRESULT hr = CreateFileObject(*entry, &fresh); FAILED(hr)) {
                result = hr;
            }
        }
        delete entry;
        entry = next;
    }
    // Files missing from the new listing drop out here; an object someone still holds lives until
    // its last Release.
    children_.Replace(std::vector<com::Ptr<ISystemInfo>>(std::make_move_iterator(fresh.begin()),
                                                         std::make_move_iterator(fresh.end())));
    return result;
}

HRESULT OldDevices::CreateFileObject(const DeviceFileEntry& entry, NodeList* list) {
    auto* file = new DevicesObject();
    HRESULT hr = file->Initialize(&entry, path_.Get(), this);
    // No reference exists yet, so plain delete is right here and Release would take the count to
    // -1.
    if (FAILED(hr)) {
        delete file;
        return hr;
    }
    com::Ptr<ISystemInfo> face;
    // QueryInterface raises the count from 0 to 1, and moving the pointer gives that single
    // reference to the list.
    if (SUCCEEDED(file->QueryInterface(IID_ISystemInfo, face.OutVoid())))
        list->push_front(std::move(face));
    else
        delete file;
    return hr;
}

}  // namespace nerabell

/*
 * Presents the device models as the children of one root directory. Initialize names the root,
 * starts each model with the root's path and lists those that succeed; callers then find or
 * enumerate them through the child list. The models are borrowed, not owned: the root holds a
 * reference on each listed one and terminates them all when it is destroyed. The object itself
 * lives by its reference count, which Initialize sets to zero, so a caller takes its reference
 * afterwards.
 */
#include "nerabell/objects/deviceroot.h"

#include "nerabell/objects/modeltable.h"
#include "nerabell/objects/texts.h"

namespace nerabell {

namespace {

constexpr uint32_t kDevicesName = 4717;

HRESULT CopyOutRoot(const com::Bstr& text, BSTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = com::AllocBstr(text.View());
    return S_OK;
}

}  // namespace

// The span only points at the models' table, which must outlive the root because the destructor
// walks it again.
DeviceDirectoryObject::DeviceDirectoryObject(std::span<Devices* const> models) : models_(models) {}

DeviceDirectoryObject::~DeviceDirectoryObject() {
    refs_ = 100;  // releases during tear-down can never end it again
    children_.Clear();
    // Runs for every model, including those whose Initialize failed and that were not listed.
    for (Devices* model : models_)
        model->Terminate();
}

HRESULT DeviceDirectoryObject::Initialize(os::HWND owner, IDirectoryInfo* extra, IPrompt* prompt) {
    owner_ = owner;
    refs_ = 0;
    children_.Clear();
    prompt_ = com::Ptr<IPrompt>::Share(prompt);
    name_.Reset(LoadBstr(kDevicesName));
    // A root named "Devices" gets the path "\Devices", which each model receives as its parent
    // path.
    path_ = com::Bstr::Copy(u"\\" + std::u16string(name_.View()));
    for (Devices* model : models_) {
        if (FAILED(model->Initialize(owner, path_.Get())))
            continue;
        // Has to follow the model's Initialize: OldDevices::InitModel sets the count to zero and
        // would wipe out an earlier reference.
        model->DeviceFace()->AddRef();  // held until the model's Terminate
        com::Ptr<ISystemInfo> face;
        if (SUCCEEDED(model->DeviceFace()->QueryInterface(IID_ISystemInfo, face.OutVoid())))
            children_.Add(face.Get());
    }
    if (extra)
        return AddChild(extra);
    return S_OK;
}

HRESULT DeviceDirectoryObject::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // IUnknown is answered from the IDirectoryInfo side, so callers comparing identities see one
    // pointer although both bases are interfaces.
    if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IDirectoryInfo)
        *object = static_cast<IDirectoryInfo*>(this);
    else if (riid == IID_IPromptAdvise)
        *object = static_cast<IPromptAdvise*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG DeviceDirectoryObject::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG DeviceDirectoryObject::Release() {
    const int32_t left = --refs_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT DeviceDirectoryObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = flags::kDeviceRoot;
    return S_OK;
}

HRESULT DeviceDirectoryObject::GetName(BSTR* name) { return CopyOutRoot(name_, name); }
HRESULT DeviceDirectoryObject::GetPath(BSTR* path) { return CopyOutRoot(path_, path); }

HRESULT DeviceDirectoryObject::GetIcon(BSTR* icon) {
    if (icon)
        *icon = nullptr;
    return E_NOTIMPL;
}

HRESULT DeviceDirectoryObject::GetAttributes(int32_t* attributes) {
    if (!attributes)
        return E_INVALIDARG;
    *attributes = 2;
    return S_OK;
}

HRESULT DeviceDirectoryObject::SetName(LPCOLESTR name) {
    // Only the name changes; path_ and the paths models built from it stay.
    name_ = com::Bstr::Copy(com::WideView(name));
    return S_OK;
}

HRESULT DeviceDirectoryObject::CreateDirectory(LPCOLESTR, IDirectoryInfo** created) {
    if (created)
        *created = nullptr;
    return E_NOTIMPL;
}

HRESULT DeviceDirectoryObject::FindChild(LPCOLESTR name, ISystemInfo** child) {
    if (!name)
        return E_INVALIDARG;
    if (child)
        *child = nullptr;
    // With a null child this is a plain test for existence; otherwise Detach hands the found
    // reference to the caller.
    com::Ptr<ISystemInfo> found = FindByName(*this, name);
    if (!found)
        return E_FAIL;
    if (child)
        *child = found.Detach();
    return S_OK;
}

HRESULT DeviceDirectoryObject::AddChild(ISystemInfo* child) {
    children_.Add(child);
    return S_OK;
}

HRESULT DeviceDirectoryObject::RemoveChild(ISystemInfo* child) {
    if (!child)
        return E_INVALIDARG;
    children_.Remove(child);
    return S_OK;
}

// The source object itself becomes a child; no data is transferred.
HRESULT DeviceDirectoryObject::Copy(ISystemInfo* source) { return AddChild(source); }

HRESULT DeviceDirectoryObject::BeginEnum() {
    children_.BeginEnum();
    return S_OK;
}

HRESULT DeviceDirectoryObject::Next(ISystemInfo** child) { return children_.Next(child); }

HRESULT DeviceDirectoryObject::EndEnum() {
    children_.EndEnum();
    return S_OK;
}

HRESULT DeviceDirectoryObject::DeleteChildren(ISystemInfo** children, int32_t count) {
    if (!children)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    // A failure does not stop the loop: for {a, null, b} both a and b are removed and the null's
    // E_INVALIDARG is returned.
    for (int32_t i = 0; i < count; ++i)
        if (HRESULT hr = RemoveChild(children[i]); FAILED(hr))
            result = hr;
    return result;
}

HRESULT DeviceDirectoryObject::DeleteAll() { return DeleteEveryChild(*this); }

HRESULT DeviceDirectoryObject::Refresh() { return E_FAIL; }

HRESULT DeviceDirectoryObject::Advise(IPrompt* prompt) {
    prompt_ = com::Ptr<IPrompt>::Share(prompt);
    return S_OK;
}

}  // namespace nerabell

/*
 * Implements the COM side of a model's single file: reference counting, interface lookup, and
 * name, path and icon handed out as strings, while both ways of copying lead through CopyToEx to
 * the derived class's Download.
 */
#include "nerabell/vmx/pseudofile.h"

#include "nerabell/objects/icons.h"
#include "nerabell/objects/texts.h"

namespace nerabell {

PseudoFile::PseudoFile(uint32_t nameId, int32_t iconId, const com::Bstr& devicePath, bool extended)
    : iconId_(iconId), extended_(extended) {
    name_.Reset(LoadBstr(nameId));
    std::u16string path(devicePath.View());
    path += u'\\';
    path += name_.View();
    path_ = com::Bstr::Copy(path);
}

HRESULT PseudoFile::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // IFileInfoEx is admitted only for an extended file; the other three always are, and all get
    // the same pointer.
    if (riid != IID_IUnknown && riid != IID_ISystemInfo && riid != IID_IFileInfo &&
        !(extended_ && riid == IID_IFileInfoEx))
        return E_NOINTERFACE;
    *object = static_cast<IFileInfoEx*>(this);
    AddRef();
    return S_OK;
}

ULONG PseudoFile::Release() {
    // The count goes into a local because refs_ is gone once the object has deleted itself.
    // Counting starts at 0, so the first AddRef or QueryInterface takes the first reference.
    const int32_t left = --refs_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT PseudoFile::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = flags::kRenamable;
    return S_OK;
}

HRESULT PseudoFile::GetIcon(BSTR* icon) {
    if (!icon)
        return E_INVALIDARG;
    const std::string name = IconName(iconId_);
    *icon = name.empty() ? nullptr : com::AllocBstrUtf8(name);
    // Fails both for an icon without a name and for a failed allocation.
    return *icon ? S_OK : E_FAIL;
}

HRESULT PseudoFile::SetName(LPCOLESTR name) {
    name_ = com::Bstr::Copy(com::WideView(name));
    return S_OK;
}

HRESULT PseudoFile::CopyToEx(LPCOLESTR path, IProgress* progress) {
    return path ? Download(com::WideToUtf8(com::WideView(path)), progress) : E_INVALIDARG;
}

HRESULT PseudoFile::Out(const com::Bstr& text, BSTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = com::AllocBstr(text.View());
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace nerabell

/*
 * Answers read-only questions about one file on an instrument and downloads that file to the PC.
 * The base object keeps the shown name, path and figures; the derived one adds the listing entry
 * and the model that owns the file. A copy runs from CopyTo to CopyToEx, which connects the model,
 * hands its protocol object a temporary path inside the entry and commits the result after a full
 * receive. Progress returns from the protocol through OnProgress to the model's prompt. Initialize
 * must come before the first reference is taken, because it sets the count to zero.
 */
#include "nerabell/objects/devicefile.h"

#include <algorithm>
#include <iterator>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/commbase.h"
#include "nerabell/objects/devices.h"
#include "nerabell/objects/icons.h"
#include "platform/os/stagedfile.h"
#include "nerabell/objects/texts.h"

namespace nerabell {

namespace {

constexpr size_t kMaxFilePath = 259;

// An empty text counts as a failure here, so the caller gets E_FAIL and a null string instead of
// an empty name or path.
HRESULT CopyOut(const com::Bstr& text, BSTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (text.View().empty())
        return E_FAIL;
    *out = com::AllocBstr(text.View());
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT DeviceFileObject::Initialize(LPCOLESTR name, LPCOLESTR directoryPath, ULONG size, int32_t attributes,
                                     int32_t iconNumber, int32_t tag) {
    refs_ = 0;
    SetShownName(name, directoryPath);
    size_ = size;
    attributes_ = attributes;
    iconNumber_ = iconNumber;
    tag_ = tag;
    return S_OK;
}

// The cut touches the joined path alone; name_ keeps its full length. A 250-character directory,
// the backslash and a 12-character name make 263, so the path loses its last 4 characters.
void DeviceFileObject::SetShownName(LPCOLESTR name, LPCOLESTR directoryPath) {
    name_ = com::Bstr::Copy(com::WideView(name));
    std::u16string path(com::WideView(directoryPath));
    path += u'\\';
    path += com::WideView(name);
    if (path.size() > kMaxFilePath)
        path.resize(kMaxFilePath);
    path_ = com::Bstr::Copy(path);
}

HRESULT DeviceFileObject::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IFileInfo || riid == IID_IFileInfoEx) {
        *object = static_cast<IFileInfoEx*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG DeviceFileObject::AddRef() { return static_cast<ULONG>(++refs_); }

// From the zero left by Initialize, one AddRef and one Release delete the object, so it has to be
// created with new.
ULONG DeviceFileObject::Release() {
    const int32_t left = --refs_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT DeviceFileObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0;
    return S_OK;
}

HRESULT DeviceFileObject::GetName(BSTR* name) { return CopyOut(name_, name); }
HRESULT DeviceFileObject::GetPath(BSTR* path) { return CopyOut(path_, path); }

HRESULT DeviceFileObject::GetIcon(BSTR* icon) {
    if (!icon)
        return E_INVALIDARG;
    *icon = nullptr;
    // Only the low 16 bits choose the icon: 0x10003 adds 3 to the base.
    const std::string name = IconName(kFileIconBase + (iconNumber_ & 0xFFFF));
    if (name.empty())
        return E_FAIL;
    *icon = com::AllocBstrUtf8(name);
    return S_OK;
}

HRESULT DeviceFileObject::GetAttributes(int32_t* attributes) {
    if (!attributes)
        return E_INVALIDARG;
    *attributes = attributes_;
    return S_OK;
}

HRESULT DeviceFileObject::SetName(LPCOLESTR) { return E_FAIL; }

HRESULT DeviceFileObject::GetSize(ULONG* size) {
    if (!size)
        return E_INVALIDARG;
    *size = 0;
    // An unknown size is told by E_FAIL with 0 stored, so the marker value is not taken for a
    // length.
    if (size_ == kUnknownSize)
        return E_FAIL;
    *size = size_;
    return S_OK;
}

HRESULT DeviceFileObject::GetTypeName(BSTR* type) {
    if (!type)
        return E_INVALIDARG;
    const std::u16string_view name = name_.View();
    // The type is what follows the last dot: "LOG.TAR.GZ" gives "GZ", while "README" and "README."
    // both give an empty string with S_OK.
    const size_t dot = name.rfind(u'.');
    *type = com::AllocBstr(dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1));
    return S_OK;
}

HRESULT DeviceFileObject::GetModifiedTime(SYSTEMTIME*) { return E_NOTIMPL; }

HRESULT DeviceFileObject::CopyTo(LPCOLESTR path) { return CopyToEx(path, nullptr); }

HRESULT DevicesObject::Initialize(const DeviceFileEntry* entry, LPCOLESTR parentPath, OldDevices* owner) {
    if (!entry || !owner)
        return E_FAIL;
    owner_ = owner;
    // The entry is copied because SetDirectoryList deletes the list node soon after this call.
    // Clearing next keeps the copy from pointing into that list, and the forced zero makes the
    // name end inside its field.
    entry_ = *entry;
    entry_.next = nullptr;
    entry_.name[kMaxDevicePath - 1] = '\0';
    const com::Bstr name = com::Bstr::Copy(com::Utf8ToWide(entry_.name));
    return DeviceFileObject::Initialize(name.Get(), parentPath, entry_.size, entry_.attributes, entry_.iconNumber,
                                        entry_.tag);
}

void DevicesObject::Update(const DeviceFileEntry& entry) {
    entry_ = entry;
    entry_.next = nullptr;
    entry_.name[kMaxDevicePath - 1] = '\0';
    std::fill(std::begin(entry_.localPath), std::end(entry_.localPath), '\0');
    // Only the size and attributes pass on to the base; its name, path and icon number stay as
    // first made.
    SetFigures(entry.size, entry.attributes);
}

HRESULT DevicesObject::CopyTo(LPCOLESTR path) { return CopyToEx(path, nullptr); }

// Repeated percentages are dropped: 0, 0, 1 leads to two SetProgress calls. The first 0 gets
// through because CopyToEx sets lastPercent_ to -1.
void DevicesObject::OnProgress(int32_t percent) {
    if (IPrompt* prompt = owner_->Prompt(); prompt && percent != lastPercent_)
        prompt->SetProgress(percent);
    lastPercent_ = percent;
}

HRESULT DevicesObject::CopyToEx(LPCOLESTR path, IProgress* progress) {
    if (!path)
        return E_INVALIDARG;
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(owner_->Prompt());
    if (prompt)
        prompt->PushPlace();
    owner_->Connect();
    // Asked for after Connect, since SetProtocol destroys the previous object and an earlier
    // pointer could dangle.
    CommBase* protocol = owner_->Protocol();
    bool done = false;
    // Without a prompt or a protocol nothing is downloaded and the result is E_FAIL.
    if (prompt && protocol) {
        prompt->AddProgress(100);
        lastPercent_ = -1;
        const com::Bstr cancel(LoadBstr(4217));
        prompt->AddButton(cancel.Get(), owner_->ResponseFace(), prompt::kRespondCancel);
        protocol->SetProgressCallback([this](int32_t percent) { OnProgress(percent); });
        os::StagedFile staged(com::WideToUtf8(path));
        if (!staged.Ready()) {
            protocol->StoreError(("Cannot create " + com::WideToUtf8(path) + ": " + staged.Error()).c_str());
        } else if (!SetEntryText(entry_.localPath, staged.TempPath().c_str())) {
            protocol->StoreError(("The path is too long: " + com::WideToUtf8(path)).c_str());
        } else {
            // Drops a cancel left from an earlier copy, which would otherwise also block the
            // second ReceiveFile below.
            ClearCancel();
            done = protocol->ReceiveFile(&entry_, progress) != 0;
            // Only a protocol that cannot report to the sink is asked again.
            if (!done && progress && protocol->ErrorId() == kErrNoProgressSink && !CancelSet())
                done = protocol->ReceiveFile(&entry_) != 0;
            // A failed Commit turns a complete receive into a failure, so S_OK means that the file
            // stands under its final name.
            if (done && !staged.Commit()) {
                protocol->StoreError(("Cannot replace " + com::WideToUtf8(path) + ": " + staged.Error()).c_str());
                done = false;
            }
        }
        // The callback captures this file object, which may be released after the copy while the
        // protocol lives on.
        protocol->SetProgressCallback({});
    }
    if (prompt)
        prompt->PopPlace();
    return done ? S_OK : E_FAIL;
}

}  // namespace nerabell

/*
 * Presents two card readers as devices whose cards can be listed, copied, renamed and deleted
 * through COM-style interfaces. DWQ1Device shows the card as one object and runs a dialog for its
 * transfers. DWQ2Device decides in Connect: if a DOS card manager starts with status 0, manager_
 * is set and the work goes through it, with VanDrelObject and VanDrelDirectory as children;
 * otherwise manager_ stays null and DWQ2Object and the dialogs do the work. The manager acts on
 * the card's current directory, so copying, listing, renaming and deleting select it first. The
 * cancel flag and selected-file list are shared with the library.
 */
#include "nerabell/dwq/cardmodels.h"

#include "nerabell/core/selectedfiles.h"
#include "nerabell/dwq/cardblockdevice.h"
#include "nerabell/dwq/carddialogs.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/icons.h"
#include "nerabell/objects/texts.h"
#include "platform/com/bstr.h"

namespace dwq {

using nerabell::DeviceFileEntry;

namespace {

constexpr int32_t kDwq1Name = 109, kDwq1Icon = 4814, kDwq1Filter = 111;
constexpr int32_t kDwq2Name = 112, kDwq2Icon = 4815, kDwq2Filter = 114;
constexpr uint32_t kDwq1FileName = 5003;

// Gives the source's path as UTF-8 and reports through `hr`, which the caller must test, since an
// empty string alone does not mark a failure. A null source gives E_INVALIDARG. The BSTR from
// GetPath belongs to this function and is freed once converted.
std::string PathOf(ISystemInfo* source, HRESULT* hr) {
    BSTR path = nullptr;
    *hr = source ? source->GetPath(&path) : E_INVALIDARG;
    if (FAILED(*hr))
        return {};
    const std::string text = com::WideToUtf8(path);
    SysFreeString(path);
    return text;
}

// Runs a dialog over the selected-file list holding `paths`.
template <class Dialog>
int32_t RunWithFiles(const std::vector<std::string>& paths, Dialog& dialog) {
    // The list belongs to the library and not to the dialog, so paths left by an earlier run would
    // be taken along if it were not emptied first. It is emptied again after the run for the same
    // reason.
    nerabell::ClearSelectedFiles();
    for (const auto& p : paths)
        nerabell::AddSelectedFile(p.c_str());
    // A cancel left over from an earlier operation would otherwise count against this one.
    nerabell::ClearCancel();
    const int32_t result = dialog.Run();
    nerabell::ClearSelectedFiles();
    return result;
}

}  // namespace

// ---- DWQ1 ----

HRESULT DWQ1Device::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    // Makes BeginEnum create the card's object again after a new initialisation.
    listed_ = false;
    return InitModel(owner, parentPath, kDwq1Name, kDwq1Icon, kDwq1Filter);
}

HRESULT DWQ1Device::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0x1970;
    return S_OK;
}

HRESULT DWQ1Device::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = 0x83F9E;
    return S_OK;
}

// The card is shown as a single object, made on the first enumeration. listed_ is set only after
// the child was added, so a failed Initialize is tried again next time.
HRESULT DWQ1Device::BeginEnum() {
    if (!listed_) {
        auto* file = new DWQ1Object();
        if (FAILED(file->Initialize(this, Path().Get()))) {
            delete file;
            return E_FAIL;
        }
        com::Ptr<ISystemInfo> face;
        file->QueryInterface(IID_ISystemInfo, face.OutVoid());
        AddChild(face.Get());
        listed_ = true;
    }
    return OldDevices::BeginEnum();
}

HRESULT DWQ1Device::CopyEx(ISystemInfo* source, IProgress*) {
    HRESULT hr = S_OK;
    const std::string path = PathOf(source, &hr);
    if (FAILED(hr))
        return hr;
    DWQSendingDlg dialog(&Serial(), Prompt());
    // A cancel also becomes E_FAIL here, so the caller cannot tell it from a failure; the dialog
    // has already shown a real one.
    return RunWithFiles({path}, dialog) == kDialogDone ? S_OK : E_FAIL;
}

HRESULT DWQ1Device::RunUtility(int32_t operation) {
    nerabell::ClearCancel();
    DWQUtilDlg dialog(Prompt(), &Serial(), operation);
    return dialog.Run() == kDialogDone ? S_OK : E_FAIL;
}

HRESULT DWQ1Device::WriteProtect() { return RunUtility(kOpWriteProtect); }
HRESULT DWQ1Device::WriteEnable() { return RunUtility(kOpWriteEnable); }
HRESULT DWQ1Device::ShowStatus() { return RunUtility(kOpStatus); }

// Tests the reader instead of holding it. The dialog is made only for OpenCard and its protocol
// context and is not run, hence operation 0. Success means that the card's format could be read;
// the value itself is not used. The probe is a local, so no connection is kept and Disconnect has
// nothing to undo.
HRESULT DWQ1Device::Connect() {
    nerabell::ClearCancel();
    DWQUtilDlg probe(Prompt(), &Serial(), 0);
    int16_t format = 0;
    if (probe.OpenCard() && probe.Card() && CardGetFormat(probe.Card(), &format) == 0)
        return S_OK;
    return nerabell::CancelSet() ? E_ABORT : E_FAIL;
}

HRESULT DWQ1Device::Disconnect() { return S_OK; }

HRESULT DWQ1Object::Initialize(DWQ1Device* owner, LPCOLESTR parentPath) {
    owner_ = owner;
    // Kept because SetShownName needs the parent path again when the name changes.
    parentPath_ = std::u16string(com::WideView(parentPath));
    const com::Bstr name(nerabell::LoadBstr(kDwq1FileName));
    // The icon goes in as an offset from 4800: 4814 - 4800 = 14. The size is given as unknown
    // because nothing has been read from the card at this point.
    return DeviceFileObject::Initialize(name.Get(), parentPath, nerabell::kUnknownSize, 0, kDwq1Icon - 4800, 0);
}

HRESULT DWQ1Object::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 2;
    return S_OK;
}

HRESULT DWQ1Object::SetName(LPCOLESTR name) {
    if (!name)
        return E_INVALIDARG;
    // Only the shown name changes: the card has no name for its area.
    SetShownName(name, parentPath_.c_str());
    return S_OK;
}

HRESULT DWQ1Object::CopyToEx(LPCOLESTR path, IProgress* progress) {
    if (!path)
        return E_INVALIDARG;
    nerabell::ClearCancel();
    // The whole sequential area is read, so the size is passed as 0 and no card file name is
    // given.
    DWQRecvDlg dialog(owner_->Prompt(), &owner_->Serial(), com::WideToUtf8(path), 0, kKindDwq, true, progress);
    return dialog.Run() == kDialogDone ? S_OK : E_FAIL;
}

// ---- DWQ2 ----

HRESULT DWQ2Device::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    connected_ = false;
    // manager_ only points to the object that the protocol holder owns, so it is cleared before
    // SetProtocol lets that object go. Disconnect keeps the same order.
    manager_ = nullptr;
    SetProtocol(nullptr);
    return InitModel(owner, parentPath, kDwq2Name, kDwq2Icon, kDwq2Filter);
}

// Adds two interfaces to those of the base. The timing face is a member of the device, so the
// reference is counted on the device that contains it.
HRESULT DWQ2Device::QueryInterface(REFIID riid, void** object) {
    if (object && riid == IID_IIdle) {
        *object = static_cast<IIdle*>(this);
        AddRef();
        return S_OK;
    }
    if (object && riid == IID_IDeviceInfoEx) {
        *object = static_cast<IDeviceInfoEx*>(&timing_);
        AddRef();
        return S_OK;
    }
    return OldDevices::QueryInterface(riid, object);
}

HRESULT DWQ2Device::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0x1B78;
    return S_OK;
}

HRESULT DWQ2Device::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = 0x83FFF;
    return S_OK;
}

// Opens the port and settles how the card is used. With status 0 the manager is kept for DOS
// access. The two open failures leave the device unconnected. Another status still counts as
// connected but leaves manager_ null, so later calls go through the dialogs and the reader's own
// file commands.
HRESULT DWQ2Device::Connect() {
    if (connected_)
        return S_OK;
    OldDevices::Refresh();
    nerabell::ClearCancel();
    // The manager gets the port settings and a callback that wraps an open port in the block
    // device for the card.
    auto manager = std::make_unique<doscard::DOSCardManager>(
        &Serial(), Prompt(), [](nerabell::port::PortHandle port, IPrompt* prompt) {
            return std::make_unique<CardBlockDevice>(port, prompt);
        });
    if (manager->Status() == nerabell::kErrOpenPort || manager->Status() == doscard::kStatusNotOpen)
        return E_FAIL;
    connected_ = true;
    // A manager with another status is destroyed on return, which closes its port so that the
    // dialogs can open it.
    if (manager->Status() == 0) {
        // Taken before the move, which leaves `manager` empty and makes the protocol holder the
        // owner.
        manager_ = manager.get();
        SetProtocol(std::move(manager));
    }
    return S_OK;
}

HRESULT DWQ2Device::Disconnect() {
    if (connected_) {
        manager_ = nullptr;
        SetProtocol(nullptr);  // writes the card cache back and closes the port
        connected_ = false;
    }
    return S_OK;
}

// Builds the child list only when a reload is pending; otherwise the existing children are
// enumerated. With a manager the root directory is listed; without one the list dialog fills
// `entries`, which are turned into the same kind of linked list, so both ways end in
// SetDirectoryList.
HRESULT DWQ2Device::BeginEnum() {
    if (NeedsReload()) {
        ClearNeedsReload();
        DeviceFileEntry* list = nullptr;
        if (manager_) {
            // The listing reads the card's status afresh: an earlier error does not stay in the way.
            if (!manager_->SetCurrentDirectory(nullptr) || !manager_->ListDirectory(&list))
                return E_FAIL;
        } else {
            std::vector<CardDirEntry> entries;
            nerabell::ClearCancel();
            DWQ2GetFileListDlg dialog(Prompt(), &Serial(), &entries);
            if (dialog.Run() != kDialogDone)
                return E_FAIL;
            // The tail of the list. It is null until the first item, which then becomes the head;
            // appending at the tail keeps the order in which the card listed the files.
            DeviceFileEntry* last = nullptr;
            for (const auto& e : entries) {
                auto* item = new DeviceFileEntry;
                const int32_t kind = KindOfLetter(e.kind);
                // The directory gives a kind letter, not an extension, so one is added to the
                // name. The kind also becomes the tag, which DWQ2Object::Initialize takes as kind_
                // and CopyToEx hands to the receive dialog.
                nerabell::SetEntryText(item->name, (e.name + KindExtension(kind)).c_str());
                item->size = e.size;
                item->tag = kind;
                item->iconNumber = kind;
                (last ? last->next : list) = item;
                last = item;
            }
        }
        if (HRESULT hr = SetDirectoryList(list); FAILED(hr))
            return hr;
    }
    return OldDevices::BeginEnum();
}

// Makes the object for one listing entry and puts it at the front of `list`. With a manager, a
// directory becomes a VanDrelDirectory and a file a VanDrelObject; without one, the entry becomes
// a DWQ2Object. If Initialize or QueryInterface fails, the new object is deleted and `list` stays
// as it was.
HRESULT DWQ2Device::CreateFileObject(const DeviceFileEntry& entry, nerabell::NodeList* list) {
    nerabell::DeviceFileObject* file = nullptr;
    HRESULT hr = E_FAIL;
    if (manager_ && (entry.attributes & nerabell::kAttrDirectory)) {
        auto* folder = new VanDrelDirectory();
        // A folder in the root has no parent part and no parent folders; Initialize adds its own
        // entry.
        hr = folder->Initialize(this, entry, Path().Get(), {}, {});
        com::Ptr<ISystemInfo> face;
        if (FAILED(hr) || FAILED(folder->QueryInterface(IID_ISystemInfo, face.OutVoid()))) {
            delete folder;
            return FAILED(hr) ? hr : E_FAIL;
        }
        list->push_front(std::move(face));
        return S_OK;
    }
    if (manager_) {
        auto* object = new VanDrelObject();
        hr = object->Initialize(this, entry, Path().Get());
        file = object;
    } else {
        auto* object = new DWQ2Object();
        hr = object->Initialize(this, entry, Path().Get());
        file = object;
    }
    com::Ptr<ISystemInfo> face;
    if (FAILED(hr) || FAILED(file->QueryInterface(IID_ISystemInfo, face.OutVoid()))) {
        delete file;
        return FAILED(hr) ? hr : E_FAIL;
    }
    list->push_front(std::move(face));
    return S_OK;
}

HRESULT DWQ2Device::CopyEx(ISystemInfo* source, IProgress*) {
    HRESULT hr = S_OK;
    const std::string path = PathOf(source, &hr);
    if (FAILED(hr))
        return hr;
    // The base's version is called by name because this class's own Refresh would also release the
    // manager's cached image.
    OldDevices::Refresh();
    if (manager_) {
        nerabell::LocalFileRecord record;
        nerabell::SetEntryText(record.path, path.c_str());
        nerabell::ClearCancel();
        // CopyFiles works in the card's current directory, and a file dropped on the device
        // belongs in the root.
        if (!manager_->SetCurrentDirectory(nullptr))
            return E_FAIL;
        return manager_->CopyFiles(&record) ? S_OK : E_FAIL;
    }
    DWQSendingDlg dialog(&Serial(), Prompt());
    return RunWithFiles({path}, dialog) == kDialogDone ? S_OK : E_FAIL;
}

// With a manager the children are deleted one by one: after a failure the rest are still tried,
// and the call ends in E_FAIL. Without one, the paths go to a single utility dialog through the
// selected-file list, and a child whose path cannot be had stops the call before the dialog
// starts.
HRESULT DWQ2Device::DeleteChildren(ISystemInfo** children, int32_t count) {
    if (!children || count < 0)
        return E_INVALIDARG;
    if (manager_) {
        bool ok = true;
        for (int32_t i = count - 1; i >= 0; --i) {
            // The root is selected anew for each child, so a deletion does not depend on where an
            // earlier call left the current directory.
            if (!manager_->SetCurrentDirectory(nullptr) || !manager_->Delete(nerabell::ItemName(children[i]))) {
                ok = false;
                continue;
            }
            // Reached only when the card deleted the file, so a child that could not be deleted
            // stays in the tree.
            RemoveChild(children[i]);
        }
        return ok ? S_OK : E_FAIL;
    }
    std::vector<std::string> paths;
    for (int32_t i = 0; i < count; ++i) {
        HRESULT hr = S_OK;
        paths.push_back(PathOf(children[i], &hr));
        if (FAILED(hr))
            return hr;
    }
    OldDevices::Refresh();
    DWQUtilDlg dialog(Prompt(), &Serial(), kOpDelete);
    return RunWithFiles(paths, dialog) == kDialogDone ? S_OK : E_FAIL;
}

// Formats the card instead of deleting file by file, through the manager when there is one and
// otherwise through the utility dialog.
HRESULT DWQ2Device::DeleteAll() {
    OldDevices::Refresh();
    if (manager_)
        return manager_->Format() ? S_OK : E_FAIL;
    return RunUtility(kOpFormat);
}

// The image's cache is released first, so that the next listing does not rest on blocks read
// before the refresh.
HRESULT DWQ2Device::Refresh() {
    if (manager_)
        manager_->Image()->ReleaseCache();
    return OldDevices::Refresh();
}

// `borrowed` is the port of a connected manager, as in ShowStatus; the dialog then works over it
// instead of opening the port a second time.
HRESULT DWQ2Device::RunUtility(int32_t operation, nerabell::port::PortHandle borrowed) {
    nerabell::ClearCancel();
    DWQUtilDlg dialog(Prompt(), &Serial(), operation, borrowed);
    return dialog.Run() == kDialogDone ? S_OK : E_FAIL;
}

HRESULT DWQ2Device::WriteProtect() {
    if (manager_)
        return manager_->SetWriteProtect(true) ? S_OK : E_FAIL;
    return RunUtility(kOpWriteProtect);
}

HRESULT DWQ2Device::WriteEnable() {
    if (manager_)
        return manager_->SetWriteProtect(false) ? S_OK : E_FAIL;
    return RunUtility(kOpWriteEnable);
}

HRESULT DWQ2Device::ShowStatus() {
    if (manager_) {
        // The connected reader's port is in use: the status runs over it,
        // after the card holds every change.
        manager_->Image()->FlushAll();
        return RunUtility(kOpStatus, manager_->Port());
    }
    return RunUtility(kOpStatus);
}

// S_FALSE when nothing was left to write back: the window then stops
// asking for idle time.
HRESULT DWQ2Device::OnIdle() {
    // Each call asks for one flush only, which spreads the writing over several idle periods.
    // Without a manager there is nothing to write, and the answer is S_FALSE.
    return manager_ && manager_->Image()->FlushOne() ? S_OK : S_FALSE;
}

HRESULT DWQ2Device::GetSendTiming(int32_t, double*, double*) { return E_NOTIMPL; }

// There are figures for 38400 baud only; another rate gives E_FAIL and leaves the outputs
// untouched. Either output pointer may be null.
HRESULT DWQ2Device::GetReceiveTiming(int32_t baud, double* rate, double* perFile) {
    if (baud != 38400)
        return E_FAIL;
    if (rate)
        *rate = 14415.0;
    if (perFile)
        *perFile = 2298.0;
    return S_OK;
}

HRESULT DWQ2Object::Initialize(DWQ2Device* owner, const DeviceFileEntry& entry, LPCOLESTR directoryPath) {
    owner_ = owner;
    name_ = entry.name;
    kind_ = entry.tag;
    const std::u16string name = com::Utf8ToWide(entry.name);
    return DeviceFileObject::Initialize(name.c_str(), directoryPath, entry.size, 0, kind_, kind_);
}

HRESULT DWQ2Object::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 2;
    return S_OK;
}

HRESULT DWQ2Object::SetName(LPCOLESTR name) {
    if (!name)
        return E_INVALIDARG;
    nerabell::ClearCancel();
    // Operation 0 is not run: the dialog only lends its port handling to RenameOnCard. That call
    // returns 0 for done, unlike Run(), where 0 is kDialogFailed and 1 is done.
    DWQUtilDlg dialog(owner_->Prompt(), &owner_->Serial(), 0);
    return dialog.RenameOnCard(name_, com::WideToUtf8(name)) == 0 ? S_OK : E_FAIL;
}

HRESULT DWQ2Object::CopyToEx(LPCOLESTR path, IProgress* progress) {
    if (!path)
        return E_INVALIDARG;
    nerabell::ClearCancel();
    ULONG size = 0;
    GetSize(&size);
    // The card file is this object's, whatever the copy is called on the PC.
    DWQRecvDlg dialog(owner_->Prompt(), &owner_->Serial(), com::WideToUtf8(path), size, kind_, false, progress, name_);
    return dialog.Run() == kDialogDone ? S_OK : E_FAIL;
}

// `folders` holds the directories from the root down to the one with this file, and is empty for a
// file in the root. MakeParentCurrent walks it before the manager touches the file.
HRESULT VanDrelObject::Initialize(DWQ2Device* owner, const DeviceFileEntry& entry, LPCOLESTR directoryPath,
                                  const FolderPath& folders) {
    owner_ = owner;
    folders_ = folders;
    entry_ = entry;
    // The entry is a copy of a list node, and VanDrelDirectory::SetDirectoryList deletes its
    // nodes, so the link must not be kept.
    entry_.next = nullptr;
    directoryPath_ = std::u16string(com::WideView(directoryPath));
    const std::u16string name = com::Utf8ToWide(entry.name);
    return DeviceFileObject::Initialize(name.c_str(), directoryPath, entry.size, entry.attributes, 0, entry.tag);
}

HRESULT VanDrelObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 2;
    return S_OK;
}

HRESULT VanDrelObject::SetName(LPCOLESTR name) {
    doscard::DOSCardManager* manager = owner_->Manager();
    if (!name || !manager)
        return E_FAIL;
    if (!MakeParentCurrent() || !manager->Rename(&entry_, com::WideToUtf8(name)))
        return E_FAIL;
    // The shown name is read from entry_, which Rename received by pointer, so it follows what the
    // manager left there and not simply the text that was asked for.
    const std::u16string shown = com::Utf8ToWide(entry_.name);
    SetShownName(shown.c_str(), directoryPath_.c_str());
    return S_OK;
}

HRESULT VanDrelObject::CopyToEx(LPCOLESTR path, IProgress* progress) {
    doscard::DOSCardManager* manager = owner_->Manager();
    if (!path)
        return E_INVALIDARG;
    if (!manager)
        return E_FAIL;
    // The PC path is set in a copy, so entry_ goes on describing just the card file.
    DeviceFileEntry record = entry_;
    nerabell::SetEntryText(record.localPath, com::WideToUtf8(path).c_str());
    nerabell::ClearCancel();
    if (!MakeParentCurrent())
        return E_FAIL;
    return manager->CopyToPC(&record, progress) ? S_OK : E_FAIL;
}

namespace {

// The card's current directory walks down from the root, one folder at a time.
bool MakeCurrentPath(doscard::DOSCardManager* manager, const FolderPath& folders) {
    if (!manager || !manager->SetCurrentDirectory(nullptr))
        return false;
    for (const auto& folder : folders)
        if (!manager->SetCurrentDirectory(&folder))
            return false;
    return true;
}

}  // namespace

bool VanDrelObject::MakeParentCurrent() { return MakeCurrentPath(owner_->Manager(), folders_); }

// ---- VanDrelDirectory ----

HRESULT VanDrelDirectory::Initialize(DWQ2Device* owner, const DeviceFileEntry& entry, LPCOLESTR pathPrefix,
                                     const std::u16string& parentPart, const FolderPath& parents) {
    owner_ = owner;
    deviceFace_.SetDevice(owner ? owner->DeviceFace() : nullptr);
    entry_ = entry;
    entry_.next = nullptr;
    folders_ = parents;
    // The list ends with this folder itself, so MakeCurrent lands inside it. The link was cleared
    // first, so the copy carries none either.
    folders_.push_back(entry_);
    pathPrefix_ = std::u16string(com::WideView(pathPrefix));
    // With the parent part \A and the name B this gives \A\B, and GetPath puts the prefix in
    // front. The two are held apart because subfolders receive them separately.
    pathPart_ = parentPart + u"\\" + com::Utf8ToWide(entry.name);
    // Nothing is read from the card here; the first BeginEnum lists the folder.
    needsReload_ = true;
    return S_OK;
}

VanDrelDirectory::~VanDrelDirectory() { children_.Clear(); }

bool VanDrelDirectory::MakeCurrent() { return MakeCurrentPath(owner_->Manager(), folders_); }

HRESULT VanDrelDirectory::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // The device face is a member of this folder, so the reference is counted on the folder, which
    // must live as long as the face is in use.
    if (riid == IID_IDeviceInfo) {
        *object = static_cast<IDeviceInfo*>(&deviceFace_);
        AddRef();
        return S_OK;
    }
    if (riid != IID_IUnknown && riid != IID_ISystemInfo && riid != IID_IDirectoryInfo && riid != IID_IDirectoryInfoEx)
        return E_NOINTERFACE;
    *object = static_cast<IDirectoryInfoEx*>(this);
    AddRef();
    return S_OK;
}

ULONG VanDrelDirectory::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG VanDrelDirectory::Release() {
    // The count is copied first because refs_ no longer exists once the object is deleted.
    const int32_t left = --refs_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT VanDrelDirectory::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0x1B7A;
    return S_OK;
}

HRESULT VanDrelDirectory::GetName(BSTR* name) {
    if (!name)
        return E_INVALIDARG;
    *name = com::AllocBstrUtf8(entry_.name);
    return S_OK;
}

HRESULT VanDrelDirectory::GetPath(BSTR* path) {
    if (!path)
        return E_INVALIDARG;
    *path = com::Bstr::Copy(pathPrefix_ + pathPart_).Detach();
    return S_OK;
}

HRESULT VanDrelDirectory::GetIcon(BSTR* icon) {
    if (!icon)
        return E_INVALIDARG;
    // Only the low 16 bits of iconNumber count: 3 gives icon 4803. If that icon has no name, the
    // output is null and the call fails.
    const std::string name = nerabell::IconName(4800 + (entry_.iconNumber & 0xFFFF));
    *icon = name.empty() ? nullptr : com::AllocBstrUtf8(name);
    return name.empty() ? E_FAIL : S_OK;
}

HRESULT VanDrelDirectory::GetAttributes(int32_t* attributes) {
    if (!attributes)
        return E_INVALIDARG;
    *attributes = entry_.attributes;
    return S_OK;
}

HRESULT VanDrelDirectory::SetName(LPCOLESTR name) {
    doscard::DOSCardManager* manager = owner_->Manager();
    if (!name || !manager)
        return E_FAIL;
    // A folder is renamed from within its parent, so the walk leaves out the last element, which
    // is this folder.
    const FolderPath above(folders_.begin(), folders_.end() - 1);
    if (!MakeCurrentPath(manager, above) || !manager->Rename(&entry_, com::WideToUtf8(name)))
        return E_FAIL;
    // Later walks go through folders_, so its last element has to match the renamed entry.
    folders_.back() = entry_;
    const size_t slash = pathPart_.rfind(u'\\');
    pathPart_ = pathPart_.substr(0, slash + 1) + com::Utf8ToWide(entry_.name);
    return S_OK;
}

HRESULT VanDrelDirectory::CreateDirectory(LPCOLESTR, IDirectoryInfo** created) {
    if (created)
        *created = nullptr;
    return E_NOTIMPL;
}

// Detach passes the reference on to the caller, who must release it. When no child has the name,
// `child` becomes null and the result is E_FAIL.
HRESULT VanDrelDirectory::FindChild(LPCOLESTR name, ISystemInfo** child) {
    if (!name || !child)
        return E_INVALIDARG;
    *child = nerabell::FindByName(*this, name).Detach();
    return *child ? S_OK : E_FAIL;
}

HRESULT VanDrelDirectory::AddChild(ISystemInfo* child) {
    if (!child)
        return E_INVALIDARG;
    children_.Add(child);
    return S_OK;
}

HRESULT VanDrelDirectory::RemoveChild(ISystemInfo* child) {
    if (!child)
        return E_INVALIDARG;
    children_.Remove(child);
    return S_OK;
}

HRESULT VanDrelDirectory::Copy(ISystemInfo* source) { return CopyEx(source, nullptr); }

HRESULT VanDrelDirectory::CopyEx(ISystemInfo* source, IProgress*) {
    HRESULT hr = S_OK;
    const std::string path = PathOf(source, &hr);
    if (FAILED(hr))
        return hr;
    doscard::DOSCardManager* manager = owner_->Manager();
    if (!manager || !MakeCurrent())
        return E_FAIL;
    nerabell::LocalFileRecord record;
    nerabell::SetEntryText(record.path, path.c_str());
    nerabell::ClearCancel();
    // Set before the copy, so that the folder is also listed again after a copy that fails
    // halfway.
    needsReload_ = true;
    return manager->CopyFiles(&record) ? S_OK : E_FAIL;
}

HRESULT VanDrelDirectory::BeginEnum() {
    if (needsReload_) {
        needsReload_ = false;
        doscard::DOSCardManager* manager = owner_->Manager();
        DeviceFileEntry* list = nullptr;
        // ListDirectory takes no folder argument and reads the current directory, so this folder
        // must be selected first.
        if (!manager || !MakeCurrent() || !manager->ListDirectory(&list))
            return E_FAIL;
        SetDirectoryList(list);
    }
    children_.BeginEnum();
    return S_OK;
}

// Replaces the children with those in `list` and deletes its nodes on the way. A child whose name
// is still listed stays the same object, so a subfolder keeps its own children; one that is no
// longer listed is dropped by Replace. Entries go in at the front, so A, B, C becomes C, B, A. An
// entry that cannot be set up makes the result E_FAIL, but the others are still taken over.
HRESULT VanDrelDirectory::SetDirectoryList(DeviceFileEntry* list) {
    nerabell::NodeList fresh;
    HRESULT result = S_OK;
    const std::u16string directory = pathPrefix_ + pathPart_;
    for (DeviceFileEntry* entry = list; entry;) {
        // Read now because the node is deleted at the end of this pass.
        DeviceFileEntry* next = entry->next;
        const std::u16string name = com::Utf8ToWide(entry->name);
        com::Ptr<ISystemInfo> kept;
        for (size_t i = 0; i < children_.Size() && !kept; ++i) {
            BSTR childName = nullptr;
            if (SUCCEEDED(children_.At(i)->GetName(&childName)) && nerabell::SameName(childName, name.c_str()))
                kept = com::Ptr<ISystemInfo>::Share(children_.At(i));
            // SysFreeString accepts null, which covers a child whose GetName failed.
            SysFreeString(childName);
        }
        if (entry->attributes & nerabell::kAttrVolumeLabel) {
            // not a file
        } else if (kept) {
            fresh.push_front(std::move(kept));
        } else if (entry->attributes & nerabell::kAttrDirectory) {
            auto* folder = new VanDrelDirectory();
            // The subfolder receives this folder's path part and folder list and adds its own name
            // and entry to them.
            folder->Initialize(owner_, *entry, pathPrefix_.c_str(), pathPart_, folders_);
            fresh.push_front(com::Ptr<ISystemInfo>::Share(static_cast<IDirectoryInfoEx*>(folder)));
        } else {
            auto* file = new VanDrelObject();
            com::Ptr<ISystemInfo> face;
            if (FAILED(file->Initialize(owner_, *entry, directory.c_str(), folders_)) ||
                FAILED(file->QueryInterface(IID_ISystemInfo, face.OutVoid()))) {
                delete file;
                result = E_FAIL;
            } else {
                fresh.push_front(std::move(face));
            }
        }
        delete entry;
        entry = next;
    }
    children_.Replace(std::vector<com::Ptr<ISystemInfo>>(std::make_move_iterator(fresh.begin()),
                                                         std::make_move_iterator(fresh.end())));
    return result;
}

HRESULT VanDrelDirectory::Next(ISystemInfo** child) { return children_.Next(child); }

HRESULT VanDrelDirectory::EndEnum() { return children_.EndEnum() ? S_OK : E_FAIL; }

// Selects this folder anew for each child and goes on after a failure, as the device does for the
// root. Only children that the card deleted leave the list.
HRESULT VanDrelDirectory::DeleteChildren(ISystemInfo** children, int32_t count) {
    doscard::DOSCardManager* manager = owner_->Manager();
    if (!children || count < 0)
        return E_INVALIDARG;
    if (!manager)
        return E_FAIL;
    bool ok = true;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (!MakeCurrent() || !manager->Delete(nerabell::ItemName(children[i]))) {
            ok = false;
            continue;
        }
        RemoveChild(children[i]);
    }
    return ok ? S_OK : E_FAIL;
}

HRESULT VanDrelDirectory::DeleteAll() { return nerabell::DeleteEveryChild(*this); }

// Marks this folder for a new listing, then refreshes the device, which also releases the cached
// image the listing would otherwise read from.
HRESULT VanDrelDirectory::Refresh() {
    needsReload_ = true;
    return owner_->Refresh();
}

}  // namespace dwq

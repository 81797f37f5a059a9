/*
 * Presents PC folders and files through the same interfaces as instrument items, and copies such
 * items into folders. A folder is read lazily: BeginEnum rebuilds the child list once the time in
 * reload_ is reached, keeping the objects whose names are still there, and creating, deleting,
 * renaming or copying sets that time to now. CopyEx works out a local name, then goes to
 * CopyFolderIn, which copies child by child into a new or existing folder, or to CopyFileIn, which
 * settles the destination and lets the source write itself there. Questions go through the advised
 * prompt; without one an existing item stays.
 */
#include "nerabell/objects/pcobjects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "nerabell/core/bstrformat.h"
#include "platform/os/stagedfile.h"
#include "nerabell/objects/systemtime.h"
#include "nerabell/objects/texts.h"
#include "nerabell/objects/trash.h"
#include "nerabell/objects/userfolders.h"
#include "platform/os/clock.h"

namespace nerabell {

namespace {

constexpr uint32_t kTextWarningTitle = 1003;
constexpr uint32_t kTextOverwriteName = 5007;
constexpr uint32_t kTextCannotCreate = 5012;
constexpr uint32_t kTextConfirmReplace = 5014;

// The longest file name the file systems take (NAME_MAX).
constexpr size_t kMaxNameBytes = 255;

constexpr int32_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrArchive = 0x20;

// Guards g_chooser, which is exchanged or copied under the lock but called outside it.
std::mutex g_chooserMutex;
SaveAsChooser g_chooser;

// The caller owns the string put in *out. A failed allocation leaves null there and gives
// E_OUTOFMEMORY.
HRESULT OutText(const std::string& text, BSTR* out) {
    if (!out)
        return E_INVALIDARG;
    *out = com::AllocBstrUtf8(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::string Utf8(const std::filesystem::path& path) { return path.string(); }

// Read-only and hidden bits of an item, 0x10 for a folder, else archive.
int32_t Attributes(const std::filesystem::path& path, const struct stat& st) {
    // A hidden folder that cannot be written gives 0x10 | 0x01 | 0x02 = 0x13, a plain writable
    // file 0x20.
    int32_t attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : kAttrArchive;
    // access also reports a file system mounted read-only, which the mode bits in st would not
    // show.
    if (::access(path.c_str(), W_OK) != 0)
        attributes |= kAttrReadOnly;
    const std::string name = path.filename().string();
    if (!name.empty() && name[0] == '.')
        attributes |= kAttrHidden;
    return attributes;
}

// Renames `from` to the new name in the same folder, never over an existing item.
bool RenameInPlace(const std::filesystem::path& from, LPCOLESTR newName, std::filesystem::path* to) {
    const std::string name = LocalFileName(com::WideView(newName));
    // Joined to the parent, an empty name would mean the folder itself.
    if (name.empty())
        return false;
    *to = from.parent_path() / name;
    // The kernel tests for an existing item and renames in one step, so an item that turns up in
    // between is not overwritten. A file system that does not know the flag makes the call fail.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) == 0;
}

com::Bstr Format(uint32_t id, const std::string& name) {
    const com::Bstr format(LoadBstr(id));
    const com::Bstr arg = com::Bstr::Copy(com::Utf8ToWide(name));
    com::Bstr out;
    BstrFormat(out.Out(), format.Get(), arg.Get());
    return out;
}

// The name a source is stored under on the PC: its local file name when it
// has one, else its name, made safe for a folder.
std::string LocalNameOf(ISystemInfo* source) {
    com::Bstr name;
    com::Ptr<ISystemInfoEx> ex = com::Ptr<ISystemInfo>::Share(source).Query<ISystemInfoEx>(IID_ISystemInfoEx);
    // The local name counts only when the interface is there, the call succeeds and the string is
    // not null. An empty final result makes CopyEx refuse the source.
    if (!ex || FAILED(ex->GetLocalFileName(name.Out())) || !name.Get())
        source->GetName(name.Out());
    return LocalFileName(name.View());
}

}  // namespace

// Hands back the chooser set before, so that a caller can restore it.
SaveAsChooser SetSaveAsChooser(SaveAsChooser chooser) {
    std::lock_guard lock(g_chooserMutex);
    return std::exchange(g_chooser, std::move(chooser));
}

// Keeps only what follows the last slash or backslash, so "..\JOB1.RAW" becomes "JOB1.RAW" and the
// result cannot lead out of a folder. An empty result means there is no usable name, as for
// "JOBS/", and callers must test for it before joining it to a path.
std::string LocalFileName(std::u16string_view name) {
    const size_t cut = name.find_last_of(u"/\\");
    if (cut != std::u16string_view::npos)
        name = name.substr(cut + 1);
    std::string out = com::WideToUtf8(name);
    // The cast matters where char is signed: the bytes of a non-ASCII letter are 0x80 and up in
    // UTF-8, and as negative numbers they would all become '_'.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    // The limit counts UTF-8 bytes, not characters: 200 letters of two bytes each make 400 and are
    // refused.
    if (out == "." || out == ".." || out.size() > kMaxNameBytes)
        out.clear();
    return out;
}

// --- folders ---------------------------------------------------------------

BaseDirectoryObject::BaseDirectoryObject(std::filesystem::path path, std::string name, std::string icon,
                                         IPrompt* prompt)
    : path_(std::move(path)), name_(std::move(name)), icon_(std::move(icon)),
      prompt_(com::Ptr<IPrompt>::Share(prompt)) {
    // Due at once, so the first BeginEnum reads the folder.
    reload_ = os::CurrentClock().Now();
}

HRESULT BaseDirectoryObject::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // IUnknown is answered through the same face each time, because COM tells whether two pointers
    // are one object by comparing that pointer.
    if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IDirectoryInfo ||
        riid == IID_IDirectoryInfoEx)
        *object = static_cast<IDirectoryInfoEx*>(this);
    else if (riid == IID_IPromptAdvise)
        *object = static_cast<IPromptAdvise*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG BaseDirectoryObject::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG BaseDirectoryObject::Release() {
    // The count is kept in a local, since refs_ is gone once the object has deleted itself.
    const int32_t left = --refs_;
    if (left == 0) {
        refs_ = 100;  // releases during tear-down never end it twice
        children_.Clear();
        delete this;
    }
    return static_cast<ULONG>(left);
}

// Children already made are not told here; ReadChildren hands the prompt to those it makes later.
HRESULT BaseDirectoryObject::Advise(IPrompt* prompt) {
    prompt_ = com::Ptr<IPrompt>::Share(prompt);
    return S_OK;
}

HRESULT BaseDirectoryObject::GetName(BSTR* name) { return OutText(name_, name); }
HRESULT BaseDirectoryObject::GetPath(BSTR* path) { return OutText(Utf8(path_), path); }
HRESULT BaseDirectoryObject::GetIcon(BSTR* icon) { return OutText(icon_, icon); }
// The E_NOTIMPL answers of this class are a folder's defaults; DirectoryObject overrides them with
// real work.
HRESULT BaseDirectoryObject::GetAttributes(int32_t*) { return E_NOTIMPL; }
HRESULT BaseDirectoryObject::SetName(LPCOLESTR) { return E_NOTIMPL; }

HRESULT BaseDirectoryObject::CreateDirectory(LPCOLESTR, IDirectoryInfo** created) {
    if (created)
        *created = nullptr;
    return E_NOTIMPL;
}

HRESULT BaseDirectoryObject::FindChild(LPCOLESTR name, ISystemInfo** child) {
    if (!name || !child)
        return E_INVALIDARG;
    *child = nullptr;
    // The file system tells "a" and "A" apart: the exact name first.
    std::vector<com::Ptr<ISystemInfo>> all = AllChildren(*this);
    for (int pass = 0; pass < 2 && !*child; ++pass)
        for (const auto& candidate : all) {
            com::Bstr candidateName;
            if (FAILED(candidate->GetName(candidateName.Out())))
                continue;
            // The looser SameName gets its turn only after the whole list has no exact match. With
            // "JOB" and "job" both present, each is found by its own name.
            if (pass == 0 ? candidateName.View() == com::WideView(name) : SameName(candidateName.Get(), name)) {
                *child = com::Ptr<ISystemInfo>(candidate).Detach();
                break;
            }
        }
    return *child ? S_OK : E_FAIL;
}

HRESULT BaseDirectoryObject::AddChild(ISystemInfo* child) {
    children_.Add(child);
    return S_OK;
}

HRESULT BaseDirectoryObject::RemoveChild(ISystemInfo* child) {
    if (!child)
        return E_INVALIDARG;
    children_.Remove(child);
    return S_OK;
}

HRESULT BaseDirectoryObject::Copy(ISystemInfo* source) { return CopyEx(source, nullptr); }

// Compares exactly, since names differing only in case are different items on disk. An empty
// result tells the caller to make a new object.
com::Ptr<ISystemInfo> BaseDirectoryObject::ExistingChild(const std::string& name) const {
    const std::u16string wide = com::Utf8ToWide(name);
    for (size_t i = 0; i < children_.Size(); ++i) {
        com::Bstr childName;
        if (SUCCEEDED(children_.At(i)->GetName(childName.Out())) && childName.View() == wide)
            return com::Ptr<ISystemInfo>::Share(children_.At(i));
    }
    return {};
}

// Builds a separate list and leaves children_ alone, because ExistingChild still searches it;
// BeginEnum swaps the new list in afterwards. A folder that cannot be opened gives an empty list,
// and an error on the way ends the list at that point.
std::vector<com::Ptr<ISystemInfo>> BaseDirectoryObject::ReadChildren() {
    std::vector<com::Ptr<ISystemInfo>> fresh;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path item = it->path();
        const std::string name = item.filename().string();
        com::Ptr<ISystemInfo> child = ExistingChild(name);
        if (!child) {
            std::error_code kind;
            // Both tests follow symbolic links, so a link to a folder becomes a folder. A broken
            // link, a pipe or a device fails both and becomes a SystemFileObject.
            if (std::filesystem::is_directory(item, kind))
                child = com::Ptr<ISystemInfo>::Share(new DirectoryObject(item, name, "folder", Prompt()));
            else if (std::filesystem::is_regular_file(item, kind))
                child = com::Ptr<ISystemInfo>::Share(new FileObject(item, Prompt()));
            else
                child = com::Ptr<ISystemInfo>::Share(new SystemFileObject(item, Prompt()));
        }
        fresh.insert(fresh.begin(), std::move(child));  // newest first, as the shell's list was built
    }
    return fresh;
}

HRESULT BaseDirectoryObject::BeginEnum() {
    const auto now = os::CurrentClock().Now();
    // Between two marks the disk is read at most once per kReloadAfter. A time equal to reload_
    // counts as due, so a mark works even if the clock has not moved since.
    if (now >= reload_) {
        children_.Replace(ReadChildren());
        reload_ = now + kReloadAfter;
    }
    children_.BeginEnum();
    return S_OK;
}

HRESULT BaseDirectoryObject::Next(ISystemInfo** child) { return children_.Next(child); }

HRESULT BaseDirectoryObject::EndEnum() {
    children_.EndEnum();
    return S_OK;
}

HRESULT BaseDirectoryObject::DeleteChildren(ISystemInfo**, int32_t) { return E_NOTIMPL; }
HRESULT BaseDirectoryObject::DeleteAll() { return E_NOTIMPL; }

// Only sets the time; the reading itself waits for the next BeginEnum.
void BaseDirectoryObject::MarkForReload() { reload_ = os::CurrentClock().Now(); }

HRESULT BaseDirectoryObject::Refresh() {
    MarkForReload();
    return S_OK;
}

HRESULT BaseDirectoryObject::CopyEx(ISystemInfo*, IProgress*) { return E_NOTIMPL; }

HRESULT SystemDirectoryObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0;
    return S_OK;
}

DesktopDirectoryObject::DesktopDirectoryObject() : SystemDirectoryObject({}, "Desktop", "user-desktop", nullptr) {}

HRESULT DesktopDirectoryObject::InitDesktop(os::HWND, IPrompt* prompt) { return Advise(prompt); }

// The desktop is made with an empty path, so its name serves as one.
HRESULT DesktopDirectoryObject::GetPath(BSTR* path) { return GetName(path); }

// Takes the children from UserFolders instead of a directory and keeps their order, where an
// ordinary folder puts the last one read first.
std::vector<com::Ptr<ISystemInfo>> DesktopDirectoryObject::ReadChildren() {
    std::vector<com::Ptr<ISystemInfo>> fresh;
    for (const UserFolder& place : UserFolders()) {
        com::Ptr<ISystemInfo> child = ExistingChild(place.name);
        if (!child)
            child = com::Ptr<ISystemInfo>::Share(new DirectoryObject(place.path, place.name, place.icon, Prompt()));
        fresh.push_back(std::move(child));
    }
    return fresh;
}

HRESULT DirectoryObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = flags::kPcDirectory;
    return S_OK;
}

HRESULT DirectoryObject::GetAttributes(int32_t* attributes) {
    if (!attributes)
        return E_INVALIDARG;
    struct stat st {};
    if (path_ == "/" || ::stat(path_.c_str(), &st) != 0)
        return E_FAIL;  // the root of the file system, as a drive root
    *attributes = Attributes(path_, st);
    return S_OK;
}

HRESULT DirectoryObject::SetName(LPCOLESTR name) {
    std::filesystem::path to;
    if (!RenameInPlace(path_, name, &to))
        return E_FAIL;
    // Reached only after the rename on disk has worked, so a refused name leaves the object as it
    // was.
    path_ = to;
    name_ = to.filename().string();
    children_.Clear();  // their paths were under the old name
    MarkForReload();
    return S_OK;
}

HRESULT DirectoryObject::CreateDirectory(LPCOLESTR name, IDirectoryInfo** created) {
    if (created)
        *created = nullptr;
    const std::string local = LocalFileName(com::WideView(name));
    if (local.empty())
        return E_INVALIDARG;
    // Marked before the FindChild below, which must see the folder just made rather than the old
    // list.
    MarkForReload();
    // mkdir fails when the name is taken, so an existing item is never handed out as new. The
    // process's umask trims 0777.
    if (::mkdir((path_ / local).c_str(), 0777) != 0)
        return E_FAIL;
    if (created) {
        com::Ptr<ISystemInfo> child;
        const com::Bstr wide = com::Bstr::Copy(com::Utf8ToWide(local));
        // If the lookup fails, the answer is still S_OK with *created null, because the folder
        // does exist. CopyFolderIn tests its target for that.
        if (SUCCEEDED(FindChild(wide.Get(), child.Out())))
            *created = child.Query<IDirectoryInfo>(IID_IDirectoryInfo).Detach();
    }
    return S_OK;
}

// One failing child does not stop the others: E_FAIL means that at least one was not deleted. Null
// entries are passed over without counting as failures.
HRESULT DirectoryObject::DeleteChildren(ISystemInfo** children, int32_t count) {
    if (!children)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    for (int32_t i = 0; i < count; ++i) {
        if (!children[i])
            continue;
        com::Bstr path;
        if (FAILED(children[i]->GetPath(path.Out()))) {
            result = E_FAIL;
            continue;
        }
        // The parent is compared as path text. For the folder /data/a, the item /data/a/b passes,
        // while /data/a/c/b has the parent /data/a/c and is refused.
        const std::filesystem::path item(path.Utf8());
        // Only items of this folder are deleted through it.
        if (item.parent_path() != path_ || !MoveToTrash(item, nullptr))
            result = E_FAIL;
        else
            RemoveChild(children[i]);
    }
    MarkForReload();
    return result;
}

HRESULT DirectoryObject::DeleteAll() { return DeleteEveryChild(*this); }

// The callers read the answer as 0 for going ahead, 1 for leaving the existing item and, for
// files, 2 for choosing another name.
HRESULT DirectoryObject::AskReplace(const std::string& name, int32_t buttons) {
    IPrompt* prompt = Prompt();
    if (!prompt)
        return 1;  // nobody to ask: the existing item stays
    // PushPlace and PopPlace must stay paired, so there is no return between them.
    prompt->PushPlace();
    prompt->Clear();
    prompt->SetTitle(com::Bstr(LoadBstr(kTextWarningTitle)).Get());
    prompt->AddText(com::Bstr(LoadBstr(kTextConfirmReplace)).Get());
    prompt->AddText(Format(kTextOverwriteName, name).Get());
    const HRESULT answer = prompt->Run(buttons);
    prompt->PopPlace();
    return answer;
}

// Without a prompt this does nothing; the caller still returns its own failure code.
void DirectoryObject::TellCannotCreate(const std::string& name) {
    IPrompt* prompt = Prompt();
    if (!prompt)
        return;
    prompt->PushPlace();
    prompt->Clear();
    prompt->SetTitle(com::Bstr(LoadBstr(kTextWarningTitle)).Get());
    prompt->SetIcon(prompt::kIconWarning);
    prompt->AddText(Format(kTextCannotCreate, name).Get());
    prompt->Run(prompt::kOk);
    prompt->PopPlace();
}

HRESULT DirectoryObject::CopyEx(ISystemInfo* source, IProgress* progress) {
    if (!source)
        return E_INVALIDARG;
    // Marked before anything is tried, since a copy that fails halfway may already have changed
    // the folder.
    MarkForReload();
    const std::string name = LocalNameOf(source);
    if (name.empty()) {
        // No name is left to show, so a question mark takes its place.
        TellCannotCreate("?");
        return E_FAIL;
    }
    const com::Ptr<ISystemInfo> held = com::Ptr<ISystemInfo>::Share(source);
    // The folder interface is asked for first. A source that offers neither interface gives E_FAIL
    // without a message.
    if (auto folder = held.Query<IDirectoryInfo>(IID_IDirectoryInfo))
        return CopyFolderIn(folder.Get(), progress, name);
    if (auto file = held.Query<IFileInfo>(IID_IFileInfo))
        return CopyFileIn(file.Get(), progress, name);
    return E_FAIL;
}

HRESULT DirectoryObject::CopyFolderIn(IDirectoryInfo* source, IProgress* progress, const std::string& name) {
    com::Ptr<IDirectoryInfo> target;
    const com::Bstr wide = com::Bstr::Copy(com::Utf8ToWide(name));
    std::error_code ec;
    // After a yes the copy goes into the existing folder and merges with what is there. If the
    // existing item is a file, it has no IDirectoryInfo, target stays empty and the copy is
    // refused below.
    if (std::filesystem::exists(path_ / name, ec)) {
        if (AskReplace(name, prompt::kOk | prompt::kCancel) != 0)
            return S_FALSE;
        com::Ptr<ISystemInfo> existing;
        if (SUCCEEDED(FindChild(wide.Get(), existing.Out())))
            target = existing.Query<IDirectoryInfo>(IID_IDirectoryInfo);
    } else if (HRESULT hr = CreateDirectory(wide.Get(), target.Out()); FAILED(hr)) {
        TellCannotCreate(name);
        return hr;
    }
    if (!target) {
        TellCannotCreate(name);
        return E_FAIL;
    }
    com::Ptr<IDirectoryInfoEx> targetEx = target.Query<IDirectoryInfoEx>(IID_IDirectoryInfoEx);
    HRESULT failure = S_OK, skipped = S_OK;
    // Each child is tried even after a failure. The last failure wins over any skip, and otherwise
    // the first skip is returned: S_FALSE, E_FAIL, S_OK gives E_FAIL, while S_OK, S_FALSE, S_OK
    // gives S_FALSE. A PC folder as target calls its own CopyEx here, which takes care of nested
    // folders.
    for (const auto& child : AllChildren(*source)) {
        const HRESULT hr = targetEx ? targetEx->CopyEx(child.Get(), progress) : target->Copy(child.Get());
        if (FAILED(hr))
            failure = hr;
        else if (hr != S_OK && skipped == S_OK)
            skipped = hr;
    }
    return FAILED(failure) ? failure : skipped;
}

HRESULT DirectoryObject::CopyFileIn(IFileInfo* source, IProgress* progress, const std::string& name) {
    std::string destination = (path_ / name).string();
    std::error_code ec;
    if (std::filesystem::exists(destination, ec)) {
        const HRESULT answer = AskReplace(name, prompt::kOk | prompt::kCancel | prompt::kRename);
        if (answer == 1)
            return S_FALSE;
        if (answer == 2) {
            SaveAsChooser chooser;
            {
                // Held only for the copy: the chooser may wait long for the user, and
                // SetSaveAsChooser must not be blocked meanwhile.
                std::lock_guard lock(g_chooserMutex);
                chooser = g_chooser;
            }
            // Hidden while the chooser runs and shown again before its result is tested, so the
            // prompt also returns when nothing was chosen.
            if (Prompt())
                Prompt()->Hide();
            std::optional<std::string> chosen = chooser ? chooser(path_.string(), name) : std::nullopt;
            if (Prompt())
                Prompt()->Show();
            if (!chosen)
                return E_FAIL;
            // The chosen path is used whole and not joined to path_.
            destination = *chosen;
        } else if (answer != 0) {
            // Other answers, including a failure code from Run, leave the existing file alone too.
            return S_FALSE;
        }
    }
    // Can a file be made there? The probe is removed again; the existing
    // file is not touched.
    if (!os::StagedFile(destination).Ready()) {
        TellCannotCreate(name);
        return E_FAIL;
    }
    const com::Bstr path = com::Bstr::Copy(com::Utf8ToWide(destination));
    // The source writes the file itself. Progress is passed on only if the caller gave one and the
    // source has IFileInfoEx; otherwise the plain CopyTo does the work.
    if (progress)
        if (auto ex = com::Ptr<IFileInfo>::Share(source).Query<IFileInfoEx>(IID_IFileInfoEx))
            return ex->CopyToEx(path.Get(), progress);
    return source->CopyTo(path.Get());
}

// --- files -----------------------------------------------------------------

BaseFileObject::BaseFileObject(std::filesystem::path path, IPrompt* prompt)
    : path_(std::move(path)), prompt_(com::Ptr<IPrompt>::Share(prompt)) {}

HRESULT BaseFileObject::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // IFileInfoEx is not among the answers here, so CopyFileIn falls back to CopyTo for such a
    // file even when it has a progress to pass.
    if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IFileInfo)
        *object = static_cast<IFileInfo*>(this);
    else if (riid == IID_IPromptAdvise)
        *object = static_cast<IPromptAdvise*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG BaseFileObject::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG BaseFileObject::Release() {
    const int32_t left = --refs_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT BaseFileObject::Advise(IPrompt* prompt) {
    prompt_ = com::Ptr<IPrompt>::Share(prompt);
    return S_OK;
}

HRESULT BaseFileObject::GetName(BSTR* name) { return OutText(Name(), name); }
HRESULT BaseFileObject::GetPath(BSTR* path) { return OutText(Utf8(path_), path); }
HRESULT BaseFileObject::GetIcon(BSTR* icon) { return OutText("text-x-generic", icon); }
HRESULT BaseFileObject::GetAttributes(int32_t*) { return E_NOTIMPL; }
HRESULT BaseFileObject::SetName(LPCOLESTR) { return E_NOTIMPL; }
HRESULT BaseFileObject::GetSize(ULONG*) { return E_NOTIMPL; }
HRESULT BaseFileObject::GetModifiedTime(SYSTEMTIME*) { return E_NOTIMPL; }
HRESULT BaseFileObject::CopyTo(LPCOLESTR) { return E_NOTIMPL; }

HRESULT BaseFileObject::GetTypeName(BSTR* type) {
    if (!type)
        return E_INVALIDARG;
    *type = nullptr;
    const std::string name = Name();
    // The last dot counts: "a.tar.gz" gives "gz" and ".profile" gives "profile". A name without a
    // dot, such as "README", gives E_FAIL and a null string.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return E_FAIL;
    return OutText(name.substr(dot + 1), type);
}

HRESULT SystemFileObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = 0;
    return S_OK;
}

HRESULT FileObject::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = flags::kPcFile;
    return S_OK;
}

// Unlike a folder, a file that stat cannot reach still answers S_OK, with -1 in place of the bits.
HRESULT FileObject::GetAttributes(int32_t* attributes) {
    if (!attributes)
        return E_INVALIDARG;
    struct stat st {};
    *attributes = ::stat(path_.c_str(), &st) == 0 ? Attributes(path_, st) : -1;
    return S_OK;
}

HRESULT FileObject::SetName(LPCOLESTR name) {
    std::filesystem::path to;
    if (!RenameInPlace(path_, name, &to))
        return E_FAIL;
    path_ = to;
    return S_OK;
}

// The answer has 32 bits, and 0xFFFFFFFF stands for both an unreachable file and one too large to
// tell. A file of 5 GB gives that value; the largest size reported as itself is 0xFFFFFFFE.
HRESULT FileObject::GetSize(ULONG* size) {
    if (!size)
        return E_INVALIDARG;
    struct stat st {};
    *size = ::stat(path_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) < 0xFFFFFFFFull
                ? static_cast<ULONG>(st.st_size)
                : 0xFFFFFFFFu;
    return S_OK;
}

HRESULT FileObject::GetModifiedTime(SYSTEMTIME* time) {
    if (!time)
        return E_INVALIDARG;
    struct stat st {};
    std::tm utc{};
    // The time is told in UTC. Its nanoseconds are cut to milliseconds, so 987654321 becomes 987,
    // and the value always fits 16 bits.
    if (::stat(path_.c_str(), &st) != 0 || !::gmtime_r(&st.st_mtim.tv_sec, &utc))
        return E_FAIL;
    *time = SystemTimeOf(utc, static_cast<uint16_t>(st.st_mtim.tv_nsec / 1000000));
    return S_OK;
}

HRESULT FileObject::CopyTo(LPCOLESTR path) {
    if (!path)
        return E_INVALIDARG;
    // The data goes to a temporary file first and Commit runs only after a complete copy, so a
    // failure partway does not leave half a file under the final name. overwrite_existing is
    // needed because copy_file otherwise refuses a target that is already there.
    os::StagedFile staged(com::WideToUtf8(path));
    std::error_code ec;
    if (!staged.Ready() ||
        !std::filesystem::copy_file(path_, staged.TempPath(), std::filesystem::copy_options::overwrite_existing, ec) ||
        !staged.Commit())
        return E_FAIL;
    return S_OK;
}

}  // namespace nerabell

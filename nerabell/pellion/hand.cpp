/*
 * Presents the job folder of a handheld as a tree of device, folder and file objects, and copies
 * its files to the PC. The tree shares one job-access object, held by the device: Connect creates
 * it, folders list through the device's LoadListing, and files borrow it to transfer. A Refresh
 * connects when needed, asks for the listing of one folder and replaces that folder's children, so
 * sub-folders stay empty until they are refreshed themselves. Copying does not connect; it needs a
 * connection left by an earlier Refresh or Connect. Folders and files hold plain pointers to the
 * device, so it must outlive them.
 */
#include "nerabell/pellion/hand.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/icons.h"
#include "nerabell/objects/systemtime.h"
#include "nerabell/objects/texts.h"
#include "platform/com/activation.h"
#include "platform/com/taskmem.h"
#include "platform/os/library.h"
#include "platform/os/stagedfile.h"
#include "platform/os/textcase.h"

namespace nerabell::pellion {
namespace {

constexpr int32_t kHandFlags = 0x810;
constexpr int32_t kFolderIcon = 4828;
constexpr const char* kJobFilter = "Gantrel.dll";
constexpr const char* kRemoteApi = "RAPI.dll";
// Limit in bytes for one PATH folder; RemoteApiPresent cuts longer ones to this length before
// looking in them.
constexpr size_t kMaxFolder = 260;

constexpr int32_t kTextNoSync = 269;
constexpr int32_t kTextNoLink = 270;
constexpr int32_t kTextNotFound = 271;
constexpr int32_t kTextNoRegister = 272;
constexpr int32_t kTextNotConnected = 273;
constexpr int32_t kTextWarning = 1003;
// What a user can do where the synchronisation service does not exist.
constexpr const char16_t* kNoSyncAdvice =
    u"Copy the controller's job files (.sta, .kin) to this PC and convert them with gantrel-job2xml.";

// Loads the text `id` and puts `value` in place of its first "%s". Later placeholders stay as they
// are, and a text without one comes back whole, so `value` may be left out for plain messages.
std::u16string Text(int32_t id, const std::string& value = {})
{
    std::string text = LoadText(static_cast<uint32_t>(id));
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return com::Utf8ToWide(text);
}

// Whether the synchronisation service's remote API is installed.
bool RemoteApiPresent(const JobAccessPlaces& places)
{
    // The search is for the library's name on this platform, and only the file's presence counts:
    // nothing is loaded here.
    const std::string file = os::MapLibraryName(kRemoteApi);
    std::vector<std::string> folders;
    // Splits PATH at the colons. "/a::/b" has size 6: the rounds take 0 to 2 ("/a"), 3 to 3
    // (empty, dropped) and 4 to 6 ("/b"); then `from` is 7 and the loop ends. Setting `end` to the
    // size when no colon is left is what makes that last step pass the limit.
    for (size_t from = 0; from <= places.path.size();) {
        size_t end = places.path.find(':', from);
        if (end == std::string::npos)
            end = places.path.size();
        std::string folder = places.path.substr(from, end - from);
        if (!folder.empty())
            folders.push_back(folder.substr(0, kMaxFolder));
        from = end + 1;
    }
    folders.push_back(places.ownFolder);
    // With an error code passed in, a folder that cannot be examined counts as one without the
    // file, and the search goes on instead of throwing.
    std::error_code ec;
    for (const std::string& folder : folders)
        if (!folder.empty() && std::filesystem::is_regular_file(std::filesystem::path(folder) / file, ec))
            return true;
    return false;
}

// Asks COM for the job filter's object inside this process. It fails while the class is not
// registered, which Connect takes as the cue to register the filter and call this again.
HRESULT CreateJobAccess(com::Ptr<ICePellionJob>* out)
{
    return CoCreateInstance(CLSID_CePellionJob, nullptr, CLSCTX_INPROC_SERVER, IID_ICePellionJob,
                            reinterpret_cast<void**>(out->Out()));
}

}  // namespace

// The address of this very function tells which module the code was loaded from, so `ownFolder` is
// the library's folder and not that of the running program. An unset PATH or an unknown module
// gives an empty string, which the searches skip.
JobAccessPlaces DefaultJobAccessPlaces()
{
    const char* path = std::getenv("PATH");
    const auto module = com::ModuleFileOf(reinterpret_cast<const void*>(&DefaultJobAccessPlaces));
    return {path ? path : "", module.empty() ? std::string() : module.parent_path().string()};
}

// Only the last character changes, so the rest keeps its case: "A.sta" becomes "A.stx" and "B.KIN"
// becomes "B.KIx". Names under four characters, and those with another ending, come back
// unchanged.
std::string LocalJobFileName(const std::string& name)
{
    std::string local = name;
    if (local.size() >= 4) {
        const std::string_view ext = std::string_view(local).substr(local.size() - 4);
        if (os::EqualsNoCase(ext, ".sta") || os::EqualsNoCase(ext, ".kin"))
            local.back() = 'x';
    }
    return local;
}

// Works in whole seconds and takes the milliseconds from the ticks separately. 116444736012340000
// ticks are 11644473601 s, less 11644473600 gives 1 s after the start of 1970, and the
// milliseconds are 11644473601234 % 1000 = 234. The division comes before the subtraction, so
// dates before 1970 also keep milliseconds from 0 to 999.
SYSTEMTIME FileTimeToSystemTime(const FILETIME& time)
{
    const uint64_t ticks = uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
    // 100 ns ticks since 1601 to seconds since 1970.
    const int64_t unixSeconds = static_cast<int64_t>(ticks / 10'000'000) - 11'644'473'600LL;
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return SystemTimeOf(tm, static_cast<uint16_t>(ticks / 10'000 % 1000));
}

// The device.

PellionHandDevice::PellionHandDevice(int32_t nameId, int32_t filterId, int32_t iconId)
    : nameId_(nameId), filterId_(filterId), iconId_(iconId), places_(DefaultJobAccessPlaces())
{
}

PellionHandDevice::~PellionHandDevice() { jobs_.Reset(); }

// Drops any connection from an earlier use but makes no new one; that waits for the first Refresh
// or Connect.
HRESULT PellionHandDevice::Initialize(os::HWND owner, LPCOLESTR parentPath)
{
    ClearCancel();
    jobs_.Reset();
    return InitModel(owner, parentPath, nameId_, iconId_, filterId_);
}

// Clears the cancel flag itself because Disconnect does so only when there was a connection, and
// lets go of the job access before the base class shuts down.
HRESULT PellionHandDevice::Terminate()
{
    ClearCancel();
    Disconnect();
    return OldDevices::Terminate();
}

HRESULT PellionHandDevice::GetFlags(int32_t* flags) { return flags ? (*flags = kHandFlags, S_OK) : E_INVALIDARG; }
HRESULT PellionHandDevice::GetAttributes(int32_t* attributes)
{
    return attributes ? (*attributes = 2, S_OK) : E_INVALIDARG;
}
// The model only lists and copies out. Calls that would change the handheld or its line settings
// answer E_NOTIMPL, and folders pass their line calls on to these, so both give the same answer.
HRESULT PellionHandDevice::CreateDirectory(LPCOLESTR, IDirectoryInfo**) { return E_NOTIMPL; }
HRESULT PellionHandDevice::Copy(ISystemInfo* source) { return CopyEx(source, nullptr); }
HRESULT PellionHandDevice::CopyEx(ISystemInfo*, IProgress*) { return E_NOTIMPL; }
HRESULT PellionHandDevice::DeleteChildren(ISystemInfo**, int32_t) { return E_NOTIMPL; }
HRESULT PellionHandDevice::DeleteAll() { return E_NOTIMPL; }
HRESULT PellionHandDevice::GetCommCapabilities(int32_t*) { return E_NOTIMPL; }
HRESULT PellionHandDevice::GetCommSettings(int32_t*) { return E_NOTIMPL; }
HRESULT PellionHandDevice::SetCommSettings(int32_t) { return E_NOTIMPL; }
HRESULT PellionHandDevice::GetPort(int32_t*) { return E_NOTIMPL; }
HRESULT PellionHandDevice::SetPort(int32_t) { return E_NOTIMPL; }
HRESULT PellionHandDevice::WriteProtect() { return E_NOTIMPL; }
HRESULT PellionHandDevice::WriteEnable() { return E_NOTIMPL; }
HRESULT PellionHandDevice::ShowStatus() { return E_NOTIMPL; }
HRESULT PellionHandDevice::Defragment() { return E_NOTIMPL; }
HRESULT PellionHandDevice::BeginEnum() { return OldDevices::BeginEnum(); }

// Shows a warning with one OK button. Without a prompt nothing is shown, so callers must report
// the failure through their own result as well. PushPlace and PopPlace belong together: an early
// return between them would leave the prompt's place pushed.
void PellionHandDevice::Warn(const std::u16string& message, const std::u16string& advice)
{
    IPrompt* prompt = Prompt();
    if (!prompt)
        return;
    prompt->PushPlace();
    prompt->Clear();
    prompt->SetIcon(prompt::kIconWarning);
    prompt->SetTitle(com::Bstr(LoadBstr(kTextWarning)).Get());
    prompt->AddText(message.c_str());
    if (!advice.empty())
        prompt->AddText(advice.c_str());
    prompt->Run(prompt::kOk);
    prompt->PopPlace();
}

// Makes sure `jobs_` holds a connected job access. The order is: look for the remote API, create
// the object, on failure register the filter and create it once more, then initialize the
// connection. The object stays in the local `jobs` until all of that has worked, so a non-null
// `jobs_` means that the connection was initialized, and the early return may rely on it.
HRESULT PellionHandDevice::Connect()
{
    ClearCancel();
    if (jobs_)
        return S_OK;
    std::u16string message, advice;
    com::Ptr<ICePellionJob> jobs;
    if (!RemoteApiPresent(places_)) {
        message = Text(kTextNoSync);
        advice = kNoSyncAdvice;
    } else if (FAILED(CreateJobAccess(&jobs))) {
        // Not registered: the job filter is taken only from this library's
        // own folder, never from wherever a bare name would lead.
        const std::filesystem::path file = std::filesystem::path(places_.ownFolder) / os::MapLibraryName(kJobFilter);
        std::error_code ec;
        // An empty own folder must be refused here: joined with the file name it would give a bare
        // name, the very case ruled out above.
        if (places_.ownFolder.empty() || !std::filesystem::exists(file, ec)) {
            message = Text(kTextNotFound, kJobFilter);
        } else if (auto library = os::Library::LoadFile(file)) {
            if (auto reg = library->Function<DllRegisterServerFn>("DllRegisterServer")) {
                if (reg() < 0)
                    message = Text(kTextNoRegister, kJobFilter);
                // Registration alone yields no object, so creation is tried again while the
                // library is still loaded.
                if (FAILED(CreateJobAccess(&jobs)))
                    message = Text(kTextNoLink);
            } else {
                message = Text(kTextNoLink);
            }
        } else {
            message = Text(kTextNoSync);
        }
    }
    // Reached by both ways of getting the object. Resetting it lets a failed connection end in the
    // same warning as a failed creation.
    if (jobs && FAILED(jobs->InitializeConnection())) {
        jobs.Reset();
        message = Text(kTextNotConnected);
    }
    if (!jobs) {
        Warn(message, advice);
        return E_ABORT;
    }
    jobs_ = std::move(jobs);
    return S_OK;
}

// Without a connection this does nothing and leaves the cancel flag alone. Afterwards file copies
// fail until something connects again.
HRESULT PellionHandDevice::Disconnect()
{
    if (jobs_) {
        jobs_.Reset();
        ClearCancel();
    }
    return S_OK;
}

// Fills the device's own child list. When connecting or listing fails, the children of the last
// good listing stay.
HRESULT PellionHandDevice::Refresh()
{
    ClearCancel();
    const HRESULT hr = Connect();
    if (FAILED(hr))
        return hr;
    return LoadListing(kJobFolder, std::u16string(Path().View()), *DirectoryFace());
}

// `devicePath` must end in a backslash, because the pattern is simply appended: kJobFolder becomes
// "\My Documents\Travek Pellion\*.*". `displayPath` has no such ending; the children add their own
// separator.
HRESULT PellionHandDevice::LoadListing(const std::u16string& devicePath, const std::u16string& displayPath,
                                       IDirectoryInfo& folder)
{
    if (!jobs_)
        return E_FAIL;
    com::Bstr pattern = com::Bstr::Copy(devicePath + u"*.*");
    PellionJobList* list = nullptr;
    uint32_t count = 0;
    const HRESULT hr = jobs_->GetFileList(pattern.Get(), &list, &count);
    if (FAILED(hr))
        return hr;
    // The array arrives in COM task memory and belongs to this method from here on; the owner
    // frees it on each way out.
    std::unique_ptr<PellionJobList, void (*)(PellionJobList*)> owned(list, [](PellionJobList* p) { CoTaskMemFree(p); });
    // Old children go only now that the new listing is in hand, so a failed GetFileList leaves the
    // folder as it was.
    for (const com::Ptr<ISystemInfo>& child : AllChildren(folder))
        folder.RemoveChild(child.Get());
    for (uint32_t i = 0; list && i < count; ++i) {
        // Works on a copy so that the name can be given a final zero. A name that fills the whole
        // array loses its last byte, but reading it can no longer run past the end.
        PellionJobList entry = list[i];
        entry.cFileName[sizeof entry.cFileName - 1] = '\0';
        com::Ptr<ISystemInfo> child;
        HRESULT made;
        if (entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            auto* dir = new PellionHandDirectory();
            // A new folder starts with a count of zero, so `child` must take hold of it even if
            // Initialize failed; letting go of that reference is what deletes it.
            made = dir->Initialize(entry, displayPath, devicePath, this);
            child = com::Ptr<ISystemInfo>::Share(static_cast<IDeviceInfo*>(dir));
        } else {
            auto* file = new PellionHandFile();
            made = file->Initialize(entry, displayPath, devicePath, this);
            child = com::Ptr<ISystemInfo>::Share(static_cast<IFileInfoEx*>(file));
        }
        // An entry that could not be set up is left out, and the listing still succeeds with the
        // others.
        if (SUCCEEDED(made))
            folder.AddChild(child.Get());
    }
    return S_OK;
}

// A folder.

HRESULT PellionHandDirectory::Initialize(const PellionJobList& entry, const std::u16string& parentDisplay,
                                         const std::u16string& parentDevicePath, PellionHandDevice* device)
{
    if (!device)
        return E_FAIL;
    device_ = device;
    time_ = FileTimeToSystemTime(entry.ftLastWriteTime);
    const std::u16string name = com::Utf8ToWide(entry.cFileName);
    name_ = com::Bstr::Copy(name);
    // The two paths end differently. For a folder "Site", the display path gains "\Site", while
    // the device path gains "Site\", the ending that LoadListing and the children's own paths
    // build on.
    display_ = com::Bstr::Copy(parentDisplay + u"\\" + name);
    devicePath_ = parentDevicePath + name + u"\\";
    attributes_ = static_cast<int32_t>(entry.FileAttributes);
    return S_OK;
}

PellionHandDirectory::~PellionHandDirectory() { children_.Clear(); }

// IUnknown is answered through the IDeviceInfo base each time, since COM clients compare IUnknown
// pointers to tell whether two interfaces belong to one object.
HRESULT PellionHandDirectory::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_ISystemInfo || riid == IID_IDirectoryInfo || riid == IID_IDeviceInfo)
        *object = static_cast<IDeviceInfo*>(this);
    else if (riid == IID_IDirectoryInfoEx)
        *object = static_cast<IDirectoryInfoEx*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG PellionHandDirectory::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG PellionHandDirectory::Release()
{
    // The count is read once, in the same step as the decrement. After `delete this` no member may
    // be touched, so the result comes from the local copy.
    const int32_t left = --refs_;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT PellionHandDirectory::GetFlags(int32_t* flags) { return flags ? (*flags = kHandFlags, S_OK) : E_INVALIDARG; }
HRESULT PellionHandDirectory::GetName(BSTR* name) { return name ? (*name = com::AllocBstr(name_.View()), S_OK) : E_INVALIDARG; }
HRESULT PellionHandDirectory::GetPath(BSTR* path) { return path ? (*path = com::AllocBstr(display_.View()), S_OK) : E_INVALIDARG; }
HRESULT PellionHandDirectory::GetIcon(BSTR* icon)
{
    if (!icon)
        return E_INVALIDARG;
    *icon = com::AllocBstrUtf8(IconName(kFolderIcon));
    return S_OK;
}
HRESULT PellionHandDirectory::GetAttributes(int32_t* attributes)
{
    return attributes ? (*attributes = attributes_, S_OK) : E_INVALIDARG;
}
HRESULT PellionHandDirectory::SetName(LPCOLESTR) { return E_NOTIMPL; }
HRESULT PellionHandDirectory::CreateDirectory(LPCOLESTR, IDirectoryInfo**) { return E_NOTIMPL; }
// Detach hands the found child's reference to the caller, who must release it. Without a match
// `*child` is null and the result E_FAIL.
HRESULT PellionHandDirectory::FindChild(LPCOLESTR name, ISystemInfo** child)
{
    if (!child)
        return E_INVALIDARG;
    *child = FindByName(*static_cast<IDeviceInfo*>(this), name).Detach();
    return *child ? S_OK : E_FAIL;
}
HRESULT PellionHandDirectory::AddChild(ISystemInfo* child)
{
    children_.Add(child);
    return S_OK;
}
HRESULT PellionHandDirectory::RemoveChild(ISystemInfo* child)
{
    return child && children_.Remove(child) ? S_OK : E_INVALIDARG;
}
HRESULT PellionHandDirectory::Copy(ISystemInfo* source) { return CopyEx(source, nullptr); }
HRESULT PellionHandDirectory::BeginEnum()
{
    children_.BeginEnum();
    return S_OK;
}
HRESULT PellionHandDirectory::Next(ISystemInfo** child) { return children_.Next(child); }
HRESULT PellionHandDirectory::EndEnum() { return children_.EndEnum() ? S_OK : E_FAIL; }
HRESULT PellionHandDirectory::DeleteChildren(ISystemInfo**, int32_t) { return E_NOTIMPL; }
HRESULT PellionHandDirectory::DeleteAll() { return E_NOTIMPL; }
// Uses the device's connection, which Connect leaves alone if it already stands, but puts the
// listing into this folder.
HRESULT PellionHandDirectory::Refresh()
{
    ClearCancel();
    const HRESULT hr = device_->Connect();
    if (FAILED(hr))
        return hr;
    return device_->LoadListing(devicePath_, std::u16string(display_.View()), *static_cast<IDeviceInfo*>(this));
}
HRESULT PellionHandDirectory::CopyEx(ISystemInfo*, IProgress*) { return E_NOTIMPL; }
HRESULT PellionHandDirectory::GetFileFilter(BSTR* filter) { return device_->GetFileFilter(filter); }
HRESULT PellionHandDirectory::GetCommCapabilities(int32_t* v) { return device_->GetCommCapabilities(v); }
HRESULT PellionHandDirectory::GetCommSettings(int32_t* v) { return device_->GetCommSettings(v); }
HRESULT PellionHandDirectory::SetCommSettings(int32_t v) { return device_->SetCommSettings(v); }
HRESULT PellionHandDirectory::GetPort(int32_t* v) { return device_->GetPort(v); }
HRESULT PellionHandDirectory::SetPort(int32_t v) { return device_->SetPort(v); }
HRESULT PellionHandDirectory::WriteProtect() { return device_->WriteProtect(); }
HRESULT PellionHandDirectory::WriteEnable() { return device_->WriteEnable(); }
HRESULT PellionHandDirectory::Connect() { return device_->Connect(); }
// The connection is shared, so disconnecting one folder disconnects the device and everything
// below it.
HRESULT PellionHandDirectory::Disconnect() { return device_->Disconnect(); }
HRESULT PellionHandDirectory::ShowStatus() { return device_->ShowStatus(); }
HRESULT PellionHandDirectory::Defragment() { return device_->Defragment(); }

// A file.

HRESULT PellionHandFile::Initialize(const PellionJobList& entry, const std::u16string& parentDisplay,
                                    const std::u16string& parentDevicePath, PellionHandDevice* device)
{
    if (!device)
        return E_FAIL;
    device_ = device;
    time_ = FileTimeToSystemTime(entry.ftLastWriteTime);
    // Unlike a folder, a file keeps its parent's path, with the closing backslash, and its name
    // separately; CopyToEx joins them.
    devicePath_ = parentDevicePath;
    name_ = entry.cFileName;
    const std::u16string name = com::Utf8ToWide(name_);
    return DeviceFileObject::Initialize(name.c_str(), parentDisplay.c_str(), kUnknownSize,
                                        static_cast<int32_t>(entry.FileAttributes), device->IconId(), 0);
}

// Adds ISystemInfoEx to what the base class answers; a null `object` also goes on to the base.
HRESULT PellionHandFile::QueryInterface(REFIID riid, void** object)
{
    if (object && riid == IID_ISystemInfoEx) {
        *object = static_cast<ISystemInfoEx*>(this);
        AddRef();
        return S_OK;
    }
    return DeviceFileObject::QueryInterface(riid, object);
}

HRESULT PellionHandFile::GetModifiedTime(SYSTEMTIME* time) { return time ? (*time = time_, S_OK) : E_INVALIDARG; }

HRESULT PellionHandFile::CopyTo(LPCOLESTR path) { return CopyToEx(path, nullptr); }

// The progress object is not used. Without a connection the copy fails at once, before a staged
// file is made.
HRESULT PellionHandFile::CopyToEx(LPCOLESTR path, IProgress*)
{
    if (!path)
        return E_INVALIDARG;
    ICePellionJob* jobs = device_->JobAccess();
    if (!jobs)
        return E_FAIL;
    os::StagedFile staged(com::WideToUtf8(path));
    if (!staged.Ready())
        return E_FAIL;
    com::Bstr source = com::Bstr::Copy(devicePath_ + com::Utf8ToWide(name_));
    com::Bstr target = com::Bstr::Copy(com::Utf8ToWide(staged.TempPath()));
    // The filter writes to the temporary path. Any return before Commit leaves the target name
    // without the new content.
    const HRESULT hr = jobs->TransferFile(source.Get(), target.Get());
    if (FAILED(hr))
        return hr;
    return staged.Commit() ? S_OK : E_FAIL;
}

HRESULT PellionHandFile::GetLocalFileName(BSTR* name)
{
    if (!name)
        return E_INVALIDARG;
    *name = nullptr;
    // The name is empty until Initialize has run, and then there is nothing to offer.
    if (name_.empty())
        return E_FAIL;
    *name = com::AllocBstrUtf8(LocalJobFileName(name_));
    return S_OK;
}

}  // namespace nerabell::pellion

// Names an instrument lists, run through the device model's listing and
// copied into a PC folder: no crash, and nothing is ever written outside
// the folder. Each input line is one file name of the listing.

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "nerabell/objects/devices.h"
#include "nerabell/objects/pcobjects.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;
namespace fs = std::filesystem;

namespace {

// A listing is walked and copied the same way for its seventeenth name as
// for its sixteenth; more names would only add copies to every input.
constexpr size_t kMaxNames = 16;

// Made once: each input only removes what the one before left in it.
const fs::path& Destination() {
    static const fs::path dest = [] {
        fs::path made = fuzzinput::Folder() / "dest";
        fs::create_directories(made);
        return made;
    }();
    return dest;
}

// A file directly in the destination.
bool InDestination(std::string_view path) {
    const std::string_view dest = Destination().native();
    return path.size() > dest.size() + 1 && path.substr(0, dest.size()) == dest && path[dest.size()] == '/' &&
           path.find('/', dest.size() + 1) == std::string_view::npos;
}

bool IsDots(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

void EmptyDestination() {
    DIR* dir = ::opendir(Destination().c_str());
    FUZZ_CHECK(dir != nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDots(entry->d_name))
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) != 0) {
            std::error_code ec;
            fs::remove_all(Destination() / entry->d_name, ec);
        }
    }
    ::closedir(dir);
}

// Whether the fuzz folder holds nothing but the destination.
bool OnlyDestinationInFolder() {
    DIR* dir = ::opendir(fuzzinput::Folder().c_str());
    FUZZ_CHECK(dir != nullptr);
    bool only = true;
    while (const dirent* entry = ::readdir(dir))
        only = only && (IsDots(entry->d_name) || std::strcmp(entry->d_name, "dest") == 0);
    ::closedir(dir);
    return only;
}

// Answers every question with OK, as a prompt without scripted answers
// does, and keeps no record: nothing here reads one.
class QuietPrompt final : public IPrompt {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_INVALIDARG;
        *object = riid == IID_IUnknown || riid == IID_IPrompt ? static_cast<IPrompt*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }  // lives on the stack of one input
    ULONG Release() override { return 1; }
    HRESULT PushPlace() override { return ++depth_, S_OK; }
    HRESULT PopPlace() override { return depth_ == 0 ? E_POINTER : (--depth_, S_OK); }
    HRESULT AddText(LPCOLESTR) override { return S_OK; }
    HRESULT SetText(LPCOLESTR) override { return S_OK; }
    HRESULT AddProgress(int32_t) override { return S_OK; }
    HRESULT SetProgress(int32_t) override { return S_OK; }
    HRESULT AddButton(LPCOLESTR, IResponse*, int32_t) override { return S_OK; }
    HRESULT Run(int32_t buttons) override { return buttons == 0 ? E_INVALIDARG : 0; }
    HRESULT AddTextItem(LPCOLESTR, PromptItem* item) override { return *item = nextItem_++, S_OK; }
    HRESULT SetItemText(LPCOLESTR, PromptItem) override { return S_OK; }
    HRESULT AddProgressItem(int32_t, PromptItem* item) override { return *item = nextItem_++, S_OK; }
    HRESULT SetItemProgress(int32_t, PromptItem) override { return S_OK; }
    HRESULT SetHook(IButtonHook*) override { return S_OK; }
    HRESULT ClearButtons() override { return S_OK; }
    HRESULT Hide() override { return S_OK; }
    HRESULT Show() override { return S_OK; }
    HRESULT SetTitle(LPCOLESTR) override { return S_OK; }
    HRESULT SetIcon(int32_t) override { return S_OK; }
    HRESULT Clear() override { return S_OK; }

private:
    int depth_ = 0;
    PromptItem nextItem_ = 1;
};

// Receives each file at once, after checking where it goes: the empty
// file the download made there stands for what an instrument would send.
class MemoryProtocol final : public CommBase {
public:
    MemoryProtocol() : CommBase(nullptr) {}
    int32_t SendFiles(const LocalFileRecord*) override { return 0; }
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return ReceiveFile(entry, nullptr); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress*) override {
        FUZZ_CHECK(InDestination(entry->localPath));
        ReportProgress(100);
        return 1;
    }
    int32_t SendFile(const char*) override { return 0; }
    int32_t GetDirectory(DeviceFileEntry**) override { return 0; }
};

class FuzzModel final : public OldDevices {
public:
    HRESULT Initialize(os::HWND owner, LPCOLESTR parent) override { return InitModel(owner, parent, 4502, 4830, 4503); }
    HRESULT GetFlags(int32_t* flags) override { return *flags = 0xA38, S_OK; }
    HRESULT GetCommCapabilities(int32_t* caps) override { return *caps = 0xB2A7F, S_OK; }
    HRESULT Connect() override {
        if (!Protocol())
            SetProtocol(std::make_unique<MemoryProtocol>());
        return S_OK;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EmptyDestination();

    QuietPrompt prompt;
    FuzzModel model;
    model.Initialize(nullptr, u"\\Devices");
    model.Advise(&prompt);

    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t listed = 0;
    for (size_t at = 0; at <= input.size() && listed < kMaxNames; ++listed) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        const std::string name = input.substr(at, end - at);
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, name.c_str());
        entry->size = static_cast<uint32_t>(name.size());
        entry->attributes = name.empty() ? 0 : static_cast<uint8_t>(name[0]) & 0x3F;
        *tail = entry;
        tail = &entry->next;
        at = end + 1;
    }
    model.SetDirectoryList(head);

    com::Ptr<IDirectoryInfoEx> folder =
        com::Ptr<IDirectoryInfoEx>::Share(new DirectoryObject(Destination(), "dest", "folder", &prompt));
    for (const auto& child : AllChildren(*model.DirectoryFace())) {
        folder->CopyEx(child.Get(), nullptr);
        com::Bstr name;
        if (SUCCEEDED(child->GetName(name.Out()))) {
            com::Ptr<ISystemInfo> found;
            model.FindChild(name.Get(), found.Out());
            const std::string local = LocalFileName(name.View());
            FUZZ_CHECK(local.find('/') == std::string::npos && local != "." && local != "..");
        }
    }
    // Only the destination folder is in the fuzz folder.
    FUZZ_CHECK(OnlyDestinationInFolder());
    model.Terminate();
    return 0;
}

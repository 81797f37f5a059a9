// Names an instrument lists, run through the device model's listing and
// copied into a PC folder: no crash, and nothing is ever written outside
// the folder. Each input line is one file name of the listing.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "nerabell/objects/devices.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;
namespace fs = std::filesystem;

namespace {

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

// Writes each file at once, after checking where it goes.
class MemoryProtocol final : public CommBase {
public:
    MemoryProtocol() : CommBase(nullptr) {}
    int32_t SendFiles(const LocalFileRecord*) override { return 0; }
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return ReceiveFile(entry, nullptr); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress*) override {
        FUZZ_CHECK(InDestination(entry->localPath));
        if (const int fd = ::open(entry->localPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, entry->name, std::strlen(entry->name));
            ::close(fd);
        }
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

    simdev::FakePrompt prompt;
    FuzzModel model;
    model.Initialize(nullptr, u"\\Devices");
    model.Advise(&prompt);

    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t listed = 0;
    for (size_t at = 0; at <= input.size() && listed < 64; ++listed) {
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

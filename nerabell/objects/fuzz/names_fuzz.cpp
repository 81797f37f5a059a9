// Names an instrument lists, run through the device model's listing and
// copied into a PC folder: no crash, and nothing is ever written outside
// the folder. Each input line is one file name of the listing.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nerabell/objects/devices.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell;
namespace fs = std::filesystem;

namespace {

const fs::path& Destination() {
    static const fs::path dest = fuzzinput::Folder() / "dest";
    return dest;
}

// Writes each file at once, after checking where it goes.
class MemoryProtocol final : public CommBase {
public:
    MemoryProtocol() : CommBase(nullptr) {}
    int32_t SendFiles(const LocalFileRecord*) override { return 0; }
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return ReceiveFile(entry, nullptr); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress*) override {
        const fs::path target(entry->localPath);
        FUZZ_CHECK(target.parent_path() == Destination());
        std::ofstream(target, std::ios::binary) << entry->name;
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
    std::error_code ec;
    fs::remove_all(Destination(), ec);
    fs::create_directories(Destination());

    simdev::FakePrompt prompt;
    FuzzModel model;
    model.Initialize(nullptr, u"\\Devices");
    model.Advise(&prompt);

    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    for (size_t at = 0; at <= input.size() && names.size() < 64;) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        names.push_back(input.substr(at, end - at));
        auto* entry = new DeviceFileEntry();
        SetEntryText(entry->name, names.back().c_str());
        entry->size = static_cast<uint32_t>(names.back().size());
        entry->attributes = names.back().empty() ? 0 : static_cast<uint8_t>(names.back()[0]) & 0x3F;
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
    for (const auto& e : fs::directory_iterator(fuzzinput::Folder()))
        FUZZ_CHECK(e.path() == Destination());
    model.Terminate();
    return 0;
}

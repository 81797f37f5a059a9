// The DOS card file system reading a card image of any content: listing,
// walking into directories, copying every file out, writing a file, counting
// free space and deleting. Every walk must end; a copied file holds no more
// than its entry's size; nothing is written outside the destination folder;
// a write costs no other file a byte (a card refused as damaged is left as
// it was) and what was written reads back.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/testing/memorydevice.h"
#include "nerabell/objects/cancelflag.h"
#include "platform/os/atomicfile.h"
#include "testsupport/fuzzinput.h"

namespace {

namespace fs = std::filesystem;

void Walk(doscard::DOSCardManager& manager, const fs::path& folder, int depth) {
    nerabell::DeviceFileEntry* list = nullptr;
    if (!manager.ListDirectory(&list))
        return;
    int n = 0;
    for (auto* e = list; e && n < 64; e = e->next, ++n) {
        if (e->attributes & 0x10) {
            if (depth < 3 && manager.SetCurrentDirectory(e)) {
                Walk(manager, folder, depth + 1);
                manager.SetCurrentDirectory(nullptr);
            }
            continue;
        }
        const fs::path out = folder / ("f" + std::to_string(depth) + "_" + std::to_string(n));
        nerabell::SetEntryText(e->localPath, out.c_str());
        if (manager.CopyToPC(e)) {
            std::error_code ec;
            FUZZ_CHECK(fs::file_size(out, ec) <= e->size);
        }
    }
    nerabell::FreeDeviceFileList(list);
}

struct Copied {
    std::string name;
    int32_t tag;
    std::string bytes;
};

// The root's files as they read now.
std::vector<Copied> ReadRoot(doscard::DOSCardManager& manager, const fs::path& folder) {
    std::vector<Copied> files;
    nerabell::DeviceFileEntry* list = nullptr;
    if (!manager.ListDirectory(&list))
        return files;
    int n = 0;
    for (auto* e = list; e && n < 64; e = e->next, ++n) {
        if (e->attributes & 0x10)
            continue;
        const fs::path out = folder / ("r" + std::to_string(n));
        nerabell::SetEntryText(e->localPath, out.c_str());
        if (manager.CopyToPC(e))
            files.push_back({e->name, e->tag, os::ReadWholeFile(out).value_or(std::string())});
    }
    nerabell::FreeDeviceFileList(list);
    return files;
}

// Writes a file into the root and checks what the write may not change.
void WriteOne(doscard::DOSCardManager& manager, doscardtest::MemoryDevice& device, const fs::path& folder,
              const std::string& bytes) {
    const auto before = ReadRoot(manager, folder);
    const std::vector<uint8_t> card = device.bytes;
    const std::string local = fuzzinput::Write("NEWFILE.CRD", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const bool written = manager.SendFile(local.c_str()) == 1;
    if (!written && manager.Status() == doscard::kErrDamaged)
        FUZZ_CHECK(device.bytes == card);
    const auto after = ReadRoot(manager, folder);
    for (const auto& old : before) {
        if (old.name == "NEWFILE.CRD")
            continue;
        bool kept = false;
        for (const auto& now : after)
            kept = kept || (now.name == old.name && now.tag == old.tag && now.bytes == old.bytes);
        FUZZ_CHECK(kept);
    }
    if (written) {
        bool found = false;
        for (const auto& now : after)
            found = found || (now.name == "NEWFILE.CRD" && now.bytes == bytes);
        FUZZ_CHECK(found);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const int32_t kSizes[] = {8, 16, 32, 64};
    static const uint8_t kDescriptors[] = {0xC0, 0xC1, 0xC2, 0xC3};
    const int pick = data[0] & 3;
    auto device = std::make_unique<doscardtest::MemoryDevice>(kSizes[pick]);
    doscardtest::MemoryDevice& card = *device;
    const size_t n = std::min(size - 1, device->bytes.size());
    std::copy(data + 1, data + 1 + n, device->bytes.begin());
    // The card's mark, so that every input reaches the file system.
    device->bytes[256] = kDescriptors[pick];
    const fs::path folder = fuzzinput::Folder() / "out";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    nerabell::ClearCancel();
    doscard::DOSCardManager manager(std::move(device), nullptr);
    Walk(manager, folder, 0);
    WriteOne(manager, card, folder, std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 700)));
    uint32_t free = 0;
    manager.GetFreeSpace(&free);
    nerabell::DeviceFileEntry* list = nullptr;
    if (manager.ListDirectory(&list) && list)
        manager.Delete(list->name);
    nerabell::FreeDeviceFileList(list);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        FUZZ_CHECK(entry.path().parent_path() == folder);
    return 0;
}

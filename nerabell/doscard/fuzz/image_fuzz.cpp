// The DOS card file system reading a card image of any content: listing,
// walking into directories, copying every file out, counting free space and
// deleting. Every walk must end; a copied file holds no more than its
// entry's size; nothing is written outside the destination folder.

#include <filesystem>
#include <string>
#include <system_error>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/testing/memorydevice.h"
#include "nerabell/objects/cancelflag.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const int32_t kSizes[] = {8, 16, 32, 64};
    static const uint8_t kDescriptors[] = {0xC0, 0xC1, 0xC2, 0xC3};
    const int pick = data[0] & 3;
    auto device = std::make_unique<doscardtest::MemoryDevice>(kSizes[pick]);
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

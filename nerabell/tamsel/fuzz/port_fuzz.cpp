// Whatever a collector answers, in slices as a line delivers them, to the
// protocol object's loops: the wake-up, the listing of every mask and the
// XMODEM download of the first file listed. A listing holds no more files
// than lines came; a download reported done holds the listed size exactly.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/testing/memorycomport.h"
#include "nerabell/tamsel/pcomms.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/slicedlink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell;
    fuzzinput::SlicedLink line(data, size);
    port::testing::MemoryLineScope scope(line);
    ClearCancel();
    const SerialSettings settings;
    tamsel::PComms comms(&settings);

    DeviceFileEntry* list = nullptr;
    const int32_t listed = comms.GetDirectory(&list);
    const auto* stream = line.Stream();
    const auto lines = std::count(stream, stream + line.Delivered(), '\n');
    long entries = 0;
    for (const DeviceFileEntry* e = list; e; e = e->next)
        ++entries;
    FUZZ_CHECK(entries <= lines);
    FUZZ_CHECK(listed || !list);

    // Without a listing the download still runs, for a file of a set size.
    DeviceFileEntry fallback;
    SetEntryText(fallback.name, "A.RAW");
    fallback.size = 1500;
    DeviceFileEntry& entry = list ? *list : fallback;
    const std::string local = (fuzzinput::Folder() / "download").string();
    SetEntryText(entry.localPath, local.c_str());
    if (!line.Exhausted() && comms.ReceiveFile(&entry)) {
        struct stat st {};
        FUZZ_CHECK(::stat(local.c_str(), &st) == 0);
        FUZZ_CHECK(static_cast<uint64_t>(st.st_size) == entry.size);
    }
    FreeDeviceFileList(list);
    return 0;
}

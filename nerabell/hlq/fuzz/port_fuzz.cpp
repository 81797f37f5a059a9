// Whatever a receiver answers, in slices as a line delivers them, to the
// loops of either protocol object (bit 0 of the first byte: 0 host mode,
// 1 file system): the link set-up, the listing and the download of the
// first file listed. A listing holds no more files than answers came; a
// file never holds more bytes than came, and a host-mode download reported
// done holds the listed size exactly.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "nerabell/hlq/microzcomm.h"
#include "nerabell/hlq/pash.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/testing/memorycomport.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/slicedlink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell;
    if (size == 0)
        return 0;
    const bool fileSystem = data[0] & 1;
    fuzzinput::SlicedLink line(data + 1, size - 1);
    port::testing::MemoryLineScope scope(line);
    ClearCancel();
    const SerialSettings settings;
    std::unique_ptr<hlq::Z12Comm> comm = fileSystem ? std::make_unique<hlq::MicroZComm>(&settings)
                                                    : std::make_unique<hlq::Z12Comm>(&settings);
    FUZZ_CHECK(comm->OpenPort());

    // As the model does: the link when it connects, the listing after it.
    comm->PrepareLink();
    DeviceFileEntry* list = nullptr;
    const int32_t listed = comm->GetDirectory(&list);
    FUZZ_CHECK(listed || !list);
    const auto* stream = line.Stream();
    // A file-system file is one reply line; a host-mode file two agreeing headers.
    const auto answers = fileSystem ? std::count(stream, stream + line.Delivered(), '\n')
                                    : static_cast<long>(line.Delivered() / (2 * hlq::HostFileHeader::kSize));
    long entries = 0;
    for (const DeviceFileEntry* e = list; e; e = e->next)
        ++entries;
    FUZZ_CHECK(entries <= answers);

    if (list && !line.Exhausted()) {
        const std::string local = (fuzzinput::Folder() / "download").string();
        SetEntryText(list->localPath, local.c_str());
        const size_t before = line.Delivered();
        if (comm->ReceiveFile(list)) {
            struct stat st {};
            FUZZ_CHECK(::stat(local.c_str(), &st) == 0);
            const auto got = static_cast<uint64_t>(st.st_size);
            if (fileSystem) {
                FUZZ_CHECK(got > 0);
                // The composite's fixed parts and a missing almanac are the PC's own.
                FUZZ_CHECK(got <= line.Delivered() - before + 8 + 4 + 2240);
            } else {
                FUZZ_CHECK(got == list->size);
            }
        }
    }
    FreeDeviceFileList(list);
    return 0;
}

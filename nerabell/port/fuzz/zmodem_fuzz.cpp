// The library's ZModem class fed a peer's bytes of any kind. The first byte
// chooses the side: a receiver must end, and every file it keeps lies in its
// folder and holds no more bytes than the peer sent; a sender must end.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "nerabell/port/testing/memoryzmodem.h"
#include "testsupport/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    if (size == 0) return 0;
    const fs::path folder = fuzzinput::Folder() / "received";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);

    nerabell::port::testing::MemoryZModem z;
    z.Feed(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (data[0] & 1) {
        const fs::path source = fuzzinput::Folder() / "source.bin";
        std::ofstream(source, std::ios::binary) << std::string(3000, 'S');
        z.Begin(nullptr, {});
        z.SendFiles({source});
        return 0;
    }
    z.Begin(nullptr, folder);
    z.ReceiveFiles();
    const fs::path root = fs::canonical(folder);
    for (const fs::path& p : z.Received()) {
        FUZZ_CHECK(fs::weakly_canonical(p).parent_path() == root);
        FUZZ_CHECK(fs::file_size(p) <= size);
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) FUZZ_CHECK(entry.path().parent_path() == folder);
    for (const auto& entry : fs::directory_iterator(fuzzinput::Folder()))
        FUZZ_CHECK(entry.path() == folder || entry.path().filename() == "source.bin");
    return 0;
}

// A downloaded receiver file of any content turned into a local receiver
// file: the first 5 bytes are the held bytes, the rest the file. The
// conversion ends, keeps the file's length, and succeeds only when the
// file's frames are all sound.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "nerabell/pellion/plqfile.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell::pellion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeldBytes)
        return 0;
    HeldBytes held;
    std::copy_n(data, kHeldBytes, held.begin());
    const auto path = fuzzinput::Folder() / "download.bin";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + kHeldBytes), static_cast<std::streamsize>(size - kHeldBytes));
    }
    DirectoryEntry entry;
    entry.name = "FUZZ";
    bool badFormat = false;
    const bool ok = ConvertDownload(path.c_str(), held, [&] { return std::optional(entry); }, &badFormat);
    if (ok && badFormat)
        std::abort();
    if (std::filesystem::file_size(path) != size - kHeldBytes)
        std::abort();
    return 0;
}

// Tamsel listing replies of any kind, line by line under every mask: a
// listed file's name is a plain name with its mask's extension, its kind
// one of the mask's, and a line beyond the collector's buffer is refused
// by the reader before it gets here.

#include <string>
#include <string_view>

#include "nerabell/tamsel/tamsellisting.h"
#include "testsupport/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell::tamsel;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const Mask& mask : kMasks) {
        std::optional<std::string> firstRaw;
        for (size_t at = 0; at < input.size();) {
            size_t end = input.find('\n', at);
            if (end == std::string_view::npos) end = input.size();
            std::string_view line = input.substr(at, std::min(end - at, kMaxListingLine));
            at = end + 1;
            auto file = ParseListingLine(line, mask, &firstRaw);
            if (!file) continue;
            const std::string ext = mask.extension;
            FUZZ_CHECK(file->name.size() > ext.size());
            FUZZ_CHECK(file->name.compare(file->name.size() - ext.size(), ext.size(), ext) == 0);
            const std::string stem = file->name.substr(0, file->name.size() - ext.size());
            FUZZ_CHECK(stem.find('/') == std::string::npos && stem.find('\\') == std::string::npos);
            FUZZ_CHECK(stem != "." && stem != "..");
            if (ext == ".RAW")
                FUZZ_CHECK(file->kind == kKindRawFirst || file->kind == kKindRawOther);
            nerabell::DeviceFileEntry entry;
            FillEntry(*file, &entry);
            FUZZ_CHECK(KindCodeOf(entry) == file->kind);
        }
    }
    return 0;
}

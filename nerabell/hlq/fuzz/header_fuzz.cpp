// Host-mode file headers of any kind, 80 bytes each, through the decoder
// and the listing's namer: a name is a site of at most four characters, a
// day of three digits, a letter and ".HLQ", or no name at all.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "nerabell/hlq/pash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell::hlq;
    HostNamer namer;
    if (DecodeHostHeader(data, size) && size != HostFileHeader::kSize)
        std::abort();
    for (size_t at = 0; at + HostFileHeader::kSize <= size; at += HostFileHeader::kSize) {
        const std::optional<HostFileHeader> h = DecodeHostHeader(data + at, HostFileHeader::kSize);
        if (!h || h->site.size() > 4)
            std::abort();
        const int day = HostDayOfYear(h->week, h->seconds);
        if (day < 1 || day > 366)
            std::abort();
        if (const std::optional<std::string> name = namer.Next(*h)) {
            if (name->size() != h->site.size() + 8 || name->compare(name->size() - 4, 4, ".HLQ") != 0)
                std::abort();
        }
    }
    return 0;
}

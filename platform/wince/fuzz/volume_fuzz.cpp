// Device volume files on any bytes: a volume that reads writes the same bytes
// back, and every sort order of its databases is a permutation of its records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/wince/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto image = wince::ParseVolume(bytes);
    if (!image)
        return 0;
    if (wince::SerializeVolume(*image) != bytes)
        std::abort();
    for (const wince::StoredDatabase& d : image->databases)
        for (const wince::SortSpec& s : d.sorts) {
            const std::vector<size_t> order = d.Order(s.propid);
            std::vector<bool> seen(d.records.size());
            if (order.size() != d.records.size())
                std::abort();
            for (size_t i : order) {
                if (i >= seen.size() || seen[i])
                    std::abort();
                seen[i] = true;
            }
        }
    return 0;
}

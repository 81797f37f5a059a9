// $PASH reply lines of any kind through the field split and the number and
// name readers the listings use: every field lies inside the reply, and a
// name only goes into a command line when it is plain.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nerabell/hlq/pash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nerabell::hlq;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (int n = 1; n <= 16; ++n) {
        const std::optional<std::string> field = PashField(n, reply);
        if (!field)
            break;
        total += field->size();
        if (total > size || (n > 1 && field->find(',') != std::string::npos))
            std::abort();
        FieldNumber(*field);
        IsPlainFileFlags(*field);
        DirectorySuffix(*field);
        if (SeriesListedName(*field, SeriesLetter(*field)).size() > 12)
            std::abort();
        if (IsCommandSafeName(*field) && field->find_first_of(",*\r\n\\") != std::string::npos)
            std::abort();
    }
    return 0;
}

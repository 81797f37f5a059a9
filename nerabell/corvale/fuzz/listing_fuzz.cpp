// The listing lines of the text command set fed any bytes: each line is
// checked, and a line that passes is read as a listing line, a status line
// and a name to delete.

#include <string_view>

#include "nerabell/corvale/oem3.h"
#include "testsupport/fuzzinput.h"

using namespace nerabell::corvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find("\r\n", start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(start, end - start);
        start = end + 2;
        auto checked = CheckedLine(line);
        if (!checked)
            continue;
        FUZZ_CHECK(line.substr(0, checked->size()) == *checked);
        const ListingLine l = ParseListingLine(*checked);
        FUZZ_CHECK(l.name.size() <= checked->size());
        StatusSaysIncomplete(*checked);
        if (auto command = DeleteCommand(l.name))
            FUZZ_CHECK(command->find('\r') == std::string::npos || l.name.find('\r') != std::string::npos);
    }
    return 0;
}

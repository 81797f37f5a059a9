// The almanac factory on any bytes, with the file type the user guessed taken
// from the first byte: what loads sits in its own slot and the almanac's
// stream form reads back equal. The factory reads the input in memory.

#include <memory>
#include <sstream>
#include <string_view>

#include "indep/almanac/factory/fctalm.h"
#include "testsupport/fuzzinput.h"

namespace {

std::unique_ptr<VAlmanac> Load(std::string_view bytes, unsigned code, int* skipped) {
    try {
        VAlmanacFactory factory(bytes, "input.alm", code, 2000);
        std::unique_ptr<VAlmanac> almanac = factory.CreateAlmanac();
        *skipped = factory.GetSkippedRecords();
        return almanac;
    } catch (const VAlmanacAbstractParser::VXAlmanacParser&) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned code = data[0] % (kAlmanacCodeNothing + 1);
    int skipped = -1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::unique_ptr<VAlmanac> almanac = Load(bytes, code, &skipped);
    if (!almanac)
        return 0;
    FUZZ_CHECK(skipped >= 0);
    for (unsigned short n = 1; n <= kAlmanacSlots; ++n) {
        if (!almanac->IsValid(n))
            continue;
        const VAlmanacStruct& r = *almanac->GetStruct(n);
        FUZZ_CHECK(r.IsGlonass() ? r.gloNumber == n : r.PRN == n);
    }
    std::stringstream stream;
    stream << *almanac;
    VAlmanac read;
    stream >> read;
    FUZZ_CHECK(stream && read == *almanac);
    return 0;
}

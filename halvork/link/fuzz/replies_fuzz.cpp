// Whatever a receiver answers: the log framer, the capability rules and the
// two group-log parsers take it without reading out of bounds. The first
// byte picks the reader.

#include <cstdint>
#include <string_view>

#include "classlib/base/oemframe.h"
#include "halvork/link/download.h"
#include "halvork/link/notice.h"
#include "halvork/link/receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const int n = static_cast<int>(std::min<size_t>(size - 1, 1 << 16));
    const std::string_view text(reinterpret_cast<const char*>(rest), static_cast<size_t>(n));
    switch (data[0] % 4) {
    case 0: {
        size_t frame = 0;
        if (oemframe::CheckOem4Log(rest, static_cast<size_t>(n), halvork::kLogAreaSize, &frame) ==
                oemframe::Oem4Verdict::kWhole &&
            (frame > static_cast<size_t>(n) || frame < 14))
            __builtin_trap();
        break;
    }
    case 1:
        (void)halvork::ReadCapabilities(rest, n, data[0] & 0x80 ? 1 : 0);
        (void)halvork::CapabilitiesOfLog(rest, n, data[0] & 0x80 ? 1 : 0);
        break;
    case 2: {
        halvork::ISGroup group;
        (void)halvork::ParseGroupComConfig(text, &group);
        break;
    }
    default: {
        halvork::ISGroup group;
        bool glonass = false;
        (void)halvork::ParseGroupDefinition(&glonass, text, &group);
        break;
    }
    }
    return 0;
}

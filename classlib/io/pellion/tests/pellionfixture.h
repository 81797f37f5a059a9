#pragma once
// Test-only writer of a Pellion file's start: the common header with the
// site record inside it.

#include <algorithm>
#include <cstring>
#include <string>

#include "classlib/io/cmc/tests/cmcfixture.h"
#include "classlib/io/pellion/getpellionfile.h"

namespace pellionfixture {

using kestrova::PellionSiteRecord;

struct Site {
    int kind = 0;
    int radius = 0, slantOffset = 0, verticalOffset = 0, height = 0;  // mm
    std::string name, number;
};

// Common header of file type `type` with the site record at 71.
inline cmcfixture::Bytes headerAndSite(int type, const Site& s)
{
    cmcfixture::Bytes b(PellionSiteRecord::kOffset + PellionSiteRecord::kSize, 0);
    std::memcpy(b.data(), "Pellion raw data", 16);
    b[60] = 0x1A;
    std::memcpy(b.data() + 61, "VELMORA", 7);
    b[68] = static_cast<unsigned char>(type);
    b[69] = 1;
    const size_t r = PellionSiteRecord::kOffset;
    cmcfixture::put(b, r + PellionSiteRecord::kRadius, static_cast<uint16_t>(s.radius), 2);
    cmcfixture::put(b, r + PellionSiteRecord::kSlantOffset, static_cast<uint16_t>(s.slantOffset), 2);
    cmcfixture::put(b, r + PellionSiteRecord::kVerticalOffset, static_cast<uint16_t>(s.verticalOffset), 2);
    std::memcpy(b.data() + r + PellionSiteRecord::kName, s.name.data(), std::min<size_t>(16, s.name.size()));
    std::memcpy(b.data() + r + PellionSiteRecord::kNumber, s.number.data(), std::min<size_t>(16, s.number.size()));
    cmcfixture::put(b, r + PellionSiteRecord::kHeight, static_cast<uint16_t>(s.height), 2);
    b[r + PellionSiteRecord::kKind] = static_cast<unsigned char>(s.kind);
    return b;
}

}  // namespace pellionfixture

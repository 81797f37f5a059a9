#include "classlib/base/oemframe.h"

#include "classlib/base/hextext.h"

namespace oemframe {

bool TextXorOk(const char* line, const char* star) {
    // Both check characters must be hex digits: anything else is a damaged
    // line, never a checksum that happens to match.
    const int high = iHexDigit(star[1]);
    const int low = high < 0 ? -1 : iHexDigit(star[2]);
    if (high < 0 || low < 0)
        return false;
    unsigned char sum = 0;
    for (const char* p = line + 1; p < star; ++p)
        sum ^= static_cast<unsigned char>(*p);
    return sum == ((high << 4) | low);
}

}  // namespace oemframe

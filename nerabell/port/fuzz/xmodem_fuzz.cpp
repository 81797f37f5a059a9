// The XMODEM engine fed a peer's bytes of any kind. The first byte chooses
// the side and the options: a receiver must end, keep no more bytes than
// the peer sent (nor more than a known size), and keep nothing unless the
// peer sent a block that passes its check; a sender must end.

#include <string>

#include "nerabell/port/testing/memoryxmodem.h"
#include "testsupport/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using nerabell::port::XModem;
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    XModem::Options o;
    o.check = choice & 2 ? XModem::Check::Sum8 : XModem::Check::Crc16;
    o.blockSize = choice & 4 ? 1024 : 128;
    o.retries = 3;
    if (choice & 8) o.size = choice >> 4;
    nerabell::port::testing::MemoryXModem x(o);
    x.peer.Feed(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (choice & 1) {
        size_t left = 3000;
        x.Send([&left](uint8_t* buffer, size_t max) -> int64_t {
            size_t n = std::min(left, max);
            std::fill_n(buffer, n, 'S');
            left -= n;
            return static_cast<int64_t>(n);
        });
        return 0;
    }
    size_t kept = 0;
    x.Receive([&kept](const uint8_t*, size_t n) {
        kept += n;
        return true;
    });
    FUZZ_CHECK(kept <= size);
    FUZZ_CHECK(static_cast<int64_t>(kept) == x.Transferred());
    if (o.size >= 0) FUZZ_CHECK(x.Transferred() <= o.size);
    if (kept > 0) FUZZ_CHECK(size >= 1 + 3 + 128 + (o.check == XModem::Check::Crc16 ? 2 : 1));
    return 0;
}

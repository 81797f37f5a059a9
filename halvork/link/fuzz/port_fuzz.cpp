// Whatever a receiver answers, in slices as a line delivers them, to the
// port loop: the identification by the VERSION log, log reads, an answered
// command and the group download. A log taken is whole and its CRC holds.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "classlib/base/crc32.h"
#include "classlib/base/oemframe.h"
#include "halvork/link/notice.h"
#include "halvork/link/receiver.h"
#include "platform/os/clock.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/slicedlink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        halvork::SetNoticeBox({});
        return true;
    }();
    (void)quiet;
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    // No Bluetooth library: the port runs over the fuzzer's line alone.
    halvork::ISReceiver rx(waits, "/nonexistent/orbelle-fuzz");
    auto line = std::make_unique<fuzzinput::SlicedLink>(data, size);
    const fuzzinput::SlicedLink& peer = *line;
    rx.Port().OpenOver(std::move(line));

    auto checkLog = [&] {
        const int length = oemframe::Oem4Length(rx.LogArea());
        FUZZ_CHECK(length <= halvork::kLogAreaSize);
        FUZZ_CHECK(nTestCrc32::TestBinary(rx.LogArea(), length) == 0);
    };
    if (rx.ReadVersion())
        checkLog();
    // Each step while the peer has bytes left (a hung-up line only fails);
    // short log waits: what is still to come is there after a look or two.
    for (int i = 0; i < 4 && !peer.Exhausted(); ++i)
        if (rx.ReadLog(20))
            checkLog();
    if (!peer.Exhausted())
        (void)rx.SendChecked("group add POWERUP\r\n");
    halvork::ISGroup group;
    if (!peer.Exhausted())
        (void)rx.DownloadGroup(&group);
    FUZZ_CHECK(rx.Port().FillCount() <= halvork::kReadBufferSize);
    return 0;
}

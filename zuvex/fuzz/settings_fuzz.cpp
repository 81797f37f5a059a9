// Whatever a receiver answers, in slices as a line delivers them, to the
// link's settings reads: the receiver status, the configuration status and
// the version, each a request, its acknowledgement and the reply. What a
// read gives holds the reply's own bounds.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/os/clock.h"
#include "testsupport/fuzzinput.h"
#include "testsupport/slicedlink.h"
#include "zuvex/link.h"

namespace {

class NoStatus final : public zuvex::StatusLines {
public:
    int AddLine(const std::string&) override { return 0; }
    void AppendTo(int, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    NoStatus status;
    zuvex::ReceiverLink link(status, waits);
    link.OpenOver(std::make_unique<fuzzinput::SlicedLink>(data, size));

    int mask = -1;
    if (link.ReadReceiverStatus(&mask))
        FUZZ_CHECK(mask >= 0 && mask <= 656);
    zuvex::NCMCMsgStatusConfig config;
    if (link.ReadStatusConfig(config))
        FUZZ_CHECK(config.Payload()[0] == 3);
    zuvex::NCMCMsgVersionInfo version;
    if (link.Send(zuvex::NCMCDataRequest(ncmc::kMsgInformation)) && link.Receive(version))
        FUZZ_CHECK(version.SoftwareId().size() <= 14 && version.BootSoftwareId().size() <= 14);
    return 0;
}

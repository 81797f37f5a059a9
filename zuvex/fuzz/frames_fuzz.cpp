// The bytes a receiver sends, read as the link reads them: each frame found
// is tried as an acknowledgement and as each reply the link expects.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/os/clock.h"
#include "zuvex/link.h"

namespace {

// The fuzzer's bytes as a link: all there at once, then gone.
class BytesLink final : public transport::ByteTransport {
public:
    BytesLink(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    long ReadNow(void* buffer, size_t max) override
    {
        if (at_ == size_)
            return -1;
        const size_t n = std::min(max, size_ - at_);
        std::memcpy(buffer, data_ + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }
    long WriteNow(const void*, size_t length) override { return static_cast<long>(length); }
    bool PollReady(transport::Direction, transport::Millis) override { return true; }
    int InputCount() override { return static_cast<int>(size_ - at_); }
    int OutputCount() override { return 0; }
    void PurgeInput() override {}
    void PurgeOutput() override {}

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    os::ManualClock clock;
    transport::WaitContext waits(&clock);
    BytesLink link(data, size);
    zuvex::NCMCMsgRxStatus status;
    zuvex::NCMCMsgStatusConfig config;
    zuvex::NCMCMsgVersionInfo version;
    // Every frame is looked at; none is taken, so the search runs to the end.
    zuvex::AwaitFrame(link, waits, waits.After(transport::Millis(1000)), [&](const uint8_t* frame, size_t n) {
        if (n + 2 == zuvex::kAckFrameSize)
            (void)zuvex::NCMCIsAckFor(frame, frame[4]);
        const uint16_t sum = static_cast<uint16_t>(frame[n] | frame[n + 1] << 8);
        zuvex::NCMCMessage* replies[] = {&status, &config, &version};
        for (zuvex::NCMCMessage* m : replies)
            if (n == 4u + m->Length())
                (void)m->Decode(frame + 4, sum);
        (void)status.ElevationMaskDegrees();
        (void)version.SoftwareId();
        return false;
    });
    return 0;
}

#pragma once
// The byte transport over an infrared link of platform/irda: no speed and
// no modem lines; a link whose peer closed or failed reads and writes as
// gone.

#include "platform/irda/irda.h"
#include "platform/transport/transport.h"

namespace transport {

// An open link, not owned (IrdaPortClose stays with the opener).
class IrdaTransport final : public ByteTransport {
public:
    explicit IrdaTransport(irda::IrdaHandle link) : link_(link) {}

    long ReadNow(void* buffer, size_t max) override;
    long WriteNow(const void* data, size_t length) override;
    bool PollReady(Direction direction, Millis wait) override;
    int InputCount() override;
    int OutputCount() override;
    void PurgeInput() override;
    // What is queued for the link cannot be taken back.
    void PurgeOutput() override {}

private:
    irda::IrdaHandle link_;
};

}  // namespace transport

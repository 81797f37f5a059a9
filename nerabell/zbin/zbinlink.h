#pragma once
// What the Z-Bin protocol object and the feature-code one share on the
// line: the synchronisation exchange, acknowledged command blocks, and
// blocks received and sent with acknowledgement.

#include <string>

#include "nerabell/objects/commbase.h"
#include "platform/transport/transport.h"

namespace nerabell::zbin {

// The collector's synchronisation text, read past what comes before it (the
// late answer to an operation given up), up to a bound; each byte is waited
// for `gap` at most. Stopped: cancelled.
transport::Io ReadCollectorSync(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis gap);
// The collector's negotiation block: whatever comes before its four leading
// zero bytes is passed over, up to a bound; each byte is waited for `gap`.
transport::Io ReadNegotiation(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis gap,
                              std::string* block);

class ZBinLink : public CommBase {
public:
    static constexpr int32_t kReadTimeoutMs = 2000;

    explicit ZBinLink(const SerialSettings* settings);

    // Sends a command block until acknowledged (bounded by the retry count;
    // the cancel flag ends the attempts).
    bool Command(uint16_t code, uint16_t parameter);

protected:
    // Writes the PC's text and looks for the collector's, up to the retry
    // count; `pauseMs` waits before each read. A cancel ends the attempts.
    bool Synchronise(uint32_t pauseMs = 0);
    // ReadCollectorSync on the port.
    transport::Io AwaitCollectorSync();
    // Keeps whether the link was made; a failure is kept as the error:
    // "Transfer aborted." after a cancel (a link made meanwhile is ended),
    // else the connection error `failedText`.
    bool Connected(bool made, int32_t failedText);
    // Exactly `size` bytes that `check` accepts, acknowledged; a block that
    // does not arrive whole is refused and asked for again (bounded).
    bool ReceiveBlockOf(std::string* block, size_t size, const BlockCheck& check = {});
    bool SendBlockOf(const std::string& block);
    bool WriteAll(const std::string& bytes);
    // Whether the cancel flag is set; if so the operation ends with
    // "Transfer aborted." and the collector is sent back to command mode.
    bool Aborted();

    bool connected_ = false;
};

}  // namespace nerabell::zbin

#pragma once
// What the Z-Bin protocol object and the feature-code one share on the
// line: the synchronisation exchange, acknowledged command blocks, and
// blocks received and sent with acknowledgement.

#include <string>

#include "nerabell/objects/commbase.h"

namespace nerabell::zbin {

class ZBinLink : public CommBase {
public:
    static constexpr int32_t kReadTimeoutMs = 2000;

    explicit ZBinLink(const SerialSettings* settings);

    // Sends a command block until acknowledged (bounded by the retry count;
    // the cancel flag ends the attempts).
    bool Command(uint16_t code, uint16_t parameter);

protected:
    // Writes the PC's text and looks for the collector's, up to the retry
    // count; `pauseMs` waits before each read.
    bool Synchronise(uint32_t pauseMs = 0);
    // Reads up to the collector's text, past what came before it (the late
    // answer to an operation given up), bounded; false when the line fell
    // silent first.
    bool AwaitCollectorSync();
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

#include "nerabell/zbin/zbinlink.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/zbin/zbinblocks.h"

namespace nerabell::zbin {

namespace {
// Bytes read past while looking for the collector's text in one attempt.
constexpr size_t kSyncSearchLimit = 1024;
}  // namespace

ZBinLink::ZBinLink(const SerialSettings* settings) : CommBase(settings) { SetReadTimeout(kReadTimeoutMs); }

bool ZBinLink::WriteAll(const std::string& bytes) {
    const auto n = static_cast<int32_t>(bytes.size());
    return port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(bytes.data()), n) == n;
}

bool ZBinLink::Synchronise(uint32_t pauseMs) {
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        if (!WriteAll(std::string(kPcSync))) continue;
        if (pauseMs) port::PortWaitMs(Port(), pauseMs);
        if (AwaitCollectorSync()) return true;
        if (CancelSet()) return false;
    }
    return false;
}

bool ZBinLink::AwaitCollectorSync() {
    std::string seen;
    while (seen.size() < kSyncSearchLimit) {
        uint8_t c;
        if (port::PortRead(Port(), &c, 1) != 1) return false;
        seen.push_back(static_cast<char>(c));
        if (seen.ends_with(kCollectorSync)) return true;
    }
    return false;
}

bool ZBinLink::Command(uint16_t code, uint16_t parameter) {
    const std::string block = CommandBlock(code, parameter);
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        if (Aborted()) return false;
        // What we queued (the ACK of the last block received) must leave
        // before the command, not be discarded with the stale input.
        port::ComPortDrain(Port());
        port::PortFlushRx(Port());
        if (SendBlockOf(block)) return true;
    }
    Aborted();
    return false;
}

bool ZBinLink::Aborted() {
    if (!CancelSet()) return false;
    // The cancel may land after the collector had its acknowledgement and
    // went on: the end command takes it back to command mode, and the
    // next operation connects again.
    StoreError(kErrAborted);
    EndOperation();
    return true;
}

bool ZBinLink::SendBlockOf(const std::string& block) {
    return SendBlock(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int32_t>(block.size())) != 0;
}

bool ZBinLink::ReceiveBlockOf(std::string* block, size_t size, const BlockCheck& check) {
    block->assign(size, '\0');
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        if (ReceiveBlock(reinterpret_cast<uint8_t*>(block->data()), static_cast<int32_t>(size), check)) return true;
        if (Aborted()) return false;
    }
    return false;
}

}  // namespace nerabell::zbin

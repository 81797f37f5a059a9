#include "nerabell/zbin/zbinlink.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/zbin/zbinblocks.h"
#include "platform/protocol/linkio.h"

namespace nerabell::zbin {

namespace {
// Bytes read past while looking for the collector's text in one attempt.
constexpr size_t kSyncSearchLimit = 1024;
constexpr size_t kNegotiationLead = 4;  // its two first fields, zero
}  // namespace

transport::Io ReadCollectorSync(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis gap) {
    return protocol::AwaitMark(link, waits, std::string(kCollectorSync), kSyncSearchLimit, gap);
}

transport::Io ReadNegotiation(transport::ByteTransport& link, transport::WaitContext& waits, transport::Millis gap,
                              std::string* block) {
    block->clear();
    const std::string lead(kNegotiationLead, '\0');
    transport::Io io = protocol::AwaitMark(link, waits, lead, kSyncSearchLimit, gap);
    std::string rest;
    if (io == transport::Io::Ok)
        io = protocol::ReadCount(link, waits, kNegotiationSize - kNegotiationLead, gap, &rest);
    if (io == transport::Io::Ok)
        *block = lead + rest;
    return io;
}

ZBinLink::ZBinLink(const SerialSettings* settings) : CommBase(settings) { SetReadTimeout(kReadTimeoutMs); }

bool ZBinLink::WriteAll(const std::string& bytes) {
    const auto n = static_cast<int32_t>(bytes.size());
    return port::PortWrite(Port(), reinterpret_cast<const uint8_t*>(bytes.data()), n) == n;
}

bool ZBinLink::Synchronise(uint32_t pauseMs) {
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        if (!WriteAll(std::string(kPcSync))) continue;
        if (pauseMs) port::PortWaitMs(Port(), pauseMs, Waits());
        const transport::Io io = AwaitCollectorSync();
        if (io == transport::Io::Ok) return true;
        if (io == transport::Io::Stopped || CancelSet()) return false;
    }
    return false;
}

transport::Io ZBinLink::AwaitCollectorSync() { return ReadCollectorSync(Link(), Waits(), ReadWait()); }

bool ZBinLink::Connected(bool made, int32_t failedText) {
    connected_ = made;
    SetLinkReady(made);
    // A cancel while connecting is the user's, not a failed connection; a
    // link made all the same (its answers were there before any wait) is
    // ended again.
    if (Aborted()) return false;
    if (!made) StoreError(failedText);
    return made;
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

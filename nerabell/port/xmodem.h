#pragma once
// XMODEM over a port of the port wrapper: 128-byte blocks (SOH) and
// 1024-byte blocks (STX), checked by the 8-bit sum or by CRC-16/XMODEM. The
// library's one engine: every instrument protocol that moves files by XMODEM
// uses it. One transfer runs at a time on one object.
//
// The receiver asks for its check ('C' for the CRC, NAK for the sum) and
// takes blocks of either size. A block whose number repeats the last one is
// acknowledged and dropped (the sender missed the ACK); any other number is
// out of order and ends the transfer. Only blocks that pass their check
// reach the sink. Every wait is bounded: errors in a row beyond the retry
// count, or a peer that stops answering, end the transfer as failed, never as
// complete. A cancel sends CAN to the peer.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "nerabell/port/clockwait.h"
#include "nerabell/port/portwrapper.h"

namespace nerabell::port {

class XModem {
public:
    // Results of the transfers.
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;         // too many bad blocks or refusals, or a block out of order
    static constexpr int kTimedOut = -2;       // the peer stopped answering
    static constexpr int kPeerCancelled = -3;  // the peer sent CAN
    static constexpr int kLocalFailed = -4;    // the source or sink failed (a file could not be read or written)
    static constexpr int kCancelled = 7;       // the cancel flag was set

    enum class Check : uint8_t { Sum8, Crc16 };

    struct Options {
        // Receive: the check asked for. Send: the receiver's request decides.
        Check check = Check::Crc16;
        // Send: 128 (SOH blocks) or 1024 (STX blocks).
        int blockSize = 128;
        // Send: fills the last block.
        uint8_t pad = 0x1A;
        // Errors in a row (bad blocks, refusals, silent waits) before failing.
        int retries = 10;
        // The wait for a block, an answer or the receiver's first request.
        int timeoutMs = 10000;
        // Receive: the file's size when known; bytes beyond it (the padding
        // of the last block) are not given to the sink. -1: unknown.
        int64_t size = -1;
        // Both ways: SOH blocks carry 1024 bytes as STX ones do (a collector's
        // dialect). Received, a 128-byte SOH block is still taken when its
        // check fits and the line then falls quiet.
        bool longSoh = false;
        // Receive with the CRC asked for: a block that carries the 8-bit sum
        // instead is taken when the sum fits and the line then falls quiet
        // (instruments that answer 'C' with summed blocks).
        bool takeSum = false;
        // Receive: the pause before the NAK that refuses a block that came
        // damaged, so that a peer still sending has ended (0: none).
        int refusePauseMs = 0;
    };

    // Takes the bytes of one good block; false when they could not be kept.
    using Sink = std::function<bool(const uint8_t* data, size_t n)>;
    // Fills up to `max` bytes; the count, 0 at the end, negative on failure.
    using Source = std::function<int64_t(uint8_t* buffer, size_t max)>;

    XModem() = default;
    explicit XModem(const Options& options) : options_(options) {}
    virtual ~XModem() = default;
    XModem(const XModem&) = delete;
    XModem& operator=(const XModem&) = delete;

    void SetOptions(const Options& options) { options_ = options; }
    const Options& GetOptions() const { return options_; }
    // The cancel the transfer watches (any thread may set it).
    void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    // Called with the bytes sent or kept so far after each accepted block.
    void SetProgress(std::function<void(int64_t sofar)> progress) { progress_ = std::move(progress); }

    // The port of the transfers that follow (nullptr for a link a derived
    // class supplies).
    void Begin(PortHandle port) { port_ = port; }

    // The receiver must already be waiting to ask for blocks.
    int Send(const Source& source);
    // Sends a file; kLocalFailed when it cannot be read.
    int SendFile(const std::filesystem::path& file);

    // Asks for blocks and hands the good ones to the sink until EOT.
    int Receive(const Sink& sink);
    // Receives onto `target`, written under a temporary name beside it and
    // renamed over it only when the transfer is complete.
    int ReceiveFile(const std::filesystem::path& target);

    // The bytes sent or kept by the last transfer.
    int64_t Transferred() const { return transferred_; }

protected:
    // The link under the protocol, the port by default: what is received
    // (waiting up to `timeoutMs` for the first byte through the current
    // clock; 0 when nothing came, negative when the link failed), what it
    // takes (bounded), and dropping what was received but not yet read.
    virtual int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs);
    virtual int32_t LinkWrite(const uint8_t* data, int32_t length);
    virtual void LinkPurge();
    // The line time of what was written and has not left yet (0 when
    // unknown), and a bounded wait until it has.
    virtual int LinkQueuedMs();
    virtual void LinkDrain();

private:
    static constexpr int kNothing = -1;  // Byte: nothing came in time
    static constexpr int kBroken = -2;   // Byte: the link failed

    int Byte(int timeoutMs);
    bool Put(const uint8_t* data, size_t n);
    bool Put(uint8_t byte) { return Put(&byte, 1); }
    void Purge(bool untilQuiet);
    int CancelPeer(int result);
    bool Cancelled() const { return cancel_ && cancel_->load(); }

    int AwaitRequest(Check* check);
    int64_t BlockSize() const { return options_.blockSize == 1024 ? 1024 : 128; }
    // The block `number` read from `source`: the count of its data bytes, 0
    // at the source's end, or the source's failure.
    int64_t MakeBlock(const Source& source, uint8_t number, Check check, std::vector<uint8_t>* block);
    // `whileChecked` runs once the block is first on its way.
    int SendBlock(const std::vector<uint8_t>& block, const std::function<void()>& whileChecked);
    int SendEnd();
    int ReadBlock(int first, uint8_t expected, int last, const Sink& sink);
    struct Form {
        size_t size;
        Check check;
    };
    static bool Fits(const std::vector<uint8_t>& bytes, const Form& form);

    Options options_;
    PortHandle port_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    std::function<void(int64_t)> progress_;
    int64_t transferred_ = 0;
    std::vector<uint8_t> in_;
    size_t inPos_ = 0;
    // A write since the last wait for an answer: that wait counts from when
    // the write has left, not from when it was queued.
    bool written_ = false;
    PortReads* reads_ = nullptr;  // the running transfer's hold on the port's reads
};

}  // namespace nerabell::port

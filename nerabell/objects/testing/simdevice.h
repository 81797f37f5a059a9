#pragma once
// A scripted instrument that speaks acknowledged blocks (ackframe.h) on a
// pseudo-terminal, for the tests of the protocol base and of everything
// above it. It answers commands from its command table:
//
//   "DIR"        the listing: one line "name<TAB>size<TAB>attributes\n" a file
//   "GET name"   "OK <size>", then the file's bytes, or "ER <reason>"
//
// each reply sent as numbered blocks that the PC acknowledges (ACK, or NAK
// for a damaged block, which is then sent again) and ended by an empty block.
// A script of reply bytes may replace the command table: then every block
// heard is answered by the next scripted byte.
//
// With a relay the instrument sits behind a second pseudo-terminal that
// passes bytes at the line's speed and may damage them; its tests then run
// on the system clock. Without one, WaitQuiet lets a manual clock settle.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/testing/pty.h"
#include "platform/serial/testing/quietgate.h"

namespace simdev {

class SimDevice {
public:
    struct Options {
        bool relay = false;
        serial::testing::Relay::Options relayOptions;
    };
    explicit SimDevice(Options options);
    SimDevice() : SimDevice(Options{}) {}
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // The device the PC side opens.
    const std::string& PortPath() const;

    // A file in the instrument's memory (DOS attribute bits).
    void AddFile(const std::string& name, const std::string& bytes, uint8_t attributes = 0x20);

    // From now on each complete block heard is answered by the next byte of
    // `replies` (-1: no answer); when they run out, nothing is answered.
    void ScriptReplies(std::vector<int> replies);
    // Writes `bytes` to the PC now, outside any exchange.
    void SendRaw(const std::string& bytes);
    // After `blocks` more reply blocks the instrument stops answering for good.
    void StopAfterBlocks(int blocks);

    // Every byte heard so far, and the complete blocks among them.
    std::string Heard() const;
    size_t BlocksHeard() const;
    // Bytes the relay damaged so far (0 without a relay).
    uint64_t Damaged() const { return relay_ ? relay_->Damaged() : 0; }
    // The commands executed (repeats of a command are not executed again).
    std::vector<std::string> Commands() const;
    // Waits until at least `bytes` bytes have been heard; false when the
    // bound ran out first.
    bool WaitHeard(size_t bytes, std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

    // Returns once the instrument has handled everything sent to it and is
    // waiting for more (what a manual clock needs before it moves on).
    void WaitQuiet() const;

    // How long the instrument waits for the PC's answer to one of its blocks,
    // and how often it sends a block before it gives the reply up.
    static constexpr std::chrono::milliseconds kAnswerWait{3000};
    static constexpr int kTries = 10;

private:
    void Run();
    // One byte, waiting at most `waitMs` (real time); nullopt on silence or stop.
    std::optional<uint8_t> ReadByte(int waitMs);
    void Heard(uint8_t byte);
    void HandleBlock(const std::string& bytes);
    std::vector<std::string> Execute(const std::string& command);
    // Sends the reply's blocks; a command block that the PC sends instead of
    // an answer ends the reply and is returned, to be handled next.
    std::optional<std::string> SendReply(const std::vector<std::string>& payloads);
    void Write(const std::string& bytes);
    bool Stopping() const;
    bool Silent();  // counts one reply block; true once the instrument has stopped

    std::unique_ptr<serial::testing::PtyPair> pty_;
    std::unique_ptr<serial::testing::Relay> relay_;
    int fd_ = -1;
    serial::testing::QuietGate gate_;

    mutable std::mutex mutex_;
    mutable std::condition_variable heardChanged_;
    struct File {
        std::string bytes;
        uint8_t attributes;
    };
    std::map<std::string, File> files_;
    std::vector<std::string> commands_;
    std::string heard_;
    size_t blocks_ = 0;
    std::optional<std::vector<int>> script_;
    size_t scriptNext_ = 0;
    int stopAfter_ = -1;  // reply blocks left before silence; -1: never
    bool silent_ = false;
    int lastCommandSeq_ = -1;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace simdev

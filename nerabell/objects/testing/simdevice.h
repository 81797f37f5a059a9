#pragma once
// A scripted instrument that speaks acknowledged blocks (ackframe.h) on a
// pseudo-terminal, for the tests of the protocol base and of everything
// above it. It answers commands from its command table:
//
//   "DIR"        the listing: one line "name<TAB>size<TAB>attributes\n" a file
//   "GET name"   "OK <size>", then the file's bytes, or "ER <reason>"
//   "PUT name size"  the PC then sends the file as numbered blocks, each
//                payload "+" and the bytes, ended by an empty block
//
// each reply sent as numbered blocks that the PC acknowledges (ACK, or NAK
// for a damaged block, which is then sent again) and ended by an empty block.
// An upload's blocks are acknowledged the same way; the file is kept only
// when its end arrives with every byte announced (else the end is answered
// CAN), and a command in the middle of one drops what came of it.
// A script of reply bytes may replace the command table: then every block
// heard is answered by the next scripted byte.
//
// With a relay the instrument sits behind a second pseudo-terminal that
// passes bytes at the line's speed and may damage them; its tests then run
// on the system clock. Without one, WaitQuiet lets a manual clock settle.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nerabell/objects/testing/ackframe.h"
#include "platform/serial/testing/siminstrument.h"

namespace simdev {

class SimDevice : public serial::testing::SimInstrument {
public:
    struct Options {
        bool relay = false;
        serial::testing::Relay::Options relayOptions;
    };
    explicit SimDevice(Options options);
    SimDevice() : SimDevice(Options{}) {}
    ~SimDevice() override;

    // From now on each complete block heard is answered by the next byte of
    // `replies` (-1: no answer); when they run out, nothing is answered.
    void ScriptReplies(std::vector<int> replies);
    // Writes `bytes` to the PC now, outside any exchange.
    void SendRaw(const std::string& bytes);
    // After `blocks` more reply blocks the instrument stops answering for good.
    void StopAfterBlocks(int blocks);

    // While paced, each block or answer the instrument sends waits for a
    // Release() (one at most is banked), so a test that releases from the
    // PC's waits sees every step of an exchange, however loaded the machine.
    void Pace(bool on);
    void Release();

    // The complete blocks heard so far.
    size_t BlocksHeard() const;
    // The commands executed (repeats of a command are not executed again).
    std::vector<std::string> Commands() const;
    // The bytes of the upload in progress (0 when none runs).
    size_t UploadReceived() const;

    // How long the instrument waits for the PC's answer to one of its blocks,
    // and how often it sends a block before it gives the reply up.
    static constexpr std::chrono::milliseconds kAnswerWait{3000};
    static constexpr int kTries = 10;

private:
    void Serve() override;
    void HandleBlock(const std::string& bytes);
    // The reply's payloads; none for a command answered by its ACK alone.
    std::optional<std::vector<std::string>> Execute(const std::string& command);
    // Sends the reply's blocks; a command block that the PC sends instead of
    // an answer ends the reply and is returned, to be handled next.
    std::optional<std::string> SendReply(const std::vector<std::string>& payloads);
    bool CountReplyBlock();  // true once the instrument has stopped
    void AwaitTurn();
    // A block of the upload in progress: true when it belonged to it (with
    // the answer to give); false when it ended the upload unfinished.
    bool TakeUploadBlock(const Block& block, int* answer);

    struct Upload {
        std::string name;
        size_t size = 0;
        std::string bytes;
        uint8_t expected = 1;
    };
    std::optional<Upload> upload_;

    std::string pending_;  // the block being heard (instrument thread only)
    std::vector<std::string> commands_;
    size_t blocks_ = 0;
    std::optional<std::vector<int>> script_;
    size_t scriptNext_ = 0;
    int stopAfter_ = -1;  // reply blocks left before silence; -1: never
    int lastCommandSeq_ = -1;

    std::mutex paceMutex_;
    std::condition_variable paceWake_;
    bool paced_ = false;
    bool released_ = false;
};

}  // namespace simdev

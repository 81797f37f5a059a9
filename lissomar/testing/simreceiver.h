#pragma once
// A simulated receiver of the HLQ Hv series for the download library's
// tests: the card's files, directory logs, file header and transfer blocks,
// version answers and the port switch, over a pty (a serial line at one
// speed) or a socket pair (a Bluetooth connection).

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace lissomar::testing {

// A binary log: sync, 28-byte header with the id and message length, the
// message and the CRC.
std::string MakeLog(uint16_t id, std::string_view message);
// A transfer block's log.
std::string MakeBlockLog(uint32_t index, std::string_view data);

class SimHvReceiver final : public serial::testing::SimInstrument {
public:
    struct Setup {
        uint32_t baud = 0;       // serial: the one speed it hears (0: any)
        bool socket = false;     // the Bluetooth carrier
        std::string port = "COM1";  // the port its version answer names
        std::string model = "RX";
        size_t blockSize = 1024;
        Mischief mischief{};
        // Sends only this many blocks of a transfer, then falls quiet (-1: all).
        long blocksBeforeQuiet = -1;
        // Called (on the receiver's thread) once this many blocks went out.
        long callAfterBlocks = -1;
        std::function<void()> call{};
        // Log ids the directory answer uses.
        uint16_t directoryId = 159;
        // The size the file header gives instead of the file's own.
        std::optional<uint32_t> headerSize{};
    };

    explicit SimHvReceiver(Setup setup);
    ~SimHvReceiver() override;

    // Command lines heard, without their line ends.
    std::vector<std::string> Commands() const;
    // A file on the card, dated yyyymmdd hhmmss.
    void AddCardFile(const std::string& name, std::string bytes, uint32_t date = 20090902, uint32_t time = 231037);
    // Blocks of transfers sent so far.
    long BlocksSent() const { return blocksSent_; }

private:
    void Serve() override;
    void Handle(const std::string& command);
    void Transfer();
    // Takes input that came during a transfer; true when it stops the transfer.
    bool StopHeard();

    Setup setup_;
    std::vector<std::string> commands_;
    std::string current_;
    std::string pending_;  // a command line still coming during a transfer
    std::atomic<long> blocksSent_{0};
};

}  // namespace lissomar::testing

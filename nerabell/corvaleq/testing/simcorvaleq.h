#pragma once
// A simulated receiver of the binary command link on a pseudo-terminal:
// answers the text handshake, every command with an OK response (or a
// refusal), the status, directory and dump logs, and keeps its flash disk
// in the base's file list. It hears at one speed only (9600 after power-up)
// and switches when a COM command says so.

#include <functional>
#include <string>
#include <vector>

#include "nerabell/corvaleq/message.h"
#include "platform/serial/testing/siminstrument.h"

namespace nerabell::corvaleq::testing {

class SimCorvaleQ : public serial::testing::SimInstrument {
public:
    static Options AtSpeed(uint32_t baud) {
        Options o;
        o.baud = baud;
        return o;
    }
    struct Setup {
        Options options = AtSpeed(9600);
        uint8_t portAddress = 0x20;  // 0xA0: answers on its USB port
        bool flashDisk = true;
        const char* prompt = "COM1";
        // Sent before each answer to "unlogall thisport" (the search's and
        // the handshake's).
        std::string beforeOk;
        // Runs in place of the handshake's answer: the second "unlogall
        // thisport" of a connection (the search sends the first).
        std::function<void()> handshakeHeard;
    };
    explicit SimCorvaleQ(Setup setup);
    ~SimCorvaleQ() override;

    // What the receiver was told, one line a command ("LOG 159", "DUMPMODE 0",
    // "FILEWRITE name 256", "COM 115200", "TEXT unlogall thisport").
    std::vector<std::string> Commands() const;
    // The next dump series loses its block `index` (a line fault).
    void DropBlockOfNextDump(size_t index);
    // The payload of the receiver's VERSION log.
    static constexpr const char* kVersionText = "SIMRX 1.00 0123456789";
    // Refuses every command with this id from now on.
    void Refuse(uint16_t id);

protected:
    void Serve() override;

private:
    void Handle(const CorvaleQMessage& m);
    void Reply(const CorvaleQMessage& command, bool ok);
    std::string Log(uint16_t id, const std::vector<uint8_t>& payload, uint16_t sequence);
    void SendLog(uint16_t id);
    void Note(std::string line);

    Setup setup_;
    std::string text_;
    std::string selected_;
    std::vector<std::string> commands_;
    int dropIndex_ = -1;
    int unlogs_ = 0;
    std::vector<uint16_t> refused_;
};

}  // namespace nerabell::corvaleq::testing

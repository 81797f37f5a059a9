#pragma once
// A simulated Tamsel collector on a pseudo-terminal, written from the
// collector's command table: CR LF wake-ups answered "OK", DIR by mask, and
// files moved by XMODEM in the collector's form, SOH followed by 1024 data
// bytes (through the library's engine on the instrument's side). Files live in the base's file list
// under their names with extension; a RAW file's listing text and date
// are set with SetRawInfo.

#include <chrono>
#include <string>

#include "platform/serial/testing/siminstrument.h"

namespace nerabell::tamsel::testing {

class TamselSim : public serial::testing::SimInstrument {
public:
    struct Setup {
        Options options;
        // Send standard 1024-byte blocks (STX) instead of the collector's SOH ones.
        bool standardBlocks = false;
        // Ask for the 8-bit sum instead of the CRC when receiving.
        bool askSum = false;
        // Refuse every block a PC sends (NAK) until it gives up.
        bool refuseBlocks = false;
        // Send every block of a download with a wrong complement byte.
        bool damagedBlocks = false;
    };
    // An answer of the PC to a damaged block, and how long after the block
    // it came on the process clock.
    struct Answer {
        uint8_t byte;
        std::chrono::milliseconds after;
    };
    explicit TamselSim(Setup setup);
    ~TamselSim() override;

    void SetRawInfo(const std::string& name, const std::string& text, const std::string& date);
    // Lines put into every listing as they stand (without CR LF).
    void AddListingLine(const std::string& mask, const std::string& line);
    // The announced name and size of each file received, in order.
    std::vector<std::pair<std::string, long>> Announced() const;
    // The PC's answers to the damaged blocks, in order.
    std::vector<Answer> AnswersToDamagedBlocks() const;

protected:
    void Serve() override;

private:
    class Link;
    void Listing(const std::string& mask);
    void SendFileTo(const std::string& name);
    void ReceiveFileFrom(const std::string& name, long size);
    // Answers each block with NAK until the PC cancels or falls quiet.
    void RefuseBlocks();
    // Sends damaged blocks of `bytes` until the PC cancels or falls quiet.
    void SendDamagedBlocks(const std::string& bytes);

    Setup setup_;
    std::map<std::string, std::pair<std::string, std::string>> rawInfo_;
    std::multimap<std::string, std::string> extraLines_;
    std::vector<std::pair<std::string, long>> announced_;
    std::vector<Answer> damagedAnswers_;
};

}  // namespace nerabell::tamsel::testing

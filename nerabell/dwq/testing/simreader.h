#pragma once
// A simulated DWQ card reader for tests: it answers the framed card
// commands over a pseudo-terminal (on SimInstrument) from its own command
// table. The card is either in file format (named files in the base's file
// list, keyed by their 8-character card names, and raw blocks in an image
// file for the DOS file system) or in sequential format (one record area).

#include <cstdint>
#include <map>
#include <string>

#include "platform/serial/testing/siminstrument.h"

namespace dwqsim {

class SimReader : public serial::testing::SimInstrument {
public:
    struct Card {
        int32_t sizeK = 64;
        char format = 'E';         // 'E' file format, 'F' sequential
        bool present = true;
        bool writeProtected = false;
        bool batteryLow = false;
        std::string imagePath;     // the card's blocks (file format); may be empty
        std::string reader = "DWQ2 SIM 1.0";
    };

    SimReader(Options options, Card card);
    ~SimReader() override;

    // The sequential area's records as they lie on the card.
    void SetSequential(std::string data);
    std::string Sequential() const;
    // Commands heard, by their three-letter name ("BLK", "BNK", "SME", ...).
    int Count(const std::string& name) const;
    void ResetCounts();
    // Block writes answered with a failure status from now on.
    void FailBlockWrites(bool fail);
    bool WriteProtected() const;
    // An open file at the end of the session (what a close should clear).
    bool FileOpen() const;

private:
    void Serve() override;
    void Answer(const std::string& command);
    void Reply(const std::string& command, int status, const std::string& data = {});
    std::string Directory() const;

    Card card_;
    int fd_ = -1;
    std::string sequential_;
    size_t sequentialRead_ = 0;
    std::string openName_;
    size_t openRead_ = 0;
    uint32_t readBank_ = 0, writeBank_ = 0;
    size_t dirPage_ = 0;
    bool failBlockWrites_ = false;
    std::map<std::string, int> counts_;
};

}  // namespace dwqsim

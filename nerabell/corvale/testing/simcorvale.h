#pragma once
// A simulated receiver of the text command set on a pseudo-terminal: it
// answers "version" at its one speed, switches on a COM command, lists its
// card with checked "$DIRA" lines, dumps files after its prompt and deletes
// files, groups and schedules. Its card is the base's file list.

#include <string>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace nerabell::corvale::testing {

class SimCorvale : public serial::testing::SimInstrument {
public:
    static Options AtSpeed(uint32_t baud) {
        Options o;
        o.baud = baud;
        return o;
    }
    struct Setup {
        Options options = AtSpeed(9600);
        bool card = true;
        std::string logging;       // the file being logged to, if any
        bool promptAfterDump = true;
        bool promptAfterVersion = true;
        std::string beforeVersion;  // noise sent before the version's answer and before its prompt
        size_t dumpCut = std::string::npos;  // bytes of a file sent before falling silent
        size_t listingCut = std::string::npos;  // bytes of the DIR reply sent before falling silent
        int portDigit = 1;
    };
    explicit SimCorvale(Setup setup);
    ~SimCorvale() override;

    // Every command line heard, in order.
    std::vector<std::string> Commands() const;
    // With its checksum: "$DIRA,A.PDC,10" becomes "$DIRA,A.PDC,10*hh".
    static std::string Checked(const std::string& text);

protected:
    void Serve() override;

private:
    void Handle(const std::string& line);
    std::string Prompt() const;

    Setup setup_;
    std::string line_;
    std::vector<std::string> commands_;
};

}  // namespace nerabell::corvale::testing

#pragma once
// A simulated HLQ receiver speaking $PASH at one speed, in either set-up:
// host mode (header and memory reads by one-byte commands) or a file system
// (FIL FIRST/NEXT, CHDIR, DELETE, downloads by XMODEM with the check the PC
// asks for). Its files live in the base's file list: host-mode files under
// their number ("00", "01", ...: the 80-byte header, then the data words),
// file-system files under "DIR/NAME" or "NAME" at the root.

#include <string>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace nerabell::hlq::testing {

class SimHlq : public serial::testing::SimInstrument {
public:
    enum class Kind { Host, PlainFiles, Series };

    SimHlq(Kind kind, Options options);
    ~SimHlq() override;

    // Host mode: a file recorded from `week` and `seconds` at `site`, its
    // data `words` (an even count of bytes). The header's other bytes are a
    // pattern the download must copy unchanged. Returns the 80-byte header.
    std::string AddHostFile(const std::string& site, uint16_t week, uint32_t seconds, const std::string& words);
    // Host mode: a file with its own header (its start and length fields
    // say where the receiver keeps `words`).
    void AddHostFile(const std::string& header, const std::string& words);
    // The host-mode memory reads asked for (word address, count), in order.
    std::vector<std::pair<uint32_t, uint32_t>> HostReads() const;
    // The receiver memory words 4010 to 5130 and the ionosphere block.
    void SetMemory(std::string bytes);
    void SetIonosphere(std::string bytes);
    const std::string& Memory() const { return memory_; }
    const std::string& Ionosphere() const { return iono_; }

    // Every command line heard, without its CR LF.
    std::vector<std::string> Commands() const;
    // The XMODEM check the last download was asked for ('C' or NAK).
    char LastRequest() const;
    // Makes each XMODEM block's check fail this many times in a row
    // before it is sent right.
    void SetBadChecks(int perBlock);
    // Answers a 'C' with blocks checked by the 8-bit sum, as the receiver does.
    void SetSumOnCrcRequest(bool on);
    // Sends 1024-byte blocks under STX instead of 128-byte ones under SOH.
    void SetLongBlocks(bool on);
    // Puts ACK and NAK bytes into every reply line (before and inside it).
    void SetControlBytesInReplies(bool on);

protected:
    void Serve() override;

private:
    void Line(const std::string& line);
    void Host();
    void Reply(const std::string& body);
    void Ack() { Reply("$PASHR,ACK"); }
    void Nak() { Reply("$PASHR,NAK"); }
    std::vector<std::string> Matches(const std::string& pattern) const;
    void Found();
    void SendXmodem(const std::string& bytes);
    std::string HostWords(uint32_t address, uint32_t count) const;
    std::vector<std::string> HostFiles() const;

    Kind kind_;
    bool hostMode_ = false;
    std::string memory_, iono_;
    std::string cwd_;
    std::vector<std::string> matches_;
    size_t next_ = 0;
    std::vector<std::string> commands_;
    std::vector<std::pair<uint32_t, uint32_t>> hostReads_;
    char lastRequest_ = 0;
    int badChecks_ = 0;
    bool sumOnCrc_ = false;
    bool longBlocks_ = false;
    bool controlBytes_ = false;
    uint32_t nextAddress_ = 0x10000;
};

// The XOR check of a $PASH line body ("$" and "*hh" not included).
std::string WithChecksum(const std::string& body);

}  // namespace nerabell::hlq::testing

#pragma once
// Simulated instruments of the VMX family on the one instrument simulator.
//
// A VMX memory takes VMX blocks from the PC (each stored as "BLOCK<n>"
// with its lines, the checksum checked) and, when the test asks, sends its
// jobs as one VMX block. A KOR total station answers "Xf" and "A" with its
// identification, "Xt" by clearing its memory, and acknowledges each line
// of an upload (stored as "UPLOAD<n>").

#include <optional>
#include <string>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace vmxsim {

class VmxMemory final : public serial::testing::SimInstrument {
public:
    explicit VmxMemory(Options options = {});
    ~VmxMemory() override;

    // Sends `lines` (each ended by CR LF) as a block; the trailer carries
    // `checksum` when given, else the block's own.
    void SendBlock(std::string lines, std::optional<uint32_t> checksum = std::nullopt);
    // Whether each received block's checksum was right, in order.
    std::vector<bool> BlockSums() const;

private:
    void Serve() override;
    void Receive();

    std::optional<std::string> outgoing_;
    std::vector<bool> sums_;
    int blocks_ = 0;
};

class KorStation final : public serial::testing::SimInstrument {
public:
    explicit KorStation(Options options = {});
    ~KorStation() override;

    // The line answering "A" (characters 2 to 4 "KOR" for a KOR instrument).
    void SetIdentity(std::string line);
    // Answers the next `count` commands "Xf" with NAK (an instrument in a menu).
    void NakXf(int count);
    // Refuses "Xt" (NAK) instead of clearing.
    void RefuseClear(bool refuse);
    // Answers data lines with NAK after `lines` acknowledged ones.
    void NakAfterLines(int lines);
    std::vector<std::string> Commands() const;

private:
    void Serve() override;

    std::string identity_ = "V1KOR6F 2.3";
    int nakXf_ = 0, ackLeft_ = -1, uploads_ = 0;
    bool refuseClear_ = false, uploading_ = false;
    std::vector<std::string> commands_;
};

}  // namespace vmxsim

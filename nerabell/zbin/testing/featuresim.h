#pragma once
// A simulated Vexmor/31 collector in its feature-code mode, on a
// pseudo-terminal, written from the command table: synchronisation,
// negotiation, acknowledged commands, 37-byte directory entries, files sent
// and taken in CRC-checked data blocks. Its files live in the base's file
// list; each listed file's type comes from SetType (8 by default).

#include <string>

#include "platform/serial/testing/siminstrument.h"
#include "testsupport/bytes.h"

namespace nerabell::zbin::testing {

// A feature-code stack file of random bytes whose first record names it
// `name` (bytes 6 to 13).
inline std::string StackFile(const std::string& name, size_t size, uint32_t seed = 5) {
    std::string f = testsupport::RandomBytes(size, seed);
    f[0] = 3;
    f[1] = 9;
    std::string field = name;
    field.resize(8, ' ');
    f.replace(6, 8, field);
    return f;
}

class FeatureSim : public serial::testing::SimInstrument {
public:
    explicit FeatureSim(Options options);
    ~FeatureSim() override;

    void SetType(const std::string& name, uint16_t type);
    // The next `count` data blocks sent go out with a damaged byte the first
    // time (sent again intact after the PC's NAK).
    void DamageNextBlocks(int count);
    // The headers taken from the PC, in order.
    std::vector<std::string> Headers() const;

protected:
    void Serve() override;

private:
    bool Ack();  // waits for the PC's ACK
    bool SendAcked(const std::string& block);
    std::optional<std::string> TakeBlock(size_t size);
    void SendDirectory();
    void SendFile(uint16_t number);
    void TakeFiles(uint16_t count);

    std::map<std::string, uint16_t> types_;
    int damage_ = 0;
    std::vector<std::string> headers_;
};

}  // namespace nerabell::zbin::testing

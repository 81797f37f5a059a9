#pragma once
// The DOS card image's block device on a DWQ reader: blocks through the raw
// bank and block commands (4095 blocks a bank; a bank command only when the
// bank changes), the status through the card status commands.

#include "nerabell/doscard/blockdevice.h"
#include "nerabell/dwq/cardbase.h"

namespace dwq {

class CardBlockDevice final : public doscard::BlockDevice {
public:
    CardBlockDevice(nerabell::port::PortHandle port, IPrompt* prompt);

    int32_t Status(doscard::CardStatus* status) override;
    int32_t ReadBlock(uint32_t block, uint8_t* data) override;
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override;
    int32_t Clear() override;
    int32_t SetWriteProtect(bool on) override;

    CardBase& Card() { return card_; }

    static constexpr uint32_t kBankBlocks = 4095;

private:
    CardBase card_;
    // The reader may keep a bank from an earlier session: the first block
    // access always selects its bank.
    static constexpr uint32_t kNoBank = 0xFFFFFFFF;
    uint32_t readBank_ = kNoBank;
    uint32_t writeBank_ = kNoBank;
};

}  // namespace dwq

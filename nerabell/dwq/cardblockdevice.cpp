/*
 * Presents a card in a reader as numbered fixed-size blocks, turning a block number into a bank
 * and a place inside it and sending both in text commands. Reading and writing remember their
 * selected banks separately, so selecting one never counts for the other. The calls share the
 * session in card_ that the constructor sets up, and return 0 or an error code.
 */
#include "nerabell/dwq/cardblockdevice.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace dwq {

CardBlockDevice::CardBlockDevice(nerabell::port::PortHandle port, IPrompt* prompt) { CardInit(&card_, port, prompt); }

int32_t CardBlockDevice::Status(doscard::CardStatus* status) {
    CardInfo info;
    const int32_t result = CardGetInfo(&card_, &info);
    if (result != 0)
        return result;
    status->reader = info.reader;
    status->sizeK = info.sizeK;
    status->freeBytes = info.freeBytes;
    status->batteryLow = info.batteryLow;
    status->writeProtected = info.writeProtected;
    status->fileFormat = card_.format == kFormatFile;
    return 0;
}

int32_t CardBlockDevice::ReadBlock(uint32_t block, uint8_t* data) {
    const uint32_t bank = block / kBankBlocks;
    // The bank is remembered after the reader accepts it (result 0 or 1), so a refused selection
    // is sent again when this bank is next asked for.
    if (bank != readBank_) {
        const std::string command = "0100MR,BNK,00000000," + std::to_string(bank);
        const int32_t result = CardTransact(&card_, command.c_str());
        if (result != 0 && result != 1)
            return CardMapResult(result);
        readBank_ = bank;
    }
    char command[32];
    // Block 5000 is bank 1, place 905, sent as 0100MR,BLK,38900,00. The highest place, 4094, is
    // FFE and still fits three hex digits.
    std::snprintf(command, sizeof command, "0100MR,BLK,%03X00,00", block % kBankBlocks);
    char reply[doscard::kBlockSize + 1];
    int32_t count = 0;
    const int32_t result = CardTransact(&card_, command, reply, doscard::kBlockSize, &count);
    if (result != 0 && result != 1)
        return CardMapResult(result);
    // A short reply counts as error 38, and the caller's buffer stays untouched.
    if (count != static_cast<int32_t>(doscard::kBlockSize))
        return CardMapResult(38);
    std::memcpy(data, reply, doscard::kBlockSize);
    return 0;
}

int32_t CardBlockDevice::WriteBlock(uint32_t block, const uint8_t* data) {
    const uint32_t bank = block / kBankBlocks;
    if (bank != writeBank_) {
        const std::string command = "0100MW,BNK,00000000," + std::to_string(bank);
        const int32_t result = CardTransact(&card_, command.c_str());
        if (result != 0 && result != 1)
            return CardMapResult(result);
        writeBank_ = bank;
    }
    char head[32];
    std::snprintf(head, sizeof head, "0100MW,BLK,%03X00,00,", block % kBankBlocks);
    std::string command(head);
    command.append(reinterpret_cast<const char*>(data), doscard::kBlockSize);
    // The block may contain zero bytes, so its length is passed explicitly.
    const int32_t result = CardTransactLen(&card_, reinterpret_cast<const uint8_t*>(command.data()), command.size());
    return result == 0 || result == 1 ? 0 : CardMapResult(result);
}

int32_t CardBlockDevice::Clear() {
    static constexpr char kClear[] = "0100MM,CLR,TVMINIP.";
    const int32_t result =
        CardTransactLen(&card_, reinterpret_cast<const uint8_t*>(kClear), sizeof kClear - 1);
    return result == 0 || result == 1 ? 0 : CardMapResult(result);
}

int32_t CardBlockDevice::SetWriteProtect(bool on) { return CardSetWriteProtect(&card_, on); }

}  // namespace dwq

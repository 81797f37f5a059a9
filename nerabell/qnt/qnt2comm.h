#pragma once
// The QNT2 receiver's card frames: short binary requests (STX, 0x0589, a
// command code, a length, data, an 8-bit sum, ETX) answered by frames of
// the same shape. The receiver keeps files in its memory (area 'R') and on
// a card (area 'C'); each operation brackets its commands with 0xB0/0xB2.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nerabell/qnt/qntcard.h"

namespace nerabell {

enum : uint8_t {
    kQnt2Begin = 0xB0,
    kQnt2End = 0xB2,
    kQnt2Directory = 0xB4,
    kQnt2OpenFile = 0xB6,
    kQnt2CloseFile = 0xB8,
    kQnt2Read = 0xBA,
    kQnt2Delete = 0xC0,
    kQnt2ClearArea = 0xC2,
    kQnt2CardStatus = 0xC4,
    kQnt2Protect = 0xC6,
};
inline constexpr uint8_t kQnt2Refused = 21;
inline constexpr size_t kQnt2MaxReplyData = 512;
// CardTransaction's result when every attempt failed.
inline constexpr int32_t kQnt2Failed = 33;

std::string BuildCardFrame(uint8_t code, std::string_view data);

enum class CardReply { Ok, Refused, Short, BadLength, BadSum };
// Checks one whole reply frame (from its STX): its length, sum and code.
CardReply ParseCardReply(std::string_view frame, uint8_t* code, std::string* data);

// Decodes a card status reply; false for a reply that is not valid.
bool ParseQnt2CardStatus(std::string_view reply, QntCardStatus* status);

// The 9-byte card name of a displayed name (area letter, name, extension);
// false for a name that does not fit.
bool Qnt2CardName(const std::string& displayed, std::string* out);

// Appends one directory page's entries; true when it was the area's last.
bool ParseQnt2Directory(std::string_view page, char area, int32_t* kind, DeviceFileEntry*** tail);

class QNT2Comm final : public QntCardComm {
public:
    explicit QNT2Comm(const SerialSettings* settings);
    ~QNT2Comm() override;

    // Up to three attempts; 1 with the reply data, or kQnt2Failed.
    int32_t CardTransaction(uint8_t code, std::string_view data, std::string* reply);
    int32_t Open() override;
    int32_t Close() override;
    int32_t GetDirectory(DeviceFileEntry** list) override;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    using QntCardComm::ReceiveFile;
    int32_t Delete(const char* name) override;
    int32_t SetProtection(bool on) override;
    int32_t FormatCard() override { return ClearArea('C'); }
    int32_t ClearArea(char letter);
    int32_t GetCardStatus(QntCardStatus* status) override;

    static constexpr int32_t kReadTimeoutMs = 2000;

private:
    int32_t SendCardFrame(uint8_t code, std::string_view data);
    int32_t ReceiveCardFrame(std::string* reply);
    int32_t ListArea(char area, DeviceFileEntry*** tail);
    // Open, one command answered with status 0, Close.
    int32_t StatusCommand(uint8_t code, std::string_view data);
};

}  // namespace nerabell

#pragma once
// The QNTVX receiver's dot commands (".CMD", ".DIR 0", ".UPLD " …): each
// command is a text ended by CR, each reply a run of hexadecimal character
// pairs ended by CR, whose first byte is mostly a status (0 for success).
// Every card operation enters the receiver's command state, does its
// commands and leaves it again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nerabell/qnt/qntcard.h"
#include "platform/transport/transport.h"

namespace nerabell {

// Size of one card directory entry and of a directory reply.
inline constexpr size_t kQntDirEntry = 13;
inline constexpr size_t kQntDirEntries = 16;
inline constexpr size_t kQntDirMoreFlag = 208;
// Bytes the download asks for with each ".UPLD".
inline constexpr int32_t kQntUploadBlock = 1000;

enum class HexReply { Ok, TooLong, NotHex, Missing };
// Decodes reply characters (without the ending CR) into at most `maximum`
// bytes: TooLong when more pairs came, NotHex for a pair that is not two
// hexadecimal digits or an odd count.
HexReply DecodeHexReply(std::string_view chars, size_t maximum, std::vector<uint8_t>* bytes);

// Reads one reply up to its CR and decodes it: bytes before its first
// hexadecimal digit are noise and passed over; a reply longer than
// `maximum` bytes is TooLong, read up to its room only. Each byte waits
// `wait`; Missing when none came whole (*io: Timeout, or Stopped by a
// cancel).
HexReply ReadHexReply(transport::ByteTransport& link, transport::WaitContext& waits, size_t maximum,
                      transport::Millis wait, std::vector<uint8_t>* bytes, transport::Io* io);

// The entries of one ".DIR" reply, appended to `tail` (kinds from the type
// letters, carried over from `*kind` for an unknown letter). True when the
// reply says more entries follow.
bool ParseQntDirectory(const std::vector<uint8_t>& reply, int32_t* kind, DeviceFileEntry*** tail);

// Decodes a ".CARDSTAT" reply; false when it is too short.
bool ParseQnt1CardStatus(const std::vector<uint8_t>& reply, QntCardStatus* status);

// The receiver's name of a displayed name: cut at the first '.', padded
// with '*' to 7 characters (longer names are refused), then the type letter.
bool Qnt1CardName(const std::string& displayed, int32_t kind, std::string* out);

class QNT1Comm final : public QntCardComm {
public:
    explicit QNT1Comm(const SerialSettings* settings);
    ~QNT1Comm() override;

    // Sends `text` and CR; with a reply buffer reads the reply (at most
    // `maximum` bytes). 1 or 0 with the error code set.
    int32_t SendDotCommand(const std::string& text, std::vector<uint8_t>* reply, size_t maximum);
    int32_t Open() override;
    int32_t Close() override;
    int32_t SetProtection(bool on) override;
    int32_t FormatCard() override;
    int32_t Delete(const char* name) override;
    int32_t GetDirectory(DeviceFileEntry** list) override;
    int32_t GetCardStatus(QntCardStatus* status) override;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    using QntCardComm::ReceiveFile;

    bool CommandMode() const { return commandMode_; }

    static constexpr int32_t kReadTimeoutMs = 2000;

private:
    // One command whose first reply byte is its status; Open and Close around it.
    int32_t StatusCommand(const std::string& text);

    bool commandMode_ = false;
};

}  // namespace nerabell

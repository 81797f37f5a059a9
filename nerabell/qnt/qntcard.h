#pragma once
// What the QNT receivers' protocol objects share: the card file kinds and
// their type letters and extensions, the card status, the card operations
// the utility dialog calls, and the library's file-error text.

#include <cstdint>
#include <string>

#include "nerabell/objects/commbase.h"

namespace nerabell {

// Card file kinds.
inline constexpr int32_t kKindDwq = 15;  // 'A', ".DWQ"
inline constexpr int32_t kKindQnt = 17;  // 'Z', ".QNT" (observations: through the record parser)
inline constexpr int32_t kKindQn2 = 19;  // 'Y', ".QN2"

// The kind of a type letter; 0 for another letter.
int32_t KindOfLetter(uint8_t letter);
// The type letter and the extension (with its dot) of a kind; 0 / "" for none.
char LetterOfKind(int32_t kind);
const char* ExtensionOfKind(int32_t kind);
// The kind of a displayed name's extension (case-insensitive); 0 for another.
int32_t KindOfName(const std::string& name);

// Error texts of the QNT protocols (string numbers).
inline constexpr int32_t kErrFile = 3005;
inline constexpr int32_t kErrSend = 3051;
inline constexpr int32_t kErrConnect = 3062;

struct QntCardStatus {
    std::string type;  // "EPROM Card", "SRAM Card", "EPROM", "SRAM"
    int32_t sizeK = 0;
    uint32_t freeBytes = 0;
    bool batteryLow = false;
    bool writeProtected = false;
};

// A QNT receiver's protocol object as the card utility dialog uses it.
class QntCardComm : public CommBase {
public:
    using CommBase::CommBase;
    virtual int32_t FormatCard() = 0;
    virtual int32_t SetProtection(bool on) = 0;
    virtual int32_t GetCardStatus(QntCardStatus* status) = 0;
    virtual int32_t Delete(const char* name) = 0;
    // Enters and leaves the receiver's command state.
    virtual int32_t Open() = 0;
    virtual int32_t Close() = 0;

    // The kept error code: a card status below 256 or a string number.
    int32_t ErrorCode() const { return errorCode_; }
    // Keeps the code and its text: a card status (below 256) or a string number.
    void StoreErrorCode(int32_t code);

    // The download itself always reports to the sink it is given.
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return ReceiveFile(entry, nullptr); }
    using CommBase::ReceiveFile;
    // The QNT receivers take no files.
    int32_t SendFiles(const LocalFileRecord*) override { return 0; }
    int32_t SendFile(const char*) override { return 0; }
    int32_t PrepareLink() override { return Open(); }
    int32_t EndOperation() override { return Close(); }

protected:
    void SetErrorCode(int32_t code) { errorCode_ = code; }
    // "File error." with the system's text of errno.
    void StoreFileError();

private:
    int32_t errorCode_ = 0;
};

}  // namespace nerabell

#pragma once
// What the DOS card image needs of a card: its status and its 256-byte
// blocks. The DWQ reader's raw bank and block commands implement it
// (nerabell/dwq/cardblockdevice.h), and so does a plain image file
// (imagefile.h), so the file system has no protocol in it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace doscard {

inline constexpr size_t kBlockSize = 256;

struct CardStatus {
    std::string reader;
    int32_t sizeK = 0;
    int32_t freeBytes = 0;
    bool batteryLow = false;
    bool writeProtected = false;
    bool fileFormat = false;  // false: a sequential card, which never holds the file system
};

class BlockDevice {
public:
    virtual ~BlockDevice() = default;
    // Each returns 0 on success or a card result code (2000 to 2010).
    virtual int32_t Status(CardStatus* status) = 0;
    virtual int32_t ReadBlock(uint32_t block, uint8_t* data) = 0;
    virtual int32_t WriteBlock(uint32_t block, const uint8_t* data) = 0;
    // Empties the whole card before a format.
    virtual int32_t Clear() = 0;
    virtual int32_t SetWriteProtect(bool on) = 0;
    // Makes every block written so far last, all at once where the device
    // can (an image file is then either as before or as after the
    // operation); a card written block by block has nothing left to do.
    virtual int32_t Commit() { return 0; }
};

}  // namespace doscard

#pragma once
// The Tamsel collector's protocol object: a wake-up of three CR LF each
// answered "OK", directory listings by file mask, and files moved both ways
// by XMODEM with 1024-byte blocks (the library's XModem engine).

#include <string>

#include "nerabell/objects/commbase.h"
#include "nerabell/port/xmodem.h"

namespace nerabell::tamsel {

class PComms : public CommBase {
public:
    static constexpr int32_t kReadTimeoutMs = 2000;
    // The pause before a damaged block received is refused with NAK.
    static constexpr int kRefusePauseMs = 1000;

    explicit PComms(const SerialSettings* settings);

    int32_t PrepareLink() override;
    int32_t SendFiles(const LocalFileRecord* list) override;
    int32_t ReceiveFile(DeviceFileEntry* entry) override;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    // One file; the name sent is the base name (8.3 when longer than 12).
    int32_t SendFile(const char* path) override;
    int32_t GetDirectory(DeviceFileEntry** list) override;

    // The name a file is announced under: LILG.WPT for waypoint lists, else
    // the base name, or an 8.3 form of it when longer than 12 characters.
    static std::string AnnouncedName(const std::string& baseName);

private:
    // Writes the bytes and reads "OK\r\n".
    bool SendCommand(const std::string& bytes);
    bool WakeUp();
    bool Write(const std::string& bytes);
    // One listing line without its line end; 0 at a time-out or for a line
    // longer than the collector's buffer (the error text says which).
    bool ReadLine(std::string* line);
    port::XModem::Options TransferOptions() const;
    // Sets the error text of a failed XMODEM transfer.
    void StoreTransferError(int result);
};

}  // namespace nerabell::tamsel

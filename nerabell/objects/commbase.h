#pragma once
// The base of every protocol object: one object speaks one instrument's
// transfer protocol over one serial port. It owns the port (opened with the
// model's serial settings), exchanges acknowledged blocks, keeps the last
// error as a text and a string number, holds the callbacks of the running
// transfer and the prompt to report through. Each instrument protocol
// derives from it and implements the listing, download and upload.
//
// Results are 1 for success and 0 for failure; on failure ErrorText says
// why. Every wait is bounded by the read time-out: the port wrapper's, or
// for line reads and block exchanges the object's own waits on the port as
// a byte transport.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "nerabell/core/interfaces.h"
#include "nerabell/objects/devicefileentry.h"
#include "nerabell/port/porttransport.h"
#include "nerabell/port/portwrapper.h"
#include "platform/com/ptr.h"
#include "platform/protocol/linkio.h"
#include "platform/transport/transport.h"

namespace nerabell {

// Control bytes of the block protocol.
inline constexpr uint8_t kEot = 4;
inline constexpr uint8_t kAck = 6;
inline constexpr uint8_t kNak = 21;
inline constexpr uint8_t kCan = 24;

// Error texts (string numbers).
inline constexpr int32_t kErrUnknown = 2599;
inline constexpr int32_t kErrOpenPort = 3002;
inline constexpr int32_t kErrAborted = 3009;
inline constexpr int32_t kErrReceiveBuffer = 3075;
inline constexpr int32_t kErrNoResponse = 3080;
inline constexpr int32_t kErrCommsData = 3081;
// Set by a protocol whose receive cannot report to a progress sink: the
// download then asks once more without one.
inline constexpr int32_t kErrNoProgressSink = -1;

// One local file of an upload list.
struct LocalFileRecord {
    char path[kMaxDevicePath] = {};
    LocalFileRecord* next = nullptr;
};

// The text number of a receiver's card code: 17 no card, 19 and 21 write
// protected, 20, 25, 80, 83 and 84 their own texts (2500 + code), any other
// "Card error"; codes of 256 and above are text numbers already.
int32_t CardCodeTextId(int32_t code);

class CommBase {
public:
    // Called when a file transfer starts (name, size) and as it advances
    // (the position: a percentage for the device file download).
    using StatusCallback = std::function<void(const char* name, int32_t size)>;
    using ProgressCallback = std::function<void(int32_t position)>;
    // Says whether a complete block is sound (its check, its numbering).
    using BlockCheck = std::function<bool(const uint8_t* block, int32_t count)>;

    // `settings` is the model's record, not owned; it must outlive the object.
    explicit CommBase(const SerialSettings* settings);
    virtual ~CommBase();
    CommBase(const CommBase&) = delete;
    CommBase& operator=(const CommBase&) = delete;

    // Puts the instrument back into its idle state after a transfer or listing.
    virtual int32_t EndOperation() { return 1; }
    // Opens the port if needed and agrees the link settings with the
    // instrument (1 at once when the link is ready).
    virtual int32_t PrepareLink() { return 1; }
    virtual int32_t SendFiles(const LocalFileRecord* list) = 0;
    // Every protocol implements this as ReceiveFile(entry, nullptr).
    virtual int32_t ReceiveFile(DeviceFileEntry* entry) = 0;
    // Downloads the entry's file to its local path, reporting through the
    // callbacks and, when given, the progress sink (bytes so far).
    virtual int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) = 0;
    virtual int32_t SendFile(const char* path) = 0;
    // The instrument's files in listing order (null for none).
    virtual int32_t GetDirectory(DeviceFileEntry** list) = 0;

    // Keeps `text`, or "Unknown Error" for null.
    void StoreError(const char* text);
    // Keeps the text of string `id` and the number.
    void StoreError(int32_t id);
    // Keeps the text of an error code: codes of 256 and above are text
    // numbers, lower ones a receiver's card codes (CardCodeTextId).
    void StoreErrorCode(int32_t code);
    int32_t OpenPort();
    void ClosePort();
    // Sends the block until the instrument acknowledges it (NAK or silence:
    // again, up to the retry count; CAN: at once 0).
    int32_t SendBlock(const uint8_t* data, int32_t length);
    // Reads reply bytes until an ACK or EOT (1), a NAK or CAN (0), or the
    // retry count of other bytes and silences (0).
    int32_t WaitAck();
    // Reads one block of exactly `count` bytes; a whole block that `check`
    // accepts (any whole block without one) is answered ACK, anything else
    // NAK. 1 when the block arrived sound and the ACK was queued.
    int32_t ReceiveBlock(uint8_t* buffer, int32_t count, const BlockCheck& check = {});
    void SetPrompt(IPrompt* prompt);
    // What a search for the instrument shows while it runs ("Corvale on
    // COM3 (/dev/ttyUSB0)") and who answers its Cancel button.
    void SetSearchShown(std::string what, IResponse* cancel) {
        searchWhat_ = std::move(what);
        searchCancel_ = cancel;
    }
    const std::string& SearchWhat() const { return searchWhat_; }
    IResponse* SearchCancel() const { return searchCancel_; }

    void SetStatusCallback(StatusCallback callback) { status_ = std::move(callback); }
    void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }

    const std::string& ErrorText() const { return errorText_; }
    int32_t ErrorId() const { return errorId_; }
    uint8_t ReplyByte() const { return reply_; }
    port::PortHandle Port() const { return port_; }
    IPrompt* Prompt() const { return prompt_.Get(); }
    // The open port as a byte transport, for the platform's protocol reads.
    transport::ByteTransport& Link() { return *link_; }
    // The waits of this object's transfers: the owner's messages keep
    // flowing and the cancel flag ends them.
    transport::WaitContext& Waits() { return waits_; }
    // The read time-out as the wait for each byte.
    transport::Millis ReadWait() const { return transport::Millis(readTimeoutMs_); }
    bool LinkReady() const { return linkReady_; }

    static constexpr int32_t kRetries = 3;
    static constexpr int32_t kReadTimeoutMs = 5000;
    static constexpr int32_t kWriteTimeoutMs = 2000;

protected:
    void ReportStatus(const char* name, int32_t size) const {
        if (status_)
            status_(name, size);
    }
    void ReportProgress(int32_t position) const {
        if (progress_)
            progress_(position);
    }
    void SetLinkReady(bool ready) { linkReady_ = ready; }
    void SetErrorId(int32_t id) { errorId_ = id; }
    // How long a byte read waits, for the next OpenPort.
    void SetReadTimeout(int32_t ms) { readTimeoutMs_ = ms; }
    const SerialSettings* Settings() const { return settings_; }

    int32_t retryCount_ = kRetries;

private:
    // One try of a block exchange; each byte of an answer or block waits
    // the read time-out.
    protocol::ExchangeRules BlockRules() const;

    uint8_t reply_ = 0;
    std::string errorText_;
    port::PortHandle port_ = nullptr;
    std::unique_ptr<port::PortTransport> link_;
    transport::WaitContext waits_;
    // A block exchange is not cut short by the cancel: it looks at it only
    // between tries, and a block read to its end is answered.
    transport::WaitContext blockWaits_;
    StatusCallback status_;
    ProgressCallback progress_;
    const SerialSettings* settings_;
    bool linkReady_ = false;
    int32_t errorId_ = 0;
    int32_t readTimeoutMs_ = kReadTimeoutMs;
    com::Ptr<IPrompt> prompt_;
    std::string searchWhat_;
    IResponse* searchCancel_ = nullptr;
};

}  // namespace nerabell

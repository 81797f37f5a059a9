#pragma once
// The first protocol object of the HLQ receiver: it finds the receiver's
// rate with $PASH queries, identifies it, and reads its files through host
// mode (one-byte commands that return file headers and memory words), each
// written to the PC as an .hlq file: the 80-byte header, the ionosphere
// block, receiver memory words 4010 to 5130, then the file's words.
//
// Host mode carries no check of its own, so every header, memory chunk and
// ionosphere block is read again until two reads agree (at most six reads):
// a damaged line ends as a reported failure, never as a wrong file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "nerabell/hlq/pash.h"
#include "nerabell/objects/commbase.h"

namespace nerabell {
class InstrumentWait;
}

namespace nerabell::hlq {

// String numbers of the texts the $PASH protocol objects report.
inline constexpr int32_t kErrComms = 2051;
inline constexpr int32_t kErrFile = 3005;
inline constexpr int32_t kErrSend = 3051;
inline constexpr int32_t kErrNoEphemeris = 4180;
inline constexpr int32_t kTextConnecting = 250;

// A reply that begins with "$PASHR": whatever comes before it is passed
// over, ACK and NAK bytes are dropped (in a binary reply only before it
// begins, as they may be data inside it). Text: up to LF, at most `max`
// bytes, CR LF taken off; binary: exactly `max` bytes. Each byte waits
// `wait`; *io says why a reply was not read (Stopped: cancelled).
std::optional<std::string> ReadPashReply(transport::ByteTransport& link, transport::WaitContext& waits, size_t max,
                                         bool binary, transport::Millis wait, transport::Io* io);

class Z12Comm : public CommBase {
public:
    // `replyTimeoutMs`: how long a reply byte is waited for.
    explicit Z12Comm(const SerialSettings* settings, int32_t replyTimeoutMs = kReplyTimeoutMs);

    // EndSession: sends nothing.
    int32_t EndOperation() override { return 1; }
    // BeginSession: 1 when the link is up.
    int32_t PrepareLink() override;
    int32_t SendFiles(const LocalFileRecord* list) override;
    int32_t SendFile(const char* path) override;
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return ReceiveFile(entry, nullptr); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    int32_t GetDirectory(DeviceFileEntry** list) override;
    // 1 once the receiver has acknowledged the deletion of the listed file.
    virtual int32_t DeleteFile(const char* name);
    // 1 once the receiver has acknowledged both clear commands.
    virtual int32_t ClearMemory();
    int32_t QueryFls(int32_t* value);
    int32_t QueryCrs(int32_t* value);

    // The $PASH building blocks.
    int32_t SendCommand(const std::string& text);
    // ReadPashReply on the port; a cancel is kept as the error.
    std::optional<std::string> ReadReply(size_t max, bool binary = false);
    int32_t SendCommandByte(uint8_t byte);
    int32_t SetPortBaud(uint32_t rate);
    int32_t EnterHostMode();
    int32_t LeaveHostMode();
    // Keeps the code; codes of 256 and above are string numbers whose text
    // becomes the error text.
    void ErrorFromCode(int32_t code);
    bool IonosphereMark() const { return ionosphere_; }

    static constexpr int32_t kReplyTimeoutMs = 2000;
    static constexpr int kHostFiles = 100;

protected:
    // Sends a command and reads its reply line; nullopt on either failing.
    std::optional<std::string> Query(const std::string& text, size_t max = 80);
    // True when `reply` begins with "$PASHR,ACK".
    static bool Acknowledged(const std::optional<std::string>& reply);
    using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;
    // The entry's local file made for writing (error 3005 when it cannot be).
    FilePtr CreateDestination(const DeviceFileEntry& entry);
    // Flushes a download's file and reports it done: 1, or 0 with 3005.
    int32_t FinishDestination(FILE* file);
    // Opens the port at the model's settings unless it is open.
    bool EnsurePort();
    int32_t ReplyTimeout() const { return replyTimeoutMs_; }
    // The 76 bytes after "$PASHR,ION," in the reply to $PASHQ,ION.
    std::optional<std::string> ReadIonosphere();

private:
    std::optional<char> ProbeBaud(uint32_t rate);
    std::optional<std::pair<uint32_t, char>> FindBaud(InstrumentWait* shown = nullptr);
    // A host-mode answer of exactly `count` bytes.
    std::optional<std::string> ReadAnswer(size_t count);
    template <class Fetch>
    std::optional<std::string> Agreed(Fetch fetch);
    // Discards input until none has come for a moment.
    void Quieten();
    std::optional<std::string> ReadHeader(uint8_t index);
    std::optional<std::string> ReadWords(uint32_t address, uint16_t count);
    bool ReadMemory(uint32_t first, uint32_t words, FILE* file, uint32_t* done, uint32_t total, IProgress* progress);
    void Progress(uint32_t done, uint32_t total, IProgress* progress) const;

    int32_t replyTimeoutMs_;
    bool ionosphere_ = false;
};

}  // namespace nerabell::hlq

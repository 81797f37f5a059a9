#pragma once
// The ZMODEM link layer: one transfer's session over a byte channel, with the
// escaping, headers, data subpackets, time-outs and progress posting that the
// receiver and the sender share.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indep/zmodem/channel.h"
#include "indep/zmodem/status.h"

namespace zmodem {

// Frame types.
enum FrameType : int {
    ZRQINIT = 0, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS,
    ZDATA, ZEOF, ZFERR, ZCRC, ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND, ZSTDERR,
};

inline constexpr uint8_t ZPAD = '*';
inline constexpr uint8_t ZDLE = 0x18;
inline constexpr uint8_t ZBIN = 'A';
inline constexpr uint8_t ZHEX = 'B';
inline constexpr uint8_t ZBIN32 = 'C';
inline constexpr uint8_t ZCRCE = 'h';
inline constexpr uint8_t ZCRCG = 'i';
inline constexpr uint8_t ZCRCQ = 'j';
inline constexpr uint8_t ZCRCW = 'k';

// Flags (as the top byte ZF0 or the next ZF1 of a header value).
inline constexpr uint32_t CANFDX = 0x01, CANOVIO = 0x02, CANBRK = 0x04, CANFC32 = 0x20, ESCCTL = 0x40;
inline constexpr uint32_t TESCCTL = 0x40;
inline constexpr uint32_t ZCBIN = 1, ZCNL = 2, ZCRESUM = 3;
inline constexpr uint32_t ZMSKNOLOC = 0x80;
inline constexpr uint32_t ZCACK1 = 0x01;

constexpr uint32_t Zf0(uint32_t value) { return value >> 24; }
constexpr uint32_t Zf1(uint32_t value) { return (value >> 16) & 0xFF; }
constexpr uint32_t FlagsValue(uint32_t zf0, uint32_t zf1 = 0) { return (zf0 << 24) | (zf1 << 16); }

// Results of every operation.
enum Result : int {
    kDone = 0,
    kCancelled = 1,
    kFatal = 2,
    kBadData = 3,
    kEndOfBatch = 4,
    kEndOfFile = 5,
    kTimeout = 6,
    kSkip = 7,
};

// Subpackets sent are at most 1 KiB; those taken may be up to the 8 KiB of
// senders that go beyond it (sz -8), so that they stream on untroubled.
inline constexpr int kMaxSubpacket = 1024;
inline constexpr int kMaxReceivedSubpacket = 8192;

class ZmodemSession {
public:
    ZmodemSession(Channel& channel, ZmodemObserver* observer = nullptr);

    // --- settings ------------------------------------------------------
    // Read time-out in seconds for headers and data, scaled to the line
    // speed but never below the floor (nor below itself when it is shorter).
    int timeoutSeconds = 10;
    int retries = 100;
    int headerSearchLimit = 25000;
    bool requestResume = true;
    // A missing carrier does not count as an error.
    bool carrierTolerant = false;
    // Consecutive time-outs with nothing at all received after which a file
    // being received or sent is given up (a peer that stopped).
    int silentTimeoutLimit = 6;
    // Invitations (or file offers) without an answer after which a receiver
    // or sender gives up before any file has begun.
    int invitations = 100;
    // Called after every data subpacket sent or accepted: its end code and
    // the file position after it.
    std::function<void(uint8_t end, uint32_t position)> onSubpacket;

    // --- state shared by the receiver and the sender --------------------
    bool useCrc32 = false;
    bool cancelled = false;
    uint32_t peerZsinitFlags = 0;
    uint32_t peerZrinit = 0;
    uint32_t zrqinitValue = 0;
    uint32_t zsinitFlags = 0;
    uint32_t zrinitFlags = FlagsValue(CANFDX | CANOVIO | CANBRK | CANFC32);
    uint32_t zfileFlags = 0;
    bool sendingCrc32 = false;
    int lastSentType = -1;
    bool receivingCrc32 = false;
    int lastType = -1;
    uint32_t lastValue = 0;
    uint32_t dataPosition = 0;
    uint32_t filePosition = 0;
    int64_t expectedLength = -1;
    std::string currentName;
    bool peerFinished = false;  // the receiver answered the closing ZFIN

    ZmodemStatus& Status() { return status_; }
    ZmodemObserver* Observer() const { return observer_; }
    Channel& Line() { return channel_; }

    // --- time ------------------------------------------------------------
    // The scaled session time-out (or `seconds` scaled) in milliseconds.
    std::chrono::milliseconds Scaled(int seconds) const;

    // --- byte classes ------------------------------------------------------
    // Escape every control character from now on (the peer asked for it).
    void EscapeAllControls();
    bool EscapesOnSend(uint8_t b) const { return classes_[b] & kEscape; }
    bool DroppedOnReceive(uint8_t b) const { return classes_[b] & kDrop; }

    // --- answers -----------------------------------------------------------
    // How long to wait for the answer to what was just sent before saying
    // it again (or asking where the peer is): four times the slowest answer
    // seen of late, never under kAnswerFloor, doubled for each wait
    // in a row that ran out, and never more than `full`. A lost answer then
    // costs about one round trip, and a peer that is busy (writing a file)
    // is asked less and less often.
    // `transit`, the time what the peer still has to take needs to reach it,
    // comes on top.
    std::chrono::milliseconds AnswerWait(std::chrono::milliseconds full,
                                         std::chrono::milliseconds transit = std::chrono::milliseconds(0)) const;
    // The line time of `n` bytes at the channel's speed.
    std::chrono::milliseconds LineTime(size_t n) const;
    static constexpr std::chrono::milliseconds kAnswerFloor{250};

    // --- input -------------------------------------------------------------
    // One byte (0..255) or a negative Result.
    int ReadByte(std::chrono::milliseconds wait);
    // Reads and discards input until `seconds` of silence (0: purge at once).
    int FlushInput(int seconds);
    // Bytes arrived since the last call (used to tell silence from noise).
    bool TakeActivity();

    // --- output ------------------------------------------------------------
    // Everything is written at once but the subpackets a stream goes on
    // after (ZCRCG, ZCRCQ): those are held until a write's worth has
    // gathered or the session waits for input.
    int SendRaw(const uint8_t* data, size_t n);
    int SendRaw(const char* text);
    int SendEscaped(const uint8_t* data, size_t n);
    // Writes what is held and waits (bounded) until it has left.
    int Drain();
    int SendHexHeader(int type, uint32_t value);
    int SendBinaryHeader(int type, uint32_t value);
    // A data subpacket ended by `end` with the CRC of the last binary header.
    int SendSubpacket(const uint8_t* data, size_t n, uint8_t end);
    // Ten CAN, ten backspaces.
    int SendAbort();

    // --- frames ------------------------------------------------------------
    // Reads a header; lastType/lastValue get it. Result kDone, or a failure.
    int ReadHeader(int timeoutSeconds);
    int ReadHeaderMs(std::chrono::milliseconds wait);
    // Reads one data subpacket (escaped bytes up to an end code and its CRC)
    // into `out`; *end gets the end code.
    int ReadSubpacket(std::vector<uint8_t>& out, uint8_t* end);

    // --- progress ----------------------------------------------------------
    void Progress(int state);
    bool CancelQuery();

private:
    static constexpr uint8_t kDrop = 1, kEscape = 2, kValidEscape = 4;
    // Bytes that end a run taken whole: on receive ZDLE and what is dropped,
    // on send what is escaped and CR (escaped after an at sign).
    static constexpr uint8_t kEndsReceivedRun = 8, kEndsSentRun = 16;

    int Fill(std::chrono::milliseconds wait);
    // The next byte without taking it, or a negative Result.
    int PeekByte(std::chrono::milliseconds wait);
    void SkipHexLineEnd();
    int ReadEscaped(std::chrono::milliseconds wait);  // byte, or negative; end codes as 0x100|code
    int MapIo(IoStatus s) const;
    void PutEscaped(uint8_t b);
    // Writes what is held; Queue writes it once it makes a write's worth.
    int Flush();
    int Queue(bool hold);
    // At the end of a wait of `wait`: how much longer to wait for what was
    // written to leave and be answered. 0 when nothing is left, the channel
    // cannot say, or no less is left than at the last look (a line that
    // does not move ends the wait all the same).
    std::chrono::milliseconds StillLeaving(size_t* lastUnsent, std::chrono::milliseconds wait) const;
    void BuildClasses();
    void MarkRunEnds();
    // How many bytes from `p` (at most `n`) have none of the `ends` classes.
    size_t RunWithout(const uint8_t* p, size_t n, uint8_t ends) const;

    Channel& channel_;
    ZmodemObserver* observer_;
    ZmodemStatus status_;
    uint8_t classes_[256];
    uint8_t lastSent_ = 0;  // as it went on the line, for the CR after '@' rule
    std::vector<uint8_t> inbuf_;
    size_t inPos_ = 0, inEnd_ = 0;
    bool activity_ = false;
    std::vector<uint8_t> out_;  // held for the next write
    bool sentSinceLook_ = true;  // written since input was last looked at
    std::chrono::milliseconds slowestAnswer_{0};
    int quietWaits_ = 0;  // waits in a row that ran out
};

// Decodes ZDLE escape codes: the byte a code stands for.
uint8_t Unescape(uint8_t code);

}  // namespace zmodem

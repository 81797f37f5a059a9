#pragma once
// ZMODEM (the published protocol of 1988: hex and binary headers, data
// subpackets with CRC-16 or CRC-32) over a port of the port wrapper, for the
// data-collector protocol class that derives from it. One transfer runs at a
// time on one object.
//
// Received files land in the destination given to Begin: a folder takes
// each file under its sent name made safe (never outside the folder); a
// file name takes the first file of a batch, and the others go beside it
// under their own safe names. A file is written to a temporary name and
// renamed over its target only once it is complete.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "nerabell/port/portwrapper.h"

namespace nerabell::port {

class ZModem {
public:
    // Results of SendFiles and ReceiveFiles.
    static constexpr int kDone = 0;
    static constexpr int kFailed = -1;
    static constexpr int kCancelled = 7;
    // ReadByte's answer when nothing came in time.
    static constexpr int kTimeout = 0xFFFE;

    ZModem();
    virtual ~ZModem();
    ZModem(const ZModem&) = delete;
    ZModem& operator=(const ZModem&) = delete;

    // Takes the port for a transfer (its read and write time-outs become
    // 4000 ms until End) and the local destination.
    void Begin(PortHandle port, const std::filesystem::path& local);
    // Puts the port's time-outs back; every send and receive ends with it.
    void End();

    // kDone when every file was sent, kCancelled, else kFailed. A file that
    // cannot be opened is passed over.
    int SendFiles(const std::vector<std::filesystem::path>& files);
    // kDone when the sender finished its batch, kCancelled, else kFailed.
    // `received` gets the bytes of the current file so far after each
    // subpacket that asked for an acknowledgement.
    int ReceiveFiles(std::function<void(int64_t received)> received = {});

    // The cancel the transfer watches (any thread may set it).
    void SetCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    // The files a receive wrote, in order.
    const std::vector<std::filesystem::path>& Received() const { return written_; }

    // The next byte, waiting up to the port's read time-out; kTimeout.
    int ReadByte();
    void WriteByte(uint8_t byte);

    // CRCs as the protocol uses them: CRC-16/XMODEM and CRC-32.
    static uint16_t Crc16Of(const uint8_t* data, size_t n);
    static uint32_t Crc32Of(const uint8_t* data, size_t n);

protected:
    // Called after every data subpacket sent or received; total -1 when the
    // size is unknown.
    virtual void Progress(int64_t total, int64_t sofar);

    // The link under the protocol, the port by default: what is received
    // (waiting up to `timeoutMs` for the first byte; 0 when nothing came,
    // negative when the link failed), what it takes (waiting, bounded),
    // and whether input is waiting.
    virtual int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs);
    virtual int32_t LinkWrite(const uint8_t* data, int32_t length);
    virtual bool LinkInputWaiting();

private:
    struct Header {
        int type = -1;
        uint8_t data[4] = {};
        uint32_t Position() const;
    };
    enum class FrameEnd : uint8_t { E = 'h', G = 'i', Q = 'j', W = 'k' };

    // Output, escaped as the protocol asks, sent when flushed (or when a
    // good part of the buffer is full).
    void Put(uint8_t byte);
    void PutEscaped(uint8_t byte);
    void PutEscaped(const uint8_t* data, size_t n);
    bool Flush();
    // How a byte goes out: as it is, ZDLE and the byte with bit 6 flipped,
    // that only after an at sign, or ZDLE 'l'.
    enum class Escape : uint8_t { None, Dle, AfterAt, Delete };
    void SetEscapes(bool controls);
    uint8_t* Escaped(const uint8_t* data, size_t n, uint8_t* out);
    void SendHexHeader(int type, const uint8_t data[4]);
    void SendBinaryHeader(int type, const uint8_t data[4]);
    void SendPositionHeader(int type, uint32_t position, bool hex);
    void SendSubpacket(const uint8_t* data, size_t n, FrameEnd end);
    void SendCancel();

    // Input.
    int Raw(int timeoutMs) { return inPos_ < inEnd_ ? in_[inPos_++] : Refill(timeoutMs); }
    int Raw() { return Raw(readTimeout_); }
    int Refill(int timeoutMs);
    bool InputWaiting();
    int Decoded();
    int ReadHeader(Header* header);
    int ReadSubpacket(std::vector<uint8_t>* data, int* end);
    bool Cancelled() const { return cancel_ && cancel_->load(); }

    // Sending.
    int AwaitReceiverInit();
    int SendOne(const std::filesystem::path& file);
    int SendData(std::FILE* f, int64_t size, uint32_t position);
    uint32_t CrcOfFirst(std::FILE* f, uint32_t n);

    // Receiving.
    int Invite(std::vector<uint8_t>* info, bool* finished);
    int ReceiveOne(const std::vector<uint8_t>& info, const std::function<void(int64_t)>& received);
    std::filesystem::path TargetFor(const std::string& sentName);

    PortHandle port_ = nullptr;
    PortSettings saved_{};
    std::filesystem::path local_;
    int readTimeout_ = 4000;
    int garbageLimit_ = 1400;
    const std::atomic<bool>* cancel_ = nullptr;

    static constexpr size_t kFlushAt = 16 * 1024;
    std::vector<uint8_t> out_ = std::vector<uint8_t>(kFlushAt + 4096);
    size_t outLen_ = 0;
    uint8_t lastSent_ = 0;
    std::array<Escape, 256> escapes_{};
    std::vector<uint8_t> in_ = std::vector<uint8_t>(4096);
    size_t inPos_ = 0, inEnd_ = 0;

    bool rxCrc32_ = false;        // the header or subpacket being read
    bool txCrc32_ = false;        // the header or subpacket being sent
    bool receiverCrc32_ = false;  // the receiver accepts CRC-32
    uint32_t receiverBuffer_ = 0x4000;
    std::vector<uint8_t> attention_;
    std::vector<std::filesystem::path> written_;
};

// The protocol's frame types.
enum ZFrame : int {
    ZRQINIT = 0, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS,
    ZDATA, ZEOF, ZFERR, ZCRC, ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND, ZSTDERR,
};

}  // namespace nerabell::port

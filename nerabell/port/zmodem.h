#pragma once
// ZMODEM (the published protocol of 1988: hex and binary headers, data
// subpackets with CRC-16 or CRC-32) over a port of the port wrapper, for the
// data-collector protocol class that derives from it: the program's ZMODEM
// engine on the port. One transfer runs at a time on one object.
//
// Received files land in the destination given to Begin: a folder takes
// each file under its sent name made safe (never outside the folder); a
// file name takes the first file of a batch, and the others go beside it
// under their own safe names. A file is written to a temporary name and
// renamed over its target only once it is complete.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "indep/zmodem/session.h"
#include "nerabell/port/clockwait.h"
#include "nerabell/port/portwrapper.h"
#include "platform/os/clock.h"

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
    // negative when the link failed), what it takes (waiting, bounded, until
    // the cancel), and whether input is waiting.
    virtual int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs);
    virtual int32_t LinkWrite(const uint8_t* data, int32_t length);
    virtual bool LinkInputWaiting();

    // The clock the transfer's waits run on (the process clock when none).
    void UseClock(os::Clock* clock) { clock_ = clock; }

private:
    class LinkTransport;
    class Watch;
    // A session of the engine on this object's link and cancel.
    struct Session;
    void Configure(zmodem::ZmodemSession& session);
    bool Cancelled() const;

    PortHandle port_ = nullptr;
    PortSettings saved_{};
    std::filesystem::path local_;
    const std::atomic<bool>* cancel_ = nullptr;
    std::vector<std::filesystem::path> written_;
    bool streaming_ = false;  // the last read took a good part of a ring
    PortReads* reads_ = nullptr;  // the running transfer's hold on the port's reads
    os::Clock* clock_ = nullptr;
};

// The protocol's frame types.
using enum zmodem::FrameType;

}  // namespace nerabell::port

#pragma once
// The serial channel of the file transfers: a byte channel with 16-bit error
// words over a COM port, and the port's settings with operations that
// reconfigure an open port at once. A thin adapter on the byte transport:
// its waits take their deadlines from the os clock of the channel's
// WaitContext, which also carries the transfer's cancel.

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/transport/fdtransport.h"

// Error words.
inline constexpr unsigned short kCommOpenFailed = 0x01;
inline constexpr unsigned short kCommLocked = 0x02;
inline constexpr unsigned short kCommTooManyFiles = 0x04;
inline constexpr unsigned short kCommOverrun = 0x04;
inline constexpr unsigned short kCommParity = 0x08;
inline constexpr unsigned short kCommFraming = 0x10;
inline constexpr unsigned short kCommNoCarrier = 0x20;  // also: the channel is not open
inline constexpr unsigned short kCommRxOverflow = 0x40;
inline constexpr unsigned short kCommTxFull = 0x80;

// Status bits.
inline constexpr short kCommInputWaiting = 0x01;
inline constexpr short kCommOutputWaiting = 0x02;
inline constexpr short kCommCarrier = 0x04;

struct TComPortSettings {
    uint32_t port = 0;  // 0 is COM1
    uint32_t baud = 9600;
    uint8_t dataBits = 8;
    uint32_t parity = 0;  // 0 none, 1 even
    uint8_t stopBits = 1;
    uint32_t handshake = 0;  // 0 none, 1 XON/XOFF, 2 RTS/CTS
};

class TCommunication {
public:
    TCommunication(unsigned transmitSize, unsigned receiveSize)
        : transmitSize_(transmitSize), receiveSize_(receiveSize) {}
    virtual ~TCommunication() = default;

    virtual short GetStatus() { return 0; }
    virtual unsigned short GetErrors() { return 0; }
    virtual void GetStatusAndErrors(short* status, unsigned short* errors);
    virtual unsigned short Read(char* buffer, unsigned short maximum, unsigned short* count) = 0;
    virtual unsigned short Write(const char* data, unsigned short length, unsigned short* count) = 0;
    virtual bool IsDataWaiting() { return GetStatus() & kCommInputWaiting; }
    virtual bool IsCarrier() { return GetStatus() & kCommCarrier; }
    virtual bool IsOpen() = 0;
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
    virtual unsigned short Open() { return 0; }
    virtual void Close() {}
    virtual unsigned InputCount() { return 0; }
    virtual unsigned OutputCount() { return 0; }
    // Waits (bounded) until input is queued; false when the time ran out.
    virtual bool WaitForInput(std::chrono::milliseconds) { return IsDataWaiting(); }

    unsigned GetTransmitSize() const { return transmitSize_; }
    unsigned GetReceiveSize() const { return receiveSize_; }
    // The waits of this channel's session.
    transport::WaitContext& Waits() { return waits_; }
    void GetBufferSizes(unsigned* receive, unsigned* transmit) const {
        *receive = receiveSize_;
        *transmit = transmitSize_;
    }
    unsigned FreeOutputSpace() {
        unsigned queued = OutputCount();
        return queued < transmitSize_ ? transmitSize_ - queued : 0;
    }

private:
    unsigned transmitSize_, receiveSize_;
    transport::WaitContext waits_;
};

// A serial port's settings and open flag. The Change operations take a
// setting and reconfigure an open port at once.
class TComPort {
public:
    TComPort(uint32_t port, uint32_t baud, uint8_t dataBits, uint32_t parity, uint8_t stopBits, uint32_t handshake)
        : TComPort(TComPortSettings{port, baud, dataBits, parity, stopBits, handshake}) {}
    explicit TComPort(const TComPortSettings& settings) : settings_(settings) {}
    virtual ~TComPort() = default;

    virtual unsigned short Open() {
        open_ = 1;
        return 0;
    }
    virtual void Close() { open_ = 0; }
    virtual unsigned short Configure() {
        PurgeOutput();
        PurgeInput();
        return 0;
    }
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;

    // Opens the port with all six settings, open before or not.
    unsigned short ChangeSettings(const TComPortSettings& settings);
    unsigned short ChangePort(uint32_t port);
    unsigned short ChangeBaud(uint32_t baud);
    unsigned short ChangeDataBits(uint8_t bits);
    unsigned short ChangeParity(uint32_t parity);
    unsigned short ChangeStopBits(uint8_t bits);
    unsigned short ChangeHandshake(uint32_t handshake);
    const TComPortSettings& Settings() const { return settings_; }

protected:
    // Open and Configure, closing again when Configure fails.
    unsigned short Reopen();
    unsigned short ConfigureIfOpen() { return open_ ? Configure() : 0; }

    TComPortSettings settings_;
    uint32_t open_ = 0;  // non-zero while open
};

// A port that is also a channel: the channel's Open opens and configures.
class TCommunicationComPort : public TComPort, public TCommunication {
public:
    TCommunicationComPort(const TComPortSettings& settings, unsigned receiveSize, unsigned transmitSize)
        : TComPort(settings), TCommunication(transmitSize, receiveSize) {}

    bool IsOpen() override { return open_ != 0; }
    // OpenDevice and Configure, closing again when Configure fails.
    unsigned short OpenAndConfigure();
    // The one Open of both sides (one name in C++): opening configures too,
    // so a Change operation's Configure after it finds the port set already.
    unsigned short Open() override { return OpenAndConfigure(); }
    void Close() override { TComPort::Close(); }
    void PurgeInput() override = 0;
    void PurgeOutput() override = 0;

protected:
    // Opening the device alone.
    virtual unsigned short OpenDevice() { return TComPort::Open(); }
};

// The COM port over the byte transport.
class TCommunicationComWindows : public TCommunicationComPort {
public:
    TCommunicationComWindows(const TComPortSettings& settings, unsigned receiveSize, unsigned transmitSize);
    ~TCommunicationComWindows() override;

    void Close() override;
    unsigned short Configure() override;  // 0; kCommNoCarrier when not open; 1 for a setting the port cannot take
    bool IsOpen() override { return link_ != nullptr; }
    void PurgeInput() override;
    void PurgeOutput() override;
    short GetStatus() override;
    unsigned short GetErrors() override;
    unsigned short Read(char* buffer, unsigned short maximum, unsigned short* count) override;
    unsigned short Write(const char* data, unsigned short length, unsigned short* count) override;
    unsigned InputCount() override;
    unsigned OutputCount() override;
    bool WaitForInput(std::chrono::milliseconds wait) override;

    // Milliseconds a byte may take on the line: 10000 / baud + 1.
    unsigned ByteTimeMs() const { return 10000 / settings_.baud + 1; }
    // The serial port while open (for its modem lines in tests).
    serial::Port* Port() { return link_ ? &link_->Device() : nullptr; }
    transport::SerialTransport* Link() { return link_.get(); }
    // A sentence saying why the last Open or Configure failed.
    const std::string& LastError() const { return lastError_; }

protected:
    // 0, or 1 (cannot open, in use), 4 (too many files).
    unsigned short OpenDevice() override;

private:
    std::unique_ptr<transport::SerialTransport> link_;
    std::string lastError_;
};

#pragma once
// Transports over a terminal descriptor: any pty side (what simulators and
// tests hold), and a serial port of the serial layer with its modem lines.

#include <memory>

#include "platform/serial/port.h"
#include "platform/transport/transport.h"

namespace transport {

// A terminal descriptor, not owned; no modem lines.
class FdTransport : public ByteTransport {
public:
    explicit FdTransport(int fd) : fd_(fd) {}

    long ReadNow(void* buffer, size_t max) override;
    long WriteNow(const void* data, size_t length) override;
    bool PollReady(Direction direction, Millis wait) override;
    int InputCount() override;
    int OutputCount() override;
    void PurgeInput() override;
    void PurgeOutput() override;
    uint32_t Baud() const override;

    int Fd() const { return fd_; }

private:
    int fd_;
};

// A serial port (a pty slave is one without modem lines).
class SerialTransport final : public FdTransport, private ModemLines {
public:
    explicit SerialTransport(std::unique_ptr<serial::Port> port);
    // Opens the device as serial::Port::Open does; nullptr on failure.
    static std::unique_ptr<SerialTransport> Open(const std::string& path, serial::OpenError* error = nullptr,
                                                 std::string* message = nullptr);

    uint32_t Baud() const override { return port_->Settings().baud; }
    // The port's lines, or nullptr when the device has none.
    ModemLines* Lines() override { return port_->LinesAvailable() ? this : nullptr; }

    // The device, for what only a serial line has (speed and framing).
    serial::Port& Device() { return *port_; }

private:
    std::optional<unsigned> Status() override { return port_->ModemStatus(); }
    bool SetDtr(bool on) override { return port_->SetDtr(on); }
    bool SetRts(bool on) override { return port_->SetRts(on); }
    bool SetBreak(bool on) override { return port_->SetBreak(on); }
    serial::LineErrors TakeErrors() override { return port_->TakeErrors(); }

    std::unique_ptr<serial::Port> port_;
};

}  // namespace transport

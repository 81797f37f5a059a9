/*
 * Adapts a serial port to the byte channel interface, turning the port's signed counts into a
 * status and a length. Reads wait as long as the caller asks; writes and drains are bounded at 30
 * seconds.
 */
#pragma once
// A ZMODEM channel over a serial port, for the tests and the benchmark.

#include "indep/zmodem/channel.h"
#include "platform/serial/port.h"

namespace zmodem::testing {

class PortChannel final : public Channel {
public:
    explicit PortChannel(serial::Port& port) : port_(port) {}
    IoStatus Read(uint8_t* buffer, size_t max, size_t* got, std::chrono::milliseconds wait) override {
        long n = port_.Read(buffer, max, wait);
        *got = n > 0 ? static_cast<size_t>(n) : 0;
        // A wait that brings nothing is Ok with *got at 0; only a negative count is Failed.
        return n < 0 ? IoStatus::Failed : IoStatus::Ok;
    }
    IoStatus Write(const uint8_t* data, size_t length) override {
        long n = port_.Write(data, length, std::chrono::seconds(30));
        return n == static_cast<long>(length) ? IoStatus::Ok : IoStatus::Failed;
    }
    IoStatus Drain() override {
        return port_.Drain(std::chrono::seconds(30)) ? IoStatus::Ok : IoStatus::Failed;
    }
    void PurgeInput() override { port_.PurgeInput(); }
    uint32_t Baud() const override { return port_.Settings().baud; }

private:
    // Borrowed, so the port must outlive the channel.
    serial::Port& port_;
};

}  // namespace zmodem::testing

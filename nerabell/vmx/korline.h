#pragma once
// What a KOR total station answers on its port: commands acknowledged by one
// byte (a NAK is tried once more) and its identification ("Xf", "A", then
// its name line). The line send and the models' Connect both ask this way.

#include <cstdint>

#include "nerabell/port/portwrapper.h"
#include "platform/transport/transport.h"

namespace nerabell {

class KorLine {
public:
    KorLine(port::PortHandle port, transport::ByteTransport& link, transport::WaitContext& waits,
            transport::Millis readWait)
        : port_(port), link_(link), waits_(waits), readWait_(readWait) {}

    // `expected` or NAK as answered, else -1.
    int32_t Command(const char* text, uint8_t expected);
    // The next byte the instrument sends; 0 when none came in time.
    uint8_t Answer();
    // 6: a KOR instrument; 0: another; 21: NAK (in a menu); -1: no answer.
    int32_t CheckInstrument();

private:
    port::PortHandle port_;
    transport::ByteTransport& link_;
    transport::WaitContext& waits_;
    transport::Millis readWait_;
};

}  // namespace nerabell

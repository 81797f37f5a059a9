#pragma once
// The two links a Pellion receiver is reached over, behind one face: the
// serial port (through the port wrapper) and the infrared link (through the
// IrDA layer). Every wait goes through os::CurrentClock, so a test's manual
// clock lets the receivers' long searches pass at once.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "nerabell/port/portwrapper.h"
#include "platform/irda/irda.h"

namespace nerabell::pellion {

class LinkPort {
public:
    virtual ~LinkPort() = default;
    // One byte within the link's read time-out; false on silence or an error.
    virtual bool ReadByte(uint8_t* byte) = 0;
    // Sends every byte (dropping unread input first when `flush`); false
    // when any byte could not be queued.
    virtual bool Write(const uint8_t* data, size_t length, bool flush) = 0;
    // Whether a byte has arrived within `bound`; `peek` gets it unread.
    virtual bool AwaitByte(std::chrono::milliseconds bound, uint8_t* peek) = 0;
    // Reprograms the line's speed (serial only); false when refused.
    virtual bool SetRate(uint32_t baud) = 0;
};

// Lets `d` pass on the current clock while the owner's messages run.
void Pause(std::chrono::milliseconds d);

struct SerialLine {
    int32_t portIndex = 0;  // 0-based
    uint32_t baud = 9600;
    uint8_t dataBits = 8;
    uint8_t parity = port::kParityNone;
    int32_t stopBits = port::kStopOne;
};

// Opens the serial port (2000 ms reads, 5000 ms writes, no handshake); null
// when it cannot be opened.
std::unique_ptr<LinkPort> OpenSerialLink(const SerialLine& line);

// The infrared link to the device named `deviceName`: found within 20 s of
// searching, connected within 10 s, connected again when the link drops.
std::unique_ptr<LinkPort> OpenIrdaLink(const std::string& deviceName);

// The address of the device of that name in range, searched for at most
// 20 s (or until cancelled); false when none.
bool FindIrdaDevice(const std::string& deviceName, uint8_t address[4]);

}  // namespace nerabell::pellion

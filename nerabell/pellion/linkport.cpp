/*
 * Gives the serial port and the infrared link the same byte-level behaviour: wait for data with a
 * time limit, read, write with an optional drop of old input, and set the speed. A read waits on
 * the current clock first and touches the port only once data is reported. The serial port is
 * opened up front and its handle kept for the object's life. Opening the infrared link only finds
 * the device; the connection is made on first use, so its reads, waits and writes begin by
 * obtaining a live handle.
 */
#include "nerabell/pellion/linkport.h"

#include <algorithm>
#include <cstring>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/comport.h"
#include "platform/os/clock.h"

namespace nerabell::pellion {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Bytes a peer has already written may still be on their way to the port's
// buffer when a manual clock looks at once; a look waits at least this long.
constexpr milliseconds kTransit(100);

constexpr int32_t kReadTimeoutMs = 2000;
constexpr int32_t kWriteTimeoutMs = 5000;

class SerialLinkPort final : public LinkPort {
public:
    // The object owns the handle from here on and closes it when destroyed, so nothing else may
    // close it.
    SerialLinkPort(port::PortHandle handle, port::PortSettings settings) : handle_(handle), settings_(settings) {}
    ~SerialLinkPort() override { port::PortClose(handle_); }

    bool ReadByte(uint8_t* byte) override {
        if (!AwaitByte(milliseconds(kReadTimeoutMs), nullptr))
            return false;
        return port::PortReadByte(handle_, byte) == 1;
    }
    bool Write(const uint8_t* data, size_t length, bool flush) override {
        if (flush)
            port::PortFlushRx(handle_);
        // A length of 0 counts as failure, and so does a partial write: the number written must
        // equal the number asked for.
        const auto n = static_cast<int32_t>(length);
        return n > 0 && port::PortWrite(handle_, data, n) == n;
    }
    bool AwaitByte(milliseconds bound, uint8_t* peek) override {
        const bool arrived = os::CurrentClock().AwaitFor(bound, [this](milliseconds real) {
            // The port is waited on for at least 100 ms whatever the clock asks: 0 ms becomes 100,
            // while 2000 ms stays 2000.
            return port::ComPortAwaitData(handle_, static_cast<int32_t>(std::max(real, kTransit).count())) == port::kComOk;
        });
        return arrived && (!peek || port::PortPeekByte(handle_, peek) == 1);
    }
    bool SetRate(uint32_t baud) override {
        // The speed is changed on a copy that is kept only once the port accepts it, so after a
        // refusal settings_ still holds the last accepted set.
        port::PortSettings s = settings_;
        s.baud = static_cast<int32_t>(baud);
        if (port::PortSetConfig(handle_, s) != 1)
            return false;
        settings_ = s;
        return true;
    }

private:
    port::PortHandle handle_;
    port::PortSettings settings_;
};

class IrdaLinkPort final : public LinkPort {
public:
    explicit IrdaLinkPort(std::string name) : name_(std::move(name)) {}
    ~IrdaLinkPort() override { Close(); }

    bool ReadByte(uint8_t* byte) override {
        // Obtaining the handle may mean searching and connecting again, so the call can last
        // longer than the 3 s allowed for the byte.
        irda::IrdaHandle h = Port();
        if (!h || !AwaitOn(h, milliseconds(3000)))
            return false;
        return irda::IrdaPortReadByte(h, byte) == irda::kIrdaOk;
    }
    bool Write(const uint8_t* data, size_t length, bool flush) override {
        irda::IrdaHandle h = Port();
        if (!h)
            return false;
        // Discards what has come by reading it: the layer's own flush also
        // drops the receive under way, where the reply to this write lands.
        uint8_t stale[256];
        int32_t n = 0;
        // The body is empty because the reading itself does the work. Without `flush` nothing is
        // read and n stays 0, so the error check below passes.
        while (flush && (n = irda::IrdaPortReadSome(h, stale, sizeof stale)) > 0) {
        }
        if (n < 0)
            return false;
        return irda::IrdaPortWrite(h, data, static_cast<int32_t>(length)) == 0;
    }
    bool AwaitByte(milliseconds bound, uint8_t* peek) override {
        irda::IrdaHandle h = Port();
        if (!h || !AwaitOn(h, bound))
            return false;
        // 0x01 is the byte NewFrame puts first in a frame, so a caller that peeks sees what looks
        // like the start of one.
        if (peek)
            *peek = 0x01;  // the infrared link has no peek; its replies are frames
        return true;
    }
    // Reports success without doing anything, so code that sets a rate need not ask which link it
    // has.
    bool SetRate(uint32_t) override { return true; }

private:
    static bool AwaitOn(irda::IrdaHandle h, milliseconds bound) {
        return os::CurrentClock().AwaitFor(bound, [h](milliseconds real) {
            return irda::IrdaPortAwaitData(h, static_cast<int32_t>(std::max(real, kTransit).count())) ==
                   irda::kIrdaOk;
        });
    }

    // The open link, connected again (for at most 9 s) when it dropped.
    irda::IrdaHandle Port() {
        os::Clock& clock = os::CurrentClock();
        const auto start = clock.Monotonic();
        while (clock.Monotonic() - start <= seconds(9) && !CancelSet()) {
            irda::IrdaDeviceRecord record;
            // Asking for the device doubles as the test that the link is still up; a handle that
            // fails it is closed and replaced below.
            if (handle_ && irda::IrdaPortGetDevice(handle_, &record) == irda::kIrdaOk)
                return handle_;
            Close();
            uint8_t address[4];
            if (!FindIrdaDevice(name_, address))
                continue;
            std::memcpy(record.address, address, 4);
            std::strncpy(record.serviceName, "GPS RECEIVER", sizeof record.serviceName);
            record.callerValue1 = 5000;
            record.readTimeout = 3000;
            record.callerValue2 = 3000;
            irda::IrdaHandle h = nullptr;
            // The handle is stored only after a successful open, and it is not returned from here:
            // the next turn of the loop tests it first.
            if (irda::IrdaPortOpen(&h, record) == irda::kIrdaOk)
                handle_ = h;
            else
                Pause(milliseconds(500));
        }
        return nullptr;
    }
    void Close() {
        if (handle_)
            irda::IrdaPortClose(handle_);
        handle_ = nullptr;
    }

    std::string name_;
    irda::IrdaHandle handle_ = nullptr;
};

}  // namespace

// Sleeps in slices of at most 50 ms, running messages before each: 120 ms passes as about 50, 50
// and 20. What is left is worked out from a fixed end time, so time spent in message handlers
// counts towards `d`. Zero or less returns at once.
void Pause(milliseconds d)
{
    os::Clock& clock = os::CurrentClock();
    const auto until = clock.Monotonic() + d;
    for (auto left = d; left.count() > 0;
         left = std::chrono::duration_cast<milliseconds>(until - clock.Monotonic())) {
        port::PumpMessages();
        clock.SleepFor(std::min(left, milliseconds(50)));
    }
}

std::unique_ptr<LinkPort> OpenSerialLink(const SerialLine& line)
{
    // Indexes 0 to 49 are accepted; anything else fails before the port is touched.
    if (line.portIndex < 0 || line.portIndex >= 50)
        return nullptr;
    port::PortSettings s;
    s.portIndex = line.portIndex;
    s.baud = static_cast<int32_t>(line.baud);
    s.dataBits = line.dataBits;
    s.parity = line.parity;
    s.stopBits = line.stopBits;
    s.readTimeout = kReadTimeoutMs;
    s.writeTimeout = kWriteTimeoutMs;
    s.receiveBufferSize = 2048;
    // Speeds up to 9600 get the larger send buffer, so 9600 gives 2048 bytes and 19200 gives 1024.
    s.sendBufferSize = line.baud < 9601 ? 2048 : 1024;
    port::PortHandle h = port::PortOpen(&s);
    if (!h)
        return nullptr;
    port::PortSetHandshake(h, 0);
    return std::make_unique<SerialLinkPort>(h, s);
}

std::unique_ptr<LinkPort> OpenIrdaLink(const std::string& deviceName)
{
    uint8_t address[4];
    if (!FindIrdaDevice(deviceName, address))
        return nullptr;
    return std::make_unique<IrdaLinkPort>(deviceName);
}

bool FindIrdaDevice(const std::string& deviceName, uint8_t address[4])
{
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    // A pass may start as late as 19 s and is followed by a pause of 1 s, which makes up the 20 s
    // limit. Cancelling is noticed between passes.
    while (clock.Monotonic() - start <= seconds(19) && !CancelSet()) {
        for (uint32_t first = 0;; first += irda::kIrdaMaxDevices) {
            irda::IrdaDeviceEntry page[irda::kIrdaMaxDevices];
            // Goes in as the room in `page` and is read afterwards as the number of entries
            // filled, so it must be set again for each page.
            uint32_t count = irda::kIrdaMaxDevices;
            if (irda::IrdaEnumDevices(first, &count, page) != irda::kIrdaOk)
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                // The length is bounded by the field, so a name that fills it without a closing
                // zero is still read correctly.
                const std::string name(page[i].name, strnlen(page[i].name, sizeof page[i].name));
                if (name == deviceName) {
                    std::memcpy(address, page[i].address, 4);
                    return true;
                }
            }
            if (count < irda::kIrdaMaxDevices)
                break;  // the last page of this pass
        }
        Pause(milliseconds(1000));
    }
    return false;
}

}  // namespace nerabell::pellion

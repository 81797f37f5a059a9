#pragma once
// A serial port over termios: the device a COM name stands for, opened for
// exclusive use, in raw mode. Bytes move through the byte transport over it
// (platform/transport), which holds every wait with a deadline.
//
// Modem lines, breaks and line-error counters go through a LineControl, so
// that a test can give a port lines that a pseudo-terminal does not have.
// Where the device has no modem lines (a pseudo-terminal), the port says the
// lines are unavailable and counts the carrier as present.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

using Millis = std::chrono::milliseconds;

enum class Parity : uint8_t { None, Odd, Even, Mark, Space };
enum class FlowControl : uint8_t { None, XonXoff, RtsCts };

struct LineSettings {
    uint32_t baud = 9600;
    int dataBits = 8;  // 5..8
    Parity parity = Parity::None;
    int stopBits = 1;  // 1 or 2
    FlowControl flow = FlowControl::None;
};

// Modem status bits, as the receiver programs number them.
inline constexpr unsigned kCts = 0x10;
inline constexpr unsigned kDsr = 0x20;
inline constexpr unsigned kRi = 0x40;
inline constexpr unsigned kCd = 0x80;

// Line errors counted since the last TakeErrors.
struct LineErrors {
    uint32_t overrun = 0;
    uint32_t parity = 0;
    uint32_t framing = 0;
    uint32_t breaks = 0;
    uint32_t bufferOverrun = 0;
    bool Any() const { return overrun || parity || framing || breaks || bufferOverrun; }
};

// Counters the kernel keeps per line (cumulative).
struct ErrorCounters {
    uint32_t overrun = 0, parity = 0, framing = 0, breaks = 0, bufferOverrun = 0;
};

// Modem lines, breaks and error counters of one device.
class LineControl {
public:
    virtual ~LineControl() = default;
    // The status bits (kCts...), or nullopt when the device has no lines.
    virtual std::optional<unsigned> ModemStatus() = 0;
    virtual bool SetDtr(bool on) = 0;
    virtual bool SetRts(bool on) = 0;
    virtual bool SetBreak(bool on) = 0;
    // nullopt when the device keeps no counters.
    virtual std::optional<ErrorCounters> Counters() = 0;
};

// Lines by ioctl on the device.
std::unique_ptr<LineControl> MakeTtyLineControl(int fd);

enum class OpenError : uint8_t { None, NotFound, InUse, NotATerminal, Other };

// The device path of `COM<n>` (also "\\.\COM<n>", any case): the registry
// value COM<n> under Software\Travek\Orbelle\Ports, else the adapter the
// port list numbered n (platform/serial/portlist.h), else /dev/ttyS<n-1>.
// A port list's label ("COM3 (/dev/ttyUSB0)") is its COM name. A name that
// is not a COM name is taken as a path. nullopt for COM0 or a
// malformed name.
std::optional<std::string> DevicePathOf(std::string_view comName);
// The same for a 0-based port index (0 is COM1).
std::string DevicePathOfIndex(int index);
// The output speed set on a terminal (a pty master reports its slave's).
std::optional<uint32_t> SpeedOf(int fd);
// Whether COM<index+1> is in the port list: a device that exists.
bool PortPresent(int index);

class Port {
public:
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens the device for reading and writing, without becoming its
    // controlling terminal, takes an exclusive flock (another process holding
    // it gives InUse) and puts the line in raw mode. `message` gets a sentence
    // for the user on failure.
    static std::unique_ptr<Port> Open(const std::string& path, OpenError* error = nullptr,
                                      std::string* message = nullptr);

    const std::string& Path() const { return path_; }
    int Fd() const { return fd_; }

    // Speeds without a B-constant are set as BOTHER. False, with a sentence,
    // when the settings are invalid or the device refuses them.
    bool Configure(const LineSettings& settings, std::string* message = nullptr);
    const LineSettings& Settings() const { return settings_; }
    // The speed the device reports now.
    std::optional<uint32_t> DeviceBaud() const;

    // Modem lines: nullopt when the device has none.
    std::optional<unsigned> ModemStatus();
    bool LinesAvailable() { return ModemStatus().has_value(); }
    // Carrier detect; a device without lines counts as having a carrier.
    bool Carrier();
    bool SetDtr(bool on) { return lines_->SetDtr(on); }
    bool SetRts(bool on) { return lines_->SetRts(on); }
    bool SetBreak(bool on) { return lines_->SetBreak(on); }
    // Holds a break for `length` (bounded by the caller), then clears it.
    bool SendBreak(Millis length);
    // Line errors since the last call (none on a device without counters).
    LineErrors TakeErrors();

    // Replaces the line control (a fake in tests).
    void UseLineControl(std::unique_ptr<LineControl> lines);

private:
    Port(std::string path, int fd);

    std::string path_;
    int fd_ = -1;
    LineSettings settings_;
    std::unique_ptr<LineControl> lines_;
    std::optional<ErrorCounters> lastCounters_;
};

}  // namespace serial

/*
 * Turns COM names into device paths, opens the device as a raw, non-blocking terminal held by one
 * program, and sets its speed and format through termios2. Open() does the locking and the raw
 * setup, and Configure() then applies the line format, starting from the same raw state each time.
 * Modem lines, breaks and error counts go through a LineControl that can be swapped; the last
 * counters read are kept so that errors can be reported as differences.
 */
#include "platform/serial/port.h"

// termios2 (for speeds without a B-constant) lives in the kernel's header,
// which clashes with glibc's <termios.h>; this file uses the kernel's only.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/serial/portlist.h"
#include "platform/serial/portnames.h"

namespace serial {

namespace {

// Borrows the descriptor and never closes it, so it must not be used after its owner has closed
// the port.
class TtyLineControl final : public LineControl {
public:
    explicit TtyLineControl(int fd) : fd_(fd) {}

    std::optional<unsigned> ModemStatus() override {
        int bits = 0;
        if (::ioctl(fd_, TIOCMGET, &bits) != 0)
            return std::nullopt;
        unsigned status = 0;
        if (bits & TIOCM_CTS) status |= kCts;
        if (bits & TIOCM_DSR) status |= kDsr;
        if (bits & TIOCM_RNG) status |= kRi;
        if (bits & TIOCM_CAR) status |= kCd;
        return status;
    }
    bool SetDtr(bool on) override { return SetBit(TIOCM_DTR, on); }
    bool SetRts(bool on) override { return SetBit(TIOCM_RTS, on); }
    bool SetBreak(bool on) override { return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0; }
    std::optional<ErrorCounters> Counters() override {
        // The driver's counts are running totals; Port::TakeErrors() turns them into differences.
        serial_icounter_struct c{};
        if (::ioctl(fd_, TIOCGICOUNT, &c) != 0)
            return std::nullopt;
        return ErrorCounters{static_cast<uint32_t>(c.overrun), static_cast<uint32_t>(c.parity),
                             static_cast<uint32_t>(c.frame), static_cast<uint32_t>(c.brk),
                             static_cast<uint32_t>(c.buf_overrun)};
    }

private:
    // These requests change only the bits given, so setting DTR leaves RTS as it is.
    bool SetBit(int bit, bool on) { return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0; }
    int fd_;
};

bool ReadTermios(int fd, termios2* t) { return ::ioctl(fd, TCGETS2, t) == 0; }

// Clears whatever would alter, echo or interpret bytes, along with parity, second stop bit and
// flow control. Callers add their options afterwards; the speed bits are left alone.
void MakeRaw(termios2* t) {
    t->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                         IXOFF | IXANY | INPCK);
    t->c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores the carrier line, so a device that never raises it still works; HUPCL lowers
    // the modem lines on the last close.
    t->c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
    t->c_cc[VMIN] = 1;  // with O_NONBLOCK an empty queue reads as EAGAIN, not as end of file
    t->c_cc[VTIME] = 0;
}

}  // namespace

std::unique_ptr<LineControl> MakeTtyLineControl(int fd) { return std::make_unique<TtyLineControl>(fd); }

// Gives the number for "COM3" or "com3", 0 when the name is not of that form at all, and -1 when
// it begins with COM but has no usable number, such as "COM0" or "COMX".
int ComNumberOf(std::string_view name) {
    if (name.substr(0, 4) == "\\\\.\\")
        name.remove_prefix(4);
    if (name.size() < 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M')
        return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        // The limit is tested before the next digit is added, so `n` cannot overflow: 99999 is
        // accepted, and a further digit is refused.
        if (c < '0' || c > '9' || n > 9999)
            return -1;
        n = n * 10 + (c - '0');
    }
    return n > 0 ? n : -1;
}

std::optional<std::string> DevicePathOf(std::string_view comName) {
    int n = ComNumberOf(comName);
    // A port list's line ("COM3 (/dev/ttyUSB0)") stands for its number.
    if (n < 0 && PortNumberOfLabel(comName) > 0)
        n = PortNumberOfLabel(comName);
    // Not a COM name, so it is taken as a device path and handed back unchanged.
    if (n == 0)
        return std::string(comName);
    if (n < 0)
        return std::nullopt;
    // COM numbers count from 1, indexes from 0.
    return DevicePathOfIndex(n - 1);
}

// A path set for the port number wins over a stored adapter. Without either, COM1 (index 0)
// becomes /dev/ttyS0, whether or not that device exists.
std::string DevicePathOfIndex(int index) {
    const os::RegistryStore store = os::UserRegistry();
    if (auto set = SetPortPath(store, index + 1))
        return *set;
    if (auto adapter = StoredDevicePath(store, "/", index + 1))
        return *adapter;
    return "/dev/ttyS" + std::to_string(index);
}

bool PortPresent(int index) { return index >= 0 && FindPort(index + 1).has_value(); }

// Takes ownership of `fd`. Reading the counters here keeps errors from before the opening out of
// the first TakeErrors().
Port::Port(std::string path, int fd) : path_(std::move(path)), fd_(fd), lines_(MakeTtyLineControl(fd)) {
    lastCounters_ = lines_->Counters();
}

Port::~Port() {
    if (fd_ < 0)
        return;
    // The lines are lowered while the descriptor is still open, since the line control works
    // through it.
    lines_->SetDtr(false);
    lines_->SetRts(false);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

// Returns null on failure, with the reason in `error` and `message`, either of which may be null.
// Each failure after the open closes the descriptor first.
std::unique_ptr<Port> Port::Open(const std::string& path, OpenError* error, std::string* message) {
    auto fail = [&](OpenError e, const std::string& text) -> std::unique_ptr<Port> {
        if (error) *error = e;
        if (message) *message = text;
        return nullptr;
    };
    // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the port from becoming
    // the controlling terminal, and O_CLOEXEC keeps programs started later from inheriting it.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message could change errno.
        int e = errno;
        if (e == ENOENT || e == ENODEV || e == ENXIO)
            return fail(OpenError::NotFound, "The serial port " + path + " does not exist on this computer.");
        if (e == EBUSY)
            return fail(OpenError::InUse, "The serial port " + path + " is in use by another program.");
        if (e == EACCES || e == EPERM)
            return fail(OpenError::Other, "No permission to use the serial port " + path +
                                              "; ask for membership of the group that owns it (often dialout).");
        return fail(OpenError::Other, "The serial port " + path + " cannot be opened: " + std::strerror(e) + ".");
    }
    // TIOCEXCL keeps out other users but not root; the lock keeps out every
    // program that asks for it, root included.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(OpenError::InUse, "The serial port " + path + " is in use by another program.");
    }
    termios2 t{};
    // An ordinary file can be opened and locked too; it is turned away here.
    if (!::isatty(fd) || !ReadTermios(fd, &t)) {
        ::close(fd);
        return fail(OpenError::NotATerminal, path + " is not a serial port.");
    }
    ::ioctl(fd, TIOCEXCL);
    MakeRaw(&t);
    ::ioctl(fd, TCSETS2, &t);
    std::unique_ptr<Port> port(new Port(path, fd));
    // The speed the device already had, as MakeRaw() does not touch it.
    port->settings_.baud = t.c_ospeed;
    if (error) *error = OpenError::None;
    return port;
}

// The ranges are checked before the device is touched, and settings_ changes only once the driver
// has accepted everything, so a refused call leaves the recorded settings as they were.
bool Port::Configure(const LineSettings& s, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    if (s.baud == 0 || s.baud > 4'000'000)
        return fail("The speed " + std::to_string(s.baud) + " is not supported.");
    if (s.dataBits < 5 || s.dataBits > 8)
        return fail("A character must have 5 to 8 data bits.");
    if (s.stopBits != 1 && s.stopBits != 2)
        return fail("A character must have 1 or 2 stop bits.");
    termios2 t{};
    if (!ReadTermios(fd_, &t))
        return fail("The settings of " + path_ + " cannot be read: " + std::strerror(errno) + ".");
    MakeRaw(&t);
    // MakeRaw() has set CS8, whose bits would swallow a smaller size if it were merely added.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The range check above keeps the index within 0 to 3; 7 data bits pick CS7.
    t.c_cflag |= kSizes[s.dataBits - 5];
    switch (s.parity) {
    case Parity::None: break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    // CMSPAR makes the parity bit constant: 1 with PARODD, 0 without.
    case Parity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (s.flow == FlowControl::XonXoff) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
    } else if (s.flow == FlowControl::RtsCts) {
        t.c_cflag |= CRTSCTS;
    }
    // The input speed has its own field, IBSHIFT bits higher. BOTHER in both makes the kernel take
    // the plain numbers below, so speeds without a B-constant work.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = s.baud;
    t.c_ospeed = s.baud;
    if (::ioctl(fd_, TCSETS2, &t) != 0)
        return fail("The serial port " + path_ + " refuses the settings: " + std::strerror(errno) + ".");
    settings_ = s;
    return true;
}

std::optional<uint32_t> SpeedOf(int fd) {
    termios2 t{};
    if (!ReadTermios(fd, &t))
        return std::nullopt;
    return t.c_ospeed;
}

// Asks the device instead of settings_, as a driver may settle on a speed near the one requested.
std::optional<uint32_t> Port::DeviceBaud() const { return SpeedOf(fd_); }

std::optional<unsigned> Port::ModemStatus() { return lines_->ModemStatus(); }

bool Port::Carrier() {
    auto status = lines_->ModemStatus();
    // A line whose status cannot be read counts as having a carrier, so it is not mistaken for a
    // hang-up.
    return !status || (*status & kCd) != 0;
}

// Blocks the caller for `length`; false means that the break could not be started or ended.
bool Port::SendBreak(Millis length) {
    if (!lines_->SetBreak(true))
        return false;
    os::CurrentClock().SleepFor(length);
    return lines_->SetBreak(false);
}

// Reports each error once: an overrun total going from 5 to 8 gives 3. If the counters cannot be
// read, the old totals stay, and the next successful call covers the gap.
LineErrors Port::TakeErrors() {
    LineErrors e;
    auto now = lines_->Counters();
    if (!now)
        return e;
    if (lastCounters_) {
        e.overrun = now->overrun - lastCounters_->overrun;
        e.parity = now->parity - lastCounters_->parity;
        e.framing = now->framing - lastCounters_->framing;
        e.breaks = now->breaks - lastCounters_->breaks;
        e.bufferOverrun = now->bufferOverrun - lastCounters_->bufferOverrun;
    }
    lastCounters_ = now;
    return e;
}

// `lines` must not be null. The totals are read anew, since differences between two controls'
// counters would mean nothing.
void Port::UseLineControl(std::unique_ptr<LineControl> lines) {
    lines_ = std::move(lines);
    lastCounters_ = lines_->Counters();
}

}  // namespace serial

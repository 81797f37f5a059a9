/*
 * Carries bytes to and from one receiver, over a serial transport or over an RFCOMM socket that
 * the Bluetooth library connects. Each way of opening closes the earlier link first, and
 * bluetooth_ then tells writing and reading which transport to use. Received bytes enter the fixed
 * buffer through UpdateReadBuffer, which appends at fill_; Read and Find work on the buffer alone
 * and never touch the link. A caller therefore writes, updates until enough has arrived, searches,
 * and removes what it has used. Closing leaves the buffer as it is, so old bytes stay until they
 * are removed or flushed.
 */
#include "halvork/link/comport.h"

#include <algorithm>
#include <cstring>

#include "halvork/link/notice.h"
#include "platform/serial/port.h"
#include "platform/serial/portlist.h"

namespace halvork {

namespace {
// Compared with the port's number, not with the length of the list: COM100 is listed, COM101 is
// not.
constexpr int kMaxPorts = 100;
constexpr int kSerialReadWaitMs = 300;
constexpr int kBluetoothReplyWaitMs = 1500;
// What the Bluetooth library's read waits for data.
constexpr int kSocketReadWaitMs = 1000;
constexpr int kWriteLimitMs = 5000;
// Positions in kBluetoothExports, counted from 0: 2 is the connect function and 3 the close
// function. They must change along with the order of that array.
constexpr int kConnectExport = 2, kCloseExport = 3;
}  // namespace

// The wait context is kept by reference and must outlive the port. The result of the binding is
// ignored, because serial lines work without the library.
CComPort::CComPort(transport::WaitContext& waits, std::filesystem::path libraryFolder)
    : waits_(waits), libraryFolder_(std::move(libraryFolder)) {
    BindBluetoothLibrary();
}

// The order matters: Close may call the library's close function, so the library can be released
// only afterwards, and the entries point into it.
CComPort::~CComPort() {
    Close();
    entries_ = {};
    library_.reset();
}

int CComPort::BindBluetoothLibrary() {
    entries_ = {};
    std::string error;
    auto library = os::Library::Load("Lissomar.dll", &error, libraryFolder_);
    if (!library) {
        ShowError("Could not get load Lissomar.dll");
        return 0;
    }
    for (size_t i = 0; i < kBluetoothExports.size(); ++i) {
        void* entry = library->Symbol(kBluetoothExports[i]);
        if (!entry) {
            ShowError(i == 0 ? std::string("Could not get function from Lissomar.dll")
                             : "Could not get function '" + std::string(kBluetoothExports[i]) +
                                   "' from Lissomar.dll");
            // The library is still held by the local variable and is released on return, so
            // entries already found would point into unloaded code.
            entries_ = {};
            return 0;
        }
        entries_[i] = entry;
    }
    library_ = std::move(library);
    return 1;
}

int CComPort::EnumeratePorts(std::vector<std::string>* names) const {
    names->clear();
    for (const serial::PortEntry& port : serial::ListPorts())
        if (port.number <= kMaxPorts)
            names->push_back(port.Label());
    return static_cast<int>(names->size());
}

int CComPort::GetPortCount() { return EnumeratePorts(&ports_); }

// The ports are listed again on each call, so an index counts only for the list of that moment and
// may name another port once a device comes or goes. On failure the name is left empty.
bool CComPort::GetComPortName(std::string* name, int index) {
    name->clear();
    const int count = GetPortCount();
    if (index < 0 || index >= count) {
        DebugTrace(0, "Invalid Index in CComPort::GetComPortName");
        return false;
    }
    *name = ports_[static_cast<size_t>(index)];
    return true;
}

// The requested rate is stored before the checks, so BaudRate() reports it even after a failed
// open. serial_ is set only at the end, so a failure leaves the port closed.
bool CComPort::Open(const std::string& portName, int baud) {
    Close();
    baud_ = baud;
    std::optional<std::string> path = serial::DevicePathOf(portName);
    if (!path || baud <= 0) {
        DebugTrace(0, "Error while opening %s! LastError = %d\n\n", portName.c_str(), 0);
        return false;
    }
    std::string message;
    auto t = transport::SerialTransport::Open(*path, nullptr, &message);
    if (!t) {
        DebugTrace(0, "Error while opening %s! LastError = %d\n\n", portName.c_str(), 0);
        return false;
    }
    serial::LineSettings line;
    line.baud = static_cast<uint32_t>(baud);
    t->Device().Configure(line);  // as on the receiver's side: a refused setting still leaves the port open
    t->Device().SetDtr(false);
    t->Device().SetRts(false);
    serial_ = std::move(t);
    return true;
}

bool CComPort::OpenBluetooth(const uint8_t address[6]) {
    Close();
    bluetooth_ = true;
    std::memcpy(address_, address, sizeof address_);
    // Without the library there is nothing to connect with: fail with the
    // connection message rather than call a missing function.
    if (library_) {
        uint8_t connectOrder[6];
        // The library takes the address in the opposite byte order: 1 2 3 4 5 6 is passed as 6 5 4
        // 3 2 1. address_ keeps the caller's order.
        std::reverse_copy(address, address + 6, connectOrder);
        socket_ = reinterpret_cast<ConnectFn>(entries_[kConnectExport])(nullptr, connectOrder);
    }
    if (socket_ > 0) {
        rfcomm_ = std::make_unique<transport::RfcommTransport>(socket_);
        return true;
    }
    // A negative result from the connect function is set to 0 too, since Close hands a non-zero
    // socket to the library's close function.
    socket_ = 0;
    ShowError("Unable to connect to receiver. Please ensure that the Bluetooth dongle is plugged in and the "
              "receiver is on.");
    bluetooth_ = false;
    return false;
}

// Takes over the link. Close has already cleared bluetooth_, so the port is in serial mode; a null
// link leaves it closed.
void CComPort::OpenOver(std::unique_ptr<transport::ByteTransport> link) {
    Close();
    serial_ = std::move(link);
}

// The transport over the socket goes before the socket itself, which the library that opened it
// closes. Can be called repeatedly, since everything is reset to the closed state.
void CComPort::Close() {
    rfcomm_.reset();
    if (socket_ != 0 && library_)
        reinterpret_cast<CloseFn>(entries_[kCloseExport])(socket_);
    socket_ = 0;
    serial_.reset();
    bluetooth_ = false;
    replyPending_ = false;
}

bool CComPort::IsOpen() const { return bluetooth_ ? socket_ > 0 && rfcomm_ : serial_ != nullptr; }

void CComPort::Pause(int ms) { waits_.Clock().SleepFor(std::chrono::milliseconds(ms)); }

int CComPort::Write(const void* bytes, int count) {
    if (!IsOpen() || count < 0) {
        DebugTrace(0, "Error in 'CComPort::Write'. Invalid Handle.");
        return 0;
    }
    transport::ByteTransport& link = bluetooth_ ? static_cast<transport::ByteTransport&>(*rfcomm_) : *serial_;
    // Set before the write is tried, so the next read waits for a reply even if the write then
    // fails.
    if (bluetooth_)
        replyPending_ = true;
    size_t written = 0;
    const transport::Io io = transport::Write(link, waits_, bytes, static_cast<size_t>(count), &written,
                                              waits_.After(transport::Millis(kWriteLimitMs)));
    // A short write within the 5 s limit counts as a failure and returns 0, although some bytes
    // may already have gone out.
    if (io != transport::Io::Ok || written != static_cast<size_t>(count)) {
        DebugTrace(0, "Error in 'CComPort::Write'. WriteFile Error. Last Error: %d", 0);
        return 0;
    }
    return count;
}

// Bluetooth: each write earns one read 1.5 s later that waits for the reply;
// reads in between take only what has already come, so a reply longer than
// one read is still collected whole.
bool CComPort::ReadRaw(int* got) {
    *got = 0;
    // UpdateReadBuffer has made sure that fill_ is below the buffer size, so there is room for at
    // least one byte: with 9990 bytes held, 10 more are taken at most.
    const size_t room = static_cast<size_t>(kReadBufferSize - fill_);
    uint8_t* into = buffer_.data() + fill_;
    if (bluetooth_) {
        if (!replyPending_) {
            const long n = rfcomm_->ReadNow(into, room);
            if (n < 0)
                return false;
            *got = static_cast<int>(n);
            return true;
        }
        // Cleared before the wait, so one write pays for one slow read only, even if that read
        // brings nothing.
        replyPending_ = false;
        Pause(kBluetoothReplyWaitMs);
    }
    transport::ByteTransport& link = bluetooth_ ? static_cast<transport::ByteTransport&>(*rfcomm_) : *serial_;
    size_t n = 0;
    const int wait = bluetooth_ ? kSocketReadWaitMs : kSerialReadWaitMs;
    // Running out of time is no error: only Failed returns false, and a quiet line gives true with
    // the bytes that came, possibly none.
    const transport::Io io = transport::Read(link, waits_, into, room, &n, waits_.After(transport::Millis(wait)));
    if (io == transport::Io::Failed)
        return false;
    *got = static_cast<int>(n);
    return true;
}

// A result of 0 can mean a closed port, a full buffer, a read error or simply no data; only the
// debug trace tells them apart.
int CComPort::UpdateReadBuffer() {
    if (!IsOpen()) {
        DebugTrace(0, "Error in 'CComPort::UpdateReadBuffer'. Invalid Handle.");
        return 0;
    }
    if (fill_ >= kReadBufferSize) {
        DebugTrace(0, "Error in 'CComPort::UpdateReadBuffer'. ReadBufferFull.");
        return 0;
    }
    int got = 0;
    if (!ReadRaw(&got)) {
        DebugTrace(0, "Error in 'CComPort::UpdateReadBuffer'. ReadFile Error. Last Error: %d", 0);
        return 0;
    }
    fill_ += got;
    return got;
}

// Copies up to maximum bytes from start; a negative maximum counts as 0. Removing also drops the
// bytes before start: with 50 bytes held, start 10 and maximum 20, it copies 20, drops 30 and
// moves the last 20 to the front.
int CComPort::Read(void* destination, int maximum, int start, bool remove) {
    if (start < 0 || start > fill_) {
        DebugTrace(0, "Error in 'CComPort::Read'. Requested StartIndex is greater than available bytes.");
        return 0;
    }
    const int n = std::clamp(fill_ - start, 0, std::max(maximum, 0));
    if (n > 0)
        std::memcpy(destination, buffer_.data() + start, static_cast<size_t>(n));
    if (remove) {
        const int consumed = start + n;
        std::memmove(buffer_.data(), buffer_.data() + consumed, static_cast<size_t>(fill_ - consumed));
        fill_ -= consumed;
    }
    return n;
}

// The result counts from the beginning of the buffer, not from start, so it can be passed to Read
// as its start. An empty pattern, or one longer than the bytes left, gives -1.
int CComPort::Find(int start, const void* pattern, int length) const {
    if (length <= 0 || start < 0 || start + length > fill_) {
        DebugTrace(0, "Error in 'CComPort::Find'. Insufficent bytes in read buffer to match pattern.");
        return -1;
    }
    // The log reads look many times over a full buffer while they wait.
    const void* at = ::memmem(buffer_.data() + start, static_cast<size_t>(fill_ - start), pattern,
                              static_cast<size_t>(length));
    return at ? static_cast<int>(static_cast<const uint8_t*>(at) - buffer_.data()) : -1;
}

// Reads and discards until a read brings nothing, but at most five times, so a receiver that keeps
// sending can't hold the caller here. The pause lets bytes still on their way arrive before the
// next try.
void CComPort::Flush() {
    for (int i = 0; i < 5; ++i) {
        fill_ = 0;  // a full buffer would stop the draining
        if (UpdateReadBuffer() == 0)
            break;
        Pause(100);
    }
    fill_ = 0;
    buffer_.fill(0);
}

}  // namespace halvork

/*
 * Runs a simulated serial device on its own thread: Run calls the derived class's Serve until Stop
 * sets the flag that Stopping reads. Input comes in through ReadByte, which counts bytes sent at
 * the wrong speed as noise and logs the rest for Heard and WaitHeard; ReadExact and ReadUntil are
 * built on it. Replies leave through Write, which counts them down towards silence. The test's
 * thread and the instrument's share this state under mutex_, which is not recursive, so no method
 * here calls another locking one while holding it.
 */
#include "platform/serial/testing/siminstrument.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/serial/port.h"

namespace serial::testing {

namespace {
constexpr int kSliceMs = 20;  // how often a silent wait looks for a stop
}

// Only one carrier is made, and socket wins over relay when both are set. Its descriptor is
// non-blocking because a blocking read in ReadByte would keep Stop waiting in join for as long as
// the PC is silent.
SimInstrument::SimInstrument(Options options)
    : options_(options), baud_(options.baud), random_(options.mischief.seed) {
    if (options_.socket)
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socket_);
    else if (options_.relay)
        relay_ = std::make_unique<Relay>(options_.relayOptions);
    else
        pty_ = std::make_unique<PtyPair>();
    ::fcntl(Fd(), F_SETFL, ::fcntl(Fd(), F_GETFL) | O_NONBLOCK);
}

SimInstrument::~SimInstrument() {
    Stop();
    for (int fd : socket_)
        if (fd >= 0)
            ::close(fd);
}

void SimInstrument::Start() { thread_ = std::thread([this] { Run(); }); }

void SimInstrument::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // A repeated call finds nothing to join, so the destructor may stop again after a derived
    // class has.
    if (thread_.joinable())
        thread_.join();
}

int SimInstrument::Fd() const {
    if (options_.socket)
        return socket_[0];
    return relay_ ? relay_->SlaveB() : pty_->Master();
}

const std::string& SimInstrument::PortPath() const {
    static const std::string none;
    if (options_.socket)
        return none;
    return relay_ ? relay_->PathA() : pty_->SlavePath();
}

// The caller gets a duplicate, so closing it leaves socket_[1] for the destructor to close.
int SimInstrument::SocketEnd() const { return socket_[1] >= 0 ? ::fcntl(socket_[1], F_DUPFD_CLOEXEC, 0) : -1; }

uint32_t SimInstrument::Baud() const {
    std::lock_guard lock(mutex_);
    return baud_;
}

void SimInstrument::SetBaud(uint32_t baud) {
    std::lock_guard lock(mutex_);
    baud_ = baud;
}

// With a relay the PC opens side A while the instrument reads side B, so the speed is looked up on
// A. On a plain pty the master reports the settings made on the slave.
int SimInstrument::LineFd() const {
    if (options_.socket)
        return -1;  // a socket has no terminal settings
    return relay_ ? relay_->SlaveA() : pty_->Master();
}

uint32_t SimInstrument::LineSpeed() const { return options_.socket ? 0 : SpeedOf(LineFd()).value_or(0); }

std::string SimInstrument::Heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
}

bool SimInstrument::WaitHeard(size_t bytes, std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return heardChanged_.wait_for(lock, bound, [&] { return heard_.size() >= bytes; });
}

uint64_t SimInstrument::Noise() const {
    std::lock_guard lock(mutex_);
    return noise_;
}

uint64_t SimInstrument::Damaged() const { return relay_ ? relay_->Damaged() : 0; }

void SimInstrument::FallSilentAfter(int replies) {
    std::lock_guard lock(mutex_);
    // A negative count becomes 0, silent at once, since -1 would mean no limit.
    repliesLeft_ = std::max(replies, 0);
}

bool SimInstrument::Silent() const {
    std::lock_guard lock(mutex_);
    return repliesLeft_ == 0;
}

void SimInstrument::AddFile(const std::string& name, std::string bytes, uint8_t attributes, int64_t mtime) {
    std::lock_guard lock(mutex_);
    files_[name] = File{std::move(bytes), attributes, mtime};
}

std::optional<SimInstrument::File> SimInstrument::FindFile(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(name);
    if (it == files_.end())
        return std::nullopt;
    return it->second;
}

bool SimInstrument::RemoveFile(const std::string& name) {
    std::lock_guard lock(mutex_);
    return files_.erase(name) == 1;
}

std::map<std::string, SimInstrument::File> SimInstrument::Files() const {
    std::lock_guard lock(mutex_);
    return files_;
}

void SimInstrument::WaitQuiet() const { gate_.WaitQuiet(Fd()); }

void SimInstrument::WaitQuietOrReadable(int pcFd) const { gate_.WaitQuietOrReadable(Fd(), pcFd); }

bool SimInstrument::Stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void SimInstrument::Run() {
    while (!Stopping())
        Serve();
}

// With waitMs 50 the polls last at most 20, 20 and 10 ms, and a last read follows before giving
// up. A waitMs of 0 reads once without waiting. A noise byte also uses up one slice.
std::optional<uint8_t> SimInstrument::ReadByte(int waitMs) {
    // In slices, so that a stop is seen while the PC is silent.
    for (int waited = 0;; waited += kSliceMs) {
        if (Stopping())
            return std::nullopt;
        uint8_t byte = 0;
        if (::read(Fd(), &byte, 1) == 1) {
            const uint32_t speed = LineSpeed();
            std::lock_guard lock(mutex_);
            if (baud_ != 0 && !options_.socket && speed != baud_) {
                ++noise_;  // sent at another speed: never heard here
                continue;
            }
            heard_.push_back(static_cast<char>(byte));
            heardChanged_.notify_all();
            return byte;
        }
        if (waited >= waitMs)
            return std::nullopt;
        pollfd pfd{Fd(), POLLIN, 0};
        // Waiting goes through gate_, the same object that WaitQuiet asks.
        gate_.Poll(&pfd, std::min(kSliceMs, waitMs - waited));
    }
}

std::optional<std::string> SimInstrument::ReadExact(size_t count, int waitMs) {
    std::string bytes;
    while (bytes.size() < count) {
        std::optional<uint8_t> byte = ReadByte(waitMs);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

std::optional<std::string> SimInstrument::ReadUntil(std::string_view end, size_t limit, int waitMs) {
    std::string bytes;
    while (bytes.size() < limit) {
        std::optional<uint8_t> byte = ReadByte(waitMs);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
        if (bytes.size() >= end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0)
            return bytes;
    }
    return std::nullopt;
}

// Reads the descriptor directly, so these bytes show up neither in Heard nor in Noise.
void SimInstrument::Discard() {
    uint8_t buf[512];
    while (::read(Fd(), buf, sizeof buf) > 0) {
    }
}

// After FallSilentAfter(1) the first call lowers the count to 0 and still sends, and the second
// returns at once. The lock is released before the loop because Stopping takes it again.
void SimInstrument::Write(std::string_view bytes) {
    {
        std::lock_guard lock(mutex_);
        if (repliesLeft_ == 0)
            return;
        if (repliesLeft_ > 0)
            --repliesLeft_;
    }
    size_t done = 0;
    while (done < bytes.size() && !Stopping()) {
        // A PC that has hung up must not end the test with SIGPIPE.
        ssize_t n = options_.socket ? ::send(Fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                    : ::write(Fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EPIPE)
            return;
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // The PC has not read yet: wait until the line has room.
        pollfd pfd{Fd(), POLLOUT, 0};
        ::poll(&pfd, 1, kSliceMs);
    }
}

// Each block is tested for drop, then swap, then duplication. A swap sends the pair and skips
// both, so 0 1 2 with a swap at 0 begins 1 0, and block 1 gets no test of its own. The last block
// has no successor to swap with. Rates of 0 return the blocks unchanged.
std::vector<std::string> SimInstrument::Mangle(std::vector<std::string> blocks) {
    const Mischief& m = options_.mischief;
    std::lock_guard lock(mutex_);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<std::string> out;
    out.reserve(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (chance(random_) < m.drop)
            continue;
        if (i + 1 < blocks.size() && chance(random_) < m.swap) {
            out.push_back(blocks[i + 1]);
            out.push_back(blocks[i]);
            ++i;
            continue;
        }
        out.push_back(blocks[i]);
        if (chance(random_) < m.duplicate)
            out.push_back(blocks[i]);
    }
    return out;
}

}  // namespace serial::testing

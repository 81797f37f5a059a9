/*
 * Gives serial tests a line without hardware. A Relay owns two raw pseudo-terminals and a thread
 * that reads each master and writes to the other, on the way limiting the rate, damaging bytes or
 * dropping them after a cut. Its counters and flags are atomic because the owner uses them while
 * the thread runs. ChildOnTty puts a real program on a slave as the peer and tracks whether it has
 * been reaped, which decides if its pid may still be signalled.
 */
#include "platform/serial/testing/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>

#include "platform/serial/port.h"

namespace serial::testing {

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        throw std::runtime_error("pseudo-terminal slave cannot be opened");
    // Raw from the start, so that nothing echoes before a user sets modes.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

Relay::Relay(Options options) : options_(options) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

Relay::~Relay() {
    // The flag goes up before the write, so the loop finds it set once its poll wakes; without the
    // write the join could wait out the poll's full second. wake_ is closed after the join because
    // Run still polls it.
    stop_ = true;
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
}

namespace {

// Writes all of `n` bytes to a non-blocking master unless stopped.
void WriteAll(int fd, const unsigned char* p, size_t n, const std::atomic<bool>& stop) {
    while (n > 0 && !stop) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        // EAGAIN means the reader has let the queue fill; the 50 ms poll then waits for room but
        // returns often enough to notice stop. Other errors drop the rest.
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd pf{fd, POLLOUT, 0};
        ::poll(&pf, 1, 50);
    }
}

// The damage one direction of the line does: its own generator, and the
// gap to the next damaged byte counted in that direction's bytes, so that a
// seed hits the same bytes however the reads happen to be cut.
class Damage {
public:
    // The gap averages (1 - rate) / rate bytes: 1e-4 gives 9999 whole bytes before each damaged
    // one. At rate 0 on_ turns damage off, and the clamp only gives the distribution a positive
    // value.
    Damage(double rate, uint32_t seed, int direction) : gap_(std::clamp(rate, 1e-12, 1.0)), on_(rate > 0) {
        std::seed_seq seeds{seed, static_cast<uint32_t>(direction)};
        random_.seed(seeds);
        next_ = gap_(random_);
    }
    // Damages what of buf[0..n) falls on the chosen bytes; how many.
    uint64_t Apply(unsigned char* buf, size_t n) {
        if (!on_)
            return 0;
        uint64_t hit = 0;
        size_t i = 0;
        // With next_ at 5 and a buffer of 4, nothing is hit and next_ drops to 1, so the second
        // byte of the next buffer is damaged: byte 5 of the stream, counted from 0.
        while (next_ < n - i) {
            i += static_cast<size_t>(next_);
            // flip_ starts at 1, since XOR with 0 would count an unchanged byte as damaged.
            buf[i] = static_cast<unsigned char>(buf[i] ^ flip_(random_));
            ++i;
            ++hit;
            next_ = gap_(random_);
        }
        next_ -= n - i;
        return hit;
    }

private:
    std::mt19937 random_;
    std::geometric_distribution<uint64_t> gap_;
    std::uniform_int_distribution<int> flip_{1, 255};
    bool on_;
    uint64_t next_ = 0;  // undamaged bytes before the next damaged one
};

}  // namespace

void Relay::Run() {
    using Clock = std::chrono::steady_clock;
    Damage damage[2] = {{options_.errorRate, options_.seed, 0}, {options_.errorRate, options_.seed, 1}};
    unsigned char buf[4096];
    // Bytes the line may still carry, each way: a line carries both at once.
    double credits[2] = {0, 0};
    Clock::time_point lasts[2] = {Clock::now(), Clock::now()};
    while (!stop_) {
        pollfd p[3] = {{a_.Master(), POLLIN, 0}, {b_.Master(), POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(p, 3, 1000) <= 0)
            continue;
        for (int side = 0; side < 2 && !stop_; ++side) {
            if (!(p[side].revents & POLLIN))
                continue;
            size_t want = sizeof buf;
            double& credit = credits[side];
            if (options_.throttle) {
                auto& last = lasts[side];
                uint32_t baud = SpeedOf(a_.Master()).value_or(9600);
                auto now = Clock::now();
                // Ten bits a byte: 9600 baud earns 960 bytes a second. The cap is then 49 bytes;
                // its + 1 lets credit reach a whole byte at low speeds, where 50 ms of line is
                // less than one.
                credit += std::chrono::duration<double>(now - last).count() * baud / 10.0;
                last = now;
                double cap = baud / 10.0 / 20.0 + 1;  // at most 50 ms of line at once
                if (credit > cap) credit = cap;
                // Less than a byte's credit waits for the rest: 0.4 at 9600 baud sleeps 0.625 ms.
                // The other direction waits too, but earns credit by elapsed time.
                if (credit < 1) {
                    auto wait = std::chrono::duration<double>((1 - credit) * 10.0 / baud);
                    std::this_thread::sleep_for(wait);
                    continue;
                }
                want = std::min(want, static_cast<size_t>(credit));
            }
            int from = side == 0 ? a_.Master() : b_.Master();
            int to = side == 0 ? b_.Master() : a_.Master();
            ssize_t n = ::read(from, buf, want);
            if (n <= 0)
                continue;
            credit -= static_cast<double>(n);
            damaged_ += damage[side].Apply(buf, static_cast<size_t>(n));
            (side == 0 ? atob_ : btoa_) += static_cast<uint64_t>(n);
            // After a cut the bytes are still read and counted, so the writer is not held up by a
            // full queue.
            if (!cut_)
                WriteAll(to, buf, static_cast<size_t>(n), stop_);
        }
    }
}

ChildOnTty::ChildOnTty(const std::vector<std::string>& argv, int tty, const std::string& folder) {
    // The argument list is built before the fork: the child of a threaded process must not
    // allocate, as another thread may have held the allocator's lock.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::dup2(tty, 0);
        ::dup2(tty, 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::setsid();
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
}

ChildOnTty::~ChildOnTty() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildOnTty::Wait(int boundSeconds) {
    if (reaped_)
        return std::nullopt;
    // A pidfd turns readable as the child ends: the wait ends then, not at
    // the next step of a polling loop (what the benchmarks time).
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    std::optional<int> result;
    // The child is checked before the deadline, so a bound of 0 still collects one that has ended.
    // After a timeout reaped_ stays false and Wait can be called again.
    while (!reaped_) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            if (WIFEXITED(status))
                result = WEXITSTATUS(status);
            break;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0)
            break;
        // Rounding up keeps a remainder under 1 ms from becoming a zero timeout that spins.
        // Without a pidfd the loop checks every 5 ms.
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            ::poll(&ended, 1, static_cast<int>(std::min<int64_t>(
                                  std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return result;
}

void ChildOnTty::Stop() { ::kill(pid_, SIGSTOP); }
// Once reaped, the pid may belong to another process. Kill does not reap; Wait or the destructor
// does.
void ChildOnTty::Kill() { if (!reaped_) ::kill(pid_, SIGKILL); }

bool HaveProgram(const std::string& program) {
    std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace serial::testing

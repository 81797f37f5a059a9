#pragma once
// Pseudo-terminal pairs, a relay between two of them that runs at the speed
// set on its first line and can damage bytes, and peers run as child
// processes on a terminal: what the serial tests stand on.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace serial::testing {

// One pseudo-terminal: the master and the slave's path. A slave descriptor
// is held open so that the master does not see a hang-up between users.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int Master() const { return master_; }
    int HeldSlave() const { return slave_; }
    const std::string& SlavePath() const { return path_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Two pty pairs whose masters a thread joins: what one slave writes, the
// other reads. With throttling the relay passes bytes no faster than the
// speed set on the first slave allows (10 bits a byte, each way on its own),
// and a writer meets the terminal's queue filling as it would a UART's; with
// an error rate it replaces that share of the bytes, in either direction, by
// other values: each direction draws from its own generator seeded from
// `seed`, so a seed damages the same bytes of each direction's stream in
// every run.
class Relay {
public:
    struct Options {
        bool throttle = false;
        double errorRate = 0;  // 0..1
        uint32_t seed = 1;
    };
    explicit Relay(Options options);
    Relay() : Relay(Options{}) {}
    ~Relay();

    const std::string& PathA() const { return a_.SlavePath(); }
    const std::string& PathB() const { return b_.SlavePath(); }
    // A slave descriptor of side B, for a child process's standard streams.
    int SlaveB() const { return b_.HeldSlave(); }
    int SlaveA() const { return a_.HeldSlave(); }

    // Bytes passed each way so far, and bytes damaged.
    uint64_t PassedAtoB() const { return atob_; }
    uint64_t PassedBtoA() const { return btoa_; }
    uint64_t Damaged() const { return damaged_; }
    // From now on bytes are swallowed instead of passed (a line cut).
    void Cut() { cut_ = true; }

private:
    void Run();

    Options options_;
    PtyPair a_, b_;
    int wake_ = -1;
    std::atomic<uint64_t> atob_{0}, btoa_{0}, damaged_{0};
    std::atomic<bool> cut_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The line noise every file transfer is held to, as lrzsz passes it
// between its own programs: one byte in 10,000 and one in 100,000 damaged
// both ways, each with a file long enough for the line to damage a few
// bytes each way.
struct NoisyLine {
    double errorRate;
    size_t fileSize;
};
inline constexpr NoisyLine kNoisyLines[] = {{1e-4, 128u << 10}, {1e-5, 512u << 10}};

// A program run in `folder` with its standard input and output on the
// terminal `tty` (and standard error to /dev/null).
class ChildOnTty {
public:
    ChildOnTty(const std::vector<std::string>& argv, int tty, const std::string& folder);
    ~ChildOnTty();  // kills a child still running
    pid_t Pid() const { return pid_; }
    // Waits for the exit; the exit status, or nullopt when it was killed by a
    // signal or did not end within the bound.
    std::optional<int> Wait(int boundSeconds = 120);
    void Stop();  // SIGSTOP: the program stops answering
    void Kill();  // SIGKILL

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

}  // namespace serial::testing

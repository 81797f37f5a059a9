#pragma once
// The base of every simulated instrument: a thread on the master of a
// pseudo-terminal (or behind a relay that runs at the line's speed and
// damages bytes) that serves one dialect. A dialect derives from it, reads
// with ReadByte/ReadExact/ReadUntil, answers with Write, and keeps its
// memory in the file list here. What every dialect shares lives here once:
//
//  - one speed: with Options::baud set, bytes the PC sends at another speed
//    are noise that the instrument never hears (what a speed search needs);
//    SetBaud switches when a command says so;
//  - stopping midway: FallSilentAfter(n) lets n more replies out, then the
//    instrument answers nothing more;
//  - block damage: Mangle() drops, duplicates and swaps the blocks of a
//    reply at the rates of Options::mischief (seeded, so runs repeat);
//  - a manual clock: WaitQuiet returns once the instrument waits for input
//    with nothing queued, so a test's ManualClock can move on.
//
// A derived class calls Start() at the end of its constructor and Stop() at
// the start of its destructor (its members must outlive the thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/serial/testing/pty.h"
#include "platform/serial/testing/quietgate.h"

namespace serial::testing {

class SimInstrument {
public:
    struct Mischief {
        double drop = 0;       // share of blocks never sent
        double duplicate = 0;  // share of blocks sent twice
        double swap = 0;       // share of blocks sent after their successor
        uint32_t seed = 1;
    };
    struct Options {
        uint32_t baud = 0;  // 0: hears at any speed (a socket has none)
        bool relay = false;
        Relay::Options relayOptions;
        Mischief mischief;
        // The carrier is a socket pair rather than a pty: the PC side takes
        // its end with SocketEnd (a Bluetooth connection in tests).
        bool socket = false;
    };

    explicit SimInstrument(Options options);
    virtual ~SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // The device the PC side opens (pty carriers).
    const std::string& PortPath() const;
    // A new descriptor of the PC's end of the socket pair, owned by the
    // caller (socket carriers; -1 otherwise).
    int SocketEnd() const;

    uint32_t Baud() const;
    // The speed the PC has set on its line now (0 when unknown).
    uint32_t LineSpeed() const;

    // Every byte heard at the instrument's speed, in order.
    std::string Heard() const;
    // Waits until at least `bytes` bytes were heard; false when the bound ran out.
    bool WaitHeard(size_t bytes, std::chrono::milliseconds bound = std::chrono::seconds(30)) const;
    // Bytes the PC sent at another speed and the instrument took for noise.
    uint64_t Noise() const;
    // Bytes the relay damaged (0 without a relay).
    uint64_t Damaged() const;

    // After `replies` more calls of Write the instrument answers nothing
    // more: a receiver switched off midway.
    void FallSilentAfter(int replies);
    bool Silent() const;

    // The instrument's memory: named files with DOS attribute bits and a
    // modification time (seconds since 1970, UTC).
    struct File {
        std::string bytes;
        uint8_t attributes = 0x20;
        int64_t mtime = 0;
    };
    void AddFile(const std::string& name, std::string bytes, uint8_t attributes = 0x20, int64_t mtime = 0);
    std::optional<File> FindFile(const std::string& name) const;
    bool RemoveFile(const std::string& name);
    std::map<std::string, File> Files() const;

    // Returns once the instrument has handled everything sent to it and is
    // waiting for more (what a manual clock needs before it moves on).
    void WaitQuiet() const;
    // The same, or sooner once the PC's end `pcFd` has input queued (a
    // transfer that streams).
    void WaitQuietOrReadable(int pcFd) const;

protected:
    void Start();
    void Stop();
    // The dialect's loop, on the instrument's thread; returns when Stopping().
    virtual void Serve() = 0;

    bool Stopping() const;
    void SetBaud(uint32_t baud);
    // The descriptor whose terminal settings are those the PC has set (-1
    // for a socket carrier).
    int LineFd() const;

    // One byte heard at the instrument's speed, waiting at most `waitMs`
    // (real time); nullopt on silence or when stopping.
    std::optional<uint8_t> ReadByte(int waitMs);
    // Exactly `count` bytes, each within `waitMs` of the one before.
    std::optional<std::string> ReadExact(size_t count, int waitMs);
    // Bytes up to and including `end`, at most `limit` of them.
    std::optional<std::string> ReadUntil(std::string_view end, size_t limit, int waitMs);
    // Drops whatever the PC has sent and the instrument has not read.
    void Discard();

    // Sends bytes to the PC (nothing once silent); each call is one reply
    // for FallSilentAfter.
    void Write(std::string_view bytes);
    // The order in which to send `blocks` under the options' mischief.
    std::vector<std::string> Mangle(std::vector<std::string> blocks);

    // Guards the dialect's own state. The base's calls take only their own
    // lock, so a dialect may call them (Write, FindFile...) while holding it.
    std::mutex& StateMutex() const { return stateMutex_; }

private:
    void Run();
    int Fd() const;

    Options options_;
    std::unique_ptr<PtyPair> pty_;
    std::unique_ptr<Relay> relay_;
    int socket_[2] = {-1, -1};  // the instrument's end, the PC's end
    QuietGate gate_;

    mutable std::mutex stateMutex_;
    mutable std::mutex mutex_;  // the base's own state
    mutable std::condition_variable heardChanged_;
    uint32_t baud_;
    std::string heard_;
    uint64_t noise_ = 0;
    int repliesLeft_ = -1;  // -1: never falls silent
    std::map<std::string, File> files_;
    std::mt19937 random_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace serial::testing

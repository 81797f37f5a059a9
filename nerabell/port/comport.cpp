#include "nerabell/port/comport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/debugout.h"
#include "platform/serial/port.h"
#include "platform/transport/fdtransport.h"

namespace nerabell::port {

namespace {

// The threads and the waits for them run in real time: the wrapper measures
// a caller's time-outs on the process clock and waits here in real spans.
using RealTime = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint32_t kSize = static_cast<uint32_t>(kComRingSize);
constexpr int kYieldsBeforeSleep = 256;
constexpr std::chrono::microseconds kAnswerSpin{150};

// One ring with one producer and one consumer: each index is stored by one
// side only. A flush from the side that does not own an index sets the mark;
// the owner resets its index when it next runs.
struct Ring {
    std::array<uint8_t, kSize> data{};
    std::atomic<uint32_t> readIndex{0};
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<bool> flushed{false};

    void Reset() {
        readIndex = 0;
        writeIndex = 0;
        flushed = false;
    }
    uint32_t Used() const {
        if (flushed) return 0;
        return (writeIndex.load() - readIndex.load() + kSize) % kSize;
    }
    uint32_t Free() const { return kSize - 1 - Used(); }
};

// The free space of a ring as at most two pieces (the second from the
// start), for one read that takes as much as the ring has room for; the
// number of pieces.
int FreePieces(Ring& ring, uint32_t w, uint32_t r, iovec pieces[2]) {
    uint8_t* base = ring.data.data();
    if (r > w) {
        pieces[0] = {base + w, r - w - 1};
        return pieces[0].iov_len > 0 ? 1 : 0;
    }
    pieces[0] = {base + w, kSize - w - (r == 0 ? 1 : 0)};
    pieces[1] = {base, r > 0 ? r - 1 : 0};
    return pieces[1].iov_len > 0 ? 2 : pieces[0].iov_len > 0 ? 1 : 0;
}

// An eventfd that wakes a thread out of poll().
struct Wake {
    int fd = -1;
    void Open() { fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void Signal() const {
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
    }
    void Clear() const {
        uint64_t v;
        [[maybe_unused]] auto n = ::read(fd, &v, sizeof v);
    }
    // Waits up to `ms` for a signal (consumed).
    void Await(int ms) const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) Clear();
    }
};

// A thread can be held at a known place on request (suspend/resume).
struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> requested{false};  // also looked at without the lock
    bool holding = false;

    void Honour(const std::atomic<bool>& closing) {
        std::unique_lock lock(mutex);
        if (!requested) return;
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !requested || closing; });
        holding = false;
    }
};

}  // namespace

struct ComPortSlot {
    std::atomic<bool> used{false};
    ComPortConfig config{};  // the caller's side only
    // What the threads read of the settings, and the last error they or a
    // refused setting left.
    std::atomic<bool> ctsHandshake{false}, dsrHandshake{false}, xonXoff{false};
    std::atomic<int32_t> lastError{0};
    std::unique_ptr<transport::SerialTransport> link;
    std::atomic<bool> closing{false};

    Ring rx, tx;
    std::atomic<bool> rxFull{false};  // the read thread waits for room
    // Callers waiting for received bytes, and how many the least demanding
    // of them waits for; the read thread wakes them only when that many are
    // there or the device has nothing more for now (rxIdle).
    std::atomic<int32_t> rxWaiters{0};
    std::atomic<uint32_t> rxWanted{0};
    std::atomic<bool> rxIdle{false};
    std::atomic<bool> readsTaken{false};  // a caller reads the device itself
    std::atomic<bool> txIdle{false};  // the write thread waits for bytes
    std::atomic<uint32_t> txWanted{0};  // room a caller waits for (0: none)
    std::mutex rxMutex, txMutex;
    std::condition_variable rxData, txChanged;
    Wake readWake, writeWake;

    std::thread reader, writer, breaker;
    std::atomic<bool> readerFinished{false}, writerFinished{false};
    Hold readerHold, writerHold;

    std::mutex breakMutex;
    std::condition_variable breakChanged;
    bool breakDone = true;
    int32_t breakResult = 0;

    // After the consumer took bytes.
    void RoomMade() {
        if (rxFull.exchange(false)) readWake.Signal();
    }
    // The lock only orders the wake-up after a waiter's look at the ring;
    // the notification comes after it, so that a woken waiter does not
    // block at once on the mutex the notifier still holds.
    void NotifyRx() {
        { std::lock_guard lock(rxMutex); }
        rxData.notify_all();
    }
    // After the read thread added bytes or fell idle: a wake-up only for a
    // waiter whose wait is over, so a stream wakes the caller once for many
    // reads, not once for each.
    void OfferRx() {
        if (rxWaiters.load() == 0) return;
        const uint32_t used = rx.Used();
        if (used >= rxWanted.load() || (used > 0 && rxIdle.load())) NotifyRx();
    }
    // Waits under `lock` (on rxMutex) until `wanted` bytes are there, or
    // some while the read thread is idle, or the port closes; whether any
    // bytes are there.
    bool AwaitRx(std::unique_lock<std::mutex>& lock, RealTime::time_point until, uint32_t wanted) {
        wanted = std::clamp<uint32_t>(wanted, 1, kSize - 1);
        auto ready = [&] {
            const uint32_t used = rx.Used();
            return used >= wanted || (used > 0 && rxIdle.load()) || closing || readerFinished;
        };
        // A caller gives up its processor a few times before it sleeps: the
        // next bytes of a stream come within a few yields, while a thread
        // woken on a busy machine waits far longer for a processor (a sleep
        // for each ring of a transfer halved its speed). An answer awaited
        // gets a short spell of it: it mostly comes within a round trip of
        // the line, and a sleeping caller is woken only after the read
        // thread, a second wake-up for each answer (a tenth of a batch of
        // small files, and of an XMODEM send with an ACK for every block).
        if (!ready()) {
            lock.unlock();
            const auto by = std::min(until, RealTime::now() + kAnswerSpin);
            for (int i = 0; !ready() && (wanted > 1 ? i < kYieldsBeforeSleep : RealTime::now() < by); ++i)
                std::this_thread::yield();
            lock.lock();
        }
        const uint32_t before = rxWanted.load();
        rxWanted = rxWaiters.fetch_add(1) == 0 ? wanted : std::min(before, wanted);
        rxData.wait_until(lock, until, ready);
        // Another waiter may want fewer bytes than this one did: wake for any.
        rxWanted = rxWaiters.fetch_sub(1) == 1 ? 0 : 1;
        return rx.Used() > 0;
    }
    void NotifyTx() {
        { std::lock_guard lock(txMutex); }
        txChanged.notify_all();
    }
};

namespace {

std::atomic<bool> g_initialised{false};
std::mutex g_slotsMutex;
ComPortSlot g_slots[2];

int32_t Find(ComPortHandle handle) {
    if (!g_initialised) return kComNotInitialised;
    if (handle != &g_slots[0] && handle != &g_slots[1]) return kComUnknownHandle;
    if (!handle->used) return kComUnknownHandle;
    return kComOk;
}

// Maps the layer's record onto line settings; a code of the layer when a
// value is not accepted.
int32_t ToLineSettings(const ComPortConfig& c, serial::LineSettings* s) {
    if (c.baud < 0 || c.baud > 4'000'000) return kComBadBaud;
    s->baud = c.baud == 0 ? 9600u : static_cast<uint32_t>(c.baud);
    // The kernel has no 4-bit characters.
    if (c.dataBits != 0 && (c.dataBits < 5 || c.dataBits > 8)) return kComBadBaud;
    s->dataBits = c.dataBits == 0 ? 8 : c.dataBits;
    switch (c.parity) {
    case 0:
    case kComParityNone: s->parity = serial::Parity::None; break;
    case kComParityOdd: s->parity = serial::Parity::Odd; break;
    case kComParityEven: s->parity = serial::Parity::Even; break;
    case kComParityMark: s->parity = serial::Parity::Mark; break;
    case kComParitySpace: s->parity = serial::Parity::Space; break;
    default: return kComBadParity;
    }
    // One and a half stop bits do not exist on this platform.
    switch (c.stopBits) {
    case 0:
    case kComStopOne: s->stopBits = 1; break;
    case kComStopTwo: s->stopBits = 2; break;
    default: return kComBadStopBits;
    }
    // CTS and DSR are watched by the write thread; XON/XOFF is the kernel's.
    s->flow = c.xonXoff == 1 ? serial::FlowControl::XonXoff : serial::FlowControl::None;
    return kComOk;
}

// Whether a modem line the handshake needs is off (a device without lines
// counts as ready).
bool HeldByLines(ComPortSlot& slot) {
    if (!slot.ctsHandshake && !slot.dsrHandshake) return false;
    auto* lines = slot.link->Lines();
    if (!lines) return false;
    auto status = lines->Status();
    if (!status) return false;
    if (slot.ctsHandshake && !(*status & serial::kCts)) return true;
    if (slot.dsrHandshake && !(*status & serial::kDsr)) return true;
    return false;
}

bool DsrOff(ComPortSlot& slot) {
    if (!slot.dsrHandshake) return false;
    auto* lines = slot.link->Lines();
    auto status = lines ? lines->Status() : std::nullopt;
    return status && !(*status & serial::kDsr);
}

// Reads into every byte of room the ring has; the count, 0 when the device
// has nothing now, or -1 when it failed or is gone (errno kept).
long ReadIntoRing(ComPortSlot* slot, uint32_t w, uint32_t r, const pollfd& polled) {
    if (!(polled.revents & POLLIN)) return -1;  // hung up or failed, nothing to read
    iovec pieces[2];
    const int count = FreePieces(slot->rx, w, r, pieces);
    if (count == 0) return 0;
    ssize_t n = ::readv(polled.fd, pieces, count);
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;  // the other end is gone (EIO on a pty) or the line failed
}

void ReadThread(ComPortSlot* slot) {
    Ring& ring = slot->rx;
    const int fd = slot->link->Fd();
    while (!slot->closing) {
        // Idle until the device has more: a caller waiting for more than is
        // there takes what there is now.
        slot->rxIdle = true;
        slot->OfferRx();
        pollfd fds[2] = {{fd, POLLIN, 0}, {slot->readWake.fd, POLLIN, 0}};
        int ready = ::poll(fds, 2, 100);
        slot->rxIdle = false;
        if (slot->closing) break;
        if (ready > 0 && (fds[1].revents & POLLIN)) slot->readWake.Clear();
        slot->readerHold.Honour(slot->closing);
        if (ring.flushed) {
            ring.writeIndex = 0;
            ring.flushed = false;
        }
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        bool delivered = true;
        // A hold asked for is honoured at the top: a peer that streams into
        // a full ring must not keep the thread here.
        while (delivered && !slot->closing && !slot->readerHold.requested) {
            delivered = false;
            uint32_t w = ring.writeIndex, r = ring.readIndex;
            if (ring.flushed) {
                w = 0;
                ring.writeIndex = 0;
                ring.flushed = false;
                r = 0;
            }
            const uint32_t room = kSize - 1 - (w - r + kSize) % kSize;
            if (room == 0) {
                // A caller taking a stream makes room within a few yields;
                // else it wakes us when it has (bounded all the same).
                for (int i = 0; i < kYieldsBeforeSleep && ring.Free() == 0 && !slot->closing; ++i)
                    std::this_thread::yield();
                if (ring.Free() > 0) {
                    delivered = true;
                    fds[0].revents = POLLIN;
                    continue;
                }
                slot->rxFull = true;
                if (ring.Free() == 0) slot->readWake.Await(10);
                delivered = true;
                fds[0].revents = POLLIN;  // the device had more than the ring took
                continue;
            }
            long n = ReadIntoRing(slot, w, r, fds[0]);
            if (n < 0) {
                slot->lastError = errno;
                // A hung-up line stays readable: wait for a wake-up instead of spinning.
                slot->readWake.Await(100);
                break;
            }
            if (n == 0) break;
            if (DsrOff(*slot)) {
                delivered = true;
                continue;
            }
            if (ring.flushed) {
                delivered = true;
                continue;
            }
            ring.writeIndex = (w + static_cast<uint32_t>(n)) % kSize;
            slot->OfferRx();
            // A read that did not fill the ring emptied the device: the poll
            // above waits for more (one system call less per read than
            // asking again at once).
            delivered = static_cast<uint32_t>(n) == room;
        }
    }
    slot->readerFinished = true;
    slot->NotifyRx();
}

// Writes what the device takes of `n` bytes, waiting (bounded) until it
// takes some; the count, or -1 when the device failed (errno kept).
long WriteSome(ComPortSlot* slot, const uint8_t* data, size_t n) {
    const int fd = slot->link->Fd();
    long done = slot->link->WriteNow(data, n);
    if (done != 0) {
        if (done < 0) slot->lastError = errno;
        return done;
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {slot->writeWake.fd, POLLIN, 0}};
    ::poll(fds, 2, 100);
    // A wake-up is taken here, or the next poll would return at once and
    // the thread would spin while the device is full.
    if (fds[1].revents & POLLIN) slot->writeWake.Clear();
    return 0;
}

void WriteThread(ComPortSlot* slot) {
    Ring& ring = slot->tx;
    std::array<uint8_t, kSize> run{};
    uint32_t runStart = 0, runLength = 0, runDone = 0;
    while (!slot->closing) {
        if (ring.Used() == 0) {
            slot->NotifyTx();
            // Idle first, then look again: a caller that queues bytes
            // meanwhile sees the flag and signals.
            slot->txIdle = true;
            if (ring.Used() == 0) slot->writeWake.Await(100);
            slot->txIdle = false;
        }
        if (slot->closing) break;
        slot->writerHold.Honour(slot->closing);
        if (ring.flushed) {
            ring.readIndex = 0;
            ring.flushed = false;
            runLength = runDone = 0;
            slot->NotifyTx();
        }
        if (HeldByLines(*slot)) {
            if (ring.Used() > 0) slot->writeWake.Await(10);
            continue;
        }
        if (runDone == runLength) {
            // Under the lock: a flush lets the caller write from the ring's
            // start at once, over bytes a copy would still be reading.
            std::lock_guard lock(slot->txMutex);
            if (ring.flushed) continue;
            uint32_t r = ring.readIndex, w = ring.writeIndex;
            if (r == w) continue;
            runLength = w > r ? w - r : kSize - r;
            if (slot->ctsHandshake || slot->xonXoff) runLength = 1;
            runStart = r;
            runDone = 0;
            std::memcpy(run.data(), ring.data.data() + r, runLength);
        }
        long n = WriteSome(slot, run.data() + runDone, runLength - runDone);
        if (n < 0) {
            if (slot->closing) break;
            // A device that refuses writes ends the thread; the bytes stay queued.
            os::OutputDebugString("serial port: write failed: " + std::string(std::strerror(slot->lastError)) + "\n");
            break;
        }
        if (n == 0) continue;
        runDone += static_cast<uint32_t>(n);
        // What the device took is room for the caller at once, not only
        // once the whole run has gone.
        if (!ring.flushed) ring.readIndex = (runStart + runDone) % kSize;
        // A caller waiting for room is woken once there is as much as it
        // asked for, not for every few bytes the device takes.
        const uint32_t wanted = slot->txWanted;
        if (wanted > 0 && ring.Free() >= wanted) slot->NotifyTx();
    }
    slot->writerFinished = true;
    slot->NotifyTx();
}

void Release(ComPortSlot& slot) {
    slot.closing = true;
    if (slot.readWake.fd >= 0) slot.readWake.Signal();
    if (slot.writeWake.fd >= 0) slot.writeWake.Signal();
    {
        std::lock_guard lock(slot.breakMutex);
        slot.breakChanged.notify_all();
    }
    for (Hold* hold : {&slot.readerHold, &slot.writerHold}) {
        std::lock_guard lock(hold->mutex);
        hold->changed.notify_all();
    }
    for (std::thread* t : {&slot.reader, &slot.writer, &slot.breaker})
        if (t->joinable()) t->join();
    slot.readWake.Close();
    slot.writeWake.Close();
    slot.link.reset();
    // A close in the middle of a transfer leaves nothing taken or held for
    // the port opened next in this slot.
    slot.readsTaken = false;
    for (Hold* hold : {&slot.readerHold, &slot.writerHold}) {
        std::lock_guard lock(hold->mutex);
        hold->requested = false;
        hold->holding = false;
    }
    std::lock_guard lock(g_slotsMutex);
    slot.used = false;
}

int32_t ApplyConfig(ComPortSlot& slot, const ComPortConfig& config) {
    serial::LineSettings settings;
    int32_t code = ToLineSettings(config, &settings);
    if (code != kComOk) {
        slot.lastError = code;
        return code;
    }
    std::string message;
    if (!slot.link->Device().Configure(settings, &message)) {
        os::OutputDebugString("serial port: " + message + "\n");
        return kComRefused;
    }
    slot.config = config;
    slot.ctsHandshake = config.ctsHandshake == 1;
    slot.dsrHandshake = config.dsrHandshake == 1;
    slot.xonXoff = config.xonXoff == 1;
    slot.link->Device().SetDtr(true);
    slot.link->Device().SetRts(true);
    return kComOk;
}

// An empty ring holds nothing the write thread still has to send (it moves
// the read index only past what the device took), so the caller may write
// to the device itself: a block answered at once (a header, an XMODEM
// block) then costs no wake-up of the write thread. Not while the thread is
// held or the lines pace the output, nor across a flush it has yet to see.
bool WritesDirectly(ComPortSlot& slot) {
    return slot.tx.Used() == 0 && !slot.tx.flushed && !slot.writerHold.requested && !slot.closing &&
           !slot.writerFinished && !slot.ctsHandshake && !slot.dsrHandshake && !slot.xonXoff;
}

// Under txMutex: what the device takes of `length` bytes written straight
// to it, or -1 when writes do not go straight to it now or it failed (the
// write thread meets the failure and reports it).
long WriteStraight(ComPortSlot& slot, const uint8_t* data, int32_t length) {
    if (length <= 0 || !WritesDirectly(slot)) return -1;
    return slot.link->WriteNow(data, static_cast<size_t>(length));
}

// What was queued goes unsent: the ring (its owner resets on the mark) and
// the device's queue.
void DropOutput(ComPortSlot& slot) {
    std::lock_guard lock(slot.txMutex);
    slot.tx.writeIndex = 0;
    slot.tx.flushed = true;
    slot.writeWake.Signal();
    ::tcflush(slot.link->Fd(), TCOFLUSH);
}

template <class F>
int32_t WithSlot(ComPortHandle handle, F f) {
    int32_t code = Find(handle);
    return code != kComOk ? code : f(*handle);
}

}  // namespace

int32_t ComPortLibInit() {
    std::lock_guard lock(g_slotsMutex);
    g_initialised = true;
    return kComOk;
}

int32_t ComPortLibTerm() {
    if (!g_initialised) return kComOk;
    ComPortCloseAll();
    g_initialised = false;
    return kComOk;
}

int32_t ComPortVersion() { return kComVersion; }

int32_t ComPortOpen(ComPortHandle* handle, const ComPortConfig& config) {
    if (handle) *handle = nullptr;
    if (!g_initialised) return kComNotInitialised;
    ComPortSlot* slot = nullptr;
    {
        std::lock_guard lock(g_slotsMutex);
        for (auto& s : g_slots)
            if (!s.used) {
                slot = &s;
                break;
            }
        if (!slot) return kComNoSlot;
        slot->used = true;
    }
    slot->config = ComPortConfig{};
    slot->lastError = 0;
    slot->closing = false;
    slot->rx.Reset();
    slot->tx.Reset();
    slot->txIdle = false;
    slot->readerFinished = slot->writerFinished = false;
    slot->breakDone = true;
    slot->readWake.Open();
    slot->writeWake.Open();
    if (slot->readWake.fd < 0 || slot->writeWake.fd < 0) {
        Release(*slot);
        return kComThreadTrouble;
    }
    auto path = serial::DevicePathOf("COM" + std::to_string(config.portNumber));
    std::string message;
    if (path) slot->link = transport::SerialTransport::Open(*path, nullptr, &message);
    if (!slot->link) {
        os::OutputDebugString("serial port: " + message + "\n");
        Release(*slot);
        return kComCannotOpen;
    }
    if (int32_t code = ApplyConfig(*slot, config); code != kComOk) {
        Release(*slot);
        return code;
    }
    try {
        slot->writer = std::thread(WriteThread, slot);
        slot->reader = std::thread(ReadThread, slot);
    } catch (const std::system_error&) {
        Release(*slot);
        return kComThreadTrouble;
    }
    if (handle) *handle = slot;
    return kComOk;
}

int32_t ComPortClose(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        Release(slot);
        return kComOk;
    });
}

int32_t ComPortCloseAll() {
    for (int i = 0; i < 2; ++i) {
        int32_t code = ComPortClose(&g_slots[i]);
        if (code != kComOk && code != kComUnknownHandle) return code;
    }
    return kComOk;
}

ComPortHandle ComPortHandleAt(int index) {
    if (index < 0 || index > 1) return nullptr;
    return g_slots[index].used ? &g_slots[index] : kComEmptySlot;
}

int32_t ComPortGetConfig(ComPortHandle handle, ComPortConfig* config) {
    return WithSlot(handle, [config](ComPortSlot& slot) -> int32_t {
        if (!config) return kComUnknownHandle;
        *config = slot.config;
        config->lastError = slot.lastError;
        const auto& s = slot.link->Device().Settings();
        auto baud = slot.link->Device().DeviceBaud();
        config->baud = static_cast<int32_t>(baud.value_or(s.baud));
        config->dataBits = static_cast<uint8_t>(s.dataBits);
        static const uint8_t kParity[] = {kComParityNone, kComParityOdd, kComParityEven, kComParityMark,
                                          kComParitySpace};
        config->parity = kParity[static_cast<int>(s.parity)];
        config->stopBits = s.stopBits == 2 ? kComStopTwo : kComStopOne;
        config->xonXoff = s.flow == serial::FlowControl::XonXoff ? 1 : 0;
        config->receiveBufferSize = kComRingSize;
        config->sendBufferSize = kComRingSize;
        return kComOk;
    });
}

int32_t ComPortSetConfig(ComPortHandle handle, const ComPortConfig& config) {
    return WithSlot(handle, [&config](ComPortSlot& slot) -> int32_t { return ApplyConfig(slot, config); });
}

int32_t ComPortReadByte(ComPortHandle handle, uint8_t* byte) {
    return WithSlot(handle, [byte](ComPortSlot& slot) -> int32_t {
        std::unique_lock lock(slot.rxMutex);
        auto until = RealTime::now() + milliseconds(std::max(0, slot.config.readTimeout));
        if (slot.rx.Used() == 0 && !slot.AwaitRx(lock, until, 1))
            return slot.closing ? kComUnknownHandle : kComTimeout;  // closed by another thread meanwhile
        uint32_t r = slot.rx.readIndex;
        *byte = slot.rx.data[r];
        slot.rx.readIndex = (r + 1) % kSize;
        slot.RoomMade();
        return kComOk;
    });
}

int32_t ComPortPeekByte(ComPortHandle handle, uint8_t* byte) {
    return WithSlot(handle, [byte](ComPortSlot& slot) -> int32_t {
        std::lock_guard lock(slot.rxMutex);
        if (slot.rx.Used() == 0) return kComTimeout;
        *byte = slot.rx.data[slot.rx.readIndex];
        return kComOk;
    });
}

namespace {
int32_t TakeFromRing(ComPortSlot& slot, uint8_t* buffer, int32_t max) {
    std::lock_guard lock(slot.rxMutex);
    int32_t got = 0;
    while (got < max && slot.rx.Used() > 0) {
        uint32_t r = slot.rx.readIndex, w = slot.rx.writeIndex;
        uint32_t run = std::min<uint32_t>(w > r ? w - r : kSize - r, static_cast<uint32_t>(max - got));
        std::memcpy(buffer + got, slot.rx.data.data() + r, run);
        slot.rx.readIndex = (r + run) % kSize;
        got += static_cast<int32_t>(run);
    }
    if (got > 0) slot.RoomMade();
    return got;
}
}  // namespace

int32_t ComPortReadSome(ComPortHandle handle, uint8_t* buffer, int32_t max) {
    return WithSlot(handle, [buffer, max](ComPortSlot& slot) -> int32_t { return TakeFromRing(slot, buffer, max); });
}

int32_t ComPortReadDirect(ComPortHandle handle, uint8_t* buffer, int32_t max, int32_t ms) {
    return WithSlot(handle, [buffer, max, ms](ComPortSlot& slot) -> int32_t {
        if (!slot.readsTaken) return kComRefused;
        if (max <= 0) return 0;
        if (const int32_t got = TakeFromRing(slot, buffer, max); got > 0) return got;
        const int fd = slot.link->Fd();
        for (bool waited = false;; waited = true) {
            const ssize_t n = ::read(fd, buffer, static_cast<size_t>(max));
            if (n > 0) return static_cast<int32_t>(n);
            // End of input (a modem hang-up, an adapter pulled) or a failed
            // device: the port is lost, which no wait would mend.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                slot.lastError = n == 0 ? EIO : errno;
                return kComPortLost;
            }
            if (waited || ms <= 0) return 0;
            pollfd input{fd, POLLIN, 0};
            if (::poll(&input, 1, ms) <= 0) return 0;
        }
    });
}

int32_t ComPortAwaitData(ComPortHandle handle, int32_t ms, int32_t wanted) {
    return WithSlot(handle, [ms, wanted](ComPortSlot& slot) -> int32_t {
        std::unique_lock lock(slot.rxMutex);
        const auto until = RealTime::now() + milliseconds(std::max(0, ms));
        const bool some = slot.rx.Used() >= static_cast<uint32_t>(std::max(wanted, 1)) ||
                          slot.AwaitRx(lock, until, static_cast<uint32_t>(std::max(wanted, 1)));
        return some ? kComOk : kComTimeout;
    });
}

int32_t ComPortWriteByte(ComPortHandle handle, uint8_t byte) {
    return ComPortWriteSome(handle, &byte, 1) == 1 ? kComOk
           : Find(handle) != kComOk                ? Find(handle)
                                                   : kComSendFull;
}

int32_t ComPortWriteSome(ComPortHandle handle, const uint8_t* data, int32_t length) {
    return WithSlot(handle, [data, length](ComPortSlot& slot) -> int32_t {
        int32_t put = 0, direct = 0;
        {
            std::lock_guard lock(slot.txMutex);
            Ring& ring = slot.tx;
            put = direct = static_cast<int32_t>(std::max(WriteStraight(slot, data, length), 0L));
            while (put < length) {
                uint32_t w = ring.writeIndex;
                uint32_t r = ring.flushed ? 0 : ring.readIndex.load();
                uint32_t room = r > w ? r - w - 1 : kSize - w - (r == 0 ? 1 : 0);
                if (room == 0) break;
                uint32_t run = std::min<uint32_t>(room, static_cast<uint32_t>(length - put));
                std::memcpy(ring.data.data() + w, data + put, run);
                ring.writeIndex = (w + run) % kSize;
                put += static_cast<int32_t>(run);
            }
        }
        // Only a write thread that is waiting needs a wake-up: while it is
        // busy a signal would be a system call for nothing.
        if (put > direct && slot.txIdle.exchange(false)) slot.writeWake.Signal();
        return put;
    });
}

int32_t ComPortWriteDirect(ComPortHandle handle, const uint8_t* data, int32_t length) {
    return WithSlot(handle, [data, length](ComPortSlot& slot) -> int32_t {
        std::lock_guard lock(slot.txMutex);
        const long n = WriteStraight(slot, data, length);
        return n >= 0 ? static_cast<int32_t>(n) : kComSendFull;
    });
}

int32_t ComPortAwaitRoom(ComPortHandle handle, int32_t ms, int32_t wanted) {
    return WithSlot(handle, [ms, wanted](ComPortSlot& slot) -> int32_t {
        int fd = -1;
        {
            std::lock_guard lock(slot.txMutex);
            if (WritesDirectly(slot)) fd = slot.link->Fd();
        }
        if (fd >= 0) {
            pollfd room{fd, POLLOUT, 0};
            return ::poll(&room, 1, std::max(0, ms)) > 0 ? kComOk : kComTimeout;
        }
        const auto want = static_cast<uint32_t>(std::clamp(wanted, 1, kComRingSize - 1));
        // As a stream reader does: the write thread makes room within a few
        // yields while the line takes bytes.
        for (int i = 0; want > 1 && i < kYieldsBeforeSleep && slot.tx.Free() < want && !slot.writerFinished; ++i)
            std::this_thread::yield();
        std::unique_lock lock(slot.txMutex);
        slot.txWanted = want;
        bool room = slot.txChanged.wait_for(lock, milliseconds(std::max(0, ms)),
                                            [&] { return slot.tx.Free() >= want || slot.writerFinished; });
        slot.txWanted = 0;
        return room && slot.tx.Free() > 0 ? kComOk : kComTimeout;
    });
}

int32_t ComPortRxCount(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        std::lock_guard lock(slot.rxMutex);
        const int device = slot.readsTaken ? std::max(0, slot.link->InputCount()) : 0;
        return static_cast<int32_t>(slot.rx.Used()) + device;
    });
}

int32_t ComPortRxFree(int32_t* free, ComPortHandle handle) {
    return WithSlot(handle, [free](ComPortSlot& slot) -> int32_t {
        std::lock_guard lock(slot.rxMutex);
        if (free) *free = static_cast<int32_t>(slot.rx.Free());
        return kComOk;
    });
}

int32_t ComPortTxFree(int32_t* free, ComPortHandle handle) {
    return WithSlot(handle, [free](ComPortSlot& slot) -> int32_t {
        std::lock_guard lock(slot.txMutex);
        if (free) *free = static_cast<int32_t>(slot.tx.Free());
        return kComOk;
    });
}

int32_t ComPortFlushRx(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        std::lock_guard lock(slot.rxMutex);
        slot.rx.readIndex = 0;
        slot.rx.flushed = true;
        slot.RoomMade();
        if (slot.readsTaken) slot.link->PurgeInput();
        return kComOk;
    });
}

int32_t ComPortFlushTx(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        DropOutput(slot);
        return kComOk;
    });
}

serial::Port* ComPortDevice(ComPortHandle handle) {
    return Find(handle) == kComOk ? &handle->link->Device() : nullptr;
}

int32_t ComPortSettleMs(int32_t baud) {
    static const std::pair<uint32_t, int32_t> kSettle[] = {
        {300, 256}, {600, 128}, {1200, 64}, {2400, 32}, {4800, 16}, {9600, 8}, {14400, 4}, {19200, 2}};
    for (const auto& [upTo, ms] : kSettle)
        if (static_cast<uint32_t>(baud) <= upTo) return ms;
    return 1;
}

namespace {
uint32_t Unsent(ComPortSlot& slot) {
    return slot.tx.Used() + static_cast<uint32_t>(std::max(0, slot.link->OutputCount()));
}

// Line time of what was written and has not left yet, ten bits a byte.
int64_t QueuedLineMs(ComPortSlot& slot) {
    const uint32_t baud = slot.link->Device().Settings().baud;
    return static_cast<int64_t>(10'000 * uint64_t{Unsent(slot)} / std::max(baud, 1u));
}

}  // namespace

int32_t ComPortTxUnsent(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t { return static_cast<int32_t>(Unsent(slot)); });
}

int32_t ComPortTxQueuedMs(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        return static_cast<int32_t>(std::min<int64_t>(QueuedLineMs(slot), INT32_MAX));
    });
}

int32_t ComPortDrain(ComPortHandle handle, const std::function<bool()>& stop) {
    return WithSlot(handle, [&stop](ComPortSlot& slot) -> int32_t {
        // Bounded: twice the time the queued bytes need at the line's speed,
        // plus two seconds, so that a line held by its handshake or a dead
        // writer cannot stop the caller for good.
        auto bound = milliseconds(2000 + 2 * QueuedLineMs(slot));
        auto until = RealTime::now() + bound;
        auto stopped = [&] {
            if (!stop || !stop()) return false;
            DropOutput(slot);
            return true;
        };
        {
            std::unique_lock lock(slot.txMutex);
            while (slot.tx.Used() > 0) {
                if (stop) {
                    lock.unlock();
                    if (stopped()) return kComTimeout;
                    lock.lock();
                }
                // In slices, so that a stop is seen while a slow line drains.
                const auto by = std::min(until, RealTime::now() + milliseconds(50));
                if (slot.writerFinished || (slot.txChanged.wait_until(lock, by) == std::cv_status::timeout &&
                                            RealTime::now() >= until))
                    if (slot.tx.Used() > 0) return kComTimeout;
            }
        }
        // The device's own queue has no wake-up: look every millisecond.
        while (slot.link->OutputCount() > 0) {
            if (RealTime::now() >= until || stopped()) return kComTimeout;
            std::this_thread::sleep_for(milliseconds(1));
        }
        std::this_thread::sleep_for(milliseconds(ComPortSettleMs(slot.config.baud)));
        return kComOk;
    });
}

int32_t ComPortSendBreak(ComPortHandle handle, int32_t ms, int32_t wait) {
    return WithSlot(handle, [ms, wait](ComPortSlot& slot) -> int32_t {
        if (slot.breaker.joinable()) slot.breaker.join();
        {
            std::lock_guard lock(slot.breakMutex);
            slot.breakDone = false;
            slot.breakResult = kComOk;
        }
        auto length = milliseconds(std::max(0, ms));
        try {
            slot.breaker = std::thread([&slot, length] {
                int32_t result = kComOk;
                std::unique_lock lock(slot.breakMutex);
                if (slot.link->Device().SetBreak(true)) {
                    // Close cuts the break short.
                    slot.breakChanged.wait_for(lock, length, [&] { return slot.closing.load(); });
                    if (!slot.link->Device().SetBreak(false)) result = kComThreadTrouble;
                } else {
                    result = kComThreadTrouble;
                }
                slot.breakResult = result;
                slot.breakDone = true;
                slot.breakChanged.notify_all();
            });
        } catch (const std::system_error&) {
            return kComThreadTrouble;
        }
        if (!wait) return kComOk;
        std::unique_lock lock(slot.breakMutex);
        // The thread only switches the line on and off; the margin is for a
        // loaded machine, where half a second was once not enough.
        if (!slot.breakChanged.wait_for(lock, length + milliseconds(5000), [&] { return slot.breakDone; }))
            return kComThreadTrouble;
        return slot.breakResult;
    });
}

namespace {

void Suspend(ComPortHandle handle, Hold ComPortSlot::*hold, Wake ComPortSlot::*wake) {
    if (Find(handle) != kComOk) return;
    Hold& h = handle->*hold;
    std::unique_lock lock(h.mutex);
    h.requested = true;
    lock.unlock();
    (handle->*wake).Signal();
    lock.lock();
    h.changed.wait_for(lock, milliseconds(1000), [&] { return h.holding; });
}

void Resume(ComPortHandle handle, Hold ComPortSlot::*hold) {
    if (Find(handle) != kComOk) return;
    Hold& h = handle->*hold;
    std::lock_guard lock(h.mutex);
    h.requested = false;
    h.changed.notify_all();
}

}  // namespace

bool ComPortTakeReads(ComPortHandle handle) {
    if (Find(handle) != kComOk || handle->dsrHandshake || handle->readsTaken) return false;
    Suspend(handle, &ComPortSlot::readerHold, &ComPortSlot::readWake);
    Hold& hold = handle->readerHold;
    std::lock_guard lock(hold.mutex);
    if (!hold.holding) {
        // The thread did not stand aside in time: it keeps the reads.
        hold.requested = false;
        hold.changed.notify_all();
        return false;
    }
    handle->readsTaken = true;
    return true;
}

void ComPortGiveBackReads(ComPortHandle handle) {
    if (Find(handle) != kComOk || !handle->readsTaken) return;
    handle->readsTaken = false;
    Resume(handle, &ComPortSlot::readerHold);
}

void ComPortSuspendReader(ComPortHandle handle) { Suspend(handle, &ComPortSlot::readerHold, &ComPortSlot::readWake); }
void ComPortResumeReader(ComPortHandle handle) {
    // Whoever holds the reads keeps the thread aside.
    if (Find(handle) == kComOk && handle->readsTaken) return;
    Resume(handle, &ComPortSlot::readerHold);
}
void ComPortSuspendWriter(ComPortHandle handle) {
    Suspend(handle, &ComPortSlot::writerHold, &ComPortSlot::writeWake);
}
void ComPortResumeWriter(ComPortHandle handle) { Resume(handle, &ComPortSlot::writerHold); }

}  // namespace nerabell::port

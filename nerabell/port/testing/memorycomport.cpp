/*
 * Implements the port calls of comport.h over one in-memory byte line and two fixed slots. Input
 * goes from the line through Pull into a slot's buffer, from which the reads, peeks and counts are
 * served; output skips the slot and goes straight to the line. The line and its hang-up flag are
 * shared by both slots, so a byte pulled by one open port is not seen by the other. A port opens
 * only after ComPortLibInit and while a line is set, and calls that need a slot check the handle
 * through WithSlot first.
 */
#include "nerabell/port/testing/memorycomport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "nerabell/port/comport.h"
#include "platform/os/clock.h"

namespace nerabell::port {

struct ComPortSlot {
    bool used = false;
    ComPortConfig config{};
    // Received bytes from `taken` on.
    std::vector<uint8_t> rx;
    // Index of the first unread byte; it never exceeds rx.size(), which keeps the subtraction in
    // Used from wrapping.
    size_t taken = 0;

    size_t Used() const { return rx.size() - taken; }
    // The caller must ask for no more than Used() bytes, since nothing is checked here. Reading
    // only moves `taken`; storage is reset once everything is read. With 5 bytes stored and 2
    // taken, Take of 3 brings `taken` to 5 and empties the buffer.
    void Take(uint8_t* out, size_t n) {
        // An empty vector may give a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (n == 0)
            return;
        std::memcpy(out, rx.data() + taken, n);
        taken += n;
        if (taken == rx.size()) {
            rx.clear();
            taken = 0;
        }
    }
    void Clear() {
        rx.clear();
        taken = 0;
    }
};

namespace {

// The most unread bytes a slot holds, one less than the ring size reported by ComPortGetConfig.
constexpr size_t kRing = static_cast<size_t>(kComRingSize) - 1;

bool g_initialised = false;
ComPortSlot g_slots[2];
transport::ByteTransport* g_line = nullptr;
// Set by Pull when the line reads a negative count, and kept until UseMemoryLine sets a line
// again. Bytes already in a slot stay readable.
bool g_hungUp = false;

// The pointer is compared with the two slot addresses before it is dereferenced, so null or a
// foreign value is refused without being touched. A handle is its slot's address, so the same
// value comes back when that slot is reopened.
int32_t Find(ComPortHandle handle) {
    if (!g_initialised)
        return kComNotInitialised;
    if (handle != &g_slots[0] && handle != &g_slots[1])
        return kComUnknownHandle;
    return handle->used ? kComOk : kComUnknownHandle;
}

// Moves what the line has now into the ring.
void Pull(ComPortSlot& slot) {
    uint8_t buffer[256];
    while (g_line && !g_hungUp && slot.Used() < kRing) {
        // The request is capped by the room left: with 10 bytes free it asks for 10, not 256. What
        // does not fit stays on the line.
        const long n = g_line->ReadNow(buffer, std::min(sizeof buffer, kRing - slot.Used()));
        if (n < 0)
            g_hungUp = true;
        if (n <= 0)
            break;
        slot.rx.insert(slot.rx.end(), buffer, buffer + n);
    }
}

// A look at the line that lets a peer deliver what it holds back until then.
void Look() {
    if (g_line && !g_hungUp)
        g_line->PollReady(transport::Direction::In, transport::Millis(0));
}

// Waits up to `ms` of the process clock for `wanted` bytes in the ring. A
// manual clock looks at the line as it lets its peers settle; any other
// clock's wait looks here.
bool Await(ComPortSlot& slot, int32_t ms, size_t wanted) {
    // Pull stops at kRing, so a larger `wanted` could never be met; 0 is raised to 1.
    wanted = std::clamp<size_t>(wanted, 1, kRing);
    if (slot.Used() >= wanted)
        return true;
    return os::CurrentClock().AwaitFor(std::chrono::milliseconds(std::max(0, ms)), [&](std::chrono::milliseconds real) {
        Pull(slot);
        if (slot.Used() < wanted && real.count() > 0) {
            Look();
            Pull(slot);
        }
        return slot.Used() >= wanted;
    });
}

// Runs `f` only on an open slot and otherwise returns the code from Find, so counts and error
// codes share one return value.
template <class F>
int32_t WithSlot(ComPortHandle handle, F f) {
    const int32_t code = Find(handle);
    return code != kComOk ? code : f(*handle);
}

}  // namespace

namespace testing {

// Open slots keep the bytes they already hold; their next Pull reads from the new line.
void UseMemoryLine(transport::ByteTransport* line) {
    g_line = line;
    g_hungUp = false;
}

// clock_ is declared before previous_, so it is constructed before its address is installed here.
// Swapping the two members would install a clock that does not exist yet.
MemoryLineScope::MemoryLineScope(transport::ByteTransport& line) : previous_(os::SetClock(&clock_)) {
    clock_.SetSettle(Look);
    ComPortLibInit();
    UseMemoryLine(&line);
}

MemoryLineScope::~MemoryLineScope() {
    ComPortCloseAll();
    UseMemoryLine(nullptr);
    // The destructor body runs before the members are destroyed, so the process clock stops
    // pointing at clock_ while clock_ still exists.
    os::SetClock(previous_);
}

}  // namespace testing

int32_t ComPortLibInit() {
    g_initialised = true;
    return kComOk;
}

int32_t ComPortLibTerm() {
    ComPortCloseAll();
    g_initialised = false;
    return kComOk;
}

int32_t ComPortVersion() { return kComVersion; }

int32_t ComPortOpen(ComPortHandle* handle, const ComPortConfig& config) {
    // Cleared before the checks, so a failed open leaves the caller with null.
    if (handle)
        *handle = nullptr;
    if (!g_initialised)
        return kComNotInitialised;
    if (!g_line)
        return kComCannotOpen;
    for (auto& slot : g_slots) {
        if (slot.used)
            continue;
        // Starts from a fresh slot, so no byte or setting of an earlier port carries over.
        slot = ComPortSlot{};
        slot.used = true;
        slot.config = config;
        if (handle)
            *handle = &slot;
        return kComOk;
    }
    return kComNoSlot;
}

int32_t ComPortClose(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        // Drops unread input and clears `used`, after which Find refuses the handle.
        slot = ComPortSlot{};
        return kComOk;
    });
}

int32_t ComPortCloseAll() {
    for (auto& slot : g_slots)
        slot = ComPortSlot{};
    return kComOk;
}

// Tells two cases apart: null for an index outside 0 and 1, kComEmptySlot for a slot that is not
// open.
ComPortHandle ComPortHandleAt(int index) {
    if (index < 0 || index > 1)
        return nullptr;
    return g_slots[index].used ? &g_slots[index] : kComEmptySlot;
}

int32_t ComPortGetConfig(ComPortHandle handle, ComPortConfig* config) {
    return WithSlot(handle, [config](ComPortSlot& slot) -> int32_t {
        if (!config)
            return kComUnknownHandle;
        *config = slot.config;
        // The buffer sizes given at open or in ComPortSetConfig are stored but not reported; the
        // fixed ring size is.
        config->receiveBufferSize = kComRingSize;
        config->sendBufferSize = kComRingSize;
        return kComOk;
    });
}

int32_t ComPortSetConfig(ComPortHandle handle, const ComPortConfig& config) {
    return WithSlot(handle, [&config](ComPortSlot& slot) -> int32_t {
        slot.config = config;
        return kComOk;
    });
}

int32_t ComPortReadByte(ComPortHandle handle, uint8_t* byte) {
    return WithSlot(handle, [byte](ComPortSlot& slot) -> int32_t {
        if (!Await(slot, slot.config.readTimeout, 1))
            return kComTimeout;
        slot.Take(byte, 1);
        return kComOk;
    });
}

// Does not wait, unlike ComPortReadByte: with nothing there it returns kComTimeout at once. The
// byte stays in the slot for the next read.
int32_t ComPortPeekByte(ComPortHandle handle, uint8_t* byte) {
    return WithSlot(handle, [byte](ComPortSlot& slot) -> int32_t {
        Pull(slot);
        if (slot.Used() == 0)
            return kComTimeout;
        *byte = slot.rx[slot.taken];
        return kComOk;
    });
}

int32_t ComPortReadSome(ComPortHandle handle, uint8_t* buffer, int32_t max) {
    return WithSlot(handle, [buffer, max](ComPortSlot& slot) -> int32_t {
        // The line is read only when the slot cannot satisfy the request: with 10 bytes held, a
        // `max` of 4 is served from the slot. A negative `max` counts as 0.
        if (slot.Used() < static_cast<size_t>(std::max(max, 0)))
            Pull(slot);
        const auto n = std::min(slot.Used(), static_cast<size_t>(std::max(max, 0)));
        slot.Take(buffer, n);
        return static_cast<int32_t>(n);
    });
}

int32_t ComPortAwaitData(ComPortHandle handle, int32_t ms, int32_t wanted) {
    return WithSlot(handle, [ms, wanted](ComPortSlot& slot) -> int32_t {
        return Await(slot, ms, static_cast<size_t>(std::max(wanted, 1))) ? kComOk : kComTimeout;
    });
}

int32_t ComPortWriteByte(ComPortHandle handle, uint8_t byte) {
    const int32_t n = ComPortWriteSome(handle, &byte, 1);
    return n == 1 ? kComOk : n < 0 ? n : kComSendFull;
}

int32_t ComPortWriteSome(ComPortHandle handle, const uint8_t* data, int32_t length) {
    return WithSlot(handle, [data, length](ComPortSlot&) -> int32_t {
        // Returning here also keeps a negative length from becoming a huge size_t in the cast
        // below.
        if (length <= 0)
            return 0;
        // A hung-up line still takes what is written, as a port whose
        // peer has gone quiet does.
        if (g_line)
            g_line->WriteNow(data, static_cast<size_t>(length));
        return length;
    });
}

// The memory port's reader takes what arrives at once: nothing to take over.
bool ComPortTakeReads(ComPortHandle) { return false; }
void ComPortGiveBackReads(ComPortHandle) {}
// Matches ComPortTakeReads, which always declines: an open port gets kComRefused, and input goes
// through the slot instead.
int32_t ComPortReadDirect(ComPortHandle handle, uint8_t*, int32_t, int32_t) {
    return WithSlot(handle, [](ComPortSlot&) -> int32_t { return kComRefused; });
}

int32_t ComPortWriteDirect(ComPortHandle handle, const uint8_t* data, int32_t length) {
    return ComPortWriteSome(handle, data, length);
}

int32_t ComPortAwaitRoom(ComPortHandle handle, int32_t, int32_t) {
    return WithSlot(handle, [](ComPortSlot&) -> int32_t { return kComOk; });
}

int32_t ComPortRxCount(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        Pull(slot);
        return static_cast<int32_t>(slot.Used());
    });
}

// Pulls first, so bytes still waiting on the line count against the free room.
int32_t ComPortRxFree(int32_t* free, ComPortHandle handle) {
    return WithSlot(handle, [free](ComPortSlot& slot) -> int32_t {
        Pull(slot);
        if (free)
            *free = static_cast<int32_t>(kRing - slot.Used());
        return kComOk;
    });
}

// Output never occupies a slot, so an open port reports the whole ring as free.
int32_t ComPortTxFree(int32_t* free, ComPortHandle handle) {
    return WithSlot(handle, [free](ComPortSlot&) -> int32_t {
        if (free)
            *free = static_cast<int32_t>(kRing);
        return kComOk;
    });
}

int32_t ComPortFlushRx(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot& slot) -> int32_t {
        // A port's reader takes what arrives at once: all of it goes.
        Pull(slot);
        slot.Clear();
        return kComOk;
    });
}

int32_t ComPortFlushTx(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot&) -> int32_t { return kComOk; });
}

int32_t ComPortDrain(ComPortHandle handle, const std::function<bool()>&) {
    return WithSlot(handle, [](ComPortSlot&) -> int32_t { return kComOk; });
}

// What is written reaches the peer at once: nothing is ever queued.
int32_t ComPortTxQueuedMs(ComPortHandle handle) {
    return WithSlot(handle, [](ComPortSlot&) -> int32_t { return 0; });
}
int32_t ComPortTxUnsent(ComPortHandle handle) { return ComPortTxQueuedMs(handle); }

// Returns at once; the durations are ignored and nothing reaches the line.
int32_t ComPortSendBreak(ComPortHandle handle, int32_t, int32_t) {
    return WithSlot(handle, [](ComPortSlot&) -> int32_t { return kComOk; });
}

void ComPortSuspendReader(ComPortHandle) {}
void ComPortResumeReader(ComPortHandle) {}
void ComPortSuspendWriter(ComPortHandle) {}
void ComPortResumeWriter(ComPortHandle) {}

serial::Port* ComPortDevice(ComPortHandle) { return nullptr; }

// A line in memory has no characters in flight to wait out.
int32_t ComPortSettleMs(int32_t) { return 0; }

}  // namespace nerabell::port

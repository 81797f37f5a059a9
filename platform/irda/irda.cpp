/*
 * Runs up to two infrared links over a socket backend. IrdaLibInit starts the installed backend,
 * and IrdaPortOpen claims a slot, connects and starts one thread for receiving and one for
 * sending. Callers work on the slot's two buffers, while the threads move bytes between those
 * buffers and the socket. The first socket error is stored in the slot, and calls that go through
 * Find then return its mapped code; closing uses Lookup and still works. Releasing a slot ends
 * both threads before the slot can be claimed again.
 */
#include "platform/irda/irda.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/irda/backend.h"

namespace irda {

// Unread received bytes lie from rxRead up to rxFill, bytes waiting to be sent from 0 up to
// txFill. Each buffer has its own mutex, so reading does not hold up writing. The socket is atomic
// because both threads test it without a lock.
struct IrdaSlot {
    std::atomic<bool> used{false};
    IrdaDeviceRecord record{};
    std::shared_ptr<IrdaBackend> backend;
    std::atomic<Socket> socket{kInvalidSocket};
    std::atomic<int> error{0};  // the first socket error of the link, 0 while none

    std::mutex rxMutex;
    std::condition_variable rxChanged;
    std::array<uint8_t, kIrdaBufferSize> rx{};
    size_t rxRead = 0, rxFill = 0;
    // Tells ReceiveThread that the buffer was emptied while its Recv was running without the lock.
    bool rxFlushed = false;

    std::mutex txMutex;
    std::condition_variable txChanged;
    std::array<uint8_t, kIrdaBufferSize> tx{};
    size_t txFill = 0;

    std::thread receiver, sender;

    bool Open() const { return socket.load() != kInvalidSocket; }
    void Fail(int code) {
        int none = 0;
        // The exchange succeeds only while error is 0, so a later failure in the other thread does
        // not hide the first.
        error.compare_exchange_strong(none, code);
        {
            // Notifying under the mutex means a waiter that has just tested error cannot miss the
            // wake-up before it sleeps.
            std::lock_guard lock(rxMutex);
            rxChanged.notify_all();
        }
        std::lock_guard lock(txMutex);
        txChanged.notify_all();
    }
};

namespace {

using std::chrono::milliseconds;

// What a link records when its peer closed the connection in order.
constexpr int kClosedByPeer = 10101;

// Guards the choice of backend, starting and ending the library, and the claiming of slots. The
// buffers have their own mutexes.
std::mutex g_mutex;
std::shared_ptr<IrdaBackend> g_installed;
std::shared_ptr<IrdaBackend> g_backend;  // the started one
std::atomic<bool> g_initialised{false};
IrdaSlot g_slots[2];

int32_t MapError(int error) {
    switch (error) {
    case 0: return kIrdaOk;
    case kWsaEmsgsize: return kIrdaMessageSize;
    case kWsaEnetdown:
    case kWsaEconnaborted: return kIrdaNetDown;
    case kWsaEnotconn:
    case kClosedByPeer: return kIrdaNotConnected;
    case kWsaNotInitialised: return kIrdaNotInitialised;
    default: return kIrdaFailed;  // every other error is a failure too
    }
}

// -1 or -3 when the handle is no link, else 0.
int32_t Lookup(IrdaHandle handle) {
    if (!g_initialised) return kIrdaNotInitialised;
    // The address is compared before anything is read through it, so a null or foreign handle is
    // turned away without being dereferenced.
    if (handle != &g_slots[0] && handle != &g_slots[1]) return kIrdaUnknownHandle;
    if (!handle->used) return kIrdaUnknownHandle;
    return kIrdaOk;
}

// The look-up, then the link's mapped error (0 while healthy).
int32_t Find(IrdaHandle handle) {
    int32_t code = Lookup(handle);
    return code != kIrdaOk ? code : MapError(handle->error);
}

void ReceiveThread(IrdaSlot* slot) {
    while (slot->Open()) {
        size_t at, room;
        {
            std::unique_lock lock(slot->rxMutex);
            // Moves the unread bytes to the front so that the free space is one piece. With rxRead
            // 30 and rxFill 100, 70 bytes move and rxFill becomes 70.
            if (slot->rxRead > 0) {
                std::memmove(slot->rx.data(), slot->rx.data() + slot->rxRead, slot->rxFill - slot->rxRead);
                slot->rxFill -= slot->rxRead;
                slot->rxRead = 0;
            }
            room = slot->rx.size() - slot->rxFill;
            at = slot->rxFill;
            // Cleared under the same lock that fixes at, so a flush from here on marks the coming
            // bytes as stale.
            slot->rxFlushed = false;
            if (room == 0) {
                // The reader makes room; look again in a while.
                slot->rxChanged.wait_for(lock, milliseconds(100));
                continue;
            }
        }
        Socket s = slot->socket;
        if (s == kInvalidSocket) break;
        // Runs without the lock, since it may block. It writes beyond rxFill, where readers do not
        // look, and no other thread raises rxFill.
        long n = slot->backend->Recv(s, slot->rx.data() + at, room);
        // Tested before the result, so that an error caused by closing the link here is not
        // recorded as a fault of the link.
        if (!slot->Open()) break;
        if (n < 0) {
            slot->Fail(slot->backend->LastError());
            break;
        }
        if (n == 0) {
            slot->Fail(kClosedByPeer);
            break;
        }
        std::lock_guard lock(slot->rxMutex);
        // After a flush rxFill is 0 while the new bytes lie at the old offset, so counting them in
        // would expose the wrong bytes. They are dropped.
        if (!slot->rxFlushed) {
            slot->rxFill += static_cast<size_t>(n);
            slot->rxChanged.notify_all();
        }
    }
}

void SendThread(IrdaSlot* slot) {
    while (slot->Open()) {
        size_t count;
        {
            std::unique_lock lock(slot->txMutex);
            // The time limit makes the loop test the socket again even when nothing is queued.
            slot->txChanged.wait_for(lock, milliseconds(100), [&] { return slot->txFill > 0 || !slot->Open(); });
            count = slot->txFill;
        }
        Socket s = slot->socket;
        if (count == 0 || s == kInvalidSocket) continue;
        // The lock is not held here, yet the first count bytes stay put: IrdaPortWrite adds behind
        // txFill, and this thread alone moves the contents.
        long n = slot->backend->Send(s, slot->tx.data(), count);
        if (!slot->Open()) break;
        if (n < 0) {
            slot->Fail(slot->backend->LastError());
            break;
        }
        std::lock_guard lock(slot->txMutex);
        // Send may take fewer bytes than offered. If 60 of 100 went out and 30 were added
        // meanwhile, the remaining 70 move to the front.
        auto sent = std::min(static_cast<size_t>(n), slot->txFill);
        std::memmove(slot->tx.data(), slot->tx.data() + sent, slot->txFill - sent);
        slot->txFill -= sent;
        slot->txChanged.notify_all();
    }
}

// The order matters: the socket is marked closed first so that both threads see it, then waits and
// blocked calls are ended, then the threads are joined. The backend is let go after that because
// the threads still call it, and used is cleared last so that no new link takes the slot early.
// The caller must not hold g_mutex.
void Release(IrdaSlot& slot) {
    Socket s = slot.socket.exchange(kInvalidSocket);
    {
        std::lock_guard lock(slot.txMutex);
        slot.txChanged.notify_all();
    }
    {
        std::lock_guard lock(slot.rxMutex);
        slot.rxChanged.notify_all();
    }
    if (s != kInvalidSocket) {
        // Ends a blocked receive or send; the threads then see the closed link.
        slot.backend->Shutdown(s);
        slot.backend->CloseSocket(s);
    }
    for (std::thread* t : {&slot.receiver, &slot.sender})
        if (t->joinable()) t->join();
    slot.backend.reset();
    std::lock_guard lock(g_mutex);
    slot.used = false;
}

}  // namespace

void SetIrdaBackend(std::shared_ptr<IrdaBackend> backend) {
    std::lock_guard lock(g_mutex);
    g_installed = std::move(backend);
}

int32_t IrdaLibInit() {
    std::lock_guard lock(g_mutex);
    // Calls are not counted: a second one changes nothing, and a single IrdaLibTerm ends the
    // library.
    if (g_initialised) return kIrdaOk;
    if (!g_installed) return kIrdaNetDown;  // no infrared sockets on this system
    switch (g_installed->Startup()) {
    case 0: break;
    case kWsaSysNotReady: return kIrdaNetDown;
    case kWsaVerNotSupported: return kIrdaVersion;
    case kWsaEinval: return kIrdaBadArgument;
    default: return kIrdaDiscoveryFailed;
    }
    // Kept apart from g_installed, so a backend installed later takes effect at the next start and
    // not in the middle of a session.
    g_backend = g_installed;
    g_initialised = true;
    return kIrdaOk;
}

int32_t IrdaLibTerm() {
    if (!g_initialised) return kIrdaOk;
    // Called before the lock is taken, because Release locks g_mutex itself and would deadlock.
    IrdaPortCloseAll();
    std::lock_guard lock(g_mutex);
    if (!g_backend) return kIrdaOk;  // another thread ended it meanwhile
    g_initialised = false;
    g_backend->Cleanup();
    g_backend.reset();
    return kIrdaOk;
}

// On entry count holds the room in entries, on success the number written. With 5 devices found,
// first 3 and room for 4, it writes devices 3 and 4 and sets count to 2.
int32_t IrdaEnumDevices(uint32_t first, uint32_t* count, IrdaDeviceEntry* entries) {
    std::shared_ptr<IrdaBackend> backend;
    {
        // The reference keeps the backend for this call even if the library ends meanwhile.
        std::lock_guard lock(g_mutex);
        if (!g_initialised) return kIrdaNotInitialised;
        backend = g_backend;
    }
    if (!count || (*count > 0 && !entries)) return kIrdaFailed;
    Socket s = backend->OpenSocket();
    if (s == kInvalidSocket) return kIrdaNotConnected;
    std::array<uint8_t, kDeviceListSize> list{};
    if (backend->EnumDevices(s, list.data(), list.size()) != 0) {
        backend->CloseSocket(s);
        return kIrdaDiscoveryFailed;
    }
    backend->CloseSocket(s);
    // The count is little-endian and is capped whatever the backend reports. The last byte is
    // widened before its shift so that it cannot run into the sign bit.
    const uint32_t found = std::min<uint32_t>(
        static_cast<uint32_t>(list[0] | list[1] << 8 | list[2] << 16 | static_cast<uint32_t>(list[3]) << 24),
        kIrdaMaxDevices);
    uint32_t written = 0;
    for (uint32_t i = first; i < found && written < *count; ++i, ++written) {
        // Skips the count in front; device 2 starts at 4 + 2 * 29 = 62.
        const uint8_t* e = list.data() + 4 + i * kDeviceListEntry;
        std::memcpy(entries[written].address, e, 4);
        std::memcpy(entries[written].name, e + 4, sizeof entries[written].name);
    }
    *count = written;
    return kIrdaOk;
}

int32_t IrdaPortOpen(IrdaHandle* handle, const IrdaDeviceRecord& record) {
    IrdaSlot* slot = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (!g_initialised) return kIrdaNotInitialised;
        for (auto& s : g_slots)
            if (!s.used) {
                slot = &s;
                break;
            }
        if (!slot) return kIrdaFailed;
        // Claimed under the lock, while connecting happens outside it, so a slow connection does
        // not hold up other calls that need g_mutex.
        slot->used = true;
        slot->backend = g_backend;
    }
    // Clears what the slot's previous link left behind; its threads were joined before the slot
    // became free.
    slot->error = 0;
    slot->rxRead = slot->rxFill = slot->txFill = 0;
    slot->rxFlushed = false;
    slot->record = record;
    Socket s = slot->backend->OpenSocket();
    if (s == kInvalidSocket) {
        Release(*slot);
        return kIrdaFailed;
    }
    if (slot->backend->Connect(s, record.address, record.serviceName) != 0) {
        // The slot does not hold the socket yet, so Release would not close it.
        slot->backend->CloseSocket(s);
        Release(*slot);
        return kIrdaConnectFailed;
    }
    // Must be set before the threads start, since their loops end at once on a closed slot.
    slot->socket = s;
    try {
        slot->sender = std::thread(SendThread, slot);
        slot->receiver = std::thread(ReceiveThread, slot);
    } catch (const std::system_error&) {
        // The sender may already be running when the receiver fails to start; Release stops and
        // joins it.
        Release(*slot);
        return kIrdaFailed;
    }
    if (handle) *handle = slot;
    return kIrdaOk;
}

int32_t IrdaPortClose(IrdaHandle handle) {
    // A link with a recorded error closes all the same.
    if (int32_t code = Lookup(handle); code != kIrdaOk) return code;
    Release(*handle);
    return kIrdaOk;
}

int32_t IrdaPortCloseAll() {
    for (auto& slot : g_slots) {
        int32_t code = IrdaPortClose(&slot);
        // A free slot answers kIrdaUnknownHandle, which is no reason to stop.
        if (code != kIrdaOk && code != kIrdaUnknownHandle) return code;
    }
    return kIrdaOk;
}

IrdaHandle IrdaPortHandleAt(int index) {
    if (index < 0 || index > 1) return nullptr;
    // A free slot gives kIrdaEmptySlot, an index out of range gives null.
    return g_slots[index].used ? &g_slots[index] : kIrdaEmptySlot;
}

int32_t IrdaPortReadByte(IrdaHandle handle, uint8_t* byte) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    IrdaSlot& slot = *handle;
    std::unique_lock lock(slot.rxMutex);
    // An error also ends the wait, so a lost link is reported without sitting out the timeout. A
    // negative readTimeout counts as 0.
    auto ready = [&] { return slot.rxFill > slot.rxRead || slot.error != 0; };
    if (!slot.rxChanged.wait_for(lock, milliseconds(std::max(0, slot.record.readTimeout)), ready))
        return kIrdaTimeout;
    if (slot.rxFill == slot.rxRead) return MapError(slot.error);
    // A null pointer is allowed; the byte is consumed all the same.
    if (byte) *byte = slot.rx[slot.rxRead];
    ++slot.rxRead;
    // Wakes ReceiveThread if it is waiting for room.
    slot.rxChanged.notify_all();
    return kIrdaOk;
}

// Queues what fits without waiting and returns how many bytes were left over: 100 bytes with room
// for 60 give 40, and 0 means all were taken. Queued does not yet mean sent.
int32_t IrdaPortWrite(IrdaHandle handle, const uint8_t* data, int32_t length) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    if (length < 0) return kIrdaBadLength;
    if (length == 0) return 0;
    if (!data) return kIrdaBadLength;
    IrdaSlot& slot = *handle;
    size_t copied;
    {
        std::lock_guard lock(slot.txMutex);
        copied = std::min(static_cast<size_t>(length), slot.tx.size() - slot.txFill);
        std::memcpy(slot.tx.data() + slot.txFill, data, copied);
        slot.txFill += copied;
        slot.txChanged.notify_all();
    }
    return length - static_cast<int32_t>(copied);
}

int32_t IrdaPortReadSome(IrdaHandle handle, uint8_t* buffer, int32_t max) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    std::lock_guard lock(handle->rxMutex);
    const auto n = std::min(static_cast<size_t>(std::max(0, max)), handle->rxFill - handle->rxRead);
    // With a null buffer the bytes are skipped rather than copied, and still counted in the
    // result.
    if (n > 0 && buffer) std::memcpy(buffer, handle->rx.data() + handle->rxRead, n);
    handle->rxRead += n;
    if (n > 0) handle->rxChanged.notify_all();
    return static_cast<int32_t>(n);
}

int32_t IrdaPortAwaitData(IrdaHandle handle, int32_t milliseconds) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    std::unique_lock lock(handle->rxMutex);
    bool ready = handle->rxChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)), [&] {
        return handle->rxFill > handle->rxRead || handle->error != 0;
    });
    // The wait also ends on an error, so the link is looked up again to tell that from data.
    return ready ? Find(handle) : kIrdaTimeout;
}

int32_t IrdaPortAwaitRoom(IrdaHandle handle, int32_t milliseconds) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    std::unique_lock lock(handle->txMutex);
    bool ready = handle->txChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)), [&] {
        // One free byte is enough, so a longer write may still be taken in part.
        return handle->txFill < handle->tx.size() || handle->error != 0;
    });
    return ready ? Find(handle) : kIrdaTimeout;
}

int32_t IrdaPortRxCount(IrdaHandle handle) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    std::lock_guard lock(handle->rxMutex);
    return static_cast<int32_t>(handle->rxFill - handle->rxRead);
}

int32_t IrdaPortTxPending(IrdaHandle handle) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    std::lock_guard lock(handle->txMutex);
    // Includes bytes handed to a Send that has not returned yet.
    return static_cast<int32_t>(handle->txFill);
}

int32_t IrdaPortFlushRx(IrdaHandle handle) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    std::lock_guard lock(handle->rxMutex);
    handle->rxRead = handle->rxFill = 0;
    // Also discards what a Recv already under way brings in.
    handle->rxFlushed = true;
    return kIrdaOk;
}

int32_t IrdaPortGetDevice(IrdaHandle handle, IrdaDeviceRecord* record) {
    int32_t code = Find(handle);
    if (code != kIrdaOk) return code;
    if (!record) return kIrdaFailed;
    *record = handle->record;
    return kIrdaOk;
}

}  // namespace irda

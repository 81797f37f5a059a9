/*
 * Talks to the receiver in request and reply frames: Request sends one and waits through
 * ReadPacket for an acknowledgement, then for the reply. A read leaves its block in data_, from
 * which GetDirectory builds a list and ReceiveFile writes a local file, both stepping counter_
 * until a reply says that no more follows. Reads, deletes and status queries go through
 * PrepareLink first, which connects once and marks the link ready until EndOperation. Failures
 * come back as 0, false or nullopt.
 */
#include "nerabell/qn3/qn3comm.h"

#include <cstdio>
#include <memory>
#include <string>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/port/clockwait.h"

namespace nerabell::qn3 {

namespace {

constexpr int kTries = 3;
// Bytes skipped while looking for a reply's start before giving up.
constexpr size_t kMaxSkipped = 4096;
// A file or directory is at most this many blocks (the counter is 16-bit).
constexpr uint32_t kMaxBlocks = 0xFFFF;

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

}  // namespace

QN3Comm::QN3Comm(const SerialSettings* settings, int32_t replyTimeoutMs)
    : CommBase(settings), replyTimeoutMs_(replyTimeoutMs) {
    SetReadTimeout(replyTimeoutMs);
}

int32_t QN3Comm::SendFiles(const LocalFileRecord*) {
    StoreError("The receiver takes no files from the PC.");
    return 0;
}

int32_t QN3Comm::SendFile(const char*) { return SendFiles(nullptr); }

bool QN3Comm::Send(const uint8_t* bytes, size_t size) {
    const auto n = static_cast<int32_t>(size);
    if (Port() && port::PortWrite(Port(), bytes, n) == n)
        return true;
    StoreError(kErrSend);
    return false;
}

// Feeds ParsePacket one byte at a time, so nothing past the frame's end is taken from the port:
// the reply that follows an acknowledgement stays there for the next call.
std::optional<Packet> QN3Comm::ReadPacket() {
    std::vector<uint8_t> bytes;
    size_t skipped = 0;
    for (;;) {
        Packet packet;
        size_t used = 0;
        const Parse parse = ParsePacket(bytes.data(), bytes.size(), &packet, &used);
        if (parse == Parse::Ok)
            return packet;
        if (parse == Parse::Refused)
            return std::nullopt;
        // Only what precedes a start is dropped; a frame in progress is kept.
        skipped += used;
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(used));
        if (skipped > kMaxSkipped)
            return std::nullopt;
        // The time-out starts anew for each byte, so a whole packet may take longer than
        // replyTimeoutMs_.
        uint8_t byte = 0;
        if (!port::PortReadByteWithin(Port(), &byte, replyTimeoutMs_))
            return std::nullopt;
        bytes.push_back(byte);
    }
}

// The request is built once, so a retry asks for the same block; the callers step counter_ after
// they have used the block.
bool QN3Comm::Request(uint8_t command, uint8_t first, uint8_t second) {
    const auto request = BuildRequest(command, first, second, counter_);
    for (int tries = 0; tries < kTries; ++tries) {
        if (CancelSet()) {
            StoreError(kErrAborted);
            return false;
        }
        // Left-over bytes of an earlier exchange could otherwise be read as this request's
        // acknowledgement.
        port::PortDiscardInput(Port());
        if (!Send(request.data(), request.size()))
            continue;
        std::optional<Packet> ack = ReadPacket();
        if (!ack || !IsAcknowledgement(*ack)) {
            StoreError(kErrNoResponse);
            return false;
        }
        std::optional<Packet> reply = ReadPacket();
        if (!reply)
            continue;
        if (command == kRead) {
            if (std::optional<DataReply> data = DecodeDataReply(*reply)) {
                data_ = std::move(*data);
                return true;
            }
        } else if (command == kStatus ? IsStatusReply(*reply) : IsConnectReply(*reply)) {
            return true;
        }
    }
    // A send error stays stored, as it is more exact than the general data error.
    if (ErrorId() != kErrSend)
        StoreError(kErrCommsData);
    return false;
}

int32_t QN3Comm::PrepareLink() {
    if (LinkReady())
        return 1;
    if (!Port() && !OpenPort())
        return 0;
    counter_ = 0;
    if (!Request(kConnect, 0, 0))
        return 0;
    SetLinkReady(true);
    return 1;
}

// Clearing the ready flag makes the next PrepareLink connect again. The pause precedes the discard
// so that input arriving meanwhile is dropped too.
int32_t QN3Comm::EndOperation() {
    if (LinkReady()) {
        SetLinkReady(false);
        port::PortPause(1000);
        port::PortDiscardInput(Port());
        port::PortFlushTx(Port());
    }
    return 1;
}

// Entries reach the caller, who then owns them, only when the whole listing was read; a failed
// block frees them and leaves *list null.
int32_t QN3Comm::GetDirectory(DeviceFileEntry** list) {
    *list = nullptr;
    counter_ = 0;
    if (!PrepareLink())
        return 0;
    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    // data_ still holds the previous read's flag; a false one would end the loop before its first
    // request.
    data_.more = true;
    for (uint32_t blocks = 0; data_.more; ++blocks) {
        if (blocks >= kMaxBlocks || !Request(kRead, 255, 0)) {
            FreeDeviceFileList(head);
            return 0;
        }
        if (data_.data.empty())
            break;
        for (const DirectoryRecord& record : DecodeDirectory(data_.data)) {
            // A size the 32-bit entry cannot hold is the largest it can.
            const uint64_t bytes = uint64_t{record.sizeKb} * 1024;
            auto* entry = new DeviceFileEntry();
            SetEntryText(entry->name, record.name.c_str());
            entry->size = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
            // The read request has one byte for the file number, so the low byte is kept: 0x0102
            // gives 2.
            entry->tag = static_cast<int32_t>(record.number & 0xFF);
            *tail = entry;
            // Appending at the tail keeps the receiver's order, which DeleteFile counts positions
            // by.
            tail = &entry->next;
        }
        ++counter_;
    }
    *list = head;
    return 1;
}

int32_t QN3Comm::ReceiveFile(DeviceFileEntry* entry, IProgress* progress) {
    ReportStatus(entry->name, static_cast<int32_t>(entry->size));
    if (!PrepareLink())
        return 0;
    // Opened after the link is up: "wb" empties an existing file, which a failed connection thus
    // leaves untouched.
    FilePtr file(std::fopen(entry->localPath, "wb"), &std::fclose);
    if (!file) {
        StoreError(kErrFile);
        return 0;
    }
    counter_ = 0;
    uint32_t total = 0;
    data_.more = true;
    for (uint32_t blocks = 0; data_.more; ++blocks) {
        port::PumpMessages();
        if (blocks >= kMaxBlocks || !Request(kRead, 32, static_cast<uint8_t>(entry->tag)))
            return 0;
        if (!data_.data.empty() &&
            std::fwrite(data_.data.data(), 1, data_.data.size(), file.get()) != data_.data.size()) {
            StoreError(kErrFile);
            return 0;
        }
        total += static_cast<uint32_t>(data_.data.size());
        if (progress)
            progress->OnProgress(total);
        // The product needs 64 bits: 50,000,000 of 100,000,000 bytes gives 5,000,000,000 /
        // 100,000,000 = 50. A listed size of 0 reports 100 instead of dividing by zero.
        ReportProgress(entry->size ? static_cast<int32_t>(uint64_t{total} * 100 / entry->size) : 100);
        ++counter_;
    }
    // Buffered bytes may fail to reach the disk only now; the close in FilePtr's deleter could not
    // report that.
    if (std::fflush(file.get()) != 0) {
        StoreError(kErrFile);
        return 0;
    }
    return 1;
}

// Deletes by place in a fresh listing, counted from 0, not by the entry's tag. The name must match
// exactly, and the first match wins.
int32_t QN3Comm::DeleteFile(const char* name) {
    DeviceFileEntry* list = nullptr;
    if (!GetDirectory(&list))
        return 0;
    int position = -1, at = 0;
    for (const DeviceFileEntry* e = list; e && position < 0; e = e->next, ++at)
        if (std::string(e->name) == name)
            position = at;
    FreeDeviceFileList(list);
    if (position < 0 || position > 255) {
        StoreError((std::string("The receiver holds no file ") + name + ": refresh the list.").c_str());
        return 0;
    }
    return DeleteIndex(static_cast<uint8_t>(position));
}

// Sent once, without Request's retries, and finished by the acknowledgement alone.
int32_t QN3Comm::DeleteIndex(uint8_t position) {
    if (!PrepareLink())
        return 0;
    port::PortDiscardInput(Port());
    const auto packet = BuildDelete(position);
    if (!Send(packet.data(), packet.size()))
        return 0;
    std::optional<Packet> ack = ReadPacket();
    if (ack && IsAcknowledgement(*ack))
        return 1;
    StoreError(kErrNoResponse);
    return 0;
}

// Tells only whether a well-formed status reply came; its contents are not kept.
int32_t QN3Comm::QueryStatus() {
    if (!PrepareLink())
        return 0;
    counter_ = 0;
    return Request(kStatus, 0, 0) ? 1 : 0;
}

}  // namespace nerabell::qn3

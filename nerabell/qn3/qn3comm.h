#pragma once
// The protocol object of receivers whose memory holds .QN3 files, reached
// through framed binary packets with an XOR check: connect, read (the
// directory or a file in numbered blocks), status and delete. No model of
// the device pane uses it.
//
// A listing entry keeps the receiver's file number in its tag, never in its
// attribute byte: the device pane hides entries whose attributes carry the
// volume-label bit, which a file number may have.

#include <cstdint>
#include <optional>
#include <vector>

#include "nerabell/objects/commbase.h"
#include "nerabell/qn3/qn3packet.h"

namespace nerabell::qn3 {

inline constexpr int32_t kErrFile = 3005;
inline constexpr int32_t kErrSend = 3051;

class QN3Comm : public CommBase {
public:
    explicit QN3Comm(const SerialSettings* settings, int32_t replyTimeoutMs = kReplyTimeoutMs);

    // EndSession.
    int32_t EndOperation() override;
    // BeginSession: connects once.
    int32_t PrepareLink() override;
    int32_t SendFiles(const LocalFileRecord* list) override;
    int32_t SendFile(const char* path) override;
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return ReceiveFile(entry, nullptr); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    int32_t GetDirectory(DeviceFileEntry** list) override;
    int32_t DeleteFile(const char* name);
    int32_t DeleteIndex(uint8_t position);
    int32_t QueryStatus();

    static constexpr int32_t kReplyTimeoutMs = 3000;

private:
    // Sends a request and reads its acknowledgement and reply (three tries
    // for a bad reply; a missing acknowledgement ends at once).
    bool Request(uint8_t command, uint8_t first, uint8_t second);
    // One reply packet; nullopt on a time-out or a refused frame.
    std::optional<Packet> ReadPacket();
    bool Send(const uint8_t* bytes, size_t size);

    int32_t replyTimeoutMs_;
    uint16_t counter_ = 0;
    DataReply data_;
};

}  // namespace nerabell::qn3

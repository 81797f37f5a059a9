#pragma once
// What a transfer tells the window that shows its progress, and how that
// window tells the transfer to stop.

#include <cstdint>
#include <string>

namespace zmodem {

// Progress states.
enum ZmodemState : int32_t {
    kStateNegotiating = 0,
    kStateSending = 1,
    kStateReceiving = 2,
    kStateFileBegins = 3,
    kStateFileCompleted = 4,
    kStateFileSkipped = 5,
    kStateFinishing = 6,
    kStateFinished = 7,
    kStateFailed = 8,
    kStateCancelled = 9,
};

// Notification codes.
enum ZmodemCode : int {
    kCodeCreated = 0,
    kCodeFileBegins = 1,
    kCodeProgress = 2,
    kCodeFileEnded = 3,
    kCodeAttention = 4,  // skipped, failed or cancelled
    kCodeFreed = 5,
};

// Change flags.
inline constexpr uint32_t kChangedPosition = 0x01;
inline constexpr uint32_t kChangedLength = 0x02;
inline constexpr uint32_t kChangedFileType = 0x04;
inline constexpr uint32_t kChangedName = 0x10;
inline constexpr uint32_t kChangedPercent = 0x20;

struct ZmodemStatus {
    uint32_t direction = 0;  // 1 sending, 0 receiving
    uint32_t inFile = 0;
    int32_t state = -1;
    int32_t position = 0;
    int32_t length = 0;
    int32_t fileType = 0;
    int32_t percent = -1;
    std::string name;  // at most 128 characters
    int64_t fileStartTime = 0;  // seconds since 1970
    uint32_t changes = 0xFFFF;
};

// The progress window's side.
class ZmodemObserver {
public:
    virtual ~ZmodemObserver() = default;
    virtual void Notify(int code, const ZmodemStatus& status) = 0;
    // True once the user has cancelled. Called at every transfer of bytes,
    // so it should be cheap.
    virtual bool CancelRequested() = 0;
};

}  // namespace zmodem

#pragma once
// What the transfer progress dialog shows, apart from its window: the files
// received or still to send, the file in transfer, byte counts, rates, the
// gauge and the outcome. The dialog hands it the engine's notifications and
// shows what it says.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indep/zmodem/status.h"

// One file of the progress list.
struct TInfoFileTransfer {
    std::string name;  // the name or the path
    int64_t size = 0;  // -1 for a file announced without a length
};

// The size of the file at path; nullopt when it cannot be opened for reading.
std::optional<int64_t> TransferFileSize(const std::string& path);

// The text of a progress state for notification code 2 or 4 (an assertion
// failure for a state that code never carries).
uint32_t TransferStateTextId(int code, int state);

class TTransferFigures {
public:
    enum class Direction { Receive, Send };
    explicit TTransferFigures(Direction direction) : direction_(direction) {}

    // The files to send, in order.
    void Queue(TInfoFileTransfer entry) { files_.push_back(std::move(entry)); }

    // Times are seconds since 1970.
    void TransferBegins(double now) { transferStart_ = now; }
    void FileBegins(const zmodem::ZmodemStatus& status);
    // A state report: the bytes moved since the last one are counted.
    void Progress(const zmodem::ZmodemStatus& status);
    void FileCompleted();
    void FileEnded(int state);

    // Received files, or the files still to send.
    const std::vector<TInfoFileTransfer>& Files() const { return files_; }
    // The file in transfer; null when there is none or it is not queued.
    const TInfoFileTransfer* Current() const { return current_ ? &*current_ : nullptr; }
    int64_t ListedTotal() const;
    int64_t FileBytes() const { return fileBytes_; }
    int64_t TotalBytes() const { return totalBytes_; }
    // "%.1f" bytes per second; nullopt until some time has passed.
    std::optional<std::string> FileRate(double now) const;
    std::optional<std::string> AverageRate(double now) const;
    // 0 to 100; 0 for a file whose length is 0 or unknown.
    int GaugePercent() const;
    // The size shown for the file in transfer.
    std::string CurrentSizeText() const;

    void RequestCancel() { cancelRequested_ = true; }
    bool CancelRequested() const { return cancelRequested_; }
    bool FailureSeen() const { return failureSeen_; }
    // What the outcome box says.
    uint32_t OutcomeTextId() const;

private:
    Direction direction_;
    std::vector<TInfoFileTransfer> files_;
    std::optional<TInfoFileTransfer> current_;
    int64_t fileBytes_ = 0;
    int64_t totalBytes_ = 0;
    double transferStart_ = 0;
    double fileStart_ = 0;
    bool cancelRequested_ = false;
    bool failureSeen_ = false;
};

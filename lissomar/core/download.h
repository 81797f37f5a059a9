#pragma once
// The file download engine: copies one file from the receiver's card to a
// file on the PC on a worker thread of its own, over the link the dialog
// holds, while the window polls DownloadState.
//
// The file is written under a temporary name beside its destination and
// renamed only when every byte has come, so no ending but success leaves a
// file under the final name (an older file there stays untouched). Message
// texts for the user travel in the state for the window thread to show.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "lissomar/core/receiverlink.h"

namespace lissomar {

enum DownloadPhase : int32_t { kStarting = 0, kTransferring = 1, kCancelling = 2, kCancelled = 3, kFinished = 4 };
enum DownloadError : int32_t {
    kNoError = 0,
    kNoHeader = 1,
    kEmptyFile = 2,
    kNoLocalFile = 3,
    kWriteFailed = 4,
    kTimedOut = 5,
    kOutOfOrder = 6,  // a block lost, repeated or beyond the file's size
    kBadName = 7,     // a receiver file name that cannot be used
};

struct DownloadState {
    int32_t state = kStarting;
    int32_t error = kNoError;
    int32_t percent = 0;
    bool cancelRequested = false;
    std::u16string status;
    // A message box the window shows once the download ends (UTF-8; empty: none).
    std::string message;
    uint64_t written = 0;
    bool Ended() const { return state == kCancelled || state == kFinished; }
};

class DownloadEngine {
public:
    DownloadEngine() = default;
    ~DownloadEngine();  // joins the worker
    DownloadEngine(const DownloadEngine&) = delete;
    DownloadEngine& operator=(const DownloadEngine&) = delete;

    // StartDownloadBluetooth / StartDownloadSerial: resets the state and
    // starts the worker on `link` (which must outlive it), writing
    // `folder`/`receiverName`. A previous worker is joined first.
    void Start(ReceiverLink& link, std::string folder, std::string receiverName);
    DownloadState Snapshot() const;
    // The progress window's cancel: seen at the next block or while a read waits.
    void RequestCancel();
    // Waits until `done` holds for the state, or until the session's cancel,
    // its idle work (the window's events, run between slices) or `deadline`
    // ends the wait; the state as it then stands.
    DownloadState WaitUntil(const std::function<bool(const DownloadState&)>& done, transport::WaitContext& waits,
                            const transport::Deadline& deadline) const;
    void Join();

    // One download on the calling thread (what the worker runs); true on success.
    bool Run(ReceiverLink& link, const std::string& folder, const std::string& receiverName);

private:
    // Changes the state under the lock; waiters are woken unless `quiet`.
    template <class F>
    void Update(F&& change, bool quiet = false);
    bool CancelRequested() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    DownloadState state_;
    std::thread worker_;
    transport::WaitContext* waits_ = nullptr;  // of the running download, for its cancel
};

}  // namespace lissomar

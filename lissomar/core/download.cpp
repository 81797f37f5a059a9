/*
 * Copies one file from a receiver to a local folder on a worker thread while other threads watch
 * or cancel it. Start resets the shared state and launches Run, which asks for the file's header,
 * requests the transfer and writes the numbered blocks until the announced size is reached. The
 * state and the pointer to the link's waits are guarded by mutex_; Update changes the state and
 * wakes WaitUntil. The endings go through finish or cancelled, which leave the final state for
 * Snapshot.
 */
#include "lissomar/core/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "classlib/base/bytefield.h"
#include "lissomar/core/filecommands.h"
#include "lissomar/core/strings.h"
#include "platform/os/stagedfile.h"

namespace lissomar {

namespace {

constexpr Millis kSettle{1000};
constexpr Millis kCommandAnswer{500};
constexpr Millis kHeaderWait{2000};
constexpr Millis kBlockGap{5000};
constexpr size_t kBlockFields = 8;  // index and byte count before the data

// Puts the values in place of %d and %u in order; a placeholder left without a value stays as
// written. The values are long long, so an unsigned index of 4294967295 prints as that and not as
// -1.
std::string Format(uint32_t id, std::initializer_list<long long> values) {
    std::string pattern = Text(id), out;
    auto v = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 'u') &&
            v != values.end()) {
            out += std::to_string(*v++);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Only the first "%s" is replaced, and the inserted value is not scanned again, so a "%" in a file
// name stays as it is. A text without "%s" comes back unchanged.
std::string FormatText(uint32_t id, const std::string& value) {
    std::string pattern = Text(id);
    const size_t at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.replace(at, 2, value);
}

// The local file being written: a staged file and its descriptor.
class LocalFile {
public:
    explicit LocalFile(const std::string& path) : staged_(path) {}
    bool Ready() const { return staged_.Ready(); }
    // Writes all n bytes; false with errno kept and *wrote set otherwise.
    bool Write(const uint8_t* data, size_t n, size_t* wrote) {
        *wrote = 0;
        // write may take only part of the data, so the loop goes on from *wrote; an interrupted
        // call is simply repeated.
        while (*wrote < n) {
            ssize_t w = ::write(staged_.Descriptor(), data + *wrote, n - *wrote);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            *wrote += static_cast<size_t>(w);
        }
        return true;
    }
    bool Commit() { return staged_.Commit(); }

private:
    os::StagedFile staged_;
};

}  // namespace

// Waits for a running download to end but does not cancel it; the thread uses this object's
// members until then.
DownloadEngine::~DownloadEngine() { Join(); }

void DownloadEngine::Join() {
    if (worker_.joinable())
        worker_.join();
}

// Applies the change under the lock and notifies after releasing it, so a woken waiter does not at
// once block on the mutex. A quiet change is still stored and shows in the next Snapshot.
template <class F>
void DownloadEngine::Update(F&& change, bool quiet) {
    {
        std::lock_guard lock(mutex_);
        change(state_);
    }
    if (!quiet)
        changed_.notify_all();
}

void DownloadEngine::Start(ReceiverLink& link, std::string folder, std::string receiverName) {
    // An earlier worker must be joined first: assigning to a std::thread that is still joinable
    // terminates the program. Start therefore blocks until the previous download has ended.
    Join();
    Update([](DownloadState& s) {
        s = DownloadState{};
        s.status = Text16(kTextInitiating);
    });
    // The folder and name are moved into the thread, but link is held by reference and must
    // outlive the run.
    worker_ = std::thread([this, &link, folder = std::move(folder), name = std::move(receiverName)] {
        Run(link, folder, name);
    });
}

DownloadState DownloadEngine::Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// The flag is set even when no run has attached its waits yet; Run looks at it on attaching and
// passes the cancel on.
void DownloadEngine::RequestCancel() {
    std::lock_guard lock(mutex_);
    state_.cancelRequested = true;
    if (waits_)
        waits_->Cancel();
}

bool DownloadEngine::CancelRequested() const {
    std::lock_guard lock(mutex_);
    return state_.cancelRequested;
}

// Returns the current state whether or not done was met, so the caller has to test the result.
// done runs with mutex_ held and should not call back into the engine.
DownloadState DownloadEngine::WaitUntil(const std::function<bool(const DownloadState&)>& done,
                                        transport::WaitContext& waits, const transport::Deadline& deadline) const {
    os::Clock& clock = waits.Clock();
    auto reached = [&](std::chrono::milliseconds real) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, real, [&] { return done(state_); });
    };
    while (!reached(std::chrono::milliseconds(0)) && !waits.Cancelled() && !deadline.Passed(clock)) {
        if (clock.AwaitFor(deadline.Left(clock, transport::kSlice), reached) || waits.Idle() < 0)
            break;
    }
    return Snapshot();
}

bool DownloadEngine::Run(ReceiverLink& link, const std::string& folder, const std::string& receiverName) {
    {
        std::lock_guard lock(mutex_);
        waits_ = &link.Waits();
        if (state_.cancelRequested)
            waits_->Cancel();
    }
    // Runs on every return from Run: it leaves the link's waits usable again and stops
    // RequestCancel from reaching them later.
    struct Detach {
        DownloadEngine* engine;
        ~Detach() {
            std::lock_guard lock(engine->mutex_);
            if (engine->waits_)
                engine->waits_->ClearCancel();
            engine->waits_ = nullptr;
        }
    } detach{this};

    auto finish = [&](int32_t error, uint32_t statusId, std::string message) {
        Update([&](DownloadState& s) {
            s.state = kFinished;
            s.error = error;
            s.status = Text16(statusId);
            s.message = std::move(message);
            if (error == kNoError)
                s.percent = 100;
        });
        return error == kNoError;
    };
    // Commands after a stop or an ending go out even when a cancel stopped the waits.
    auto send = [&](const char* command) {
        link.Waits().ClearCancel();
        link.SendCommand(command);
    };
    auto cancelled = [&]() {
        Update([](DownloadState& s) {
            s.state = kCancelling;
            s.status = Text16(kTextCancelling);
        });
        send("unlogall\r\n");
        send("currentfile\r\n");
        link.Pause(kSettle);
        link.Drain();
        Update([](DownloadState& s) { s.state = kCancelled; });
        return false;
    };

    // The name becomes part of both a receiver command and a local path, so it is checked before
    // either is built.
    if (!IsSafeReceiverFileName(receiverName))
        return finish(kBadName, kTextFailedToReadLog, FormatText(kTextBadFileName, receiverName));

    link.Pause(kSettle);
    link.Drain();
    link.SendCommand("logfile close\r\n");
    link.SendCommand("currentfile " + receiverName + "\r\n");
    Oem4Log log;
    link.ReadLog(&log, kCommandAnswer);  // the command's answer, if any
    link.SendCommand("log filehdrb\r\n");
    const bool header = link.ReadLog(&log, kHeaderWait);
    // Comes before the header test because a cancelled wait also yields no header and would
    // otherwise be reported as kNoHeader.
    if (CancelRequested())
        return cancelled();
    // The size is a four-byte field at offset 12, so 16 bytes are the least that can be read.
    if (!header || log.Id() != kFileHeaderId || log.MessageLength() < 16) {
        send("currentfile\r\n");
        return finish(kNoHeader, kTextFailedToReadLog, "");
    }
    const uint32_t size = bytefield::GetLE<uint32_t>(log.Message() + 12);
    // Also keeps zero out of the percentage division below.
    if (size == 0) {
        send("currentfile\r\n");
        return finish(kEmptyFile, kTextTriedEmpty, Text(kTextFileEmpty));
    }

    LocalFile file(folder + "/" + receiverName);
    if (!file.Ready()) {
        send("currentfile\r\n");
        return finish(kNoLocalFile, kTextCantOpenDestination, "");
    }
    link.SendCommand("log filetransferb\r\n");
    // The gap is counted from the request, so the first block is held to the same five seconds as
    // the later ones.
    auto lastBlock = link.Waits().Clock().Monotonic();
    Update([&](DownloadState& s) {
        s.state = kTransferring;
        s.status = Widen8(FormatText(kTextDownloading, receiverName));
    });

    // 64 bits keep written + n and written * 100 from wrapping for any 32-bit file size.
    uint64_t written = 0;
    uint32_t expected = 0;
    int32_t shownPercent = 0;
    auto stopWith = [&](int32_t error, uint32_t statusId, std::string message) {
        send("unlogall\r\n");
        send("currentfile\r\n");
        return finish(error, statusId, std::move(message));
    };
    for (;;) {
        const bool got = link.ReadLog(&log, link.BlockTimeout());
        if (CancelRequested())
            return cancelled();
        // Other logs are passed over and do not renew lastBlock, so they cannot keep a stalled
        // transfer alive.
        if (got && log.Id() == kTransferBlockId) {
            lastBlock = link.Waits().Clock().Monotonic();
            const size_t messageLength = log.MessageLength();
            const uint32_t index = messageLength >= kBlockFields ? bytefield::GetLE<uint32_t>(log.Message()) : ~0u;
            const uint32_t n = messageLength >= kBlockFields ? bytefield::GetLE<uint32_t>(log.Message() + 4) : 0;
            // Blocks must come in sequence from 0, hold data, fit their message and not pass the
            // announced size. Under 8 bytes the subtraction wraps, but such a message has n == 0
            // and is refused anyway.
            if (index != expected || n > messageLength - kBlockFields || written + n > size || n == 0)
                return stopWith(kOutOfOrder, kTextBlockOutOfOrder,
                                Format(kTextBlockOutOfOrderBox, {static_cast<long long>(index), expected}));
            size_t wrote = 0;
            if (!file.Write(log.Message() + kBlockFields, n, &wrote)) {
                const int code = errno;
                return stopWith(kWriteFailed, kTextFinishedError,
                                Format(kTextWriteErrorBox, {code, static_cast<long long>(wrote), n}) + " (" +
                                    std::strerror(code) + ")");
            }
            written += n;
            ++expected;
            // Waiters wake when the percentage moves, not at every block.
            const auto percent = static_cast<int32_t>(written * 100 / size);
            Update(
                [&](DownloadState& s) {
                    s.written = written;
                    s.percent = percent;
                },
                percent == shownPercent);
            shownPercent = percent;
            if (written == size)
                break;
            continue;
        }
        // A link that has gone sends nothing more: no use waiting out the gap.
        if (link.Gone() || link.Waits().Clock().Monotonic() - lastBlock > kBlockGap)
            return stopWith(kTimedOut, kTextTimeoutStatus, Text(kTextTimeoutBox));
    }

    // Reached only with all bytes written, and success is reported only after the commit. The
    // percentage may already read 100 here, so a watcher must go by the state.
    if (!file.Commit()) {
        // errno is copied before send, whose calls may change it.
        const int code = errno;
        send("currentfile\r\n");
        return finish(kWriteFailed, kTextFinishedError,
                      Format(kTextWriteErrorBox, {code, static_cast<long long>(written), size}) + " (" +
                          std::strerror(code) + ")");
    }
    send("currentfile\r\n");
    return finish(kNoError, kTextFinishedSuccess, "");
}

}  // namespace lissomar

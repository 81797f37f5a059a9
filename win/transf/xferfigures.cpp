/*
 * Keeps the running state behind the transfer progress display and works out its figures when
 * asked. FileBegins sets the current file and clears its byte count, Progress adds growth to both
 * the file's count and the total, and FileCompleted or FileEnded closes the file, so the calls
 * must come in that order. files_ grows in a receive as files complete and shrinks in a send as
 * they leave the queue.
 */
#include "win/transf/xferfigures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "indep/except/vxbase.h"
#include "win/transf/xfertexts.h"

namespace {

const char* const kSource = "win/transf/dlgcbase";
constexpr double kShortestSpan = 1e-7;

// A span that is zero, nearly zero or negative gives nullopt, which keeps the division from
// yielding infinity or a negative rate.
std::optional<std::string> Rate(int64_t bytes, double seconds) {
    if (seconds <= kShortestSpan)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / seconds);
    return std::string(text);
}

}  // namespace

std::optional<int64_t> TransferFileSize(const std::string& path) {
    // Opening at the end makes the first tellg the file's length, without reading it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    auto end = in.tellg();
    if (end < 0)
        return std::nullopt;
    return static_cast<int64_t>(end);
}

uint32_t TransferStateTextId(int code, int state) {
    using namespace zmodem;
    if (code == kCodeProgress) {
        switch (state) {
        case kStateNegotiating: return kTextNegotiating;
        case kStateSending: return kTextSending;
        case kStateReceiving: return kTextReceiving;
        case kStateFinishing: return kTextFinishing;
        case kStateFinished: return kTextFinished;
        default: break;
        }
    } else if (code == kCodeAttention) {
        switch (state) {
        case kStateFileSkipped: return kTextSkipping;
        case kStateFailed: return kTextFailed;
        case kStateCancelled: return kTextCancelled;
        default: break;
        }
    }
    // Reached for a code other than these two or a state the code does not carry; the throw takes
    // the place of a return value.
    vThrowAssert(kSource, __LINE__);
}

void TTransferFigures::FileBegins(const zmodem::ZmodemStatus& status) {
    fileStart_ = static_cast<double>(status.fileStartTime);
    fileBytes_ = 0;
    current_.reset();
    if (direction_ == Direction::Receive) {
        current_ = TInfoFileTransfer{status.name, status.length};
        return;
    }
    // The entry is copied, so current_ stays valid when files_ changes. Of equal names the first
    // is taken, and FileCompleted erases by the same search.
    auto queued = std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.name == status.name; });
    if (queued != files_.end())
        current_ = *queued;
}

void TTransferFigures::Progress(const zmodem::ZmodemStatus& status) {
    if (!status.inFile || !current_)
        return;
    // Measured against the highest position so far, and widened to 64 bits before the subtraction.
    int64_t growth = int64_t{status.position} - fileBytes_;
    if (growth < 0)
        return;
    fileBytes_ += growth;
    totalBytes_ += growth;
}

void TTransferFigures::FileCompleted() {
    if (current_) {
        if (direction_ == Direction::Receive) {
            files_.push_back(*current_);
        } else {
            auto queued = std::find_if(files_.begin(), files_.end(),
                                       [&](const auto& f) { return f.name == current_->name; });
            if (queued != files_.end())
                files_.erase(queued);
        }
    }
    current_.reset();
}

// Takes the unfinished file's bytes back out of the total. fileBytes_ keeps its value until the
// next FileBegins, so call this at most once for a file. In a send the queue entry stays listed.
void TTransferFigures::FileEnded(int state) {
    if (state == zmodem::kStateFailed)
        failureSeen_ = true;
    if (direction_ == Direction::Receive)
        current_.reset();
    totalBytes_ -= fileBytes_;
}

int64_t TTransferFigures::ListedTotal() const {
    int64_t total = 0;
    // An unknown size of -1 counts as 0; added as it stands it would lower the total by one.
    for (const auto& f : files_)
        total += std::max<int64_t>(f.size, 0);
    return total;
}

std::optional<std::string> TTransferFigures::FileRate(double now) const { return Rate(fileBytes_, now - fileStart_); }

std::optional<std::string> TTransferFigures::AverageRate(double now) const {
    return Rate(totalBytes_, now - transferStart_);
}

int TTransferFigures::GaugePercent() const {
    // A file of length 0, or of a length never announced, has no share to show.
    if (!current_ || current_->size <= 0)
        return 0;
    // Multiplying first matters in integer division: 200 of 500 gives 20000 / 500 = 40, while 200
    // / 500 would be 0.
    return static_cast<int>(std::clamp<int64_t>(fileBytes_ * 100 / current_->size, 0, 100));
}

std::string TTransferFigures::CurrentSizeText() const {
    if (!current_)
        return "0";
    if (current_->size < 0)
        return "unknown";
    return std::to_string(current_->size);
}

uint32_t TTransferFigures::OutcomeTextId() const {
    if (failureSeen_)
        return kTextTransferFailed;
    return cancelRequested_ ? kTextTransferAbortedBox : kTextTransferCompleted;
}

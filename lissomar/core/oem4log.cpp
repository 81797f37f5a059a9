/*
 * Finds one sound binary log in a byte stream that may hold noise or damage. BufferedReader takes
 * large pieces from the link and hands them out in small portions; ReadOem4Log hunts for the sync,
 * grows the candidate until the framer can judge it, and gives a refused one back to the reader to
 * be searched again. Bytes left over stay in the reader for the next call, so a link must keep the
 * same reader throughout.
 */
#include "lissomar/core/oem4log.h"

#include <algorithm>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"

namespace lissomar {

namespace {
constexpr size_t kPiece = 64 * 1024;
}

// Id, like the other accessors, reads at fixed places without a length check: use them after
// ReadOem4Log has returned true.
uint16_t Oem4Log::Id() const { return bytefield::GetLE<uint16_t>(bytes.data() + 4); }

size_t Oem4Log::MessageLength() const { return oemframe::Oem4BodyLength(bytes.data()); }

transport::Io BufferedReader::Read(void* out, size_t max, size_t* got, const transport::Deadline& deadline) {
    *got = 0;
    // Returned bytes are older than the rest of the piece, so they go first, and without a look at
    // the deadline.
    if (!back_.empty()) {
        *got = std::min(max, back_.size());
        std::memcpy(out, back_.data(), *got);
        back_.erase(back_.begin(), back_.begin() + static_cast<std::ptrdiff_t>(*got));
        return transport::Io::Ok;
    }
    if (Held() == 0) {
        Clear();
        if (!piece_)
            piece_ = std::make_unique<uint8_t[]>(kPiece);
        const transport::Io io = transport::Read(link_, waits_, piece_.get(), kPiece, &end_, deadline);
        if (io != transport::Io::Ok) {
            // Held() must stay 0 after a failed read, or the next call would hand out stale bytes.
            end_ = 0;
            return io;
        }
    }
    *got = std::min(max, Held());
    std::memcpy(out, piece_.get() + at_, *got);
    at_ += *got;
    return transport::Io::Ok;
}

bool ReadOem4Log(BufferedReader& reader, std::chrono::milliseconds budget, size_t limit, Oem4Log* log,
                 transport::Io* io) {
    transport::Io ignored;
    transport::Io& last = io ? *io : ignored;
    last = transport::Io::Ok;
    const transport::Deadline deadline = reader.Waits().After(budget);
    std::vector<uint8_t>& b = log->bytes;
    size_t got = 0;

    // Reads until `want` bytes are held.
    auto fill = [&](size_t want) {
        while (b.size() < want) {
            const size_t before = b.size();
            b.resize(want);
            if ((last = reader.Read(b.data() + before, want - before, &got, deadline)) != transport::Io::Ok) {
                // Cuts off the part that was grown for bytes that never came.
                b.resize(before);
                return false;
            }
            b.resize(before + got);
        }
        return true;
    };
    for (;;) {
        b.clear();
        // The sync: one byte at a time, keeping only the last three.
        uint8_t window[3] = {0, 0, 0};
        for (;;) {
            uint8_t byte;
            if ((last = reader.Read(&byte, 1, &got, deadline)) != transport::Io::Ok || got != 1)
                return false;
            // Sliding by one byte finds a sync that overlaps a false start: in AA AA 44 12 the
            // window matches at the fourth byte.
            window[0] = window[1];
            window[1] = window[2];
            window[2] = byte;
            if (window[0] == oemframe::kSync0 && window[1] == oemframe::kSync1 && window[2] == oemframe::kOem4Sync2)
                break;
        }
        b.assign(window, window + 3);
        size_t whole = 0;
        oemframe::Oem4Verdict verdict;
        while ((verdict = oemframe::CheckOem4Log(b.data(), b.size(), limit, &whole)) ==
               oemframe::Oem4Verdict::kIncomplete) {
            // Two steps: first enough bytes for the length fields, then the whole length they
            // give.
            const size_t want = b.size() < oemframe::kOem4FieldsSize ? oemframe::kOem4FieldsSize
                                                                      : oemframe::Oem4Length(b.data());
            if (!fill(want))
                return false;
        }
        if (verdict == oemframe::Oem4Verdict::kWhole)
            return true;
        // A real log may begin inside the refused bytes. Leaving out the sync keeps the same
        // candidate from being found again.
        reader.PutBack(b.data() + oemframe::kSyncSize, b.size() - oemframe::kSyncSize);
        // A peer that keeps sending damaged logs must not hold the read.
        if (deadline.Passed(reader.Waits().Clock()))
            return false;
    }
}

}  // namespace lissomar

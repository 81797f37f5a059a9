/*
 * Turns a finished download into the local file by rewriting it in place. FindDescription walks
 * the frames from the held bytes on, checking each sum, until it meets the description;
 * ConvertDownload then moves the earlier frames behind the header's space and checks the remaining
 * ones. Only after that is the directory entry looked up and the header written. The sizes are
 * chosen so that the frames after the description never have to move.
 */
#include "nerabell/pellion/plqfile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "classlib/base/bytefield.h"
#include "indep/ncmc/ncmc.h"

namespace nerabell::pellion {
namespace {

struct PlqFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A short read counts as failure, while a request for 0 bytes succeeds without touching the file.
bool ReadAll(std::FILE* f, uint8_t* to, size_t n) { return n == 0 || std::fread(to, 1, n, f) == n; }
bool WriteAll(std::FILE* f, const uint8_t* from, size_t n) { return n == 0 || std::fwrite(from, 1, n, f) == n; }

// Reads byte 1 without a length check, so the frame must hold at least its header. The size is
// compared without the sum: 167 - 2 is 165 bytes.
bool IsDescription(const Frame& f)
{
    return f[1] == kMsgFileSystem && f.size() > 4 && f[4] == kSubDescription && f.size() == kDescriptionFrameSize - 2;
}

// Whether the frames from `from` to the end are whole and their sums hold:
// a block that came back wrong cannot pass unnoticed.
bool FramesSound(std::FILE* f, long from)
{
    if (std::fseek(f, from, SEEK_SET) != 0)
        return false;
    uint8_t frame[ncmc::kMaxFrame + ncmc::kSumSize];
    for (;;) {
        const size_t got = std::fread(frame, 1, ncmc::kHeaderSize, f);
        // The file may end only between two frames; one to three bytes of a further header mean
        // that a frame was cut off.
        if (got == 0)
            return true;
        if (got != ncmc::kHeaderSize)
            return false;
        const size_t rest = frame[3] + ncmc::kSumSize;
        if (!ReadAll(f, frame + ncmc::kHeaderSize, rest) ||
            ncmc::FrameAt({frame, ncmc::kHeaderSize + rest}) == 0)
            return false;
    }
}

}  // namespace

std::optional<Description> FindDescription(std::FILE* file, const HeldBytes& held)
{
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return std::nullopt;
    // Positions count from the start of the file, and the held bytes lie before it. A first frame
    // of 20 bytes plus 2 for its sum puts the second one at -5 + 22 = 17.
    long position = -static_cast<long>(kHeldBytes);
    Frame frame;
    for (bool first = true;; first = false) {
        frame.assign(ncmc::kHeaderSize, 0);
        size_t have = 0;
        if (first) {
            std::memcpy(frame.data(), held.data(), ncmc::kHeaderSize);
            // The fifth held byte already belongs to the payload, so the first frame has one byte
            // less to read than the others.
            frame.push_back(held[4]);
            have = kHeldBytes;
        } else if (!ReadAll(file, frame.data(), ncmc::kHeaderSize)) {
            return std::nullopt;
        } else {
            have = ncmc::kHeaderSize;
        }
        if (frame[0] != ncmc::kStart || frame[2] != static_cast<uint8_t>(255 - frame[1]))
            return std::nullopt;
        const size_t n = ncmc::kHeaderSize + frame[3];
        if (have > n)
            return std::nullopt;  // a first frame shorter than the held bytes
        frame.resize(n);
        uint8_t sum[2];
        if (!ReadAll(file, frame.data() + have, n - have) || !ReadAll(file, sum, 2))
            return std::nullopt;
        if (bytefield::GetLE<uint16_t>(sum) != ncmc::FrameSum(frame.data(), n))
            return std::nullopt;
        if (IsDescription(frame))
            return Description{position, frame};
        position += static_cast<long>(n + 2);
    }
}

std::array<uint8_t, 160> BuildHeader(const Frame& description, const DirectoryEntry* entry)
{
    std::array<uint8_t, 160> h{};
    // Frame bytes 5 to 82 become header bytes 0 to 77, the directory bytes follow at 78 to 133,
    // and the rest stays zero. The description must hold at least 83 bytes, which IsDescription
    // guarantees.
    std::memcpy(h.data(), description.data() + 5, 78);
    if (entry) {
        std::memcpy(h.data() + 78, entry->raw, sizeof entry->raw);
        // Only a zero value is replaced, and only when there is a directory entry; the change must
        // come before the header is summed.
        if (bytefield::GetLE<uint16_t>(h.data() + 75) == 0)
            bytefield::PutLE<uint16_t>(h.data() + 75, 111);
    }
    return h;
}

bool ConvertDownload(const char* path, const HeldBytes& held,
                     const std::function<std::optional<DirectoryEntry>()>& lookUp, bool* badFormat)
{
    *badFormat = false;
    std::unique_ptr<std::FILE, PlqFileCloser> file(std::fopen(path, "r+b"));
    if (!file)
        return false;
    std::fseek(file.get(), 0, SEEK_END);
    // Success here means that nothing was converted: the held bytes are not examined and `lookUp`
    // is not called.
    if (std::ftell(file.get()) == 0)
        return true;
    const auto description = FindDescription(file.get(), held);
    if (!description) {
        *badFormat = true;
        return false;
    }
    // When the description comes first, b is -5 and its bytes in the file end at 162, exactly what
    // the header covers, so nothing moves. With b = 17 the held bytes go to 162 to 166 and the 17
    // earlier bytes to 167 to 183, and the later frames already start at 184.
    const long b = description->position;
    if (b > 0) {
        // The frames before the description move behind the header, over it.
        std::vector<uint8_t> before(static_cast<size_t>(b));
        // Everything is read before anything is written, since a long run of earlier frames
        // overlaps the place it moves to.
        if (std::fseek(file.get(), 0, SEEK_SET) != 0 || !ReadAll(file.get(), before.data(), before.size()))
            return false;
        if (std::fseek(file.get(), kPlqHeaderSize, SEEK_SET) != 0 ||
            !WriteAll(file.get(), held.data(), held.size()) || !WriteAll(file.get(), before.data(), before.size()))
            return false;
    }
    // Frames up to and including the description were checked while searching for it, so the check
    // resumes right behind it.
    if (!FramesSound(file.get(), b + static_cast<long>(kDescriptionFrameSize))) {
        *badFormat = true;
        return false;
    }
    const auto entry = lookUp();
    if (!entry)
        return false;
    const auto header = BuildHeader(description->frame, &*entry);
    uint8_t sum[2];
    bytefield::PutLE<uint16_t>(sum, ncmc::FrameSum(header.data(), header.size()));
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 || !WriteAll(file.get(), header.data(), header.size()) ||
        !WriteAll(file.get(), sum, 2))
        return false;
    // Flushing here lets a late write error reach the caller, because the result of the closing
    // fclose is dropped.
    return std::fflush(file.get()) == 0;
}

}  // namespace nerabell::pellion

/*
 * Holds a profile's text as one byte string and keeps a capacity figure and a change counter in
 * step with it. A load empties the buffer first, reads the file and passes the bytes to LoadText,
 * which cuts them at the first zero byte and sets the capacity anew. Edits raise the capacity
 * through Reserve, change the string and then advance the counter, which tells callers that
 * positions they kept no longer hold.
 */
#include "halvork/core/buffermanagement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/os/atomicfile.h"

namespace halvork {
namespace {

// The file's bytes up to its end, read in one go where its size holds still:
// a groups file is loaded several times for each save.
bool ReadToEnd(const std::filesystem::path& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // One byte more than the size leaves room for the read that reports the end: a 100-byte file
    // gets 101 bytes, and the second read returns 0 without growing the buffer.
    bytes.resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
    size_t have = 0;
    bool ok = true;
    for (;;) {
        // A read into no room would also return 0 and pass for the end of the file.
        if (have == bytes.size())
            bytes.resize(2 * have);
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(have);
    return ok;
}

}  // namespace

CBufferManagement::LoadResult CBufferManagement::LoadFile(const std::filesystem::path& path) {
    // Cleared before any check, so each early return leaves an empty buffer and a new generation.
    text_.clear();
    capacity_ = kInitialCapacity;
    ++generation_;
    if (path.empty())
        return LoadResult::Missing;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return ec ? LoadResult::Unreadable : LoadResult::Missing;
    if (!std::filesystem::is_regular_file(path, ec))
        return LoadResult::Unreadable;
    std::string bytes;
    if (!ReadToEnd(path, bytes))
        return LoadResult::Unreadable;
    return LoadText(std::move(bytes));
}

CBufferManagement::LoadResult CBufferManagement::LoadText(std::string bytes) {
    LoadResult result = LoadResult::Read;
    if (const size_t zero = bytes.find('\0'); zero != std::string::npos) {
        bytes.resize(zero);
        result = LoadResult::CutAtZero;
    }
    text_ = std::move(bytes);
    ++generation_;
    const int32_t length = GetLength();
    capacity_ = length <= 0x1FC00 ? kInitialCapacity : 2 * length;
    return result;
}

bool CBufferManagement::SaveFile(const std::filesystem::path& path, std::string* error) const {
    return os::SaveFileAtomically(path, text_, error);
}

std::string CBufferManagement::GetLineAt(int32_t pos) const {
    if (pos < 0 || pos >= GetLength())
        return {};
    const size_t end = text_.find('\n', static_cast<size_t>(pos));
    return text_.substr(static_cast<size_t>(pos), end == std::string::npos ? std::string::npos : end - pos);
}

int32_t CBufferManagement::Find(std::string_view what, int32_t start, int32_t end) const {
    // Cutting the view at limit makes a match that would run past end count as none.
    const size_t limit = end < 0 ? text_.size() : std::min(static_cast<size_t>(end), text_.size());
    if (start < 0 || what.empty() || static_cast<size_t>(start) > limit)
        return -1;
    const size_t at = std::string_view(text_).substr(0, limit).find(what, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

void CBufferManagement::Append(std::string_view text) {
    if (text.empty())
        return;
    Reserve(static_cast<int32_t>(text.size()));
    text_.append(text);
    ++generation_;
}

void CBufferManagement::InsertAt(std::string_view text, int32_t pos) {
    if (text.empty())
        return;
    Reserve(static_cast<int32_t>(text.size()));
    text_.insert(static_cast<size_t>(std::clamp(pos, 0, GetLength())), text);
    ++generation_;
}

// The old '\n' goes too, so text must bring its own or the next line joins it. With "a=1\nb=2\n"
// and pos 0, end is 4 and "a=1\n" is erased. Empty text changes nothing.
void CBufferManagement::ReplaceLineAt(std::string_view text, int32_t pos) {
    if (text.empty() || pos < 0 || pos > GetLength())
        return;
    const size_t newline = text_.find('\n', static_cast<size_t>(pos));
    const size_t end = newline == std::string::npos ? text_.size() : newline + 1;
    text_.erase(static_cast<size_t>(pos), end - static_cast<size_t>(pos));
    ++generation_;
    InsertAt(text, pos);
}

// Only the figure grows, not the string. With length 130000 and n 1000, 131072 - 1000 - 255 =
// 129817 is too little, so one step makes it 141312.
void CBufferManagement::Reserve(int32_t n) {
    while (capacity_ - n - 255 < GetLength())
        capacity_ += kGrowthStep;
}

}  // namespace halvork

#include "indep/zmodem/filesink.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "indep/zmodem/filename.h"

namespace zmodem {

namespace {

constexpr size_t kBufferSize = 16384;

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool CopyInto(const std::filesystem::path& from, int to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno == ENOENT;  // appending to nothing
    uint8_t buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(to, buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

}  // namespace

std::unique_ptr<ZmodemFile> ZmodemFile::Create(const std::filesystem::path& folder, const std::string& name,
                                               Mode mode) {
    std::unique_ptr<ZmodemFile> f(new ZmodemFile);
    f->folder_ = folder;
    f->name_ = name;
    f->mode_ = mode;
    std::string pattern = (folder / ("." + name + ".part-XXXXXX")).string();
    f->fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (f->fd_ < 0)
        return nullptr;
    f->temp_ = pattern;
    ::fchmod(f->fd_, 0644);  // as an ordinary new file, not mkstemp's 0600
    if (mode == Mode::Append && !CopyInto(folder / name, f->fd_))
        return nullptr;
    f->buffer_.reserve(kBufferSize);
    return f;
}

ZmodemFile::~ZmodemFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

bool ZmodemFile::Flush() {
    bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    threshold_ = kBufferSize;
    return ok;
}

bool ZmodemFile::Write(const uint8_t* data, size_t n) {
    while (n > 0) {
        if (buffer_.size() + n > threshold_ && !buffer_.empty() && !Flush())
            return false;
        size_t take = std::min(n, threshold_ - buffer_.size());
        buffer_.insert(buffer_.end(), data, data + take);
        data += take;
        n -= take;
        if (buffer_.size() >= threshold_ && !Flush())
            return false;
    }
    return true;
}

bool ZmodemFile::Commit() {
    if (!Flush())
        return false;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return false;
    if (mode_ != Mode::Unique) {
        if (::rename(temp_.c_str(), FinalPath().c_str()) != 0)
            return false;
        committed_ = true;
        return true;
    }
    for (int guard = 0; guard < 1000; ++guard) {
        if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, FinalPath().c_str(), RENAME_NOREPLACE) == 0) {
            committed_ = true;
            return true;
        }
        if (errno != EEXIST)
            return false;
        auto next = ZmodemMakeUniqueName(folder_, name_);
        if (!next)
            return false;
        name_ = *next;
    }
    return false;
}

}  // namespace zmodem

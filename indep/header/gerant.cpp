/*
 * Opens, positions and closes a file stream that starts with a fixed-size header followed by
 * records. A truncating open writes to a temporary file beside the target, header first, and Close
 * flushes it, syncs it and renames it over the target. Until then the old target stays as it was,
 * so a save counts as done only when Close returns true.
 */
#include "indep/header/gerant.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

std::ios::openmode toOpenMode(int mode) {
    std::ios::openmode m = std::ios::binary;
    if (mode & TGerantFichierGps::kIn)
        m |= std::ios::in;
    if (mode & TGerantFichierGps::kOut)
        m |= std::ios::out;
    if (mode & TGerantFichierGps::kAte)
        m |= std::ios::ate;
    if (mode & TGerantFichierGps::kApp)
        m |= std::ios::app;
    if (mode & TGerantFichierGps::kTrunc)
        m |= std::ios::trunc;
    return m;
}

// A new empty file beside target for the save; "" when none can be made.
std::string makeTempBeside(const std::string& target) {
    // Beside the target means on the same file system, which the rename in Close needs.
    std::string pattern = target + ".tmpXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    // mkstemp makes the file private; the saved file gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    // mkstemp has replaced the X characters in place, so this is now the real file name.
    return pattern;
}

}  // namespace

// Writing alone implies truncation: kOut becomes kOut with kTrunc. With kIn added nothing is
// truncated, and kApp is dropped unless keepAppend is set.
int iGerantOpenMode(int mode, bool keepAppend) {
    using T = TGerantFichierGps;
    mode |= T::kBinary;
    const bool writes = mode & T::kOut;
    const bool keeps = mode & (T::kIn | T::kAte | T::kApp);
    if (writes && !keeps)
        mode |= T::kTrunc;
    if (writes && keeps) {
        if (!keepAppend)
            mode &= ~T::kApp;
        if (!(mode & T::kIn))
            mode |= T::kAte;
    }
    return mode;
}

TGerantFichierGps::TGerantFichierGps(short expectedType, const char* path, int mode, bool keepAppend)
    : mode_(iGerantOpenMode(mode, keepAppend)), path_(path ? path : ""), expectedType_(expectedType) {
    if (mode_ & kTrunc) {
        tempPath_ = makeTempBeside(path_);
        if (!tempPath_.empty())
            open(tempPath_, toOpenMode(mode_));
        clear();
        seekp(0);
        header_ = VFileHeader(static_cast<unsigned char>(expectedType_), nullptr);
        if (is_open())
            *this << header_;
        else
            setstate(std::ios::failbit);
    } else {
        open(path_, toOpenMode(mode_));
        if (mode_ & kIn) {
            clear(is_open() ? std::ios::goodbit : std::ios::failbit);
            if (is_open())
                *this >> header_;
        }
    }
}

// Also completes a pending save, but its result is lost here; a caller who needs it calls Close
// first.
TGerantFichierGps::~TGerantFichierGps() { Close(); }

bool TGerantFichierGps::IsValid() const {
    return good() && header_.IsValid(static_cast<unsigned char>(expectedType_));
}

bool TGerantFichierGps::Seek(bool toEnd) {
    // An end-of-file or failure state left by earlier reading would make the seeks fail.
    clear();
    if (mode_ & kIn)
        toEnd ? seekg(0, std::ios::end) : seekg(VFileHeader::kSize);
    if (mode_ & kOut)
        toEnd ? seekp(0, std::ios::end) : seekp(VFileHeader::kSize);
    return good();
}

bool TGerantFichierGps::SeekFirstRecord() { return Seek(false); }

bool TGerantFichierGps::SeekEnd() { return Seek(true); }

bool TGerantFichierGps::Close() {
    // Covers a second Close after a successful save, which returns true, and a file that never
    // opened, which returns false.
    if (!is_open())
        return tempPath_.empty() && !fail();
    flush();
    // Taken before close(), so that a failed write counts as well as a failed close.
    bool ok = good();
    close();
    ok = ok && !fail();
    if (!tempPath_.empty()) {
        std::error_code ec;
        if (ok) {
            // On disk before the rename, so the target is never a torn file.
            int fd = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
            ok = fd >= 0 && ::fsync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
        }
        if (ok) {
            std::filesystem::rename(tempPath_, path_, ec);
            ok = !ec;
        }
        // A failed save leaves no temporary file behind.
        if (!ok)
            std::filesystem::remove(tempPath_, ec);
        tempPath_.clear();
    }
    return ok;
}

/*
 * A file stream for 3-D files that reports misuse and some failures as NX3DFile exceptions and
 * recognises an optional header by its tag. Open stores name and mode and leaves the work to
 * Reopen, which needs an existing file; Create skips that check and reads no header. Seek relies
 * on the stored mode.
 */
#include "classlib/graphics/3d/n3dfile.h"

#include <algorithm>
#include <cstring>

#include "classlib/graphics/3d/n3dexcept.h"

namespace {

constexpr size_t kTagOffset = 61;
constexpr char kTag[] = "VavUzod";
constexpr size_t kTagSize = 7;

}  // namespace

N3DFile::N3DFile() { InitHeader(header); }

// Delegating first sets up the header, and lets the destructor run should Open throw.
N3DFile::N3DFile(const std::filesystem::path& name, std::ios::openmode mode, uint32_t protection) : N3DFile() {
    Open(name, mode, protection);
}

N3DFile::~N3DFile() { Close(); }

void N3DFile::Open(const std::filesystem::path& name, std::ios::openmode m, uint32_t p) {
    fileName = name;
    mode = m;
    protection = p;
    Reopen();
}

void N3DFile::Reopen() {
    Close();
    // Checked after closing, so a missing file leaves the stream closed.
    if (!Exists(fileName))
        NC_THROW(NX3DFile, 19407);
    clear();
    // The stream creates files with the process's own permissions; protection is kept for callers.
    open(fileName, mode);
    // A failed open does not throw here; callers see it in the stream state.
    if (good() && (mode & std::ios::in)) {
        // InitHeader leaves a valid tag in memory; without zeroing, a short file could seem to
        // have a header.
        header.fill(0);
        read(reinterpret_cast<char*>(header.data()), kN3DHeaderSize);
        if (!IsValidHeader()) {
            // No header: drop the end-of-file state of a short read and rewind, so data is read
            // from byte 0.
            clear();
            seekg(0);
        }
    }
}

int32_t N3DFile::Create(const std::filesystem::path& name, std::ios::openmode m, uint32_t p) {
    mode = m;
    protection = p;
    fileName = name;
    Close();
    clear();
    open(fileName, mode);
    if (fail())
        NC_THROW(NX3DFile, 19404);
    return 0;
}

void N3DFile::Close() {
    if (is_open())
        close();
}

bool N3DFile::Exists(const std::filesystem::path& path) {
    // The error_code form gives false instead of throwing.
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

bool N3DFile::Read(void* buffer, size_t size, size_t count) {
    if (!buffer)
        NC_THROW(NX3DFile, 19408);
    read(static_cast<char*>(buffer), static_cast<std::streamsize>(size * count));
    // Reading exactly up to the last byte still gives true; only trying to pass it sets eof.
    return !eof();
}

void N3DFile::Write(const void* buffer, size_t size, size_t count) {
    if (!buffer)
        NC_THROW(NX3DFile, 19409);
    write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size * count));
}

void N3DFile::Seek(int32_t offset, int direction) {
    // A stream in a failed state ignores seeks, so the state is reset first.
    clear();
    if (direction < 0 || direction > 2)
        NC_THROW(NX3DFile, 19410);
    static const std::ios::seekdir origins[] = {std::ios::beg, std::ios::cur, std::ios::end};
    if (!(mode & (std::ios::in | std::ios::out)))
        NC_THROW(NX3DFile, 19410);
    if (mode & std::ios::in)
        seekg(offset, origins[direction]);
    if (mode & std::ios::out)
        seekp(offset, origins[direction]);
}

int N3DFile::SkipLine() {
    char c = 0;
    while (get(c))
        if (c == '\n')
            return 10;
    return 0;
}

bool N3DFile::IsValidHeader() const {
    return std::memcmp(header.data() + kTagOffset, kTag, kTagSize) == 0;
}

void N3DFile::InitHeader(N3DHeader& h) {
    h[60] = 0xFF;
    std::memcpy(h.data() + kTagOffset, kTag, kTagSize);
    std::fill(h.begin() + 71, h.end(), 0);
}

std::string N3DFile::GetTag() const {
    // Going through c_str cuts the tag at its first zero byte.
    return std::string(reinterpret_cast<const char*>(header.data() + kTagOffset), kTagSize).c_str();
}

/*
 * Reads, writes and tests the 128-byte header at the start of a native file. VFileHeader::Read is
 * the tolerant path, used by ReadFileHeaderAtStart and through it by IsCorvaleQFileHeader;
 * IsNativeFileOfType compares raw bytes instead. The functions taking an NCFile leave it open or
 * closed as they found it.
 */
#include "classlib/io/native/nfilehdr.h"

#include <cstring>

namespace kestrova {

namespace {

// Tags the readers take, with the number of leading letters compared.
struct Tag {
    const char* text;
    size_t compared;
};
// Only the counted letters must match, so after "TRAVEK" or "QUARR" the rest of the 7-byte tag may
// be anything.
constexpr Tag kTags[] = {{"VELMORA", 7}, {"VAVUZOD", 7}, {"TRAVEK", 6}, {"QUARR", 5}};
constexpr int kMaxType = 38;

}  // namespace

void VFileHeader::Init()
{
    std::memset(bytes, 0, sizeof bytes);
    bytes[60] = 5;
    std::memcpy(bytes + 61, "VAVUZOD", 7);
}

bool VFileHeader::Read(std::istream& in)
{
    auto read = [&](int offset, int n) {
        in.read(reinterpret_cast<char*>(bytes + offset), n);
        return in.gcount() == n && !in.eof();
    };
    if (!read(0, 60))
        return false;
    bytes[59] = 0;
    // Skips byte 60, which therefore keeps whatever value the object held before.
    in.seekg(61);
    if (!in || !read(61, 7))
        return false;
    bool known = false;
    for (const Tag& t : kTags)
        known = known || std::memcmp(bytes + 61, t.text, t.compared) == 0;
    // The type is tested before the remaining bytes are read, so a refused header leaves the
    // object partly overwritten.
    if (!known || !read(68, 1) || bytes[68] > kMaxType)
        return false;
    return read(69, 1) && read(70, 1) && read(71, 57);
}

void VFileHeader::Write(std::ostream& out) const
{
    out.write(reinterpret_cast<const char*>(bytes), kSize);
}

bool ReadFileHeaderAtStart(NCFile& file, VFileHeader* out)
{
    const bool wasOpen = file.IsOpen();
    if (!wasOpen) {
        try {
            file.Open();
        } catch (...) {
            return false;
        }
    }
    // A failure left by earlier reading would make seekg do nothing. The second clear, after the
    // read, keeps a short file from leaving the stream in a failed state.
    file.clear();
    file.seekg(0);
    VFileHeader local;
    local.Init();
    VFileHeader& h = out ? *out : local;
    const bool ok = !file.eof() && h.Read(file);
    file.clear();
    if (!wasOpen)
        file.Close();
    return ok;
}

namespace {

bool isNativeHeaderOfType(const unsigned char* b, unsigned char type)
{
    return std::memcmp(b + 61, "VELMORA", 7) == 0 && b[VFileHeader::kTypeOffset] == type;
}

}  // namespace

bool IsNativeFileOfType(std::FILE* in, unsigned char type)
{
    unsigned char b[VFileHeader::kSize];
    return std::fread(b, 1, sizeof b, in) == sizeof b && isNativeHeaderOfType(b, type);
}

bool IsNativeFileOfType(NCFile& file, unsigned char type)
{
    const bool wasOpen = file.IsOpen();
    if (wasOpen)
        file.Close();
    bool ok = false;
    const NCFileSource source = file.Source();
    if (source.InMemory()) {
        // The size is tested first, as the comparison reads up to byte 68 unchecked.
        ok = source.bytes->size() >= VFileHeader::kSize && isNativeHeaderOfType(source.bytes->data(), type);
    } else if (std::FILE* f = std::fopen(file.Name().Chars(), "rb")) {
        ok = IsNativeFileOfType(f, type);
        std::fclose(f);
    }
    if (wasOpen)
        file.Open();
    return ok;
}

bool IsCorvaleQFileHeader(NCFile& file, VFileHeader* out)
{
    VFileHeader local;
    VFileHeader& h = out ? *out : local;
    return ReadFileHeaderAtStart(file, &h) && (h.FileType() == 36 || h.FileType() == 38);
}

}  // namespace kestrova

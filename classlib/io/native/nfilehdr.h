#pragma once
// The common 128-byte header of the suite's own binary files as the
// conversion library reads it: looser than the header's writer (four maker
// tags, any separator byte, types up to 38), with one strict check that
// takes only the suite's own tag and one exact type.

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

#include "classlib/io/ncfile.h"

namespace kestrova {

class VFileHeader {
public:
    static constexpr int kSize = 128;
    static constexpr int kTypeOffset = 68;

    // All zero, separator 5, tag "VAVUZOD", type 0, revision 0.0.
    void Init();
    // From offset 0 of the stream; false for a short file, an unknown tag or
    // a type above 38. Byte 60 is never read.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;

    const char* Title() const { return reinterpret_cast<const char*>(bytes); }
    int FileType() const { return bytes[68]; }
    int RevisionMajor() const { return bytes[69]; }
    int RevisionMinor() const { return bytes[70]; }

    unsigned char bytes[kSize] = {};
};

// Reads the header of a file, opening and closing it when it is closed;
// false when it cannot be opened or read. The header goes to out when given.
bool ReadFileHeaderAtStart(NCFile& file, VFileHeader* out);
// The strict check: 128 bytes, tag exactly "VELMORA" and the type.
bool IsNativeFileOfType(std::FILE* in, unsigned char type);
// The strict check on a named file, through a stream of its own; the NCFile
// is closed meanwhile and reopened when it was open.
bool IsNativeFileOfType(NCFile& file, unsigned char type);
// Header type 36 or 38.
bool IsCorvaleQFileHeader(NCFile& file, VFileHeader* out);

}  // namespace kestrova

/*
 * Recognises the three native orbit file types by their headers and opens such a file as a stream,
 * placed where the loaders go on reading.
 */
#include "classlib/io/nativeorb/nkvorbfile.h"

#include "classlib/gnss/nmodel.h"
#include "classlib/io/native/nfilehdr.h"

namespace kestrova {

bool IsKelvaneGPSOrbitHeader(NCFile& file) { return IsNativeFileOfType(file, 7); }
bool IsKelvaneGloOrbitHeader(NCFile& file) { return IsNativeFileOfType(file, 33); }
bool IsKelvanePreciseOrbitHeader(NCFile& file) { return IsNativeFileOfType(file, 25); }

bool ReadExactly(std::FILE* f, unsigned char* out, size_t n)
{
    return std::fread(out, 1, n, f) == n;
}

NStdioFile OpenNativeOrbitFile(const NString& name, unsigned char type, unsigned char header[128])
{
    {
        // A file that cannot be opened at all is the file layer's error.
        NCBinaryFile probe(name, NCFile::ModeOf(std::ios::in));
    }
    NStdioFile f(std::fopen(name.Chars(), "rb"));
    // The type check uses this same stream, so the rewind must come before the header is read. On
    // a throw the owner closes the stream.
    if (!f || !IsNativeFileOfType(f.get(), type) || std::fseek(f.get(), 0, SEEK_SET) != 0 ||
        !ReadExactly(f.get(), header, VFileHeader::kSize))
        throw NXOrbitLoader(3);
    return f;
}

}  // namespace kestrova

#pragma once
// Test-only helpers of the family's reader tests: files written from bytes,
// and a reader's epochs and orbits as the dump tool's canonical text, so
// that two readers of the same logs are compared in one string.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/tools/rawdump/rawdump.h"

namespace readertext {

// The first n bytes (all by default) written to the file; its name.
inline std::string Write(const std::filesystem::path& p, const std::vector<unsigned char>& b,
                         size_t n = SIZE_MAX)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()),
               static_cast<std::streamsize>(std::min(n, b.size())));
    return p.string();
}

inline std::string Epochs(kestrova::NReceiver& r)
{
    std::ostringstream out;
    kestrova::NReceiverEpoch e;
    for (int mode = kestrova::kReadFirst; r.ReadEpoch(mode, e); mode = kestrova::kReadNext)
        rawdump::PrintEpoch(out, e);
    return out.str();
}

inline std::string Orbits(kestrova::NOrbitLoader& l)
{
    std::ostringstream out;
    for (int mode = kestrova::kReadFirst;; mode = kestrova::kReadNext) {
        std::unique_ptr<kestrova::NOrbit> o(l.GetOrbit(mode));
        if (!o)
            return out.str();
        rawdump::PrintOrbit(out, *o);
    }
}

// The lines of a reader's text that are not among the whole file's (the
// whole file's text ends its lines with a line feed).
inline std::string Foreign(const std::string& text, const std::string& whole)
{
    std::string foreign;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (whole.find(line + "\n") == std::string::npos)
            foreign += line + "\n";
    return foreign;
}

}  // namespace readertext

#pragma once
// Opening the suite's native orbit files: the strict header checks (tag
// "VELMORA" and one exact type) and the stdio stream the loaders read.

#include <cstdio>
#include <memory>

#include "classlib/io/ncfile.h"

namespace kestrova {

bool IsKelvaneGPSOrbitHeader(NCFile& file);      // type 7
bool IsKelvaneGloOrbitHeader(NCFile& file);      // type 33
bool IsKelvanePreciseOrbitHeader(NCFile& file);  // type 25

// A stdio stream closed with its owner.
struct NStdioCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using NStdioFile = std::unique_ptr<std::FILE, NStdioCloser>;

// Opens a native file of the type for a loader: NXFile when it cannot be
// opened at all, NXOrbitLoader 3 when its header fails the strict check. The
// stream is left just after the 128-byte header, whose bytes go to header.
NStdioFile OpenNativeOrbitFile(const NString& name, unsigned char type, unsigned char header[128]);

// Reads n bytes; false when the file ends first.
bool ReadExactly(std::FILE* f, unsigned char* out, size_t n);

}  // namespace kestrova

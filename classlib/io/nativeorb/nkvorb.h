#pragma once
// The suite's native broadcast-orbit files: the GPS orbit file (header type
// 7: optional GPS-UTC and ionosphere blocks, then 190-byte records) and the
// GLONASS orbit file (type 33: GPS-UTC and GLONASS time blocks, then 304-byte
// records). Both are read with stdio, not through the log scanner.

#include "classlib/gnss/nmodel.h"
#include "classlib/io/nativeorb/nkvorbfile.h"

namespace kestrova {

class NKelvaneGPSOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kRecordSize = 190;
    static constexpr int kUtcBlockSize = 56;
    static constexpr int kIonoBlockSize = 72;

    explicit NKelvaneGPSOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGPSOrbit(mode); }
    NGPSOrbit* GetGPSOrbit(int mode) override;

    // Revision 2.1 on: GPS-UTC and ionosphere blocks before the records.
    bool HasModelBlocks() const { return hasModelBlocks_; }
    // One record into an orbit; false when it is refused. A week below 1024
    // is resolved against referenceWeek (below 0: none).
    static bool ConvertRecord(const unsigned char* record, int referenceWeek, NGPSOrbit& orbit);

private:
    NStdioFile file_;
    bool hasModelBlocks_ = false;
    int lastWeek_ = -1;
};

class NKelvaneGLOOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kRecordSize = 304;
    static constexpr int kFirstRecord = 224;

    explicit NKelvaneGLOOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override { return GetGLOOrbit(mode); }
    NGLOOrbit* GetGLOOrbit(int mode) override;

    // One record into an orbit; false for a slot outside 1-24, an invalid
    // time or a value that is no finite number.
    static bool ConvertRecord(const unsigned char* record, NGLOOrbit& orbit);

private:
    NStdioFile file_;
};

}  // namespace kestrova

#pragma once
// The suite's native precise-orbit file (header type 25): blocks of one
// epoch each, a 24-byte block header and 33-byte records, every record a
// satellite's position at that instant.

#include "classlib/gnss/nmodel.h"
#include "classlib/gnss/npreciseorbit.h"
#include "classlib/io/nativeorb/nkvorbfile.h"

namespace kestrova {

class NKelvanePreciseOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kBlockHeaderSize = 24;
    static constexpr int kRecordSize = 33;
    static constexpr double kMissingPosition = 1e9;

    // NXFile when the file cannot be opened, NXOrbitLoader 3 when it is not
    // a native precise-orbit file.
    explicit NKelvanePreciseOrbitLoader(const NString& name);

    // Mode 1 the first record of the file, 2 the next one across blocks.
    NOrbit* GetOrbit(int mode) override;

    // A record of the block's epoch into an orbit; false when it is refused
    // (satellite outside 1-85, missing or non-finite position).
    static bool ConvertRecord(const unsigned char* record, const NGPSTime& epoch,
                              NPreciseOrbit& orbit);

private:
    NStdioFile file_;
    NGPSTime epoch_;
    int left_ = 0;
    long blockEnd_ = 0;
};

}  // namespace kestrova

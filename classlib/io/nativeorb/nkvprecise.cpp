#include "classlib/io/nativeorb/nkvprecise.h"

#include <cmath>

#include "classlib/base/bytefield.h"
#include "classlib/io/nalloc.h"

namespace kestrova {

using bytefield::GetLE;

NKelvanePreciseOrbitLoader::NKelvanePreciseOrbitLoader(const NString& name)
{
    unsigned char header[128];
    file_ = OpenNativeOrbitFile(name, 25, header);
    blockEnd_ = 128;
}

NOrbit* NKelvanePreciseOrbitLoader::GetOrbit(int mode)
{
    std::FILE* f = file_.get();
    if (mode == kReadFirst) {
        left_ = 0;
        blockEnd_ = 128;
    }
    for (;;) {
        if (left_ == 0) {
            // The next block starts where the count says this one ends, so
            // a count that is no multiple of 33 loses only its remainder.
            unsigned char h[kBlockHeaderSize];
            if (std::fseek(f, blockEnd_, SEEK_SET) != 0 || !ReadExactly(f, h, sizeof h))
                return nullptr;
            const unsigned count = GetLE<uint16_t>(h + 18);
            epoch_ = NGPSTime(GetLE<uint16_t>(h), GetLE<uint32_t>(h + 4) * 0.01);
            left_ = static_cast<int>(count / kRecordSize);
            blockEnd_ += kBlockHeaderSize + static_cast<long>(count);
            continue;
        }
        unsigned char r[kRecordSize];
        if (!ReadExactly(f, r, sizeof r))
            return nullptr;
        --left_;
        auto orbit = NewOrThrow<NPreciseOrbit, NXOrbitLoader>(1);
        if (ConvertRecord(r, epoch_, *orbit))
            return orbit.release();
    }
}

bool NKelvanePreciseOrbitLoader::ConvertRecord(const unsigned char* r, const NGPSTime& epoch,
                                               NPreciseOrbit& o)
{
    const int satellite = r[0];
    if (satellite < 1 || satellite > 85 || epoch.IsZero())
        return false;
    double xyz[3];
    for (int k = 0; k < 3; ++k) {
        xyz[k] = GetLE<double>(r + 8 + 8 * k);
        if (!std::isfinite(xyz[k]) || std::fabs(kMissingPosition - xyz[k]) <= 1.0)
            return false;
    }
    o.satellite = satellite;
    // Only the first byte of a clock value lies in the record: the clock is
    // not stored, and the orbit carries none (0).
    o.SetEpochPosition(epoch, xyz[0], xyz[1], xyz[2], 0.0);
    o.flags &= static_cast<uint8_t>(~NPreciseOrbit::kClockValid);
    return true;
}

}  // namespace kestrova

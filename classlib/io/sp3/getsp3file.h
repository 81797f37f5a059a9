#pragma once
// SP3 precise-orbit files (versions a to d): the type test, the factory and
// the orbit source that gives one NPreciseOrbit per satellite and epoch.

#include <cstdint>
#include <istream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/gnss/npreciseorbit.h"
#include "classlib/io/ncfile.h"

namespace kestrova {

class NXGetSP3File : public NCException {
public:
    explicit NXGetSP3File(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

struct NSP3Header {
    int kind = 0;  // 1 'a', 2 'b', 3 'c', 4 'd'; 0 another letter
    int32_t epochs = 0;
    int week = 0;
    int32_t seconds = 0;
    float interval = 0;
    int32_t mjd = 0;
    double fraction = 0;
    int satellites = 0;
};

// Reads the header from the stream's position; false when it is not SP3.
bool ReadSP3Header(std::istream& in, NSP3Header& header);

// Non-zero for an SP3 file of a known version; 0 for anything else,
// including a file that cannot be read.
int IsSP3File(const NString& name);
// The same on the bytes of a stream, read from its position.
int IsSP3Stream(std::istream& in);
constexpr int kSP3FileType = 28;
int GetSP3Type(const NString& name);

class NSP3PreciseOrbitLoader : public NOrbitLoader {
public:
    // NXFile when the file cannot be opened, NXOrbitLoader 4 when it is not SP3.
    explicit NSP3PreciseOrbitLoader(const NString& name);
    // Reads the stream, which it keeps, from its position; NXOrbitLoader 4
    // when it is not SP3.
    explicit NSP3PreciseOrbitLoader(std::unique_ptr<std::istream> in);

    // The next GPS or GLONASS position with a clock, in file order; null at
    // the end. Records of other systems, and missing positions or clocks,
    // are stepped over.
    NOrbit* GetOrbit(int mode) override;

    const NSP3Header& Header() const { return header_; }

    // Positions of GLONASS slots above 24, which have no satellite number,
    // met since the last read from the start; empty when there were none,
    // else a message naming the slots for the user.
    long UnnumberedPositions() const { return unnumbered_; }
    std::string UnnumberedMessage() const;

private:
    friend NSP3PreciseOrbitLoader* GetSP3OrbitLoader(std::unique_ptr<std::istream> in);
    NSP3PreciseOrbitLoader(std::unique_ptr<std::istream> in, const NSP3Header& header);

    // The record of one position line, or null when it is not one we keep.
    NPreciseOrbit* ConvertPosition(std::string_view line) const;

    std::unique_ptr<std::istream> in_;
    NSP3Header header_;
    // Where the records start: a new read starts there without reading the
    // header again.
    std::streampos data_;
    NGPSTime epoch_;
    bool inEpoch_ = false;
    long unnumbered_ = 0;
    std::set<int> unnumberedSlots_;
};

// Null when the file is not SP3 of a known version.
NSP3PreciseOrbitLoader* GetSP3OrbitLoader(const NString& name);
// The same on a stream, which the loader keeps.
NSP3PreciseOrbitLoader* GetSP3OrbitLoader(std::unique_ptr<std::istream> in);

}  // namespace kestrova

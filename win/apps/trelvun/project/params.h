#pragma once
// The stream forms of a project file's pieces: the 28-byte header in front of
// each section, and the 26-byte computation parameters record (format 1.0;
// the two times are stored end first).

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "indep/almanac/almanac/verstrm.h"
#include "win/apps/trelvun/epoch/skyparams.h"

class VProjectSectionHeader {
public:
    static constexpr int kSize = 28;
    static constexpr int kNameSize = 20;

    VProjectSectionHeader() = default;
    VProjectSectionHeader(const char* name, int16_t major, int16_t minor, int32_t length);

    const std::string& GetName() const { return name_; }
    VStreamVersion GetVersion() const { return version_; }
    int32_t GetLength() const { return length_; }

    // The name must end with a NUL within its 20 bytes and the length must not
    // be negative; a header that fails is read all the same and the stream
    // fails.
    friend std::istream& operator>>(std::istream& in, VProjectSectionHeader& header);
    friend std::ostream& operator<<(std::ostream& out, const VProjectSectionHeader& header);

private:
    std::string name_;
    VStreamVersion version_{1, 0};
    int32_t length_ = 0;
};

// The descriptors the writers use.
inline const VProjectSectionHeader kAlmanacSection{"Almanac", 1, 0, 0};
inline const VProjectSectionHeader kComputationSection{"Computation", 1, 0, 26};
inline const VProjectSectionHeader kProjectionSection{"Projection", 1, 0, 12};

inline constexpr VStreamVersion kParametersStreamVersion{1, 0};
inline constexpr int kParametersStreamSize = 26;

// Writing through a stream of another version is an assertion failure;
// reading through one reads nothing and fails the stream.
VVersionedOStream& operator<<(VVersionedOStream& out, const VSkyvaneParameters& parameters);
VVersionedIStream& operator>>(VVersionedIStream& in, VSkyvaneParameters& parameters);

// A new project's record: the defaults with every slot taken into account.
VSkyvaneParameters vNewProjectParameters();

bool operator==(const VSkyvaneParameters& a, const VSkyvaneParameters& b);

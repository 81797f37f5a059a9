/*
 * Reads and writes the section headers and the computation parameters as fixed little-endian
 * fields, independent of how the structures lie in memory. Each reader must take the fields in the
 * order its writer puts them. Both parameter operators check the stream's version before touching
 * any data.
 */
#include "win/apps/trelvun/project/params.h"

#include <cstring>

#include "classlib/base/bytefield.h"
#include "indep/except/vxbase.h"

VProjectSectionHeader::VProjectSectionHeader(const char* name, int16_t major, int16_t minor, int32_t length)
    : name_(name), version_{major, minor}, length_(length) {}

std::istream& operator>>(std::istream& in, VProjectSectionHeader& header) {
    char image[VProjectSectionHeader::kSize];
    // A header cut short leaves the object unchanged.
    if (!in.read(image, sizeof image)) return in;
    // The search stops after the 20 name bytes; without a NUL there, all 20 become the name and
    // the stream fails below.
    const char* nul = static_cast<const char*>(std::memchr(image, '\0', VProjectSectionHeader::kNameSize));
    header.name_.assign(image, nul ? static_cast<size_t>(nul - image) : VProjectSectionHeader::kNameSize);
    header.version_.major = bytefield::GetLE<int16_t>(image + 20);
    header.version_.minor = bytefield::GetLE<int16_t>(image + 22);
    header.length_ = bytefield::GetLE<int32_t>(image + 24);
    if (!nul || header.name_.empty() || header.length_ < 0) in.setstate(std::ios::failbit);
    return in;
}

std::ostream& operator<<(std::ostream& out, const VProjectSectionHeader& header) {
    char image[VProjectSectionHeader::kSize] = {};
    // At most 19 bytes are copied into the zeroed image, so a NUL always ends the name; a longer
    // name is cut.
    std::memcpy(image, header.name_.data(), std::min<size_t>(header.name_.size(), VProjectSectionHeader::kNameSize - 1));
    bytefield::PutLE(image + 20, header.version_.major);
    bytefield::PutLE(image + 22, header.version_.minor);
    bytefield::PutLE(image + 24, header.length_);
    return out.write(image, sizeof image);
}

VVersionedOStream& operator<<(VVersionedOStream& out, const VSkyvaneParameters& p) {
    if (!(out.GetVersion() == kParametersStreamVersion)) vThrowAssert(__FILE__, __LINE__);
    std::ostream& s = out.GetStream();
    // The order is interval, mask, satellites, end, begin, skipUnhealthy. Changing it here alone
    // would make the reader mix up the fields.
    vWriteLE(s, p.interval);
    vWriteLE(s, p.elevationMask);
    s << p.satellites << p.end << p.begin;
    vWriteLE(s, p.skipUnhealthy);
    return out;
}

VVersionedIStream& operator>>(VVersionedIStream& in, VSkyvaneParameters& p) {
    if (!(in.GetVersion() == kParametersStreamVersion)) {
        in.SetFail();
        return in;
    }
    std::istream& s = in.GetStream();
    // Reading goes into a local record, so p changes only when every field was read.
    VSkyvaneParameters read;
    if (boReadLE(s, read.interval) && boReadLE(s, read.elevationMask) && (s >> read.satellites >> read.end >> read.begin) &&
        boReadLE(s, read.skipUnhealthy))
        p = read;
    return in;
}

VSkyvaneParameters vNewProjectParameters() {
    VSkyvaneParameters p;
    for (uint8_t slot = 1; slot <= VSatelliteSet::kLastSlot; ++slot) p.satellites.Add(slot);
    return p;
}

bool operator==(const VSkyvaneParameters& a, const VSkyvaneParameters& b) {
    // Times are compared by week and time of week, so the same instant split differently counts as
    // different.
    return a.interval == b.interval && a.elevationMask == b.elevationMask && a.begin.GetWeek() == b.begin.GetWeek() &&
           a.begin.GetTimeOfWeek() == b.begin.GetTimeOfWeek() && a.end.GetWeek() == b.end.GetWeek() &&
           a.end.GetTimeOfWeek() == b.end.GetTimeOfWeek() && a.satellites == b.satellites &&
           a.skipUnhealthy == b.skipUnhealthy;
}

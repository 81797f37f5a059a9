/*
 * Holds the 61-slot almanac table and its byte-exact little-endian stream form. SetRecord chooses
 * a record's slot, and GetRecord or GetStruct hands it out again by slot number. The stream
 * operators are nested: the versioned pair checks the version and passes on to the almanac pair,
 * which handles a short header and then all the slots through the record pair. Nothing in the
 * stream names a field, so reader and writer must keep the same order and widths.
 */
#include "indep/almanac/almanac/almanac.h"

#include <cmath>
#include <cstring>

#include "indep/except/vxbase.h"
#include "classlib/base/bytefield.h"

namespace {

template <class T>
T ReadLE(std::istream& in) {
    // Starting from zero keeps the result defined whatever the read does; a failure is left in the
    // stream state for the caller to test.
    T value{};
    boReadLE(in, value);
    return value;
}

// Element tolerance of the comparison, taken from the right-hand value.
bool boNear(double x, double y) {
    // The limit has a relative and a fixed part: for y = 0.5 it is 1.5e-7, and near zero the fixed
    // 1e-7 governs. A NaN on either side fails the test, so such records compare unequal.
    return std::fabs(x - y) <= std::fabs(y) * 1e-7 + 1e-7;
}

void vCheckName(const char* name) {
    // Runs before the assignment, because building a std::string from a null pointer is undefined.
    if (name == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
}

}  // namespace

bool operator==(const VAlmanacStruct& a, const VAlmanacStruct& b) {
    // Identifiers, health and reference time must match exactly; the tolerance is for the elements
    // only.
    if (a.PRN != b.PRN || a.health != b.health || a.reference != b.reference)
        return false;
    const float gpsA[] = {a.e, a.i, a.OmegaDot, a.sqrtA, a.Omega0, a.omega, a.M0, a.af0, a.af1};
    const float gpsB[] = {b.e, b.i, b.OmegaDot, b.sqrtA, b.Omega0, b.omega, b.M0, b.af0, b.af1};
    for (size_t k = 0; k < std::size(gpsA); ++k)
        if (!boNear(gpsA[k], gpsB[k]))
            return false;
    // The GLONASS part counts too: an almanac that changed only there must
    // still make the epochs be recomputed.
    if (a.gloReference != b.gloReference || a.gloSlot != b.gloSlot || a.gloNumber != b.gloNumber ||
        a.frequencyChannel != b.frequencyChannel || a.satelliteType != b.satelliteType ||
        a.gloHealth != b.gloHealth)
        return false;
    const double gloA[] = {a.tLambda, a.lambda, a.deltaI, a.epsilon, a.gloOmega, a.deltaT, a.deltaTDot, a.tau};
    const double gloB[] = {b.tLambda, b.lambda, b.deltaI, b.epsilon, b.gloOmega, b.deltaT, b.deltaTDot, b.tau};
    for (size_t k = 0; k < std::size(gloA); ++k)
        if (!boNear(gloA[k], gloB[k]))
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const VAlmanacStruct& r) {
    vWriteLE(out, r.PRN);
    vWriteLE(out, r.health);
    out << r.reference;
    // Nine floats fill bytes 10 to 45, after 2 + 2 bytes of numbers and a 6-byte time.
    for (float v : {r.e, r.i, r.OmegaDot, r.sqrtA, r.Omega0, r.omega, r.M0, r.af0, r.af1})
        vWriteLE(out, v);
    out << r.gloReference;
    // After the second 6-byte time, the integers start at byte 52 and the doubles at 72, which
    // ends the record at 72 + 8 * 8 = 136.
    for (int32_t v : {r.gloSlot, r.gloNumber, r.frequencyChannel, r.satelliteType, r.gloHealth})
        vWriteLE(out, v);
    for (double v : {r.tLambda, r.lambda, r.deltaI, r.epsilon, r.gloOmega, r.deltaT, r.deltaTDot, r.tau})
        vWriteLE(out, v);
    return out;
}

std::istream& operator>>(std::istream& in, VAlmanacStruct& r) {
    r.PRN = ReadLE<uint16_t>(in);
    r.health = ReadLE<int16_t>(in);
    in >> r.reference;
    for (float* v : {&r.e, &r.i, &r.OmegaDot, &r.sqrtA, &r.Omega0, &r.omega, &r.M0, &r.af0, &r.af1})
        *v = ReadLE<float>(in);
    in >> r.gloReference;
    for (int32_t* v : {&r.gloSlot, &r.gloNumber, &r.frequencyChannel, &r.satelliteType, &r.gloHealth})
        *v = ReadLE<int32_t>(in);
    for (double* v : {&r.tLambda, &r.lambda, &r.deltaI, &r.epsilon, &r.gloOmega, &r.deltaT, &r.deltaTDot, &r.tau})
        *v = ReadLE<double>(in);
    return in;
}

VAlmanac::VAlmanac() : VAlmanac("<none>", 0) {}

VAlmanac::VAlmanac(const char* name, unsigned type) : records_(std::make_unique<Records>()), type_(type) {
    vCheckName(name);
    name_ = name;
}

// The table is held by a unique_ptr, so a copy allocates its own and later edits to either almanac
// do not reach the other.
VAlmanac::VAlmanac(const VAlmanac& other)
    : records_(std::make_unique<Records>(*other.records_)), name_(other.name_), type_(other.type_) {}

VAlmanac& VAlmanac::operator=(const VAlmanac& other) {
    if (this != &other) {
        *records_ = *other.records_;
        name_ = other.name_;
        type_ = other.type_;
    }
    return *this;
}

VAlmanac::~VAlmanac() = default;

void VAlmanac::SetName(const char* name) {
    vCheckName(name);
    name_ = name;
}

void VAlmanac::SetRecord(const VAlmanacStruct& record) {
    // Either number may name the slot, but the GLONASS one wins: PRN 7 with gloNumber 50 goes to
    // slot 50. A record with neither in range throws, and one already in the slot is overwritten.
    const bool prnSlot = record.PRN >= 1 && record.PRN <= kAlmanacSlots;
    if (!prnSlot && !record.IsGlonass())
        vThrowAssert(__FILE__, __LINE__);
    const unsigned slot = record.IsGlonass() ? static_cast<unsigned>(record.gloNumber) : record.PRN;
    (*records_)[slot - 1] = record;
}

bool VAlmanac::GetRecord(unsigned short n, VAlmanacStruct* out) const {
    if (n < 1 || n > kAlmanacSlots)
        vThrowAssert(__FILE__, __LINE__);
    if (out == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    const VAlmanacStruct& r = (*records_)[n - 1];
    // An empty slot returns false and leaves *out as it was.
    if (r.PRN == 0)
        return false;
    *out = r;
    return true;
}

bool VAlmanac::IsValid(unsigned short n) const {
    if (n < 1 || n > kAlmanacSlots)
        return false;
    // The record must carry its slot's own number, so one written through GetStruct into the wrong
    // slot does not count.
    return (*records_)[n - 1].PRN == n;
}

bool VAlmanac::IsHealthy(unsigned short n) const {
    // n must be 1 to 61, as for GetStruct. An empty slot has zero health words and reads as
    // healthy, so ask IsValid as well.
    const VAlmanacStruct& r = (*records_)[n - 1];
    // GLONASS records carry their health in the GLONASS part; their GPS
    // health word is always 0.
    if (n >= kFirstGlonassSlot)
        return r.gloHealth == 0;
    return r.health == 0;
}

bool operator==(const VAlmanac& a, const VAlmanac& b) {
    for (unsigned k = 0; k < kAlmanacSlots; ++k)
        if ((*a.records_)[k] != (*b.records_)[k])
            return false;
    return true;
}

void vReadInt16(std::istream& in, uint16_t* p) {
    *p = ReadLE<uint16_t>(in);
}

void vWriteInt16(std::ostream& out, const uint16_t* p) {
    vWriteLE(out, *p);
}

std::ostream& operator<<(std::ostream& out, const VAlmanac& almanac) {
    // A name longer than the 16-bit length field can say is cut at that length.
    const size_t length = std::min<size_t>(almanac.name_.size(), 0xFFFF);
    const auto n = static_cast<uint16_t>(length);
    vWriteInt16(out, &n);
    out.write(almanac.name_.data(), static_cast<std::streamsize>(length));
    out.put('\0');
    const auto type = static_cast<uint16_t>(almanac.type_ & 0xFFFF);
    vWriteInt16(out, &type);
    for (const VAlmanacStruct& r : *almanac.records_)
        out << r;
    return out;
}

std::istream& operator>>(std::istream& in, VAlmanac& almanac) {
    uint16_t n = 0;
    vReadInt16(in, &n);
    std::string name;
    name.reserve(n);
    while (name.size() < n) {
        const int c = in.peek();
        // The zero is only peeked at, so it is still there for the terminator check below.
        if (c == std::char_traits<char>::eof() || c == 0)
            break;
        name.push_back(static_cast<char>(in.get()));
    }
    almanac.name_ = std::move(name);
    // A name that does not end where its length says, or input that stops here, marks the stream
    // bad. The name has been replaced by then, so test the stream before using the almanac.
    if (in.get() != 0)
        in.setstate(std::ios::badbit);
    uint16_t type = 0;
    vReadInt16(in, &type);
    almanac.type_ = type;
    for (VAlmanacStruct& r : *almanac.records_)
        in >> r;
    return in;
}

VVersionedOStream& operator<<(VVersionedOStream& out, const VAlmanac& almanac) {
    // A wrong version throws before a byte is written, while the reader below marks its stream bad
    // and leaves the almanac untouched.
    if (!(out.GetVersion() == VAlmanac::kStreamVersion))
        vThrowAssert(__FILE__, __LINE__);
    out.GetStream() << almanac;
    return out;
}

VVersionedIStream& operator>>(VVersionedIStream& in, VAlmanac& almanac) {
    if (in.GetVersion() == VAlmanac::kStreamVersion)
        in.GetStream() >> almanac;
    else
        in.SetFail();
    return in;
}

bool bAlmanacReference(const VAlmanac& almanac, GPSTEMPS& reference) {
    for (unsigned short slot = 1; slot <= 32; ++slot) {
        const VAlmanacStruct* r = almanac.GetStruct(slot);
        const int week = r->reference.GetWeek();
        if (r->PRN == 0 || week < 1 || week > 9998)
            continue;
        reference = r->reference;
        return true;
    }
    return false;
}

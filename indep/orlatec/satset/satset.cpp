/*
 * Keeps satellite slots as bits spread over three fields. Add, Remove and Contains each ask Locate
 * for the field and bit of a slot, then work through Field and SetField, so the slot ranges are
 * known in one place.
 */
#include "indep/orlatec/satset/satset.h"

#include <istream>
#include <ostream>

#include "indep/except/vxbase.h"
#include "classlib/base/bytefield.h"

VSatelliteSet::Place VSatelliteSet::Locate(uint8_t slot) {
    if (slot == 0 || slot > kLastSlot)
        vThrowAssert(__FILE__, __LINE__);
    if (slot <= 32)
        return {0, uint32_t{1} << (slot - 1)};
    // Each group counts from bit 0: slot 33 is bit 0 of field 1, slot 38 bit 0 of field 2, and
    // slot 61 its bit 23.
    if (slot <= 37)
        return {1, uint32_t{1} << (slot - 33)};
    return {2, uint32_t{1} << (slot - 38)};
}

uint32_t VSatelliteSet::Field(int field) const { return field == 0 ? gps_ : field == 1 ? second_ : glonass_; }

// Narrowing the second group to 8 bits loses nothing, as its slots use bits 0 to 4.
void VSatelliteSet::SetField(int field, uint32_t bits) {
    if (field == 0)
        gps_ = bits;
    else if (field == 1)
        second_ = static_cast<uint8_t>(bits);
    else
        glonass_ = bits;
}

void VSatelliteSet::Add(uint8_t slot) {
    Place p = Locate(slot);
    SetField(p.field, Field(p.field) | p.bit);
}

void VSatelliteSet::Remove(uint8_t slot) {
    Place p = Locate(slot);
    SetField(p.field, Field(p.field) & ~p.bit);
}

bool VSatelliteSet::Contains(uint8_t slot) const {
    Place p = Locate(slot);
    return (Field(p.field) & p.bit) != 0;
}

std::ostream& operator<<(std::ostream& out, const VSatelliteSet& set) {
    vWriteLE(out, set.gps_);
    vWriteLE(out, set.second_);
    vWriteLE(out, set.glonass_);
    return out;
}

std::istream& operator>>(std::istream& in, VSatelliteSet& set) {
    // The caller's set changes only once all three fields have been read.
    VSatelliteSet read;
    if (boReadLE(in, read.gps_) && boReadLE(in, read.second_) && boReadLE(in, read.glonass_))
        set = read;
    return in;
}

#pragma once
// The almanac: one record of coarse orbit elements per satellite slot.
// Slots 1-32 are GPS PRNs, 33-37 a second group with GPS-form elements, and
// 38-61 GLONASS (GLONASS slot + 37). The same numbering runs through the whole
// satellite computation.

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "indep/almanac/almanac/verstrm.h"
#include "indep/convert/gpstemps.h"

constexpr unsigned short kAlmanacSlots = 61;
constexpr unsigned short kFirstGlonassSlot = 38;
constexpr int kGlonassSlotOffset = 37;
constexpr int kAlmanacStructSize = 136;   // bytes of one record in the stream form
constexpr int kAlmanacRecordsSize = kAlmanacSlots * kAlmanacStructSize;  // 8296

// One satellite's record. Its stream form is a fixed 136-byte little-endian
// layout (see operator<<); the GPS part is used by GPS records, the GLONASS
// part by GLONASS records, and the unused part is zero.
struct VAlmanacStruct {
    uint16_t PRN = 0;            // slot number 1-61; 0 marks an empty slot
    int16_t health = 0;          // GPS almanac health word, 0 healthy
    GPSTEMPS reference;          // time of applicability of the GPS elements
    float e = 0;                 // eccentricity
    float i = 0;                 // inclination, rad
    float OmegaDot = 0;          // rate of right ascension, rad/s
    float sqrtA = 0;             // m^1/2
    float Omega0 = 0;            // right ascension at reference time, rad
    float omega = 0;             // argument of perigee, rad
    float M0 = 0;                // mean anomaly, rad
    float af0 = 0;               // clock bias, s
    float af1 = 0;               // clock drift, s/s

    GPSTEMPS gloReference;       // reference time of the GLONASS elements
    int32_t gloSlot = 0;         // 1-24
    int32_t gloNumber = 0;       // GLONASS slot + 37; 0 in a GPS record
    int32_t frequencyChannel = 0;  // -7..13
    int32_t satelliteType = 0;
    int32_t gloHealth = 0;       // 0 healthy
    double tLambda = 0;          // time of first ascending node, s
    double lambda = 0;           // longitude of first ascending node, rad
    double deltaI = 0;           // correction to the nominal 63 degrees, rad
    double epsilon = 0;          // eccentricity
    double gloOmega = 0;         // argument of perigee, rad
    double deltaT = 0;           // correction to the nominal draconic period, s
    double deltaTDot = 0;        // rate of the draconic period
    double tau = 0;              // clock offset, s

    bool IsGlonass() const { return gloNumber >= kFirstGlonassSlot && gloNumber <= kAlmanacSlots; }
};

bool operator==(const VAlmanacStruct& a, const VAlmanacStruct& b);
inline bool operator!=(const VAlmanacStruct& a, const VAlmanacStruct& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const VAlmanacStruct& record);
std::istream& operator>>(std::istream& in, VAlmanacStruct& record);

class VAlmanac {
public:
    static constexpr VStreamVersion kStreamVersion{1, 0};

    VAlmanac();
    VAlmanac(const char* name, unsigned type);
    VAlmanac(const VAlmanac& other);
    VAlmanac& operator=(const VAlmanac& other);
    ~VAlmanac();

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);
    unsigned GetType() const { return type_; }

    // Places the record by its GLONASS number when it has one, else by its PRN.
    void SetRecord(const VAlmanacStruct& record);
    bool GetRecord(unsigned short n, VAlmanacStruct* out) const;
    // n must be 1..61; the caller guarantees it.
    VAlmanacStruct* GetStruct(unsigned short n) { return &(*records_)[n - 1]; }
    const VAlmanacStruct* GetStruct(unsigned short n) const { return &(*records_)[n - 1]; }
    bool IsValid(unsigned short n) const;
    bool IsHealthy(unsigned short n) const;
    int GetStreamSize() const { return static_cast<int>(name_.size()) + 5 + kAlmanacRecordsSize; }

    friend bool operator==(const VAlmanac& a, const VAlmanac& b);
    friend std::ostream& operator<<(std::ostream& out, const VAlmanac& almanac);
    friend std::istream& operator>>(std::istream& in, VAlmanac& almanac);

private:
    using Records = std::array<VAlmanacStruct, kAlmanacSlots>;
    std::unique_ptr<Records> records_;
    std::string name_;
    uint32_t type_ = 0;
};

inline bool operator!=(const VAlmanac& a, const VAlmanac& b) { return !(a == b); }

VVersionedOStream& operator<<(VVersionedOStream& out, const VAlmanac& almanac);
VVersionedIStream& operator>>(VVersionedIStream& in, VAlmanac& almanac);

// Two raw bytes, as the stream form stores its length and type fields.
void vReadInt16(std::istream& in, uint16_t* p);
void vWriteInt16(std::ostream& out, const uint16_t* p);

// The almanac's reference time: that of the first GPS record (slots 1-32)
// with a PRN and a week from 1 to 9998 (the week as stored, possibly 10-bit);
// false when no record has one.
bool bAlmanacReference(const VAlmanac& almanac, GPSTEMPS& reference);

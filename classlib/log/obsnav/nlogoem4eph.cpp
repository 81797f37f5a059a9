/*
 * Decodes ephemeris and clock logs that share one frame: NOem4Hdr::Decode reads the header and
 * returns where the body starts, or 0 to stop, and the first byte then selects fixed binary
 * offsets or text split at commas and semicolons. Raw subframes go on to LoadSubframes. The
 * numeric GPS log is gathered in a local GpsEphemFields, checked, and copied to the members only
 * when everything holds. The GLONASS logs write straight into their record as they read.
 */
#include "classlib/log/obsnav/nlogoem4eph.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "classlib/base/hextext.h"
#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"

namespace {
// The checksum after the body counts in the message length but not as body.
constexpr int kEphCrcSize = 4;

// Binary body at least `size` bytes long, else a not-enough-fields report.
bool bodyHolds(nData& d, nDataMsg& msg, const unsigned char* raw, int body, int size)
{
    // With a body at byte 28 and 102 bytes wanted, the message must be at least 28 + 102 + 4 = 134
    // bytes long.
    if (nMessageLength(raw) - body - kEphCrcSize >= size)
        return true;
    d.NotEnoughFields(msg);
    return false;
}
}  // namespace

int NLogRAWEPHEM::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    // The sequence number is returned on failure as well as on success, so callers cannot tell the
    // two apart by it.
    if (body == 0)
        return static_cast<int>(sequenceNumber);
    unsigned char subframes[90] = {};
    int prnIn;
    nTime reference;
    bool referenceValid = true;
    if (raw[0] == 0xAA) {
        // PRN, week and seconds take 4 bytes each and the three subframes 90.
        if (!bodyHolds(*this, msg, raw, body, 102))
            return static_cast<int>(sequenceNumber);
        const unsigned char* p = raw + body;
        prnIn = static_cast<int>(nLeU32(p));
        try {
            reference.SetGPSTime(static_cast<int>(nLeU32(p + 4)), nLeU32(p + 8));
        } catch (const nTimeSetExcept&) {
            // A bad reference time does not end the decoding; the flag is used again when the week
            // reference is chosen and after the load.
            referenceValid = false;
        }
        std::memcpy(subframes, p + 12, 90);
    } else {
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                               static_cast<size_t>(body), ",;");
        // Fields 0 to 5: PRN, week, seconds and one hex text for each subframe.
        if (!f.Has(5)) {
            NotEnoughFields(msg);
            return static_cast<int>(sequenceNumber);
        }
        prnIn = static_cast<int>(nLeadingLong(f[0]));
        try {
            reference.SetGPSTime(static_cast<int>(nLeadingLong(f[1])), nLeadingDouble(f[2]));
        } catch (const nTimeSetExcept&) {
            referenceValid = false;
        }
        for (int k = 0; k < 3; ++k)
            HexToBytes(f[3 + k], reinterpret_cast<char*>(subframes + 30 * k), 30);
    }
    // The log's full week settles the 10-bit week of the subframes.
    NEphemData::SetWeekReference(referenceValid ? reference : current);
    // Without a reference time of its own the log's week was settled by the header time, so the
    // ephemeris is kept but marked unhealthy.
    if (LoadSubframes(msg, prnIn, subframes) && !referenceValid)
        kepler.health = 1;
    return static_cast<int>(sequenceNumber);
}

namespace {

// GPSEPHEM's fields in the order of the log.
struct GpsEphemFields {
    uint32_t prn = 0;
    double tow = 0;
    // Integers keep their full 32 bits here so that the range checks see the value as sent.
    // Narrowed to 8 bits at once, an issue of data of 300 would pass as 44.
    uint32_t health = 0, iode1 = 0, iode2 = 0, week = 0, zWeek = 0;
    double toe = 0, a = 0, deltaN = 0, m0 = 0, eccentricity = 0, omega = 0, cuc = 0, cus = 0,
           crc = 0, crs = 0, cic = 0, cis = 0, i0 = 0, idot = 0, omega0 = 0, omegaDot = 0;
    uint32_t iodc = 0;
    double toc = 0, tgd = 0, af0 = 0, af1 = 0, af2 = 0;
    uint32_t antiSpoof = 0;
    double meanMotion = 0, uraVariance = 0;
};

// The reals from toe to OMEGADOT, and from toc to af2, in log order.
std::array<double*, 16> orbitFields(GpsEphemFields& f)
{
    // Both readers and the finite check walk this list by index, so its order must stay that of
    // the log. The pointers lead into f and are valid only as long as it is.
    return {&f.toe, &f.a,   &f.deltaN, &f.m0,  &f.eccentricity, &f.omega,  &f.cuc,    &f.cus,
            &f.crc, &f.crs, &f.cic,    &f.cis, &f.i0,           &f.idot,   &f.omega0, &f.omegaDot};
}
std::array<double*, 5> clockFields(GpsEphemFields& f) { return {&f.toc, &f.tgd, &f.af0, &f.af1, &f.af2}; }

// The last real starts at byte 216 and takes 8, which gives 224.
constexpr int kGpsEphemBody = 224;
constexpr int kGpsEphemFieldCount = 32;

// Reads at fixed offsets without any length check; the caller must have made sure of kGpsEphemBody
// bytes.
void readGpsEphemBinary(const unsigned char* p, GpsEphemFields& f)
{
    f.prn = nLeU32(p);
    f.tow = nLeF64(p + 4);
    uint32_t* words[] = {&f.health, &f.iode1, &f.iode2, &f.week, &f.zWeek};
    for (int k = 0; k < 5; ++k)
        *words[k] = nLeU32(p + 12 + 4 * k);
    const auto orbit = orbitFields(f);
    // Sixteen doubles fill bytes 32 to 159, which puts IODC at 160. The eccentricity, k = 4, is at
    // 64.
    for (size_t k = 0; k < orbit.size(); ++k)
        *orbit[k] = nLeF64(p + 32 + 8 * k);
    f.iodc = nLeU32(p + 160);
    const auto clock = clockFields(f);
    for (size_t k = 0; k < clock.size(); ++k)
        *clock[k] = nLeF64(p + 164 + 8 * k);
    f.antiSpoof = nLeU32(p + 204);
    f.meanMotion = nLeF64(p + 208);
    f.uraVariance = nLeF64(p + 216);
}

// False (with the report) when a field is missing or an unsigned one is not.
bool readGpsEphemAscii(nData& d, nDataMsg& msg, const NOem4Fields& t, GpsEphemFields& f)
{
    // Fields count from 0, so the presence of field 31 stands for all 32.
    if (!t.Has(kGpsEphemFieldCount - 1)) {
        d.NotEnoughFields(msg);
        return false;
    }
    struct Word {
        int field;
        uint32_t* value;
    } words[] = {{0, &f.prn},   {2, &f.health}, {3, &f.iode1}, {4, &f.iode2},
                 {5, &f.week},  {6, &f.zWeek},  {23, &f.iodc}};
    // Unsigned words are converted first, and the first bad one ends the reading. The report
    // counts fields from 1, so the week at index 5 is named field 6.
    for (const Word& w : words)
        if (!nLeadingUnsigned(t[w.field], UINT32_MAX, *w.value)) {
            d.InvalidField(msg, w.field + 1, "unsigned word", "value of %s", t[w.field]);
            return false;
        }
    f.tow = nLeadingDouble(t[1]);
    const auto orbit = orbitFields(f);
    // Text fields 7 to 22; IODC takes field 23, and the clock values follow from 24 to 28.
    for (size_t k = 0; k < orbit.size(); ++k)
        *orbit[k] = nLeadingDouble(t[7 + static_cast<int>(k)]);
    const auto clock = clockFields(f);
    for (size_t k = 0; k < clock.size(); ++k)
        *clock[k] = nLeadingDouble(t[24 + static_cast<int>(k)]);
    const std::string as = t[29];
    // The text must match exactly: "TRUE" or "1" gives 1, anything else 0.
    f.antiSpoof = as == "TRUE" || as == "1" ? 1 : 0;
    f.meanMotion = nLeadingDouble(t[30]);
    f.uraVariance = nLeadingDouble(t[31]);
    return true;
}

// 604800 itself is refused because it is second 0 of the next week. NaN fails both comparisons and
// is refused too.
bool isTimeOfWeek(double s) { return s >= 0 && s < 604800.0; }

// The field (counted from 1) and name of the first value no broadcast
// ephemeris holds; 0 when all are sound.
int firstUnsoundField(GpsEphemFields& f, const char*& name, double& value)
{
    // Turns a list index into a field number: crs is index 9 of the orbit list, which starts at
    // field 8, so it is reported as field 17.
    auto firstNonFinite = [&](const auto& reals, int firstField, const char* label) {
        for (size_t k = 0; k < reals.size(); ++k)
            if (!std::isfinite(*reals[k])) {
                name = label;
                value = *reals[k];
                return firstField + static_cast<int>(k);
            }
        return 0;
    };
    // Runs before the table below, so that an infinite semi-major axis, which would pass the test
    // for being above 0, is already caught.
    if (const int field = firstNonFinite(orbitFields(f), 8, "orbit value"))
        return field;
    if (const int field = firstNonFinite(clockFields(f), 25, "clock value"))
        return field;
    // The integer limits are the broadcast widths: 6 bits for health, 8 for each IODE and 10 for
    // IODC. The rows are in field order, so the earliest bad field among them is the one reported.
    const struct {
        bool ok;
        int field;
        const char* name;
        double value;
    } checks[] = {
        {isTimeOfWeek(f.tow), 2, "tow", f.tow},
        {f.health <= 63, 3, "health", double(f.health)},
        {f.iode1 <= 255, 4, "IODE1", double(f.iode1)},
        {f.iode2 <= 255, 5, "IODE2", double(f.iode2)},
        {isTimeOfWeek(f.toe), 8, "toe", f.toe},
        {f.a > 0, 9, "A", f.a},
        {f.iodc <= 1023, 24, "IODC", double(f.iodc)},
        {isTimeOfWeek(f.toc), 25, "toc", f.toc},
        {std::isfinite(f.meanMotion), 31, "N", f.meanMotion},
        {f.uraVariance >= 0 && std::isfinite(f.uraVariance), 32, "URA", f.uraVariance},
    };
    for (const auto& c : checks)
        if (!c.ok) {
            name = c.name;
            value = c.value;
            return c.field;
        }
    return 0;
}

// Copies checked values only: the narrowing casts rely on the limits in firstUnsoundField. The
// caller must set k.referenceTime first, since the week is taken from it.
void fillEphemeris(const GpsEphemFields& f, NEPHEMERIS& k, EPHEM_CLOCK& c)
{
    // The ephemeris keeps the 10-bit week as broadcast: full week 2200 is stored as 152.
    k.week = static_cast<uint16_t>(k.referenceTime.GetGPSWeekMod1024());
    // The fraction of a second is dropped: 345606.9 becomes 345606.
    k.transmissionTime = static_cast<int>(f.tow);
    k.accuracyVariance = f.uraVariance;
    k.health = static_cast<uint16_t>(f.health);
    // The names shift by one: the log's first issue of data goes to iode2 and its second to iode3.
    k.iode2 = static_cast<uint8_t>(f.iode1);
    k.iode3 = static_cast<uint8_t>(f.iode2);
    k.crs = f.crs;
    k.deltaN = f.deltaN;
    k.m0 = f.m0;
    k.cuc = f.cuc;
    k.eccentricity = f.eccentricity;
    k.cus = f.cus;
    k.a = f.a;
    k.toe = f.toe;
    k.cic = f.cic;
    k.omega0 = f.omega0;
    k.cis = f.cis;
    k.i0 = f.i0;
    k.crc = f.crc;
    k.omega = f.omega;
    k.omegaDot = f.omegaDot;
    k.idot = f.idot;
    k.meanMotion = f.meanMotion;
    // A binary log may carry any nonzero word here; it is brought to 1.
    k.antiSpoof = f.antiSpoof ? 1 : 0;
    // Not in the log.
    k.fitInterval = 0;
    k.codesOnL2 = 0;
    k.l2PDataFlag = 0;
    c.iodc = static_cast<int>(f.iodc);
    c.tgd = f.tgd;
    c.toc = f.toc;
    c.af2 = f.af2;
    c.af1 = f.af1;
    c.af0 = f.af0;
}

}  // namespace

int NLogGPSEPHEM::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return static_cast<int>(sequenceNumber);
    // Everything is read into this local, so each refusal below leaves the stored ephemeris
    // untouched.
    GpsEphemFields f;
    if (raw[0] == 0xAA) {
        if (!bodyHolds(*this, msg, raw, body, kGpsEphemBody))
            return static_cast<int>(sequenceNumber);
        readGpsEphemBinary(raw + body, f);
    } else {
        const auto t = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                               static_cast<size_t>(body), ",;");
        if (!readGpsEphemAscii(*this, msg, t, f))
            return static_cast<int>(sequenceNumber);
    }
    const char* name = "";
    double value = 0;
    // Field numbers start at 1, which leaves 0 free to mean that no check failed.
    if (const int field = firstUnsoundField(f, name, value)) {
        InvalidField(msg, field, name, "value of %g", value);
        return static_cast<int>(sequenceNumber);
    }
    // Both times are formed in locals because either step can throw; assigning to the members
    // directly could leave a new orbit time beside an old clock time.
    nTime reference, clockTime;
    try {
        reference.SetGPSTime(static_cast<int>(f.week), f.toe);
        // The log gives one week for both times, so the clock time is formed from toc and the toe
        // time instead of from a week of its own.
        clockTime = nClockTimeNear(reference, f.toc);
    } catch (const nTimeSetExcept&) {
        InvalidField(msg, 6, "week", "value of %u", f.week);
        return static_cast<int>(sequenceNumber);
    }
    // The members change from here on, after the last step that can refuse the record. The
    // reference time goes first because fillEphemeris reads it.
    kepler.referenceTime = reference;
    clock.referenceTime = clockTime;
    fillEphemeris(f, kepler, clock);
    referenceTime = reference;
    // A PRN too large for int becomes 0 instead of a negative number.
    prn = f.prn <= INT32_MAX ? static_cast<int>(f.prn) : 0;
    return static_cast<int>(sequenceNumber);
}

int nLogGLOEPHEMERIS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return 1;
    NGloEphemeris& r = record;
    // Log order of the twelve reals, used by both branches; position, velocity and acceleration
    // come as x, y, z each.
    double* reals[12] = {&r.position[0],     &r.position[1],     &r.position[2], &r.velocity[0],
                         &r.velocity[1],     &r.velocity[2],     &r.acceleration[0],
                         &r.acceleration[1], &r.acceleration[2], &r.tau,
                         &r.double1,         &r.gamma};
    uint32_t* words[5] = {&r.word2, &r.word3, &r.word4, &r.word5, &r.word6};
    if (raw[0] == 0xAA) {
        // The last of the five closing words starts at byte 140, so the body needs 144 bytes.
        if (!bodyHolds(*this, msg, raw, body, 144))
            return 1;
        const unsigned char* p = raw + body;
        // The inner cast reads the two bytes as a signed number before 37 is taken off: 45 in the
        // log gives slot 8.
        r.slot = static_cast<int16_t>(static_cast<int16_t>(nLeU16(p)) - 37);
        r.frequencyChannel = nLeU16(p + 2);
        r.byte1 = p[4];
        r.byte2 = p[5];
        r.week = nLeU16(p + 6);
        r.timeOfWeekMs = nLeU32(p + 8);
        r.timeOffset = nLeU32(p + 12);
        r.halfWord1 = nLeU16(p + 16);
        r.byte3 = p[18];
        r.byte4 = p[19];
        r.word1 = nLeU32(p + 20);
        r.health = nLeU32(p + 24);
        // Twelve doubles fill bytes 28 to 123, and the five words follow from 124.
        for (int k = 0; k < 12; ++k)
            *reals[k] = nLeF64(p + 28 + 8 * k);
        for (int k = 0; k < 5; ++k)
            *words[k] = nLeU32(p + 124 + 4 * k);
        return 1;
    }
    // 29 fields in the order of the binary record; a short log keeps the
    // values it holds.
    const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                           static_cast<size_t>(body), ",;");
    auto u = [&](int k, uint32_t max) {
        uint32_t v;
        // A bad number is reported with its field counted from 1, and the loop goes on to the next
        // field.
        if (!nLeadingUnsigned(f[k], max, v))
            InvalidField(msg, k + 1, "unsigned word", "value of %s", f[k]);
        return v;
    };
    for (int k = 0; k < 29; ++k) {
        if (!f.Has(k)) {
            NotEnoughFields(msg);
            return 1;
        }
        switch (k) {
        // The same shift of 37 as in the binary branch, so that slot means the same for both
        // forms.
        case 0: r.slot = static_cast<int16_t>(nLeadingLong(f[k]) - 37); break;
        case 1: r.frequencyChannel = static_cast<uint16_t>(u(k, UINT16_MAX)); break;
        case 2: r.byte1 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 3: r.byte2 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 4: r.week = static_cast<uint16_t>(u(k, UINT16_MAX)); break;
        case 5: r.timeOfWeekMs = u(k, UINT32_MAX); break;
        case 6: r.timeOffset = u(k, UINT32_MAX); break;
        case 7: r.halfWord1 = static_cast<uint16_t>(u(k, UINT16_MAX)); break;
        case 8: r.byte3 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 9: r.byte4 = static_cast<uint8_t>(u(k, UINT8_MAX)); break;
        case 10: r.word1 = u(k, UINT32_MAX); break;
        case 11: r.health = u(k, UINT32_MAX); break;
        default:
            // Fields 12 to 23 are the reals and 24 to 28 the closing words; field 21, for example,
            // is reals[9], tau.
            if (k < 24)
                *reals[k - 12] = nLeadingDouble(f[k]);
            else
                *words[k - 24] = u(k, UINT32_MAX);
        }
    }
    return 1;
}

int nLogGLOCLOCK::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return 1;
    NGloClock& r = record;
    if (raw[0] == 0xAA) {
        // The body ends with a single byte at offset 60, hence 61.
        if (!bodyHolds(*this, msg, raw, body, 61))
            return 1;
        const unsigned char* p = raw + body;
        r.word1 = nLeU32(p);
        r.double1 = nLeF64(p + 4);
        r.double2 = nLeF64(p + 12);
        r.byte1 = p[20];
        // Three bytes, lowest first: 01 02 03 gives 0x030201. The top byte stays 0, so the result
        // is never negative.
        r.value24 = p[21] | p[22] << 8 | p[23] << 16;
        r.double3 = nLeF64(p + 24);
        r.glonassDay = nLeU16(p + 32);
        // The sign is turned here and in the text branch alike; both must change together.
        r.timeCorrection = -nLeF64(p + 36);
        r.double4 = nLeF64(p + 44);
        r.double5 = nLeF64(p + 52);
        r.byte2 = p[60];
        return 1;
    }
    const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                           static_cast<size_t>(body), ",;");
    for (int k = 0; k < 11; ++k) {
        // Fields are stored one at a time, so a short log keeps those before the gap, and the
        // later members hold their earlier values.
        if (!f.Has(k)) {
            NotEnoughFields(msg);
            return 1;
        }
        const char* t = f[k];
        switch (k) {
        case 0:
            // The only field of this log whose text is checked as an unsigned number and reported
            // when it is not one.
            if (!nLeadingUnsigned(t, UINT32_MAX, r.word1))
                InvalidField(msg, k + 1, "unsigned word", "value of %s", t);
            break;
        case 1: r.double1 = nLeadingDouble(t); break;
        case 2: r.double2 = nLeadingDouble(t); break;
        case 3: r.byte1 = static_cast<uint8_t>(nLeadingLong(t)); break;
        case 4: r.value24 = static_cast<int32_t>(nLeadingLong(t)); break;
        case 5: r.double3 = nLeadingDouble(t); break;
        case 6: r.glonassDay = static_cast<uint16_t>(nLeadingLong(t)); break;
        case 7: r.timeCorrection = -nLeadingDouble(t); break;
        case 8: r.double4 = nLeadingDouble(t); break;
        case 9: r.double5 = nLeadingDouble(t); break;
        case 10: r.byte2 = static_cast<uint8_t>(nLeadingLong(t)); break;
        }
    }
    return 1;
}

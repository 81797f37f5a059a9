/*
 * Turns the packed words of GPS subframes 1 to 3 into an ephemeris record and that record into an
 * orbit. SetWord fills the packed bytes, DecodeSubframes reads each field by word and bit and
 * scales it, and BroadcastToOrbit checks the record and copies it. Times that cannot be used
 * travel between these steps as zero times, which the last step refuses. SetReceiveTime comes
 * after it, because it works on the finished orbit. NearestWeek8 stands apart and only completes a
 * short week number.
 */
#include "classlib/io/gpseph/nsubframeeph.h"

#include <cmath>
#include <numbers>

#include "classlib/log/nbits.h"
#include "classlib/log/ntime.h"
#include "classlib/log/obsnav/nephem.h"

namespace kestrova {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSecondsPerWeek = 604800.0;

// Word and first bit count from 1. The words are packed without gaps, so a field may run on into
// the next word: U(8, 17, 32) takes the last 8 bits of word 8 and all 24 of word 9.
struct Fields {
    const unsigned char* bytes;
    unsigned U(int word, int first, int width) const
    {
        return nGetBitsMsb(bytes, static_cast<unsigned>((word - 1) * 24 + first - 1), width);
    }
    int S(int word, int first, int width) const
    {
        return nGetSignedBitsMsb(bytes, static_cast<unsigned>((word - 1) * 24 + first - 1), width);
    }
};

NGPSTime gpsTime(int week, double seconds)
{
    return ::NGPSTime::IsValid(week, seconds) ? NGPSTime(week, seconds) : NGPSTime();
}

double scale(int power) { return std::ldexp(1.0, power); }

}  // namespace

// The indices are not checked: s must be 1 to 3 and w 1 to 10. Bits above the 24th are dropped.
void NSubframes::SetWord(int s, int w, unsigned bits24)
{
    unsigned char* p = bytes[s - 1] + 3 * (w - 1);
    p[0] = static_cast<unsigned char>(bits24 >> 16);
    p[1] = static_cast<unsigned char>(bits24 >> 8);
    p[2] = static_cast<unsigned char>(bits24);
}

void DecodeSubframes(const NSubframes& sf, NBroadcastEphemeris& eph, const NGPSTime& reference)
{
    const Fields s1{sf.bytes[0]}, s2{sf.bytes[1]}, s3{sf.bytes[2]};
    // The caller sets the PRN beforehand, as no field read here gives it. Everything else is
    // reset, so nothing of an earlier ephemeris remains.
    const int prn = eph.PRN;
    eph = NBroadcastEphemeris();
    eph.PRN = prn;
    eph.health = static_cast<int>(s1.U(3, 17, 6));
    eph.uraIndex = static_cast<int>(s1.U(3, 13, 4));
    eph.codesOnL2 = static_cast<int>(s1.U(3, 11, 2));
    eph.l2PDataFlag = static_cast<int>(s1.U(4, 1, 1));
    eph.IODE = static_cast<int>(s3.U(10, 1, 8));
    // The two high bits are in word 3 and the low eight in word 8, which gives 0 to 1023.
    eph.IODC = static_cast<int>(s1.U(3, 23, 2) << 8 | s1.U(8, 1, 8));
    const double toe = s2.U(10, 1, 16) * 16.0;
    const double toc = s1.U(8, 9, 16) * 16.0;
    nTime ref;
    if (!reference.IsZero())
        ref.SetGPSTime(reference.Week(), reference.Seconds());
    // The 16-bit fields reach past the week's end; such a time stays zero
    // and the record gives no orbit.
    const bool toeInWeek = toe < kSecondsPerWeek, tocInWeek = toc < kSecondsPerWeek;
    // Both times take the week resolved with toe. The 10-bit week 476 against a reference in week
    // 1500 gives 476 + 1024 = 1500.
    const int week = nResolveWeek(static_cast<int>(s1.U(3, 1, 10)), toeInWeek ? toe : 0.0, nTime(), ref)
                         .GetGPSWeek();
    eph.toe = toeInWeek ? gpsTime(week, toe) : NGPSTime();
    eph.toc = tocInWeek ? gpsTime(week, toc) : NGPSTime();
    eph.fitInterval = static_cast<int>(s2.U(10, 17, 1));
    eph.e = s2.U(6, 17, 32) * scale(-33);
    const double sqrtA = s2.U(8, 17, 32) * scale(-19);
    eph.A = sqrtA * sqrtA;
    // Angles are broadcast in semicircles, hence the factor pi; the most negative 32-bit value
    // becomes -pi.
    eph.M0 = s2.S(4, 17, 32) * kPi * scale(-31);
    const double dn = s2.S(4, 1, 16) * kPi * scale(-43);
    // Without an orbit size the division would have no finite result. n then stays 0 and
    // BroadcastToOrbit refuses the record.
    if (eph.A > 0)
        eph.n = std::sqrt(NGPSOrbit::kGM / (eph.A * eph.A * eph.A)) + dn;
    eph.deltaN = dn;
    eph.omega = s3.S(7, 17, 32) * kPi * scale(-31);
    eph.i0 = s3.S(5, 17, 32) * kPi * scale(-31);
    eph.IDOT = s3.S(10, 9, 14) * kPi * scale(-43);
    eph.Omega0 = s3.S(3, 17, 32) * kPi * scale(-31);
    eph.OmegaDot = s3.S(9, 1, 24) * kPi * scale(-43);
    eph.Cuc = s2.S(6, 1, 16) * scale(-29);
    eph.Cus = s2.S(8, 1, 16) * scale(-29);
    eph.Crc = s3.S(7, 1, 16) * scale(-5);
    eph.Crs = s2.S(3, 9, 16) * scale(-5);
    eph.Cic = s3.S(3, 1, 16) * scale(-29);
    eph.Cis = s3.S(5, 1, 16) * scale(-29);
    eph.TGD = s1.S(7, 17, 8) * scale(-31);
    eph.af0 = s1.S(10, 1, 22) * scale(-31);
    eph.af1 = s1.S(9, 9, 16) * scale(-43);
    eph.af2 = s1.S(9, 1, 8) * scale(-55);
}

bool BroadcastToOrbit(const NBroadcastEphemeris& e, NGPSOrbit& orbit)
{
    // All checks come before the first assignment, which keeps the orbit untouched on false.
    // Written as !(A > 0), the size test refuses a NaN as well.
    if (e.IODE < 0 || e.IODE > 255 || e.IODC < 0 || e.IODC > 1023 || e.health < 0 || e.health > 63 || e.PRN < 1 ||
        e.PRN > 32 || !(e.A > 0) || e.toe.IsZero() || e.toc.IsZero())
        return false;
    orbit.satellite = e.PRN;
    orbit.referenceTime = e.toe;
    orbit.clockTime = e.toc;
    orbit.a0 = e.af0;
    orbit.a1 = e.af1;
    orbit.a2 = e.af2;
    NGPSEphemeris k;
    k.IODE = e.IODE;
    k.IODC = e.IODC;
    k.M0 = e.M0;
    k.n = e.n;
    k.deltaN = e.deltaN;
    k.e = e.e;
    k.A = e.A;
    k.omega = e.omega;
    k.i0 = e.i0;
    k.IDOT = e.IDOT;
    k.Omega0 = e.Omega0;
    k.OmegaDot = e.OmegaDot;
    k.Cuc = e.Cuc;
    k.Cus = e.Cus;
    k.Crc = e.Crc;
    k.Crs = e.Crs;
    k.Cic = e.Cic;
    k.Cis = e.Cis;
    k.TGD = e.TGD;
    k.fitInterval = e.fitInterval;
    k.health = e.health;
    k.codesOnL2 = e.codesOnL2;
    k.l2PDataFlag = e.l2PDataFlag;
    k.accuracy = std::sqrt(nUraVariance(static_cast<unsigned>(e.uraIndex)));
    orbit.AssignEphemeris(k);
    // The orbit serves from two hours before toe to four hours after it: with toe at 7200 s, from
    // 0 to 21600 s. The fit interval flag does not change this.
    orbit.validity.begin = e.toe + (-7200.0);
    orbit.validity.end = e.toe + 14400.0;
    return true;
}

// Call it after BroadcastToOrbit, which assigns a fresh ephemeris and would drop the time set
// here. The range test also turns away a NaN.
void SetReceiveTime(NGPSOrbit& orbit, double received)
{
    if (!(received >= 0 && received < NGPSTime::kSecondsPerWeek))
        return;
    NGPSEphemeris k = orbit.Ephemeris();
    const double toe = orbit.referenceTime.Seconds();
    // A difference of more than half a week means that the week changed between the two times.
    // With toe at 0 s, a message received at 604000 s is dated -800 s.
    if (received - toe > NGPSTime::kSecondsPerWeek / 2)
        received -= NGPSTime::kSecondsPerWeek;
    else if (toe - received > NGPSTime::kSecondsPerWeek / 2)
        received += NGPSTime::kSecondsPerWeek;
    k.transmissionTime = received;
    orbit.AssignEphemeris(k);
}

int NearestWeek8(int week8, int reference)
{
    if (reference <= 0)
        return week8;
    // The second remainder keeps d within 0 to 255 when week8 is larger than the reference. For
    // reference 1524, week8 240 gives d = 4 and week 1520, while 250 gives d = 250 and week 1530.
    // A tie at 128 goes to the later week.
    const int d = ((reference - week8) % 256 + 256) % 256;
    return d < 128 ? reference - d : reference + 256 - d;
}

}  // namespace kestrova

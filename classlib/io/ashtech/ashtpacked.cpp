/*
 * Decodes the bit-packed observation blocks into raw integers and turns a decoded block into a
 * receiver epoch. AshtechPackedCount takes the satellite count from a block's first two bytes,
 * AshtechPackedBlockSize gives the bytes that count needs, and DecodeAshtechPackedBlock checks
 * both before it unpacks the fields in file order through the Bits cursor. AshtechPackedToEpoch
 * then applies the units and leaves out what the status bits mark unusable. Only kind 2 carries a
 * week, so for kind 1 the caller must set the block's week before asking for its time.
 */
#include "classlib/io/ashtech/ashtpacked.h"

#include <cstring>

#include "classlib/base/geoconst.h"
#include "classlib/log/nbits.h"

namespace kestrova {
namespace {

// Rows are the kinds 0, 1 and 2, columns the satellite count. With one or more satellites, rows 1
// and 2 cover what the decoder reads: 393 bits per satellite plus 165, or 176 with the week. One
// satellite of kind 1 takes 558 bits, 70 bytes, within its 84.
constexpr int kSizes[3][13] = {
    {0, 54, 72, 90, 110, 128, 146, 164, 184, 202, 220, 240, 258},
    {0, 84, 134, 182, 232, 280, 330, 380, 428, 478, 526, 576, 624},
    {0, 86, 134, 184, 234, 282, 332, 380, 430, 478, 528, 578, 626},
};

// Cursor over consecutive bit fields; each read moves it on by the field's width. It has no end
// test, so the length must be checked before the first read.
class Bits {
public:
    explicit Bits(const unsigned char* bytes) : bytes_(bytes) {}
    unsigned U(int n)
    {
        const unsigned v = nGetBitsMsb(bytes_, offset_, n);
        offset_ += static_cast<unsigned>(n);
        return v;
    }
    int S(int n)
    {
        const int v = nGetSignedBitsMsb(bytes_, offset_, n);
        offset_ += static_cast<unsigned>(n);
        return v;
    }
    void Skip(int n) { offset_ += static_cast<unsigned>(n); }

private:
    const unsigned char* bytes_;
    unsigned offset_ = 0;
};

using geoconst::kSpeedOfLight;
constexpr int kUnusable = AshtechPackedSat::kUnusable;
constexpr int kWarning = AshtechPackedSat::kWarning;
// C1 from the C/A transit time alone, P1 being unusable.
constexpr int kC1FromCA = 0x100;

// 100 cycles with a fraction of 500 give 100.25, or -100.25 when the sign bit is set.
double phase(double sign, uint32_t cycles, uint32_t fraction)
{
    const double v = cycles + fraction * 0.0005;
    return sign != 0 ? -v : v;
}

}  // namespace

int AshtechPackedBlockSize(int kind, int n)
{
    if (n < 0 || n > AshtechPackedBlock::kMaxSatellites)
        return -1;
    return kSizes[kind == 0 || kind == 1 ? kind : 2][n];
}

int AshtechPackedCount(const unsigned char* b)
{
    if ((b[0] & 0xF0) != 0xC0)
        return -1;
    // The 6-bit field straddles two bytes: C9 00 gives 9 << 2 | 0 = 36, hence 12 satellites.
    const int v = (b[0] & 0x0F) << 2 | b[1] >> 6;
    return v % 3 == 0 ? v / 3 : -1;
}

void DecodeAshtechPackedBlock(const unsigned char* bytes, int length, int expected, int kind,
                              AshtechPackedBlock& b)
{
    const int size = AshtechPackedBlockSize(kind, expected);
    // Kind 0 holds fewer bits per satellite than the passes below read.
    if (kind == 0 || size < 0 || length < size || length < 2)
        throw NXAshVFile(NXAshVFile::kUndecodable);
    Bits r(bytes);
    r.Skip(4);
    // The division drops a remainder that AshtechPackedCount would refuse. The match with
    // `expected`, at most 12, keeps the loops below inside `sat`.
    b.count = static_cast<int32_t>(r.U(6) / 3);
    if (b.count != expected)
        throw NXAshVFile(NXAshVFile::kCountMismatch);
    // Clears all entries, so satellites of an earlier, longer block do not survive past the new
    // count.
    for (AshtechPackedSat& s : b.sat)
        s = AshtechPackedSat();
    for (int i = 0; i < b.count; ++i) {
        AshtechPackedSat& s = b.sat[i];
        s.prn = static_cast<uint8_t>(r.U(5) + 1);
        r.Skip(6);
        s.caStatus = static_cast<uint8_t>(r.U(8));
        // The double comes high half first. Joining the halves as a number before copying the bits
        // makes the result independent of the host's byte order.
        const uint64_t hi = r.U(32), lo = r.U(32);
        const uint64_t word = hi << 32 | lo;
        std::memcpy(&s.transitTime, &word, sizeof word);
        s.doppler = r.S(25);
        s.caByte = static_cast<int32_t>(r.U(8));
        s.l1Sign = r.U(1);
        s.l1Cycles = r.U(28);
        s.l1Fraction = r.U(11);
        r.Skip(7);
        s.caSpare = r.S(14);
        r.Skip(8);
    }
    for (int i = 0; i < b.count; ++i) {
        AshtechPackedSat& s = b.sat[i];
        r.Skip(11);
        s.p1Status = static_cast<uint8_t>(r.U(8));
        s.p1Offset = r.S(21);
        s.p1Byte = static_cast<int32_t>(r.U(8));
        r.Skip(21);
        s.p1Spare = r.S(14);
        r.Skip(8);
    }
    for (int i = 0; i < b.count; ++i) {
        AshtechPackedSat& s = b.sat[i];
        r.Skip(11);
        s.p2Status = static_cast<uint8_t>(r.U(8));
        s.p2Offset = r.S(21);
        s.p2Byte = static_cast<int32_t>(r.U(8));
        s.l2Sign = r.U(1);
        s.l2Cycles = r.U(28);
        s.l2Fraction = r.U(11);
        r.Skip(7);
        s.p2Spare = r.S(14);
        r.Skip(8);
    }
    b.msOfWeek = r.U(30);
    if (kind == 2)
        b.week = static_cast<uint16_t>(r.U(11));
    for (char& c : b.site)
        c = static_cast<char>(r.U(8));
    b.x = r.S(31);
    b.y = r.S(31);
    b.z = r.S(31);
}

NGPSTime AshtechPackedTime(const AshtechPackedBlock& b)
{
    const double s = b.msOfWeek * 0.001;
    return ::NGPSTime::IsValid(b.week, s) ? NGPSTime(b.week, s) : NGPSTime();
}

void AshtechPackedToEpoch(const AshtechPackedBlock& b, NReceiverEpoch& epoch)
{
    epoch.Clear();
    epoch.time = AshtechPackedTime(b);
    for (int i = 0; i < b.count && i < AshtechPackedBlock::kMaxSatellites; ++i) {
        const AshtechPackedSat& s = b.sat[i];
        if (s.prn == 0 || (s.caStatus & kUnusable))
            continue;
        NSatMeas m;
        m.satellite = s.prn;
        const bool p1 = !(s.p1Status & kUnusable);
        // The offsets are picoseconds on top of the C/A transit time: 1000 ps lengthens the range
        // by about 0.3 m.
        m.C1 = kSpeedOfLight * (s.transitTime + (p1 ? s.p1Offset * 1e-12 : 0.0));
        m.L1 = phase(s.l1Sign, s.l1Cycles, s.l1Fraction);
        m.D1 = static_cast<float>(s.doppler * 0.001);
        m.flags = NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1;
        if (!(s.caStatus & kWarning))
            m.flags |= NSatMeas::kL1Continuous;
        if (!(s.p2Status & kUnusable)) {
            m.L2Code = kSpeedOfLight * (s.transitTime + s.p2Offset * 1e-12);
            m.L2 = phase(s.l2Sign, s.l2Cycles, s.l2Fraction);
            m.flags |= NSatMeas::kL2Code | NSatMeas::kL2;
            if (!(s.p2Status & kWarning))
                m.flags |= NSatMeas::kL2Continuous;
            // Set only together with L2 data; an unusable P1 without usable P2 leaves no mark in
            // the flags.
            if (!p1)
                m.flags |= kC1FromCA;
        }
        epoch.AddSatMeas(m);
    }
}

}  // namespace kestrova

/*
 * Turns range logs with 44-byte records or packed 24-byte records into observations in the NObs
 * channel table. A derived Decode passes its record layout to DecodeRanges, which reads the
 * header, walks the records and hands them back through the virtual record decoders. A record
 * claims its channel through ChannelOf before its values are stored, so a later failure has to
 * release that channel again. The time flags are set before EndOfLog, because tracking is
 * classified with them.
 */
#include "classlib/log/obsnav/nlogrange.h"

#include <vector>

#include "classlib/base/geoconst.h"
#include "classlib/base/hextext.h"
#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/obsnav/nrangecodes.h"

namespace {
constexpr double kSpeedOfLight = geoconst::kSpeedOfLight;
constexpr int kCrcSize = 4;
}  // namespace

// Subtracts 7 modulo 32: 7..31 give 0..24 and 0..6 wrap to 25..31, so a field of 7 gives 0 and a
// field of 6 gives 31.
int NOem4RangeBase::GlonassIndex(unsigned v)
{
    if (v > 31)
        return -1;
    return v >= 7 ? static_cast<int>(v) - 7 : static_cast<int>(v) + 25;
}

int NOem4RangeBase::ChannelOf(nDataMsg& msg, int i, unsigned word, nTrStat& status)
{
    // A bad tracking word, or a second record for a channel and signal, loses
    // that observation only.
    try {
        status.SetOem4(word);
        return AssignChannel(status);
    } catch (const nExcept& e) {
        InvalidField(msg, StatusField(i), "tracking status", "%s", e.Message().c_str());
        return -1;
    }
}

int NOem4RangeBase::SetGlonassFrequency(nDataMsg& msg, int i, int r, unsigned field)
{
    ARRAY& a = Record(r);
    int k = GlonassIndex(field);
    if (k < 0) {
        InvalidField(msg, StatusField(i), "glonass frequency", "value of %u", field);
        // AssignChannel has already marked the slot in use; without the release EndOfLog would
        // list the dropped observation.
        ReleaseChannel(r);
        return 0;
    }
    nTrStat s = a.trackingStatus.Get();
    s.SetGlonassChannel(k);
    a.trackingStatus.Set(s);
    a.glonassFrequency.Set(k);
    return 1;
}

int NOem4RangeBase::DecodeRanges(nDataMsg& msg, const unsigned char* raw, int recordSize,
                                 int asciiFields)
{
    Reset();
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return 1;
    if (raw[0] == 0xAA) {
        const int32_t n = nLeI32(raw + body);
        // The records announced must lie inside the message.
        const long long available = nMessageLength(raw) - body - 4 - kCrcSize;
        // With body at 28, two 44-byte records need 28 + 4 + 88 + 4 = 124 bytes. The product is
        // taken in 64 bits because a corrupt count times the record size can overflow an int.
        if (n < 0 || static_cast<long long>(n) * recordSize > available) {
            InvalidField(msg, 1, "number of observations", "value of %d", n);
            return 1;
        }
        for (int i = 0; i < n; ++i)
            DecodeRecord(msg, i, raw + body + 4 + recordSize * i);
    } else {
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                               static_cast<size_t>(body), ",;");
        const long n = nLeadingLong(f[0]);
        std::vector<const char*> fields(static_cast<size_t>(asciiFields));
        for (long i = 0; i < n; ++i) {
            const int first = 1 + asciiFields * static_cast<int>(i);
            // The text count is not checked beforehand: the first record whose last field is
            // absent ends the loop, and the complete records before it are kept.
            if (!f.Has(first + asciiFields - 1)) {
                NotEnoughFields(msg);
                break;
            }
            for (int k = 0; k < asciiFields; ++k)
                fields[static_cast<size_t>(k)] = f[first + k];
            DecodeAsciiRecord(msg, static_cast<int>(i), fields.data());
        }
    }
    const int ts = timeStatus;
    fineTime = ts == 160 || ts == 180;
    validTime = fineTime || ts == 40 || ts == 100 || ts == 120;
    EndOfLog();
    return static_cast<int>(sequenceNumber);
}

int NLogRANGE::Decode(nDataMsg& msg, const unsigned char* raw)
{
    return DecodeRanges(msg, raw, 44, 10);
}

void NLogRANGE::DecodeRecord(nDataMsg& msg, int i, const unsigned char* p)
{
    Store(msg, i,
          Values{nLeU16(p), nLeU16(p + 2), nLeF64(p + 4), nLeF32(p + 12), nLeF64(p + 16),
                 nLeF32(p + 24), nLeF32(p + 28), nLeF32(p + 32), nLeF32(p + 36), nLeU32(p + 40)});
}

void NLogRANGE::DecodeAsciiRecord(nDataMsg& msg, int i, const char* const* f)
{
    // Reals the binary form carries as floats are rounded alike.
    auto real32 = [](const char* t) {
        return static_cast<double>(static_cast<float>(nLeadingDouble(t)));
    };
    Store(msg, i,
          Values{static_cast<int>(nLeadingLong(f[0])), static_cast<unsigned>(nLeadingLong(f[1])),
                 nLeadingDouble(f[2]), real32(f[3]), nLeadingDouble(f[4]), real32(f[5]), real32(f[6]),
                 real32(f[7]), real32(f[8]), HexToInt(f[9])});
}

void NLogRANGE::Store(nDataMsg& msg, int i, const Values& v)
{
    nTrStat status;
    const int r = ChannelOf(msg, i, v.status, status);
    if (r < 0)
        return;
    if (status.systemType == 1 && !SetGlonassFrequency(msg, i, r, v.glonassField))
        return;
    Record(r).SetValues(v.prn, v.psr, v.psrStd, v.adr, v.adrStd, v.doppler, v.cno, v.lock);
}

int NLogRANGECMP::Decode(nDataMsg& msg, const unsigned char* raw)
{
    return DecodeRanges(msg, raw, 24, 1);
}

void NLogRANGECMP::DecodeAsciiRecord(nDataMsg& msg, int i, const char* const* f)
{
    unsigned char bytes[24] = {};
    // One hex field carries the whole packed record, 48 digits for 24 bytes, so both forms share
    // the bit unpacking in DecodeRecord.
    HexToBytes(f[0], reinterpret_cast<char*>(bytes), 24);
    DecodeRecord(msg, i, bytes);
}

void NLogRANGECMP::DecodeRecord(nDataMsg& msg, int i, const unsigned char* p)
{
    const uint32_t w0 = nLeU32(p), w1 = nLeU32(p + 4), w2 = nLeU32(p + 8), w3 = nLeU32(p + 12),
                   w4 = nLeU32(p + 16), w5 = nLeU32(p + 20);
    nTrStat status;
    const int r = ChannelOf(msg, i, w0, status);
    if (r < 0)
        return;
    ARRAY& a = Record(r);
    int32_t doppler = static_cast<int32_t>(w1 << 4) >> 4;  // 28-bit two's complement
    a.doppler.Set(doppler / 256.0);
    // The pseudorange is a 36-bit two's complement number in 1/128 m: w2 holds the upper 32 bits
    // and the top nibble of w1 the lowest four. With w2 = 8 and that nibble 0 the value is 128, or
    // 1 m. Bit 31 of w2 is the sign.
    int64_t psr = static_cast<int64_t>(w2) << 4 | (w1 >> 28);
    if (w2 & 0x80000000u)
        psr -= int64_t(1) << 36;
    a.pseudorange.Set(psr / 128.0);
    const double c = static_cast<int32_t>(w3) / 256.0;
    a.pseudorangeStdDev.Set(nPsrStdFromCode(w4 & 0xF));
    a.carrierPhaseStdDev.Set((((w4 >> 4) & 0xF) + 1) / 512.0);
    const int prn = static_cast<int>((w4 >> 8) & 0xFF);
    // Lock time has 21 bits in units of 1/32 s, the upper five from w5: 32 in w4's half and 1 in
    // w5 give 65568 / 32 = 2049 s.
    a.lockTime.Set(((w4 >> 16) | (w5 & 0x1F) << 16) / 32.0);
    a.cToNo.Set(20.0 + ((w5 >> 5) & 0x1F));
    // Must come before the wavelength: it writes the GLONASS channel into the stored tracking
    // status, from which the frequency is read below.
    if (status.systemType == 1 && !SetGlonassFrequency(msg, i, r, (w5 >> 10) & 0x3F))
        return;
    a.prn.Set(prn);
    const double wavelength = kSpeedOfLight / a.trackingStatus.Get().GetFrequency();
    a.carrierPhase.Set(nUnwrapCarrierPhase(a.pseudorange.Get(), wavelength, c));
    // A record with PRN 0 is dropped without a report.
    if (prn == 0)
        ReleaseChannel(r);
}

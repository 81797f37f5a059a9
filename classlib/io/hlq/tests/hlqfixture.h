/*
 * Builds complete session files in memory for the reader tests. hlqFile and halvorD each lay down
 * a header and the shared UTC record, then append the ephemerides and packed blocks given by the
 * test. hlqEphemeris and halvorDEphemeris wrap one ephemeris as its layout stores it. Some
 * arguments write a wrong length, checksum or first word on purpose, so that refusals can be
 * tested.
 */
#pragma once
// Test-only writers of HLQ session files in both layouts, from the layout
// tables.

#include <cstring>
#include <vector>

#include "classlib/io/ashtech/tests/packedfixture.h"
#include "classlib/io/hlq/nhlqfile.h"

namespace kestrova::hlqfixture {

using namespace ashtechtest;

inline void putBE16(Bytes& b, size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

// Only the first alpha and the first beta are set; the others stay 0. The leap seconds are fixed
// at 14, which the tests expect back.
inline Bytes ionoUtc(int week, uint32_t tot)
{
    Bytes b(76, 0);
    Writer w(b, 0, true);
    w.Put<float>(0, 1.5e-8f);
    w.Put<float>(16, 90112.0f);
    w.Put<double>(32, -1.2e-9);
    w.Put<double>(40, 3.5e-15);
    w.Put<uint32_t>(48, tot);
    w.Put<int16_t>(52, static_cast<int16_t>(week));
    w.Put<int16_t>(54, 14);
    return b;
}

struct HLQ {
    int week = 907;
    std::vector<Bytes> ephemerides;  // 129 bytes each
    std::vector<Bytes> blocks;       // packed bodies of kind 2
    uint32_t areaLength = 0xFFFFFFFF;  // the ephemeris area's length field, unless computed
    bool rawHeader = true;
};

inline Bytes hlqFile(const HLQ& h)
{
    Bytes b(8, 0);
    Writer(b, 0, false).Put<uint32_t>(4, 2300);
    // The fields are placed at the offsets of the long session header, and the gaps between them
    // stay 0.
    Bytes session(102, 0);
    putBE16(session, 10, static_cast<unsigned>(h.week));
    std::memcpy(session.data() + 21, "R12", 3);
    std::memcpy(session.data() + 24, "A34", 3);
    std::memcpy(session.data() + 31, "TXB", 3);
    Writer(session, 0, true).Put<float>(60, 1.625f);
    std::memcpy(session.data() + 95, "HLQ9", 4);
    b.insert(b.end(), session.begin(), session.end());
    const Bytes iu = ionoUtc(h.week, 61440);
    b.insert(b.end(), iu.begin(), iu.end());
    b.resize(b.size() + INHLQFile::kAlmanacSize, 0);
    Bytes area;
    for (const Bytes& e : h.ephemerides)
        area.insert(area.end(), e.begin(), e.end());
    const size_t at = b.size();
    b.resize(at + 4);
    // The length normally follows from the ephemerides added; any value but 0xFFFFFFFF replaces
    // it, so it can disagree with the bytes that follow.
    Writer(b, at, false).Put<uint32_t>(0, h.areaLength != 0xFFFFFFFF ? h.areaLength : static_cast<uint32_t>(area.size()));
    // The last ephemeris body runs one byte past the area, so the observation header appended next
    // supplies its final byte.
    b.insert(b.end(), area.begin(), area.end());
    Bytes raw(90, 0);
    if (h.rawHeader)
        std::memcpy(raw.data(), "Version:", 8);
    b.insert(b.end(), raw.begin(), raw.end());
    for (const Bytes& body : h.blocks) {
        b.push_back(0x00);
        b.push_back(0x09);
        b.insert(b.end(), body.begin(), body.end());
    }
    return b;
}

// A record of the ephemeris area: satellite, a byte not used, the body.
inline Bytes hlqEphemeris(int satellite, const AshtechEphemerisRecord& e)
{
    Bytes r(2, 0);
    r[0] = static_cast<unsigned char>(satellite);
    PutEphemerisBody(r, 2, e, false);
    r.resize(129);  // the body's last byte lies in the next record
    return r;
}

struct Record {
    int type;
    Bytes body;
};

inline Bytes halvorD(int week, const std::vector<Record>& records, int sumError = 0, uint32_t first = 0x48414C56)
{
    Bytes b(80, 0);
    Writer(b, 0, true).Put<uint32_t>(0, first);
    putBE16(b, 14, static_cast<unsigned>(week));
    std::memcpy(b.data() + 25, "R56", 3);
    putBE16(b, 64, 2);
    // Summed after the last header field is set, since a later change would break the checksum.
    // Words 0 to 38 cover bytes 0 to 77; a sumError of 1 makes the stored value one too high.
    unsigned sum = 0;
    for (int i = 0; i < 39; ++i)
        sum += static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
    putBE16(b, 78, (sum + static_cast<unsigned>(sumError)) & 0xFFFF);
    // Week 0 is deliberate: the reader must then leave the UTC reference time unset.
    const Bytes iu = ionoUtc(0, 61440);
    b.insert(b.end(), iu.begin(), iu.end());
    b.resize(NHalvorDFile::kRecords, 0);
    for (const Record& r : records) {
        b.push_back(static_cast<unsigned char>(r.type >> 8));
        b.push_back(static_cast<unsigned char>(r.type));
        b.insert(b.end(), r.body.begin(), r.body.end());
    }
    return b;
}

inline Record halvorDEphemeris(int satellite, const AshtechEphemerisRecord& e)
{
    Bytes body;
    PutEphemerisBody(body, 0, e, true);
    // Stored less one, so satellite 7 is written as 6 and the reader adds the one back. Zeros then
    // fill the record to 132 bytes.
    body.push_back(static_cast<unsigned char>(satellite - 1));
    body.resize(132, 0);
    return {3, body};
}

}  // namespace kestrova::hlqfixture

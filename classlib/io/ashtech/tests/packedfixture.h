/*
 * Packs observation epochs into bit fields and lays records into the blocks of a U-file. BitWriter
 * appends fields without byte alignment, PackedBlock uses it to write a whole epoch, and Epoch
 * supplies one with recognisable values. The record builders put a four-byte tag before their
 * data, and UFile joins the records into one stream and cuts it into blocks, so a record may cross
 * a block border.
 */
#pragma once
// Test-only writer of packed observation blocks, bit by bit from the block
// layout, and of Ashtech U-files (records laid into 512-byte blocks).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/io/ashtech/ashtpacked.h"
#include "classlib/io/ashtech/tests/ashtfixture.h"

namespace kestrova::ashtechtest {

// Bit position 0 is the start of the buffer whatever the buffer holds, so it must be empty at
// first; otherwise the bits would be ORed into existing bytes.
class BitWriter {
public:
    explicit BitWriter(Bytes& b) : b_(b) {}
    // Writes the low n bits of v, highest first, from the top bit of a byte downwards. Put(0xC, 4)
    // and then Put(3, 6) give the bytes 0xC0 0xC0.
    void Put(uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (bit_ / 8 >= b_.size())
                b_.push_back(0);
            if (v >> i & 1)
                b_[bit_ / 8] |= static_cast<unsigned char>(0x80 >> (bit_ % 8));
            ++bit_;
        }
    }
    // Cuts the two's complement to n bits: -1 in 25 bits is 0x1FFFFFF. n must be below 64, as the
    // shift is undefined at 64.
    void PutSigned(int64_t v, int n) { Put(static_cast<uint64_t>(v) & ((uint64_t{1} << n) - 1), n); }

private:
    Bytes& b_;
    size_t bit_ = 0;
};

// The block's bytes, padded to the size of its kind; `countField` replaces
// three times the count when given.
inline Bytes PackedBlock(const AshtechPackedBlock& b, int kind, int countField = -1)
{
    Bytes out;
    BitWriter w(out);
    w.Put(0xC, 4);
    w.Put(countField >= 0 ? static_cast<unsigned>(countField) : 3u * static_cast<unsigned>(b.count), 6);
    for (int i = 0; i < b.count; ++i) {
        const AshtechPackedSat& s = b.sat[i];
        uint64_t t;
        // The double goes in as its 64-bit pattern; memcpy reads it without breaking the aliasing
        // rules.
        std::memcpy(&t, &s.transitTime, 8);
        // Five bits reach only 31, so PRN 1 to 32 is stored as 0 to 31.
        w.Put(s.prn - 1u, 5);
        w.Put(0, 6);
        w.Put(s.caStatus, 8);
        w.Put(t, 64);
        w.PutSigned(s.doppler, 25);
        w.Put(0, 8);
        w.Put(s.l1Sign != 0, 1);
        w.Put(s.l1Cycles, 28);
        w.Put(s.l1Fraction, 11);
        w.Put(0, 7 + 14 + 8);
    }
    // The block is not ordered by satellite: one section of 185 bits for each satellite comes
    // first, then the 91-bit P1 sections, then the 117-bit P2 sections.
    for (int i = 0; i < b.count; ++i) {
        w.Put(0, 11);
        w.Put(b.sat[i].p1Status, 8);
        w.PutSigned(b.sat[i].p1Offset, 21);
        w.Put(0, 8 + 21 + 14 + 8);
    }
    for (int i = 0; i < b.count; ++i) {
        const AshtechPackedSat& s = b.sat[i];
        w.Put(0, 11);
        w.Put(s.p2Status, 8);
        w.PutSigned(s.p2Offset, 21);
        w.Put(0, 8);
        w.Put(s.l2Sign != 0, 1);
        w.Put(s.l2Cycles, 28);
        w.Put(s.l2Fraction, 11);
        w.Put(0, 7 + 14 + 8);
    }
    w.Put(b.msOfWeek, 30);
    // The 11 extra bits shift everything behind them, so reading a block as the wrong kind garbles
    // site and position.
    if (kind == 2)
        w.Put(b.week, 11);
    for (char c : b.site)
        w.Put(static_cast<unsigned char>(c), 8);
    w.PutSigned(b.x, 31);
    w.PutSigned(b.y, 31);
    w.PutSigned(b.z, 31);
    // Three satellites take 10 + 3 * 393 + 155 = 1344 bits, or 168 bytes, in kind 1 and 170 bytes
    // in kind 2. The resize adds zeros up to the full 182 or 184.
    out.resize(static_cast<size_t>(AshtechPackedBlockSize(kind, b.count)));
    return out;
}

// A block of n satellites PRN 1..n with distinct values, at a site.
inline AshtechPackedBlock Epoch(int n, uint32_t msOfWeek, const char* site = "A001", int week = 907)
{
    AshtechPackedBlock b;
    b.count = n;
    for (int i = 0; i < n; ++i) {
        AshtechPackedSat& s = b.sat[i];
        s.prn = static_cast<uint8_t>(i + 1);
        s.transitTime = 0.07 + 0.001 * i;
        s.doppler = -1234567 + i;
        s.l1Cycles = 1000000u + static_cast<uint32_t>(i);
        s.l1Fraction = 200;
        s.p1Offset = 150 + i;
        s.p2Offset = -250 - i;
        s.l2Cycles = 700000u + static_cast<uint32_t>(i);
        s.l2Fraction = 1999;
    }
    b.msOfWeek = msOfWeek;
    b.week = static_cast<uint16_t>(week);
    // Copies exactly four characters without a terminator, so site must have at least four.
    std::memcpy(b.site, site, 4);
    b.x = 123456789;
    b.y = -98765432;
    b.z = 45678901;
    return b;
}

// U-file records.
inline Bytes ObservationRecord(const AshtechPackedBlock& b, int countField = -1)
{
    Bytes r = {'B', 'R', 0x00, 0x09};
    const Bytes body = PackedBlock(b, 2, countField);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// 144 bytes in all. The 128-byte ephemeris starts at body byte 1, and the PRN stands behind it at
// 129, counted from 0.
inline Bytes EphemerisRecord(int prn, const AshtechEphemerisRecord& e)
{
    Bytes r = {'E', 'R', 'E', 'C'};
    Bytes body(140, 0);
    PutEphemerisBody(body, 1, e, false);
    body[129] = static_cast<unsigned char>(prn - 1);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// The tag must have four characters. The record's full length is 4 + body.
inline Bytes OtherRecord(const char* tag, size_t body)
{
    Bytes r(tag, tag + 4);
    r.resize(4 + body, 0x33);
    return r;
}

// The record stream cut into blocks of a 4-byte header and 508 data bytes.
inline Bytes UFile(const std::vector<Bytes>& records)
{
    // A stream of 600 bytes becomes 4 + 508 and 4 + 92 bytes, 608 in the file; the last block is
    // not padded.
    Bytes stream;
    for (const Bytes& r : records)
        stream.insert(stream.end(), r.begin(), r.end());
    Bytes file;
    for (size_t i = 0; i < stream.size(); i += 508) {
        // The fourth byte is the block's number, which starts again at 0 after 255.
        const unsigned char header[4] = {0xB1, 0x0C, 0x4B, static_cast<unsigned char>(i / 508)};
        file.insert(file.end(), header, header + 4);
        file.insert(file.end(), stream.begin() + static_cast<long>(i),
                    stream.begin() + static_cast<long>(std::min(stream.size(), i + 508)));
    }
    return file;
}

}  // namespace kestrova::ashtechtest

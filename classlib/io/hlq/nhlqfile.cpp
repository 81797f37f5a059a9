/*
 * Opening a file scans it once, noting where each ephemeris and observation block starts but
 * decoding neither; decoding happens when a caller asks for the current one. OpenHLQFile tries the
 * HLQ layout, then HalvorD. Both constructors fill the same session header, UTC record, epoch runs
 * and orbit list, so the base class can serve either layout. A seek has to succeed before its
 * read: SeekEpoch before ReadEpochBlock, SeekOrbit before ReadOrbit.
 */
#include "classlib/io/hlq/nhlqfile.h"

#include <cstring>

#include "classlib/base/bytefield.h"

namespace kestrova {
namespace {

template <class T>
T be(const unsigned char* p)
{
    return bytefield::GetBE<T>(p);
}

// Satellite count of a block's first two body bytes; -1 unless 1 to 12.
int blockCount(const unsigned char* b)
{
    const int n = AshtechPackedCount(b);
    return n >= 1 && n <= AshtechPackedBlock::kMaxSatellites ? n : -1;
}

}  // namespace

// Reads the first 56 bytes of the record with no bounds test, so the caller must have checked that
// they are there. The alphas and betas are stored as floats and widened to double.
HLQIonoUtcRecord DecodeHLQIonoUtc(const unsigned char* b)
{
    HLQIonoUtcRecord r;
    for (int i = 0; i < 4; ++i) {
        r.alpha[i] = be<float>(b + 4 * i);
        r.beta[i] = be<float>(b + 16 + 4 * i);
    }
    r.A0 = be<double>(b + 32);
    r.A1 = be<double>(b + 40);
    r.tot = be<uint32_t>(b + 48);
    r.week = be<int16_t>(b + 52);
    r.leapSeconds = be<int16_t>(b + 54);
    return r;
}

INHLQFile::INHLQFile(const NString& name)
{
    if (!view_.Open(name.Chars()))
        throw NXHLQFile(NXHLQFile::kCannotOpen);
}

bool INHLQFile::ReadEpochBlock(AshtechPackedBlock& block)
{
    const NRecordRuns::Run* r = runs_.Current();
    if (!r)
        return false;
    // Undoes the packing of AddEpoch: 5 satellites of kind 2 give tag 5 * 4 + 2 = 22, and 22 / 4 =
    // 5, 22 % 4 = 2. The kind must therefore stay below 4.
    const int count = r->tag / 4, kind = r->tag % 4;
    const int size = AshtechPackedBlockSize(kind, count);
    const unsigned char* bytes = view_.At(Position(), size);
    if (!bytes)
        return false;
    // The decoder refuses a block by throwing. Turning that into false lets a caller seek on to
    // the next epoch instead of giving up the file.
    try {
        DecodeAshtechPackedBlock(bytes, size, count, kind, block);
        return true;
    } catch (const NXAshVFile&) {
        return false;
    }
}

void INHLQFile::GetIonoParams(double alpha[4], double beta[4]) const
{
    std::memcpy(alpha, ionoUtc_.alpha, sizeof ionoUtc_.alpha);
    std::memcpy(beta, ionoUtc_.beta, sizeof ionoUtc_.beta);
}

void INHLQFile::GetUTCModel(NGPSUTCModel& m) const
{
    m.referenceTime = ::NGPSTime::IsValid(ionoUtc_.week, ionoUtc_.tot) ? NGPSTime(ionoUtc_.week, ionoUtc_.tot)
                                                                      : NGPSTime();
    m.leapSeconds = ionoUtc_.leapSeconds;
    m.A0 = ionoUtc_.A0;
    m.A1 = ionoUtc_.A1;
}

// An orbit_ of -1 means no current ephemeris. Mode 2 does not advance from there, so after running
// off the end each further "next" returns false until mode 1 starts again.
bool INHLQFile::SeekOrbit(int mode)
{
    if (mode == 1)
        orbit_ = 0;
    else if (mode == 2 && orbit_ >= 0)
        ++orbit_;
    else if (mode != 2)
        throw NXHLQFile(NXHLQFile::kFormat);
    if (orbit_ < 0 || orbit_ >= static_cast<int>(orbits_.size())) {
        orbit_ = -1;
        return false;
    }
    return true;
}

void INHLQFile::ReadOrbit(AshtechEphemerisRecord& record, int& satellite)
{
    if (orbit_ < 0)
        throw NXHLQFile(NXHLQFile::kFormat);
    const Orbit& o = orbits_[static_cast<size_t>(orbit_)];
    const unsigned char* body = view_.At(o.body, kAshtechEphemerisBody);
    if (!body)
        throw NXHLQFile(NXHLQFile::kFormat);
    // 10-bit weeks in the period of the session.
    const NGPSTime reference = session_.week > 0 ? NGPSTime(session_.week, 0) : NGPSTime();
    record = DecodeAshtechEphemeris(body, o.bigEndian, reference);
    satellite = o.satellite;
}

NHLQFile::NHLQFile(const NString& name) : INHLQFile(name)
{
    // 2430 bytes cover the two leading words, session header, UTC record, almanac space and the
    // ephemeris area's 4-byte length. One test here makes the reads through head below valid.
    const unsigned char* head = view_.At(0, kEphemerisArea + 4);
    if (!head || nLeU32(head) != 0 || nLeU32(head + 4) != 2300)
        throw NXHLQFile(NXHLQFile::kFormat);
    session_ = DecodeAshtechSessionHeader(head + 8, kAshtechLongForm);
    ionoUtc_ = DecodeHLQIonoUtc(head + 8 + AshtechSessionHeader::kLongSize);
    // The area must hold whole records and end within the file: a length of 258 is two
    // ephemerides, 259 is refused.
    const int64_t area = nLeU32(head + kEphemerisArea);
    if (area % kEphemerisSize != 0 || kEphemerisArea + 4 + area > view_.Size())
        throw NXHLQFile(NXHLQFile::kFormat);
    const int64_t n = area / kEphemerisSize;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t record = kEphemerisArea + 4 + kEphemerisSize * k;
        const unsigned char* sat = view_.At(record, 1);
        // Byte 0 the satellite, then one byte not used before the body.
        orbits_.push_back({record + 2, sat ? sat[0] : 0, false});
    }
    // The observation header; without its label only the label is passed.
    int64_t p = kEphemerisArea + 4 + area;
    NAshtechRawHeader raw;
    const unsigned char* label = view_.At(p, NAshtechRawHeader::kSize);
    p += label && DecodeAshtechRawHeader(label, NAshtechRawHeader::kSize, raw) ? NAshtechRawHeader::kSize : 10;
    // Blocks: 0x00 0x09, then the body. A block that fails its test ends
    // the epochs (nothing tells where the next one starts); the first one
    // must pass.
    for (bool first = true;; first = false) {
        const unsigned char* b = view_.At(p, 4);
        // Fewer than 4 bytes left give a null b and so count -1, the same as a wrong marker. A
        // count of at least 1 makes size positive, so p moves forward on each pass.
        const int count = b && b[0] == 0x00 && b[1] == 0x09 ? blockCount(b + 2) : -1;
        const int64_t size = count > 0 ? AshtechPackedBlockSize(2, count) : 0;
        if (count < 0 || p + 2 + size > view_.Size()) {
            if (first)
                throw NXHLQFile(NXHLQFile::kFormat);
            unread_ = view_.Size() - p;
            break;
        }
        // The body is recorded, not the marker, so the distance from one body to the next is its
        // size plus the 2 marker bytes.
        AddEpoch(count, 2, p + 2, size + 2);
        p += 2 + size;
        if (p == view_.Size())
            break;
    }
}

bool NHalvorDFile::IsHalvorDHeader(const unsigned char* b)
{
    // Eighty zero bytes would sum to 0 and match a stored checksum of 0, so a zero first word is
    // refused before summing. It also keeps the layouts apart, as the HLQ layout requires that
    // word to be 0.
    if (nLeU32(b) == 0)
        return false;
    unsigned sum = 0;
    for (int i = 0; i < 39; ++i)
        sum += be<uint16_t>(b + 2 * i);
    return (sum & 0xFFFF) == be<uint16_t>(b + 78);
}

NHalvorDFile::NHalvorDFile(const NString& name) : INHLQFile(name)
{
    const unsigned char* head = view_.At(0, AshtechSessionHeader::kShortSize + HLQIonoUtcRecord::kSize);
    if (!head || !IsHalvorDHeader(head))
        throw NXHLQFile(NXHLQFile::kFormat);
    session_ = DecodeAshtechSessionHeader(head, kAshtechShortForm);
    ionoUtc_ = DecodeHLQIonoUtc(head + AshtechSessionHeader::kShortSize);
    int64_t p = kRecords;
    for (bool first = true; p + 2 <= view_.Size(); first = false) {
        const int type = be<uint16_t>(view_.At(p, 2));
        const unsigned char* b = view_.At(p + 2, 2);
        // Read for every type but used only for 8 and 9; types 3 and 6 have fixed sizes, and what
        // these two bytes hold there does not matter.
        const int count = b ? blockCount(b) : -1;
        const int kind = type == 8 ? 0 : 1;
        int64_t body = -1;
        if (type == 3)
            body = kAshtechShortFormSize;
        else if (type == 6)
            body = 20;
        else if ((type == 8 || type == 9) && count > 0)
            body = AshtechPackedBlockSize(kind, count);
        // An unknown type or a bad count: nothing tells where the next
        // record starts. The first record must be known.
        if (body < 0 && first)
            throw NXHLQFile(NXHLQFile::kFormat);
        // A known record cut short ends the scan without refusing the file, even when it is the
        // first.
        if (body < 0 || p + 2 + body > view_.Size())
            break;
        // The satellite number is stored less one in the byte after the ephemeris body: 6 means
        // satellite 7. The end-of-file test above already covers that byte.
        if (type == 3)
            orbits_.push_back({p + 2, view_.At(p + 2 + kAshtechEphemerisBody, 1)[0] + 1, true});
        else if (type != 6)
            AddEpoch(count, kind, p + 2, body + 2);
        p += 2 + body;
    }
    unread_ = view_.Size() - p;
}

bool NHalvorDFile::ReadEpochBlock(AshtechPackedBlock& block)
{
    if (!INHLQFile::ReadEpochBlock(block))
        return false;
    // The week comes from the session header, and a millisecond count past the week's end is
    // carried into it: 604800001 in session week 907 becomes week 908, 1 ms.
    block.week = static_cast<uint16_t>(session_.week);
    while (block.msOfWeek > 604800000u) {
        ++block.week;
        block.msOfWeek -= 604800000u;
    }
    return true;
}

void NHalvorDFile::GetUTCModel(NGPSUTCModel& m) const
{
    INHLQFile::GetUTCModel(m);
    // Narrower than the base class test: a week or time of 0 also leaves the reference time unset.
    // The leap seconds and both coefficients are kept.
    if (!(ionoUtc_.week > 0 && ionoUtc_.week < 32767 && ionoUtc_.tot > 0 && ionoUtc_.tot < 604800))
        m.referenceTime = NGPSTime();
}

std::unique_ptr<INHLQFile> OpenHLQFile(const NString& name)
{
    try {
        return std::make_unique<NHLQFile>(name);
    } catch (const NXHLQFile& e) {
        // Only a format error leads to the second layout. A file that cannot be opened is reported
        // at once, and if HalvorD refuses too, its exception reaches the caller.
        if (e.Code() != NXHLQFile::kFormat)
            throw;
    }
    return std::make_unique<NHalvorDFile>(name);
}

}  // namespace kestrova

/*
 * Maps a file of 512-byte blocks to one continuous record stream and finds the observation and
 * ephemeris records in it. The constructor opens the view, computes the stream length, checks the
 * first record and, if asked, walks the whole stream to build the index. Moves then only change
 * positions in that index, and the read methods fetch and decode the current record. Positions are
 * stream offsets throughout; the conversion to file offsets happens at the edge, in ReadStream and
 * CurrentFileOffset.
 */
#include "classlib/io/ashtech/nufofile.h"

#include <algorithm>
#include <cstring>

namespace kestrova {
namespace {

constexpr unsigned char kObservationTag[4] = {'B', 'R', 0x00, 0x09};
constexpr unsigned char kHeaderTag[4] = {'W', 'H', 0x00, 0x16};

// Body sizes leave out the four tag bytes.
struct FixedRecord {
    const char* tag;
    int body;
};
constexpr FixedRecord kFixed[] = {{"YREC", 104}, {"BHDR", 92}, {"EREC", NUFOFile::kEphemerisBody},
                                  {"AREC", 84},  {"MREC", 24}};

// Byte by byte rather than memcmp: the walk over damage asks at every offset,
// and a sanitised memcmp costs a call into the runtime each time.
bool isTag(const unsigned char* b, const void* tag)
{
    const auto* t = static_cast<const unsigned char*>(tag);
    return b[0] == t[0] && b[1] == t[1] && b[2] == t[2] && b[3] == t[3];
}

}  // namespace

NUFOFile::NUFOFile(const NString& name, bool index)
{
    if (!view_.Open(name.Chars()))
        throw NXUFOFile(NXUFOFile::kCannotOpen);
    const int64_t size = view_.Size();
    // A file of 1030 bytes has two full blocks and a tail of 6, so 2 * 508 + 2 = 1018 stream
    // bytes. A tail shorter than a block header adds nothing.
    streamLength_ = (size / kBlockSize) * kBlockData + std::max<int64_t>(0, size % kBlockSize - kBlockHeader);
    unsigned char tag[4];
    // ReadStream checks against streamLength_, so the length must be set before this.
    if (!ReadStream(0, tag, 4) || BodySize(tag, 4) < 0)
        throw NXUFOFile(NXUFOFile::kUnknownRecord);
    if (index)
        Index();
}

int64_t NUFOFile::FileToStream(int64_t file)
{
    const int64_t c = file % kBlockSize;
    if (c > 0 && c < kBlockHeader)
        throw NXUFOFile(NXUFOFile::kBadOffset);
    // A block's first byte counts as its first data byte: file offsets 512 and 516 both give
    // stream offset 508.
    if (c == 0)
        file += kBlockHeader;
    return file - kBlockHeader * (file / kBlockSize) - kBlockHeader;
}

bool NUFOFile::ReadStream(int64_t stream, unsigned char* out, int n)
{
    if (stream < 0 || n < 0 || stream + n > streamLength_)
        return false;
    while (n > 0) {
        // A chunk stops at the block's end so that the next header is stepped over: 4 bytes from
        // stream offset 506 are read as 2 at file offset 510 and 2 at 516.
        const int chunk = static_cast<int>(std::min<int64_t>(n, kBlockData - stream % kBlockData));
        const unsigned char* p = view_.At(StreamToFile(stream), chunk);
        if (!p)
            return false;
        std::memcpy(out, p, static_cast<size_t>(chunk));
        out += chunk;
        stream += chunk;
        n -= chunk;
    }
    return true;
}

int64_t NUFOFile::BodySize(const unsigned char* tag, int64_t body)
{
    for (const FixedRecord& r : kFixed)
        if (isTag(tag, r.tag))
            return r.body;
    if (isTag(tag, kHeaderTag))
        return 36;
    unsigned char b[2];
    if (isTag(tag, "WRDT") || isTag(tag, "DRC ")) {
        if (!ReadStream(body, b, 2))
            return -1;
        // A little-endian count of two-byte words, the words, and two closing bytes: a count of 3
        // gives 2 + 6 + 2 = 10.
        return 2 + 2 * (b[0] | b[1] << 8) + 2;
    }
    if (isTag(tag, kObservationTag)) {
        if (!ReadStream(body, b, 2))
            return -1;
        // No satellites would be a record of no size: damage.
        const int s = AshtechPackedCount(b);
        return s > 0 ? AshtechPackedBlockSize(2, s) : -1;
    }
    return -1;
}

void NUFOFile::Index()
{
    unsigned char tag[4];
    int64_t p = 0;
    while (ReadStream(p, tag, 4)) {
        const int64_t size = BodySize(tag, p + 4);
        // Two cases meet here: a negative size means no valid record starts at p, while a known
        // size that passes the end means the record is cut short.
        if (size < 0 || p + 4 + size > streamLength_) {
            // A record cut short at the end is dropped; damage elsewhere is
            // passed over to the next tag.
            if (size >= 0)
                break;
            // One byte at a time, since after damage the next tag can start at any offset.
            ++p;
            ++skipped_;
            continue;
        }
        if (isTag(tag, kObservationTag)) {
            unsigned char b[2];
            ReadStream(p + 4, b, 2);
            const int count = AshtechPackedCount(b);
            // The position is that of the body, and the added 4 is the next record's tag, so the
            // step leads from body to body when records of equal count follow one another.
            runs_.Add(p + 4, AshtechPackedBlockSize(2, count) + 4, count);
        } else if (isTag(tag, "EREC")) {
            ephemerides_.push_back(p + 4);
        }
        p += 4 + size;
    }
}

int64_t NUFOFile::CurrentFileOffset() const
{
    return runs_.Current() ? StreamToFile(runs_.Position()) : 0;
}

bool NUFOFile::ReadCurrentEpoch(AshtechPackedBlock& block)
{
    const NRecordRuns::Run* run = runs_.Current();
    if (!run)
        return false;
    // The run's tag is the satellite count, which fixes the record size without reading the count
    // again.
    const int size = AshtechPackedBlockSize(2, run->tag);
    unsigned char bytes[AshtechPackedBlock::kMaxSize];
    if (!ReadStream(runs_.Position(), bytes, size))
        return false;
    try {
        DecodeAshtechPackedBlock(bytes, size, run->tag, 2, block);
        // A decoding failure becomes false, so that a caller can move on to another record.
        return true;
    } catch (const NXAshVFile&) {
        return false;
    }
}

bool NUFOFile::FindEphemeris(int mode)
{
    if (mode == 1)
        ephemeris_ = 0;
    else if (mode == 2)
        ephemeris_ = ephemeris_ < 0 ? -1 : ephemeris_ + 1;
    else
        throw NXUFOFile(NXUFOFile::kBadOffset);
    if (ephemeris_ < 0 || ephemeris_ >= static_cast<int>(ephemerides_.size())) {
        ephemeris_ = -1;
        return false;
    }
    return true;
}

void NUFOFile::ReadEphemeris(AshtechEphemerisRecord& record, int& prn, const NGPSTime& reference)
{
    unsigned char body[kEphemerisBody];
    if (ephemeris_ < 0 || !ReadStream(ephemerides_[static_cast<size_t>(ephemeris_)], body, kEphemerisBody))
        throw NXUFOFile(NXUFOFile::kBadOffset);
    // The common 128-byte body follows one leading byte and is little-endian, as in the long form.
    record = DecodeAshtechEphemeris(body + 1, false, reference);
    // The byte right after that body, at 1 + 128 = 129, counts from zero: 0 is PRN 1 and 31 is PRN
    // 32. The range is left to the caller to check.
    prn = body[kPrnOffset] + 1;
}

}  // namespace kestrova

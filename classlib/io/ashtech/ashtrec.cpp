/*
 * Decodes big- and little-endian binary records from raw bytes and turns ephemerides into orbits.
 * A record passes from ReadAshtechEphemeris through DecodeAshtechEphemeris, which fixes its week,
 * to AshtechEphemerisToOrbit, which checks the ranges and scales the angles. The other routines
 * decode headers, derive a date from a file name, group epochs into site occupations and serve
 * file bytes through a cached block. The decoders that take only a pointer do no length check, so
 * their callers must supply the full record.
 */
#include "classlib/io/ashtech/ashtrec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "classlib/base/bytefield.h"
#include "classlib/base/geoconst.h"
#include "classlib/base/gpsweek.h"
#include "classlib/io/ncfile.h"
#include "classlib/log/ntime.h"
#include "classlib/log/obsnav/nephem.h"

namespace kestrova {
namespace {

class FieldReader {
public:
    FieldReader(const unsigned char* bytes, bool bigEndian) : p_(bytes), big_(bigEndian) {}
    template <class T>
    T At(int offset) const
    {
        return big_ ? bytefield::GetBE<T>(p_ + offset) : bytefield::GetLE<T>(p_ + offset);
    }

private:
    const unsigned char* p_;
    bool big_;
};

// The text ends at the first zero byte, or at the full width when the field has none, so a field
// without a terminator is not read past its end.
NCString zeroPaddedText(const unsigned char* bytes, int width)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    return NCString(text, static_cast<int>(strnlen(text, static_cast<size_t>(width))));
}

}  // namespace

int ResolveAshtechWeek(int week, const NGPSTime& reference)
{
    // A week that does not fit in ten bits is taken as already full and ignores the reference.
    if (!gpsweek::IsTenBit(week))
        return week;
    return gpsweek::Resolve(week, reference.IsZero() ? gpsweek::kNoReference : reference.Week(),
                            nTime::Now().GetGPSWeek());
}

// The fields lie packed without alignment, so each is read by its byte offset and not through a
// struct overlay. The last one, health, ends at byte 126 of the 128.
AshtechEphemerisRecord DecodeAshtechEphemeris(const unsigned char* body, bool bigEndian,
                                              const NGPSTime& reference)
{
    const FieldReader f(body, bigEndian);
    AshtechEphemerisRecord r;
    r.week = ResolveAshtechWeek(f.At<int16_t>(0), reference);
    r.timeOfWeek = f.At<int32_t>(2);
    r.tgd = f.At<float>(6);
    r.iodc = f.At<int32_t>(10);
    r.clockTime = f.At<int32_t>(14);
    r.af2 = f.At<float>(18);
    r.af1 = f.At<float>(22);
    r.af0 = f.At<float>(26);
    r.iode = f.At<int32_t>(30);
    r.deltaN = f.At<float>(34);
    r.m0 = f.At<double>(38);
    r.e = f.At<double>(46);
    r.sqrtA = f.At<double>(54);
    r.toe = f.At<int32_t>(62);
    r.cic = f.At<float>(66);
    r.crc = f.At<float>(70);
    r.cis = f.At<float>(74);
    r.crs = f.At<float>(78);
    r.cuc = f.At<float>(82);
    r.cus = f.At<float>(86);
    r.omega0 = f.At<double>(90);
    r.omega = f.At<double>(98);
    r.i0 = f.At<double>(106);
    r.omegaDot = f.At<float>(114);
    r.idot = f.At<float>(118);
    r.uraIndex = f.At<int16_t>(122);
    r.health = f.At<int16_t>(124);
    return r;
}

bool ReadAshtechEphemeris(AshtechEphemerisRecord& record, std::istream& in, int form,
                          const NGPSTime& reference)
{
    // Sized for the short form, 132 bytes, which also holds the 129 of the long form.
    unsigned char bytes[kAshtechShortFormSize];
    const bool longForm = form == kAshtechLongForm;
    const int size = longForm ? kAshtechLongFormSize : kAshtechShortFormSize;
    if (!in.read(reinterpret_cast<char*>(bytes), size))
        return false;
    // The long form has one byte before its little-endian body. The short form starts with its
    // big-endian body, and the four bytes after it are read but not decoded, which leaves the
    // stream at the next record.
    record = DecodeAshtechEphemeris(longForm ? bytes + 1 : bytes, !longForm, reference);
    return true;
}

bool AshtechEphemerisToOrbit(const AshtechEphemerisRecord& r, NGPSOrbit& orbit, int satellite,
                             double pi)
{
    // IODE must equal the low eight bits of IODC: an IODC of 341 (0x155) goes with an IODE of 85
    // (0x55). Both times are seconds of the week.
    if (r.week < 1 || r.week > 6000 || r.toe < 0 || r.toe > 604800 || r.timeOfWeek < 0 ||
        r.timeOfWeek > 700000 || r.health < 0 || r.health > 63 ||
        (r.iode & 0xFF) != (r.iodc & 0xFF))
        return false;
    // Time of week and toe can lie on either side of a week change, so the week of toe is worked
    // out separately from the record's week.
    const int week = gpsweek::WeekNear(r.week, r.timeOfWeek, r.toe);
    orbit.satellite = satellite;
    orbit.referenceTime = NGPSTime(week, r.toe);
    orbit.clockTime = orbit.referenceTime;
    orbit.a0 = r.af0;
    orbit.a1 = r.af1;
    orbit.a2 = r.af2;
    const double a = r.sqrtA * r.sqrtA;
    // Written as a negated test so that NaN fails as well as zero. It must come before the
    // division by the cube of a below; by now the orbit already holds its times and clock terms.
    if (!(a > 0))
        return false;
    NGPSEphemeris k;
    k.IODE = r.iode;
    k.IODC = r.iodc;
    k.M0 = r.m0 * pi;
    k.deltaN = r.deltaN * pi;
    // Computed mean motion plus the correction, in radians per second; k.deltaN must already be
    // scaled by pi here.
    k.n = std::sqrt(geoconst::kGpsGM / (a * a * a)) + k.deltaN;
    k.A = a;
    k.e = r.e;
    k.omega = r.omega * pi;
    k.i0 = r.i0 * pi;
    k.IDOT = r.idot * pi;
    k.Omega0 = r.omega0 * pi;
    k.OmegaDot = r.omegaDot * pi;
    k.Cuc = r.cuc;
    k.Cus = r.cus;
    k.Crc = r.crc;
    k.Crs = r.crs;
    k.Cic = r.cic;
    k.Cis = r.cis;
    k.TGD = r.tgd;
    k.health = r.health;
    // An index outside 0 to 15 has no variance to look up and gives an accuracy of 0.
    k.accuracy = r.uraIndex >= 0 && r.uraIndex <= 15 ? std::sqrt(nUraVariance(static_cast<unsigned>(r.uraIndex)))
                                                     : 0.0;
    // The record's own time, in seconds of the week of toe.
    k.transmissionTime = r.timeOfWeek + (r.week - week) * NGPSTime::kSecondsPerWeek;
    orbit.AssignEphemeris(k);
    // Valid from two hours before toe to four hours after it.
    orbit.validity.begin = orbit.referenceTime + (-7200.0);
    orbit.validity.end = orbit.referenceTime + 14400.0;
    return true;
}

bool DecodeAshtechRawHeader(const unsigned char* b, int length, NAshtechRawHeader& h)
{
    if (length < NAshtechRawHeader::kSize)
        return false;
    if (zeroPaddedText(b, 10) != NCString("Version:"))
        return false;
    h.version = b[10];
    h.firmware = zeroPaddedText(b + 11, 10);
    h.text2 = zeroPaddedText(b + 21, 10);
    h.text3 = zeroPaddedText(b + 31, 10);
    h.observationsPerSatellite = static_cast<int8_t>(b[47]);
    return true;
}

// For blt03a97.149 the stem gives year 97 and the extension day 149, so the result is 1 January
// plus 148 days, 29 May. The site characters and the session letter are not checked.
NGPSTime AshtechSessionDate(const std::string& path)
{
    const std::filesystem::path p(path);
    const std::string stem = p.stem().string();
    std::string ext = p.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    if (stem.size() != 8 || !std::isalpha(static_cast<unsigned char>(stem[0])) ||
        !digits(stem.substr(6)) || ext.size() != 3 || !digits(ext))
        return NGPSTime();
    const int day = std::stoi(ext);
    if (day < 1 || day > 366)
        return NGPSTime();
    NGPSTime t;
    t.SetDate(std::stoi(stem.substr(6)), 1, 1);
    return t.IsZero() ? t : t + 86400.0 * (day - 1);
}

bool NAshtechFileView::Open(const std::string& path)
{
    // Bytes held in memory take precedence; the stream then stays closed and At never touches the
    // block.
    held_ = NCHeldBytes(NString(path.c_str()));
    if (held_) {
        size_ = static_cast<int64_t>(held_->size());
        return true;
    }
    in_.open(path, std::ios::in | std::ios::binary);
    if (!in_.is_open())
        return false;
    in_.seekg(0, std::ios::end);
    size_ = static_cast<int64_t>(in_.tellg());
    if (size_ < 0)
        size_ = 0;
    // An empty block makes the first request load one.
    blockStart_ = blockLength_ = 0;
    return true;
}

// The pointer goes into the held bytes or the cached block. In the second case a later call may
// reload the block, so use or copy the bytes before asking again.
const unsigned char* NAshtechFileView::At(int64_t offset, int n)
{
    // The limit of half a block guarantees that a block centred on the request covers all of it.
    if (offset < 0 || n < 0 || n > kBlock / 2 || offset + n > size_ || !IsOpen())
        return nullptr;
    if (held_)
        return held_->data() + offset;
    // For offset 100000 and n = 4 in a large file the block starts at 100002 - 32768 = 67234. The
    // clamp keeps it inside the file near both ends.
    if (offset < blockStart_ || offset + n > blockStart_ + blockLength_) {
        // Centred on the request: searches run both ways.
        blockStart_ = std::clamp<int64_t>(offset + n / 2 - kBlock / 2, 0,
                                          std::max<int64_t>(0, size_ - kBlock));
        // A file shorter than a block is read whole into a buffer of its size.
        const int64_t length = std::min<int64_t>(kBlock, size_);
        if (static_cast<int64_t>(block_.size()) < length)
            block_.resize(static_cast<size_t>(length));
        // An earlier read that hit the end leaves error bits set, and seekg would fail until they
        // are cleared.
        in_.clear();
        in_.seekg(blockStart_);
        in_.read(reinterpret_cast<char*>(block_.data()), length);
        // The count really read is kept, so a short read is refused below and stale buffer bytes
        // are not returned.
        blockLength_ = in_.gcount();
        if (offset + n > blockStart_ + blockLength_)
            return nullptr;
    }
    return block_.data() + (offset - blockStart_);
}

AshtechSessionHeader DecodeAshtechSessionHeader(const unsigned char* b, int form)
{
    // The short form has a 4-byte prefix and lacks the long form's tail.
    const int shift = form == kAshtechLongForm ? 0 : 4;
    AshtechSessionHeader h;
    // Common fields sit four bytes later in the short form: the week is at 10 in the long form and
    // at 14 in the short one.
    h.week = bytefield::GetBE<int16_t>(b + 10 + shift);
    h.receiverNumber = zeroPaddedText(b + 21 + shift, 3);
    h.antennaNumber = zeroPaddedText(b + 24 + shift, 3);
    h.textB = zeroPaddedText(b + 31 + shift, 3);
    if (form == kAshtechLongForm) {
        h.antennaHeight = bytefield::GetBE<float>(b + 60);
        h.receiverModel = zeroPaddedText(b + 95, 5);
    } else {
        h.antennaHeight = bytefield::GetBE<uint16_t>(b + 64);
    }
    return h;
}

void AshtechSiteRuns::Add(const char* site, const NGPSTime& t, double x, double y, double z)
{
    // Only the first character is tested, so any name that begins with '?' ends the open
    // occupation.
    const bool moving = site[0] == '?';
    if (!open_) {
        if (moving)
            return;
        open_ = std::make_unique<NSiteObs>();
        open_->antennaHeight = height_;
        open_->start = t;
        open_->position.SetXYZ(x, y, z);
    } else if (moving) {
        // The list takes over the pointer, and open_ becomes null, ready for the next occupation.
        list_.Append(open_.release());
        return;
    }
    // Overwritten at each epoch, so the last one sets both name and end. The site text needs four
    // readable characters but no terminator.
    open_->name = NCString(site, 4);
    open_->end = t;
}

// Call after the last epoch: without it an occupation not closed by a '?' epoch would be destroyed
// with this object. A second call adds nothing.
void AshtechSiteRuns::Finish()
{
    if (open_)
        list_.Append(open_.release());
}

}  // namespace kestrova

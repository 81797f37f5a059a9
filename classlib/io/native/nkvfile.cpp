/*
 * Reads and writes the headers of native data files and follows the chain of site records. An open
 * sets name and mode, opens the stream, then reads the header if the mode includes input, or
 * writes it if the mode is output only. ReadHeader and WriteHeader are virtual, so the base
 * class's Open also handles the observation record of a derived object. ReadSiteDefinitions needs
 * obsHeader filled first, since it starts at firstSite and takes its reference week from
 * firstTime. The readers share one stream and clear its error flags before they seek.
 */
#include "classlib/io/native/nkvfile.h"

#include <cmath>
#include <numbers>
#include <cstring>
#include <memory>
#include <set>

#include "classlib/base/bytefield.h"
#include "classlib/base/gpsweek.h"
#include "classlib/io/nalloc.h"
#include "classlib/log/nbinhdr.h"
#include "classlib/log/ntime.h"

namespace kestrova {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// A mode with both in and out passes both tests. Open asks for reading first, so such a file has
// its header read, not overwritten.
bool forReading(int mode) { return mode & NCFile::ModeOf(std::ios::in); }
bool forWriting(int mode) { return mode & NCFile::ModeOf(std::ios::out); }

// A stored time: week and hundredths of a second. A 10-bit week is placed
// by the standing rule, nearest the file's full week when it has one.
NGPSTime storedTime(int week, int32_t hundredths, int referenceWeek = gpsweek::kNoReference)
{
    // With reference week 1526, a stored 502 becomes 502 + 1024 = 1526. A week such as 1600 does
    // not fit ten bits and is kept as it stands.
    if (gpsweek::IsTenBit(week))
        week = gpsweek::Resolve(week, referenceWeek, nTime::Now().GetGPSWeek());
    return NGPSTime(week, hundredths * 0.01);
}

// Reads n bytes at the read position; false when the file ends first.
bool readBytes(std::istream& in, unsigned char* out, int n)
{
    // A short read also sets the stream's fail flag, which must be cleared before a later seek can
    // work.
    in.read(reinterpret_cast<char*>(out), n);
    return in.gcount() == n;
}

// Stops at the first zero byte or after n bytes, so a text that fills its field needs no
// terminator.
NCString fieldText(const unsigned char* p, int n)
{
    int len = 0;
    while (len < n && p[len])
        ++len;
    return NCString(reinterpret_cast<const char*>(p), len);
}

void putTime(std::ostream& out, const NGPSTime& t)
{
    // Six bytes, low byte first: the week in two, hundredths of a second in four. Week 1526 goes
    // out as F6 05.
    unsigned char b[6];
    const int16_t week = static_cast<int16_t>(t.Week());
    const int32_t count = static_cast<int32_t>(t.Seconds() * 100.0);
    b[0] = static_cast<unsigned char>(week);
    b[1] = static_cast<unsigned char>(week >> 8);
    for (int k = 0; k < 4; ++k)
        b[2 + k] = static_cast<unsigned char>(static_cast<uint32_t>(count) >> (8 * k));
    out.write(reinterpret_cast<const char*>(b), 6);
}

}  // namespace

NKelvaneDataFile::NKelvaneDataFile(const NString& name, int mode, int protection)
{
    // The header must be set up before the open, because a file opened for output gets it written
    // at once.
    header.Init();
    name_ = name;
    mode_ = mode | ModeOf(std::ios::binary);
    protection_ = protection;
    // During construction the virtual header calls resolve to this class, so only the common
    // header is handled here.
    NKelvaneDataFile::Open();
}

// This also runs when a derived constructor throws, so a file opened there is closed as well.
NKelvaneDataFile::~NKelvaneDataFile()
{
    if (is_open())
        close();
}

void NKelvaneDataFile::Open()
{
    try {
        NCFile::Open();
    } catch (const NXFile&) {
        throw NXKelvaneDataFile(NXKelvaneDataFile::kCannotOpen);
    }
    if (forReading(mode_)) {
        try {
            ReadHeader();
        } catch (const NXKelvaneDataFile&) {
            // A throw out of the constructor skips this class's destructor, so the file is closed
            // here before the error goes on.
            Close();
            throw NXKelvaneDataFile(NXKelvaneDataFile::kBadHeader);
        }
    } else if (forWriting(mode_)) {
        WriteHeader();
    }
}

void NKelvaneDataFile::Open(int mode, int protection)
{
    mode_ = mode | ModeOf(std::ios::binary);
    protection_ = protection;
    // The qualified call is not virtual. An NKelvaneObsFile opened this way skips its own Open and
    // the type check in it, while the virtual ReadHeader still fills obsHeader.
    NKelvaneDataFile::Open();
}

void NKelvaneDataFile::Open(const NString& name, int mode, int protection)
{
    name_ = name;
    NKelvaneDataFile::Open(mode, protection);
}

void NKelvaneDataFile::Open(const char* name, int mode, int protection)
{
    NKelvaneDataFile::Open(NString(name ? name : ""), mode, protection);
}

void NKelvaneDataFile::ReadHeader()
{
    // A stream still marked as failed by an earlier read would ignore the seek.
    clear();
    seekg(0);
    if (!header.Read(*this)) {
        clear();
        throw NXKelvaneDataFile(NXKelvaneDataFile::kBadHeader);
    }
}

void NKelvaneDataFile::WriteHeader()
{
    seekp(0);
    header.Write(*this);
}

NKelvaneObsFile::NKelvaneObsFile(const NString& name, int mode, int protection)
{
    name_ = name;
    mode_ = mode | ModeOf(std::ios::binary);
    protection_ = protection;
    // The base's default constructor opens nothing, so the file is opened once, here, with the
    // type check.
    NKelvaneObsFile::Open();
}

void NKelvaneObsFile::Open()
{
    // An NXFile raised here reaches the caller unchanged; NKelvaneRcvr::Open relies on that to
    // translate it.
    NCFile::Open();
    if (forReading(mode_)) {
        ReadHeader();
        if (GetFileType() != 6) {
            Close();
            throw NXKelvaneObsFile(NXKelvaneObsFile::kBadHeader);
        }
    } else if (forWriting(mode_)) {
        WriteHeader();
    }
}

void NKelvaneObsFile::ReadHeader()
{
    clear();
    seekg(0);
    unsigned char r[NKVObsFileHeader::kSize];
    // A record cut short would leave stale values: it is refused whole.
    if (!header.Read(*this) || !(clear(), seekg(NKVObsFileHeader::kOffset)) ||
        !readBytes(*this, r, NKVObsFileHeader::kSize)) {
        clear();
        throw NXKelvaneObsFile(NXKelvaneObsFile::kBadHeader);
    }
    // All 512 bytes are in r before the first field changes, so a refused record leaves obsHeader
    // as it was. An index in r plus 128 is the file offset: r + 71 is int16At199.
    NKVObsFileHeader& h = obsHeader;
    h.textA = fieldText(r + 0, 17);
    h.textB = fieldText(r + 17, 5);
    h.byteAt150 = r[22];
    h.antennaHeight = nLeF32(r + 23);
    h.firstTime = storedTime(static_cast<int16_t>(nLeU16(r + 27)), nLeI32(r + 29));
    const int firstWeek = h.firstTime.Week();
    // A full first week serves as the reference for the last one; a first week that still fits ten
    // bits does not.
    h.lastTime = storedTime(static_cast<int16_t>(nLeU16(r + 33)), nLeI32(r + 35),
                            gpsweek::IsTenBit(firstWeek) ? gpsweek::kNoReference : firstWeek);
    h.x = nLeF64(r + 39);
    h.y = nLeF64(r + 47);
    h.z = nLeF64(r + 55);
    h.doubleAt191 = nLeF64(r + 63);
    h.int16At199 = static_cast<int16_t>(nLeU16(r + 71));
    // Eight bytes per satellite from r + 73; the 37th ends at r + 368, just before byteAt497.
    for (int k = 0; k < NKVObsFileHeader::kSatellites; ++k) {
        h.satellites[k].word[2] = nLeI32(r + 73 + 8 * k);
        h.satellites[k].word[3] = nLeI32(r + 77 + 8 * k);
    }
    h.byteAt497 = r[369];
    h.firstSite = nLeI32(r + 370);
    std::memcpy(h.reserved, r + 374, sizeof h.reserved);
}

void NKelvaneObsFile::WriteHeader()
{
    seekp(0);
    header.Write(*this);
    unsigned char r[NKVObsFileHeader::kSize] = {};
    const NKVObsFileHeader& h = obsHeader;
    // Longer texts are cut to their field, and shorter ones leave the zeros at which fieldText
    // stops.
    std::memcpy(r, h.textA.Chars(), std::min(17, h.textA.Length()));
    std::memcpy(r + 17, h.textB.Chars(), std::min(5, h.textB.Length()));
    r[22] = h.byteAt150;
    std::memcpy(r + 23, &h.antennaHeight, 4);
    // putTime writes straight to the stream, so the record goes out in pieces: 27 + 6 + 6 = 39
    // bytes, then the rest from r + 39. The bytes r[27] to r[38] are not sent.
    write(reinterpret_cast<const char*>(r), 27);
    putTime(*this, h.firstTime);
    putTime(*this, h.lastTime);
    std::memcpy(r + 39, &h.x, 8);
    std::memcpy(r + 47, &h.y, 8);
    std::memcpy(r + 55, &h.z, 8);
    std::memcpy(r + 63, &h.doubleAt191, 8);
    bytefield::PutLE(r + 71, h.int16At199);
    for (int k = 0; k < NKVObsFileHeader::kSatellites; ++k) {
        bytefield::PutLE(r + 73 + 8 * k, h.satellites[k].word[2]);
        bytefield::PutLE(r + 77 + 8 * k, h.satellites[k].word[3]);
    }
    r[369] = h.byteAt497;
    std::memcpy(r + 370, &h.firstSite, 4);
    std::memcpy(r + 374, h.reserved, sizeof h.reserved);
    write(reinterpret_cast<const char*>(r + 39), NKVObsFileHeader::kSize - 39);
}

// Reads part 1, then jumps to the file offset it holds for part 2, so the two parts need not be
// adjacent. Fields are set along the way, and an error in part 2 leaves those of part 1 filled.
void NKelvaneSiteObs::Read(NCFile& file)
{
    auto logHeader = [&](int32_t id, int wrongCode) {
        NBinaryLogHeader h;
        try {
            h.Read(file);
        } catch (const NCException&) {
            throw NXKelvaneSiteObs(NXKelvaneSiteObs::kNoLogHeader);
        }
        if (h.id != id)
            throw NXKelvaneSiteObs(wrongCode);
    };
    logHeader(kPart1Id, NXKelvaneSiteObs::kNotPart1);
    unsigned char p1[28];
    if (!readBytes(file, p1, sizeof p1))
        throw NXKelvaneSiteObs(NXKelvaneSiteObs::kShort);
    part2 = nLeI32(p1);
    kept[0] = nLeI32(p1 + 4);
    next = nLeI32(p1 + 8);
    kept[1] = nLeI32(p1 + 12);
    start = storedTime(static_cast<int16_t>(nLeU16(p1 + 16)), nLeI32(p1 + 18), referenceWeek);
    end = storedTime(static_cast<int16_t>(nLeU16(p1 + 22)), nLeI32(p1 + 24), referenceWeek);
    file.clear();
    file.seekg(part2);
    logHeader(kPart2Id, NXKelvaneSiteObs::kNotPart2);
    unsigned char p2[53];
    if (!readBytes(file, p2, sizeof p2))
        throw NXKelvaneSiteObs(NXKelvaneSiteObs::kShort);
    kept[2] = nLeI32(p2);
    name = fieldText(p2 + 4, 17);
    antennaHeight = static_cast<float>(nLeF64(p2 + 21));
    double lat = nLeF64(p2 + 29) * kDegreesPerRadian;
    double lon = nLeF64(p2 + 37) * kDegreesPerRadian;
    double h = nLeF64(p2 + 45);
    // The negated form also catches a NaN, which fails every comparison. One value out of range
    // zeroes all three, so a height of 200000 discards a good latitude too.
    if (!(lat >= -90 && lat <= 90 && lon >= -360 && lon <= 360 && h >= -1000 && h <= 100000))
        lat = lon = h = 0;
    position.SetPosition(lat, lon, h, GEOGD);
}

void NKelvaneObsFile::ReadSiteDefinitions(NCPTList<NSiteObs>& sites)
{
    sites.Clear();
    const int64_t length = GetLength();
    // A record takes at least 12 + 28 + 12 + 53 = 105 bytes, so a file of 850 bytes can hold no
    // more than 8.
    const int64_t most = length / NKelvaneSiteObs::kMinimumSize;
    std::set<int32_t> seen;
    for (int32_t at = obsHeader.firstSite; at != 0;) {
        // A repeated offset is found by the insert that fails. These cases end the chain quietly
        // and keep the sites read so far, whereas a record that cannot be read throws out of Read.
        if (at < 0 || at >= length || !seen.insert(at).second ||
            static_cast<int64_t>(seen.size()) > most)
            break;
        clear();
        seekg(at);
        auto site = NewOrThrow<NKelvaneSiteObs, NXKelvaneObsFile>(NXKelvaneObsFile::kNoMemory);
        const int firstWeek = obsHeader.firstTime.Week();
        if (!gpsweek::IsTenBit(firstWeek) && firstWeek != NGPSTime::kMaxWeek)
            site->referenceWeek = firstWeek;
        site->Read(*this);
        // The link is taken before the site is moved into the list, after which the pointer may no
        // longer be used.
        at = site->next;
        AppendOwned(sites, std::move(site));
    }
    ResetScanner();
}

}  // namespace kestrova

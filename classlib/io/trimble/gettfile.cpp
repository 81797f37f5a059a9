/*
 * Turns the records of a Trimble DAT file into observation epochs, site occupations and GPS
 * orbits. Each reader steps through the file with Read, picks records by type and checks the body
 * length before it decodes little-endian fields at fixed offsets. The constructors first scan
 * ahead for what later decoding lacks, a reference time for the receiver and a reference week for
 * the orbit loader, and then rewind. Epochs and sites are read through one shared file position,
 * so building the site list moves the epoch reading too. The functions at the end test what a file
 * contains and create the matching reader.
 */
#include "classlib/io/trimble/gettfile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "classlib/base/bytefield.h"
#include "classlib/base/gpsweek.h"
#include "classlib/io/nepochspan.h"

namespace kestrova {
namespace {

constexpr int kStation = 5, kOccupation = 8, kIonoUtc = 15, kSiteText = 16, kObservation = 17,
              kEphemeris = 21;
constexpr double kPi = 3.141592653589793;
// The factories' errors name the module and a fixed line.
constexpr const char* kModule = "classlib/io/gettfile";
constexpr int kReceiverLine = 42, kOrbitLine = 76;

// The caller must have checked that sizeof(T) bytes lie at p.
template <class T>
T le(const unsigned char* p)
{
    return bytefield::GetLE<T>(p);
}

// Weeks and seconds come straight from the file, so a pair that is not valid gives a default time
// instead of reaching the NGPSTime constructor.
NGPSTime timeOf(int week, double seconds)
{
    return ::NGPSTime::IsValid(week, seconds) ? NGPSTime(week, seconds) : NGPSTime();
}

// A zero-terminated text of a body, bounded by the body's end.
std::string text(const unsigned char* body, int length, int offset, size_t most = 255)
{
    // Without this check the subtraction below would go negative and become a huge size. With
    // length 51 and offset 43, at most 8 characters are read even if no zero ends them.
    if (offset >= length)
        return {};
    const char* p = reinterpret_cast<const char*>(body + offset);
    return std::string(p, strnlen(p, std::min(most, static_cast<size_t>(length - offset))));
}

// Blanks trimmed at both ends; the rest as written.
NCString clean(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return NCString();
    const size_t b = s.find_last_not_of(" \t");
    return NCString(s.substr(a, b - a + 1).c_str());
}

// A number written as text, read without the process locale; 0 when the
// text is no number.
double number(const std::string& s)
{
    // from_chars takes neither leading blanks nor a plus sign, so both are skipped here. It stops
    // at the first character that is not part of the number, so "12.5 m" gives 12.5.
    const size_t a = s.find_first_not_of(" \t+");
    double v = 0;
    if (a != std::string::npos && std::from_chars(s.data() + a, s.data() + s.size(), v).ec != std::errc())
        return 0;
    return v;
}

// Gives the callers one kind of error: a null from make, or any exception that is not an
// NCException, becomes an NCException with the module and the given line. An NCException from a
// reader's constructor passes through unchanged.
template <class T>
T* factory(int line, auto make)
{
    try {
        T* p = make();
        if (!p)
            throw NCException(0, kModule, line, nullptr, nullptr, nullptr);
        return p;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        throw NCException(0, kModule, line, nullptr, nullptr, nullptr);
    }
}

// The site occupations from the station, occupation and site text records,
// in file order.
class SiteBuilder {
public:
    // Both are kept by reference, so they must outlive the builder. Besides the list, the texts
    // can also fill the antenna serial in the header.
    SiteBuilder(NCPTList<NSiteObs>& list, NReceiverHeader& header) : list_(list), header_(header) {}

    void Station(int subType, const unsigned char* b, int n)
    {
        // A new station is taken only while no site is open. The 51 bytes cover all the fixed
        // fields, which end at 40, and the start of the text at 43.
        if (subType == 0 && !open_ && n >= 51) {
            open_ = std::make_unique<NTrimbleSiteObs>();
            open_->name = clean(text(b, n, 2, 6));
            open_->position.SetPosition(le<double>(b + 8), le<double>(b + 16), le<double>(b + 24), GEOGD);
            open_->antennaHeight = static_cast<float>(le<double>(b + 32));
            open_->number = clean(text(b, n, 43));
            // A station without a name opens no site, and starts none.
            startPending_ = open_->name.Length() > 0;
            if (!startPending_)
                open_.reset();
        } else if (subType == 3 && open_ && n >= 82) {
            // Replaces the position of the open site; the last of the three doubles ends at 74 + 8
            // = 82.
            open_->position.SetPosition(le<double>(b + 58), le<double>(b + 66), le<double>(b + 74), GEOGD);
        }
    }

    void Occupation(const unsigned char* b, int n)
    {
        if (n < 20)
            return;
        const double height = le<double>(b + 8);
        const int site = le<int16_t>(b + 18);
        // A zero here ends the occupation, and the other fields of the record are not used.
        if (le<uint16_t>(b + 16) == 0) {
            Close();
            return;
        }
        if (!open_) {
            open_ = std::make_unique<NTrimbleSiteObs>();
            running_ = timeOf(running_.Week(), le<double>(b) * 1000);
            open_->start = running_;
            open_->antennaHeight = static_cast<float>(height);
            open_->name = NCString(std::to_string(site).c_str());
        } else if (open_->start.Week() == 0 && running_.Week() != 0) {
            // A start without a week takes the week of the last known time. If its seconds are
            // later than that time's, it must lie in the week before: a start at 604000 s with the
            // last time at week 1590, 100 s, goes to week 1589.
            const double s = open_->start.Seconds();
            running_ = timeOf(running_.Week() - (s > running_.Seconds() ? 1 : 0), s);
            open_->start = running_;
        }
        // Zero means not given for both the height and the site number, so values from earlier
        // records stay.
        if (height != 0)
            open_->antennaHeight = static_cast<float>(height);
        if (site != 0)
            open_->name = NCString(std::to_string(site).c_str());
    }

    void SiteText(int subType, const unsigned char* body, int length)
    {
        // Texts are read from a cleared 256-byte copy.
        unsigned char b[256] = {};
        // At most 255 bytes are copied, so the last byte of b stays zero and ends every text. That
        // is why the reads below may pass 256 as the length whatever the record holds.
        const int n = std::min(length, 255);
        std::memcpy(b, body, static_cast<size_t>(std::max(n, 0)));
        switch (subType) {
        case 1: case 41: case 48:
            // Opens a site with no start time; the next decoded epoch supplies it. If a site is
            // already open the record changes nothing.
            if (!open_) {
                open_ = std::make_unique<NTrimbleSiteObs>();
                startPending_ = true;
            }
            return;
        case 2: case 36: case 40: case 49:
            // A site that ended without getting a name is dropped. Close then finds nothing to
            // append and only clears the pending start.
            if (open_ && open_->name.Length() == 0)
                open_.reset();
            Close();
            return;
        default:
            break;
        }
        if (!open_)
            return;
        NSiteObs& s = *open_;
        switch (subType) {
        case 3:
            // This record overwrites number, height and name, while 29, 30 and 31 below fill a
            // name or number only where it is still empty.
            s.number = clean(text(b, 256, 0, 50));
            s.antennaHeight = static_cast<float>(number(text(b, 256, 50)));
            s.name = clean(text(b, 256, 59, 8));
            break;
        case 27:
            if (!text(b, 256, 8).empty())
                header_.antennaSerial = NCString(text(b, 256, 8).c_str());
            break;
        case 29:
            if (!text(b, 256, 0).empty() && s.number.Length() == 0)
                s.number = clean(text(b, 256, 0));
            if (!text(b, 256, 50).empty() && s.name.Length() == 0)
                s.name = clean(text(b, 256, 50));
            // The coordinates are written as text and are set without a check for empty fields; a
            // blank one reads as 0.
            s.position.SetPosition(number(text(b, 256, 58)), number(text(b, 256, 71)), number(text(b, 256, 84)),
                                   GEOGD);
            break;
        case 30:
            s.antennaHeight = static_cast<float>(number(text(b, 256, 0)));
            if (!text(b, 256, 9).empty() && s.name.Length() == 0)
                s.name = clean(text(b, 256, 9));
            break;
        case 31:
            if (!text(b, 256, 0).empty() && s.name.Length() == 0)
                s.name = clean(text(b, 256, 0));
            break;
        default:
            break;
        }
    }

    void Epoch(const NGPSTime& t)
    {
        // The time is kept even when no site is open, because a later occupation record takes its
        // week from it.
        running_ = t;
        if (startPending_ && open_)
            open_->start = t;
        startPending_ = false;
    }

    void Close()
    {
        // Cleared before the test for an open site, so that a start left over from a dropped site
        // cannot be given to the next one.
        startPending_ = false;
        if (!open_)
            return;
        // The site ends at the last time seen, as the closing records are not read for a time of
        // their own. Releasing the pointer leaves open_ empty, ready for the next site.
        open_->end = running_;
        list_.Append(open_.release());
    }

private:
    NCPTList<NSiteObs>& list_;
    NReceiverHeader& header_;
    // The occupation being filled, or null between sites. It reaches the list only through Close.
    std::unique_ptr<NSiteObs> open_;
    // True while the open site waits for the next epoch to give its start.
    bool startPending_ = false;
    // The latest time known, from an epoch or an occupation record.
    NGPSTime running_;
};

}  // namespace

NTrimbleDATReceiver::NTrimbleDATReceiver(const NString& name)
{
    try {
        file_.Open(name);
        // Negative values mean not found yet. The two records may come in either order, and the
        // scan ends once both have been seen.
        double receive = -1;
        int week = -1;
        for (bool more = file_.Read(kReadFirst); more && (receive < 0 || week < 0); more = file_.Read(kReadNext)) {
            const unsigned char* b = file_.Body();
            // Observation times are milliseconds of the week: 345600000 becomes 345600 s.
            if (file_.Type() == kObservation && receive < 0 && b && file_.BodyLength() >= 8)
                receive = le<double>(b) * 0.001;
            else if (file_.Type() == kEphemeris && week < 0 && b && file_.BodyLength() >= 4)
                week = ResolveAshtechWeek(le<int16_t>(b + 2), NGPSTime());
        }
        // Epochs carry no week of their own, so a file without an ephemeris cannot be dated and is
        // refused, even if it has observations.
        if (receive < 0 || week < 0)
            throw NXReceiver(NXReceiver::kCannotRead);
        referenceTime = timeOf(week, receive);
        file_.Rewind();
    } catch (const NTrimbleDATIOError&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    typeCode = 30;
}

// The body is a 17-byte head, with the time at 0 and the satellite count at 16, followed by one
// block per satellite whose size depends on its flags. On false the epoch may be partly filled, so
// callers use it only on true.
bool NTrimbleDATReceiver::DecodeObsRecord(const unsigned char* b, int length, NReceiverEpoch& epoch) const
{
    if (!b || length < 17)
        return false;
    const int n = b[16];
    if (n < 1 || n > kMaxSatellites)
        return false;
    NGPSTime t = timeOf(referenceTime.Week(), le<double>(b) * 0.001);
    // A time before the reference belongs to the following week. With the reference at 604000 s, a
    // record at 100 s is moved on by 604800 s.
    if (t < referenceTime)
        t = t + 604800.0;
    epoch.Clear();
    epoch.time = ::NGPSTime::IsValid(t.Week(), t.Seconds()) ? t : NGPSTime();
    int at = 17;
    for (int i = 0; i < n; ++i) {
        // The satellite, the flags and the signal strength take the first 6 bytes, and the flags
        // are needed before the block's full size is known.
        if (at + 6 > length)
            return false;
        const unsigned char* k = b + at;
        const int a = k[1], f = k[2], c = k[3];
        const double snr = le<int16_t>(k + 4);
        const bool l1 = !(c & 0x01) || (a & 0x40);
        const bool l2 = a & 0x01;
        // With c = 0 and a = 0x01 the block has 48 + 24 = 72 bytes; with c = 0x01, a = 0x41 and f
        // = 0x20 it has 48 + 24 + 8 = 80.
        const int size = (l1 ? 48 : 0) + (l2 ? 24 : 0) + ((c & 0x01) && (f & 0x20) ? 8 : 0);
        // The L2 fields lie at 56 and 64 whatever the block carries.
        if (at + std::max(size, l2 ? 72 : 0) > length || (l1 && at + 48 > length))
            return false;
        NSatMeas m;
        m.satellite = k[0];
        const double range = l1 || l2 ? le<double>(k + 16) : 0;
        if (l1) {
            // A range of 300000 or less counts as no measurement: C1 and its flag stay unset,
            // while the phase is still judged by its own bit.
            if (range > 300000) {
                m.C1 = range;
                m.C1Sigma = static_cast<float>(l1Code.Sigma(snr));
                m.flags |= NSatMeas::kC1;
            }
            if (a & 0x10) {
                // Phase and Doppler are stored with the opposite sign to the one NSatMeas uses
                // here.
                m.L1 = -le<double>(k + 24);
                m.L1Sigma = static_cast<float>(l1Phase.Sigma(snr));
                m.D1 = static_cast<float>(-le<double>(k + 32));
                m.flags |= NSatMeas::kL1 | NSatMeas::kD1;
                if (!(a & 0x02))
                    m.flags |= NSatMeas::kL1Continuous;
            }
        }
        if (l2) {
            if ((range > 300000 && (a & 0x20)) || !(c & 0x01) || !(f & 0x10)) {
                // The L2 code is stored as a difference from the range at 16: 20000000 with 3.5
                // gives 20000003.5.
                m.L2Code = range + le<double>(k + 64);
                m.L2CodeSigma = static_cast<float>(l2Code.Sigma(snr));
                m.flags |= NSatMeas::kL2Code;
            }
            m.L2 = -le<double>(k + 56);
            m.L2Sigma = static_cast<float>(l2Phase.Sigma(snr));
            m.flags |= NSatMeas::kL2;
            if (!(a & 0x04))
                m.flags |= NSatMeas::kL2Continuous;
            if (!(a & 0x20))
                m.flags |= 0x100;
        }
        // A block with satellite 0 or with neither band is left out of the epoch, but its size is
        // still added below so that the next block is found.
        if (m.satellite != 0 && (l1 || l2))
            epoch.AddSatMeas(m);
        at += size;
    }
    return true;
}

bool NTrimbleDATReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    if (mode < kReadFirst || mode > kReadPrevious)
        return false;
    // The given mode serves only the first read. If that record is no usable epoch, first and next
    // search on forwards and the other modes backwards.
    const int onward = mode == kReadFirst || mode == kReadNext ? kReadNext : kReadPrevious;
    // A record that does not decode is passed over.
    for (bool more = file_.Read(mode); more; more = file_.Read(onward))
        if (file_.Type() == kObservation && DecodeObsRecord(file_.Body(), file_.BodyLength(), epoch))
            return true;
    return false;
}

NReceiverHeader& NTrimbleDATReceiver::GetHeader()
{
    header.size = static_cast<uint32_t>(file_.GetFileLength());
    ReadEpochSpan(*this, header);
    return header;
}

NCPTList<NSiteObs>& NTrimbleDATReceiver::GetSiteObsList()
{
    if (sitesBuilt_)
        return siteList;
    // Set before the scan, so a second call cannot append the same sites again, even if the scan
    // was cut short by an exception.
    sitesBuilt_ = true;
    SiteBuilder sites(siteList, header);
    NReceiverEpoch e;
    // This moves the position ReadEpoch works from, so a caller in the middle of reading epochs
    // must start again with kReadFirst.
    for (bool more = file_.Read(kReadFirst); more; more = file_.Read(kReadNext)) {
        const unsigned char* b = file_.Body();
        if (!b)
            continue;
        switch (file_.Type()) {
        case kStation: sites.Station(file_.SubType(), b, file_.BodyLength()); break;
        case kOccupation: sites.Occupation(b, file_.BodyLength()); break;
        case kSiteText: sites.SiteText(file_.SubType(), b, file_.BodyLength()); break;
        case kObservation:
            // Only the time is wanted here; e is reused as scratch space for each record.
            if (DecodeObsRecord(b, file_.BodyLength(), e))
                sites.Epoch(e.time);
            break;
        default: break;
        }
    }
    // The file may end while a site is still open. It has to be closed before the count below is
    // taken.
    sites.Close();
    header.occupations = siteList.Count();
    return siteList;
}

NTrimbleGPSOrbitLoader::NTrimbleGPSOrbitLoader(const NString& name)
{
    try {
        file_.Open(name);
        bool found = false;
        // The first ephemeris long enough to hold a week supplies the reference week, which
        // GetGPSOrbit later needs to date the UTC parameters. A file without one is refused with
        // code 4.
        for (bool more = file_.Read(kReadFirst); more && !found; more = file_.Read(kReadNext))
            if (file_.Type() == kEphemeris && file_.Body() && file_.BodyLength() >= 4) {
                referenceWeek_ = le<int16_t>(file_.Body() + 2);
                found = true;
            }
        if (!found)
            throw NXOrbitLoader(4);
        file_.Rewind();
    } catch (const NTrimbleDATIOError&) {
        throw NXOrbitLoader(4);
    }
}

// The caller must supply at least 176 bytes, as the last field is the four bytes at 172. The orbit
// is untouched when this returns false, because all checks come before the first assignment.
bool NTrimbleGPSOrbitLoader::ConvertEphemeris(const unsigned char* b, NGPSOrbit& orbit)
{
    int week = le<int16_t>(b + 2);
    const int iodc = le<int16_t>(b + 4), iode = b[7];
    const int32_t tow = le<int32_t>(b + 8), toc = le<int32_t>(b + 12), toe = le<int32_t>(b + 16);
    const double sqrtA = le<double>(b + 100);
    // The shift binds before the mask, so this takes the six bits from bit 4 upwards.
    const unsigned health = le<uint32_t>(b + 172) >> 4 & 0x3F;
    // The IODE must equal the low eight bits of the IODC: 300 is 0x12C, so it needs 0x2C = 44. The
    // limits on sqrtA lie on either side of the GPS value of about 5154.
    if (!(week >= 1 && week <= 6000 && toc >= 0 && toc <= 604800 && toe >= 0 && toe <= 604800 && tow >= 0 &&
          tow <= 700000 && iodc >= 0 && iodc <= 1024 && iode == (iodc & 0xFF) && sqrtA >= 4000 &&
          sqrtA <= 6000))
        return false;
    // From here on the adjusted week is used, for the clock time as well as the reference time.
    week = gpsweek::WeekNear(week, tow, toe);
    orbit.satellite = b[0];
    orbit.referenceTime = timeOf(week, toe);
    orbit.clockTime = timeOf(week, toc);
    orbit.a2 = le<double>(b + 28);
    orbit.a1 = le<double>(b + 36);
    orbit.a0 = le<double>(b + 44);
    NGPSEphemeris k;
    k.IODE = iode;
    k.IODC = iodc;
    // Angles are stored in half circles and become radians here, as do the corrections Cuc, Cus,
    // Cic and Cis. Crc and Crs are lengths and are taken as they are.
    k.M0 = le<double>(b + 68) * kPi;
    k.A = sqrtA * sqrtA;
    k.deltaN = le<double>(b + 60) * kPi;
    // The mean motion follows from the orbit's size by Kepler's third law plus the broadcast
    // correction, so A and deltaN must be set before it.
    k.n = std::sqrt(NGPSOrbit::kGM / (k.A * k.A * k.A)) + k.deltaN;
    k.e = le<double>(b + 84);
    k.omega = le<double>(b + 148) * kPi;
    k.i0 = le<double>(b + 132) * kPi;
    k.IDOT = le<double>(b + 164) * kPi;
    k.Omega0 = le<double>(b + 116) * kPi;
    k.OmegaDot = le<double>(b + 156) * kPi;
    k.Cuc = le<double>(b + 76) * kPi;
    k.Cus = le<double>(b + 92) * kPi;
    k.Crc = le<double>(b + 140);
    k.Crs = le<double>(b + 52);
    k.Cic = le<double>(b + 108) * kPi;
    k.Cis = le<double>(b + 124) * kPi;
    k.TGD = le<double>(b + 20);
    k.health = static_cast<int>(health);
    orbit.AssignEphemeris(k);
    // Valid from 2 hours before the reference time to 4 hours after it, 6 hours in all.
    orbit.validity.begin = orbit.referenceTime + (-7200.0);
    orbit.validity.end = orbit.referenceTime + 14400.0;
    return true;
}

NGPSOrbit* NTrimbleGPSOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        // The mode serves the first read only; after that the search always goes forwards.
        // Ionosphere and UTC records are stored as they are passed, so those members reflect only
        // the part of the file read so far.
        for (bool more = file_.Read(mode); more; more = file_.Read(kReadNext)) {
            const unsigned char* b = file_.Body();
            if (file_.Type() == kEphemeris && b && file_.BodyLength() >= 186) {
                std::unique_ptr<NGPSOrbit> orbit(new (std::nothrow) NGPSOrbit);
                if (!orbit)
                    throw NXOrbitLoader(1);
                // An ephemeris that fails the checks is freed with its unique_ptr, and the search
                // goes on to the next record.
                if (ConvertEphemeris(b, *orbit))
                    return orbit.release();
            } else if (file_.Type() == kIonoUtc && b && file_.BodyLength() >= 96) {
                double alpha[4], beta[4];
                // Eight doubles in a row: alpha fills bytes 0 to 31 and beta 32 to 63.
                for (int i = 0; i < 4; ++i) {
                    alpha[i] = le<double>(b + 8 * i);
                    beta[i] = le<double>(b + 32 + 8 * i);
                }
                iono.Set(alpha, beta);
                hasIono = 1;
                gpsUtc.A1 = le<double>(b + 64);
                gpsUtc.A0 = le<double>(b + 72);
                gpsUtc.referenceTime = timeOf(referenceWeek_, le<double>(b + 80));
                // A leap-second count that is no plausible number is none.
                const double leap = le<double>(b + 88);
                // The bound also keeps the cast within int32_t. A NaN fails the comparison and
                // gives 0, and 15.9 gives 15.
                gpsUtc.leapSeconds = std::fabs(leap) < 1000 ? static_cast<int32_t>(std::trunc(leap)) : 0;
                hasGpsUtc = 1;
            }
        }
        return nullptr;
    } catch (const NTrimbleDATIOError&) {
        throw NXOrbitLoader(4);
    }
}

bool IsTrimbleObsFile(const NString& name)
{
    if (!IsTrimbleDATFile(name))
        return false;
    try {
        NTrimbleDATIO f;
        f.Open(name);
        int n = 0;
        // Looks at no more than the first 100 records, so a file whose observations start later is
        // not recognised. Any error while reading counts as no.
        for (bool more = f.Read(kReadFirst); more && n < 100; more = f.Read(kReadNext), ++n)
            if (f.Type() == kObservation)
                return true;
    } catch (...) {
    }
    return false;
}

bool IsTrimbleOrbitFile(const NString& name)
{
    if (!IsTrimbleDATFile(name))
        return false;
    try {
        NTrimbleDATIO f;
        f.Open(name);
        // Unlike the observation test this reads on to the end if need be, since ephemerides may
        // come late in the file.
        for (bool more = f.Read(kReadFirst); more; more = f.Read(kReadNext))
            if (f.Type() == kEphemeris)
                return true;
    } catch (...) {
    }
    return false;
}

// 30 is also the typeCode the receiver sets for itself; the two have to stay equal.
int GetTrimbleReceiverType(const NString& name) { return IsTrimbleObsFile(name) ? 30 : 0; }
int GetTrimbleOrbitType(const NString& name) { return IsTrimbleOrbitFile(name) ? 31 : 0; }

// An unrecognised file gives null, while a recognised one that cannot be read raises an error. A
// file with observations but no ephemeris passes the type test, and the constructor then throws.
NReceiver* GetTrimbleReceiver(const NString& name)
{
    if (GetTrimbleReceiverType(name) != 30)
        return nullptr;
    return factory<NReceiver>(kReceiverLine, [&] { return new (std::nothrow) NTrimbleDATReceiver(name); });
}

// The type test accepts an ephemeris record of any length, but the loader needs at least 4 bytes
// of body, so its constructor can still throw NXOrbitLoader 4, which factory passes on.
NOrbitLoader* GetTrimbleOrbitLoader(const NString& name)
{
    if (GetTrimbleOrbitType(name) != 31)
        return nullptr;
    return factory<NOrbitLoader>(kOrbitLine, [&] { return new (std::nothrow) NTrimbleGPSOrbitLoader(name); });
}

}  // namespace kestrova

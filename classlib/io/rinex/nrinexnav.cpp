#include "classlib/io/rinex/nrinexnav.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "classlib/base/gpsweek.h"
#include "classlib/io/ncolumns.h"
#include "classlib/log/ntime.h"

namespace kestrova {
namespace {

// The four 19-column fields of a record line (the first line has three,
// after the satellite and epoch); a missing field reads as 0.
void fields(const NCString& line, bool first, double* a, double* b, double* c, double* d = nullptr)
{
    const std::string_view l = TextOf(line);
    double* out[4] = {a, b, c, d};
    const int start = first ? 23 : 4;
    for (int k = 0; k < 4; ++k)
        if (out[k]) {
            *out[k] = 0;
            ColumnReal(ColumnField(l, start + 19 * k, 19), out[k]);
        }
}

// "yy mm dd hh mm ss.s" of a record's first line; zero time when unreadable.
NGPSTime recordEpoch(std::string_view l)
{
    int yy = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    ::NGPSTime t;
    if (ColumnInt(ColumnField(l, 3, 3), &yy) && ColumnInt(ColumnField(l, 6, 3), &mo) &&
        ColumnInt(ColumnField(l, 9, 3), &d) && ColumnInt(ColumnField(l, 12, 3), &h) &&
        ColumnInt(ColumnField(l, 15, 3), &mi) && ColumnReal(ColumnField(l, 18, 5), &s))
        t.SetDateTime(yy, mo, d, h, mi, s);
    return t;
}

template <class XHeader>
void nextLine(NRinexDataFile& file, NCString& line)
{
    if (!file.ReadLine(line))
        throw XHeader(1);
}

// A blank line ends a header when a digit follows it in column 1 or 2.
bool blankEndsHeader(NRinexDataFile& file)
{
    const int a = file.peek();
    if (a == EOF)
        throw NXRinexOrbHeader(1);
    file.get();
    const int b = file.peek();
    file.unget();
    return std::isdigit(a) && b != EOF && std::isdigit(b);
}

// LEAP SECONDS: the first number of columns 1-12, wherever the writer put
// it in them.
bool navLeapSeconds(std::string_view line, int32_t* value)
{
    std::string_view f = TrimBlanks(ColumnField(line, 1, 12));
    f = f.substr(0, f.find(' '));
    int n = 0;
    if (!ColumnInt(f, &n))
        return false;
    *value = n;
    return true;
}

// The next accepted record of a navigation file as a new orbit; null at the
// end or at a header line where a record should be.
template <class XHeader, class XOrbit, class Orbit, class Record, class Make>
Orbit* nextOrbit(NRinexDataFile& file, Record& record, int index, Make make)
{
    try {
        if (index == kReadFirst)
            file.RewindToData();
        while (record.Read(file)) {
            std::unique_ptr<Orbit> orbit(new (std::nothrow) Orbit);
            if (!orbit)
                throw XOrbit(XOrbit::kNoMemory);
            if (make(record, *orbit))
                return orbit.release();
        }
    } catch (const XHeader&) {
    } catch (const NXRinexDataFile&) {
    }
    return nullptr;
}

// Runs a loader's opening steps; what stops them is the loader's error 3.
template <class XFile, class XOrbit, class Steps>
void load(Steps steps)
{
    try {
        steps();
    } catch (const NXFile&) {
        throw XOrbit(XOrbit::kCannotLoad);
    } catch (const XFile&) {
        throw XOrbit(XOrbit::kCannotLoad);
    } catch (const NXRinexDataFile&) {
        throw XOrbit(XOrbit::kCannotLoad);
    }
}

// A file's header parse; what stops it is the file's error 4.
template <class XHeader, class XFile, class Steps>
void readHeader(Steps steps)
{
    try {
        steps();
    } catch (const XHeader&) {
        throw XFile(XFile::kBadHeader);
    } catch (const NXRinexDataFile&) {
        throw XFile(XFile::kBadHeader);
    }
}

}  // namespace

void NRinexOrbHeader::Read(NRinexDataFile& file)
{
    NCString line;
    nextLine<NXRinexOrbHeader>(file, line);
    for (;;) {
        const std::string_view l = TextOf(line);
        switch (ClassifyRinexLabel(line)) {
        case kLabelEndOfHeader: return;
        case kLabelComment: break;
        case kLabelIonAlpha:
        case kLabelIonBeta: {
            const bool a = ClassifyRinexLabel(line) == kLabelIonAlpha;
            for (int k = 0; k < 4; ++k)
                if (ColumnReal(ColumnField(l, 3 + 12 * k, 12), a ? &alpha[k] : &beta[k]))
                    (a ? hasAlpha : hasBeta) = true;
            break;
        }
        case kLabelDeltaUtc:
            if (ColumnReal(ColumnField(l, 4, 19), &A0) && ColumnReal(ColumnField(l, 23, 19), &A1) &&
                ColumnInt(ColumnField(l, 42, 9), &T) && ColumnInt(ColumnField(l, 51, 9), &W))
                hasDeltaUtc = true;
            break;
        case kLabelLeapSeconds:
            if (navLeapSeconds(l, &leapSeconds))
                hasLeapSeconds = true;
            break;
        default:
            if (!TrimBlanks(l).empty())
                throw NXRinexOrbHeader(1);
            if (blankEndsHeader(file))
                return;
        }
        nextLine<NXRinexOrbHeader>(file, line);
    }
}

void NRinexGlonassOrbHeader::Read(NRinexDataFile& file)
{
    NCString line;
    nextLine<NXRinexGlonassOrbHeader>(file, line);
    for (;;) {
        const std::string_view l = TextOf(line);
        switch (ClassifyRinexLabel(line)) {
        case kLabelEndOfHeader: return;
        case kLabelComment: break;
        case kLabelLeapSeconds:
            if (navLeapSeconds(l, &leapSeconds))
                hasLeapSeconds = true;
            break;
        case kLabelCorrToSystemTime: {
            int y = 0, mo = 0, d = 0;
            ColumnInt(ColumnField(l, 1, 6), &y);
            ColumnInt(ColumnField(l, 7, 6), &mo);
            ColumnInt(ColumnField(l, 13, 6), &d);
            ::NGPSTime t;
            t.SetDate(y, mo, d);
            correctionTime = t;
            if (ColumnReal(ColumnField(l, 22, 19), &correction))
                hasCorrection = true;
            break;
        }
        default: throw NXRinexGlonassOrbHeader(1);
        }
        nextLine<NXRinexGlonassOrbHeader>(file, line);
    }
}

bool NRinexOrbRecord::Read(NRinexDataFile& file)
{
    NCString line;
    if (!file.ReadLine(line) || line.Length() <= 19)
        return false;
    ColumnInt(ColumnField(TextOf(line), 1, 2), &prn);
    toc = recordEpoch(TextOf(line));
    fields(line, true, &af0, &af1, &af2);
    double* rows[6][4] = {{&IODE, &Crs, &deltaN, &M0},     {&Cuc, &e, &Cus, &sqrtA},
                          {&toe, &Cic, &Omega0, &Cis},     {&i0, &Crc, &omega, &OmegaDot},
                          {&IDOT, &codesL2, &week, &L2PFlag}, {&accuracy, &health, &TGD, &IODC}};
    for (auto& row : rows) {
        if (!file.ReadLine(line))
            throw NXRinexOrbFile(NXRinexOrbFile::kRecordCut);
        fields(line, false, row[0], row[1], row[2], row[3]);
    }
    // Line 8 is optional: the next record starts with its number ("12", " 5").
    transmissionTime = -1;
    fitHours = 0;
    const int a = file.peek();
    if (a != EOF) {
        file.get();
        const int b = file.peek();
        file.unget();
        if (b != EOF && !std::isdigit(a) && !std::isdigit(b)) {
            if (!file.ReadLine(line))
                throw NXRinexOrbFile(NXRinexOrbFile::kRecordCut);
            double unused = 0;
            fields(line, false, &transmissionTime, &fitHours, &unused, &unused);
        }
    }
    file.clear(file.rdstate() & ~std::ios::failbit);
    return true;
}

bool NRinexGlonassOrbRecord::Read(NRinexDataFile& file)
{
    NCString line;
    if (!file.ReadLine(line) || line.Length() <= 19)
        return false;
    ColumnInt(ColumnField(TextOf(line), 1, 2), &slot);
    epoch = recordEpoch(TextOf(line));
    fields(line, true, &clockBias, &frequencyBias, &frameTime);
    double h = 0, k = 0;
    double* rows[3][4] = {{&x, &vx, &ax, &h}, {&y, &vy, &ay, &k}, {&z, &vz, &az, &age}};
    for (auto& row : rows) {
        if (!file.ReadLine(line))
            throw NXRinexGlonassOrbFile(NXRinexGlonassOrbFile::kRecordCut);
        fields(line, false, row[0], row[1], row[2], row[3]);
    }
    // Writers store the channel as a signed or an unsigned byte (253 for -3).
    bytesInRange = h >= 0 && h <= 255 && k >= -128 && k <= 255;
    health = bytesInRange ? static_cast<uint8_t>(static_cast<int>(h)) : 0;
    frequency = bytesInRange ? static_cast<int8_t>(static_cast<int>(k)) : 0;
    return true;
}

void NRinexOrbFile::ReadHeader()
{
    readHeader<NXRinexOrbHeader, NXRinexOrbFile>([&] {
        Seek(0, 0, true);
        orbHeader = NRinexOrbHeader();
        if (header.Read(*this)) {
            header.RequireVersion2();
            orbHeader.Read(*this);
        }
    });
}

void NRinexGlonassOrbFile::ReadHeader()
{
    readHeader<NXRinexGlonassOrbHeader, NXRinexGlonassOrbFile>([&] {
        Seek(0, 0, true);
        orbHeader = NRinexGlonassOrbHeader();
        header.Read(*this);
        header.RequireVersion2();
        orbHeader.Read(*this);
    });
}

NRinexOrbitLoader::NRinexOrbitLoader(const NCFileSource& source)
{
    load<NXRinexOrbFile, NXRinexOrbit>([&] {
        file_.SetSource(source);
        file_.Open(source.name, NCFile::ModeOf(std::ios::in), NCFile::kDefaultProtection);
        const NRinexOrbHeader& h = file_.orbHeader;
        if (h.hasAlpha && h.hasBeta) {
            iono.Set(h.alpha, h.beta);
            hasIono = 1;
        }
        if (h.hasLeapSeconds) {
            gpsUtc = NGPSUTCModel();
            gpsUtc.leapSeconds = h.leapSeconds;
            const int week = DeltaUtcWeek(h.W);
            if (h.hasDeltaUtc && ::NGPSTime::IsValid(week, h.T)) {
                gpsUtc.referenceTime = NGPSTime(week, h.T);
                gpsUtc.A0 = h.A0;
                gpsUtc.A1 = h.A1;
            }
            hasGpsUtc = 1;
        }
        file_.RewindToData();
    });
}

int NRinexOrbitLoader::DeltaUtcWeek(int week)
{
    if (!gpsweek::IsTenBit(week))
        return week;
    // Some writers keep the broadcast 10 bits: the first record's clock
    // time, a calendar date, tells the period.
    file_.RewindToData();
    NRinexOrbRecord first;
    int reference = gpsweek::kNoReference;
    try {
        if (first.Read(file_) && !first.toc.IsZero())
            reference = first.toc.Week();
    } catch (const NCException&) {
    }
    file_.clear();
    return gpsweek::Resolve(week, reference, nTime::Now().GetGPSWeek());
}

bool NRinexOrbitLoader::MakeOrbit(const NRinexOrbRecord& r, NGPSOrbit& orbit)
{
    // A value no broadcast field can hold marks a damaged record.
    if (!(r.IODE >= 0 && r.IODE <= 255) || !(r.IODC >= 0 && r.IODC <= 1023) ||
        !(r.week >= 0 && r.week <= ::NGPSTime::kMaxWeek) || !(r.toe >= 0 && r.toe < 604800))
        return false;
    const int iode = static_cast<int>(r.IODE);
    int iodc = static_cast<int>(r.IODC);
    // Unhealthy records are kept with their health, as the file says.
    if (r.prn < 1 || r.prn > 32 || !(r.health >= 0 && r.health <= 63) || !(r.sqrtA > 0))
        return false;
    if (iodc == 0)
        iodc = iode;
    else if ((iodc & 0xFF) != (iode & 0xFF)) {
        if (iodc % 256 != 0)
            return false;
        iodc += iode;
    }
    orbit.satellite = r.prn;
    // RINEX 2 writes the full week; a writer that kept the broadcast 10 bits
    // is put right by the week of the clock time, a calendar date.
    int week = static_cast<int>(r.week);
    if (week >= 0 && week < 1024 && !r.toc.IsZero()) {
        nTime reference;
        reference.SetGPSTime(r.toc.Week(), r.toc.Seconds());
        nTime t;
        t.SetGPSTimeNear(week, r.toe, reference, false);
        week = t.GetGPSWeek();
    }
    orbit.referenceTime = ::NGPSTime::IsValid(week, r.toe) ? NGPSTime(week, r.toe) : NGPSTime();
    orbit.clockTime = r.toc;
    orbit.a0 = r.af0;
    orbit.a1 = r.af1;
    orbit.a2 = r.af2;
    NGPSEphemeris e;
    e.IODE = iode;
    e.IODC = iodc;
    e.M0 = r.M0;
    e.e = r.e;
    e.A = r.sqrtA * r.sqrtA;
    e.n = std::sqrt(NGPSOrbit::kGM / (e.A * e.A * e.A)) + r.deltaN;
    e.omega = r.omega;
    e.i0 = r.i0;
    e.IDOT = r.IDOT;
    e.Omega0 = r.Omega0;
    e.OmegaDot = r.OmegaDot;
    e.Cuc = r.Cuc;
    e.Cus = r.Cus;
    e.Crc = r.Crc;
    e.Crs = r.Crs;
    e.Cic = r.Cic;
    e.Cis = r.Cis;
    e.TGD = r.TGD;
    e.health = static_cast<int32_t>(r.health);
    e.accuracy = r.accuracy;
    e.transmissionTime = r.transmissionTime;
    // Two-bit and one-bit broadcast fields; anything else was no flag.
    e.codesOnL2 = r.codesL2 >= 0 && r.codesL2 <= 3 ? static_cast<int32_t>(r.codesL2) : 0;
    e.l2PDataFlag = r.L2PFlag == 1 ? 1 : 0;
    // RINEX gives the fit interval in hours; 4 h is the flag's 0.
    e.fitInterval = r.fitHours > 4 ? 1 : 0;
    orbit.AssignEphemeris(e);
    orbit.validity.begin = orbit.referenceTime + (-7200.0);
    orbit.validity.end = orbit.referenceTime + 14400.0;
    return true;
}

NGPSOrbit* NRinexOrbitLoader::GetGPSOrbit(int index)
{
    return nextOrbit<NXRinexOrbHeader, NXRinexOrbit, NGPSOrbit>(file_, record_, index,
                                                                &NRinexOrbitLoader::MakeOrbit);
}

NRinexGlonassOrbitLoader::NRinexGlonassOrbitLoader(const NCFileSource& source)
{
    load<NXRinexGlonassOrbFile, NXRinexGlonassOrbit>([&] {
        file_.SetSource(source);
        file_.Open(source.name, NCFile::ModeOf(std::ios::in), NCFile::kDefaultProtection);
        const NRinexGlonassOrbHeader& h = file_.orbHeader;
        if (h.hasCorrection && h.hasLeapSeconds) {
            gloUtc.referenceTime = h.correctionTime;
            gloUtc.tauC = -h.correction;
            gloUtc.leapSeconds = h.leapSeconds;
            hasGloUtc = 1;
        }
        file_.RewindToData();
    });
}

namespace {

// The frame time as the orbit keeps it: seconds of the Moscow day. Files
// count UTC seconds of the day or, from 2.10 on, of the week.
int32_t moscowFrameTime(double written)
{
    if (!std::isfinite(written))
        return 0;
    double day = std::fmod(std::round(written) + 10800.0, 86400.0);
    if (day < 0)
        day += 86400.0;
    return static_cast<int32_t>(day);
}

// The age field holds 5 bits.
int32_t ageOf(double written) { return written >= 0 && written <= 31 ? static_cast<int32_t>(written) : 0; }

}  // namespace

bool NRinexGlonassOrbitLoader::MakeOrbit(const NRinexGlonassOrbRecord& r, NGLOOrbit& orbit) const
{
    const unsigned slot = static_cast<uint8_t>(r.slot);
    // Unhealthy records are kept with their health, as the file says.
    if (!r.bytesInRange || slot == 0 || slot > 24 || r.epoch.IsZero())
        return false;
    // Record epochs are UTC as written; the orbit keeps them in that scale.
    NGPSTime t = r.epoch;
    if (hasGloUtc)
        t = t + (-gloUtc.tauC);
    orbit.satellite = static_cast<int32_t>(slot) + 37;
    orbit.referenceTime = t;
    orbit.clockTime = t;
    orbit.a0 = r.clockBias;
    orbit.a1 = r.frequencyBias;
    orbit.a2 = 0;
    NGLOEphemeris e;
    e.channel = r.frequency;
    e.health = r.health;
    e.frameTime = moscowFrameTime(r.frameTime);
    e.age = ageOf(r.age);
    e.x = r.x * 1000;
    e.y = r.y * 1000;
    e.z = r.z * 1000;
    e.vx = r.vx * 1000;
    e.vy = r.vy * 1000;
    e.vz = r.vz * 1000;
    e.ax = r.ax * 1000;
    e.ay = r.ay * 1000;
    e.az = r.az * 1000;
    orbit.AssignEphemeris(e);
    orbit.validity.begin = t + (-900.0);
    orbit.validity.end = t + 900.0;
    return true;
}

NGLOOrbit* NRinexGlonassOrbitLoader::GetGLOOrbit(int index)
{
    return nextOrbit<NXRinexGlonassOrbHeader, NXRinexGlonassOrbit, NGLOOrbit>(
        file_, record_, index, [this](const NRinexGlonassOrbRecord& r, NGLOOrbit& o) { return MakeOrbit(r, o); });
}

}  // namespace kestrova

/*
 * Turns a file of receiver logs into orbits, one per request, and collects the ionosphere and time
 * models it passes on the way. A request goes through NextOrbit, which lets FindEphemerisLog stop
 * on an ephemeris log, decodes it and hands it to the matching converter; a log that yields no
 * orbit sends the loop on to the following one. The models and their has-flags are shared state:
 * the sequential search fills them as a side effect, and the model getters scan the file from its
 * start when one is missing. Those scans use the same file object, so they move the read position
 * of the orbit requests. The time of the last GPS orbit is carried along to resolve short week
 * numbers.
 */
#include "classlib/io/vavuzod/nvavorb.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "classlib/io/nalloc.h"
#include "classlib/log/obsnav/nionutc.h"
#include "classlib/log/obsnav/nlogionutc.h"
#include "classlib/log/obsnav/nlogoem3eph.h"
#include "classlib/log/obsnav/nlogoem4eph.h"
#include "classlib/log/obsnav/nlogras.h"
#include "classlib/log/ntime.h"

namespace kestrova {

namespace {

constexpr double kSecondsPerWeek = 604800.0;

// The A and B codes of a log are treated alike everywhere: the predicates below pair them, and the
// rest of the code asks the predicates.
enum Log : int {
    kGEPA = 29, kIONA = 33, kRASA = 60, kREPA = 64, kUTCA = 86,
    kGEPB = 124, kIONB = 128, kRASB = 154, kREPB = 157, kUTCB = 179,
    kGPSEPHEMA = 314, kGPSEPHEMB = 315,
    kRAWEPHEMA = 396, kRAWEPHEMB = 397, kIONUTCA = 468, kIONUTCB = 469,
    kGLOCLOCKA = 528, kGLOCLOCKB = 529, kGLOEPHEMA = 530, kGLOEPHEMB = 531,
    kGLORAWA = 534, kGLORAWB = 535,
};

bool isRep(int c) { return c == kREPA || c == kREPB; }
bool isRawEphem(int c) { return c == kRAWEPHEMA || c == kRAWEPHEMB; }
bool isGpsEphem(int c) { return c == kGPSEPHEMA || c == kGPSEPHEMB; }
bool isGep(int c) { return c == kGEPA || c == kGEPB; }
bool isGloEphem(int c) { return c == kGLOEPHEMA || c == kGLOEPHEMB; }
// This decides where FindEphemerisLog stops. The two GLORAW codes count as well although NextOrbit
// has no converter for them, so it steps over them, but a file holding no other ephemeris still
// passes the first search.
bool isEphemeris(int c)
{
    return isRep(c) || isRawEphem(c) || isGpsEphem(c) || isGep(c) || isGloEphem(c) ||
           c == kGLORAWA || c == kGLORAWB;
}
bool isIon(int c) { return c == kIONA || c == kIONB; }
bool isUtc(int c) { return c == kUTCA || c == kUTCB; }
bool isRas(int c) { return c == kRASA || c == kRASB; }
bool isIonUtc(int c) { return c == kIONUTCA || c == kIONUTCB; }
bool isGloClock(int c) { return c == kGLOCLOCKA || c == kGLOCLOCKB; }
// Splits the logs between the two style bits for Reads. Whatever is not listed here counts as OEM4
// style, so a new OEM3 log has to be added to this line.
bool isOem3(int c) { return isRep(c) || isGep(c) || isIon(c) || isUtc(c) || isRas(c); }

}  // namespace

// The file is opened in the initialiser, outside the try block of Start, so a failure to open
// leaves as the data file's own exception and not as an NXOrbitLoader.
NVavUzodOrbitLoader::NVavUzodOrbitLoader(const NString& name)
    : file_(std::make_unique<NVavUzodDataFile>(name, NCFile::ModeOf(std::ios::in)))
{
    Start();
}

NVavUzodOrbitLoader::NVavUzodOrbitLoader(std::unique_ptr<NVavUzodDataFile> file, int styles)
    : file_(std::move(file)), styles_(styles)
{
}

void NVavUzodOrbitLoader::Start()
{
    // The search is run for its side effects: it proves that an ephemeris log exists and loads the
    // models in front of it. The rewind then lets a first request with kReadNext still get the
    // first orbit.
    try {
        FindEphemerisLog(kReadFirst);
        file_->Rewind();
    } catch (const NXFile&) {
        throw NXOrbitLoader(3);
    }
}

bool NVavUzodOrbitLoader::Reads(int code) const
{
    // With styles_ at 2 (OEM4 only), a REP log of code 64 selects bit 1, 2 & 1 is 0 and the log is
    // skipped; with 3 both styles pass.
    return (styles_ & (isOem3(code) ? kOem3Logs : kOem4Logs)) != 0;
}

NVavUzodOrbitLoader::~NVavUzodOrbitLoader() = default;

int NVavUzodOrbitLoader::FullWeek(int week, double seconds)
{
    // Weeks of 1024 and above are taken as full and leave lastTime_ alone. A resolved short week
    // is stored in lastTime_, so that the next one is resolved near it. If the resolver throws,
    // the week is placed in the second 1024-week cycle, for example 200 becomes 1224.
    if (week >= 1024)
        return week;
    try {
        lastTime_ = nResolveWeek(week, seconds, lastTime_, nTime());
    } catch (const nExcept&) {
        return week + 1024;
    }
    return lastTime_.GetGPSWeek();
}

bool NVavUzodOrbitLoader::FindEphemerisLog(int mode)
{
    try {
        // Only kReadFirst rewinds; any other mode continues forward from the current message.
        if (mode == kReadFirst)
            file_->Rewind();
        while (file_->ReadNext() == NVavUzodDataFile::kMessage) {
            const int code = static_cast<int>(file_->GetLogCode());
            if (!Reads(code))
                continue;
            // Returning here leaves the ephemeris log as the current message, which the caller
            // relies on to decode it. Model logs do not stop the search, and a later valid one
            // replaces the model of an earlier one.
            if (isEphemeris(code))
                return true;
            if (isIon(code))
                ReadIonoLog(code);
            else if (isUtc(code))
                ReadUTCLog(code);
            else if (isRas(code)) {
                // One RAS log can supply both models, and each reader decodes it afresh, so one
                // model can be accepted while the other is refused.
                ReadIonoLog(code);
                ReadUTCLog(code);
            } else if (isIonUtc(code))
                ReadIonUtcLog();
        }
    } catch (const NXFile&) {
        throw NXOrbitLoader(4);
    }
    // Running out of logs is an error only for a search from the start; a continued search reports
    // the normal end with false.
    if (mode == kReadFirst)
        throw NXOrbitLoader(4);
    return false;
}

NOrbit* NVavUzodOrbitLoader::NextOrbit(int mode, int systems)
{
    for (;;) {
        if (!FindEphemerisLog(mode))
            return nullptr;
        // After the first pass the search must continue, otherwise a rejected log would be found
        // again and again. It also means that a file whose logs are all rejected ends in a null
        // pointer and not in an exception.
        mode = kReadNext;
        const int code = static_cast<int>(file_->GetLogCode());
        try {
            if ((systems & kGps) && (isRep(code) || isRawEphem(code) || isGpsEphem(code))) {
                int prn = 0;
                std::unique_ptr<NEphemData> d;
                if (isRep(code)) {
                    auto rep = std::make_unique<nLogREP>();
                    prn = file_->Decode(*rep);
                    d = std::move(rep);
                } else if (isRawEphem(code)) {
                    auto raw = std::make_unique<NLogRAWEPHEM>();
                    file_->Decode(*raw);
                    d = std::move(raw);
                } else {
                    auto decoded = std::make_unique<NLogGPSEPHEM>();
                    file_->Decode(*decoded);
                    // An undecoded log gets PRN 0, which the converter's range test of 1 to 32
                    // then rejects. The RAWEPHEM branch leaves prn at 0 because its converter
                    // reads the decoder's own field.
                    prn = decoded->GetStatus() == N_DECODED ? decoded->prn : 0;
                    d = std::move(decoded);
                }
                auto orbit = TryNew<NGPSOrbit>();
                if (!orbit)
                    OrbitNotAllocated(systems, false);
                // The tests are the same ones that chose the decoder above, which is what makes
                // the static casts match the real type of d. Change both places together.
                const bool converted =
                    isRep(code)        ? SetGPSOrbitFromREP(static_cast<const nLogREP&>(*d), prn, *orbit)
                    : isRawEphem(code) ? SetGPSOrbitFromRAWEPHEM(static_cast<const NLogRAWEPHEM&>(*d), *orbit)
                                       : SetGPSOrbitFromSubframes(*d, prn, *orbit);
                if (converted) {
                    // Gives FullWeek a reference near the data for the short weeks of GLONASS logs
                    // further on. The orbit is released to the caller, who owns it; a rejected one
                    // is freed by its unique_ptr.
                    lastTime_ = d->kepler.referenceTime;
                    return orbit.release();
                }
            } else if ((systems & kGlonass) && isGep(code)) {
                nLogGEP gep;
                file_->Decode(gep);
                auto orbit = TryNew<NGLOOrbit>();
                if (!orbit)
                    OrbitNotAllocated(systems, true);
                if (gep.GetStatus() == N_DECODED && SetGLOOrbitFromGEP(gep, *orbit))
                    return orbit.release();
            } else if ((systems & kGlonass) && isGloEphem(code)) {
                nLogGLOEPHEMERIS glo;
                file_->Decode(glo);
                auto orbit = TryNew<NGLOOrbit>();
                if (!orbit)
                    OrbitNotAllocated(systems, true);
                if (glo.GetStatus() == N_DECODED && SetGLOOrbitFromGLOEPHEMERIS(glo.record, *orbit))
                    return orbit.release();
            }
        } catch (const nExcept&) {
            // A log the decoder refuses is passed over like a rejected one.
        }
    }
}

NOrbit* NVavUzodOrbitLoader::GetOrbit(int mode)
{
    try {
        return NextOrbit(mode, kBoth);
    } catch (const NXOrbitLoader&) {
        // Whatever code the loader exception carried, the caller sees 4; exceptions of other types
        // pass through unchanged.
        throw NXOrbitLoader(4);
    }
}

NGPSOrbit* NVavUzodOrbitLoader::GetGPSOrbit(int mode)
{
    // The downcast holds because the mask kGps keeps NextOrbit out of its GLONASS branches; a null
    // pointer at the end of the file stays null.
    return static_cast<NGPSOrbit*>(SingleSystemOrbit(mode, kGps));
}

NGLOOrbit* NVavUzodOrbitLoader::GetGLOOrbit(int mode)
{
    return static_cast<NGLOOrbit*>(SingleSystemOrbit(mode, kGlonass));
}

NOrbit* NVavUzodOrbitLoader::SingleSystemOrbit(int mode, int systems)
{
    try {
        return NextOrbit(mode, systems);
    } catch (const NXOrbitLoader&) {
        throw NXOrbitLoader(4);
    } catch (...) {
        // The flag widens the translation to every other exception type; without it they keep
        // their own type, as in GetOrbit.
        if (singleSystemFailsAsCode4_)
            throw NXOrbitLoader(4);
        throw;
    }
}

void NVavUzodOrbitLoader::OrbitNotAllocated(int systems, bool glonass) const
{
    if (systems == kGlonass)
        throw NXOrbitLoader(4);
    if (!noOrbitModule_)
        NC_THROW(NCException, 0);
    throw NCException(0, noOrbitModule_, glonass ? noGloOrbitLine_ : noGpsOrbitLine_, nullptr, nullptr,
                      nullptr);
}

bool SetGPSOrbitFromSubframes(const NEphemData& d, int prn, NGPSOrbit& orbit)
{
    // The low eight bits of the clock issue must equal both ephemeris issues, which ties the three
    // subframes to one data set. With an iodc of 0x12D the low byte is 0x2D, so iode2 and iode3
    // must both be 45. The orbit is written only after all the tests pass.
    NEPHEMERIS k;
    EPHEM_CLOCK c;
    d.GetKepler(k);
    d.GetClock(c);
    // Unhealthy ephemerides are kept with their health, as the logs say.
    if (prn < 1 || prn > 32 || k.iode2 != (c.iodc & 0xFF) || k.iode2 != k.iode3)
        return false;
    // The decoder resolved the 10-bit week of the subframes into full weeks.
    if (!k.referenceTime.IsSet() || !c.referenceTime.IsSet())
        return false;
    orbit.satellite = prn;
    orbit.referenceTime = GpsTimeOf(k.referenceTime);
    orbit.clockTime = GpsTimeOf(c.referenceTime);
    orbit.a0 = c.af0;
    orbit.a1 = c.af1;
    orbit.a2 = c.af2;
    NGPSEphemeris e;
    e.IODE = k.iode2;
    e.IODC = c.iodc;
    e.M0 = k.m0;
    // This is the corrected mean motion: deltaN is already included, although it is also stored by
    // itself below, so it must not be added a second time.
    e.n = std::sqrt(NGPSOrbit::kGM / (k.a * k.a * k.a)) + k.deltaN;
    e.deltaN = k.deltaN;
    e.e = k.eccentricity;
    e.A = k.a;
    e.omega = k.omega;
    e.i0 = k.i0;
    e.IDOT = k.idot;
    e.Omega0 = k.omega0;
    e.OmegaDot = k.omegaDot;
    e.Cuc = k.cuc;
    e.Cus = k.cus;
    e.Crc = k.crc;
    e.Crs = k.crs;
    e.Cic = k.cic;
    e.Cis = k.cis;
    e.TGD = c.tgd;
    e.fitInterval = k.fitInterval;
    e.health = k.health;
    // The decoder gives a variance, while the orbit keeps its root: a variance of 16 becomes an
    // accuracy of 4.
    e.accuracy = std::sqrt(k.accuracyVariance);
    e.transmissionTime = k.transmissionTime;
    e.codesOnL2 = k.codesOnL2;
    e.l2PDataFlag = k.l2PDataFlag;
    orbit.AssignEphemeris(e);
    // The window is fixed around the ephemeris time, not the clock time, and the fit interval
    // stored above does not change it.
    orbit.validity.begin = orbit.referenceTime + -7200.0;
    orbit.validity.end = orbit.referenceTime + 14400.0;
    return true;
}

bool NVavUzodOrbitLoader::SetGPSOrbitFromREP(const nLogREP& decoder, int prn, NGPSOrbit& orbit)
{
    return SetGPSOrbitFromSubframes(decoder, prn, orbit);
}

bool NVavUzodOrbitLoader::SetGPSOrbitFromRAWEPHEM(const NLogRAWEPHEM& decoder, NGPSOrbit& orbit)
{
    return SetGPSOrbitFromSubframes(decoder, decoder.GetStatus() == N_DECODED ? decoder.prn : 0, orbit);
}

bool NVavUzodOrbitLoader::SetGLOOrbitFromGEP(const nGloEphData& d, NGLOOrbit& orbit)
{
    if (d.slot < 1 || d.slot > 24)
        return false;
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected too. The
    // test comes before FullWeek, so bad seconds cannot disturb lastTime_.
    if (!(d.seconds >= 0.0 && d.seconds < kSecondsPerWeek))
        return false;
    // Leap seconds are 10800 s less the offset: an offset they cannot hold is damage.
    if (int64_t{10800} - d.timeOffset > INT32_MAX)
        return false;
    const NGPSTime t = NGPSTime(FullWeek(d.week, d.seconds), d.seconds) + double(d.timeOffset);
    // Slots 1 to 24 become satellite numbers 38 to 61, which keeps them apart from the GPS numbers
    // 1 to 32.
    orbit.satellite = d.slot + 37;
    orbit.referenceTime = t;
    orbit.clockTime = t;
    // The clock offset is stored with its sign reversed, while gamma keeps its sign as the drift.
    orbit.a0 = -d.tau;
    orbit.a1 = d.gamma;
    orbit.a2 = 0.0;
    NGLOEphemeris e;
    e.channel = static_cast<int8_t>(d.frequencyChannel);
    e.health = static_cast<uint8_t>(d.health);
    e.x = d.x; e.y = d.y; e.z = d.z;
    e.vx = d.vx; e.vy = d.vy; e.vz = d.vz;
    e.ax = d.ax; e.ay = d.ay; e.az = d.az;
    orbit.AssignEphemeris(e);
    orbit.validity.begin = t + -900.0;
    orbit.validity.end = t + 900.0;
    // The whole model is reset first, so terms taken from an earlier UTC log are dropped and only
    // the leap seconds are filled in. An offset of 10786 gives 10800 - 10786 = 14. With the flag
    // set, GetGPSUTCModel no longer scans the file.
    gpsUtc = NGPSUTCModel();
    gpsUtc.leapSeconds = 10800 - d.timeOffset;
    hasGpsUtc = 1;
    return true;
}

bool NVavUzodOrbitLoader::SetGLOOrbitFromGLOEPHEMERIS(const NGloEphemeris& r, NGLOOrbit& orbit)
{
    if (r.slot < 1 || r.slot > 24)
        return false;
    const double seconds = r.timeOfWeekMs * 0.001;
    if (!(seconds >= 0.0 && seconds < kSecondsPerWeek))
        return false;
    // The log's time is moved by the offset less three hours: an offset of 10786 shifts it by -14
    // s. Unlike the GEP converter, this one leaves the GPS-UTC model untouched.
    const NGPSTime t = NGPSTime(FullWeek(r.week, seconds), seconds) +
                       (static_cast<double>(r.timeOffset) - 10800.0);
    orbit.satellite = r.slot + 37;
    orbit.referenceTime = t;
    orbit.clockTime = t;
    orbit.a0 = -r.tau;
    orbit.a1 = r.gamma;
    orbit.a2 = 0.0;
    NGLOEphemeris e;
    // The record holds the channel raised by 7, so a stored 5 means channel -2. The inner cast to
    // int makes the subtraction signed.
    e.channel = static_cast<int8_t>(static_cast<int>(r.frequencyChannel) - 7);
    e.health = static_cast<uint8_t>(r.health & 0xFF);
    e.age = static_cast<int32_t>(r.word5);
    e.frameTime = static_cast<int32_t>(r.word2);
    e.x = r.position[0]; e.y = r.position[1]; e.z = r.position[2];
    e.vx = r.velocity[0]; e.vy = r.velocity[1]; e.vz = r.velocity[2];
    e.ax = r.acceleration[0]; e.ay = r.acceleration[1]; e.az = r.acceleration[2];
    orbit.AssignEphemeris(e);
    orbit.validity.begin = t + -900.0;
    orbit.validity.end = t + 900.0;
    return true;
}

bool NVavUzodOrbitLoader::ReadIonoLog(int code)
{
    double alpha[4], beta[4];
    try {
        if (isIon(code)) {
            nLogION ion;
            file_->Decode(ion);
            // Returning before Set keeps the model already held when this log is unusable; the
            // flag is raised only once new values are in place.
            if (ion.GetStatus() == N_INVALID_FIELD || ion.GetStatus() == N_NOT_ENOUGH_FIELDS)
                return false;
            const double a[4] = {ion.alpha0, ion.alpha1, ion.alpha2, ion.alpha3};
            const double b[4] = {ion.beta0, ion.beta1, ion.beta2, ion.beta3};
            iono.Set(a, b);
        } else if (isRas(code)) {
            nLogRAS ras;
            file_->Decode(ras);
            if (ras.GetSubframeCount() == 0 || !ras.GetIonoModel(alpha, beta))
                return false;
            iono.Set(alpha, beta);
        } else {
            return false;
        }
    } catch (const nExcept&) {
        return false;
    }
    hasIono = 1;
    return true;
}

bool NVavUzodOrbitLoader::ReadUTCLog(int code)
{
    // Values are gathered in a local model because the RAS getters can throw after some fields are
    // filled; gpsUtc is replaced only by a complete set.
    NGPSUTCModel model;
    try {
        if (isUtc(code)) {
            nLogUTC utc;
            file_->Decode(utc);
            // An invalid log must not replace a good model.
            if (utc.GetStatus() == N_INVALID_FIELD || utc.GetStatus() == N_NOT_ENOUGH_FIELDS ||
                !utc.referenceTime.IsSet())
                return false;
            model.referenceTime = GpsTimeOf(utc.referenceTime);
            model.leapSeconds = utc.dtLS;
            model.A0 = utc.A0;
            model.A1 = utc.A1;
        } else if (isRas(code)) {
            nLogRAS ras;
            file_->Decode(ras);
            if (ras.GetSubframeCount() == 0)
                return false;
            model.referenceTime = GpsTimeOf(ras.GetUtcReferenceTime());
            model.A0 = ras.GetUtcA0();
            model.A1 = ras.GetUtcA1();
            model.leapSeconds = ras.GetLeapSeconds();
        } else {
            return false;
        }
    } catch (const NXLogRAS&) {
        // A raw almanac set without page 18 holds no UTC model.
        return false;
    } catch (const nExcept&) {
        return false;
    }
    gpsUtc = model;
    hasGpsUtc = 1;
    return true;
}

bool NVavUzodOrbitLoader::ReadIonUtcLog()
{
    NLogIONUTC d;
    try {
        file_->DecodeIonUtc(d);
    } catch (const nExcept&) {
        return false;
    }
    // The checks cover both halves before anything is stored, so a refused log changes neither
    // model.
    if (d.ion.GetStatus() == N_INVALID_FIELD || d.GetStatus() == N_NOT_ENOUGH_FIELDS ||
        !d.utc.referenceTime.IsSet())
        return false;
    gpsUtc.referenceTime = GpsTimeOf(d.utc.referenceTime);
    gpsUtc.leapSeconds = d.utc.dtLS;
    gpsUtc.A0 = d.utc.A0;
    gpsUtc.A1 = d.utc.A1;
    const double a[4] = {d.ion.alpha0, d.ion.alpha1, d.ion.alpha2, d.ion.alpha3};
    const double b[4] = {d.ion.beta0, d.ion.beta1, d.ion.beta2, d.ion.beta3};
    iono.Set(a, b);
    hasGpsUtc = 1;
    hasIono = 1;
    return true;
}

// Builds the GLONASS model in two steps. An ephemeris log gives the week and leap seconds but does
// not raise hasGloUtc; a clock log then adds the day and tau_c and completes it. A clock log
// therefore needs an ephemeris read before it.
bool NVavUzodOrbitLoader::ReadGLOTimeLog(int code)
{
    try {
        if (isGloEphem(code)) {
            nLogGLOEPHEMERIS glo;
            file_->Decode(glo);
            if (glo.GetStatus() != N_DECODED)
                return false;
            gloUtc.referenceTime = NGPSTime(FullWeek(glo.record.week, 0.0), 0.0);
            gloUtc.tauC = 0.0;
            gloUtc.leapSeconds = 10800 - static_cast<int32_t>(glo.record.timeOffset);
            return true;
        }
        if (isGloClock(code)) {
            nLogGLOCLOCK clock;
            file_->Decode(clock);
            if (clock.GetStatus() != N_DECODED)
                return false;
            nTime t;
            // The day number has no meaning without a known date near it, so the time is first set
            // to the ephemeris week. Only the resulting calendar date is kept, at midnight.
            t.SetGPSTime(gloUtc.referenceTime.Week(), 0.0);
            t.SetGlonassDay(clock.record.glonassDay);
            ::NGPSTime midnight;
            midnight.SetDateTime(t.GetYear(), t.GetMonth(), t.GetDayOfMonth(), 0, 0, 0.0);
            gloUtc.referenceTime = midnight;
            gloUtc.tauC = clock.record.timeCorrection;
            hasGloUtc = 1;
            return true;
        }
    } catch (const nExcept&) {
        // A day number outside the four-year interval, or a refused log.
    }
    return false;
}

void NVavUzodOrbitLoader::ScanForGpsModels()
{
    // Both models in one pass, each the first valid one in the file, as two
    // separate searches would find them.
    const bool iono = !hasIono && !ionoSearched_;
    const bool utc = !hasGpsUtc && !utcSearched_;
    try {
        file_->Rewind();
        while ((iono && !hasIono) || (utc && !hasGpsUtc)) {
            if (file_->ReadNext() != NVavUzodDataFile::kMessage)
                break;
            const int code = static_cast<int>(file_->GetLogCode());
            if (!Reads(code))
                continue;
            if (iono && !hasIono && (isIon(code) || isRas(code)))
                ReadIonoLog(code);
            if (utc && !hasGpsUtc && (isUtc(code) || isRas(code)))
                ReadUTCLog(code);
        }
    } catch (const NXFile&) {
        throw NXOrbitLoader(4);
    }
    // Set only after the pass has ended normally: a read error leaves them unset, and a later
    // request searches again.
    ionoSearched_ = ionoSearched_ || iono;
    utcSearched_ = utcSearched_ || utc;
}

bool NVavUzodOrbitLoader::GetIonoModel(NGPSIonoModel* model)
{
    // A null pointer does not trigger a scan. A model met during earlier orbit requests is served
    // without touching the file.
    if (model && !hasIono && !ionoSearched_)
        ScanForGpsModels();
    return NOrbitLoader::GetIonoModel(model);
}

bool NVavUzodOrbitLoader::GetGPSUTCModel(NGPSUTCModel* model)
{
    if (model && !hasGpsUtc && !utcSearched_)
        ScanForGpsModels();
    return NOrbitLoader::GetGPSUTCModel(model);
}

bool NVavUzodOrbitLoader::GetGLOUTCModel(NGLOUTCModel* model)
{
    if (!model || hasGloUtc)
        return NOrbitLoader::GetGLOUTCModel(model);
    // The week and leap seconds of the last GLONASS ephemeris, then the day
    // and tau_c of the first GLONASS clock log that takes that week: the
    // clock logs are marked in the same pass and read again afterwards.
    std::vector<int64_t> clocks;
    try {
        file_->Rewind();
        while (file_->ReadNext() == NVavUzodDataFile::kMessage) {
            const int code = static_cast<int>(file_->GetLogCode());
            if (!Reads(code))
                continue;
            if (isGloEphem(code))
                ReadGLOTimeLog(code);
            else if (isGloClock(code))
                clocks.push_back(file_->GetMessageStart());
        }
        // A zero time means that no ephemeris log was accepted, so the clock logs have no week to
        // start from and are not tried.
        if (!gloUtc.referenceTime.IsZero())
            for (const int64_t at : clocks) {
                file_->SeekTo(at);
                if (file_->ReadNext() != NVavUzodDataFile::kMessage)
                    break;
                // The loop must stop at the first success, because ReadGLOTimeLog has by then
                // replaced the week's start with the clock log's midnight, and a further log would
                // start from that.
                if (ReadGLOTimeLog(static_cast<int>(file_->GetLogCode())) && hasGloUtc)
                    break;
            }
    } catch (const NXFile&) {
        throw NXOrbitLoader(4);
    }
    return NOrbitLoader::GetGLOUTCModel(model);
}

}  // namespace kestrova

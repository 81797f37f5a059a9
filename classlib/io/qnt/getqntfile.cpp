/*
 * Turns the records indexed by NQNTVXFile into receiver epochs, site occupations, GPS orbits and
 * the ionosphere and UTC models. The receiver and the orbit loader each open their own file object
 * and read its first epoch, the receiver for its reference time, the loader for the week that
 * dates its orbits. ReadEpoch and GetSiteObsList share one epoch cursor, so building the site list
 * moves the reading position. MakeEpoch and MakeOrbit are static and convert one record without
 * touching the file.
 */
#include "classlib/io/qnt/getqntfile.h"

#include <cmath>
#include <new>

#include "classlib/base/geoconst.h"
#include "classlib/base/gpsweek.h"
#include "classlib/io/gpseph/nsubframeeph.h"
#include "classlib/io/nepochspan.h"

namespace kestrova {
namespace {

using geoconst::kSpeedOfLight;
constexpr double kL1 = 1575.42e6;
// The GPS interface's own value of pi. Broadcast angles come in semicircles and are meant to be
// turned into radians with exactly this value.
constexpr double kInterfacePi = 3.1415926535898;

// A week and second that fail the validity test become a default time, so a damaged record does
// not reach the checked constructor.
NGPSTime timeOf(int week, double seconds)
{
    return ::NGPSTime::IsValid(week, seconds) ? NGPSTime(week, seconds) : NGPSTime();
}

NCCoordinate positionOf(const QNTPhase& r)
{
    NCCoordinate c;
    c.SetPosition(r.latitude, r.longitude, r.height, GEOGD);
    return c;
}

}  // namespace

NQNTReceiver::NQNTReceiver(const NString& name)
{
    try {
        file_ = std::make_unique<NQNTVXFile>(name);
        QNTPhase first;
        if (!file_->SeekEpoch(kReadFirst) || !file_->ReadPhase(first))
            throw NXReceiver(NXReceiver::kCannotRead);
        referenceTime = timeOf(first.week, first.seconds);
    } catch (const NXQNTFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    typeCode = 45;
    header.antennaHeight = static_cast<float>(file_->Session().antennaHeight);
}

// Channels whose satellite is outside 1 to 32 give no measurement; 0 marks a channel with no
// satellite.
void NQNTReceiver::MakeEpoch(const QNTPhase& r, NReceiverEpoch& epoch)
{
    epoch.Clear();
    epoch.time = timeOf(r.week, r.seconds);
    // Transmit times count from the last 3-second mark before the second.
    const long b = static_cast<long>(r.seconds % 604800u);
    // For b of 1 or more the mark lies 1 to 3 seconds back: b = 7 gives 6, b = 6 gives 3. With b =
    // 7 and a transmit time of 930000000 ns, 1 - 0.93 = 0.07 s of travel remains, about 20985 km.
    const long t0 = (b - 1) - (b - 1) % 3;
    for (int c = 0; c < QNTPhase::kChannels; ++c) {
        if (r.satellite[c] < 1 || r.satellite[c] > 32)
            continue;
        NSatMeas m;
        m.satellite = r.satellite[c];
        // Metres to L1 cycles with the sign turned: 2.1e7 m becomes about -110.36 million cycles.
        m.L1 = -r.phaseRange[c] * kL1 / kSpeedOfLight;
        if (r.transmitNs[c] != 0)
            m.C1 = (static_cast<double>(b - t0) - r.transmitNs[c] * 1e-9) * kSpeedOfLight;
        if (m.C1 > 0.001)
            m.flags |= NSatMeas::kC1;
        if (std::fabs(m.L1) > 0.001)
            m.flags |= NSatMeas::kL1 | NSatMeas::kL1Continuous;
        // A channel with neither code nor phase is left out, so an epoch can be read successfully
        // and still hold no measurements.
        if (m.flags)
            epoch.AddSatMeas(m);
    }
}

bool NQNTReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    try {
        QNTPhase r;
        // A blank record must be passed in the direction of travel. Going back from epoch 4 over a
        // blank towards epoch 3, a step forward would return epoch 4 again.
        const int onward = mode == kReadLast || mode == kReadPrevious ? kReadPrevious : kReadNext;
        if (!file_->SeekEpoch(mode) || !file_->ReadPhase(r, onward))
            return false;
        MakeEpoch(r, epoch);
        return true;
    } catch (const NXQNTFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
}

int32_t NQNTReceiver::GetFilePosition() { return static_cast<int32_t>(file_->Position()); }

NReceiverHeader& NQNTReceiver::GetHeader()
{
    header.size = static_cast<uint32_t>(file_->Size());
    ReadEpochSpan(*this, header);
    return header;
}

// Walks all epochs once and keeps the result: a list that is not empty is returned as it stands. A
// static session gives one occupation over the whole file, a kinematic one an occupation for each
// stretch of epochs on the same point.
NCPTList<NSiteObs>& NQNTReceiver::GetSiteObsList()
{
    if (siteList.Count() > 0 || !file_->SeekEpoch(kReadFirst))
        return siteList;
    const QNTSession& session = file_->Session();
    std::unique_ptr<NSiteObs> open;
    int previous = -1;
    QNTPhase r;
    for (bool more = file_->ReadPhase(r); more; more = file_->SeekEpoch(kReadNext) && file_->ReadPhase(r)) {
        const NGPSTime t = timeOf(r.week, r.seconds);
        if (!session.kinematic) {
            if (!open) {
                open = std::make_unique<NSiteObs>();
                open->start = t;
                open->antennaHeight = static_cast<float>(session.antennaHeight);
            }
            open->name = session.siteName;
        } else {
            const int p = file_->FindKinematicPoint(r.seconds);
            // Any change of point closes the open occupation, also a change to -1, so a later
            // return to the same point starts a new one. This must come before the test below,
            // which opens only when none is open.
            if (p != previous && open)
                siteList.Append(open.release());
            if (p != -1 && !open) {
                open = std::make_unique<NSiteObs>();
                open->name = NCString(std::to_string(p).c_str());
                open->start = t;
                open->antennaHeight = static_cast<float>(session.antennaHeight);
            }
            previous = p;
        }
        // Each epoch overwrites end and position, so the occupation finishes with those of its
        // last epoch.
        if (open) {
            open->end = t;
            open->position = positionOf(r);
        }
    }
    // The occupation still open when the epochs run out has seen no change of point to close it.
    if (open)
        siteList.Append(open.release());
    header.occupations = siteList.Count();
    return siteList;
}

NQNTOrbitLoader::NQNTOrbitLoader(const NString& name)
{
    try {
        file_ = std::make_unique<NQNTVXFile>(name);
        QNTPhase first;
        // With no epoch in the file fileWeek_ stays 0, a week that MakeOrbit refuses.
        if (file_->SeekEpoch(kReadFirst) && file_->ReadPhase(first))
            fileWeek_ = first.week;
    } catch (const NXQNTFile&) {
        throw NXOrbitLoader(4);
    }
    const QNTIon& ion = file_->Ion();
    iono.Set(ion.alpha, ion.beta);
    hasIono = 1;
    // WNt has only 8 bits, so the full week is taken near the file's: 220 in a file of week 1500
    // gives 1500.
    const int week = NearestWeek8(ion.WNt, fileWeek_);
    gpsUtc.referenceTime = file_->HasIon() ? timeOf(week, ion.tot) : NGPSTime();
    gpsUtc.leapSeconds = ion.leapSeconds;
    gpsUtc.A0 = ion.A0;
    gpsUtc.A1 = ion.A1;
    hasGpsUtc = 1;
}

bool NQNTOrbitLoader::MakeOrbit(const QNTEphemeris& e, NGPSOrbit& orbit, int week)
{
    // Both IODEs must equal the low byte of the IODC, or the record mixes two data sets: IODC 261
    // goes with IODE 5. Health is not tested here but handed on in the orbit.
    if (!(week > 0 && week <= 6000 && e.toe >= 0 && e.toe <= 604800 && e.time >= 0 && e.time <= 700000 &&
          e.iode2 == e.iode3 && e.iode2 == (e.iodc & 0xFF) && e.sqrtA > 0))
        return false;
    // The week belongs to the record's time, while toe may lie across the week's end, so it is
    // settled for toe before the reference times are built.
    week = gpsweek::WeekNear(week, e.time, e.toe);
    orbit.satellite = e.satellite;
    orbit.referenceTime = timeOf(week, e.toe);
    orbit.clockTime = timeOf(week, e.toc);
    orbit.a0 = e.af0;
    orbit.a1 = e.af1;
    orbit.a2 = e.af2;
    NGPSEphemeris k;
    k.IODE = e.iode2;
    k.IODC = e.iodc;
    k.M0 = e.m0 * kInterfacePi;
    k.A = e.sqrtA * e.sqrtA;
    k.deltaN = e.deltaN * kInterfacePi;
    // Mean motion from the semi-major axis plus the broadcast correction, so A and deltaN must be
    // set first. The sqrtA test above keeps A from being zero.
    k.n = std::sqrt(NGPSOrbit::kGM / (k.A * k.A * k.A)) + k.deltaN;
    k.e = e.e;
    k.omega = e.omega * kInterfacePi;
    k.i0 = e.i0 * kInterfacePi;
    k.IDOT = e.idot * kInterfacePi;
    k.Omega0 = e.omega0 * kInterfacePi;
    k.OmegaDot = e.omegaDot * kInterfacePi;
    k.Cuc = e.cuc;
    k.Cus = e.cus;
    k.Crc = e.crc;
    k.Crs = e.crs;
    k.Cic = e.cic;
    k.Cis = e.cis;
    k.TGD = e.tgd;
    k.health = e.health;
    orbit.AssignEphemeris(k);
    orbit.validity.begin = orbit.referenceTime + (-7200.0);
    orbit.validity.end = orbit.referenceTime + 14400.0;
    return true;
}

// Returns the next usable orbit, which the caller owns, passing over records that do not convert;
// null when none is left. Refused records still move the running week, since the step back in time
// may fall on one of them.
NGPSOrbit* NQNTOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        for (bool more = file_->SeekOrbit(mode); more; more = file_->SeekOrbit(kReadNext)) {
            QNTEphemeris e;
            file_->ReadOrbit(e);
            // The records run in time order: a time that steps back is the
            // next week.
            if (mode == kReadFirst || lastTime_ < 0)
                runningWeek_ = fileWeek_;
            else if (lastTime_ > e.time)
                ++runningWeek_;
            // Otherwise a first record that is refused would leave the mode at first, and the week
            // would be reset for every record after it.
            mode = kReadNext;
            lastTime_ = e.time;
            std::unique_ptr<NGPSOrbit> orbit(new (std::nothrow) NGPSOrbit);
            if (!orbit)
                throw NXOrbitLoader(1);
            // The file index admits satellites up to 36, but only 1 to 32 become GPS orbits.
            if (e.satellite <= 32 && MakeOrbit(e, *orbit, runningWeek_))
                return orbit.release();
        }
        return nullptr;
    } catch (const NXQNTFile&) {
        throw NXOrbitLoader(4);
    }
}

// Opening runs the trailer test and the whole index walk, so a file with a proper trailer but an
// impossible ephemeris is refused too.
bool IsQNTFile(const NString& name)
{
    try {
        NQNTVXFile f(name);
        return true;
    } catch (...) {
        return false;
    }
}

int GetQNTType(const NString& name) { return IsQNTFile(name) ? 45 : 0; }

// The caller owns the result. Only a failed allocation gives null here; an NXReceiver from the
// constructor passes straight through.
NReceiver* GetQNTReceiver(const NString& name)
{
    NReceiver* r = new (std::nothrow) NQNTReceiver(name);
    if (!r)
        throw NXGetQNTFile(2);
    return r;
}

NOrbitLoader* GetQNTOrbitLoader(const NString& name)
{
    NOrbitLoader* l = new (std::nothrow) NQNTOrbitLoader(name);
    if (!l)
        throw NXGetQNTFile(2);
    return l;
}

}  // namespace kestrova

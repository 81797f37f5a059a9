#include "classlib/io/ashtech/getufile.h"

#include <new>

namespace kestrova {
namespace {

constexpr double kSpeedOfLight = 299792458.0;
constexpr int kUnusable = AshtechPackedSat::kUnusable;
constexpr int kWarning = AshtechPackedSat::kWarning;
// C1 from the C/A transit time alone, P1 being unusable.
constexpr int kC1FromCA = 0x100;

NGPSTime epochTime(const AshtechPackedBlock& b)
{
    const double s = b.msOfWeek * 0.001;
    return ::NGPSTime::IsValid(b.week, s) ? NGPSTime(b.week, s) : NGPSTime();
}

double phase(double sign, uint32_t cycles, uint32_t fraction)
{
    const double v = cycles + fraction * 0.0005;
    return sign != 0 ? -v : v;
}

// Reads the current record, or the next ones in the direction of the move
// when it cannot be decoded.
bool readDecodable(NUFOFile& file, int mode, AshtechPackedBlock& block)
{
    const int onward = mode == kReadFirst || mode == kReadNext ? kReadNext : kReadPrevious;
    for (bool more = file.MoveToEpoch(mode); more; more = file.MoveToEpoch(onward))
        if (file.ReadCurrentEpoch(block))
            return true;
    return false;
}

}  // namespace

NUFOReceiver::NUFOReceiver(const NString& name) try : file_(name) {
    if (!readDecodable(file_, kReadFirst, block_))
        throw NXReceiver(NXReceiver::kCannotRead);
    referenceTime = epochTime(block_);
    typeCode = 46;
} catch (const NXUFOFile&) {
    throw NXReceiver(NXReceiver::kCannotRead);
}

void NUFOReceiver::DecodeEpoch(const AshtechPackedBlock& b, NReceiverEpoch& epoch)
{
    epoch.Clear();
    epoch.time = epochTime(b);
    for (int i = 0; i < b.count && i < AshtechPackedBlock::kMaxSatellites; ++i) {
        const AshtechPackedSat& s = b.sat[i];
        if (s.prn == 0 || (s.caStatus & kUnusable))
            continue;
        NSatMeas m;
        m.satellite = s.prn;
        const bool p1 = !(s.p1Status & kUnusable);
        m.C1 = kSpeedOfLight * (s.transitTime + (p1 ? s.p1Offset * 1e-12 : 0.0));
        m.L1 = phase(s.l1Sign, s.l1Cycles, s.l1Fraction);
        m.D1 = static_cast<float>(s.doppler * 0.001);
        m.flags = NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1;
        if (!(s.caStatus & kWarning))
            m.flags |= NSatMeas::kL1Continuous;
        if (!(s.p2Status & kUnusable)) {
            m.L2Code = kSpeedOfLight * (s.transitTime + s.p2Offset * 1e-12);
            m.L2 = phase(s.l2Sign, s.l2Cycles, s.l2Fraction);
            m.flags |= NSatMeas::kL2Code | NSatMeas::kL2;
            if (!(s.p2Status & kWarning))
                m.flags |= NSatMeas::kL2Continuous;
            if (!p1)
                m.flags |= kC1FromCA;
        }
        epoch.AddSatMeas(m);
    }
}

bool NUFOReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    if (mode < kReadFirst || mode > kReadPrevious || !readDecodable(file_, mode, block_))
        return false;
    DecodeEpoch(block_, epoch);
    return true;
}

int32_t NUFOReceiver::GetFilePosition() { return static_cast<int32_t>(file_.CurrentFileOffset()); }

NReceiverHeader& NUFOReceiver::GetHeader()
{
    header.size = static_cast<uint32_t>(file_.FileSize());
    header.firstEpoch = NGPSTime(4000, 604799);
    header.lastEpoch = NGPSTime();
    NReceiverEpoch e;
    if (ReadEpoch(kReadFirst, e) && e.time < header.firstEpoch)
        header.firstEpoch = e.time;
    if (ReadEpoch(kReadLast, e) && e.time > header.lastEpoch)
        header.lastEpoch = e.time;
    return header;
}

NCPTList<NSiteObs>& NUFOReceiver::GetSiteObsList()
{
    if (sitesBuilt_)
        return siteList;
    sitesBuilt_ = true;
    AshtechSiteRuns runs(siteList, header.antennaHeight);
    for (bool more = readDecodable(file_, kReadFirst, block_); more; more = readDecodable(file_, kReadNext, block_))
        runs.Add(block_.site, epochTime(block_), block_.x * 0.01, block_.y * 0.01, block_.z * 0.01);
    runs.Finish();
    header.occupations = siteList.Count();
    return siteList;
}

NUFOOrbitLoader::NUFOOrbitLoader(const NString& name)
{
    try {
        file_ = std::make_unique<NUFOFile>(name);
        AshtechPackedBlock first;
        if (readDecodable(*file_, kReadFirst, first))
            reference_ = epochTime(first);
        if (!file_->FindEphemeris(kReadFirst))
            throw NXOrbitLoader(4);
    } catch (const NXUFOFile&) {
        throw NXOrbitLoader(4);
    }
}

NGPSOrbit* NUFOOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        for (bool more = file_->FindEphemeris(mode); more; more = file_->FindEphemeris(kReadNext)) {
            AshtechEphemerisRecord r;
            int prn = 0;
            file_->ReadEphemeris(r, prn, reference_);
            auto orbit = std::unique_ptr<NGPSOrbit>(new (std::nothrow) NGPSOrbit);
            if (!orbit)
                throw NXOrbitLoader(1);
            if (prn >= 1 && prn <= 32 && AshtechEphemerisToOrbit(r, *orbit, prn))
                return orbit.release();
        }
        return nullptr;
    } catch (const NXUFOFile&) {
        throw NXOrbitLoader(4);
    }
}

bool IsUFOFile(const NString& name)
{
    try {
        NUFOFile f(name, false);
        return true;
    } catch (...) {
        return false;
    }
}

int GetUFOType(const NString& name) { return IsUFOFile(name) ? 46 : 0; }

NReceiver* GetUFOReceiver(const NString& name)
{
    NReceiver* r = new (std::nothrow) NUFOReceiver(name);
    if (!r)
        throw NXGetUFile(2);
    return r;
}

NOrbitLoader* GetUFOOrbitLoader(const NString& name)
{
    NOrbitLoader* l = new (std::nothrow) NUFOOrbitLoader(name);
    if (!l)
        throw NXGetUFile(2);
    return l;
}

}  // namespace kestrova

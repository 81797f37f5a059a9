#include "kestrova/convert/converter.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/nativeorb/nkvorb.h"
#include "kestrova/convert/navwriter.h"
#include "kestrova/convert/obsepoch.h"

namespace kestrova {

namespace fs = std::filesystem;

namespace {

// The disk is asked again after this many bytes were written.
constexpr uint64_t kDiskCheckBytes = 1 << 20;

std::vector<const NSiteObs*> Occupations(const NCPTList<NSiteObs>& list)
{
    // The list's cursor moves while it is walked; the occupations do not.
    auto& l = const_cast<NCPTList<NSiteObs>&>(list);
    std::vector<const NSiteObs*> out;
    for (int i = 0; i < l.Count(); ++i)
        out.push_back(l.At(i));
    return out;
}

std::string UpperBaseName(const std::string& path)
{
    std::string s = fs::path(path).filename().string();
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void RemoveFile(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Whether the output can be written, without touching a file that exists.
bool CanWrite(const std::string& path)
{
    std::error_code ec;
    if (fs::exists(path, ec))
        return ::access(path.c_str(), W_OK) == 0;
    RinexTextFile probe;
    if (!probe.Create(path))
        return false;
    probe.Close();
    RemoveFile(path);
    return true;
}

template <class Make>
auto Quietly(Make make) -> decltype(make())
{
    try {
        return make();
    } catch (const OrbelleException&) {
    } catch (const std::exception&) {
    }
    return nullptr;
}

// The event records: flag 2 starts a kinematic segment, flag 3 a static one
// on the occupation's marker.
void KinematicStart(std::string& out, const NGPSTime& t)
{
    FormatEventLine(out, t, 2, 1);
    char line[96];
    std::snprintf(line, sizeof line, "%-60s%-20s\n", "--> THIS IS THE START OF A KINEMATIC SEGMENT <--",
                  "COMMENT");
    out += line;
}

void StaticStart(std::string& out, const NGPSTime& t, const NSiteObs& o)
{
    FormatEventLine(out, t, 3, 3);
    char line[128];
    std::snprintf(line, sizeof line, "%-60.60s%-20s\n", o.name.Chars(), "MARKER NAME");
    out += line;
    const double h = o.UsesAntennaModel() ? o.antenna.SlantToVertical(o.antennaHeight)
                                          : o.antennaHeight;
    std::snprintf(line, sizeof line, "%14.4f%14.4f%14.4f%18s%-20s\n",
                  std::fabs(h) < 1e9 ? h : 0.0, 0.0, 0.0, "", "ANTENNA: DELTA H/E/N");
    out += line;
    std::snprintf(line, sizeof line, "%-60s%-20s\n", "--> THIS IS THE START OF A STATIC SEGMENT <--",
                  "COMMENT");
    out += line;
}

}  // namespace

void IntervalSearch::Add(const NGPSTime& t)
{
    ++count_;
    if (count_ == 1)
        first_ = t;
    const double dt = t - previous_;
    if (count_ >= 2 && dt > 0.0005 && dt < interval_) {
        const double d = std::floor(dt * 1000.0 + 0.5) * 0.001;
        const double r = std::fmod(t.Seconds(), d);
        const double whole = std::fmod(dt, 1.0);
        if ((r < 0.001 || d - r < 0.001) && (dt <= 1.0 || whole <= 0.001 || 1.0 - whole <= 0.001)) {
            interval_ = d;
            if (!found_) {
                gridStart_ = previous_;
                found_ = true;
            }
        }
    }
    previous_ = t;
}

bool PRinexConverter::CheckDiskSpace(const std::string& path)
{
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    struct statvfs s {};
    if (statvfs(folder.c_str(), &s) != 0 || s.f_bavail == 0) {
        status_ = kDiskFull;
        return false;
    }
    return true;
}

void PRinexConverter::FindApproxPosition(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                         double position[3])
{
    position[0] = position[1] = position[2] = 0.0;
    for (const NSiteObs* o : Occupations(opt.siteObsList)) {
        const NCVector p = o->position.GetPosition(CART);
        if (p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0) {
            for (int i = 0; i < 3; ++i)
                position[i] = p[i];
            return;
        }
    }
    std::unique_ptr<NPosReader> reader(
        Quietly([&] { return GetPosReader(NString(files.obsInput.c_str())); }));
    if (!reader)
        return;
    try {
        NEpochPosition fix;
        if (reader->Read(kReadFirst, fix)) {
            const NCVector p = fix.position.GetPosition(CART);
            for (int i = 0; i < 3; ++i)
                position[i] = p[i];
        }
    } catch (const OrbelleException&) {
        // No fix: the header says no position.
    }
}

ConvertResult PRinexConverter::Convert(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                       ConversionCounts& counts, PProgressBarAbstract* progress,
                                       std::unique_ptr<NReceiver> receiver)
{
    if (HasNameConflict(files)) {
        status_ = kConverted;
        orbitKind_ = OrbitSourceKind();
        counts = ConversionCounts();
        return Fail(kCannotCreateOutput);
    }
    return ConvertNamesChecked(opt, files, counts, progress, std::move(receiver));
}

ConvertResult PRinexConverter::ConvertNamesChecked(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                                   ConversionCounts& counts, PProgressBarAbstract* progress,
                                                   std::unique_ptr<NReceiver> receiver)
{
    status_ = kConverted;
    orbitKind_ = OrbitSourceKind();
    counts = ConversionCounts();
    // Asked now, written after the observation file: a conversion that
    // fails leaves no empty navigation file, nor empties an earlier one.
    if (!CanWrite(files.gpsNavOutput) || (!opt.gpsOnly && !CanWrite(files.gloNavOutput)))
        return Fail(kCannotCreateOutput);
    RinexHeaderInfo info;
    const ConvertResult r = ConvertObservations(opt, files, info, counts, progress, std::move(receiver));
    if (r != kConverted)
        return Fail(r);
    gpsOrbitsLeftOut_ = 0;
    const bool gpsWritten = ConvertGPSNav(files, info, counts.gpsOrbits);
    counts.gpsOrbitsLeftOut = gpsOrbitsLeftOut_;
    if (!gpsWritten)
        return status_;
    if (!opt.gpsOnly && !ConvertGLONASSNav(files, info, counts.gloOrbits))
        return status_;
    return kConverted;
}

ConvertResult PRinexConverter::ConvertObservations(const PKestrovaOptions& opt,
                                                   const ConversionFileNames& files,
                                                   RinexHeaderInfo& info, ConversionCounts& counts,
                                                   PProgressBarAbstract* progress,
                                                   std::unique_ptr<NReceiver> receiver)
{
    RinexTextFile obs;
    if (!obs.Create(files.obsOutput))
        return kCannotCreateOutput;
    RinexObsStats stats;
    FindApproxPosition(opt, files, stats.approxPosition);

    if (!receiver)
        receiver.reset(Quietly([&] { return GetReceiver(NString(files.obsInput.c_str()), 1, 1, 0); }));
    if (!receiver)
        return kInvalidInput;

    struct ProgressGuard {
        PProgressBarAbstract* p;
        ~ProgressGuard()
        {
            if (p)
                p->Close();
        }
    } guard{progress};

    ObsHeaderContent content;
    content.gpsOnly = opt.gpsOnly;
    content.noC2 = opt.noC2;
    NReceiverEpoch epoch;
    IntervalSearch search;
    std::string out;
    const std::vector<const NSiteObs*> occupations = Occupations(opt.siteObsList);
    try {
        const NReceiverHeader header = receiver->GetHeader();
        info = BuildHeaderInfo(opt, header);
        const int64_t size = header.size;
        if (progress) {
            progress->Setup(UpperBaseName(files.obsInput) + " -> " + UpperBaseName(files.obsOutput),
                            2 * size, true);
            progress->Show();
        }

        // First pass: interval, first and last epoch, satellites seen.
        for (int mode = kReadFirst; receiver->ReadEpoch(mode, epoch); mode = kReadNext) {
            if (progress && !progress->SetPosition(receiver->GetFilePosition()))
                return kCancelled;
            // An epoch without a valid time has no place in the file.
            if (epoch.time.IsZero())
                continue;
            search.Add(epoch.time);
            for (int i = 0; i < epoch.Count(); ++i) {
                NSatMeas m;
                epoch.GetSatMeasAt(i, m);
                if (!IsWrittenSatellite(m.satellite, opt.gpsOnly))
                    continue;
                ++stats.satEpochs[m.satellite - 1];
                CountObsValues(m, stats.satValues[m.satellite - 1]);
                if (NSatMeas::IsGps(m.satellite))
                    content.hasGPS = true;
                else if (NSatMeas::IsGlonass(m.satellite))
                    content.hasGLONASS = true;
                if (m.flags & NSatMeas::kL2)
                    content.dualFrequency = true;
            }
        }
        stats.interval = search.Interval();
        stats.firstEpoch = search.FirstEpoch();
        stats.lastEpoch = search.LastEpoch();
        const NGPSTime firstT = stats.firstEpoch;

        // Occupations: none, or one covering the whole file, need no events.
        size_t cur = 0;
        NGPSTime segStart = occupations.empty() ? firstT : occupations[0]->start;
        NGPSTime segEnd = occupations.empty() ? stats.lastEpoch : occupations[0]->end;
        const bool noEvents = occupations.empty() ||
                              (occupations.size() == 1 && segStart <= firstT && segEnd >= stats.lastEpoch);

        WriteObsHeader(obs, info, stats, programId_, content);

        // Second pass.
        const ObsEpochLayout layout{content.dualFrequency, opt.gpsOnly, opt.noC2};
        bool kinematic = false, isStatic = false;
        if (!noEvents) {
            if (segStart > firstT) {
                KinematicStart(out, firstT);
                kinematic = true;
            } else if (segStart == firstT) {
                StaticStart(out, firstT, *occupations[cur]);
                isStatic = true;
            }
        }
        uint64_t checkedAt = 0;
        for (int mode = kReadFirst; receiver->ReadEpoch(mode, epoch); mode = kReadNext) {
            if (progress && !progress->SetPosition(receiver->GetFilePosition() + size)) {
                obs.Append(out);
                return kCancelled;
            }
            const NGPSTime& t = epoch.time;
            if (t.IsZero() || (search.Found() && t < firstT))
                continue;
            // Only on a grid that was found: without one every epoch stays.
            if (opt.alignedOnly && search.Found()) {
                const double r = std::fmod(t.Seconds(), search.Interval());
                if (r > 0.0001 && search.Interval() - r > 0.0001)
                    continue;
            }
            if (!noEvents && cur < occupations.size()) {
                segStart = occupations[cur]->start;
                segEnd = occupations[cur]->end;
                if (t >= segStart) {
                    if (!kinematic && t > segEnd) {
                        KinematicStart(out, t);
                        kinematic = true;
                        isStatic = false;
                        ++cur;
                    } else if (!isStatic) {
                        StaticStart(out, t, *occupations[cur]);
                        isStatic = true;
                        kinematic = false;
                    }
                }
            }
            FormatObsEpoch(out, epoch, layout);
            ++counts.observations;
            if (out.size() >= (1 << 16)) {
                obs.Append(out);
                out.clear();
                if (obs.Written() - checkedAt >= kDiskCheckBytes) {
                    checkedAt = obs.Written();
                    if (!CheckDiskSpace(files.obsOutput))
                        return kDiskFull;
                }
                if (obs.Error() == ENOSPC)
                    return kDiskFull;
            }
        }
    } catch (const OrbelleException&) {
        // A reader that fails in the middle of its file: what was written stays.
        obs.Append(out);
        obs.Close();
        return kInvalidInput;
    }
    obs.Append(out);
    if (!obs.Close())
        return obs.Error() == ENOSPC ? kDiskFull : kCannotCreateOutput;
    if (counts.observations == 0)
        RemoveFile(files.obsOutput);
    return kConverted;
}

NOrbitLoader* PRinexConverter::OrbitLoader(const ConversionFileNames& files)
{
    return Quietly([&] { return GetOrbitLoader(NString(files.ephInput.c_str()), orbitKind_); });
}

bool PRinexConverter::ConvertGPSNav(const ConversionFileNames& files, RinexHeaderInfo& info, long& count)
{
    count = 0;
    std::unique_ptr<NOrbitLoader> loader(OrbitLoader(files));
    RinexTextFile nav;
    if (!loader || !nav.Create(files.gpsNavOutput)) {
        nav.Close();
        RemoveFile(files.gpsNavOutput);
        status_ = loader ? kCannotCreateOutput : kNoGpsOrbits;
        return false;
    }
    std::string out;
    try {
        FillGpsNavInfo(*loader, info);
        WriteGPSNavHeader(nav, info, programId_);
        // Receivers log an ephemeris again every time it is broadcast.
        std::set<std::tuple<int, int, int64_t>> written;
        const bool incomplete = dynamic_cast<const NKelvaneGPSOrbitLoader*>(loader.get()) != nullptr;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGPSOrbit> orbit(loader->GetGPSOrbit(mode));
            if (!orbit)
                break;
            if (incomplete) {
                ++gpsOrbitsLeftOut_;
                continue;
            }
            if (!written.insert({orbit->satellite, orbit->Ephemeris().IODE,
                                 orbit->referenceTime.Ticks()}).second)
                continue;
            FormatGPSNavRecord(out, *orbit);
            ++count;
        }
    } catch (const OrbelleException&) {
        // The orbits read so far are written.
    }
    nav.Append(out);
    if (!nav.Close() || !CheckDiskSpace(files.gpsNavOutput)) {
        count = 0;
        RemoveFile(files.gpsNavOutput);
        status_ = kDiskFull;
        return false;
    }
    if (count == 0)
        RemoveFile(files.gpsNavOutput);
    return true;
}

bool PRinexConverter::ConvertGLONASSNav(const ConversionFileNames& files, RinexHeaderInfo& info,
                                        long& count)
{
    count = 0;
    std::unique_ptr<NOrbitLoader> loader(OrbitLoader(files));
    RinexTextFile nav;
    if (!loader || !nav.Create(files.gloNavOutput)) {
        nav.Close();
        RemoveFile(files.gloNavOutput);
        status_ = loader ? kCannotCreateOutput : kNoGloOrbits;
        return false;
    }
    std::string out;
    try {
        FillGlonassNavInfo(*loader, info);
        WriteGLONASSNavHeader(nav, info, programId_);
        std::set<std::pair<int, int64_t>> written;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGLOOrbit> orbit(loader->GetGLOOrbit(mode));
            if (!orbit)
                break;
            if (!written.insert({orbit->satellite, orbit->referenceTime.Ticks()}).second)
                continue;
            FormatGLONASSNavRecord(out, *orbit, info.gloTauC);
            ++count;
        }
    } catch (const OrbelleException&) {
    }
    nav.Append(out);
    // A GLONASS file without records keeps its header.
    if (!nav.Close() || !CheckDiskSpace(files.gloNavOutput)) {
        count = 0;
        RemoveFile(files.gloNavOutput);
        status_ = kDiskFull;
        return false;
    }
    return true;
}

}  // namespace kestrova

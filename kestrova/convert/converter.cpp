/*
 * Turns one receiver file into an observation file and navigation files that are put in place
 * together. ConvertNamesChecked starts the outputs, runs ConvertObservations and then the two
 * navigation passes, and hands the finished files to CommitTogether. The observation pass goes
 * first because it fills the RinexHeaderInfo that the navigation headers use as well. The outcome
 * travels in status_, which the navigation passes set themselves; a missing orbit source is noted
 * there but does not stop the conversion, while a failed write ends it before anything is
 * committed.
 */
#include "kestrova/convert/converter.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iterator>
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

// The vector owns nothing: its pointers may be used only while the options that hold the list are
// alive and unchanged.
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
    // The error code is dropped on purpose of the overload: a file that is not there, or cannot be
    // removed, raises no exception here.
    std::error_code ec;
    fs::remove(path, ec);
}

// An output that exists is replaced only when the user may write to it.
bool MayReplace(const std::string& path)
{
    std::error_code ec;
    const fs::file_status s = fs::status(path, ec);
    // A status that cannot be read counts as not existing too; then Create is left to find out
    // whether the output can be made.
    if (!fs::exists(s))
        return true;
    // A rename asks for rights on the folder, not on the file it replaces, so a write-protected
    // output has to be caught by this test.
    return !fs::is_directory(s) && ::access(path.c_str(), W_OK) == 0;
}

// A finished output goes in place with the others; one the conversion did
// not make (`made` false) is removed instead, as a conversion from scratch
// leaves none.
void Settle(RinexTextFile& file, bool made, std::vector<RinexTextFile*>& outputs)
{
    if (made)
        outputs.push_back(&file);
    else
        RemoveFile(file.Path());
}

// Runs a factory that returns a raw pointer and turns its exceptions into null, so callers need a
// single test for "no reader". The pointer passes on ownership: the callers put it in a
// unique_ptr.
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
    // The last argument is the number of header lines that follow the event line, here the one
    // comment. It has to change together with the lines appended below, or a reader takes an epoch
    // for a header line or the other way round.
    FormatEventLine(out, t, 2, 1);
    char line[96];
    std::snprintf(line, sizeof line, "%-60s%-20s\n", "--> THIS IS THE START OF A KINEMATIC SEGMENT <--",
                  "COMMENT");
    out += line;
}

void StaticStart(std::string& out, const NGPSTime& t, const NSiteObs& o)
{
    // Three lines follow: marker name, antenna offsets and comment.
    FormatEventLine(out, t, 3, 3);
    char line[128];
    // The precision cuts a long name at 60 characters, so the label still starts in column 61.
    std::snprintf(line, sizeof line, "%-60.60s%-20s\n", o.name.Chars(), "MARKER NAME");
    out += line;
    // With an antenna model the stored height is a slant height and is converted to the vertical
    // one; without a model it is written as it stands.
    const double h = o.UsesAntennaModel() ? o.antenna.SlantToVertical(o.antennaHeight)
                                          : o.antennaHeight;
    // NaN, infinity and heights of 1e9 or more fail the comparison and are printed as 0, since
    // they would not fit the fixed-width field.
    std::snprintf(line, sizeof line, "%14.4f%14.4f%14.4f%18s%-20s\n",
                  std::fabs(h) < 1e9 ? h : 0.0, 0.0, 0.0, "", "ANTENNA: DELTA H/E/N");
    out += line;
    std::snprintf(line, sizeof line, "%-60s%-20s\n", "--> THIS IS THE START OF A STATIC SEGMENT <--",
                  "COMMENT");
    out += line;
}

}  // namespace

// Takes the epochs in file order and counts the step from the previous one if the epoch lies on a
// grid of that step. Epochs at 10.0 and 11.0 s give a step of 1 s, and fmod(11, 1) is 0, so 1000
// ms is counted. A step of 30 s that ends at 45 s leaves 15 and is not counted, nor is a step of
// 1.5 s, which is above a second and not whole.
void IntervalSearch::Add(const NGPSTime& t)
{
    ++count_;
    if (count_ == 1)
        first_ = t;
    const double dt = t - previous_;
    // The lower bound also guards the division: a step above 0.5 ms rounds to at least 1 ms, so d
    // is never 0 in fmod. Repeated epochs and steps back in time are left out by the same test.
    if (count_ >= 2 && dt > 0.0005) {
        const double ms = std::floor(dt * 1000.0 + 0.5);
        const double d = ms * 0.001;
        const double r = std::fmod(t.Seconds(), d);
        const double whole = std::fmod(dt, 1.0);
        // The remainder is tested at both ends because an epoch a little early leaves almost a
        // whole step: 10.9995 s on a 1 s grid gives 0.9995, not 0.
        if ((r < 0.001 || d - r < 0.001) && (dt <= 1.0 || whole <= 0.001 || 1.0 - whole <= 0.001)) {
            ++intervals_[static_cast<int64_t>(ms)];
            if (!found_) {
                // The grid starts at the epoch before the step, not at the one that completed it.
                gridStart_ = previous_;
                found_ = true;
            }
        }
    }
    previous_ = t;
}

// The map runs from short to long steps, so >= lets the longer one win a tie: 500 ms and 1000 ms
// met twice each give 1.0 s. With no step counted the result is 0, which must not be used as a
// divisor.
double IntervalSearch::Interval() const
{
    int64_t best = 0;
    long times = 0;
    for (const auto& [ms, n] : intervals_)
        if (n >= times) {
            best = ms;
            times = n;
        }
    return static_cast<double>(best) * 0.001;
}

bool PRinexConverter::CheckDiskSpace(const std::string& path)
{
    // A bare file name has an empty parent path, which statvfs would not accept, so the current
    // folder stands in for it.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    struct statvfs s {};
    // f_bavail counts the blocks open to unprivileged users, so space reserved for root does not
    // count as free.
    if (statvfs(folder.c_str(), &s) != 0 || s.f_bavail == 0) {
        status_ = kDiskFull;
        failedOutput_ = path;
        writeError_ = ENOSPC;
        return false;
    }
    return true;
}

ConvertResult PRinexConverter::WriteFailure(const RinexTextFile& file)
{
    failedOutput_ = file.Path();
    // A file that failed without an error number is given EIO, so WriteError never reports 0 after
    // a failure. A used-up quota is treated as a full disk, since the user meets it in the same
    // way.
    writeError_ = file.Error() != 0 ? file.Error() : EIO;
    return status_ = writeError_ == ENOSPC || writeError_ == EDQUOT ? kDiskFull : kWriteFailed;
}

void PRinexConverter::FindApproxPosition(const PKestrovaOptions& opt, const ConversionFileNames& files,
                                         double position[3])
{
    // Cleared first, so that each early way out below leaves "no position".
    position[0] = position[1] = position[2] = 0.0;
    for (const NSiteObs* o : Occupations(opt.siteObsList)) {
        const NCVector p = o->position.GetPosition(CART);
        // Exactly zero in all three coordinates means a position that was not set; the search then
        // goes on to the next occupation.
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
    // The kind belongs to one input. A converter that is used for several files has to forget it
    // here, or the next file's orbits would be opened as the kind of the last one.
    orbitKind_ = OrbitSourceKind();
    counts = ConversionCounts();
    failedOutput_.clear();
    writeError_ = 0;
    // Every output is started before anything is read: one that cannot be
    // made stops the conversion with nothing touched.
    RinexTextFile obs, gpsNav, gloNav;
    if (!MayReplace(files.obsOutput) || !MayReplace(files.gpsNavOutput) ||
        (!opt.gpsOnly && !MayReplace(files.gloNavOutput)) || !obs.Create(files.obsOutput) ||
        !gpsNav.Create(files.gpsNavOutput) || (!opt.gpsOnly && !gloNav.Create(files.gloNavOutput)))
        return Fail(kCannotCreateOutput);
    RinexHeaderInfo info;
    const ConvertResult r = ConvertObservations(opt, files, info, counts, progress, std::move(receiver), obs);
    if (r != kConverted)
        return Fail(r);
    // Without GPS orbits the GLONASS file is not written: an earlier one stays.
    gpsOrbitsLeftOut_ = 0;
    const bool gps = ConvertGPSNav(files, info, counts.gpsOrbits, gpsNav);
    counts.gpsOrbitsLeftOut = gpsOrbitsLeftOut_;
    // False from ConvertGPSNav has two meanings. With kNoGpsOrbits there is no orbit source, and
    // the observation file is still worth keeping; with any other status a write failed, and
    // returning here leaves the outputs uncommitted.
    if (!gps && status_ != kNoGpsOrbits)
        return status_;
    const bool glo = gps && !opt.gpsOnly && ConvertGLONASSNav(files, info, counts.gloOrbits, gloNav);
    if (gps && !opt.gpsOnly && !glo && status_ != kNoGloOrbits)
        return status_;
    const ConvertResult outcome = status_;
    std::vector<RinexTextFile*> made;
    // The two navigation files are judged differently: a GPS file needs at least one record, while
    // a GLONASS file with only its header counts as made.
    Settle(gpsNav, gps && counts.gpsOrbits > 0, made);
    if (gps && !opt.gpsOnly)
        Settle(gloNav, glo, made);
    // Settled last because the order in the vector is the order of the commit.
    Settle(obs, counts.observations > 0, made);
    if (RinexTextFile* failed = RinexTextFile::CommitTogether(made))
        return WriteFailure(*failed);
    return outcome;
}

ConvertResult PRinexConverter::ConvertObservations(const PKestrovaOptions& opt,
                                                   const ConversionFileNames& files,
                                                   RinexHeaderInfo& info, ConversionCounts& counts,
                                                   PProgressBarAbstract* progress,
                                                   std::unique_ptr<NReceiver> receiver, RinexTextFile& obs)
{
    RinexObsStats stats;
    FindApproxPosition(opt, files, stats.approxPosition);

    if (!receiver)
        receiver.reset(Quietly([&] { return GetReceiver(NString(files.obsInput.c_str()), 1, 1, 0); }));
    if (!receiver)
        return kInvalidInput;

    // The passes below return from several places, on cancel, error and success; the destructor
    // closes the progress bar on each of them.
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
            // The range is twice the file size because the file is read twice: for 10 MB the first
            // pass covers 0 to 10 and the second, which adds size to its position, 10 to 20.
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
            // Epochs are added even if they hold no satellite that will be written, so the
            // interval describes the recording and not the selection.
            search.Add(epoch.time);
            for (int i = 0; i < epoch.Count(); ++i) {
                NSatMeas m;
                epoch.GetSatMeasAt(i, m);
                // The same choice of satellites has to apply here as in the epoch records, or the
                // header would announce satellites and systems the file does not contain.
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
        // A type no record has a value for is not announced (a CMC
        // recording has no Doppler).
        content.doppler = std::any_of(std::begin(stats.satValues), std::end(stats.satValues),
                                      [](const int32_t* v) { return v[kValueD1] + v[kValueD2] > 0; });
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
        const ObsEpochLayout layout{content.dualFrequency, opt.gpsOnly, opt.noC2, content.doppler};
        bool kinematic = false, isStatic = false;
        if (!noEvents) {
            // An occupation that began before the first epoch sets neither flag here; the loop
            // below then opens the right segment at the first epoch it writes.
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
            if (progress && !progress->SetPosition(receiver->GetFilePosition() + size))
                return kCancelled;
            const NGPSTime& t = epoch.time;
            // Epochs before the start of the grid are dropped so that the first one written is the
            // one the header names. With epochs at 9.3, 10.0 and 11.0 s the step of 0.7 s is on no
            // grid, the grid starts at 10.0, and 9.3 is left out.
            if (t.IsZero() || (search.Found() && t < firstT))
                continue;
            // Only on a grid that was found: without one every epoch stays.
            if (opt.alignedOnly && search.Found()) {
                // Found() also ensures that the interval is above 0. At an interval of 1 s an
                // epoch at 11.5 s leaves 0.5 and is skipped.
                const double r = std::fmod(t.Seconds(), stats.interval);
                if (r > 0.0001 && stats.interval - r > 0.0001)
                    continue;
            }
            if (!noEvents && cur < occupations.size()) {
                segStart = occupations[cur]->start;
                segEnd = occupations[cur]->end;
                if (t >= segStart) {
                    // At most one event is written before an epoch. The epoch that is past the end
                    // closes the occupation and moves cur on; the next occupation is looked at
                    // only from the following epoch.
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
            // Text is handed over in blocks of about 64 KiB. Space and write errors are looked at
            // only then, so a failure shows at the next block and not at each epoch.
            if (out.size() >= (1 << 16)) {
                obs.Append(out);
                out.clear();
                if (obs.Written() - checkedAt >= kDiskCheckBytes) {
                    checkedAt = obs.Written();
                    if (!CheckDiskSpace(files.obsOutput))
                        return kDiskFull;
                }
                if (obs.Error() != 0)
                    return WriteFailure(obs);
            }
        }
    } catch (const OrbelleException&) {
        // A reader that fails in the middle of its file: the conversion
        // failed, and a file cut there takes no earlier output's place.
        return kInvalidInput;
    }
    // Writes the rest that did not fill a block; for a short recording that is the whole body.
    obs.Append(out);
    if (!obs.Close())
        return WriteFailure(obs);
    return kConverted;
}

// Gives the caller a loader to own, or null if the input has no orbits that can be read. Both
// navigation passes come through here, so the second finds orbitKind_ as the first left it.
NOrbitLoader* PRinexConverter::OrbitLoader(const ConversionFileNames& files)
{
    return Quietly([&] { return GetOrbitLoader(NString(files.ephInput.c_str()), orbitKind_); });
}

bool PRinexConverter::ConvertGPSNav(const ConversionFileNames& files, RinexHeaderInfo& info, long& count,
                                   RinexTextFile& nav)
{
    count = 0;
    std::unique_ptr<NOrbitLoader> loader(OrbitLoader(files));
    if (!loader) {
        status_ = kNoGpsOrbits;
        return false;
    }
    std::string out;
    try {
        FillGpsNavInfo(*loader, info);
        WriteGPSNavHeader(nav, info, programId_);
        // Receivers log an ephemeris again every time it is broadcast.
        std::set<std::tuple<int, int, int64_t>> written;
        // These orbits are counted and skipped before the test for duplicates, so the number left
        // out includes repeats. Count then stays 0, and ConvertNamesChecked puts no GPS file in
        // place.
        const bool incomplete = dynamic_cast<const NKelvaneGPSOrbitLoader*>(loader.get()) != nullptr;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGPSOrbit> orbit(loader->GetGPSOrbit(mode));
            if (!orbit)
                break;
            if (incomplete) {
                ++gpsOrbitsLeftOut_;
                continue;
            }
            // Satellite, IODE and reference time together name one ephemeris: the same three
            // logged again are skipped, while a new IODE for the same time gives a second record.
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
    if (!nav.Close()) {
        // The count goes back to 0 because the records of this file will not be put in place.
        count = 0;
        WriteFailure(nav);
        return false;
    }
    if (!CheckDiskSpace(files.gpsNavOutput)) {
        count = 0;
        return false;
    }
    return true;
}

bool PRinexConverter::ConvertGLONASSNav(const ConversionFileNames& files, RinexHeaderInfo& info,
                                        long& count, RinexTextFile& nav)
{
    count = 0;
    std::unique_ptr<NOrbitLoader> loader(OrbitLoader(files));
    if (!loader) {
        status_ = kNoGloOrbits;
        return false;
    }
    std::string out;
    try {
        // Has to run before the records are formatted: info.gloTauC goes into each of them.
        FillGlonassNavInfo(*loader, info);
        WriteGLONASSNavHeader(nav, info, programId_);
        std::set<std::pair<int, int64_t>> written;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NGLOOrbit> orbit(loader->GetGLOOrbit(mode));
            if (!orbit)
                break;
            // Satellite and reference time are the whole key here, so of two records that share
            // them only the first is written.
            if (!written.insert({orbit->satellite, orbit->referenceTime.Ticks()}).second)
                continue;
            FormatGLONASSNavRecord(out, *orbit, info.gloTauC);
            ++count;
        }
    } catch (const OrbelleException&) {
    }
    nav.Append(out);
    // A GLONASS file without records keeps its header.
    if (!nav.Close()) {
        count = 0;
        WriteFailure(nav);
        return false;
    }
    if (!CheckDiskSpace(files.gloNavOutput)) {
        count = 0;
        return false;
    }
    return true;
}

}  // namespace kestrova

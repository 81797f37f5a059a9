/*
 * Opens a CorvaleQ file for reading and turns its site definition logs into site records. Opening
 * checks the common header, then reads on to the file header log, and fails if either is not
 * found. Sites come from following the chain of positions stored in the file or from reading its
 * logs in order, with one shared conversion. All of this moves a single read position, so opening
 * and both site readers end by rewinding.
 */
#include "classlib/io/corvaleq/ncorvaleqfile.h"

#include <cstring>
#include <set>

#include "classlib/io/nalloc.h"

namespace kestrova {

namespace {

enum Log : int { kFILEHDRA = 677, kFILEHDRB = 678, kSITEDEFA = 689, kSITEDEFB = 690 };

// Bits that may be combined: 6 is a site truncated at both ends, which is kept with both times
// unset, while bit 1 drops the site.
enum SiteStatus : unsigned { kNoLogs = 1, kStartTruncated = 2, kEndTruncated = 4 };

bool isSiteDef(int code) { return code == kSITEDEFA || code == kSITEDEFB; }

// Antennas the receiver names, with their slant radius and vertical offset.
struct KnownAntenna {
    const char* name;
    float radius, vertical;
};
constexpr KnownAntenna kAntennas[] = {{"CorvaleQ_Slant", 0.103f, 0.024f},
                                      {"CorvaleQ_Vert", 0.0f, 0.14f}};

int readMode() { return NCFile::ModeOf(std::ios::in | std::ios::binary); }

}  // namespace

NCorvaleQFile::NCorvaleQFile()
{
    mode_ = readMode();
    protection_ = kDefaultProtection;
}

NCorvaleQFile::NCorvaleQFile(const NString& name) : NCorvaleQFile()
{
    name_ = name;
    NCorvaleQFile::Open();
}

void NCorvaleQFile::Open()
{
    try {
        NCFile::Open();
    } catch (const NXFile&) {
        throw NXCorvaleQFile(NXCorvaleQFile::kCannotOpen);
    }
    VFileHeader read;
    read.Init();
    // Read into a local first, so that a refused header leaves the member unchanged.
    if (!IsCorvaleQFileHeader(*this, &read))
        throw NXCorvaleQFile(NXCorvaleQFile::kNotCorvaleQ);
    header = read;
    ReadFileHdr();
    Rewind();
}

void NCorvaleQFile::Open(int, int) { throw NXCorvaleQFile(NXCorvaleQFile::kCannotOpen); }

// The mode and protection passed in are ignored; the file is opened for binary reading whatever
// the caller asks for.
void NCorvaleQFile::Open(const NString& name, int, int)
{
    name_ = name;
    mode_ = readMode();
    protection_ = kDefaultProtection;
    NCorvaleQFile::Open();
}

void NCorvaleQFile::Open(const char* name, int mode, int protection)
{
    if (!name)
        throw NXCorvaleQFile(NXCorvaleQFile::kCannotOpen);
    NCorvaleQFile::Open(NString(name), mode, protection);
}

// Stops behind the first file header log. A read that yields no message before that ends the
// search, and the open fails.
void NCorvaleQFile::ReadFileHdr()
{
    SeekTo(0);
    while (ReadNext() == kMessage) {
        const unsigned code = GetLogCode();
        if (code == kFILEHDRA || code == kFILEHDRB) {
            Decode(fileHdr);
            return;
        }
    }
    throw NXCorvaleQFile(NXCorvaleQFile::kNotCorvaleQ);
}

std::unique_ptr<NSiteObs> NCorvaleQFile::SiteOf(const NLogSITEDEF& d)
{
    if (d.statusWord & kNoLogs)
        return nullptr;
    auto site = NewOrThrow<NSiteObs, NXCorvaleQFile>(NXCorvaleQFile::kNoMemory);
    site->name = d.siteName.c_str();
    site->number = d.siteId.c_str();
    site->antennaHeight = d.antennaHeight;
    if (!d.antennaModel.empty()) {
        NAntennaModel antenna(d.antennaModel.c_str());
        // The name must match exactly; other models keep the radius and offset their constructor
        // gave them.
        for (const KnownAntenna& k : kAntennas)
            if (d.antennaModel == k.name) {
                antenna.radius = k.radius;
                antenna.verticalOffset = k.vertical;
            }
        site->antenna = antenna;
    }
    // A truncated end is not known: it is left unset, and the receiver puts
    // the first or last epoch in its place.
    if (!(d.statusWord & kStartTruncated) && d.startTime.IsSet())
        site->start = GpsTimeOf(d.startTime);
    if (!(d.statusWord & kEndTruncated) && d.endTime.IsSet())
        site->end = GpsTimeOf(d.endTime);
    return site;
}

void NCorvaleQFile::ReadSiteDefinitions(NCPTList<NSiteObs>& sites)
{
    Rewind();
    sites.Clear();
    const int64_t length = GetLength();
    std::set<int64_t> seen;
    // Position 0 ends the chain. A broken link also ends it, without an error, and the sites
    // gathered so far are kept.
    for (int64_t at = LogOffset(kSiteChainWord); at != 0;) {
        // Remembering visited positions stops a chain that loops: 500, 300, 500 ends at the third
        // step with two positions read.
        if (at < 0 || at >= length || !seen.insert(at).second)
            break;
        SeekTo(at);
        if (ReadNext() != kMessage || !isSiteDef(static_cast<int>(GetLogCode())))
            break;
        NLogSITEDEF d;
        Decode(d);
        at = d.nextSitePosition;
        if (auto site = SiteOf(d))
            InsertFirstOwned(sites, std::move(site));
    }
    Rewind();
}

// Needs no chain: it reads every log up to the first read that is not a message, and keeps the
// sites in file order.
void NCorvaleQFile::ScanSiteDefinitions(NCPTList<NSiteObs>& sites)
{
    Rewind();
    sites.Clear();
    while (ReadNext() == kMessage) {
        if (!isSiteDef(static_cast<int>(GetLogCode())))
            continue;
        NLogSITEDEF d;
        Decode(d);
        if (auto site = SiteOf(d))
            AppendOwned(sites, std::move(site));
    }
    Rewind();
}

bool NCorvaleQFile::HasObservationLogs()
{
    // The search is bounded by the content window, so matching logs that first appear beyond it do
    // not count.
    return HasLogWithin(kContentWindow,
                        [](int c) { return c == 386 || c == 387 || c == 390 || c == 391; });
}

bool NCorvaleQFile::HasEphemerisLogs()
{
    // RAWEPHEM or GPSEPHEM.
    return HasLogWithin(kContentWindow,
                        [](int c) { return c == 396 || c == 397 || c == 314 || c == 315; });
}

bool NCorvaleQFile::HasPositionLogs()
{
    return HasLogWithin(kContentWindow, [](int c) {
        return c == 279 || c == 280 || c == 283 || c == 284 || c == 336 || c == 337 || c == 418 ||
               c == 419;
    });
}

}  // namespace kestrova

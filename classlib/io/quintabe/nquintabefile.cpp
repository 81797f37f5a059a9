/*
 * Reads a recording's header logs and its chained site records. Opening a file runs headerRead,
 * which checks the common header, then reads an HDR log and a GRP or GROUP log straight after it
 * into the file's header structure. Each log reader takes its record whole into a buffer and picks
 * fields from it with a Cursor, so a short record is noticed before any field is stored. The HDR
 * log then drives the rest: its first-site offset starts the site chain, its first week helps
 * place shortened weeks, and its flags can answer the content questions.
 */
#include "classlib/io/quintabe/nquintabefile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "classlib/base/bytefield.h"
#include "classlib/base/gpsweek.h"
#include "classlib/io/nalloc.h"
#include "classlib/log/nbinhdr.h"
#include "classlib/log/ntime.h"

namespace kestrova {

namespace {

using bytefield::GetLE;

// Reads n bytes; false when the file ends first.
bool readBytes(std::istream& in, unsigned char* out, size_t n)
{
    // A short read leaves the stream in a failed state, so a caller that goes on using the file
    // must clear it first.
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

// Fields one after another in a record read whole.
class Cursor {
public:
    // Nothing here knows where the record ends: the widths read and skipped must add up to no more
    // than the buffer passed in.
    explicit Cursor(const unsigned char* p) : p_(p) {}
    // The fields are assigned straight from the record: a string handed back
    // would cost a second copy of each.
    void Text(int width, NCString& out)
    {
        // The text ends at the first zero byte or at the full width, but the cursor moves on by
        // the full width either way, so the next field stays aligned.
        const char* b = reinterpret_cast<const char*>(p_);
        p_ += width;
        assign(out, b, b + strnlen(b, width));
    }
    // The text without the blanks around it.
    void Trimmed(int width, NCString& out)
    {
        const char* b = reinterpret_cast<const char*>(p_);
        const char* e = b + strnlen(b, width);
        p_ += width;
        while (b < e && *b == ' ')
            ++b;
        while (e > b && e[-1] == ' ')
            --e;
        assign(out, b, e);
    }
    template <class T>
    T Get()
    {
        const T v = GetLE<T>(p_);
        p_ += sizeof(T);
        return v;
    }
    void Skip(int n) { p_ += n; }

private:
    // Must be at least the widest text field read in this file, now 33 for a site name and textB;
    // assign cuts longer text to this length.
    static constexpr int kWidestField = 33;

    static void assign(NCString& out, const char* b, const char* e)
    {
        char text[kWidestField + 1];
        const auto n = static_cast<size_t>(std::min<ptrdiff_t>(e - b, kWidestField));
        std::memcpy(text, b, n);
        text[n] = '\0';
        out = text;
    }

    const unsigned char* p_;
};

bool validTime(int week, double seconds)
{
    // A NaN in seconds fails both comparisons and is refused. The exact end of the week is
    // accepted.
    return week >= 0 && week <= NGPSTime::kMaxWeek && seconds >= 0.0 &&
           seconds <= NGPSTime::kSecondsPerWeek;
}

// A stored time whose 10-bit weeks are placed by the standing rule.
NGPSTime storedTime(uint32_t week, double seconds, int referenceWeek)
{
    // Tested while still unsigned, so that a huge stored week cannot turn negative in the cast to
    // int. An unusable time becomes a default NGPSTime, not an error.
    if (week >= 32768)
        return NGPSTime();
    int w = static_cast<int>(week);
    if (gpsweek::IsTenBit(w))
        w = gpsweek::Resolve(w, referenceWeek, nTime::Now().GetGPSWeek());
    return validTime(w, seconds) ? NGPSTime(w, seconds) : NGPSTime();
}

// The logged antenna height when 0.001 m < |h| < 100 m, else 0.
float checkedHeight(float h) { return std::fabs(h) > 0.001f && std::fabs(h) < 100.0f ? h : 0.0f; }

bool forWriting(int mode) { return mode & NCFile::ModeOf(std::ios::out | std::ios::app | std::ios::trunc); }

}  // namespace

// Expects the stream at the log's own 12-byte header. The fields below use 212 of the 220 body
// bytes; the last 8 are read but not interpreted.
void NHDRLog::Read(NCFile& file)
{
    NBinaryLogHeader h;
    try {
        h.Read(file);
    } catch (const NXBinaryLogHeader&) {
        throw NXHDRLog(NXHDRLog::kNoLogHeader);
    }
    if (h.id != kId)
        throw NXHDRLog(NXHDRLog::kNotHdr);
    unsigned char b[kSize - 12];
    // A record cut short would leave values of no file: it is refused.
    if (!readBytes(file, b, sizeof b))
        throw NXHDRLog(NXHDRLog::kNoLogHeader);
    Cursor c(b);
    c.Text(13, setup);
    c.Skip(3 + 4);
    const uint32_t ymd = c.Get<uint32_t>();
    // The date is one decimal number: 20240315 splits into 2024, 0315 / 100 = 3 and 0315 % 100 =
    // 15.
    date.SetDate(static_cast<int>(ymd / 10000), static_cast<int>(ymd % 10000 / 100), static_cast<int>(ymd % 100));
    c.Text(16, receiverNumber);
    c.Skip(16 + 20);
    c.Text(20, firmware);
    c.Skip(16);
    c.Text(20, model);
    c.Skip(20);
    valueA = c.Get<int32_t>();
    const uint32_t firstWeek = c.Get<uint32_t>();
    c.Skip(4);
    const double firstSeconds = c.Get<double>();
    const uint32_t lastWeek = c.Get<uint32_t>();
    c.Skip(4);
    const double lastSeconds = c.Get<double>();
    firstSite = c.Get<int32_t>();
    c.Skip(4);
    valueB = c.Get<int32_t>();
    c.Skip(8);
    flags = c.Get<uint32_t>();
    // The first week is taken as stored, with no placing of 10-bit weeks, because it then serves
    // as the reference for the last one.
    first = firstWeek < 32768 && validTime(static_cast<int>(firstWeek), firstSeconds)
                ? NGPSTime(static_cast<int>(firstWeek), firstSeconds)
                : NGPSTime();
    last = storedTime(lastWeek, lastSeconds, first.IsZero() ? gpsweek::kNoReference : first.Week());
}

namespace {

// The parts GRP and GROUP logs share; the GROUP log adds `extra` bytes after
// the fixed part (readExtra) and a port to each command entry (readPort).
template <class Extra, class Port>
void readGrpLog(NGRPLog& log, NCFile& file, const NQuintabeRevision& r, int32_t id, int extra, int entry,
                Extra readExtra, Port readPort)
{
    NBinaryLogHeader h;
    try {
        h.Read(file);
    } catch (const NXBinaryLogHeader&) {
        throw NXGRPLog(NXGRPLog::kNoLogHeader);
    }
    if (h.id != id)
        throw NXGRPLog(NXGRPLog::kNotGrp);
    // The 12 at the end is height, mask and limit, 4 bytes each. Revision 1.0 gives 40, 1.1 gives
    // 57 and 1.2 gives 68, so a 1.2 GRP body is 68 + 10 * 32 = 388 bytes. These terms must match
    // the reads and skips below.
    const int fixed = 10 + (r.R2() ? 9 : 0) + 17 + (r.R1() ? 17 : 0) + (r.R2() ? 3 : 1) + 12;
    std::vector<unsigned char> b(static_cast<size_t>(fixed + extra + 10 * entry));
    if (!readBytes(file, b.data(), b.size()))
        throw NXGRPLog(NXGRPLog::kNoLogHeader);
    Cursor c(b.data());
    c.Text(10, log.name);
    if (r.R2())
        c.Skip(9);
    c.Text(17, log.antennaNumber);
    if (r.R1())
        c.Text(17, log.antennaType);
    else
        log.antennaType = NCString();
    c.Skip(r.R2() ? 3 : 1);
    log.antennaHeight = checkedHeight(c.Get<float>());
    log.elevationMask = c.Get<float>();
    // Written as a negated test so that NaN is also reset to 0; negative masks pass through.
    if (!(log.elevationMask <= 90.0f))
        log.elevationMask = 0;
    log.satelliteLimit = std::max(0, c.Get<int32_t>());
    readExtra(c);
    log.commands.clear();
    // Room for all ten entries is taken at once, so the loop never reallocates, and a failed
    // allocation surfaces as an NCListError.
    try {
        log.commands.reserve(10);
    } catch (const std::bad_alloc&) {
        throw NCListError("NCList", __LINE__, NCListError::kNullElement);
    }
    for (int i = 0; i < 10; ++i) {
        NLogCommand& cmd = log.commands.emplace_back();
        c.Trimmed(9, cmd.log);
        c.Trimmed(17, cmd.trigger);
        c.Skip(2);
        cmd.period = c.Get<uint32_t>();
        readPort(c, cmd);
        // Dropped only after the whole entry has been read, so the cursor already stands at the
        // next one. A name of three characters or fewer marks an unused entry.
        if (cmd.log.Length() <= 3) {
            log.commands.pop_back();
            continue;
        }
        if (cmd.trigger.Length() < 3)
            cmd.trigger = "ONCE";
    }
}

}  // namespace

void NGRPLog::Read(NCFile& file, const NQuintabeRevision& r)
{
    readGrpLog(*this, file, r, kGrpId, 0, 32, [](Cursor&) {}, [](Cursor&, NLogCommand&) {});
}

void NGROUPLog::Read(NCFile& file, const NQuintabeRevision& r)
{
    // Runs between the fixed part and the commands. Its reads must total the extra size passed
    // below, 100 bytes; with 36-byte entries a revision 1.2 body is 68 + 100 + 360 = 528 bytes.
    const auto extra = [this](Cursor& c) {
        modeFlags = c.Get<uint8_t>();
        second = c.Get<uint8_t>();
        value = c.Get<int16_t>();
        double p[3];
        for (double& v : p)
            v = c.Get<double>();
        // Only the chosen member is written; the other keeps what it held before.
        if (modeFlags & 1)
            position.SetPosition(p[0], p[1], p[2], GEOGD);
        else
            std::copy(p, p + 3, plain);
        c.Text(9, textA);
        c.Text(33, textB);
        c.Text(17, textC);
        c.Skip(13);
    };
    const auto port = [](Cursor& c, NLogCommand& cmd) {
        cmd.port = c.Get<uint8_t>();
        c.Skip(3);
    };
    readGrpLog(*this, file, r, kGroupId, 1 + 1 + 2 + 24 + 9 + 33 + 17 + 13, 36, extra, port);
}

bool NQuintabeSiteObs::Read(NCFile& file, const NQuintabeRevision& r, int referenceWeek)
{
    // After an earlier read has hit the end, tellg would give -1 until the state is cleared.
    file.clear();
    const int64_t here = file.tellg();
    // Measured once per object and then kept, so an object must not be reused for a different
    // file.
    if (fileLength == 0) {
        file.seekg(0, std::ios::end);
        fileLength = file.tellg();
        file.seekg(here);
    }
    if (here < 0 || here >= fileLength)
        return false;
    NBinaryLogHeader h;
    try {
        h.Read(file);
    } catch (const NXBinaryLogHeader&) {
        throw NXQuintabeSiteObs(NXQuintabeSiteObs::kNoLogHeader);
    }
    if (h.id != kId)
        throw NXQuintabeSiteObs(NXQuintabeSiteObs::kNotSite);
    unsigned char b[kLongBody];
    const int size = r.R2() ? kLongBody : kShortBody;
    // A body cut short counts as the end of the chain, not as an error, and leaves the site's
    // fields as they were.
    if (!readBytes(file, b, static_cast<size_t>(size))) {
        file.clear();
        return false;
    }
    Cursor c(b);
    // The marker number is the sole difference between the layouts: 9 bytes or 1, which accounts
    // for 112 against 104.
    c.Text(r.R2() ? 9 : 1, number);
    c.Text(33, name);
    c.Skip(2 + 4);
    antennaHeight = c.Get<float>();
    NCString antennaId;
    c.Text(17, antennaId);
    // A blank name leaves the antenna's existing name in place.
    if (antennaId.Length() > 0)
        antenna.name = antennaId;
    c.Skip(3);
    const uint32_t startWeek = c.Get<uint32_t>();
    c.Skip(4);
    const double startSeconds = c.Get<double>();
    const uint32_t endWeek = c.Get<uint32_t>();
    c.Skip(4);
    const double endSeconds = c.Get<double>();
    status = c.Get<int32_t>();
    next = c.Get<int32_t>();
    start = storedTime(startWeek, startSeconds, referenceWeek);
    end = storedTime(endWeek, endSeconds, referenceWeek);
    return true;
}

int ReadQuintabeHeaderLogs(NQuintabeFileHeader& header, NCFile& file, const VFileHeader& common)
{
    const NQuintabeRevision revision{common.RevisionMajor(), common.RevisionMinor()};
    // A damaged header is a file of another kind, never an error of the test.
    const auto refused = [&file] {
        file.clear();
        return 0;
    };
    try {
        file.clear();
        const auto p = file.tellg();
        NBinaryLogHeader h;
        if (!h.ReadValid(file))
            return refused();
        if (h.id != NHDRLog::kId)
            return 0;
        // The header was read only to learn the log's type; the log reader reads it again, so the
        // stream goes back to its start.
        file.seekg(p);
        auto hdr = std::make_unique<NHDRLog>();
        hdr->Read(file);
        const auto q = file.tellg();
        if (!h.ReadValid(file))
            return refused();
        std::unique_ptr<NGRPLog> grp;
        if (h.id == NGRPLog::kGrpId)
            grp = std::make_unique<NGRPLog>();
        else if (h.id == NGROUPLog::kGroupId)
            grp = std::make_unique<NGROUPLog>();
        else
            return 0;
        file.seekg(q);
        grp->Read(file, revision);
        // Handed over only once both logs have been read, so a refusal leaves the caller's header
        // untouched.
        header.hdr = std::move(hdr);
        header.grp = std::move(grp);
        return 1;
    } catch (const NCException&) {
        return refused();
    }
}

int ReadQuintabeFileHeader(NCFile& file, NQuintabeFileHeader* header, VFileHeader* common)
{
    const bool wasOpen = file.IsOpen();
    VFileHeader localCommon;
    localCommon.Init();
    VFileHeader& c = common ? *common : localCommon;
    NQuintabeFileHeader localHeader;
    int result = 0;
    if (ReadFileHeaderAtStart(file, &c) && c.FileType() == 31) {
        try {
            // The qualified call skips virtual dispatch: NQuintabeFile::Open reads the headers
            // through this very function and would recurse.
            if (!wasOpen)
                file.NCFile::Open();
            file.clear();
            file.seekg(VFileHeader::kSize);
            result = ReadQuintabeHeaderLogs(header ? *header : localHeader, file, c);
        } catch (const NXFile&) {
            result = 0;
        }
        if (!wasOpen && file.IsOpen())
            file.Close();
    }
    return result;
}

NQuintabeFile::NQuintabeFile(const NCFileSource& source, int mode, int protection)
{
    SetSource(source);
    mode_ = mode | ModeOf(std::ios::binary);
    protection_ = protection;
    NQuintabeFile::Open();
}

void NQuintabeFile::Open()
{
    // The header logs cannot be written: refuse before the file is emptied.
    if (forWriting(mode_))
        throw NXHDRLog(NXHDRLog::kNotWritable);
    try {
        NCFile::Open();
    } catch (const NXFile&) {
        throw NXQuintabeFile(NXQuintabeFile::kCannotOpen);
    }
    // Most files offered are of other kinds: refused without a rethrow.
    bool read = false;
    // However reading fails, the file is closed before the exception leaves, so a failed Open
    // never leaves it open.
    try {
        read = headerRead();
    } catch (...) {
        Close();
        throw;
    }
    if (!read) {
        Close();
        throw NXQuintabeFile(NXQuintabeFile::kBadHeader);
    }
    Rewind();
}

void NQuintabeFile::Open(int mode, int protection)
{
    mode_ = mode | ModeOf(std::ios::binary);
    protection_ = protection;
    NQuintabeFile::Open();
}

void NQuintabeFile::Open(const NString& name, int mode, int protection)
{
    name_ = name;
    NQuintabeFile::Open(mode, protection);
}

void NQuintabeFile::Open(const char* name, int mode, int protection)
{
    // A null name keeps the one set earlier, which reopens the same file in the new mode.
    if (name)
        name_ = NString(name);
    NQuintabeFile::Open(mode, protection);
}

void NQuintabeFile::ReadHeader()
{
    if (!headerRead())
        throw NXQuintabeFile(NXQuintabeFile::kBadHeader);
}

bool NQuintabeFile::headerRead()
{
    // Cleared first, since seekg does nothing on a stream in a failed state.
    clear();
    seekg(0);
    return ReadQuintabeFileHeader(*this, &quintabe, &header) != 0;
}

void NQuintabeFile::WriteHeader() { throw NXHDRLog(NXHDRLog::kNotWritable); }

double NQuintabeFile::GetSiteChainOffset() { return quintabe.hdr ? quintabe.hdr->firstSite : 0.0; }

void NQuintabeFile::ReadSiteDefinitions(NCPTList<NSiteObs>& sites)
{
    sites.Clear();
    if (!quintabe.hdr)
        return;
    const NGPSTime& first = quintabe.hdr->first;
    // The first week can place others only when it is itself a full week; a smaller one would be
    // as ambiguous as they are.
    const int reference = first.Week() >= gpsweek::kPeriod ? first.Week() : gpsweek::kNoReference;
    std::set<int32_t> seen;
    // Remembering the offsets ends a looping chain: 400, 700, 400 reads two records and stops. A
    // record that is not a site throws out of here, with the sites found so far left in the list.
    for (int32_t at = quintabe.hdr->firstSite; at != 0 && seen.insert(at).second;) {
        if (at < 0)
            break;
        clear();
        seekg(at);
        auto site = NewOrThrow<NQuintabeSiteObs, NXQuintabeFile>(NXQuintabeFile::kNoMemory);
        if (!site->Read(*this, Revision(), reference))
            break;
        // The link is taken before the site is moved into the list, and is followed even for a
        // site that is not listed.
        at = site->next;
        if (site->status != 1)
            AppendOwned(sites, std::move(site));
    }
    Rewind();
}

bool NQuintabeFile::Answer(uint32_t flag, bool (*wanted)(int))
{
    // Older revisions are answered by searching the first 10000 bytes for a log whose type
    // satisfies wanted, so a log lying further in goes unreported.
    if (Revision().TrustsFlags())
        return quintabe.hdr && (quintabe.hdr->flags & flag);
    return HasLogWithin(kContentWindow, wanted);
}

bool NQuintabeFile::HasObservationLogs()
{
    return Answer(NHDRLog::kObservations, [](int c) { return c == 65 || (c >= 158 && c <= 160); });
}

bool NQuintabeFile::HasGPSEphemerisLogs()
{
    return Answer(NHDRLog::kGpsEphemerides, [](int c) { return c == 64 || c == 157; });
}

bool NQuintabeFile::HasGLONASSEphemerisLogs()
{
    return Answer(NHDRLog::kGlonassEphemerides, [](int c) { return c == 29 || c == 124; });
}

}  // namespace kestrova

/*
 * Reads Ashtech B-files and serves them as a receiver. NAshtechBFile locates epochs by testing
 * byte offsets for plausible values, and keeps a position with two flags: an epoch is first found,
 * then read once, which moves the position past it. NAshtechReceiver drives that pair of calls and
 * converts each raw epoch to metres, cycles and Hz with sigmas and flags. A B-file holds only
 * seconds of the week, so the constructor takes the week from the E-file and dates later epochs
 * from it. The type test and the factory both work by constructing a receiver.
 */
#include "classlib/io/ashtech/ashtrcvr.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

#include "classlib/base/bytefield.h"
#include "classlib/base/geoconst.h"
#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ncolumns.h"
#include "classlib/io/nepochspan.h"
#include "platform/os/paths.h"

namespace kestrova {
namespace {

using bytefield::GetLE;

using geoconst::kSpeedOfLight;
constexpr int kUsableQuality = 22;  // a code above it, a phase from it
constexpr int kMaxSiteLine = 1024;
constexpr int kRcvrFactoryLine = 212;

bool isSiteCharacter(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// `first` and `last` are both inclusive: 33 and 35 ask ColumnField for start 34 and width 3.
NCString trimmedColumns(const std::string& line, int first, int last)
{
    const std::string_view f = TrimBlanks(ColumnField(line, first + 1, last - first + 1));
    return NCString(f.data(), static_cast<int>(f.size()));
}

}  // namespace

// Swaps the first letter of the file name and looks for the result in the same folder. An empty
// result means either that the name does not begin with B or b, or that no such file exists;
// callers that must tell these apart test the letter themselves.
std::string NAshtechBFile::CompanionName(const std::string& bfile, char letter)
{
    const std::filesystem::path p(bfile);
    std::string name = p.filename().string();
    if (name.empty() || std::toupper(static_cast<unsigned char>(name[0])) != 'B')
        return {};
    name[0] = letter;
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : ".";
    const auto found = os::FindFileNoCase(folder, name);
    return found ? found->string() : std::string();
}

NAshtechBFile::NAshtechBFile(const NString& name)
{
    if (!view_.Open(name.Chars()))
        throw NXAshtechBFile(NXAshtechBFile::kCannotOpen);
    // A count of 1 to 3 is required here because it sizes every epoch through EpochLength and
    // indexes the three-element `obs` array.
    const unsigned char* h = view_.At(0, NAshtechRawHeader::kSize);
    if (!h || !DecodeAshtechRawHeader(h, NAshtechRawHeader::kSize, header_) ||
        header_.observationsPerSatellite < 1 || header_.observationsPerSatellite > 3)
        throw NXAshtechBFile(NXAshtechBFile::kNoHeader);
    // Must follow the header decoding, since it overwrites some of the decoded fields.
    ReadSiteFile(name.Chars());
    Rewind();
}

// Replaces header texts and antenna height with those of the S-file. All six lines must be read
// before anything is stored, so a missing or shorter file leaves the header as decoded. A height
// that does not parse keeps the header's value.
void NAshtechBFile::ReadSiteFile(const std::string& bfile)
{
    const std::string sfile = CompanionName(bfile, 'S');
    if (sfile.empty())
        return;
    std::ifstream in(sfile, std::ios::in | std::ios::binary);
    std::string lines[6];
    for (std::string& line : lines) {
        if (!std::getline(in, line))
            return;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxSiteLine)
            line.resize(kMaxSiteLine);
    }
    header_.receiverNumber = trimmedColumns(lines[2], 33, 35);
    header_.antennaNumber = trimmedColumns(lines[2], 37, 39);
    header_.textB = trimmedColumns(lines[2], 46, 48);
    double height = 0;
    if (ColumnReal(ColumnField(lines[5], 9, 6), &height))
        header_.antennaHeight = static_cast<float>(height);
}

void NAshtechBFile::Rewind()
{
    position_ = NAshtechRawHeader::kSize;
    found_ = consumed_ = false;
    skipped_ = 0;
}

// Tests whether the bytes at p look like a navigation record: printable first site character,
// seconds within a week, a possible satellite count, and room for the whole epoch. Searching
// forward, time 0 passes but at least two satellites are needed; searching backward, one satellite
// is enough but the time must be above 0. Through the signed cast a count byte of 128 or more
// turns negative and is refused.
bool NAshtechBFile::IsEpochStart(int64_t p, bool forward) const
{
    const unsigned char* b = view_.At(p, kNavigationSize);
    if (!b || !isSiteCharacter(b[0]))
        return false;
    const double t = GetLE<double>(b + 4);
    const int count = static_cast<int8_t>(b[66]);
    const bool timeOk = forward ? t >= 0 && t < 604800 : t > 0 && t < 604800;
    // An epoch cut by the end of the file is not an epoch.
    return timeOk && count >= (forward ? 2 : 1) && count <= kMaxSatellites &&
           p + EpochLength(count) <= view_.Size();
}

// The navigation record itself must fit in the file; only the satellite data after it run past the
// end.
bool NAshtechBFile::IsCutEpoch(int64_t p) const
{
    const unsigned char* b = view_.At(p, kNavigationSize);
    if (!b)
        return false;  // the search below does not reach past the end either
    const double t = GetLE<double>(b + 4);
    const int count = static_cast<int8_t>(b[66]);
    return isSiteCharacter(b[0]) && t >= 0 && t < 604800 && count >= 1 && count <= kMaxSatellites &&
           p + EpochLength(count) > view_.Size();
}

bool NAshtechBFile::FindNext()
{
    // An epoch found but not read is stepped over here, as ReadEpoch has not moved the position.
    // With three observations per satellite and five satellites that is 67 + 5 * (4 + 93) = 552
    // bytes.
    if (found_ && !consumed_) {
        const unsigned char* b = view_.At(position_, kNavigationSize);
        position_ += b ? EpochLength(b[66]) : 1;
    }
    found_ = consumed_ = false;
    if (IsCutEpoch(position_)) {
        // A record cut short by the end of the file is dropped; searching
        // on inside it would take its measurements for an epoch.
        position_ = view_.Size();
        return false;
    }
    // Every offset is a candidate, to the end of the file.
    for (int64_t p = position_; p + kNavigationSize <= view_.Size(); ++p)
        if (IsEpochStart(p, true)) {
            skipped_ += p - position_;
            position_ = p;
            return found_ = true;
        }
    skipped_ += view_.Size() - position_;
    position_ = view_.Size();
    return false;
}

// Searches backward by guessing where an epoch ends. For each end e, going down, it tries every
// satellite count i and accepts a start only if the count byte stored there equals i. With no
// epoch left, the position returns to just behind the header, so a following FindNext begins at
// the start of the data.
bool NAshtechBFile::FindPrevious()
{
    // The epoch just read, or the one found and not read, is where the
    // search starts: the previous epoch ends at its start.
    if (found_ && consumed_)
        position_ -= EpochLength(lastCount_);
    found_ = consumed_ = false;
    for (int64_t e = position_; e > NAshtechRawHeader::kSize; --e)
        for (int i = 1; i <= kMaxSatellites; ++i) {
            const int64_t p = e - EpochLength(i);
            // Larger counts only start earlier, so none of the remaining ones can fit either.
            if (p < NAshtechRawHeader::kSize)
                break;
            const unsigned char* b = view_.At(p, kNavigationSize);
            if (b && static_cast<int8_t>(b[66]) == i && IsEpochStart(p, false)) {
                skipped_ += position_ - e;
                position_ = p;
                return found_ = true;
            }
        }
    position_ = NAshtechRawHeader::kSize;
    return false;
}

// Positions on an epoch without reading it. An unlisted mode moves nothing and returns true, yet
// ReadEpoch still returns false if that epoch was already read or none was found.
bool NAshtechBFile::FindEpoch(int mode)
{
    switch (mode) {
    case kReadFirst: Rewind(); return FindNext();
    case kReadNext: return FindNext();
    case kReadLast: {
        // The last epoch of the forward walk: searching back from the end
        // would take the bytes of a record cut short for an epoch.
        Rewind();
        int64_t last = -1;
        while (FindNext())
            last = position_;
        // The forward walk needs two satellites per epoch, so a file with only single-satellite
        // epochs gets here and is searched backward, where one is enough.
        if (last < 0) {
            position_ = view_.Size();
            found_ = consumed_ = false;
            return FindPrevious();
        }
        // The walk ended at the end of the file; the position and both flags are put back as if
        // the last epoch had just been found.
        position_ = last;
        found_ = true;
        consumed_ = false;
        return true;
    }
    case kReadPrevious: return FindPrevious();
    default: return true;
    }
}

// Decodes the epoch found and marks it consumed, so a second call without another FindEpoch
// returns false. A failed call leaves position and flags unchanged.
bool NAshtechBFile::ReadEpoch(NAshtechEpoch& epoch)
{
    if (!found_ || consumed_)
        return false;
    const unsigned char* nav = view_.At(position_, kNavigationSize);
    if (!nav || nav[66] > kMaxSatellites)
        return false;
    const int count = nav[66];
    const int k = ObservationsPerSatellite();
    const unsigned char* b = view_.At(position_, EpochLength(count));
    if (!b)
        return false;
    std::copy(b, b + 4, epoch.site);
    epoch.time = GetLE<double>(b + 4);
    for (int i = 0; i < 3; ++i)
        epoch.position[i] = GetLE<double>(b + 12 + 8 * i);
    epoch.sats.assign(static_cast<size_t>(count), NAshtechSatData());
    const unsigned char* s = b + kNavigationSize;
    for (NAshtechSatData& sat : epoch.sats) {
        // Numbers above 32 are moved up by 5, so 33, GLONASS slot 1, becomes 38.
        sat.satellite = s[0] > 32 ? s[0] + 5 : s[0];
        sat.elevation = s[1];
        s += kSatelliteSize;
        // Only the first k observations are filled; the others keep their zeros. Of each 31-byte
        // record, bytes 0-7, 15, 16, 19-22 and 23-30 are used.
        for (int j = 0; j < k; ++j, s += kObservationSize) {
            NAshtechRawObs& o = sat.obs[j];
            o.transitTime = GetLE<double>(s);
            o.warning = s[15];
            o.quality = s[16];
            o.doppler = GetLE<int32_t>(s + 19);
            o.phase = GetLE<double>(s + 23);
        }
    }
    position_ += EpochLength(count);
    lastCount_ = count;
    consumed_ = true;
    return true;
}

// Opens the B-file, reads its first epoch and joins that time with the E-file's first week to form
// referenceTime. The function try block is needed because file_ is constructed before the body: it
// turns the B-file's own exceptions into NXReceiver. A missing E-file gives code 7, an unusable
// one kCannotRead.
NAshtechReceiver::NAshtechReceiver(const NString& name)
try : file_(name) {
    if (!file_.FindEpoch(kReadFirst) || !file_.ReadEpoch(work_))
        throw NXReceiver(NXReceiver::kCannotRead);
    const std::string bfile = name.Chars();
    const std::string base = std::filesystem::path(bfile).filename().string();
    // Checked before CompanionName, whose empty result would otherwise report a wrongly named file
    // as one without an E-file.
    if (base.empty() || std::toupper(static_cast<unsigned char>(base[0])) != 'B')
        throw NXReceiver(NXReceiver::kCannotRead);
    const std::string efile = NAshtechBFile::CompanionName(bfile, 'E');
    if (efile.empty())
        throw NXReceiver(kNoEphemerisFile);
    try {
        NAshtechOrbitLoader loader(efile.c_str());
        referenceTime = NGPSTime(loader.FirstWeek(), work_.time);
    } catch (const NCException&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    // The first epoch was read only for its time; rewinding lets a reader that asks for the next
    // epoch still get it.
    file_.Rewind();
    typeCode = kTypeCode;
} catch (const NXAshtechBFile&) {
    throw NXReceiver(NXReceiver::kCannotRead);
}

// A time before the first epoch's is taken to lie in the following week: with a first epoch at
// 604000 s, 100 s becomes 604900 s of the reference week. At most one week is added, so only a
// single rollover is resolved.
NGPSTime NAshtechReceiver::EpochTime(double seconds) const
{
    const NGPSTime t(referenceTime.Week(), seconds);
    return t < referenceTime ? t + NGPSTime::kSecondsPerWeek : t;
}

// Builds the epoch from one L1 and one L2 observation per satellite. A satellite without a usable
// L1 observation is dropped, even when its L2 data are good.
void NAshtechReceiver::Convert(const NAshtechEpoch& in, NReceiverEpoch& out) const
{
    const int k = file_.ObservationsPerSatellite();
    out.Clear();
    out.time = EpochTime(in.time);
    for (const NAshtechSatData& sat : in.sats) {
        NSatMeas m;
        m.satellite = sat.satellite;
        const double e = sat.elevation;
        // With three observations the second is preferred for L1 and the first is the fallback;
        // with one or two, the first is always taken.
        const NAshtechRawObs& l1 = k == 3 && sat.obs[1].quality > kUsableQuality ? sat.obs[1] : sat.obs[0];
        bool usable = false;
        if (l1.quality > kUsableQuality) {
            m.C1 = l1.transitTime * kSpeedOfLight;
            m.C1Sigma = static_cast<float>(l1Code.Sigma(e));
            // The file's Doppler has the opposite of the RINEX sign: it is
            // positive for receding satellites (its phase grows with the
            // range, as RINEX's does).
            m.L1 = l1.phase;
            m.L1Sigma = static_cast<float>(l1Phase.Sigma(e));
            m.D1 = -static_cast<float>(l1.doppler) * 0.0001f;
            m.flags |= NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kD1;
            if (!(l1.warning & 0xC0))
                m.flags |= NSatMeas::kL1Continuous;
            usable = true;
        }
        if (k > 1) {
            // The last observation is the L2 one: index 1 of two, index 2 of three.
            const NAshtechRawObs& p2 = sat.obs[k - 1];
            // 0.001 s is about 300 km of range, so an empty observation with transit time 0 adds
            // no code. The phase is judged separately by its quality, and here, unlike for L1, the
            // limit itself passes.
            if (p2.transitTime > 0.001) {
                m.L2Code = p2.transitTime * kSpeedOfLight;
                m.L2CodeSigma = static_cast<float>(l2Code.Sigma(e));
                m.flags |= NSatMeas::kL2Code;
            }
            if (p2.quality >= kUsableQuality) {
                m.L2 = p2.phase;
                m.L2Sigma = static_cast<float>(l2Phase.Sigma(e));
                m.D2 = -static_cast<float>(p2.doppler) * 0.0001f;
                m.flags |= NSatMeas::kL2 | NSatMeas::kD2;
                if (!(p2.warning & 0xC0))
                    m.flags |= NSatMeas::kL2Continuous;
                if (k == 2)
                    m.flags |= 0x100;
            }
        }
        if (m.satellite > 0 && usable)
            out.AddSatMeas(m);
    }
}

// Finding and reading share file_ and work_ with GetSiteObsList, so a walk through one moves the
// place of the other.
bool NAshtechReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    if (!file_.FindEpoch(mode))
        return false;
    if (!file_.ReadEpoch(work_))
        return false;
    Convert(work_, epoch);
    return true;
}

int32_t NAshtechReceiver::GetFilePosition() { return static_cast<int32_t>(file_.Position()); }

NReceiverHeader& NAshtechReceiver::GetHeader()
{
    const NAshtechRawHeader& h = file_.Header();
    header.size = static_cast<uint32_t>(file_.Size());
    header.antennaHeight = h.antennaHeight;
    header.text2 = h.textB;
    header.receiverSerial = h.receiverNumber;
    header.receiverModel = h.firmware;
    header.antennaSerial = h.antennaNumber;
    header.receiverComponent = NCString();
    ReadEpochSpan(*this, header);
    return header;
}

// Built once by reading the whole file; later calls return the same list. The first call leaves
// the file at its end, so the caller has to ask for the first epoch before reading on.
NCPTList<NSiteObs>& NAshtechReceiver::GetSiteObsList()
{
    if (sitesBuilt_)
        return siteList;
    sitesBuilt_ = true;
    GetHeader();
    AshtechSiteRuns runs(siteList, file_.Header().antennaHeight);
    for (bool more = file_.FindEpoch(kReadFirst); more; more = file_.FindEpoch(kReadNext))
        if (file_.ReadEpoch(work_))
            runs.Add(work_.site, EpochTime(work_.time), work_.position[0], work_.position[1],
                     work_.position[2]);
    runs.Finish();
    header.occupations = siteList.Count();
    return siteList;
}

// A B-file whose E-file is missing still counts as one. That lets GetAshtechReceiver pass its type
// test and report code 7 from its own construction instead of returning null.
bool IsAshtechBFile(const NString& name)
{
    try {
        NAshtechReceiver r(name);
        return true;
    } catch (const NXReceiver& e) {
        return e.Code() == NAshtechReceiver::kNoEphemerisFile;
    } catch (...) {
        return false;
    }
}

int GetAshtechReceiverType(const NString& name)
{
    return IsAshtechBFile(name) ? NAshtechReceiver::kTypeCode : 0;
}

// The file is opened twice, once for the test and once for the receiver returned, which the caller
// owns. Class library exceptions pass through unchanged; others are replaced by an NCException
// with code 0.
NAshtechReceiver* GetAshtechReceiver(const NString& name)
{
    if (GetAshtechReceiverType(name) != NAshtechReceiver::kTypeCode)
        return nullptr;
    try {
        auto* p = new (std::nothrow) NAshtechReceiver(name);
        if (!p)
            throw NXReceiver(NXReceiver::kNoMemory);
        return p;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        throw NCException(0, "classlib/io/ashtrcvr", kRcvrFactoryLine, nullptr, nullptr, nullptr);
    }
}

}  // namespace kestrova

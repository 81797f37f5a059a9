/*
 * Turns the events and observation records of a RINEX 2 observation file into receiver epochs, a
 * header summary and a list of site occupations. ReadEpoch lets SeekEpoch find an observation
 * event, reads the records behind it and passes them to BuildEpoch, which numbers the satellites
 * and sets the measurement flags. epochHeaderRead_ and recordsRead_ tell whether the file stands
 * before or after the records of event_, so whatever moves the file has to keep them in step. The
 * site scan walks the same file once from the start; GetHeader relies on it for the epoch times
 * and the occupation count.
 */
#include "classlib/io/rinex/nrinexrcvr.h"

#include <memory>
#include <string>
#include <string_view>

#include "classlib/io/ncolumns.h"

namespace kestrova {
namespace {

// Values within a thousandth of zero count as absent. Phases and Dopplers may be negative, so both
// signs are tested; the code ranges in BuildEpoch are only compared with 0.001 from above.
bool nonZero(double v) { return v > 0.001 || v < -0.001; }

// X, Y and Z of an APPROX POSITION XYZ line; false unless all three read.
bool approxPosition(std::string_view l, NCCoordinate& position)
{
    double xyz[3];
    for (int k = 0; k < 3; ++k) {
        // The three fields are 14 columns wide and start at columns 1, 15 and 29.
        const std::string_view f = ColumnField(l, 1 + 14 * k, 14);
        // A field of one character is refused along with blank ones: "0" fails the line, "0.0"
        // passes.
        if (TrimBlanks(f).size() <= 1 || !ColumnReal(f, &xyz[k]))
            return false;
    }
    // Set only after the third field has read, so a bad line leaves the caller's position as it
    // was.
    position.SetXYZ(xyz[0], xyz[1], xyz[2]);
    return true;
}

}  // namespace

NRinexRcvr::NRinexRcvr(const NCFileSource& source, int includeGPS, int includeGLONASS)
    : includeGps_(includeGPS != 0), includeGlonass_(includeGLONASS != 0)
{
    try {
        file_.SetSource(source);
        file_.Open(source.name, NCFile::ModeOf(std::ios::in), NCFile::kDefaultProtection);
    } catch (const NXFile&) {
        throw NXRinexRcvr(NXRinexRcvr::kCannotOpen);
    }
    event_.version = file_.header.version;
    glonassTime_ = file_.ObsHeader().timeSystem == "GLO";
    try {
        // Reading one epoch here brings a read failure out of the constructor instead of the first
        // ReadEpoch. The result is ignored: a file with a header but no epochs still constructs.
        SeekEpoch(kReadFirst);
        Rewind();
    } catch (const NXFile&) {
        throw NXRinexRcvr(NXRinexRcvr::kCannotRead);
    }
    typeCode = kTypeCode;
}

// Both flags are cleared with the move; a stale epochHeaderRead_ would make the next forward seek
// skip records of an event the file has left.
void NRinexRcvr::Rewind()
{
    file_.RewindToData();
    epochHeaderRead_ = recordsRead_ = false;
}

// Moves to an epoch with flag 0 or 1, fills event_ and leaves the file before its records; false
// when there is none in that direction. First and last only reposition and then fall into next and
// previous.
bool NRinexRcvr::SeekEpoch(int mode)
{
    switch (mode) {
    case kReadFirst:
        Rewind();
        [[fallthrough]];
    case kReadNext:
        if (file_.AtEnd())
            return false;
        // An epoch line read without its records leaves the file in front of them. They are passed
        // over so that the next read begins at an event line.
        if (epochHeaderRead_ && !recordsRead_)
            file_.SkipEventRecords(event_);
        epochHeaderRead_ = recordsRead_ = false;
        for (;;) {
            if (!file_.ReadNextEvent(event_))
                return false;
            if (event_.flag == 0 || event_.flag == 1)
                break;
            // Events with other flags are not epochs; their records are skipped and the search
            // goes on.
            file_.SkipEventRecords(event_);
        }
        epochHeaderRead_ = true;
        return true;
    case kReadLast:
        Rewind();
        file_.Seek(0, 2, true);
        // With no current event, the backward read below is told not to skip one, so the last
        // event of the file is not lost.
        epochHeaderRead_ = recordsRead_ = false;
        [[fallthrough]];
    case kReadPrevious:
        // Once an event has been read it counts as the current one and is passed over, otherwise
        // kReadPrevious would return the same epoch again.
        if (!file_.ReadPreviousEvent(event_, epochHeaderRead_)) {
            epochHeaderRead_ = recordsRead_ = false;
            return false;
        }
        epochHeaderRead_ = true;
        recordsRead_ = false;
        while (event_.flag != 0 && event_.flag != 1)
            if (!file_.ReadPreviousEvent(event_, true))
                return false;
        return true;
    default:
        throw NXRinexRcvr(NXRinexRcvr::kBadMode);
    }
}

// Leaves out untouched when no epoch is found, since only BuildEpoch clears it. A bad mode reaches
// the caller as kCannotRead, not kBadMode. Errors of ReadObsRecords pass unchanged, as that call
// stands outside the try block.
bool NRinexRcvr::ReadEpoch(int mode, NReceiverEpoch& out)
{
    try {
        if (!SeekEpoch(mode))
            return false;
    } catch (const NXRinexRcvr&) {
        throw NXRinexRcvr(NXRinexRcvr::kCannotRead);
    } catch (const NXFile&) {
        throw NXRinexRcvr(NXRinexRcvr::kCannotRead);
    }
    NRinexObsEpoch epoch;
    file_.ReadObsRecords(epoch, event_);
    recordsRead_ = true;
    BuildEpoch(epoch, out);
    return true;
}

void NRinexRcvr::BuildEpoch(const NRinexObsEpoch& in, NReceiverEpoch& out) const
{
    const NRinexObsHeader& h = file_.ObsHeader();
    NGPSTime t = in.time;
    // GLONASS time tags of RINEX are UTC: GPS time is ahead by the leap seconds.
    if (glonassTime_)
        t = t + static_cast<double>(h.leapSeconds);
    out.Clear();
    out.time = t;
    const bool halfWaveL2 = h.wavelengthL2 == 2;
    // Satellites and records are paired by index; the shorter list ends the loop.
    for (size_t i = 0; i < in.satellites.size() && i < in.records.size(); ++i) {
        const NRinexObsSat& sat = in.satellites[i];
        const NRinexObsRecord& r = in.records[i];
        NSatMeas m;
        // SBAS and other systems have no numbers of their own in the model.
        if (sat.system == 'R') {
            // GLONASS slots are shifted by 37 in the model: slot 1 becomes 38 and slot 24 becomes
            // 61. The range test runs on the shifted number.
            if (!includeGlonass_ || !NSatMeas::IsGlonass(sat.prn + 37))
                continue;
            m.satellite = sat.prn + 37;
        } else if (sat.system == 'G') {
            if (!includeGps_ || !NSatMeas::IsGps(sat.prn))
                continue;
            m.satellite = sat.prn;
        } else {
            continue;
        }
        bool l1 = false, l2 = false;
        // P1 is preferred to C1 when the record has both, and kC1 is set for either of them.
        m.C1 = r.P1 > 0.001 ? r.P1 : r.C1;
        if (r.C1 > 0.001 || r.P1 > 0.001) {
            m.flags |= NSatMeas::kC1;
            l1 = true;
        }
        // C2 wins over P2 and is marked as civil code. P2 is taken only without C2 and only when
        // the L2 wavelength factor is not 2.
        if (r.C2 > 0.001) {
            m.L2Code = r.C2;
            m.flags |= NSatMeas::kL2Code | NSatMeas::kL2CivilCode;
            l2 = true;
        } else if (!halfWaveL2 && r.P2 > 0.001) {
            m.L2Code = r.P2;
            m.flags |= NSatMeas::kL2Code;
            l2 = true;
        }
        m.L1 = r.L1;
        if (nonZero(r.L1)) {
            m.flags |= NSatMeas::kL1;
            l1 = true;
            // Bit 0 of the loss-of-lock indicator means lock was lost since the previous
            // observation, so 0 or 4 gives a continuous phase and 1 or 5 does not.
            if (!(r.lli1 & 1))
                m.flags |= NSatMeas::kL1Continuous;
        }
        if (halfWaveL2)
            m.flags |= kL2HalfWave;
        m.L2 = r.L2;
        if (nonZero(r.L2)) {
            m.flags |= NSatMeas::kL2;
            l2 = true;
            if (!(r.lli2 & 1))
                m.flags |= NSatMeas::kL2Continuous;
        }
        m.D1 = static_cast<float>(r.D1);
        m.D2 = static_cast<float>(r.D2);
        if (nonZero(m.D1))
            m.flags |= NSatMeas::kD1;
        if (nonZero(m.D2))
            m.flags |= NSatMeas::kD2;
        // Doppler alone does not keep a satellite: l1 and l2 are set by codes and phases only.
        if (l1 || l2)
            out.AddSatMeas(m);
    }
}

int32_t NRinexRcvr::GetFilePosition()
{
    if (!file_.IsOpen())
        throw NXRinexRcvr(NXRinexRcvr::kCannotRead);
    return static_cast<int32_t>(file_.Position());
}

// Returns a new site that the caller owns, with start and end still to be set. The position is
// filled only if ReadSiteObs found one in the header lines.
NSiteObs* NRinexRcvr::SiteFromHeader() const
{
    const NRinexObsHeader& h = file_.ObsHeader();
    auto* site = new NSiteObs;
    site->name = h.markerName.IsEmpty() ? h.markerNumber : h.markerName;
    site->antennaHeight = h.antennaHeight;
    if (approxFound_)
        site->position = approx_;
    return site;
}

// Reads count header-style lines over the values the site already has. A start or end time in them
// clears startOpen or endOpen; one left true is filled by the caller from the epochs that follow.
void NRinexRcvr::ReadSpecialRecords(NSiteObs& site, int count, bool& startOpen, bool& endOpen)
{
    NCString line;
    for (int i = 0; i < count; ++i) {
        if (!file_.ReadLine(line))
            throw NXRinexObsFile(NXRinexObsFile::kRecordMissing);
        const std::string_view l = TextOf(line);
        switch (ClassifyRinexLabel(line)) {
        case kLabelMarkerName:
            site.name = std::string(TrimBlanks(ColumnField(l, 1, 60))).c_str();
            break;
        case kLabelApproxPosition: approxPosition(l, site.position); break;
        case kLabelAntennaDelta: {
            double v = 0;
            const std::string_view f = ColumnField(l, 1, 14);
            if (TrimBlanks(f).size() > 1 && ColumnReal(f, &v))
                site.antennaHeight = static_cast<float>(v);
            break;
        }
        case kLabelFirstObs:
            site.start = RinexCalendarTime(l);
            startOpen = false;
            break;
        case kLabelLastObs:
            site.end = RinexCalendarTime(l);
            endOpen = false;
            break;
        // These labels end the scan with an error, while other known labels are read and ignored.
        case kLabelCorrToSystemTime:
        case kLabelUnknown:
            throw NXRinexObsFile(NXRinexObsFile::kBadHeader);
        default:
            break;
        }
    }
    const NRinexObsHeader& h = file_.ObsHeader();
    // Reached with an empty name when, for instance, a marker name line was blank.
    if (site.name.IsEmpty())
        site.name = h.markerName.IsEmpty() ? h.markerNumber : h.markerName;
}

// Builds the occupations in one forward pass. A flag 3 event opens a site, epochs move its end
// along, and a flag 2 event or the end of the file closes it. wholeFile stays true until the first
// event of either kind.
void NRinexRcvr::ReadSiteObs()
{
    siteList.Clear();
    const NRinexObsHeader& h = file_.ObsHeader();
    // The approximate position comes from the header lines.
    file_.Seek(0, 0, true);
    NCString line;
    approxFound_ = false;
    do {
        if (!file_.ReadLine(line))
            throw NXRinexObsFile(NXRinexObsFile::kRecordMissing);
        // With several such lines the last one decides, also when it fails to read.
        if (ClassifyRinexLabel(line) == kLabelApproxPosition)
            approxFound_ = approxPosition(TextOf(line), approx_);
    } while (ClassifyRinexLabel(line) != kLabelEndOfHeader);

    Rewind();
    NRinexObsEvent ev;
    ev.version = file_.header.version;
    NGPSTime first, last;
    std::unique_ptr<NSiteObs> open;
    bool wholeFile = true, endOpen = false, startOpen = false;
    while (!file_.AtEnd() && file_.ReadNextEvent(ev)) {
        switch (ev.flag) {
        case 0:
        case 1:
            last = ev.time;
            // A zero time stands for "no epoch seen yet".
            if (first.IsZero())
                first = last;
            if (startOpen && open) {
                open->start = last;
                startOpen = false;
            }
            if (endOpen && open)
                open->end = last;
            file_.SkipEventRecords(ev);
            break;
        case 2:
            // The antenna starts moving: the occupation so far ends.
            if (endOpen && open) {
                siteList.Append(open.release());
                endOpen = false;
            } else if (wholeFile && !(last == first)) {
                NSiteObs* site = SiteFromHeader();
                site->start = h.firstObs;
                site->end = last;
                siteList.Append(site);
            }
            wholeFile = false;
            break;
        case 3: {
            open.reset(SiteFromHeader());
            open->antennaHeight = h.antennaHeight;
            endOpen = startOpen = true;
            ReadSpecialRecords(*open, ev.count, startOpen, endOpen);
            // Both times came from the special records, so the epochs have nothing to add.
            if (!startOpen && !endOpen)
                siteList.Append(open.release());
            wholeFile = false;
            break;
        }
        case 4:
        case 6:
            file_.SkipEventRecords(ev);
            break;
        case 5: break;
        default: throw NXRinexObsFile(NXRinexObsFile::kBadHeader);
        }
    }
    // Without flag 2 or 3 events the file is a single occupation from its first to its last epoch.
    if (wholeFile) {
        NSiteObs* site = SiteFromHeader();
        site->start = first;
        site->end = last;
        siteList.Append(site);
    }
    if (endOpen && open)
        siteList.Append(open.release());
    header.firstEpoch = first;
    header.lastEpoch = last;
    // The scan used its own event, so event_ no longer describes where the file stands.
    epochHeaderRead_ = recordsRead_ = false;
}

NCPTList<NSiteObs>& NRinexRcvr::GetSiteObsList()
{
    if (!sitesBuilt_) {
        // sitesBuilt_ is set only after the scan returns; one that throws is repeated from an
        // empty list on the next call.
        ReadSiteObs();
        sitesBuilt_ = true;
    }
    return siteList;
}

NReceiverHeader& NRinexRcvr::GetHeader()
{
    // The size is found by seeking to the end, after which the old position is restored.
    const long here = file_.Position();
    file_.Seek(0, 2, true);
    header.size = static_cast<uint32_t>(file_.Position());
    file_.Seek(here, 0, true);
    const NRinexObsHeader& h = file_.ObsHeader();
    header.antennaHeight = h.antennaHeight;
    header.text2 = h.observer;
    header.receiverSerial = h.receiverNumber;
    header.receiverVersion = h.receiverVersion;
    header.antennaSerial = h.antennaNumber;
    header.antennaType = h.antennaType;
    header.receiverModel = "";
    // The site scan sets the times of the first and last epochs.
    GetSiteObsList();
    header.occupations = siteList.Count();
    return header;
}

}  // namespace kestrova

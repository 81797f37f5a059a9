/*
 * Reads a RINEX version 2 observation file: the header, then epoch events and their satellite
 * records, both forward and backward. ReadHeader must run first, because the type list and
 * interval it collects decide how records are laid out and how clock jumps are found; RewindToData
 * then marks where the data starts. Each event read sets the receiver clock offset, a running sum
 * of millisecond steps, which is taken off the epoch time and the pseudoranges. An event's records
 * must therefore be read or skipped before the next event is parsed. Backward reading cannot form
 * that sum, so it first makes one forward pass that stores the clock state by file position.
 */
#include "classlib/io/rinex/nrinexobs.h"

#include <cmath>
#include <string>
#include <string_view>

#include "classlib/base/geoconst.h"
#include "classlib/io/ncolumns.h"

namespace kestrova {
namespace {

using geoconst::kSpeedOfLight;
constexpr int kTypesPerLine = 9;
constexpr int kObsPerLine = 5;
constexpr int kSatsPerLine = 12;

// Leaves the target as it was when the field is blank, holds a single character or does not parse,
// so a header default survives an empty column.
void readFloat(std::string_view field, float* target)
{
    double v = 0;
    if (TrimBlanks(field).size() > 1 && ColumnReal(field, &v))
        *target = static_cast<float>(v);
}

bool isSystemLetter(char c)
{
    switch (c) {
    case 'G': case 'R': case 'S': case 'E': case 'J': case 'C': case 'I': case 'T':
        return true;
    default:
        return false;
    }
}

}  // namespace

// Compares the trimmed descriptor with a fixed table and throws kBadType when it is blank. The
// header reader passes two characters per descriptor, so the three-character rows serve callers
// that pass longer text.
int RinexObsTypeCode(const NCString& descriptor)
{
    const std::string_view d = TrimBlanks(TextOf(descriptor));
    if (d.empty())
        throw NXRinexObsHeader(NXRinexObsHeader::kBadType);
    struct Row {
        const char* text;
        int code;
    };
    // Several spellings share one code: C1P gives the same code as P1, while C1C gives that of C1.
    static constexpr Row kTypes[] = {
        {"C1", kObsC1}, {"C1C", kObsC1}, {"C2", kObsC2}, {"C2C", kObsC2}, {"L1", kObsL1},
        {"L1C", kObsL1}, {"L2", kObsL2}, {"L2C", kObsL2}, {"P1", kObsP1}, {"C1P", kObsP1},
        {"P2", kObsP2}, {"C2P", kObsP2}, {"D1", kObsD1}, {"D1C", kObsD1}, {"D1P", kObsD1},
        {"D2", kObsD2}, {"D2C", kObsD2}, {"D2P", kObsD2}, {"S1", kObsS1}, {"S1C", kObsS1},
        {"S1P", kObsS1}, {"S2", kObsS2}, {"S2C", kObsS2}, {"S2P", kObsS2},
    };
    for (const Row& r : kTypes)
        if (d == r.text)
            return r.code;
    // An unlisted type still gets an entry, because an observation's columns follow from its index
    // in the type list; dropping one would shift those after it.
    return kObsOther;
}

// Expects the version line to have been consumed already, since meeting that label here throws.
// Reading ends at END OF HEADER; running out of lines before it throws kLineMissing.
void NRinexObsHeader::Read(NRinexDataFile& file)
{
    types.clear();
    int expectedTypes = 0;
    NCString line;
    if (!file.ReadLine(line))
        throw NXRinexObsHeader(NXRinexObsHeader::kLineMissing);
    for (;;) {
        const std::string_view l = TextOf(line);
        const int label = ClassifyRinexLabel(line);
        if (label == kLabelEndOfHeader)
            return;
        switch (label) {
        case kLabelMarkerName: markerName = RinexTrimmedField(l, 1, 60); break;
        case kLabelMarkerNumber: markerNumber = RinexTrimmedField(l, 1, 20); break;
        case kLabelObserver:
            observer = RinexTrimmedField(l, 1, 20);
            agency = RinexTrimmedField(l, 21, 40);
            break;
        case kLabelReceiver:
            receiverNumber = RinexTrimmedField(l, 1, 20);
            receiverType = RinexTrimmedField(l, 21, 20);
            receiverVersion = RinexTrimmedField(l, 41, 20);
            break;
        case kLabelAntenna:
            antennaNumber = RinexTrimmedField(l, 1, 20);
            antennaType = RinexTrimmedField(l, 21, 20);
            break;
        case kLabelAntennaDelta:
            readFloat(ColumnField(l, 1, 14), &antennaHeight);
            readFloat(ColumnField(l, 15, 14), &antennaEast);
            readFloat(ColumnField(l, 29, 14), &antennaNorth);
            break;
        case kLabelWavelength: {
            // Only the file-wide line (no satellite list) sets the factors.
            int n = 0;
            if (!ColumnInt(ColumnField(l, 13, 6), &n) || n == 0) {
                ColumnInt(ColumnField(l, 1, 6), &wavelengthL1);
                ColumnInt(ColumnField(l, 7, 6), &wavelengthL2);
            }
            break;
        }
        case kLabelObsTypes: {
            // The count stands on the first line; continuation lines carry
            // nine more descriptors each.
            int count = 0;
            // A continuation line has no count, so its descriptors are appended to the list. With
            // 11 types the first line gives 9 and the next one 2. A blank descriptor within the
            // announced count throws from RinexObsTypeCode.
            if (ColumnInt(ColumnField(l, 1, 6), &count)) {
                types.clear();
                expectedTypes = count;
            }
            for (int i = 0; i < kTypesPerLine && static_cast<int>(types.size()) < expectedTypes; ++i)
                types.push_back(RinexObsTypeCode(
                    NCString(std::string(ColumnField(l, 11 + 6 * i, 2)).c_str())));
            break;
        }
        case kLabelInterval: {
            double v = 0;
            // Only a positive interval is taken, as TrackClockJumps divides by it and does no jump
            // search without one.
            if (ColumnReal(ColumnField(l, 1, 10), &v) && v > 0)
                interval = v;
            break;
        }
        case kLabelFirstObs:
            firstObs = RinexCalendarTime(l);
            timeSystem = RinexTrimmedField(l, 49, 3);
            break;
        case kLabelLastObs: lastObs = RinexCalendarTime(l); break;
        case kLabelSatellites: ColumnInt(ColumnField(l, 1, 6), &satellites); break;
        case kLabelLeapSeconds: ColumnInt(ColumnField(l, 1, 6), &leapSeconds); break;
        case kLabelUnknown:
            // A line without a label before END OF HEADER: not a header.
            if (l.size() <= 60)
                throw NXRinexObsHeader(NXRinexObsHeader::kLineMissing);
            break;
        case kLabelVersionType:
        case kLabelProgram:
        case kLabelIonAlpha:
        case kLabelIonBeta:
        case kLabelDeltaUtc:
        case kLabelCorrToSystemTime:
        case kLabelSysObsTypes:
            // Navigation or version 3 labels do not belong here.
            throw NXRinexObsHeader(NXRinexObsHeader::kLineMissing);
        default:
            break;  // comments and labels without a field the readers use
        }
        if (!file.ReadLine(line))
            throw NXRinexObsHeader(NXRinexObsHeader::kLineMissing);
    }
}

// Parses an epoch line already read, and reads from the file only the continuation lines of a
// satellite list longer than twelve. A missing or unreadable time is no error: it leaves valid at
// 0 and the flag and count are still parsed.
void NRinexObsEvent::Read(NRinexDataFile& file, const NCString& line)
{
    const std::string_view l = TextOf(line);
    valid = 0;
    int yy = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (TrimBlanks(ColumnField(l, 1, 26)).size() > 20 && ColumnInt(ColumnField(l, 1, 3), &yy) &&
        ColumnInt(ColumnField(l, 4, 3), &mo) && ColumnInt(ColumnField(l, 7, 3), &d) &&
        ColumnInt(ColumnField(l, 10, 3), &h) && ColumnInt(ColumnField(l, 13, 3), &mi) &&
        ColumnReal(ColumnField(l, 16, 11), &s)) {
        ::NGPSTime t;
        t.SetDateTime(yy, mo, d, h, mi, s);
        time = t;
        valid = !t.IsZero();
    }
    flag = 0;
    ColumnInt(ColumnField(l, 27, 3), &flag);
    count = 0;
    // For flags 2 and 5 the count columns are not read, so such an event announces no following
    // lines.
    if (flag != 2 && flag != 5)
        ColumnInt(ColumnField(l, 30, 3), &count);
    if (count < 0)
        count = 0;
    if (!HasSatellites())
        return;
    satellites.clear();
    NCString more;
    std::string_view from = l;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % kSatsPerLine == 0) {
            // A continuation line is blank up to the satellite columns.
            if (!file.ReadLine(more) || !TrimBlanks(ColumnField(TextOf(more), 1, 32)).empty())
                throw NXRinexObsEvent(NXRinexObsEvent::kBadSatellites);
            from = TextOf(more);
        }
        // Satellite index 11 stands at column 66, and index 12 starts again at column 33 of the
        // continuation line.
        const std::string_view f = ColumnField(from, 33 + 3 * (i % kSatsPerLine), 3);
        NRinexObsSat sat;
        const char letter = f.empty() ? ' ' : f[0];
        // A blank system letter means GPS.
        sat.system = letter == ' ' ? 'G' : letter;
        if (!isSystemLetter(static_cast<char>(sat.system)) || f.size() < 3 ||
            !ColumnInt(f.substr(1), &sat.prn))
            throw NXRinexObsEvent(NXRinexObsEvent::kBadSatellites);
        satellites.push_back(sat);
    }
}

// Can be called again on the same object: it starts from the top of the file and rebuilds the
// header state. Header and data file exceptions both leave here as kBadHeader.
void NRinexObsFile::ReadHeader()
{
    try {
        Seek(0, 0, true);
        header.Read(*this);
        header.RequireVersion2();
        // The stored states depend on this file's positions and interval, so they are dropped
        // before the header is read anew.
        clockStates_.clear();
        clockStatesBuilt_ = false;
        obsHeader_ = NRinexObsHeader();
        obsHeader_.Read(*this);
    } catch (const NXRinexObsHeader&) {
        throw NXRinexObsFile(NXRinexObsFile::kBadHeader);
    } catch (const NXRinexDataFile&) {
        throw NXRinexObsFile(NXRinexObsFile::kBadHeader);
    }
}

// Must follow ReadHeader, because the position the base class leaves is kept as dataStart_, the
// lower limit of the backward search and the start of BuildClockStates. An eventStart_ of -1 means
// that no event has been read yet.
void NRinexObsFile::RewindToData()
{
    NRinexDataFile::RewindToData();
    dataStart_ = Position();
    eventStart_ = -1;
    clockOffset_ = 0;
    firstEpoch_ = true;
    previous_ = NGPSTime();
}

// Rounds up to full lines of five observations: 5 types need one line, 6 need two and 11 need
// three. With no types it still returns 1.
int NRinexObsFile::LinesPerRecord() const
{
    const int n = static_cast<int>(obsHeader_.types.size());
    return n == 0 ? 1 : (n + kObsPerLine - 1) / kObsPerLine;
}

// The caller sets eventStart_ to the start of this line first, since the stored clock states are
// looked up by it. Without stored states the offset is carried on from the event read before,
// which is right only when reading forward.
void NRinexObsFile::ParseEvent(const NCString& line, NRinexObsEvent& event)
{
    event.Read(*this, line);
    if (!event.valid) {
        event.time = NGPSTime();
        // Its records are read with the clock offset of the last epoch
        // before it, as reading forward has it, not of the one read last.
        if (clockStatesBuilt_) {
            // lower_bound gives the first state at or after this line, so the one before it
            // belongs to the last valid epoch ahead of it. At the beginning there is none and a
            // default state is used.
            auto it = clockStates_.lower_bound(eventStart_);
            const ClockState state = it == clockStates_.begin() ? ClockState() : (--it)->second;
            clockOffset_ = state.offsetMs;
            firstEpoch_ = state.firstEpoch;
            previous_ = state.previous;
        }
        return;
    }
    // The stored state already includes this epoch's own jump. Running TrackClockJumps again would
    // compare it with whichever epoch was read last and could count a jump twice.
    if (clockStatesBuilt_) {
        const auto it = clockStates_.find(eventStart_);
        if (it != clockStates_.end()) {
            clockOffset_ = it->second.offsetMs;
            firstEpoch_ = it->second.firstEpoch;
            previous_ = it->second.previous;
            event.time = event.time + (-clockOffset_ * 0.001);
            return;
        }
    }
    TrackClockJumps(event);
}

// Runs TrackClockJumps over the whole data part and stores the state after each valid event. The
// pass uses the same members as normal reading, so position, event start and clock state are saved
// first and put back at the end.
void NRinexObsFile::BuildClockStates()
{
    const long at = Position();
    const long event = eventStart_;
    const ClockState now{clockOffset_, firstEpoch_, previous_};
    clockStates_.clear();
    clockOffset_ = 0;
    firstEpoch_ = true;
    previous_ = NGPSTime();
    // The stream may stand at its end, so its state bits are cleared before seeking; the same is
    // done after the pass, which runs to the end.
    clear();
    Seek(dataStart_, 0, true);
    NCString line;
    for (;;) {
        const long start = Position();
        if (!ReadLine(line))
            break;
        if (!IsRinexEpochLine(line))
            continue;
        NRinexObsEvent e;
        try {
            e.Read(*this, line);
        } catch (const NCException&) {
            continue;  // the forward reading fails on it too and tracks nothing
        }
        if (e.valid) {
            TrackClockJumps(e);
            clockStates_[start] = {clockOffset_, firstEpoch_, previous_};
        }
        // The event's own continuation lines were read with it.
        if (eof())
            break;
    }
    clockStatesBuilt_ = true;
    clear();
    Seek(at, 0, true);
    eventStart_ = event;
    clockOffset_ = now.offsetMs;
    firstEpoch_ = now.firstEpoch;
    previous_ = now.previous;
}

// Returns false at the end of the data. On success the file stands behind the event's satellite
// list, ready for ReadObsRecords or SkipEventRecords.
bool NRinexObsFile::ReadNextEvent(NRinexObsEvent& event)
{
    NCString line;
    long start = 0;
    // Lines that are no epoch line (a damaged record's rest) are stepped
    // over, as the backward search steps over them.
    do {
        start = Position();
        if (!ReadLine(line))
            return false;
    } while (!eof() && !IsRinexEpochLine(line));
    // The loop also stops at end of file, where the last line may be an epoch line without a line
    // break; that one still counts.
    if (!IsRinexEpochLine(line))
        return false;
    eventStart_ = start;
    ParseEvent(line, event);
    return true;
}

// With skipCurrent false the search starts at the present position, so from within an epoch's
// records it finds that same epoch again. On success the file stands where ReadNextEvent would
// leave it.
bool NRinexObsFile::ReadPreviousEvent(NRinexObsEvent& event, bool skipCurrent)
{
    if (!clockStatesBuilt_)
        BuildClockStates();
    // Leaving an epoch starts the search right before its line.
    if (skipCurrent && eventStart_ >= 0)
        Seek(eventStart_, 0, true);
    NCString line;
    for (;;) {
        // The search ends at the header's end, not at a header line that a
        // damaged file holds among its data (the forward reading passes it).
        if (!StepBackLine(line) || Position() < dataStart_)
            return false;
        if (IsRinexEpochLine(line)) {
            eventStart_ = Position();
            // StepBackLine leaves the file at the start of the line; reading it forward again puts
            // continuation lines next for ParseEvent.
            ReadLine(line);
            ParseEvent(line, event);
            return true;
        }
    }
}

// Returns false when the line is an epoch line, which is then left unread for the next event. End
// of file throws kRecordMissing.
bool NRinexObsFile::ReadRecordLine(NCString& line)
{
    if (!ReadLine(line))
        throw NXRinexObsFile(NXRinexObsFile::kRecordMissing);
    // Records cut short: the next epoch is not read as data (the backward
    // search finds it as an epoch). The step back is counted from the line:
    // asking the file where it stands costs a system call per record line.
    if (!IsRinexEpochLine(line))
        return true;
    Seek(-LastLineBytes(), 1, true);
    return false;
}

// Eight satellites with six types make 16 lines; other events count plain lines. It stops early at
// an epoch line.
void NRinexObsFile::SkipEventRecords(const NRinexObsEvent& event)
{
    const int lines = event.HasSatellites() ? event.count * LinesPerRecord() : event.count;
    NCString line;
    for (int i = 0; i < lines && ReadRecordLine(line); ++i) {
    }
}

// Finds whole-millisecond receiver clock steps and corrects the event time by their sum. With a 30
// s interval, an epoch 30.001 s after the previous one leaves r = 0.001, so the offset grows by 1
// ms and the time is moved back by 1 ms.
void NRinexObsFile::TrackClockJumps(NRinexObsEvent& event)
{
    const NGPSTime t = event.time;
    if (event.flag == 1) {
        // After a power failure the receiver starts afresh.
        clockOffset_ = 0;
        previous_ = t;
        return;
    }
    if (event.flag == 0 || event.flag == 6) {
        const double grid = obsHeader_.interval;
        if (grid > 0) {
            // How far the epoch lies off the interval grid: from the grid
            // itself at the first epoch, else from the previous epoch.
            const double d = firstEpoch_ ? t.Week() * ::NGPSTime::kSecondsPerWeek + t.Seconds()
                                         : t - previous_;
            const double r = d - std::round(d / grid) * grid;
            const double ms = std::round(r * 1000);
            // Only a deviation within 0.01 ms of a whole millisecond counts; one of 0.4 ms is left
            // in the time.
            if (std::fabs(r) <= kMaxClockStep && std::fabs(r * 1000 - ms) < 0.01)
                clockOffset_ += ms;
        }
        firstEpoch_ = false;
        // The uncorrected time is kept, so a step shows up in one difference only. If the next
        // epoch is 30.000 s later, r is 0 and the offset stays at 1 ms.
        previous_ = t;
    }
    event.time = t + (-clockOffset_ * 0.001);
}

// Stores observation j of the type list from its line. A line that ends before the field leaves
// the record's values untouched.
void NRinexObsFile::ReadObservation(const NCString& line, int j, NRinexObsRecord& record) const
{
    const int code = obsHeader_.types.at(static_cast<size_t>(j));
    // Each observation takes 16 columns: 14 for the value, then one digit each for lli and ssi.
    // Index 7 is the third on its line and starts at column 33.
    const int c = 1 + 16 * (j % kObsPerLine);
    const std::string_view l = TextOf(line);
    if (static_cast<int>(l.size()) < c)
        return;
    double v = 0;
    const std::string_view field = ColumnField(l, c, 14);
    if (TrimBlanks(field).size() > 1)
        ColumnReal(field, &v);
    // One millisecond of offset takes 299792.458 m off a pseudorange, matching the shift of the
    // epoch time. Phase and Doppler are stored as the file gives them.
    const double m = std::trunc(clockOffset_);
    auto range = [&](double& target) {
        if (v > 0.001)
            target = v - m * 0.001 * kSpeedOfLight;
    };
    auto phase = [&](double& target, int32_t& lli, int32_t& ssi) {
        target = v;
        if (static_cast<int>(l.size()) >= c + 14) {
            lli = 0;
            ColumnInt(ColumnField(l, c + 14, 1), &lli);
        }
        if (static_cast<int>(l.size()) >= c + 15)
            ColumnInt(ColumnField(l, c + 15, 1), &ssi);
    };
    switch (code) {
    case kObsC1: range(record.C1); break;
    case kObsC2: range(record.C2); break;
    case kObsP1: range(record.P1); break;
    case kObsP2: range(record.P2); break;
    case kObsL1: phase(record.L1, record.lli1, record.ssi1); break;
    case kObsL2: phase(record.L2, record.lli2, record.ssi2); break;
    case kObsD1: record.D1 = v; break;
    case kObsD2: record.D2 = v; break;
    default: break;
    }
}

// Records are stored in satellite order, so index s in both lists is the same satellite.
// ParseEvent must have run for this event last, as the ranges use the current clock offset.
void NRinexObsFile::ReadObsRecords(NRinexObsEpoch& epoch, const NRinexObsEvent& event)
{
    epoch.time = event.time;
    epoch.satellites = event.satellites;
    epoch.records.clear();
    const int n = static_cast<int>(obsHeader_.types.size());
    NCString line;
    for (size_t s = 0; s < event.satellites.size(); ++s) {
        NRinexObsRecord record;
        for (int k = 0; k < LinesPerRecord(); ++k) {
            // When an epoch line cuts the block short, the unfinished satellite is dropped, so
            // records can be shorter than satellites.
            if (!ReadRecordLine(line))
                return;
            for (int j = k * kObsPerLine; j < n && j < (k + 1) * kObsPerLine; ++j)
                ReadObservation(line, j, record);
        }
        // For an event with flag 1 only the lowest lli bit is kept: 5 becomes 1 and 4 becomes 0.
        if (event.flag == 1) {
            record.lli1 &= 1;
            record.lli2 &= 1;
        }
        epoch.records.push_back(record);
    }
}

}  // namespace kestrova

/*
 * Checks a file's last record, then walks the file once and indexes it. Phase and ephemeris
 * records are kept as positions and decoded when read, while the ionosphere and session records
 * are decoded during the walk. Phase records name no satellites, so each run of them is paired
 * with a copy of the channel table built from the ephemerides before it. Epochs and orbits have
 * separate cursors, so reading one does not move the other.
 */
#include "classlib/io/qnt/nqntfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "classlib/base/gpsweek.h"
#include "classlib/log/ntime.h"

namespace kestrova {
namespace {

template <class T>
T le(const unsigned char* p)
{
    return bytefield::GetLE<T>(p);
}

// The value times two to the given power, the form in which GPS broadcast scale factors are
// defined.
double scaled(double v, int power) { return std::ldexp(v, power); }

// Weeks below 1024 (but 0) are 10-bit weeks, by the standing rule.
int fullWeek(int week)
{
    // A short week is resolved against today's date, so the answer depends on the clock: 220 may
    // stand for 220, 1244 or 2268.
    if (week == 0 || week >= 1024)
        return week;
    return gpsweek::Resolve(week & 1023, gpsweek::kNoReference, nTime::Now().GetGPSWeek());
}

// Degrees, minutes, seconds and hundredths of a second, one byte each: 33, 52, 0, 0 with S gives
// -33.8667. The hemisphere letter counts in either case, and any letter but the negative one
// leaves the value positive.
double degrees(char hemisphere, const unsigned char* dms, char negative)
{
    const double v = dms[0] + dms[1] / 60.0 + (dms[2] + dms[3] / 100.0) / 3600.0;
    return hemisphere == negative || hemisphere == negative + ('a' - 'A') ? -v : v;
}

}  // namespace

int QNTBodySize(int type)
{
    switch (type) {
    case kQNTPhase: return 114;
    case kQNTEphemeris: return 70;
    case kQNTAlmanac: return 36;
    case kQNTIon: return 30;
    case kQNTStaticList:
    case kQNTKinematicList: return 60;
    case kQNTKinematicStart: return 6;
    case kQNTKinematicEnd: return 22;
    default: return 0;
    }
}

// The 62 bytes are a type word and a 60-byte body, so the two flag bytes stand at 43 and 48. Each
// must be 1 or 0xFF.
bool NQNTVXFile::HasQNTTrailer(const unsigned char* t)
{
    const int type = le<int16_t>(t);
    return (type == kQNTStaticList || type == kQNTKinematicList) && (t[kTrailer - 19] == 1 || t[kTrailer - 19] == 0xFF) &&
           (t[kTrailer - 14] == 1 || t[kTrailer - 14] == 0xFF);
}

NQNTVXFile::NQNTVXFile(const NString& name)
{
    if (!view_.Open(name.Chars()))
        throw NXQNTFile(NXQNTFile::kCannotOpen);
    // The size is tested first because a shorter file would give a negative position.
    const unsigned char* trailer = view_.Size() >= kTrailer ? view_.At(view_.Size() - kTrailer, kTrailer) : nullptr;
    if (!trailer || !HasQNTTrailer(trailer))
        throw NXQNTFile(NXQNTFile::kFormat);
    Scan();
}

// Fills the index in file order. The order matters: an ephemeris changes the channel table for the
// phase records after it, and it dates a kinematic segment only when it follows the start mark.
void NQNTVXFile::Scan()
{
    Channels table;
    bool ephemerisSeen = false;
    int kinematic = 0;  // 1 after a start mark, 2 once its first ephemeris dated it
    Segment segment;
    for (int64_t p = 0; p + 2 <= view_.Size(); ) {
        const int type = le<int16_t>(view_.At(p, 2));
        const int size = QNTBodySize(type);
        const int64_t body = p + 2;
        const unsigned char* b = size > 0 ? view_.At(body, size) : nullptr;
        if (size > 0 && !b)
            break;  // a record cut short ends the file
        switch (type) {
        // A record in between breaks the even spacing of the phase bodies and starts a new run.
        // Table changes come only from such records, so one copy per run is enough, and tables_
        // keeps the same order as the runs.
        case kQNTPhase:
            // Phase records before any ephemeris have no channel table.
            if (ephemerisSeen && runs_.Add(body, kPhaseStride, 0))
                tables_.push_back(table);
            // The segment's end follows each phase record, so it stays at the last one before the
            // end mark.
            if (kinematic == 2)
                segment.end = le<uint32_t>(b + 2);
            break;
        case kQNTEphemeris: {
            const int channel = b[0], satellite = b[1];
            if (channel > 7)
                throw NXQNTFile(NXQNTFile::kFormat);
            // Satellite 0 frees the channel. It adds no orbit, dates no segment and does not count
            // as the first ephemeris.
            if (satellite == 0) {
                table.satellite[channel] = 0;
                break;
            }
            if (satellite > 36)
                throw NXQNTFile(NXQNTFile::kFormat);
            orbits_.push_back({satellite, body});
            ephemerisSeen = true;
            table.satellite[channel] = satellite;
            if (kinematic == 1) {
                segment.start = le<uint32_t>(b + 2);
                kinematic = 2;
            }
            break;
        }
        // A later record replaces an earlier one. Raw alpha[0] of 5 gives 5 times 2^-30, about
        // 4.66e-9; raw tot of 147 gives 147 * 4096 = 602112 s. A1 is stored ahead of A0.
        case kQNTIon:
            ion_.alpha[0] = scaled(static_cast<int8_t>(b[7]), -30);
            ion_.alpha[1] = scaled(static_cast<int8_t>(b[8]), -27);
            ion_.alpha[2] = scaled(static_cast<int8_t>(b[9]), -24);
            ion_.alpha[3] = scaled(static_cast<int8_t>(b[10]), -24);
            ion_.beta[0] = scaled(static_cast<int8_t>(b[11]), 11);
            ion_.beta[1] = scaled(static_cast<int8_t>(b[12]), 14);
            ion_.beta[2] = scaled(static_cast<int8_t>(b[13]), 16);
            ion_.beta[3] = scaled(static_cast<int8_t>(b[14]), 16);
            ion_.A1 = scaled(le<int32_t>(b + 15), -50);
            ion_.A0 = scaled(le<int32_t>(b + 19), -30);
            ion_.tot = scaled(b[23], 12);
            ion_.WNt = b[24];
            ion_.leapSeconds = static_cast<int8_t>(b[25]);
            hasIon_ = true;
            break;
        case kQNTStaticList:
        case kQNTKinematicList: {
            // Starting afresh drops what an earlier list record left behind. The name fills up to
            // 16 bytes and may lack a terminator, hence strnlen. A raw height of 1650 is 1.65 m,
            // or 0.50292 m when it is in feet.
            session_ = QNTSession();
            session_.present = true;
            session_.kinematic = type == kQNTKinematicList;
            const char* name = reinterpret_cast<const char*>(b);
            session_.siteName = NCString(name, static_cast<int>(strnlen(name, 16)));
            // The unit byte 1 marks a height in feet.
            if (!session_.kinematic)
                session_.antennaHeight = le<uint16_t>(b + 34) * 0.001 * (b[55] == 1 ? 0.3048 : 1.0);
            break;
        }
        case kQNTKinematicStart:
            kinematic = 1;
            segment = Segment();
            break;
        case kQNTKinematicEnd:
            // The point number comes only with the end mark. A segment with no ephemeris after its
            // start mark has no start time and is dropped.
            if (kinematic == 2) {
                segment.point = le<int16_t>(b);
                segments_.push_back(segment);
            }
            kinematic = 0;
            break;
        default:  // almanac records are not used; other type words have no body
            break;
        }
        // The breaks above leave only the switch, so the walk moves on by at least the 2-byte type
        // word each time and must end.
        p = body + size;
    }
}

bool NQNTVXFile::ReadPhase(QNTPhase& r, int onward)
{
    for (;;) {
        if (!runs_.Current())
            return false;
        const unsigned char* b = view_.At(Position(), QNTBodySize(kQNTPhase));
        if (!b)
            return false;
        const int week = le<int16_t>(b);
        r.seconds = le<uint32_t>(b + 2);
        // Tested on the raw week, before fullWeek, and repeated until a real epoch is found or the
        // seek fails.
        if (week == 0 && r.seconds == 0) {
            if (!SeekEpoch(onward == 4 ? 4 : 2))
                return false;
            continue;
        }
        r.week = fullWeek(week);
        const Channels& table = tables_[static_cast<size_t>(runs_.CurrentRun())];
        // Twelve bytes per channel, 8 of range and 4 of transmit time: channel 7 starts at 90 and
        // ends at 101, just before the latitude letter.
        for (int c = 0; c < QNTPhase::kChannels; ++c) {
            r.phaseRange[c] = le<double>(b + 6 + 12 * c);
            r.transmitNs[c] = le<uint32_t>(b + 14 + 12 * c);
            r.satellite[c] = table.satellite[c];
        }
        r.latitude = degrees(static_cast<char>(b[102]), b + 103, 'S');
        r.longitude = degrees(static_cast<char>(b[107]), b + 108, 'W');
        r.height = le<int16_t>(b + 112);
        return true;
    }
}

bool NQNTVXFile::SeekOrbit(int mode)
{
    if (mode == 1)
        orbit_ = 0;
    else if (mode == 2 && orbit_ >= 0)
        ++orbit_;
    else if (mode != 2)
        throw NXQNTFile(NXQNTFile::kFormat);
    // Past the end the cursor goes to -1, where mode 2 keeps answering false until mode 1 starts
    // again.
    if (orbit_ < 0 || orbit_ >= static_cast<int>(orbits_.size())) {
        orbit_ = -1;
        return false;
    }
    return true;
}

// Needs a SeekOrbit that returned true. Angles stay in semicircles here and are turned into
// radians by MakeOrbit.
void NQNTVXFile::ReadOrbit(QNTEphemeris& e)
{
    if (orbit_ < 0)
        throw NXQNTFile(NXQNTFile::kFormat);
    const Orbit& o = orbits_[static_cast<size_t>(orbit_)];
    // Scan stored this position only after finding the whole body within the file.
    const unsigned char* b = view_.At(o.position, QNTBodySize(kQNTEphemeris));
    e = QNTEphemeris();
    e.satellite = o.satellite;
    e.time = static_cast<int32_t>(le<uint32_t>(b + 2));
    e.health = b[7];
    e.tgd = scaled(static_cast<int8_t>(b[8]), -31);
    e.iodc = le<int16_t>(b + 9);
    // Counted in units of 16 s, as toe is: 37350 stands for 597600 s.
    e.toc = le<uint16_t>(b + 11) * 16;
    e.af2 = scaled(static_cast<int8_t>(b[13]), -55);
    e.af1 = scaled(le<int16_t>(b + 14), -43);
    e.af0 = scaled(le<int32_t>(b + 16), -31);
    e.iode2 = b[20];
    e.crs = scaled(le<int16_t>(b + 21), -5);
    e.deltaN = scaled(le<int16_t>(b + 23), -43);
    e.m0 = scaled(le<int32_t>(b + 25), -31);
    e.cuc = scaled(le<int16_t>(b + 29), -29);
    e.e = scaled(le<uint32_t>(b + 31), -33);
    e.cus = scaled(le<int16_t>(b + 35), -29);
    // Must be read unsigned: a GPS value near 5153.6 is stored as about 2.70e9, beyond the signed
    // 32-bit range.
    e.sqrtA = scaled(le<uint32_t>(b + 37), -19);
    e.toe = le<uint16_t>(b + 41) * 16;
    e.cic = scaled(le<int16_t>(b + 44), -29);
    e.omega0 = scaled(le<int32_t>(b + 46), -31);
    e.cis = scaled(le<int16_t>(b + 50), -29);
    e.i0 = scaled(le<int32_t>(b + 52), -31);
    e.crc = scaled(le<int16_t>(b + 56), -5);
    e.omega = scaled(le<int32_t>(b + 58), -31);
    e.omegaDot = scaled(le<int32_t>(b + 62), -43);
    e.iode3 = b[66];
    e.idot = scaled(le<int16_t>(b + 67), -43);
}

// Both ends of a segment count as inside, and the first match in file order wins.
int NQNTVXFile::FindKinematicPoint(uint32_t seconds) const
{
    if (!session_.kinematic)
        return -1;
    for (const Segment& s : segments_)
        if (s.start <= seconds && seconds <= s.end)
            return s.point;
    return -1;
}

}  // namespace kestrova

/*
 * Decodes two RTK position messages through one shared routine, steered by a constant table entry
 * for each. The public decoders clear the message, set the status and choose the layout; the
 * routine then reads the fields in order from binary or text. All fields are read before the range
 * checks, so a value out of range is reported but still held. Both decoders return 1 whatever the
 * outcome, and callers learn of trouble from the status and the messages.
 */
#include "classlib/log/posstat/nlogrtk.h"

#include "classlib/log/nbits.h"
#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/posstat/nbodycursor.h"

namespace {

// Station ids in use: 0-1023, and 266305-15179385 (four 6-bit groups of
// 1..57).
bool validStation(uint32_t id)
{
    // With 64 as the base, 1,1,1,1 is 262144 + 4096 + 64 + 1 = 266305, and 57 times that is
    // 15179385.
    return id <= 1023 || (id >= 266305 && id <= 15179385);
}

}  // namespace

int nRTKLoc::DecodeRtk(nDataMsg& msg, const unsigned char* raw, const Layout& L, int32_t& last)
{
    const bool binary = raw[0] == 0xAA;
    const int end = binary ? nBinaryBodyEnd(raw) : 0;
    // The two 4-byte gaps are the whole difference between the layouts, so the plain one is 8
    // bytes shorter: 124 against 132 for PRTK, 116 against 124 for RTK.
    if (binary && end < L.gappedLength - 8) {
        NotEnoughFields(msg);
        return 1;
    }
    nBodyCursor c(raw, 12, end, end >= L.gappedLength);
    SearchLog split;
    if (!binary) {
        split.SetText(reinterpret_cast<const char*>(raw));
        split.NextField();
    }
    auto integer = [&] { return binary ? c.I32() : nLeadingLong(split.NextField()); };
    auto real = [&] { return binary ? c.F64() : nLeadingDouble(split.NextField()); };

    const int week = integer();
    SetLogTime(msg, week, real(), 3);
    if (L.hasLag)
        differentialLag = real();
    satelliteCount = integer();
    // A negative count wraps to a huge unsigned value, so the upper limit below catches it too: -1
    // becomes 4294967295 and is printed as -1 again.
    rtkSatellites = static_cast<uint32_t>(integer());
    l1l2RtkSatellites = static_cast<uint32_t>(integer());
    c.Gap(4);
    const double lat = real(), lon = real(), height = real();
    undulation = real();
    datumId = integer();
    c.Gap(4);
    const double sLat = real(), sLon = real(), sHeight = real();
    position.SetPosition(lat, lon, height + undulation, GEOGD);
    position.SetStdDev(sLat, sLon, sHeight, GEOGD);

    // Field number of the satellite count; later fields count from it.
    const int f = L.first + (L.hasLag ? 1 : 0);
    nSolnSt::Set(msg, integer(), f + 11);
    // Held back until the position type is known, because the type follows it in the message and
    // rtkStatus.Set needs both.
    const int rawRtk = integer();
    const int type = integer();
    // Caught here so that a bad type costs one message and the fields after it are still read.
    try {
        positionType.Set(type);
    } catch (const nPositionTypeExcept&) {
        InvalidField(msg, f + 13, "Position Type", "state of %li", static_cast<long>(type));
    }
    last = integer();
    stationId = integer();
    try {
        rtkStatus.Set(static_cast<unsigned>(rawRtk), static_cast<unsigned>(positionType.value));
    } catch (const nRtkStatusExcept& e) {
        InvalidField(msg, f + 12, "RTK status", "%s", e.Message().c_str());
    }

    if (!SolutionComputed())
        return 1;
    int n = L.first;
    if (L.hasLag) {
        if (differentialLag < 0)
            InvalidField(msg, n, "difflag", "value of %lf", differentialLag);
        ++n;
    }
    if (satelliteCount < 0 || satelliteCount > L.maxSatellites)
        InvalidField(msg, n, "# sats", "value of %d", satelliteCount);
    if (rtkSatellites > static_cast<uint32_t>(L.maxSatellites))
        InvalidField(msg, n + 1, "# rtksats", "value of %d", static_cast<int>(rtkSatellites));
    if (l1l2RtkSatellites > 12)
        InvalidField(msg, n + 2, "# L1L2RtkSats", "value of %d", static_cast<int>(l1l2RtkSatellites));
    CheckGeographic(msg, n + 3, L.undulationLow, L.undulationHigh, 64, current.GetGPSSeconds() != 0);
    if (last < L.lastLow || last > L.lastHigh)
        InvalidField(msg, n + 14, L.lastName, "value of %d", last);
    // A negative id turns into a value above 15179385 in the cast and is refused.
    if (!validStation(static_cast<uint32_t>(stationId)))
        InvalidField(msg, n + 15, "station ID", "value of %d", stationId);
    return 1;
}

int nLogPRTK::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    static constexpr Layout kPrtk{true, kLength + 8, 4, 24, -550, 1200, "CPU idle", 0, 100};
    RunGuarded(msg, [&] { DecodeRtk(msg, raw, kPrtk, cpuIdle); });
    return 1;
}

int nLogRTK::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    static constexpr Layout kRtk{false, kLength + 8, 4, 16, -70, 70, "dynamics mode", 0, 1};
    // The id is at byte 4 of the binary header; a text message is not checked here.
    RunGuarded(msg, [&] {
        // Another log's body is not read as this one's.
        if (raw[0] == 0xAA && nLeI32(raw + 4) != kMessageId) {
            InvalidField(msg, 1, "message id", "value of %d", nLeI32(raw + 4));
            return;
        }
        DecodeRtk(msg, raw, kRtk, dynamicsMode);
    });
    return 1;
}

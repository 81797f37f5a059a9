/*
 * Decodes the OEM4 position logs that share one body layout, and the position averaging log. Each
 * Decode runs the header decoder first and then, inside RunGuarded, a binary or an ASCII branch.
 * Binary fields are collected in locals and stored only if the body was long enough, whereas ASCII
 * fields are stored as the reading goes on. Status and type arrive as numbers in one form and
 * keywords in the other, and both end as the same numbers in the members.
 */
#include "classlib/log/posstat/nlogoem4pos.h"

#include <cstring>

#include "classlib/bufstr/nstring.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/posstat/nbodycursor.h"
#include "platform/os/hexdigits.h"

namespace {

// The index is the stored number, so COV_TRACE is 4; the order must not change, and the limits 11
// and 12 used below depend on the length.
constexpr const char* kErrorStatus[] = {
    "SOL_COMPUTED", "INSUFFICIENT_OBS", "NO_CONVERGENCE", "SINGULARITY",
    "COV_TRACE",    "TEST_DIST",        "COLD_START",     "V_H_LIMIT",
    "VARIANCE",     "RESIDUALS",        "DELTA_POS",      "NEGATIVE_VAR",
};

struct PositionTypeRow {
    const char* name;
    unsigned value;
};

// The numbers have gaps, so this table is searched by value or name and not indexed.
constexpr PositionTypeRow kPositionTypes[] = {
    {"NONE", 0},          {"FIXEDPOS", 1},        {"FIXEDHEIGHT", 2},   {"FIXEDVEL", 3},
    {"SINGLE", 16},       {"PSRDIFF", 17},        {"WAAS", 18},         {"L1_FLOAT", 32},
    {"IONOFREE_FLOAT", 33}, {"NARROW_FLOAT", 34}, {"L1_INT", 48},       {"WIDE_INT", 49},
    {"NARROW_INT", 50},
};

constexpr const char* kAveragingStatus[] = {"OFF", "INPROGRESS", "COMPLETE"};

// A byte written as one or two hex digits; false for anything else.
bool hexByte(const char* text, uint8_t& value)
{
    const size_t n = std::strlen(text);
    unsigned v = 0;
    for (size_t i = 0; i < n; ++i) {
        const int digit = os::HexValue(text[i]);
        if (digit < 0)
            return false;
        v = v * 16 + static_cast<unsigned>(digit);
    }
    // Written before the length is judged: "1ff" returns false but leaves 0xff in value. Text with
    // a character that is not a hex digit leaves value untouched, and empty text gives 0 and
    // false.
    value = static_cast<uint8_t>(v);
    return n >= 1 && n <= 2;
}

}  // namespace

void NPosErrStat::Set(nDataMsg& msg, int value, int field)
{
    if (value < 0 || value > 11) {
        InvalidField(msg, field, "position error status", "value of %d", value);
        return;
    }
    positionErrorStatus = value;
}

void NPosErrStat::SetFromText(nDataMsg& msg, const char* text, int field)
{
    for (int i = 0; i < 12; ++i)
        if (NString(text) == kErrorStatus[i]) {
            positionErrorStatus = i;
            return;
        }
    InvalidField(msg, field, "position error status", "value of %s", text);
}

void NPosTypeOem4::Set(nDataMsg& msg, unsigned value, int field)
{
    bool known = false;
    for (const PositionTypeRow& r : kPositionTypes)
        known = known || r.value == value;
    if (!known)
        InvalidField(msg, field, "position type", "value of %d", static_cast<int>(value));
    // Stored even after a report, so a caller still sees the number the log gave.
    positionType = value;
    set = 1;
}

void NPosTypeOem4::SetFromText(nDataMsg& msg, const char* text, int field)
{
    // Becomes 1 for an unknown keyword too, in which case positionType keeps its earlier value;
    // set alone does not prove that the keyword was recognised.
    set = 1;
    for (const PositionTypeRow& r : kPositionTypes)
        if (NString(text) == r.name) {
            positionType = r.value;
            return;
        }
    InvalidField(msg, field, "position type", "value of %s", text);
}

int NLogOem4POS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (!HasBody(body))
        return 1;
    RunGuarded(msg, [&] {
        if (raw[0] == 0xAA)
            DecodeBinary(msg, raw);
        else
            DecodeAscii(msg, raw, body);
        // The general solution status takes 0 to 7 unchanged, and the higher position errors are
        // folded into 2: COV_TRACE stays 4, RESIDUALS (9) becomes 2. This also runs after a short
        // body, with whatever status is then held.
        const int e = positionErrorStatus;
        nSolnSt::Set(msg, e <= 7 ? e : 2, 4);
    });
    return 1;
}

void NLogOem4POS::SetCoordinate(double lat, double lon, double height, double und, float sd[3])
{
    undulation = und;
    // The coordinate holds the ellipsoidal height, so the undulation is added to the logged
    // height: 1050.0 with an undulation of -16.3 is stored as 1033.7.
    position.SetPosition(lat, lon, height + und, GEOGD);
    position.SetStdDev(sd[0], sd[1], sd[2], GEOGD);
    SetFixedGeoid(und);
}

void NLogOem4POS::SetStationId(const std::string& quotedText)
{
    stationIdText = quotedText;
    // The number stands behind the opening quote.
    const char* p = quotedText.c_str();
    if (*p == '"')
        ++p;
    stationId = nLeadingLong(p);
}

void NLogOem4POS::DecodeBinary(nDataMsg& msg, const unsigned char* raw)
{
    const int end = nBinaryBodyEnd(raw);
    // The last argument tells the cursor whether the body is the gapped layout. An end of 100
    // gives 100 - 28 = 72 and no gap; an end of 104 gives 76, which is more than kBodyLength, and
    // the 4 bytes count.
    nBodyCursor c(raw, 28, end, end - 28 > kBodyLength);
    const uint32_t errorStatus = c.U32();
    const uint32_t type = c.U32();
    // With the gap the latitude starts at offset 40, a multiple of 8, and without it at 36.
    c.Gap(4);
    const double lat = c.F64(), lon = c.F64(), height = c.F64();
    const float und = c.F32();
    const uint32_t datum = c.U32();
    float sd[3];
    for (float& s : sd)
        s = c.F32();
    const std::string station = c.Text(4);
    const float diffAge = c.F32(), solAge = c.F32();
    const uint8_t sats = c.U8();
    uint8_t more[3];
    for (uint8_t& m : more)
        m = c.U8();
    uint8_t trailing[4];
    for (uint8_t& t : trailing)
        t = c.U8();
    // Tested before anything is stored, so a short binary log keeps the previous position, status
    // and counts together.
    if (c.Short()) {
        NotEnoughFields(msg);
        return;
    }
    datumId = static_cast<int>(datum);
    SetCoordinate(lat, lon, height, und, sd);
    NPosTypeOem4::Set(msg, type, 2);
    NPosErrStat::Set(msg, static_cast<int>(errorStatus), 4);
    // The value goes to this log's member and to the one inherited from nGPSLoc, so code that
    // knows only the base class reads the same age. The satellite count below is doubled for the
    // same reason.
    differentialAge = differentialLag = diffAge;
    solutionAge = solAge;
    satellites = satelliteCount = sats;
    for (int i = 0; i < 3; ++i)
        counts[i] = more[i];
    // The binary text has no quotes; adding them keeps stationIdText in the form its declaration
    // promises.
    SetStationId("\"" + station + "\"");
    std::memcpy(trailingFlags, trailing, sizeof trailingFlags);
}

void NLogOem4POS::DecodeAscii(nDataMsg& msg, const unsigned char* raw, int body)
{
    NOem4Fields f(raw, body);
    try {
        NPosErrStat::SetFromText(msg, f.Next(), 4);
        NPosTypeOem4::SetFromText(msg, f.Next(), 2);
        const double lat = f.Double(), lon = f.Double(), height = f.Double();
        const double und = f.Double();
        // The ASCII form names the datum, where the binary form carries its number.
        datumId = NCCoordSys::DatumIdFromName(f.Next());
        float sd[3];
        for (float& s : sd)
            s = static_cast<float>(f.Double());
        SetCoordinate(lat, lon, height, und, sd);
        SetStationId(f.Next());
        differentialAge = differentialLag = f.Double();
        solutionAge = f.Double();
        satellites = satelliteCount = f.Long();
        for (int& n : counts)
            n = f.Long();
        for (int i = 0; i < 4; ++i) {
            // Starts at 0 so that text that is not hex is stored as 0 after the report, not as the
            // flag of an earlier log.
            uint8_t value = 0;
            const char* text = f.Next();
            if (!hexByte(text, value))
                InvalidField(msg, 18 + i, "trailing flags", "value of %s", text);
            trailingFlags[i] = value;
        }
    } catch (const NXSearchString&) {
        NotEnoughFields(msg);
    }
}

int NLogAVEPOS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (!HasBody(body))
        return 1;
    RunGuarded(msg, [&] {
        double v[3];
        double sd[3];
        if (raw[0] == 0xAA) {
            const int end = nBinaryBodyEnd(raw);
            // The plain body is 48 bytes: three doubles, three floats and three 4-byte integers.
            // Here the gap comes before the first field, moving the latitude from offset 28 to 32.
            nBodyCursor c(raw, 28, end, end - 28 > kBodyLength);
            c.Gap(4);
            for (double& x : v)
                x = c.F64();
            for (double& s : sd)
                s = c.F32();
            const uint32_t status = c.U32();
            const uint32_t a = c.U32(), b = c.U32();
            if (c.Short()) {
                NotEnoughFields(msg);
                return;
            }
            // This log has no undulation field, so the height is stored as given, unlike in
            // SetCoordinate.
            position.SetPosition(v[0], v[1], v[2], GEOGD);
            position.SetStdDev(sd[0], sd[1], sd[2], GEOGD);
            // Compared while still unsigned, so a huge number cannot turn into a valid status;
            // anything above 2 becomes -1, the same mark an unknown keyword gets in the ASCII
            // branch.
            SetAveragingStatus(msg, status <= 2 ? static_cast<int>(status) : -1);
            furtherValues[0] = static_cast<int>(a);
            furtherValues[1] = static_cast<int>(b);
            return;
        }
        NOem4Fields f(raw, body);
        try {
            for (double& x : v)
                x = f.Double();
            for (double& s : sd)
                s = f.Double();
            position.SetPosition(v[0], v[1], v[2], GEOGD);
            position.SetStdDev(sd[0], sd[1], sd[2], GEOGD);
            const NString keyword(f.Next());
            int status = -1;
            for (int i = 0; i < 3; ++i)
                if (keyword == kAveragingStatus[i])
                    status = i;
            SetAveragingStatus(msg, status);
            furtherValues[0] = f.Long();
            furtherValues[1] = f.Long();
        } catch (const NXSearchString&) {
            NotEnoughFields(msg);
        }
    });
    return 1;
}

void NLogAVEPOS::SetAveragingStatus(nDataMsg& msg, int value)
{
    // A negative value is the mark for an unknown status: it is reported and the earlier status
    // kept.
    if (value < 0)
        InvalidField(msg, 8, "POSAVE", "Positioning Averaging Status");
    else
        averagingStatus = value;
}

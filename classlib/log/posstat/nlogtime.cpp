/*
 * Decodes the receiver's clock model and UTC time from a binary or text message. The header is
 * decoded first, and its result tells whether there is a body and where the text fields begin. The
 * binary path collects the values in locals and stores them only once the whole body has been
 * read, while the text path stores each field as it is read. A valid UTC status then leads to one
 * last step that builds the UTC time from the stored date and time fields.
 */
#include "classlib/log/posstat/nlogtime.h"

#include "classlib/bufstr/nstring.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/posstat/nbodycursor.h"

namespace {

// Indexed by the Status values 0 to 4, so the order must follow that enum.
constexpr const char* kClockModel[] = {"VALID", "CONVERGING", "ITERATING", "INVALID", "ERROR"};

}  // namespace

// A value outside 0 to 4 is reported and leaves both the held status and clockModelSet as they
// were.
void NOEM4ClkModel::SetClockModelStatus(nDataMsg& msg, int value, int field)
{
    if (value < kValid || value > kError) {
        InvalidField(msg, field, "clock model status", "value of %d", value);
        return;
    }
    clockModelStatus = value;
    clockModelSet = 1;
}

void NOEM4ClkModel::SetClockModelStatus(nDataMsg& msg, const char* keyword, int field)
{
    for (int i = kValid; i <= kError; ++i)
        if (NString(keyword) == kClockModel[i]) {
            clockModelStatus = i;
            clockModelSet = 1;
            return;
        }
    InvalidField(msg, field, "clock model status", "value of %s", keyword);
}

int NLogTIME::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    // Clearing after the header decode means that only messages about the body remain.
    msg.Clear();
    if (!HasBody(body)) {
        NotEnoughFields(msg);
        return 1;
    }
    RunGuarded(msg, [&] {
        if (raw[0] == 0xAA) {
            const int end = nBinaryBodyEnd(raw);
            // The plain body is 44 bytes: 4 + 24 + 4 + 4 + 4 + 4. Anything longer is read as the
            // gapped layout, in which the two Gap calls take up the 8 extra bytes.
            nBodyCursor c(raw, 28, end, end - 28 > kBodyLength);
            c.Gap(4);
            const int32_t clock = c.I32();
            c.Gap(4);
            const double offset = c.F64(), offsetSd = c.F64(), utc = c.F64();
            const int32_t year = c.I32();
            const uint8_t month = c.U8(), day = c.U8(), hour = c.U8(), minute = c.U8();
            const uint32_t ms = c.U32();
            const int32_t status = c.I32();
            // One check after the last read covers all of them, and nothing has been stored yet,
            // so a short message leaves the previous values whole.
            if (c.Short()) {
                NotEnoughFields(msg);
                return;
            }
            SetClockModelStatus(msg, clock, 2);
            clockOffset = offset;
            offsetStdDev = offsetSd;
            utcOffset = utc;
            utcYear = year;
            utcMonth = month;
            utcDay = day;
            utcHour = hour;
            utcMinute = minute;
            utcMilliseconds = static_cast<int32_t>(ms);
            utcStatus = status;
        } else {
            NOem4Fields f(raw, body);
            try {
                SetClockModelStatus(msg, f.Next(), 2);
                clockOffset = f.Double();
                offsetStdDev = f.Double();
                utcOffset = f.Double();
                utcYear = f.Long();
                utcMonth = static_cast<uint8_t>(f.Long());
                utcDay = static_cast<uint8_t>(f.Long());
                utcHour = static_cast<uint8_t>(f.Long());
                utcMinute = static_cast<uint8_t>(f.Long());
                utcMilliseconds = f.Long();
                const NString status(f.Next());
                // The keywords are mapped to numbers so that the test for 1 below serves both
                // forms.
                if (status == "VALID")
                    utcStatus = 1;
                else if (status == "INVALID")
                    utcStatus = 0;
                else
                    InvalidField(msg, 12, "UTC Status", "Invalid UTC Status");
            } catch (const NXSearchString&) {
                NotEnoughFields(msg);
            }
        }
        if (utcStatus == 1)
            SetUtcTime(msg);
    });
    return 1;
}

void NLogTIME::SetUtcTime(nDataMsg& msg)
{
    // A leap second (23:59:60) is a valid UTC time that a log time cannot
    // hold: the UTC time keeps the second before it, and nothing is wrong.
    if (utcHour == 23 && utcMinute == 59 && utcMilliseconds >= 60000 && utcMilliseconds < 61000)
        return;
    // Date and time are set on a copy, so a refusal of either leaves utcTime unchanged instead of
    // half new.
    nTime t = utcTime;
    try {
        t.SetDate(utcYear, utcMonth, utcDay);
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 6, "UTC date", "%s", e.Message().c_str());
        return;
    }
    try {
        // The milliseconds include the seconds of the minute: 59500 becomes 59.5.
        t.SetTimeOfDay(utcHour, utcMinute, utcMilliseconds * 0.001);
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 9, "UTC time", "%s", e.Message().c_str());
        return;
    }
    utcTime = t;
}

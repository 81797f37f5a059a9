/*
 * Holds the display format and local offset, and converts between GPSTEMPS instants and text with
 * them. Formatting adds the local offset and then goes through a Julian date, while parsing goes
 * the other way and subtracts the offset last. A change of settings is stored first and then
 * announced to the clients through Notify. The validator server comes from a factory that may be
 * set before or after the server is built.
 */
#include "indep/convert/dtserv.h"

#include <cstring>
#include <string>

#include "indep/convert/dblcnvt.h"
#include "indep/convert/leapsec.h"
#include "indep/convert/timecnvt.h"
#include "indep/except/pointer.h"
#include "indep/orlatec/singletn.h"
#include "indep/strutil/numtext.h"

namespace {

VDateTimeServer::ValidatorServerFactory& validatorFactory() {
    // A local static is built on first use, so the factory can be set during the start-up of other
    // static objects.
    static VDateTimeServer::ValidatorServerFactory factory;
    return factory;
}

// Texts this long come from no edit of the program.
constexpr std::size_t kMaxTimeText = 255;

}  // namespace

// Setting the factory does not touch servers that already exist; those need a call to
// MakeValidatorServer.
void VDateTimeServer::SetValidatorServerFactory(ValidatorServerFactory factory) {
    validatorFactory() = std::move(factory);
}

VDateTimeServer::VDateTimeServer() { MakeValidatorServer(); }

void VDateTimeServer::MakeValidatorServer() {
    // Repeated calls are harmless: an existing validator server is kept, and without a factory
    // nothing happens.
    if (validatorServer_ || !validatorFactory())
        return;
    validatorServer_ = validatorFactory()(this);
    // The new object is told the current format at once, as it has missed earlier notices.
    if (validatorServer_)
        validatorServer_->OnStateChange(format_);
}

// The validator server goes before the client list.
VDateTimeServer::~VDateTimeServer() { validatorServer_.reset(); }

VDateTimeServer& VDateTimeServer::Instance() {
    static const VSingletonServerT<VDateTimeServer> handle;
    return *handle.operator->();
}

int VDateTimeServer::GetLeapSeconds() const {
    // A fixed value wins; otherwise the count follows the clock and may differ between calls.
    if (std::optional<int> fixed = GetFixedLeapSeconds())
        return *fixed;
    GPSTEMPS now;
    now.SetCurrentTime();
    return iLeapSecondsAtGPS(now);
}

void VDateTimeServer::GetTimeSettings(int* format, int* offset, int* leapSeconds) const {
    *VXCheckPtr(format) = format_;
    *VXCheckPtr(offset) = GetLocalOffset();
    // leapSeconds may be null, unlike the other two pointers.
    if (leapSeconds)
        *leapSeconds = GetLeapSeconds();
}

int VDateTimeServer::SetTimeSettings(int format, int offset, int leapSeconds) {
    const int before = format_;
    // Leap seconds are fixed only when the value differs from the one in force. Passing back what
    // GetLeapSeconds returns therefore leaves the lookup by clock in place.
    const bool leapChanged = leapSeconds != GetLeapSeconds();
    if (format != format_ || offset != offset_ || leapChanged) {
        if (leapChanged)
            vSetFixedLeapSeconds(leapSeconds);
        offset_ = offset;
        format_ = format;
        // Notify comes after both members are stored, so that clients asking back see the new
        // settings. It passes the format even when only the offset or the leap seconds changed.
        Notify(format);
    }
    return before;
}

int VDateTimeServer::SetTimeFormatAndOffset(int format, int offset) {
    return SetTimeSettings(format, offset, GetLeapSeconds());
}

// Passes offset_ itself, not GetLocalOffset(), which is 0 outside local format and would wipe the
// stored offset.
int VDateTimeServer::SetTimeFormat(int format) { return SetTimeFormatAndOffset(format, offset_); }

GPSTEMPS VDateTimeServer::StartOfShownDay(const GPSTEMPS& time, int format, int localOffset) {
    if (format == kFormatGPS) {
        GPSTEMPS day = time;
        // GetDay needs a time of week that is not negative, so normalise first.
        day.Normalize();
        return day.GetDay();
    }
    const int offset = format == kFormatLocal ? localOffset : 0;
    GPSTEMPS shown = time;
    // The day is cut on the shifted clock and the shift then undone. With an offset of 360000
    // ticks (one hour), 23:30 UTC is 00:30 of the next local day, whose midnight is 23:00 UTC.
    shown += offset;
    JULIANDATE julian;
    vGPSToJulian(shown, &julian);
    julian.timeOfDay = 0;
    GPSTEMPS midnight;
    vJulianToGPS(julian, &midnight);
    midnight -= offset;
    midnight.Normalize();
    return midnight;
}

void VDateTimeServer::FormatTime(const GPSTEMPS& time, unsigned short flags, char* out, int outSize,
                                 const char* separator) const {
    VXCheckPtr(out);
    vAssert(outSize > 0);
    GPSTEMPS t = time;
    if (format_ == kFormatLocal && offset_ != 0)
        t += offset_;
    const bool gps = format_ == kFormatGPS;
    JULIANDATE julian;
    vGPSToJulian(t, &julian);

    std::string text;
    std::size_t start = 0;
    if (flags & kDateBits) {
        if (gps) {
            text = std::to_string(t.GetWeek());
        } else {
            char date[32];
            text = lpszJulianDateText(julian, date, sizeof date);
        }
        if ((flags & kTimeBits) && separator)
            text += separator;
        // Skips the first two characters of the finished text, the century of the year; a GPS week
        // has none.
        if ((flags & kTwoDigitYear) && !gps)
            start = 2;
    }
    if (flags & kTimeBits) {
        const int decimals = (flags & kPreciseTime) ? 2 : 0;
        if (gps) {
            text += strFormatFixed(t.GetTimeOfWeek() / 100.0, decimals);
        } else {
            char clock[32];
            std::string timeText = lpszJulianTimeText(julian, clock, sizeof clock, decimals);
            // With only kShortTime set, the text is cut from its last colon on: "12:34:56" becomes
            // "12:34".
            if (!(flags & (kTime | kPreciseTime)))
                timeText.erase(timeText.rfind(':'));
            text += timeText;
        }
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    boCopyBounded(out, static_cast<std::size_t>(outSize), start < text.size() ? text.substr(start) : std::string());
}

void VDateTimeServer::FormatTimeAs(const GPSTEMPS& time, unsigned short flags, int format, char* out, int outSize,
                                   const char* separator) {
    // FormatTime reads format_, so it is swapped for the length of the call. For kFormatLocal the
    // stored offset_ applies even while the server itself shows another format.
    const int saved = format_;
    format_ = format;
    FormatTime(time, flags, out, outSize, separator);
    format_ = saved;
}

bool VDateTimeServer::StringToTime(const char* text, unsigned short flags, GPSTEMPS* time) const {
    VXCheckPtr(time);
    if (!text || std::strlen(text) > kMaxTimeText)
        return false;
    const bool gps = format_ == kFormatGPS;
    GPSTEMPS date, clock;
    const char* rest = text;
    if (flags & kDate) {
        if (gps) {
            date = GPSTEMPS(static_cast<int16_t>(lStrToLong(text)), 0);
        } else {
            JULIANDATE julian;
            vDateTextToJulian(&julian, text);
            vJulianToGPS(julian, &date);
        }
        // A time part follows the date after a blank.
        if (flags & kTimeBits) {
            const char* blank = std::strchr(text, ' ');
            if (!blank || blank[1] == '\0')
                return false;
            rest = blank + 1;
        }
    }
    if (flags & kTimeBits) {
        if (gps) {
            double seconds;
            if (!boStringToDouble(rest, &seconds))
                return false;
            // The small addend keeps truncation from losing a tick: 0.29 * 100 is
            // 28.999999999999996 in binary, yet must give 29.
            clock = GPSTEMPS(0, static_cast<int32_t>(seconds * 100 + 0.0001));
        } else {
            unsigned long ticks = 0;
            iTimeTextToTicks(rest, &ticks);
            clock = GPSTEMPS(0, static_cast<int32_t>(ticks));
        }
    }
    GPSTEMPS result = date + clock;
    // A date alone is not shifted. A time alone can fall before week 0: 00:30 with an offset of
    // 360000 ticks gives -180000 ticks, held as week -1 and 60300000.
    if (flags != kDate && format_ == kFormatLocal && offset_ != 0)
        result -= offset_;
    *time = result;
    return true;
}

/*
 * Builds the date and time texts for a computation's span and copies them into buffers the caller
 * owns. The public methods check the buffer first, compose the text from Label, DateText and
 * TimesText, and pass it to Write, which checks that it fits. The time system comes from the
 * shared VDateTimeServer at each call, so a changed setting shows in the next text. Bad buffers
 * and unknown time formats throw.
 */
#include "win/apps/trelvun/epoch/hlptime.h"

#include <cstring>

#include "indep/convert/dtserv.h"
#include "indep/except/vxbase.h"
#include "indep/strutil/numtext.h"
#include "win/apps/trelvun/epoch/epochtexts.h"

namespace {
constexpr int kMinimumBuffer = 79;

void checkBuffer(const char* buffer, int size) {
    if (buffer == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    if (size < kMinimumBuffer) vThrowAssert(__FILE__, __LINE__);
}
}  // namespace

// Keeps a reference to the parameters, not a copy: they must outlive the helper, and later changes
// to begin or end show up in its texts.
VTimeHelper::VTimeHelper(const VSkyvaneParameters& parameters, HINSTANCE module)
    : parameters_(parameters), module_(module) {}

std::string VTimeHelper::Label(uint32_t id) const {
    char text[64];
    if (os::LoadString(module_ ? module_ : os::ProgramModule(), id, text, sizeof text) > 0) return text;
    // A missing entry still gives a visible text that carries its number, such as "(#R2324)
    // Internal Software Error."
    return "(#R" + std::to_string(id) + ") Internal Software Error.";
}

std::string VTimeHelper::DateText() const {
    const VDateTimeServer& server = VDateTimeServer::Instance();
    char date[11];
    server.FormatTime(parameters_.begin, VDateTimeServer::kDate, date, sizeof date, " ");
    int format = 0, offset = 0;
    server.GetTimeSettings(&format, &offset, nullptr);
    std::string suffix;
    switch (format) {
    case VDateTimeServer::kFormatGPS: suffix = Label(kTextGpsSuffix); break;
    case VDateTimeServer::kFormatUTC: suffix = Label(kTextUtcSuffix); break;
    case VDateTimeServer::kFormatLocal: {
        suffix = Label(kTextLocalSuffix);
        // The offset is in ticks, 360000 to the hour, so 1980000 gives " (Local +5.5h)". The plus
        // is added by hand, while a negative number brings its own sign. A text without the marker
        // is left as it is.
        const double hours = offset / 360000.0;
        const auto at = suffix.find("%+.1f");
        if (at != std::string::npos)
            suffix.replace(at, 5, (hours >= 0 ? "+" : "") + strFormatFixed(hours, 1));
        break;
    }
    default: vThrowAssert(__FILE__, __LINE__);
    }
    return date + suffix;
}

std::string VTimeHelper::TimesText() const {
    const VDateTimeServer& server = VDateTimeServer::Instance();
    char begin[20], end[32], beginDay[20], endDay[20];
    server.FormatTime(parameters_.begin, VDateTimeServer::kShortTime, begin, sizeof begin, " ");
    // An end on another day than the begin names its day: "00:00 to 00:00" alone reads as no span.
    server.FormatTime(parameters_.begin, VDateTimeServer::kDate, beginDay, sizeof beginDay, " ");
    server.FormatTime(parameters_.end, VDateTimeServer::kDate, endDay, sizeof endDay, " ");
    // The days are compared as formatted text, so it is the user's time system that decides
    // whether the span crosses midnight.
    const unsigned short endFlags = std::strcmp(beginDay, endDay) == 0
                                        ? VDateTimeServer::kShortTime
                                        : VDateTimeServer::kDate | VDateTimeServer::kShortTime;
    server.FormatTime(parameters_.end, endFlags, end, sizeof end, " ");
    return begin + Label(kTextTo) + end;
}

void VTimeHelper::Write(const std::string& text, char* buffer, int size) {
    // The terminator needs a place too: a buffer of 79 takes 78 characters. A longer text throws
    // before anything is written, so it is never cut.
    if (static_cast<int>(text.size()) >= size) vThrowAssert(__FILE__, __LINE__);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void VTimeHelper::FormatDateLine(char* buffer, int size) const {
    checkBuffer(buffer, size);
    Write(Label(kTextDateLabel) + DateText(), buffer, size);
}

void VTimeHelper::FormatDate(char* buffer, int size) const {
    checkBuffer(buffer, size);
    Write(DateText(), buffer, size);
}

void VTimeHelper::FormatTimeLine(char* buffer, int size) const {
    checkBuffer(buffer, size);
    Write(Label(kTextTimeLabel) + Label(kTextFrom) + TimesText(), buffer, size);
}

void VTimeHelper::FormatTimes(char* buffer, int size) const {
    checkBuffer(buffer, size);
    Write(TimesText(), buffer, size);
}

/*
 * Validates dates and times on two levels. While typing, a picture with auto-fill may complete the
 * caller's text; if it does not fit, a looser picture tried on a copy only allows or refuses the
 * keystroke. A finished text must match the validator's own picture completely, and only then are
 * its numbers read and checked, since the pictures fix where digits stand but not how large the
 * numbers are.
 */
#include "win/owlext/validatr/timeval.h"

#include <cstdio>

#include "classlib/base/numparse.h"
#include "indep/except/vxbase.h"
#include "platform/ui/filtval.h"
#include "platform/ui/window.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"

namespace {

void ShowWarning(owl::TWindow* owner, const std::string& text) {
    iMessageBox(owner ? owner->GetHandle() : nullptr, text.c_str(), owl::ValidatorCaption(owner).c_str(),
                os::MB_ICONWARNING | os::MB_OK, nullptr);
}

// The typing pictures, shared by every validator of a kind.
const owl::TPicture& Picture(const char* text) {
    // The pictures are held by pointer so that references returned earlier stay valid when the
    // vector grows.
    static std::vector<std::unique_ptr<owl::TPicture>> pictures;
    for (const auto& p : pictures)
        if (p->Text() == text)
            return *p;
    pictures.push_back(std::make_unique<owl::TPicture>(text));
    return *pictures.back();
}

// A merely incomplete match counts as accepted, so half-typed text passes. Filling may extend the
// text, which is why callers pass a copy and take it over only on success.
bool Accepts(const char* picture, std::string& text, bool autoFill) {
    return Picture(picture).Match(text, autoFill) != owl::prError;
}

// A separator typed right after the one auto-fill put there is taken as that
// one, so a user who types the separators gets no doubled ones.
bool AbsorbsTypedSeparator(const char* picture, std::string& text, char separator) {
    const std::size_t n = text.size();
    if (n < 2 || text[n - 1] != separator || text[n - 2] != separator)
        return false;
    // After "2003/" a typed slash gives "2003//"; it is cut back to "2003/", which must fit the
    // picture by itself before text is changed.
    std::string shorter = text.substr(0, n - 1);
    if (!Accepts(picture, shorter, true))
        return false;
    text = shorter;
    return true;
}

// Matches without filling, so a missing part is not supplied and the text counts as incomplete.
bool Complete(const owl::TPicture& picture, const std::string& text) {
    std::string copy = text;
    return picture.Match(copy, false) == owl::prComplete;
}

// Numbers separated by `sep`, as scanf's "%d<sep>%d..." reads them; returns how many.
int ScanInts(const std::string& text, char sep, long* values, int count) {
    // Reading stops at the first missing number or separator, and values past the returned count
    // must not be relied on. Whatever follows the last number goes unnoticed, so callers that need
    // the whole text checked match the picture first.
    const char* p = text.c_str();
    int n = 0;
    while (n < count && boScanInt(p, values[n])) {
        ++n;
        if (*p != sep)
            break;
        ++p;
    }
    return n;
}

// Brackets enclose optional parts. With optional seconds the second colon is inside them;
// otherwise the colon is required but its digits are not, so "12:30:" is complete. The pictures do
// not limit the number of decimals, which is left to DecimalsOk.
const char* TimePicture(int decimals, bool secondsOptional) {
    if (decimals != 0)
        return secondsOptional ? "#[#]:#[#][:[#[#][.[*0#]]]]" : "#[#]:#[#]:[#[#][.[*0#]]]";
    return secondsOptional ? "#[#]:#[#][:[#[#]]]" : "#[#]:#[#]:[#[#]]";
}

long MinutesOf(const std::string& hhmm) {
    // The zeros stand in for a part that is not there: "17" gives 1020 minutes, "08:30" gives 510.
    long v[2] = {0, 0};
    ScanInts(hhmm, ':', v, 2);
    return v[0] * 60 + v[1];
}

}  // namespace

bool boIsValidCalendarDate(int year, int month, int day) {
    // The month must be checked first because it indexes the table of days below.
    if (month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year (400 divides it), 1900 is not (100 does, 400 does not), 2004 is (4 does,
    // 100 does not).
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// --- date ---

TDateValidator::TDateValidator(bool autoFill) : owl::TPXPictureValidator("####/#[#]/#[#]", autoFill) {
    UnsetOption(voOnAppend);
}

bool TDateValidator::IsValidInput(std::string& input, bool suppressFill) {
    if (HasOption(voFill) && !suppressFill) {
        std::string filled = input;
        // This picture wants two digits for month and day. "2003/5/" does not fit it and goes on
        // to the looser picture, which allows single digits.
        if (Accepts("*4#/##/##", filled, true) || AbsorbsTypedSeparator("*4#/##/##", filled, '/')) {
            input = filled;
            return true;
        }
    }
    // Separators are optional here, so "20030517" can be typed without filling; IsValid refuses it
    // later. The copy leaves the input as typed.
    std::string copy = input;
    return Accepts("*4[#][/][#[#]][/][#[#]]", copy, false);
}

bool TDateValidator::IsValid(const std::string& input) {
    long v[3];
    // The order matters: the complete match leaves only digits and slashes to read, and v is used
    // only when all three numbers were found. The four-digit year keeps the casts within int.
    return Complete(Pic, input) && ScanInts(input, '/', v, 3) == 3 &&
           boIsValidCalendarDate(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
}

void TDateValidator::Error(owl::TWindow* owner) { ShowWarning(owner, sValidatorText(kTextDateInvalid)); }

// --- time ---

TTimeValidator::TTimeValidator(bool autoFill, int decimals, bool secondsOptional)
    : owl::TPXPictureValidator(TimePicture(decimals, secondsOptional), autoFill), decimals_(decimals) {
    UnsetOption(voOnAppend);
}

bool TTimeValidator::DecimalsOk(const std::string& text) const {
    const std::size_t point = text.find('.');
    if (decimals_ == 0)
        return point == std::string::npos;
    if (point == std::string::npos)
        return true;
    int digits = 0;
    for (std::size_t i = point + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    return digits <= decimals_;
}

bool TTimeValidator::IsValidInput(std::string& input, bool suppressFill) {
    if (HasOption(voFill) && !suppressFill) {
        const char* picture = decimals_ ? "#[#]:#[#]:#[#].[*0#]" : "#[#]:#[#]:#[#]";
        std::string filled = input;
        if (Accepts(picture, filled, true) || AbsorbsTypedSeparator(picture, filled, ':')) {
            // Too many decimals end the check here with the input unchanged: "12:30:15.255" is
            // refused when two are allowed.
            if (!DecimalsOk(filled))
                return false;
            input = filled;
            return true;
        }
    }
    std::string copy = input;
    return Accepts(decimals_ ? "[#[#]][:][#[#]][:][#[#]][.]*0#" : "[#[#]][:][#[#]][:][#[#]]", copy, false) &&
           DecimalsOk(copy);
}

bool TTimeValidator::IsValid(const std::string& input) {
    if (!Complete(Pic, input) || !DecimalsOk(input))
        return false;
    const char* p = input.c_str();
    long hours = 0, minutes = 0;
    double seconds = 0;
    // The colon is stepped over as part of its own test, so the minutes are read from the
    // character after it.
    if (!boScanInt(p, hours) || *p++ != ':' || !boScanInt(p, minutes))
        return false;
    // Seconds may be absent altogether; the preset 0 is then what the range test sees.
    if (*p == ':') {
        ++p;
        boScanDouble(p, seconds);
    }
    // The upper limit for seconds lies just under 60, so 59.99 passes and 60 does not.
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59.999999999;
}

void TTimeValidator::Error(owl::TWindow* owner) { ShowWarning(owner, sValidatorText(kTextTimeInvalid)); }

// --- short time ---

TShortTimeValidator::TShortTimeValidator(const char* lowest, const char* highest, bool autoFill)
    : owl::TPXPictureValidator("#[#]:#[#]", autoFill) {
    // The check must come before the strings are built, because constructing std::string from a
    // null pointer is undefined.
    vAssert(lowest && highest);
    lowest_ = std::string(lowest).substr(0, 14);
    highest_ = std::string(highest).substr(0, 14);
    UnsetOption(voOnAppend);
}

TShortTimeValidator::TShortTimeValidator(int lowHour, int lowMinute, int highHour, int highMinute, bool autoFill)
    : owl::TPXPictureValidator("#[#]:#[#]", autoFill) {
    char low[16], high[16];
    // The bounds are kept as text, as in the other constructor: 8 and 0 become "08:00", which
    // Error shows and IsValid turns back into 480 minutes.
    std::snprintf(low, sizeof low, "%02d:%02d", lowHour, lowMinute);
    std::snprintf(high, sizeof high, "%02d:%02d", highHour, highMinute);
    lowest_ = low;
    highest_ = high;
    UnsetOption(voOnAppend);
}

bool TShortTimeValidator::IsValidInput(std::string& input, bool suppressFill) {
    std::string filled = input;
    const bool fill = HasOption(voFill) && !suppressFill;
    // The validator's own picture serves for typing with and without filling, and an accepted
    // match is written back in both cases.
    if (Pic.Match(filled, fill) != owl::prError || (fill && AbsorbsTypedSeparator("#[#]:#[#]", filled, ':'))) {
        input = filled;
        return true;
    }
    std::string copy = input;
    return Accepts("[*2#][/][#[#]]", copy, false);
}

bool TShortTimeValidator::IsValid(const std::string& input) {
    long v[2];
    // Only upper limits are tested, since the picture admits no minus sign. The count is checked
    // before v is read.
    if (!Complete(Pic, input) || ScanInts(input, ':', v, 2) != 2 || v[0] > 23 || v[1] > 59)
        return false;
    const long t = v[0] * 60 + v[1];
    // For 08:00 to 17:30 the limits are 480 and 1050 minutes, both included; "17:31" is 1051 and
    // fails. If the lowest time is later than the highest, no time passes.
    return MinutesOf(lowest_) <= t && t <= MinutesOf(highest_);
}

void TShortTimeValidator::Error(owl::TWindow* owner) {
    // The bounds appear as stored: padded to two digits when given as numbers, as written when
    // given as text.
    ShowWarning(owner, sFillText(sValidatorText(kTextTimeBetween), {lowest_, highest_}));
}

/*
 * Checks numbers typed as text in two stages: a character set chosen from the number of decimals
 * and the lower bound, then a small state machine that tells a whole number, the beginning of one
 * and everything else apart. The typing check lets beginnings through. The final check wants a
 * whole number inside the closed range or, where no range was given, settles for a beginning. Both
 * constructors settle the decimals and bounds first, because the character set is built from them.
 */
#include "win/owlext/validatr/floatval.h"

#include <charconv>
#include <limits>

#include "indep/convert/dblcnvt.h"
#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "indep/strutil/numtext.h"
#include "platform/ui/window.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"

namespace {

enum State { Start, Sign, Integer, Point, Fraction, Exponent, ExponentSign, ExponentDigits, Rejected };

// Moves from one state to the next on a single character; Rejected is final. An exponent needs a
// digit right before it, so "5.e3" fails at the e, while ".5" passes through Point to Fraction.
State Step(State s, char c) {
    const bool sign = c == '+' || c == '-';
    const bool digit = c >= '0' && c <= '9';
    const bool point = c == '.';
    const bool e = c == 'e' || c == 'E';
    switch (s) {
    case Start: return sign ? Sign : digit ? Integer : point ? Point : Rejected;
    case Sign: return digit ? Integer : point ? Point : Rejected;
    case Integer: return digit ? Integer : point ? Point : e ? Exponent : Rejected;
    case Point: return digit ? Fraction : Rejected;
    case Fraction: return digit ? Fraction : e ? Exponent : Rejected;
    case Exponent: return sign ? ExponentSign : digit ? ExponentDigits : Rejected;
    case ExponentSign:
    case ExponentDigits: return digit ? ExponentDigits : Rejected;
    default: return Rejected;
    }
}

}  // namespace

TFloatValidator::TFloatValidator(double minimum, double maximum, int decimals)
    : owl::TFilterValidator(owl::TCharSet()), min_(minimum), max_(maximum), decimals_(decimals), rangeGiven_(true) {
    constexpr double largest = std::numeric_limits<double>::max();
    // The strict comparisons also turn away infinite bounds, and a NaN bound fails because
    // comparisons with it are false.
    vAssert(minimum <= maximum && minimum > -largest && maximum < largest && decimals >= -1);
    // This has to precede AdjustCharSet, or e and E would be missing from the set. A bound of
    // exactly 1e10 keeps the given decimals.
    if (maximum > 1e10 || minimum < -1e10)
        decimals_ = -1;
    AdjustCharSet(true);
}

TFloatValidator::TFloatValidator(int decimals)
    : owl::TFilterValidator(owl::TCharSet()), decimals_(decimals), rangeGiven_(false) {
    vAssert(decimals >= -1);
    AdjustCharSet(false);
}

void TFloatValidator::AdjustCharSet(bool minimumGiven) {
    ValidChars = owl::TCharSet("0-9");
    ValidChars |= "+-.";
    if (decimals_ == -1) {
        ValidChars |= "eE";
        return;
    }
    // A range of 0 to 59 loses the minus sign, -90 to 90 keeps it. Without a range min_ is only
    // its default 0, so the flag stops it from counting as a bound.
    if (minimumGiven && min_ >= 0)
        ValidChars -= "-";
    if (decimals_ == 0)
        ValidChars -= ".";
}

TFloatValidator::Scan TFloatValidator::ScanNumber(const std::string& text) {
    State s = Start;
    for (char c : text) {
        s = Step(s, c);
        if (s == Rejected)
            return Scan::Rejected;
    }
    // The other end states could still grow into a number: empty text, "-", "5." and "5e+" are
    // incomplete, not rejected.
    return s == Integer || s == Fraction || s == ExponentDigits ? Scan::Complete : Scan::Incomplete;
}

bool TFloatValidator::IsValidInput(std::string& input, bool) {
    if (!ValidChars.HasAll(input))
        return false;
    // Only typing is limited this way: with five decimals "-45.123456" is refused here for its six
    // digits, while IsValid does not count them.
    if (decimals_ >= 0) {
        const std::size_t point = input.find('.');
        if (point != std::string::npos) {
            int digits = 0;
            for (std::size_t i = point + 1; i < input.size() && input[i] >= '0' && input[i] <= '9'; ++i)
                ++digits;
            if (digits > decimals_)
                return false;
        }
    }
    return ScanNumber(input) != Scan::Rejected;
}

bool TFloatValidator::IsValid(const std::string& input) {
    if (!ValidChars.HasAll(input))
        return false;
    const Scan scan = ScanNumber(input);
    if (!rangeGiven_)
        return scan != Scan::Rejected;
    double value = 0;
    // The conversion runs only on a complete number, and value is compared only once the
    // conversion has succeeded. Both bounds belong to the range.
    return scan == Scan::Complete && boStringToDouble(input.c_str(), &value) && min_ <= value && value <= max_;
}

std::string TFloatValidator::BoundText(double bound) const {
    if (decimals_ >= 0)
        return strFormatFixed(bound, decimals_);
    // Ten significant digits need at most 17 characters (sign, ten digits, point, e-308), so the
    // buffer cannot run out. to_chars writes no terminator, hence the end taken from r.ptr.
    char text[32];
    auto r = std::to_chars(text, text + sizeof text - 1, bound, std::chars_format::general, 10);
    return std::string(text, r.ptr);
}

void TFloatValidator::Error(owl::TWindow* owner) {
    std::string text;
    if (rangeGiven_)
        text = sFillText(sValidatorText(kTextValueBetween), {BoundText(min_), BoundText(max_)});
    else
        text = "Input value is not a number";
    iMessageBox(owner ? owner->GetHandle() : nullptr, text.c_str(), owl::ValidatorCaption(owner).c_str(),
                os::MB_ICONWARNING | os::MB_OK, nullptr);
}

unsigned TFloatValidator::Transfer(std::string& text, void* buffer, owl::TTransferDirection direction) {
    if (!HasOption(voTransfer))
        return 0;
    auto* value = static_cast<double*>(VXCheckPtr(buffer));
    if (direction == owl::tdGetData) {
        boStringToDouble(text.c_str(), value);
    } else if (direction == owl::tdSetData) {
        text = BoundText(*value);
    }
    return sizeof(double);
}

/*
 * Formats wide text by walking the format string once, collecting flags, width, precision and size
 * into a FieldFormat for each conversion. The argument is turned into digits or a text view, and
 * Pad appends it with sign and fill to a growing string. Only when the walk is over does that
 * string become a BSTR and replace the caller's old one. The resource variants take their text
 * from the module's string table and then follow the same path or hand the text out unformatted.
 */
#include "nerabell/core/bstrformat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/os/hexdigits.h"

namespace nerabell {

namespace {

struct FieldFormat {
    bool left = false;
    bool plus = false;
    bool alternate = false;
    bool zeroPad = false;
    int width = 0;
    // Any negative value counts as absent, including one passed through '*'.
    int precision = -1;  // absent
    char size = 0;
};

// Appends `text` with its sign and padding.
void Pad(std::u16string& out, const FieldFormat& field, char16_t sign, std::u16string_view text)
{
    // The sign takes up width: -42 in a width of 6 gets three fill characters.
    int used = static_cast<int>(text.size()) + (sign ? 1 : 0);
    int pad = std::max(0, field.width - used);
    // Zero padding wins over the left flag. The sign goes before the zeros, so -42 in a width of 6
    // gives "-00042".
    if (field.zeroPad) {
        if (sign)
            out += sign;
        out.append(static_cast<size_t>(pad), u'0');
        out += text;
    } else if (field.left) {
        if (sign)
            out += sign;
        out += text;
        out.append(static_cast<size_t>(pad), u' ');
    } else {
        out.append(static_cast<size_t>(pad), u' ');
        if (sign)
            out += sign;
        out += text;
    }
}

// Collects digits from the lowest up, then reverses them. An absent or zero precision is raised to
// 1, so the value 0 still prints "0"; 7 with precision 3 gives "007".
std::u16string Digits(uint32_t value, unsigned base, bool upper, int precision)
{
    constexpr int kMaxDigits = 48;
    std::u16string reversed;
    int wanted = std::clamp(precision, 1, kMaxDigits);
    while ((value != 0 || static_cast<int>(reversed.size()) < wanted) &&
           static_cast<int>(reversed.size()) < kMaxDigits) {
        reversed += static_cast<char16_t>(os::HexDigit(value % base, upper ? os::HexCase::Upper : os::HexCase::Lower));
        value /= base;
    }
    return {reversed.rbegin(), reversed.rend()};
}

// Fixed-point digits of a magnitude, the way the library has always
// rounded: add half a unit of the last decimal, then take the digits off
// from the highest.
std::u16string FixedDigits(long double value, int precision, bool alternate)
{
    if (std::isnan(value))
        return u"nan";
    if (std::isinf(value))
        return u"inf";
    // Rounding comes before the integer digits are counted, because it can add one: 9.996 with two
    // decimals becomes 10.001 and prints "10.00".
    value += 0.5L * std::pow(10.0L, -precision);
    int integerDigits = 1;
    long double unit = 1;
    while (unit * 10 <= value) {
        unit *= 10;
        ++integerDigits;
    }
    std::u16string text;
    for (int k = 0; k < integerDigits + precision && static_cast<int>(text.size()) < kFormatLimit; ++k) {
        // The clamp keeps a floating-point remainder slightly out of range from yielding a
        // character that is not a digit.
        int digit = static_cast<int>(std::clamp(std::floor(value / unit), 0.0L, 9.0L));
        text += static_cast<char16_t>(u'0' + digit);
        value -= digit * unit;
        if (k == integerDigits - 1 && (precision > 0 || alternate))
            text += u'.';
        unit /= 10;
    }
    return text;
}

}  // namespace

int BstrFormatV(BSTR* out, LPCOLESTR format, va_list args)
{
    std::u16string text;
    const OLECHAR* p = format ? format : u"";
    // The limit is tested between fields only, so a long last field may overshoot it; the resize
    // after the loop makes the final cut.
    while (*p && static_cast<int>(text.size()) < kFormatLimit) {
        if (*p != u'%') {
            text += *p++;
            continue;
        }
        ++p;
        FieldFormat field;
        // A space is accepted among the flags but has no effect.
        for (;; ++p) {
            if (*p == u'-')
                field.left = true;
            else if (*p == u'+')
                field.plus = true;
            else if (*p == u'#')
                field.alternate = true;
            else if (*p != u' ')
                break;
        }
        if (*p == u'*') {
            int w = va_arg(args, int);
            ++p;
            if (w < 0) {
                field.zeroPad = true;
                // INT32_MIN has no positive counterpart in 32 bits, so it becomes the largest int
                // and is then cut to the limit.
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            field.width = w;
        } else {
            // The zero is not consumed here; the digit loop reads it again, where it adds nothing
            // to the width.
            if (*p == u'0')
                field.zeroPad = true;
            // Capping at each digit keeps a long run of digits from overflowing the int.
            for (; *p >= u'0' && *p <= u'9'; ++p)
                field.width = std::min(field.width * 10 + (*p - u'0'), kFormatLimit);
        }
        field.width = std::min(field.width, kFormatLimit);
        if (*p == u'.') {
            ++p;
            field.precision = 0;
            if (*p == u'*') {
                field.precision = va_arg(args, int);
                ++p;
            } else {
                for (; *p >= u'0' && *p <= u'9'; ++p)
                    field.precision = std::min(field.precision * 10 + (*p - u'0'), kFormatLimit);
            }
            field.precision = std::min(field.precision, kFormatLimit);
        }
        // Just one size letter is read. Of the three, 'h' and 'L' change how an argument is
        // handled, while 'l' is accepted without effect.
        if (*p == u'h' || *p == u'l' || *p == u'L')
            field.size = static_cast<char>(*p++);
        // A format that ends inside a conversion prints nothing for it and takes no value
        // argument.
        if (!*p)
            break;
        const OLECHAR conversion = *p++;
        // The plus flag is not limited to signed numbers: unsigned values, characters and strings
        // get the '+' too.
        char16_t sign = field.plus ? u'+' : 0;
        switch (conversion) {
        case u'd':
        case u'i': {
            int32_t v = va_arg(args, int32_t);
            // Short arguments arrive promoted to int, so the full int is read and then narrowed:
            // 70000 prints as 4464.
            if (field.size == 'h')
                v = static_cast<int16_t>(v);
            if (v < 0)
                sign = u'-';
            // Negating in unsigned arithmetic lets INT32_MIN give 2147483648 without signed
            // overflow.
            uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            Pad(text, field, sign, Digits(magnitude, 10, false, field.precision));
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            uint32_t v = va_arg(args, uint32_t);
            if (field.size == 'h')
                v &= 0xFFFF;
            unsigned base = conversion == u'u' ? 10 : conversion == u'o' ? 8 : 16;
            // The precision applies to the digits alone; the prefix is added afterwards and counts
            // toward the width. 0 with '#' and 'x' prints "0x0".
            std::u16string digits = Digits(v, base, conversion == u'X', field.precision);
            if (field.alternate && conversion == u'o')
                digits.insert(0, u"0");
            else if (field.alternate && conversion != u'u')
                digits.insert(0, conversion == u'X' ? u"0X" : u"0x");
            Pad(text, field, sign, digits);
            break;
        }
        case u'c': {
            auto c = static_cast<char16_t>(va_arg(args, uint32_t) & 0xFFFF);
            Pad(text, field, sign, std::u16string_view(&c, 1));
            break;
        }
        case u's': {
            std::u16string_view s = com::WideView(va_arg(args, const OLECHAR*));
            // Only a positive precision shortens the text; with 0 or none it prints whole.
            if (field.precision > 0 && static_cast<size_t>(field.precision) < s.size())
                s = s.substr(0, static_cast<size_t>(field.precision));
            Pad(text, field, sign, s);
            break;
        }
        case u'f': {
            long double v = field.size == 'L' ? va_arg(args, long double) : va_arg(args, double);
            // The sign bit is tested rather than v < 0, so negative zero keeps its minus. NaN
            // never gets one.
            if (std::signbit(v) && !std::isnan(v))
                sign = u'-';
            // An absent precision means no decimals here: 2.5 prints as "3".
            Pad(text, field, sign, FixedDigits(std::fabs(v), std::max(field.precision, 0), field.alternate));
            break;
        }
        case u'n':
            if (auto* count = va_arg(args, int32_t*))
                *count = static_cast<int32_t>(std::min<size_t>(text.size(), kFormatLimit));
            break;
        case u'%':
            Pad(text, field, sign, u"%");
            break;
        default:
            break;  // e E g G p and the unknown: nothing, no argument
        }
    }
    if (text.size() > static_cast<size_t>(kFormatLimit))
        text.resize(kFormatLimit);
    BSTR made = com::AllocBstr(text);
    if (out) {
        // The old string is freed only now, so an argument may point into *out itself, as when a
        // text is extended by formatting it into its own holder.
        SysFreeString(*out);
        *out = made;
    } else {
        SysFreeString(made);
    }
    // 0 is also the result for a text that is merely empty, so it does not prove a failed
    // allocation.
    return made ? static_cast<int>(text.size()) : 0;
}

int BstrFormat(BSTR* out, LPCOLESTR format, ...)
{
    va_list args;
    va_start(args, format);
    int n = BstrFormatV(out, format, args);
    va_end(args);
    return n;
}

namespace {

// A negative number or a failed load gives an empty text. The buffer's 512 bytes include the
// terminator and are counted in UTF-8, before widening.
std::u16string LoadText(HINSTANCE module, int32_t id)
{
    char buffer[512];
    if (id < 0 || os::LoadString(module, static_cast<uint32_t>(id), buffer, sizeof buffer) <= 0)
        return {};
    return com::Utf8ToWide(buffer);
}

}  // namespace

// The loaded text is itself the format, so its conversions must agree in order and type with the
// arguments passed by callers.
int BstrFormatResource(BSTR* out, HINSTANCE module, int32_t id, ...)
{
    std::u16string format = LoadText(module, id);
    va_list args;
    va_start(args, id);
    int n = BstrFormatV(out, format.c_str(), args);
    va_end(args);
    return n;
}

// Without a holder the caller owns the result. With one, the result is the holder's own string and
// must not be freed separately.
BSTR BstrLoadString(BSTR* holder, HINSTANCE module, int32_t id)
{
    BSTR made = com::AllocBstr(LoadText(module, id));
    if (!holder)
        return made;
    SysFreeString(*holder);
    *holder = made;
    return made;
}

}  // namespace nerabell

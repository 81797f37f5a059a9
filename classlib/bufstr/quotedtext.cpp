/*
 * Decodes quoted or escaped text from a NUL-terminated source into a buffer supplied by the
 * caller. UnquoteText handles optional enclosing quotes and, on request, C escapes, while
 * UnescapeHexText accepts just the \x form; both leave the two digits to hexEscape. The output
 * never outgrows the input, since an escape of two or four bytes yields one byte, so
 * strlen(source) + 1 bytes of target are enough. Bad input throws, and part of the target may have
 * been written by then.
 */
#include <cstring>

#include "classlib/bufstr/ncstring.h"
#include "platform/os/hexdigits.h"

namespace {

// Printable and not blank: letters, digits and punctuation.
bool isGraphic(char c) { return c > ' ' && c < 0x7F; }

// The byte of the two hexadecimal digits after "\x"; `hex` points at them.
char hexEscape(const char* hex, bool nullAllowed)
{
    // The first digit is tested before the second is read, so a text ending right after \x is not
    // read past its NUL.
    const int hi = os::HexValue(hex[0]);
    if (hi < 0)
        NC_THROW_MSG(NXSearchString, NXString::kBadEscape, "invalid special HEX character");
    const int lo = os::HexValue(hex[1]);
    if (lo < 0)
        NC_THROW_MSG(NXSearchString, NXString::kBadEscape, "invalid special HEX character");
    const int value = (hi << 4) | lo;
    if (value == 0 && !nullAllowed)
        NC_THROW_MSG(NXSearchString, NXString::kBadEscape,
                     "special HEX character cannot be NULL");
    return static_cast<char>(value);
}

}  // namespace

int UnquoteText(const char* source, char* target, bool quoted, bool escapes)
{
    if (source == nullptr || target == nullptr)
        NC_THROW(NXString, NXString::kNullText);
    size_t i = 0;
    size_t out = 0;
    bool inField = !quoted;
    while (source[i] != '\0') {
        const char c = source[i];
        if (!inField) {
            if (c == '"')
                inField = true;
            else if (isGraphic(c))
                NC_THROW_MSG(NXSearchString, NXString::kBadQuoting, "not a quote wrapped string");
            // Blanks, control characters and bytes above 127 are skipped while looking for the
            // opening quote.
            ++i;
            continue;
        }
        if (quoted && c == '"') {
            target[out] = '\0';
            return static_cast<int>(i + 1);
        }
        if (c == '\\' && escapes) {
            const char e = source[i + 1];
            switch (e) {
            case 'a': target[out++] = '\a'; break;
            case 'b': target[out++] = '\b'; break;
            case 'f': target[out++] = '\f'; break;
            case 'n': target[out++] = '\n'; break;
            case 'r': target[out++] = '\r'; break;
            case 't': target[out++] = '\t'; break;
            case 'v': target[out++] = '\v'; break;
            case '"': target[out++] = '"'; break;
            case '\\': target[out++] = '\\'; break;
            case 'x':
                target[out++] = hexEscape(source + i + 2, false);
                // Steps over the two digits; the common step after the switch covers the backslash
                // and the x.
                i += 2;
                break;
            default:
                // A backslash right before the NUL lands here too, so i cannot step over the
                // terminator.
                NC_THROW_MSG(NXSearchString, NXString::kBadEscape, "invalid special character");
            }
            i += 2;
            continue;
        }
        if (c == '\\' && source[i + 1] == '"') {  // escapes off: kept, does not close
            target[out++] = '\\';
            target[out++] = '"';
            i += 2;
            continue;
        }
        target[out++] = c;
        ++i;
    }
    target[out] = '\0';
    if (quoted)
        NC_THROW_MSG(NXString, NXString::kBadQuoting, "ending quote is missing");
    return static_cast<int>(i);
}

int UnescapeHexText(const char* source, char* target)
{
    if (source == nullptr || target == nullptr)
        NC_THROW(NXString, NXString::kNullText);
    size_t out = 0;
    for (size_t i = 0; source[i] != '\0';) {
        if (source[i] != '\\') {
            target[out++] = source[i++];
            continue;
        }
        if (source[i + 1] != 'x')
            NC_THROW_MSG(NXSearchString, NXString::kBadEscape, "invalid special character");
        // \x00 is accepted here, so the result may hold NULs and its length is the returned count:
        // a\x41\x00b gives 4.
        target[out++] = hexEscape(source + i + 2, true);
        i += 4;
    }
    target[out] = '\0';
    return static_cast<int>(out);
}

/*
 * Walks zero-terminated strings character by character, using neither a locale nor a stored
 * length, so a BSTR is read up to its first zero. Each exported function accepts null.
 */
#include "nerabell/core/widestring.h"

#include <cstring>

namespace nerabell {

namespace {

OLECHAR FoldAscii(OLECHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<OLECHAR>(c - u'A' + u'a') : c; }

}  // namespace

int WStrICmp(LPCOLESTR a, LPCOLESTR b)
{
    static constexpr OLECHAR kEmpty[] = u"";
    if (!a)
        a = kEmpty;
    if (!b)
        b = kEmpty;
    for (;; ++a, ++b) {
        OLECHAR ca = FoldAscii(*a);
        OLECHAR cb = FoldAscii(*b);
        if (ca != cb)
            return ca < cb ? 1 : -1;
        if (ca == 0)
            return 0;
    }
}

const OLECHAR* WStrChr(LPCOLESTR text, OLECHAR c)
{
    if (!text)
        return nullptr;
    for (;; ++text) {
        // Tested before the end of the string, so that a search for 0 finds the terminator.
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

const OLECHAR* WStrRChr(LPCOLESTR text, OLECHAR c)
{
    if (!text)
        return nullptr;
    const OLECHAR* found = nullptr;
    for (; *text; ++text)
        if (*text == c)
            found = text;
    // The loop has left `text` at the terminator, which is the answer for 0.
    return c == 0 ? text : found;
}

void TrimTrailingBlanks(char* text)
{
    if (!text)
        return;
    // The n > 0 test ends the walk in a string of blanks only.
    for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n)
        text[n - 1] = 0;
}

}  // namespace nerabell

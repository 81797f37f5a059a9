/*
 * Trims, pads, copies, shortens and compares C strings. The trimming and padding functions change
 * the caller's buffer and return it. Pointers are passed through VXCheckPtr, except that
 * lpszShortenPath takes a null path as empty and boIsValidString answers false for null.
 */
#include "indep/strutil/strutil.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "indep/except/pointer.h"
#include "indep/strutil/pathparts.h"
#include "platform/os/textcase.h"

namespace {

bool isBlank(char c) { return c == ' '; }
bool isWhite(char c) { return c == ' ' || c == '\t'; }

template <class Pred>
char* trimRight(char* s, Pred pred) {
    std::size_t n = std::strlen(VXCheckPtr(s));
    // Stops at one character, so a string of blanks only is left with a single one.
    while (n > 1 && pred(s[n - 1]))
        --n;
    s[n] = '\0';
    return s;
}

template <class Pred>
char* trimLeft(char* s, Pred pred) {
    std::size_t skip = 0;
    while (s[skip] != '\0' && pred(VXCheckPtr(s)[skip]))
        ++skip;
    // memmove because the two ranges can overlap; the + 1 brings the terminator along.
    std::memmove(s, s + skip, std::strlen(s + skip) + 1);
    return s;
}

}  // namespace

char* lpszStrCopyN(char* dst, const char* src, int size) {
    VXCheckPtr(dst);
    VXCheckPtr(src);
    vAssert(size > 0);
    std::size_t n = std::strlen(src);
    // size counts the terminator: with size 4, abcdef becomes abc.
    std::size_t limit = static_cast<std::size_t>(size) - 1;
    std::memcpy(dst, src, n < limit ? n : limit);
    dst[n < limit ? n : limit] = '\0';
    return dst;
}

char* lpszTrimRightBlanks(char* s) { return trimRight(s, isBlank); }
char* lpszTrimLeftBlanks(char* s) { return trimLeft(VXCheckPtr(s), isBlank); }
char* lpszTrimRightWhite(char* s) { return trimRight(s, isWhite); }
char* lpszTrimLeftWhite(char* s) { return trimLeft(VXCheckPtr(s), isWhite); }

char* lpszPadRight(char* s, unsigned width, unsigned bufferSize) {
    std::size_t n = std::strlen(VXCheckPtr(s));
    if (n < width) {
        // The terminator goes to s[width], so width itself must lie inside the buffer.
        vAssert(width < bufferSize);
        std::memset(s + n, ' ', width - n);
        s[width] = '\0';
    }
    return s;
}

char* lpszShortenPath(const char* path, int maxLen, char* out, int outSize) {
    // Either size may be 0 and is then derived from the other, with one byte for the terminator:
    // maxLen 24 gives outSize 25. Both 0 fail the assertion.
    if (outSize == 0)
        outSize = maxLen + 1;
    if (maxLen == 0 || maxLen >= outSize)
        maxLen = outSize - 1;
    vAssert(maxLen > 0 && maxLen < outSize && outSize > 0);
    VXCheckPtr(out);
    const std::size_t room = static_cast<std::size_t>(maxLen);
    auto put = [&](const std::string& text) {
        std::size_t n = text.size() < static_cast<std::size_t>(outSize) - 1 ? text.size() : outSize - 1;
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return out;
    };
    if (!path)
        return put("");
    std::string whole(path);
    if (whole.size() <= room)
        return put(whole);

    VPathParts parts = vSplitPath(whole);
    const std::string file = parts.name + parts.extension;
    if (file.size() > room)
        return put(parts.name);
    std::size_t left = room - file.size();
    if (left < parts.drive.size())
        return put(file);
    std::string result = parts.drive;
    left -= parts.drive.size();
    // The four characters are a separator and three dots. For C:/data/projects/site.dat and maxLen
    // 24, the file takes 8, the drive 2 and this mark 4; the 10 left hold /projects/, giving
    // C:/.../projects/site.dat.
    if (left >= 4) {
        const char separator = whole.find('\\') != std::string::npos ? '\\' : '/';
        result += separator;
        result += "...";
        left -= 4;
        // The end of the folder that fits, from a separator on.
        std::string tail = parts.directory.substr(parts.directory.size() - std::min(left, parts.directory.size()));
        // tail may start inside a folder name; beginning at its first separator leaves no half
        // name.
        std::size_t cut = tail.find_first_of("\\/");
        if (cut != std::string::npos)
            result += tail.substr(cut);
    }
    result += file;
    vAssert(result.size() <= room);
    return put(result);
}

bool boIsValidString(const char* s) {
    if (!s)
        return false;
    // Only the first character is judged: an empty string passes, and so does one starting with a
    // character from 32 to 126.
    unsigned char first = static_cast<unsigned char>(s[0]);
    return first == 0 || (first >= 32 && first != 127 && first <= 127);
}

int iStrCmp(const char* a, const char* b) { return std::strcmp(VXCheckPtr(a), VXCheckPtr(b)); }

int iStrCmpI(const char* a, const char* b) {
    VXCheckPtr(a);
    VXCheckPtr(b);
    for (;; ++a, ++b) {
        char x = os::FoldCase(*a), y = os::FoldCase(*b);
        // Compared as unsigned, so bytes above 127 sort after ASCII; a string that ends first is
        // the smaller.
        if (x != y || x == '\0')
            return (static_cast<unsigned char>(x) > static_cast<unsigned char>(y)) - (static_cast<unsigned char>(x) < static_cast<unsigned char>(y));
    }
}

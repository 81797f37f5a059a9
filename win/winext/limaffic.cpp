/*
 * Fits text by trial: a candidate is built and measured, and made one character shorter until it
 * is narrow enough or reaches a floor. Paths go through lpszShortenPath and stop at 13 characters,
 * while plain text is cut at its end and gets three dots. vCountFittingChars supplies the starting
 * length and the pixel limit for the two functions that take their limits from the window. The
 * floors win over the pixel limit, so a very narrow window can still get a form that is too wide.
 */
#include "win/winext/limaffic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "indep/except/vxbase.h"
#include "indep/strutil/strutil.h"

namespace {

constexpr int kPathBuffer = 261;
constexpr int kLeastPathChars = 13;
constexpr int kFormattedPathChars = 78;

std::string Shortened(const char* path, int n) {
    char buf[kPathBuffer];
    // The cap of 260 leaves room for the NUL in the 261-byte buffer, however large n is.
    lpszShortenPath(path, std::min(n, kPathBuffer - 1), buf, kPathBuffer);
    return buf;
}

int Width(const VTextMeasure& window, const std::string& s) {
    return window.TextWidth(s.c_str(), static_cast<int>(s.size()));
}

void CheckOut(const char* out, int outSize) {
    if (!out) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    // Copy casts the size to size_t, where a negative number would become a huge limit.
    vAssert(outSize > 0);
}

void Copy(const std::string& s, char* out, int outSize) {
    std::snprintf(out, static_cast<size_t>(outSize), "%s", s.c_str());
}

}  // namespace

int vTextWidth(const VTextMeasure& window, const char* text, int count) {
    if (!text || count <= 0) return 0;
    return std::max(0, window.TextWidth(text, count));
}

void vGetFitLimits(const VTextMeasure& window, int* maxChars, int* maxPixels) {
    if (!maxChars || !maxPixels) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    // A client width of 400 gives 360 pixels and, at 8 pixels a character, 45 characters. A width
    // of 5 gives w = 4, which is raised to 10 pixels and 12 characters.
    int w = window.ClientWidth() * 9 / 10;
    *maxPixels = std::max(w, 10);
    int average = window.HasDeviceContext() ? window.AverageCharWidth() : 8;
    *maxChars = std::clamp(w / std::max(average, 1), 12, 259);
}

bool vCountFittingChars(const VTextMeasure& window, const char* text, int* count, int* maxPixels) {
    if (!text || !count || !maxPixels) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    if (!window.HasDeviceContext()) return false;
    *maxPixels = window.ClientWidth() + vTextWidth(window, "X", 1);
    *count = static_cast<int>(std::strlen(text));
    while (*count - 1 > 1 && vTextWidth(window, text, *count) > *maxPixels) --*count;
    return true;
}

bool vAddFittedPath(const VTextMeasure& window, VListBoxTarget& listBox, const char* path, int n,
                    int maxPixels) {
    vAssert(n >= 0 && maxPixels >= 0);
    if (!path) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    if (!window.HasDeviceContext()) return false;
    std::string form;
    int k = n;
    for (; k > kLeastPathChars; --k) {
        form = Shortened(path, k);
        if (Width(window, form) <= maxPixels) break;
    }
    // Reached without a fit, or with n at 13 or less from the start. With n = 16 the loop tries
    // 16, 15 and 14, and 13 is then taken unmeasured.
    if (k <= kLeastPathChars) form = Shortened(path, k);
    return listBox.AddString(form.c_str());
}

bool vFormatFittedPath(const VTextMeasure& window, char* out, int outSize, const char* prefix,
                       const char* suffix, const char* path, int n, int maxPixels) {
    CheckOut(out, outSize);
    if (!prefix || !suffix || !path) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    if (!window.HasDeviceContext()) return false;
    int room = kFormattedPathChars - static_cast<int>(std::strlen(prefix) + std::strlen(suffix));
    // A prefix of 10 and a suffix of 5 leave 63 characters for the path, so n = 100 starts at 63.
    // Affixes that use up the 78 still leave 1.
    int k = std::max(std::min(n, room), 1);
    std::string form = prefix + Shortened(path, k) + suffix;
    while (k > kLeastPathChars && Width(window, form) > maxPixels) {
        --k;
        form = prefix + Shortened(path, k) + suffix;
    }
    Copy(form, out, outSize);
    return k > kLeastPathChars;
}

bool vFormatFittedPathInWindow(const VTextMeasure& window, char* out, int outSize, const char* prefix,
                               const char* suffix, const char* path) {
    int n = 0, maxPixels = 0;
    if (!path) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    if (!vCountFittingChars(window, path, &n, &maxPixels)) return false;
    // The result is dropped on purpose of the return value here: true means that out was written,
    // not that the path kept more than 13 characters.
    vFormatFittedPath(window, out, outSize, prefix, suffix, path, n, maxPixels);
    return true;
}

bool vTruncateWithEllipsis(const VTextMeasure& window, char* out, int outSize, const char* text) {
    CheckOut(out, outSize);
    int n = 0, maxPixels = 0;
    if (!vCountFittingChars(window, text, &n, &maxPixels)) return false;
    int length = static_cast<int>(std::strlen(text));
    std::string form;
    if (n > 1 && n < length) {
        // With n = 10 the first try is 9 characters and the dots; the dots add width, so more
        // characters may have to go, down to 2.
        int k = n - 1;
        form = std::string(text, static_cast<size_t>(k)) + "...";
        while (k > 2 && Width(window, form) > maxPixels) {
            --k;
            form = std::string(text, static_cast<size_t>(k)) + "...";
        }
    } else {
        form.assign(text, static_cast<size_t>(n));
    }
    Copy(form, out, outSize);
    return n > 1;
}

#pragma once
// Shortening a path or a text until it fits a window's width in pixels, as
// measured with the window's font. The window is seen through VTextMeasure,
// so the fitting works (and is tested) without a display.

class VTextMeasure {
public:
    virtual ~VTextMeasure() = default;
    // False when the window's device context cannot be had: the functions
    // below then give false or 0 and write nothing.
    virtual bool HasDeviceContext() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int AverageCharWidth() const = 0;
    // Width in pixels of the first count characters; 0 when measuring fails.
    virtual int TextWidth(const char* text, int count) const = 0;
};

// A list box that takes one more line.
class VListBoxTarget {
public:
    virtual ~VListBoxTarget() = default;
    virtual bool AddString(const char* text) = 0;
};

int vTextWidth(const VTextMeasure& window, const char* text, int count);

// maxPixels: 9/10 of the client width, at least 10; maxChars: that width in
// average characters (8 pixels each without a device context), 12 to 259.
void vGetFitLimits(const VTextMeasure& window, int* maxChars, int* maxPixels);

// maxPixels: the client width plus one "X"; count: the most leading
// characters of text not wider than that (at least 2, unless text is shorter).
bool vCountFittingChars(const VTextMeasure& window, const char* text, int* count, int* maxPixels);

// Adds the path, shortened to n characters or fewer until it fits maxPixels
// (13 characters at the least), to the list box; the list box's answer.
// Negative n or maxPixels is an assertion failure.
bool vAddFittedPath(const VTextMeasure& window, VListBoxTarget& listBox, const char* path, int n,
                    int maxPixels);

// out (outSize bytes) = prefix + the path shortened to n characters + suffix,
// n going down from min(n, 78 - the lengths of prefix and suffix) while
// wider than maxPixels and above 12. True when the form taken kept more than
// 13 characters of the path.
bool vFormatFittedPath(const VTextMeasure& window, char* out, int outSize, const char* prefix,
                       const char* suffix, const char* path, int n, int maxPixels);
// The same with n and maxPixels from vCountFittingChars on the path.
bool vFormatFittedPathInWindow(const VTextMeasure& window, char* out, int outSize, const char* prefix,
                               const char* suffix, const char* path);

// out = text when it fits the window, else its first characters + "...",
// as many as fit. True when more than one character fits.
bool vTruncateWithEllipsis(const VTextMeasure& window, char* out, int outSize, const char* text);

#include "win/winext/limaffic.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"

namespace {

// A window with a fixed-width font of 8 pixels.
struct FixedFont : VTextMeasure {
    explicit FixedFont(int width, bool dc = true) : width_(width), dc_(dc) {}
    bool HasDeviceContext() const override { return dc_; }
    int ClientWidth() const override { return width_; }
    int AverageCharWidth() const override { return 8; }
    int TextWidth(const char* text, int count) const override {
        return 8 * std::min(count, static_cast<int>(std::strlen(text)));
    }
    int width_;
    bool dc_;
};

struct Lines : VListBoxTarget {
    bool AddString(const char* text) override {
        lines.push_back(text);
        return true;
    }
    std::vector<std::string> lines;
};

const char* kPath = "/home/user/projects/orbelle/site/file.txt";  // 41 characters

TEST(TextFitting, Limits) {
    struct Case {
        int width;
        bool dc;
        // Width 1000 gives nine tenths, 900 pixels, and 900 / 8 = 112 characters. At width 50 the
        // division would give 5, but 12 is the least expected; at width 5 the pixels stop at 10.
        // Without a device context the pixels still follow the width, while the characters are
        // 259.
        int chars, pixels;
    } cases[] = {{1000, true, 112, 900}, {50, true, 12, 45}, {5, true, 12, 10}, {4000, false, 259, 3600}};
    for (const auto& c : cases) {
        int chars = 0, pixels = 0;
        vGetFitLimits(FixedFont(c.width, c.dc), &chars, &pixels);
        EXPECT_EQ(chars, c.chars) << c.width;
        EXPECT_EQ(pixels, c.pixels) << c.width;
    }
}

TEST(TextFitting, PathsShortenUntilTheyFit) {
    FixedFont window(400);
    // The whole path takes 41 * 8 = 328 pixels and just fits. For 200, the 18 characters kept take
    // 144, where one more folder would need 208. At 50 even the shortest form is too wide, yet it
    // is added.
    struct Case {
        int maxPixels;
        const char* expected;
    } cases[] = {{328, kPath}, {200, "/.../site/file.txt"}, {50, "/.../file.txt"}};
    for (const auto& c : cases) {
        Lines list;
        EXPECT_TRUE(vAddFittedPath(window, list, kPath, 41, c.maxPixels));
        EXPECT_EQ(list.lines, std::vector<std::string>{c.expected}) << c.maxPixels;
    }
    Lines list;
    EXPECT_THROW(vAddFittedPath(window, list, kPath, -1, 10), VXAssert);
    EXPECT_FALSE(vAddFittedPath(FixedFont(400, false), list, kPath, 41, 200));
    EXPECT_TRUE(list.lines.empty());
}

TEST(TextFitting, FormattedPaths) {
    FixedFont window(200);
    char out[100];
    // Prefix and suffix count towards the limit: 10 + 18 + 4 characters take 256 of 300 pixels,
    // and the next longer path would need 320.
    EXPECT_TRUE(vFormatFittedPath(window, out, sizeof out, "Receiving ", " ...", kPath, 41, 300));
    EXPECT_STREQ(out, "Receiving /.../site/file.txt ...");
    EXPECT_FALSE(vFormatFittedPath(window, out, sizeof out, "", "", kPath, 41, 10));
    EXPECT_STREQ(out, "/.../file.txt");  // nothing fits: the shortest form, as a list shows it
    EXPECT_TRUE(vFormatFittedPathInWindow(window, out, sizeof out, "", "", kPath));
    EXPECT_STREQ(out, "/.../orbelle/site/file.txt");
    char small[8];
    // 1000 pixels leave the path whole, so the buffer alone cuts it, to seven characters and a
    // NUL.
    vFormatFittedPath(window, small, sizeof small, "", "", kPath, 41, 1000);
    EXPECT_STREQ(small, "/home/u");  // cut to the caller's buffer
    // A marker text shows that a refusal for want of a device context leaves the buffer alone.
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(vFormatFittedPathInWindow(FixedFont(200, false), out, sizeof out, "", "", kPath));
    EXPECT_STREQ(out, "unchanged");
}

TEST(TextFitting, Ellipsis) {
    FixedFont window(100);  // 108 pixels with the extra "X": 13 characters
    struct Case {
        const char* text;
        const char* expected;
        bool result;
    } cases[] = {{"short text", "short text", true},
                 {"01234567890123456789", "0123456789...", true},
                 {"", "", false}};
    // Empty text answers false but must still write its NUL, since the buffer starts
    // uninitialised.
    for (const auto& c : cases) {
        char out[64];
        EXPECT_EQ(vTruncateWithEllipsis(window, out, sizeof out, c.text), c.result) << c.text;
        EXPECT_STREQ(out, c.expected);
    }
}

}  // namespace

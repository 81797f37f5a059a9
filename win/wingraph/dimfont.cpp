/*
 * Finds the largest font height at which a text, or a number of characters, fits a box on the
 * screen or a printer. FitText searches by measuring the text itself, while FitBox estimates from
 * the character count; both finish in Accept, which applies the point limits and writes the
 * result. Accept replaces a height already set only when the trial is smaller, so fitting several
 * texts with one font leaves a height that suits them all. Measures come through a device
 * interface, and those of the screen are remembered for the process.
 */
#include "win/wingraph/dimfont.h"

#include <climits>
#include <map>
#include <string>
#include <tuple>

#include "indep/except/vxbase.h"
#include "win/wingraph/dcserver.h"
#include "win/wingraph/muldiv.h"

// Neither faceName nor escapement is used here, which is why the memo's keys can omit them. A
// field added to this call must be added to FontKey and TextKey too.
owl::TFont VGraphFontManager::MakeFont() const {
    return owl::TFont("DejaVu Sans", height == kFontHeightPending ? 12 : height, weight ? weight : FW_NORMAL, italic);
}

namespace {

class VDCMeasureDevice : public VMeasureDevice {
public:
    explicit VDCMeasureDevice(VDCHandle dc) : dc_(dc) {}
    // Puts the DC's own font back, so no measuring font stays selected after the device is gone.
    ~VDCMeasureDevice() override { dc_->RestoreFont(); }
    bool GetMetrics(const VGraphFontManager& font, owl::TEXTMETRIC& tm) override {
        if (!Select(font))
            return false;
        return dc_->GetTextMetrics(tm) && tm.tmHeight > 0;
    }
    bool GetExtent(const VGraphFontManager& font, const std::string& text, owl::TSize& extent) override {
        if (!Select(font))
            return false;
        extent = dc_->GetTextExtent(text);
        return extent.cy > 0;
    }
    int GetLogPixelsY() override { return dc_->GetDeviceCaps(owl::LOGPIXELSY); }

private:
    bool Select(const VGraphFontManager& font) {
        // A pending height is a marker and not a size, so it counts as not measurable.
        if (font.height <= 0 || font.height == kFontHeightPending)
            return false;
        dc_->RestoreFont();
        dc_->SelectObject(font.MakeFont());  // measured along the text, whatever its angle
        return true;
    }
    VDCHandle dc_;
};

// The screen's measures, kept for the process: the screen and its fonts stay
// the same while it runs, and every layout asks again for the same fonts and
// texts, at each size and after each reading of the data.
class VScreenMeasureMemo : public VMeasureDevice {
public:
    bool GetMetrics(const VGraphFontManager& font, owl::TEXTMETRIC& tm) override {
        auto [at, added] = Metrics().try_emplace({font.height, font.weight, font.italic});
        // A failed measure is kept as well, with `ok` false, and is not tried again.
        if (added) at->second.ok = Device().GetMetrics(font, at->second.tm);
        tm = at->second.tm;
        return at->second.ok;
    }
    bool GetExtent(const VGraphFontManager& font, const std::string& text, owl::TSize& extent) override {
        auto [at, added] = Extents().try_emplace({font.height, font.weight, font.italic, text});
        if (added) at->second.ok = Device().GetExtent(font, text, at->second.extent);
        extent = at->second.extent;
        return at->second.ok;
    }
    int GetLogPixelsY() override {
        static const int dpi = Device().GetLogPixelsY();
        return dpi;
    }

private:
    struct Measured {
        bool ok = false;
        owl::TEXTMETRIC tm{};
    };
    struct Extent {
        bool ok = false;
        owl::TSize extent;
    };
    // Only MakeFont's fields: height, weight, slant.
    using FontKey = std::tuple<int, int, bool>;
    using TextKey = std::tuple<int, int, bool, std::string>;
    static std::map<FontKey, Measured>& Metrics() {
        static std::map<FontKey, Measured> kept;
        return kept;
    }
    static std::map<TextKey, Extent>& Extents() {
        static std::map<TextKey, Extent> kept;
        // Texts come and go with the data (site names, time spans): a bound on what is kept.
        if (kept.size() > 20000) kept.clear();
        return kept;
    }
    // The screen's DC, opened at the first measure not kept.
    VMeasureDevice& Device() {
        // A layout whose measures are all remembered opens no DC.
        if (!device_) device_ = std::make_unique<VDCMeasureDevice>(VDCScreenServer().GetDC());
        return *device_;
    }
    std::unique_ptr<VMeasureDevice> device_;
};

// Held in a function so that it is constructed on first use, whatever the order of static
// initialisation.
std::function<std::unique_ptr<VMeasureDevice>(int)>& Factory() {
    static std::function<std::unique_ptr<VMeasureDevice>(int)> factory;
    return factory;
}

}  // namespace

std::unique_ptr<VMeasureDevice> vOpenMeasureDevice(int screen) {
    // An installed factory replaces both the screen and the printer device; setting an empty one
    // brings them back. Without it, values other than 1 mean the printer.
    if (Factory())
        return Factory()(screen);
    if (screen == 1)
        return std::make_unique<VScreenMeasureMemo>();
    VDCPrintServer server;
    return std::make_unique<VDCMeasureDevice>(server.GetDC());
}

void vSetMeasureDeviceFactory(std::function<std::unique_ptr<VMeasureDevice>(int screen)> factory) {
    Factory() = std::move(factory);
}

// Angles are in tenths of a degree. Only the four right-angled directions are accepted, because
// the callers merely swap the box's sides.
bool bIsHorizontalEscapement(int escapement) {
    switch (escapement) {
    case 0:
    case 1800: return true;
    case 900:
    case 2700: return false;
    default: vThrowAssert(__FILE__, __LINE__);
    }
}

VGraphFontSizer::VGraphFontSizer(int width, int height, int charCount, int screen)
    : charCount(charCount), box{width, height}, screen(screen) {}

VGraphFontSizer::VGraphFontSizer(owl::TSize box, int charCount, int screen)
    : charCount(charCount), box(box), screen(screen) {}

bool VGraphFontSizer::FitText(int escapement, const std::string& text, VGraphFontManager& font, int maxPoints,
                              int minPoints) {
    vAssert(minPoints > 0);
    bool horizontal = bIsHorizontalEscapement(escapement);
    if (box.cx <= 0 || box.cy <= 0)
        return false;
    if (text.empty())
        return FitBox(escapement, font, maxPoints, minPoints);
    // Works on a copy, so the caller's font is unchanged unless Accept takes the result.
    VGraphFontManager trial = font;
    trial.escapement = escapement;
    // Extents are measured along the text, so for vertical text the box's height limits the
    // length.
    int widthLimit = horizontal ? box.cx : box.cy;
    int heightLimit = horizontal ? box.cy : box.cx;
    std::unique_ptr<VMeasureDevice> device = vOpenMeasureDevice(screen);
    // Binary search that tries the full height first, so a text that fits at once needs one
    // measure. With a limit of 20 and 13 the largest that fits, it tries 20, 10, 15, 12, 13, 14
    // and ends with 13.
    int best = 0, low = 1, high = heightLimit, tried = high;
    while (low <= high) {
        trial.height = tried;
        owl::TSize extent;
        // A height that cannot be measured counts as too large, so the search
        // always narrows and ends with the best height found.
        if (!device->GetExtent(trial, text, extent) || extent.cx > widthLimit || extent.cy > heightLimit)
            high = tried - 1;
        else {
            best = tried;
            low = tried + 1;
        }
        tried = (low + high) / 2;
    }
    if (best == 0)
        return false;
    trial.height = best;
    return Accept(*device, trial, font, maxPoints, minPoints);
}

bool VGraphFontSizer::FitBox(int escapement, VGraphFontManager& font, int maxPoints, int minPoints) {
    vAssert(minPoints > 0);
    bool horizontal = bIsHorizontalEscapement(escapement);
    VGraphFontManager trial;
    trial.escapement = escapement;
    trial.weight = font.weight;
    trial.faceName = font.faceName;
    // Starts from the box's full side across the text; FitByCharCount shrinks it when the
    // characters are too wide.
    trial.height = horizontal ? box.cy : box.cx;
    return FitByCharCount(trial, font, maxPoints, minPoints);
}

bool VGraphFontSizer::FitByCharCount(VGraphFontManager& trial, VGraphFontManager& font, int maxPoints,
                                     int minPoints) {
    if (trial.height <= 0 || box.cx <= 0 || box.cy <= 0)
        return false;
    bool horizontal = bIsHorizontalEscapement(trial.escapement);
    // A count of 0 means no limit on width.
    int perChar = charCount == 0 ? INT_MAX : (horizontal ? box.cx : box.cy) / charCount;
    std::unique_ptr<VMeasureDevice> device = vOpenMeasureDevice(screen);
    owl::TEXTMETRIC tm;
    if (!device->GetMetrics(trial, tm))
        return false;
    // Takes a character as midway between average and widest. With widths 6 and 14 the mean is 10;
    // if 8 pixels are available per character, a height of 20 shrinks to 16.
    int mean = (tm.tmAveCharWidth + tm.tmMaxCharWidth) / 2;
    if (perChar < mean)
        trial.height = iMulDiv(tm.tmHeight, perChar, mean);
    // Reached when there are more characters than pixels, since perChar is then 0.
    if (trial.height <= 0)
        return false;
    return Accept(*device, trial, font, maxPoints, minPoints);
}

bool VGraphFontSizer::Accept(VMeasureDevice& device, const VGraphFontManager& trial, VGraphFontManager& font,
                             int maxPoints, int minPoints) {
    owl::TEXTMETRIC tm;
    if (!device.GetMetrics(trial, tm))
        return false;
    // Points are 1/72 inch at the device's own resolution, so a printer's
    // fonts get the same caps in points as the screen's.
    int dpi = device.GetLogPixelsY();
    // Internal leading is left out: a height of 19 with 3 of leading at 96 dpi is 16 * 72 / 96 =
    // 12 points.
    int points = iMulDiv(tm.tmHeight - tm.tmInternalLeading, 72, dpi);
    // A positive size at or below the minimum counts as one point above it: 5 points with a
    // minimum of 6 pass as 7. Only sizes of zero or less are refused below.
    if (points > 0 && points <= minPoints)
        points = minPoints + 1;
    if (points <= minPoints)
        return false;
    // A height of 0 means not set yet. The result is true even when the font keeps its smaller
    // height, since the text fits that too.
    if (font.height == 0 || trial.height < font.height)
        font.height = points < maxPoints ? trial.height : iMulDiv(maxPoints, dpi, 72);
    return true;
}

bool VGraphFontSizer::EstimateTextWidth(const VGraphFontManager& font, int& width) {
    std::unique_ptr<VMeasureDevice> device = vOpenMeasureDevice(screen);
    owl::TEXTMETRIC tm;
    if (!device->GetMetrics(font, tm))
        return false;
    // Twice the mean character width for each character: widths 6 and 14 with 5 characters give 10
    // * 5 * 2 = 100.
    width = (tm.tmAveCharWidth + tm.tmMaxCharWidth) / 2 * charCount * 2;
    return true;
}

#pragma once
// Fits a font to a box: the greatest height at which a text (or a number of
// average characters) fits, measured on the screen or on the printer, capped
// and floored in points. A shared description only ever takes a smaller height.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/dc.h"
#include "win/wingraph/fontmgr.h"

// What the sizer needs of a device: metrics and extents of a described font.
class VMeasureDevice {
public:
    virtual ~VMeasureDevice() = default;
    virtual bool GetMetrics(const VGraphFontManager& font, owl::TEXTMETRIC& tm) = 0;
    virtual bool GetExtent(const VGraphFontManager& font, const std::string& text, owl::TSize& extent) = 0;
    virtual int GetLogPixelsY() = 0;
};

// screen 1: the screen; any other value: the shared printer context.
std::unique_ptr<VMeasureDevice> vOpenMeasureDevice(int screen);
// Replaces the devices the sizer measures on (tests); an empty function restores them.
void vSetMeasureDeviceFactory(std::function<std::unique_ptr<VMeasureDevice>(int screen)> factory);

class VGraphFontSizer {
public:
    VGraphFontSizer(int width, int height, int charCount, int screen);
    VGraphFontSizer(owl::TSize box, int charCount, int screen);

    bool FitText(int escapement, const std::string& text, VGraphFontManager& font, int maxPoints, int minPoints);
    bool FitBox(int escapement, VGraphFontManager& font, int maxPoints, int minPoints);
    // Width of charCount mean characters, doubled.
    bool EstimateTextWidth(const VGraphFontManager& font, int& width);

private:
    bool FitByCharCount(VGraphFontManager& trial, VGraphFontManager& font, int maxPoints, int minPoints);
    bool Accept(VMeasureDevice& device, const VGraphFontManager& trial, VGraphFontManager& font, int maxPoints,
                int minPoints);

    int charCount;
    owl::TSize box;
    int screen;
};

// True for 0 and 180 degrees, false for 90 and 270; any other angle is an assertion.
bool bIsHorizontalEscapement(int escapement);

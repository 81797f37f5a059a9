/*
 * Loads, checks and saves the plan-view options and holds the arithmetic of the symbol grid, with
 * no window involved. Load replaces stored values that are out of range by defaults, while text
 * typed by the user is refused with a message from sSymbolSizeError. Save does not check ranges
 * itself, so the text should pass that check first.
 */
#include "win/apps/trelvun/options/planopt.h"

#include <charconv>
#include <cstring>

#include "win/owlext/config/cfgmng.h"
#include "win/owlext/validatr/valtexts.h"

namespace {

constexpr int kSizeMin = 1, kSizeMax = 9999, kSizeDefault = 10;

// "0" off, "1" on, anything else (or nothing) on.
bool ReadShown(VConfigManagerAbstract& config, const char* key) {
    char text[36];
    config.GetString(key, text, sizeof text);
    return std::strcmp(text, "0") != 0;
}

int ReadSymbol(VConfigManagerAbstract& config, const char* key, int fallback) {
    int value = fallback;
    config.GetInt(key, &value, fallback);
    // A stored number that is not on the grid gives the fallback: 9 for SITESYM becomes the
    // triangle, 3.
    return value >= 0 && value < kSymbolCount ? value : fallback;
}

}  // namespace

VPlanViewOptions VPlanViewOptions::Load(VConfigManagerAbstract& config) {
    VPlanViewOptions o;
    config.SetSection("PlanView");
    o.showSites = ReadShown(config, "SHOWSITE");
    o.showGlobalSites = ReadShown(config, "SHOWGBLSITE");
    int size = kSizeDefault;
    config.GetInt("SYMSIZE", &size, kSizeDefault);
    // A stored height of 0 or 10000 becomes "10".
    o.symbolSize = std::to_string(size >= kSizeMin && size <= kSizeMax ? size : kSizeDefault);
    o.siteSymbol = ReadSymbol(config, "SITESYM", kSymbolTriangle);
    o.globalSiteSymbol = ReadSymbol(config, "GLOBALSITESYM", kSymbolDiagonalCross);
    return o;
}

bool VPlanViewOptions::Save(VConfigManagerAbstract& config) const {
    config.SetSection("PlanView");
    int size = kSizeDefault;
    // from_chars leaves size alone when the text has no usable number, so an empty text is saved
    // as 10.
    std::from_chars(symbolSize.data(), symbolSize.data() + symbolSize.size(), size);
    // Keys written before a failure keep their new values; nothing is rolled back.
    return config.WriteInt("SHOWSITE", showSites ? 1 : 0) && config.WriteInt("SHOWGBLSITE", showGlobalSites ? 1 : 0) &&
           config.WriteInt("SYMSIZE", size) && config.WriteInt("SITESYM", siteSymbol) &&
           config.WriteInt("GLOBALSITESYM", globalSiteSymbol) && config.WriteInt("SYMUNITS", 0);
}

std::string sSymbolSizeError(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up, so "10px" fails, and from_chars accepts neither a leading
    // blank nor a plus sign.
    if (ec == std::errc() && at == end && value >= kSizeMin && value <= kSizeMax)
        return {};
    return sFillText(sValidatorText(kTextValueBetween), {std::to_string(kSizeMin), std::to_string(kSizeMax)});
}

int iMoveOnSymbolGrid(int index, VGridMove move) {
    switch (move) {
    // Adding kSymbolCount first keeps the left operand of % from going negative: Left from 0 gives
    // 8 % 9 = 8. Left and Right run on through the rows, so Left from 3 gives 2, while Up from 1
    // gives 7 % 9 = 7 in the same column.
    case VGridMove::Left: return (index + kSymbolCount - 1) % kSymbolCount;
    case VGridMove::Right: return (index + 1) % kSymbolCount;
    case VGridMove::Up: return (index + kSymbolCount - 3) % kSymbolCount;
    case VGridMove::Down: return (index + 3) % kSymbolCount;
    }
    return index;
}

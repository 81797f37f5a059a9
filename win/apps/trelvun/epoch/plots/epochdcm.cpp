/*
 * Chooses pens and brushes for the plots by the number of colours, and hands out one shared
 * manager per kind of plot. The count used is the smaller of the device's and the configured one,
 * so a plot can be shown with fewer colours than the device has, but not with more. SetColorCount
 * stores the configured count and tells whether the drawing style changes with it. As the managers
 * are shared, a new count affects every plot that uses the same one.
 */
#include "win/apps/trelvun/epoch/plots/epochdcm.h"

#include <algorithm>

#include "indep/except/vxbase.h"

namespace {

constexpr owl::TColor kDopColors[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};
constexpr int kDopPenStyles[] = {owl::PS_SOLID, owl::PS_DASH, owl::PS_DOT, owl::PS_DASHDOT, owl::PS_DASHDOTDOT};
constexpr owl::TColor kCountColors[] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
constexpr int kCountHatches[] = {owl::HS_CROSS, owl::HS_BDIAGONAL, owl::HS_FDIAGONAL};

bool colourSide(int count) { return count >= 16; }

// These limits must match those in VGraphDCManagerSkyPlot::Select, or SetColorCount would miss a
// change of style.
int skyClass(int count) { return count >= 256 ? 2 : count >= 16 ? 1 : 0; }

template <class T, class... Args>
VGraphDCManagerPtr shared(Args... args) {
    // One static exists per class and argument types, and the arguments count only at the first
    // call. A second function using the same class and types would get this same manager, whatever
    // values it passed.
    static VGraphDCManagerPtr manager(new T(args...));
    return manager;
}

}  // namespace

bool VGraphDCManagerTwoStyles::SetColorCount(int count) {
    // Compared before the new count is stored. Going from 256 to 16 gives false, as both are drawn
    // in colour; 16 to 2 gives true.
    const bool changes = colourSide(count) != colourSide(configured_);
    configured_ = count;
    return changes;
}

int VGraphDCManagerTwoStyles::GetColorCount(owl::TDC& dc) {
    return std::min(VGraphDCManager::GetColorCount(dc), configured_);
}

owl::TColor VGraphDCManagerDOP::Select(owl::TDC& dc, uint8_t curve) {
    // Both tables have five entries, so a curve above 4 would read past their ends.
    if (curve > 4) vThrowAssert(__FILE__, __LINE__);
    const bool colour = GetColorCount(dc) >= 16;
    const owl::TColor c = colour ? kDopColors[curve] : owl::TColor::Black;
    // In colour the lines are solid and the colour tells the curves apart; in black the dash
    // pattern has to do it.
    const owl::TPen pen(c, 1, colour ? owl::PS_SOLID : kDopPenStyles[curve]);
    SelectObject(dc, &pen);
    return c;
}

owl::TColor VGraphDCManagerTotal::Select(owl::TDC& dc, uint8_t count) {
    // One class indexes both tables: 3 satellites give red or a cross hatch, 4 blue or a backward
    // diagonal, 5 or more green or a forward diagonal.
    const int cls = count < 4 ? 0 : count == 4 ? 1 : 2;
    owl::TColor c = owl::TColor::Black;
    if (GetColorCount(dc) >= 16) {
        c = kCountColors[cls];
        const owl::TBrush brush(c);
        SelectObject(dc, &brush);
    } else {
        SelectHatchedBrush(dc, c, kCountHatches[cls]);
    }
    const owl::TPen pen(c, 1, owl::PS_SOLID);
    SelectObject(dc, &pen);
    return c;
}

VGraphDCManagerSkyPlot::VGraphDCManagerSkyPlot(owl::TColor background, owl::TColor foreground, int bkMode,
                                               bool useBrush)
    : VGraphDCManagerSatellites(background, foreground, bkMode, true, useBrush, false) {}

owl::TColor VGraphDCManagerSkyPlot::Select(owl::TDC& dc, uint8_t slot) {
    // Three styles here, not two: a count of 16 to 255 gets its own one between mono and full
    // colour.
    const int count = GetColorCount(dc);
    if (count < 16) return SelectSatelliteMono(dc, slot);
    if (count < 256) return SelectSatelliteStyled(dc, slot);
    return SelectSatelliteColor(dc, slot);
}

bool VGraphDCManagerSkyPlot::SetColorCount(int count) {
    const bool changes = skyClass(count) != skyClass(configured_);
    configured_ = count;
    return changes;
}

int VGraphDCManagerSkyPlot::GetColorCount(owl::TDC& dc) {
    // With 256 configured, a two-colour printer still gives 2 and so the mono style.
    return std::min(VGraphDCManagerSatellites::GetColorCount(dc), configured_);
}

// Selects as the sky plot does, but passes true for useBrush, where vSkyPlotManager passes false.
VGraphDCManagerVisibility::VGraphDCManagerVisibility(owl::TColor background, owl::TColor foreground, int bkMode)
    : VGraphDCManagerSkyPlot(background, foreground, bkMode, true) {}

VGraphDCManagerPtr vDopManager() {
    return shared<VGraphDCManagerDOP>(owl::TColor::White, owl::TColor::Black, static_cast<int>(owl::TRANSPARENT));
}
VGraphDCManagerPtr vTotalManager() {
    return shared<VGraphDCManagerTotal>(owl::TColor::White, owl::TColor::Black, static_cast<int>(owl::TRANSPARENT));
}
VGraphDCManagerPtr vSkyPlotManager() {
    return shared<VGraphDCManagerSkyPlot>(owl::TColor::White, owl::TColor::Black, static_cast<int>(owl::TRANSPARENT),
                                          false);
}
VGraphDCManagerPtr vVisibilityManager() {
    return shared<VGraphDCManagerVisibility>(owl::TColor::White, owl::TColor::Black,
                                             static_cast<int>(owl::TRANSPARENT));
}
VGraphDCManagerPtr vPlainManager() {
    return shared<VGraphDCManager>(owl::TColor::White, owl::TColor::Black, static_cast<int>(owl::TRANSPARENT));
}

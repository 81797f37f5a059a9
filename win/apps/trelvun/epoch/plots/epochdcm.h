#pragma once
// The pens and brushes of the epoch plots: the five DOP curves, the bars of
// the satellite count by how the count compares with four, and one colour
// per satellite in the sky and visibility plots. Each follows the smaller of
// the device's colour count and the user's setting.

#include "win/wingraph/decorat.h"

// A manager that draws in colour from 16 colours up and in black with
// styles below; until it is given a count it draws in black.
class VGraphDCManagerTwoStyles : public VGraphDCManager {
public:
    using VGraphDCManager::VGraphDCManager;
    // True when the count moves across 16.
    bool SetColorCount(int count) override;
    int GetColorCount(owl::TDC& dc) override;

private:
    int configured_ = -1;
};

class VGraphDCManagerDOP : public VGraphDCManagerTwoStyles {
public:
    using VGraphDCManagerTwoStyles::VGraphDCManagerTwoStyles;
    // Curve 0 GDOP, 1 PDOP, 2 HDOP, 3 VDOP, 4 TDOP.
    owl::TColor Select(owl::TDC& dc, uint8_t curve) override;
};

class VGraphDCManagerTotal : public VGraphDCManagerTwoStyles {
public:
    using VGraphDCManagerTwoStyles::VGraphDCManagerTwoStyles;
    // Series: the satellite count of the bar.
    owl::TColor Select(owl::TDC& dc, uint8_t count) override;
};

class VGraphDCManagerSkyPlot : public VGraphDCManagerSatellites {
public:
    VGraphDCManagerSkyPlot(owl::TColor background, owl::TColor foreground, int bkMode, bool useBrush = false);
    owl::TColor Select(owl::TDC& dc, uint8_t slot) override;
    // True when the count moves between full colour (256 and more), styled
    // colours (16 to 255) and black and white: the classes Select draws by.
    bool SetColorCount(int count) override;
    int GetColorCount(owl::TDC& dc) override;

private:
    int configured_ = 2147483647;
};

class VGraphDCManagerVisibility : public VGraphDCManagerSkyPlot {
public:
    VGraphDCManagerVisibility(owl::TColor background, owl::TColor foreground, int bkMode);
};

// The one manager of each kind that all plots share.
VGraphDCManagerPtr vDopManager();
VGraphDCManagerPtr vTotalManager();
VGraphDCManagerPtr vSkyPlotManager();
VGraphDCManagerPtr vVisibilityManager();
// The plain manager of captions, scales and legends.
VGraphDCManagerPtr vPlainManager();

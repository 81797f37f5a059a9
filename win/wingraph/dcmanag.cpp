#include "win/wingraph/dcmanag.h"

#include <climits>
#include <cmath>

#include "indep/except/vxbase.h"

using owl::TColor;

namespace {

constexpr TColor kSatelliteColors[40] = {
    {64, 128, 144},  {128, 180, 255}, {178, 178, 178}, {180, 255, 128}, {162, 128, 128}, {245, 30, 200},
    {255, 0, 0},     {64, 128, 198},  {0, 128, 0},     {200, 100, 255}, {0, 255, 255},   {255, 128, 126},
    {194, 194, 162}, {198, 64, 128},  {255, 255, 0},   {128, 54, 128},  {72, 255, 128},  {128, 72, 255},
    {162, 194, 194}, {64, 194, 144},  {0, 0, 164},     {200, 200, 0},   {0, 0, 255},     {255, 194, 180},
    {198, 64, 194},  {64, 194, 198},  {255, 128, 236}, {255, 194, 72},  {255, 128, 72},  {72, 255, 194},
    {194, 180, 255}, {254, 64, 128},  {0, 128, 255},   {64, 64, 64},    {128, 128, 54},  {36, 64, 128},
    {180, 255, 194}, {192, 255, 255}, {255, 255, 128}, {255, 200, 128},
};

constexpr TColor kStyledColors[14] = {
    {255, 0, 0}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 255, 0},     {0, 128, 128}, {128, 0, 0},
    {0, 128, 0}, {0, 0, 255},   {128, 0, 128}, {0, 0, 128},   {192, 192, 192}, {128, 128, 0}, {128, 128, 128},
};

constexpr int kPenStyles[5] = {owl::PS_SOLID, owl::PS_DASH, owl::PS_DOT, owl::PS_DASHDOT, owl::PS_DASHDOTDOT};
constexpr int kHatchStyles[5] = {owl::HS_BDIAGONAL, owl::HS_CROSS, owl::HS_DIAGCROSS, owl::HS_FDIAGONAL,
                                 owl::HS_VERTICAL};
constexpr int kRcPalette = 0x100;

}  // namespace

VGraphDCManager::VGraphDCManager(TColor background, TColor foreground, int bkMode)
    : backgroundColor(background), foregroundColor(foreground), bkMode(bkMode) {}

TColor VGraphDCManager::Select(owl::TDC& dc, uint8_t) {
    vAssert(!selectedPen && !selectedBrush);
    owl::TPen pen(foregroundColor, 1, owl::PS_SOLID);
    SelectObject(dc, &pen);
    owl::TBrush brush(foregroundColor);
    SelectObject(dc, &brush);
    return foregroundColor;
}

void VGraphDCManager::Deselect(owl::TDC& dc) {
    if (selectedPen) {
        dc.RestorePen();
        selectedPen.reset();
    }
    if (selectedBrush) {
        dc.RestoreBrush();
        selectedBrush.reset();
    }
}

bool VGraphDCManager::SetColorCount(int) { return false; }

const VGraphPalette* VGraphDCManager::GetPalette(owl::TDC&) { return nullptr; }

int VGraphDCManager::GetColorCount(owl::TDC& dc) {
    auto count = static_cast<unsigned>(vDeviceColorCount(dc));
    return static_cast<int>(std::min(count, static_cast<unsigned>(INT_MAX)));
}

void VGraphDCManager::SelectObject(owl::TDC& dc, const owl::TPen* pen) {
    if (!pen)
        return;
    vAssert(!selectedPen);
    dc.SelectObject(*pen);
    selectedPen = *pen;
}

void VGraphDCManager::SelectObject(owl::TDC& dc, const owl::TBrush* brush) {
    if (!brush)
        return;
    vAssert(!selectedBrush);
    dc.SelectObject(*brush);
    selectedBrush = VGraphBrush{brush->Color, -1};
}

void VGraphDCManager::SelectHatchedBrush(owl::TDC& dc, TColor colour, int hatch) {
    vAssert(!selectedBrush);
    owl::SelectHatchBrush(dc, colour, hatch);
    selectedBrush = VGraphBrush{colour, hatch};
}

int vDeviceColorCount(const owl::TDC& dc) {
    int bits = dc.GetDeviceCaps(owl::BITSPIXEL);
    int planes = dc.GetDeviceCaps(owl::PLANES);
    int count = 0;
    if (bits == 32)
        count = -1;
    else if (bits > 0 && planes > 0)
        count = static_cast<int>(std::pow(2.0, static_cast<double>(bits) * planes));
    if (count == 0 && (dc.GetDeviceCaps(owl::RASTERCAPS) & kRcPalette) && dc.GetDeviceCaps(owl::NUMCOLORS) > 0)
        count = dc.GetDeviceCaps(owl::NUMCOLORS);
    return count == 0 ? 2 : count;
}

// --- satellites ---

VGraphDCManagerSatellites::VGraphDCManagerSatellites(TColor background, TColor foreground, int bkMode, bool usePen,
                                                     bool useBrush, bool inverseSet)
    : VGraphDCManager(background, foreground, bkMode), usePen(usePen), useBrush(useBrush), inverseSet(inverseSet) {}

TColor VGraphDCManagerSatellites::SatelliteColor(int entry) {
    vAssert(entry >= 1 && entry <= 61);
    if (entry == 61)
        return TColor::Black;
    return kSatelliteColors[entry <= 40 ? entry - 1 : entry - 41];  // 41 to 60 repeat 1 to 20
}

TColor VGraphDCManagerSatellites::StyledColor(int entry) { return kStyledColors[entry - 1]; }
int VGraphDCManagerSatellites::PenStyle(int entry) { return kPenStyles[entry - 1]; }
int VGraphDCManagerSatellites::HatchStyle(int entry) { return kHatchStyles[entry - 1]; }

void VGraphDCManagerSatellites::Deselect(owl::TDC& dc) {
    if (rop2Changed) {
        owl::SetROP2(dc, savedRop2);
        rop2Changed = false;
    }
    VGraphDCManager::Deselect(dc);
}

bool VGraphDCManagerSatellites::IsPaletteDevice(owl::TDC& dc) {
    return (dc.GetDeviceCaps(owl::RASTERCAPS) & kRcPalette) != 0;
}

const VGraphPalette* VGraphDCManagerSatellites::GetPalette(owl::TDC& dc) {
    if (!IsPaletteDevice(dc))
        return nullptr;
    if (!palette)
        CreatePalette();
    return &*palette;
}

void VGraphDCManagerSatellites::CreatePalette() {
    VGraphPalette p;
    for (int i = 1; i <= 61; ++i)
        p.push_back(SatelliteColor(i));
    if (inverseSet)
        for (int i = 1; i <= 61; ++i) {
            TColor c = SatelliteColor(i);
            p.emplace_back(255 - c.Red(), 255 - c.Green(), 255 - c.Blue());
        }
    palette = std::move(p);
}

TColor VGraphDCManagerSatellites::SelectColor(owl::TDC& dc, TColor colour, int penStyle, bool inverted) {
    if (inverted) {
        vAssert(inverseSet);
        savedRop2 = owl::SetROP2(dc, owl::R2_NOTCOPYPEN);
        rop2Changed = true;
    }
    if (usePen) {
        owl::TPen pen(colour, 0, penStyle);
        SelectObject(dc, &pen);
    }
    if (useBrush) {
        owl::TBrush brush(colour);
        SelectObject(dc, &brush);
    }
    return colour;
}

TColor VGraphDCManagerSatellites::SelectSatelliteColor(owl::TDC& dc, uint8_t index) {
    vAssert(index >= 1 && index <= 122);
    return SelectColor(dc, SatelliteColor((index - 1) % 61 + 1), owl::PS_SOLID, index > 61);
}

TColor VGraphDCManagerSatellites::SelectSatelliteStyled(owl::TDC& dc, uint8_t index) {
    vAssert(index >= 1 && index <= 122);
    int c = (index - 1) % 61;
    int style = useBrush ? owl::PS_SOLID : PenStyle((c / 14) % 5 + 1);
    return SelectColor(dc, StyledColor(c % 14 + 1), style, index > 61);
}

TColor VGraphDCManagerSatellites::SelectSatelliteMono(owl::TDC& dc, uint8_t index) {
    TColor colour = index <= 61 ? TColor::Black : TColor::White;
    // The style follows the satellite, so its legend sample and its bars agree.
    int entry = (index + 60) % 61 % 5 + 1;
    if (usePen) {
        owl::TPen pen(colour, 0, useBrush ? owl::PS_SOLID : PenStyle(entry));
        SelectObject(dc, &pen);
    }
    if (useBrush)
        SelectHatchedBrush(dc, colour, HatchStyle(entry));
    return colour;
}

VSetRestoreTextColors::VSetRestoreTextColors(owl::TDC& dc, const VGraphDCManager& manager) : dc(dc) {
    textColor = dc.SetTextColor(manager.GetForegroundColor());
    bkColor = dc.SetBkColor(manager.GetBackgroundColor());
    bkMode = dc.SetBkMode(manager.GetBkMode());
}

VSetRestoreTextColors::~VSetRestoreTextColors() {
    dc.SetTextColor(textColor);
    dc.SetBkColor(bkColor);
    dc.SetBkMode(bkMode);
}

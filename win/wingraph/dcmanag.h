#pragma once
// The drawing-colour managers of a graph: background and foreground colour,
// text background mode, and a pen and brush per data series that suit the
// colour count of the device drawn on (full colour, colours with dash styles,
// or black and white with dash styles and hatches).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/dcdraw.h"

// The colours a palette device would realise; no device of this system has one.
using VGraphPalette = std::vector<owl::TColor>;

// A brush a manager selected: solid, or hatched in an HS_ style.
struct VGraphBrush {
    owl::TColor Color;
    int Hatch = -1;
};

class VGraphDCManager {
public:
    VGraphDCManager(owl::TColor background, owl::TColor foreground, int bkMode);
    virtual ~VGraphDCManager() = default;
    VGraphDCManager(const VGraphDCManager&) = delete;
    VGraphDCManager& operator=(const VGraphDCManager&) = delete;

    // Selects the pen and brush of a series; returns the colour of its text.
    virtual owl::TColor Select(owl::TDC& dc, uint8_t series);
    virtual void Deselect(owl::TDC& dc);
    // The configured colour count; true when it changes what is drawn.
    virtual bool SetColorCount(int count);
    virtual const VGraphPalette* GetPalette(owl::TDC& dc);
    virtual int GetColorCount(owl::TDC& dc);

    void SelectObject(owl::TDC& dc, const owl::TPen* pen);
    void SelectObject(owl::TDC& dc, const owl::TBrush* brush);
    void SelectHatchedBrush(owl::TDC& dc, owl::TColor colour, int hatch);

    owl::TColor GetBackgroundColor() const { return backgroundColor; }
    owl::TColor GetForegroundColor() const { return foregroundColor; }
    int GetBkMode() const { return bkMode; }
    const std::optional<owl::TPen>& GetSelectedPen() const { return selectedPen; }
    const std::optional<VGraphBrush>& GetSelectedBrush() const { return selectedBrush; }

protected:
    owl::TColor backgroundColor;
    owl::TColor foregroundColor;
    int bkMode;
    std::optional<VGraphBrush> selectedBrush;
    std::optional<owl::TPen> selectedPen;
};

// Pens and brushes per satellite index (1 to 61, and 62 to 122 drawn inverted).
class VGraphDCManagerSatellites : public VGraphDCManager {
public:
    VGraphDCManagerSatellites(owl::TColor background, owl::TColor foreground, int bkMode, bool usePen, bool useBrush,
                              bool inverseSet);

    void Deselect(owl::TDC& dc) override;
    const VGraphPalette* GetPalette(owl::TDC& dc) override;
    virtual bool IsPaletteDevice(owl::TDC& dc);

    owl::TColor SelectColor(owl::TDC& dc, owl::TColor colour, int penStyle, bool inverted);
    // 256 colours and more.
    owl::TColor SelectSatelliteColor(owl::TDC& dc, uint8_t index);
    // 16 to 255 colours.
    owl::TColor SelectSatelliteStyled(owl::TDC& dc, uint8_t index);
    // Fewer than 16 colours: black or white, dash styles, hatches.
    owl::TColor SelectSatelliteMono(owl::TDC& dc, uint8_t index);

    static owl::TColor SatelliteColor(int entry);  // 1..61
    static owl::TColor StyledColor(int entry);     // 1..14
    static int PenStyle(int entry);                // 1..5
    static int HatchStyle(int entry);              // 1..5

private:
    void CreatePalette();

    std::optional<VGraphPalette> palette;
    int savedRop2 = owl::R2_COPYPEN;
    bool rop2Changed = false;
    bool usePen;
    bool useBrush;
    bool inverseSet;
};

// The number of colours of a device, 2147483647 for 32 bits per pixel.
int vDeviceColorCount(const owl::TDC& dc);

// Puts a manager's text colours and background mode into a DC for its lifetime.
class VSetRestoreTextColors {
public:
    VSetRestoreTextColors(owl::TDC& dc, const VGraphDCManager& manager);
    ~VSetRestoreTextColors();
    VSetRestoreTextColors(const VSetRestoreTextColors&) = delete;
    VSetRestoreTextColors& operator=(const VSetRestoreTextColors&) = delete;

private:
    owl::TColor textColor;
    owl::TColor bkColor;
    int bkMode;
    owl::TDC& dc;
};

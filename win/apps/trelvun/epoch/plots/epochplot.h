#pragma once
// An epoch plot: the decoration tree of one plot kind over a project's
// computed epochs. The tree lives in a graph host (a window on the screen, a
// bitmap or a printer page); every paint reads the epochs, the parameters and
// the site again and draws the data through the graph area, so the screen,
// a PNG and a PDF are painted by the same code.

#include <memory>
#include <string>
#include <vector>

#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/plots/plotstatus.h"
#include "win/wingraph/declegbx.h"
#include "win/wingraph/decscale.h"
#include "win/wingraph/graparea.h"

enum class VEpochPlotKind { kDop = 0, kRectangular = 1, kPolar = 2, kCount = 3, kVisible = 4 };

// What one paint drew: each DrawSegments call, each label, each obstruction
// outline (in the area's pixels). Tests compare it with the epochs.
struct VDrawnSeries {
    uint8_t series = 0;
    TDPointArray starts, ends;
    bool polyline = false;  // the legs of one line drawn in one stroke
};
struct VDrawnLabel {
    int x = 0, y = 0;
    std::string text;
};
struct VDrawnRecord {
    std::vector<VDrawnSeries> series;
    std::vector<VDrawnLabel> labels;
    std::vector<std::vector<owl::TPoint>> obstructions;
};


class VEpochPlot {
public:
    // onScreen 1 fits fonts on the screen, 0 on the printer.
    static std::unique_ptr<VEpochPlot> Create(VEpochPlotKind kind, VEpochProjectAbstract& project,
                                              VEpochDocument& document, int onScreen);
    virtual ~VEpochPlot();
    VEpochPlot(const VEpochPlot&) = delete;
    VEpochPlot& operator=(const VEpochPlot&) = delete;

    // Builds the tree under the host, places it for a client area of that
    // (non-empty) size and fills its texts; once.
    void Build(VGraphHost& host, owl::TSize size);
    bool IsBuilt() const { return host_ != nullptr; }
    // Places the decorations for a host of that client size.
    void Place(owl::TSize size);
    // Reads the project again: texts, legend, axes (after any change of the
    // almanac, parameters, site or settings).
    void Refresh();
    // The host's paint-data request: draws the data into the area.
    void DrawData(VGraphAreaAbstract& area);

    virtual VEpochPlotKind GetKind() const = 0;
    // The command that opens the plot (161 to 165).
    virtual int GetViewKind() const = 0;
    const std::string& GetTitle() const { return title_; }
    // The kind's caption: the title without the obstructions' suffix.
    const std::string& GetCaption() const { return baseTitle_; }

    // Obstructions shown and taken into account; on by default when the site has any.
    bool GetShowObstructions() const { return showObstructions_; }
    void SetShowObstructions(bool show);
    bool HasObstructions() const { return hasObstructions_; }
    // After the selected site changed: obstructions shown exactly when it has any.
    void ResetObstructions();
    const VPlotStatusTexts& GetStatusTexts() const { return status_; }
    // The user's colour setting (NBCOLOR: 2, 16 or 256).
    void SetColorCount(int count);
    // Palettes: the decorations realise their managers' palettes, in the
    // foreground when the plot comes forward (true when an entry changed, so
    // that it repainted), in the background after another window changed the
    // system's. No device here keeps a palette: nothing changes or repaints.
    bool QueryNewPalette();
    void PaletteChanged();

    // The DOP curves shown (0 GDOP .. 4 TDOP); the same for every DOP plot.
    static bool IsCurveShown(int curve);
    static void ShowCurve(int curve, bool shown);

    // Usable satellites: the parameters' set without slots lacking an
    // almanac record and, when unhealthy ones are left out, unhealthy ones.
    VSatelliteSet GetUsableSatellites(const VSkyvaneParameters& parameters) const;
    // Some usable satellite rises above the mask.
    bool HasDataToPlot() const;

    // "Nothing to plot" is told once for a change of the parameters to a
    // mask of 90 degrees however many plots hear of it (the DOP plot does
    // not tell it), and when a plot opens with nothing to show.
    bool NothingToPlotAfterChange(const VSkyvaneParameters& parameters);
    bool NothingToPlotAtOpening();

    VGraphAreaAbstract* GetGraphArea() const { return area_; }
    VGraphDecorationHCaption* GetTitleCaption() const { return titleCaption_; }
    VGraphDecorationHCaption* GetMaskCaption() const { return maskCaption_; }
    VGraphDecorationHCaption* GetCoordinateCaption() const { return coordCaption_; }
    VGraphDecorationHCaption* GetSiteCaption() const { return siteCaption_; }
    VGraphDecorationLineLegBox* GetLegend() const { return legend_; }
    VGraphDecorationHScale* GetHScale() const { return hScale_; }
    VGraphDecorationVScale* GetVScale() const { return vScale_; }
    const VDrawnRecord& GetLastDrawn() const { return drawn_; }

protected:
    VEpochPlot(VEpochProjectAbstract& project, VEpochDocument& document, int onScreen, std::string baseTitle);

    // The kind's area, legend and scales, made after the common captions.
    virtual VGraphAreaAbstract* MakeArea(VGraphHost& host) = 0;
    virtual void MakeDecorations(VGraphHost& host) = 0;
    virtual bool HasTimeCaption() const { return false; }
    virtual bool ToldMaskChanges() const { return true; }
    virtual void RefreshKind() {}
    virtual void DrawKind(VGraphAreaAbstract& area) = 0;

    VGraphFontPtr Font(int slot);
    VGraphDecorationHScale* MakeTimeScale(VGraphHost& host);
    // A numeric axis (the satellite names' axis with label font 4).
    VGraphDecorationVScale* MakeVScale(VGraphHost& host, std::unique_ptr<VScaleParameters> params, int labelFont = 3);
    VGraphDecorationHScale* MakeHScale(VGraphHost& host, std::unique_ptr<VScaleParameters> params);
    void AttachScales();
    void UpdateTimeScale(const VSkyvaneParameters& parameters);
    void UpdateSatelliteLegend(const VSkyvaneParameters& parameters);
    std::unique_ptr<VEpochIterator> Epochs() const;
    // Draws the segments in the series' pen and records them.
    void Draw(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends, uint8_t series);
    // Draws the segments as polylines, one for each run of joined segments
    // (a segment from a point to itself, the end of a pass, joins nothing).
    void DrawLines(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends, uint8_t series);
    void Label(VGraphAreaAbstract& area, int x, int y, const std::string& text);
    void RecordObstruction(std::vector<owl::TPoint> outline) { drawn_.obstructions.push_back(std::move(outline)); }

    VEpochProjectAbstract& project_;
    VEpochDocument& document_;
    int onScreen_;
    VGraphAreaAbstract* area_ = nullptr;
    VGraphDecorationHScale* hScale_ = nullptr;
    VGraphDecorationVScale* vScale_ = nullptr;
    VGraphDecorationLineLegBox* legend_ = nullptr;

private:
    void UpdateTexts();
    // The site's position in the display projection of the settings, else in WGS84.
    std::string PositionText(const VSitePosition& site) const;
    static std::string GeographicText(const VSitePosition& site);

    std::string baseTitle_;
    std::string title_;
    bool showObstructions_ = true;
    bool hasObstructions_ = false;
    int colorCount_ = -1;
    // Built but not yet read: the first placing that fits reads the project.
    bool unread_ = false;
    VGraphFontPtr fonts_[5];
    VGraphDecorationHCaption* titleCaption_ = nullptr;
    VGraphDecorationHCaption* programCaption_ = nullptr;
    VGraphDecorationHCaption* fileCaption_ = nullptr;
    VGraphDecorationHCaption* timeCaption_ = nullptr;
    VGraphDecorationHCaption* coordCaption_ = nullptr;
    VGraphDecorationHCaption* siteCaption_ = nullptr;
    VGraphDecorationHCaption* maskCaption_ = nullptr;
    VGraphHost* host_ = nullptr;
    VDrawnRecord drawn_;
    VPlotStatusTexts status_;
};

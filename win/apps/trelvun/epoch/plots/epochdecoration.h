#pragma once
// The epoch plot view with its decoration tree: the common base of the DOP,
// satellite-count, visible-satellites, polar and rectangular sky plot views.
// It holds the decorations the epoch graph factory builds for it, places
// them, fills the texts every plot shows (title, program, almanac file, time
// span, site and coordinate, mask), keeps them and the status panes up to
// date when the project, the settings or the palette change, and carries the
// obstruction switch. The plots add their data drawing and their reactions.
//
// The tree is built at the first size the window gets (a window laid out at
// a small size first is placed again at its next size); a print or bitmap
// view that is never shown is built with Build(size). The data are drawn
// through the graph area, so the screen, a PNG and a PDF are painted by the
// same code; a repaint draws what the view read from the epochs after the
// project last changed.

#include <string>
#include <vector>

#include "win/apps/trelvun/epoch/plots/epochgraphview.h"
#include "win/apps/trelvun/epoch/plots/plotstatus.h"
#include "win/wingraph/declegbx.h"
#include "win/wingraph/decscale.h"
#include "win/wingraph/graparea.h"

// The kinds, as the factory numbers them.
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
    owl::TRect box;  // the pixels the text covers; empty where the area has no labels
};

// Moves a label's box clear of the labels placed before and of the plot's
// own texts (`grid`: a polar plot's ring and azimuth numbers): where it
// stands, else up to three text heights below or above its point, then the
// same a text width to its right, then to its left; false when all of these
// are taken (the label is then not written: each pass is named at both its
// ends). The same text on the same pixels is no overlap.
bool bPlaceSkyLabel(owl::TRect& box, const std::string& text, const std::vector<VDrawnLabel>& placed,
                    const std::vector<owl::TRect>& grid = {});
struct VDrawnRecord {
    std::vector<VDrawnSeries> series;
    std::vector<VDrawnLabel> labels;
    std::vector<owl::TRect> grid;  // the area's own texts under them (ring numbers)
    std::vector<std::vector<owl::TPoint>> obstructions;
};

class VEpochGraphDecoration : public VEpochGraphView {
public:
    ~VEpochGraphDecoration() override;

    virtual VEpochPlotKind GetKind() const = 0;
    // Builds the tree for a client area of that (non-empty) size and fills its texts; once.
    void Build(owl::TSize size);
    bool IsBuilt() const { return graphArea_ != nullptr; }
    // Places the decorations for a client area of that size.
    void ArrangeDecorations(owl::TSize size);
    // Reads the project again after a change (texts, legend, axes) and repaints.
    void Refresh();

    const std::string& GetTitle() const { return title_; }
    // The kind's caption: the title without the obstructions' suffix.
    const std::string& GetCaption() const { return baseTitle_; }
    int GetOnScreen() const { return onScreen_; }
    // Obstructions shown and taken into account; on by default when the site has any.
    bool GetShowObstructions() const { return showObstructions_; }
    void SetShowObstructions(bool show);
    bool HasObstructions() const { return hasObstructions_; }
    const VPlotStatusTexts& GetStatusTexts() const { return status_; }
    // Sends the plot's texts to the main window's status-bar panes.
    void ShowStatusTexts();
    // The user's colour setting (NBCOLOR: 2, 16 or 256).
    void ApplyColorCount(int count);
    // Palettes: the decorations realise their managers' palettes, in the
    // foreground when the plot comes forward (true when an entry changed, so
    // that it repainted), in the background after another window changed the
    // system's. No device here keeps a palette: nothing changes or repaints.
    bool QueryNewPalette();
    void PaletteChanged();
    // Some usable satellite rises above the mask.
    bool HasDataToPlot() const;
    // Prints the plot as shown to a PDF file on A4 landscape through its print
    // view; false with the reason in `error` when the file cannot be written.
    bool PrintToPdf(const std::string& path, std::string& error);
    // The file caption after the time format changed (the almanac's issue date).
    void UpdateFileCaption();

    VGraphAreaAbstract* GetGraphArea() const { return graphArea_; }
    VGraphDecorationHCaption* GetTitleCaption() const { return titleCaption_; }
    VGraphDecorationHCaption* GetMaskCaption() const { return maskCaption_; }
    VGraphDecorationHCaption* GetCoordinateCaption() const { return coordCaption_; }
    VGraphDecorationHCaption* GetSiteCaption() const { return siteCaption_; }
    VGraphDecorationHCaption* GetProgramCaption() const { return programCaption_; }
    VGraphDecorationLineLegBox* GetLegend() const { return legendBox_; }
    VGraphDecorationHScale* GetHScale() const { return hScale_; }
    VGraphDecorationVScale* GetVScale() const { return vScale_; }
    const VDrawnRecord& GetLastDrawn() const { return drawn_; }

    bool Find(owl::TEventInfo& info) override;
    void SetupWindow() override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void PaintData(VGraphAreaAbstract& area, owl::TDC& dc) override;
    // The screen variant repaints its data from a kept bitmap until they or
    // their pixels change; a print view draws them on each page.
    bool KeepsDataPaint(const VGraphAreaAbstract& area) const override;
    void PostRelayout(VGraphDecoration& decoration) override;

protected:
    // onScreen 1 fits fonts on the screen, 0 on the printer.
    VEpochGraphDecoration(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                          VEpochDocument& document, int onScreen, std::string baseTitle);

    // The document's almanac, parameters or selected site changed: the
    // kind's own reading again (legend, rows, axes), then a repaint.
    virtual bool AlmanacChanged();
    virtual bool ParametersChanged(const VSkyvaneParameters& parameters);
    virtual bool SiteChanged();
    void UpdateTitle();
    // The kind's reading of the project: legend, rows, axes.
    virtual void UpdateKind() {}
    // Only the DOP plot stays quiet about a change of the mask to 90.
    virtual bool ToldMaskChanges() const { return true; }

    void UpdateTimeScale(const VSkyvaneParameters& parameters);
    void UpdateLegend(const VSkyvaneParameters& parameters);
    // Draws the segments in the series' pen and records them.
    void Draw(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends, uint8_t series);
    // Draws the segments as polylines, one for each run of joined segments
    // (a segment from a point to itself, the end of a pass, joins nothing).
    void DrawLines(VGraphAreaAbstract& area, const TDPointArray& starts, const TDPointArray& ends, uint8_t series);
    void Label(VGraphAreaAbstract& area, int x, int y, const std::string& text);
    // A repaint draws what the view read from the epochs at the first paint
    // after the project last changed (any notification, switch or Refresh).
    // Whether data read at `readAt` must be read again:
    bool IsStale(int readAt) const { return readAt != reading_; }
    // What to note with data read now: never current while the epochs are computed.
    int CurrentReading() const;
    void RecordObstruction(std::vector<owl::TPoint> outline) { drawn_.obstructions.push_back(std::move(outline)); }

    int onScreen_;
    VGraphAreaAbstract* graphArea_ = nullptr;
    VGraphDecorationHScale* hScale_ = nullptr;
    VGraphDecorationVScale* vScale_ = nullptr;
    VGraphDecorationLineLegBox* legendBox_ = nullptr;
    bool showObstructions_ = true;
    bool hasObstructions_ = false;

private:
    friend class VEpochGraphFactory;

    // The tree is built at the first size the window gets.
    void BuildOnce(owl::TSize size);
    // Reads the project's texts and the kind's data again; no repaint.
    void ReadProject();
    void UpdateTexts();
    // The site's position in the display projection of the settings, else in WGS84.
    std::string PositionText(const VSitePosition& site) const;
    static std::string GeographicText(const VSitePosition& site);
    // "Nothing to plot" is told once for a change of the parameters to a
    // mask of 90 degrees however many plots hear of it (the DOP plot does
    // not tell it), and when a plot opens with nothing to show.
    bool NothingToPlotAfterChange(const VSkyvaneParameters& parameters);
    bool NothingToPlotAtOpening();
    void TellNothingToPlot();
    owl::TResult EvTellNothingToPlot(owl::TParam1, owl::TParam2);
    void CmObstructions();
    void CeObstructions(owl::TCommandEnabler& ce);
    bool VnAlmanac(owl::TParam2 almanac);
    bool VnParameters(owl::TParam2 parameters);
    bool VnSite(owl::TParam2 site);
    bool VnGeneral(owl::TParam2);
    bool VnQueryPalette(owl::TParam2);
    bool VnPaletteChanged(owl::TParam2);
    bool VnTexts(owl::TParam2);

    std::string baseTitle_;
    std::string title_;
    int colorCount_ = -1;
    // Counts the readings of the project.
    int reading_ = 0;
    // Built but not yet read: the first placing that fits reads the project.
    bool unread_ = false;
    VGraphDecorationHCaption* titleCaption_ = nullptr;
    VGraphDecorationHCaption* programCaption_ = nullptr;
    VGraphDecorationHCaption* fileCaption_ = nullptr;
    VGraphDecorationHCaption* timeCaption_ = nullptr;
    VGraphDecorationHCaption* coordCaption_ = nullptr;
    VGraphDecorationHCaption* siteCaption_ = nullptr;
    VGraphDecorationHCaption* maskCaption_ = nullptr;
    VDrawnRecord drawn_;
    VPlotStatusTexts status_;
};

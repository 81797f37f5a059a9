#pragma once
// Where an epoch plot is shown: a window on the screen, a bitmap or a PDF
// page. All three hold the same decoration tree and paint it through
// VGraphHost::PaintTree.
//
// For the program around the plots:
//   auto* view = new VEpochPlotView(projectDocument, parent, VEpochPlotKind::kPolar, project, document);
//       a view of the project document in a child window of `parent` (an
//       MDI child's client); the plot is built when the window gets its
//       size and reread at every paint; the document's notifications keep
//       it up to date.
//   view->PrintToPdf(path, error)       prints it as the screen shows it;
//   bPrintEpochPlot(kind, ..., path)     the same without a window;
//   bPaintEpochPlot(kind, ..., dc)       paints it into a bitmap of the DC's size.

#include <memory>
#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/docview.h"
#include "win/apps/trelvun/epoch/plots/epochplot.h"
#include "win/wingraph/graphwin.h"

// A plot in a host of its own: a bitmap or a printer page.
class VEpochPlotPage : public VGraphHost {
public:
    VEpochPlotPage(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document, int onScreen,
                   owl::TSize size, bool showObstructions);
    VEpochPlot& Plot() { return *plot_; }
    void Paint(owl::TDC& dc) { PaintTree(dc); }
    void PaintData(VGraphAreaAbstract& area, owl::TDC& dc) override;

private:
    std::unique_ptr<VEpochPlot> plot_;
};

// A plot on the screen: a view of the project document. It answers the
// document's notifications (100 almanac, 101 parameters, 102 selected site,
// 103 "is a view of this command open", 104 GENERAL, 105 PROJECTION, 106 and
// 107 palettes, 109 TIME settings), commands 142 (obstructions), Print and
// Print Setup and, in the DOP plot, 150 to 154 (curves); a right click shows
// its speed menu; the mouse over it shows its texts in the status bar's panes
// 602, 603 and 601.
class VEpochPlotView : public VGraphWindow, public owl::TView {
public:
    VEpochPlotView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochPlotKind kind,
                   VEpochProjectAbstract& project, VEpochDocument& document);

    const char* GetViewName() override { return "Epoch Graph View"; }
    owl::TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char*, int) override { return false; }

    VEpochPlot& Plot() { return *plot_; }
    // Reads the project again after a change and repaints.
    void Refresh();
    // Obstructions shown (command 142 of the plot's menu).
    void SetShowObstructions(bool show);
    // Switches a DOP curve (0 GDOP .. 4 TDOP) in every DOP plot.
    void ToggleCurve(int curve);
    // Prints the plot as shown to a PDF file on A4 landscape; false with the
    // reason in `error` when the file cannot be written.
    bool PrintToPdf(const std::string& path, std::string& error);
    int GetDataPaints() const { return dataPaints_; }
    // 113 for the DOP plot, 112 for the others.
    unsigned GetSpeedMenu() const;
    // Sends the plot's texts to the main window's status-bar panes.
    void ShowStatusTexts();

    bool Find(owl::TEventInfo& info) override;
    void SetupWindow() override;
    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void EvRButtonDown(unsigned modKeys, const owl::TPoint& point) override;
    void EvMouseMove(unsigned modKeys, const owl::TPoint& point) override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void PaintData(VGraphAreaAbstract& area, owl::TDC& dc) override;

private:
    // The tree is built at the first size the window gets.
    void BuildOnce(owl::TSize size);
    void TellNothingToPlot();
    owl::TResult EvTellNothingToPlot(owl::TParam1, owl::TParam2);
    void CmObstructions();
    void CeObstructions(owl::TCommandEnabler& ce);
    void CmPrint();
    void CmPrintSetup();
    bool VnAlmanac(owl::TParam2 almanac);
    bool VnParameters(owl::TParam2 parameters);
    bool VnSite(owl::TParam2 site);
    bool VnQueryOpen(owl::TParam2 command);
    bool VnGeneral(owl::TParam2);
    bool VnQueryPalette(owl::TParam2);
    bool VnPaletteChanged(owl::TParam2);
    bool VnTexts(owl::TParam2);

    VEpochProjectAbstract& project_;
    VEpochDocument& document_;
    std::unique_ptr<VEpochPlot> plot_;
    int dataPaints_ = 0;
};

// Paints the plot into the whole of a bitmap DC; `drawn` gets what the data
// paint drew.
void vPaintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     owl::TMemoryDC& dc, bool showObstructions, VDrawnRecord* drawn = nullptr);

// Prints the plot on one page of a PDF file (A4, landscape unless told);
// false with the reason in `error` when the file cannot be written.
bool bPrintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     const std::string& pdfPath, bool showObstructions, std::string& error, bool landscape = true);

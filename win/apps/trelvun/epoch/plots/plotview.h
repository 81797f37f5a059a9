#pragma once
// Where an epoch plot is shown: a window on the screen, a bitmap or a PDF
// page. All three hold the same decoration tree and paint it through
// VGraphHost::PaintTree.
//
// For the program around the plots:
//   auto* view = new VEpochPlotView(parent, VEpochPlotKind::kPolar, project, document);
//       a child window of `parent` (an MDI child's client); the plot is built
//       when the window is created and reread at every paint. After the
//       project changes, call view->Refresh().
//   view->PrintToPdf(path, error)       prints it as the screen shows it;
//   bPrintEpochPlot(kind, ..., path)     the same without a window;
//   bPaintEpochPlot(kind, ..., dc)       paints it into a bitmap of the DC's size.

#include <memory>
#include <string>

#include "platform/ui/dc.h"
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

class VEpochPlotView : public VGraphWindow {
public:
    VEpochPlotView(owl::TWindow* parent, VEpochPlotKind kind, VEpochProjectAbstract& project,
                   VEpochDocument& document);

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

    void EvSize(unsigned sizeType, const owl::TSize& size) override;
    void Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) override;
    void PaintData(VGraphAreaAbstract& area, owl::TDC& dc) override;

private:
    // The tree is built at the first size the window gets.
    void BuildOnce(owl::TSize size);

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

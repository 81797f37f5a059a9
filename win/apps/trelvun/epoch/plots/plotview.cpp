#include "win/apps/trelvun/epoch/plots/plotview.h"

#include "platform/ui/printer.h"
#include "win/kelvane/printer.h"

namespace {

// The printout of a plot: one page with the plot fitted to it, fonts fitted on the printer.
class VEpochPlotPrintout : public owl::TPrintout {
public:
    VEpochPlotPrintout(const std::string& title, VEpochPlotKind kind, VEpochProjectAbstract& project,
                       VEpochDocument& document, bool showObstructions)
        : owl::TPrintout(title), kind_(kind), project_(project), document_(document),
          showObstructions_(showObstructions) {}
    void GetDialogInfo(int& minPage, int& maxPage, int& from, int& to) override {
        minPage = maxPage = from = to = 1;
    }
    bool HasPage(int page) override { return page == 1; }
    void PrintPage(int, owl::TRect&, unsigned) override {
        owl::TPrintDC& dc = *GetPrintDC();
        VEpochPlotPage page(kind_, project_, document_, 0, GetPageSize(), showObstructions_);
        page.Paint(dc);
    }

private:
    VEpochPlotKind kind_;
    VEpochProjectAbstract& project_;
    VEpochDocument& document_;
    bool showObstructions_;
};

}  // namespace

VEpochPlotPage::VEpochPlotPage(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                               int onScreen, owl::TSize size, bool showObstructions)
    : plot_(VEpochPlot::Create(kind, project, document, onScreen)) {
    SetClientSize(size);
    plot_->Build(*this, size);
    if (plot_->GetShowObstructions() != showObstructions) plot_->SetShowObstructions(showObstructions);
}

void VEpochPlotPage::PaintData(VGraphAreaAbstract& area, owl::TDC&) { plot_->DrawData(area); }

VEpochPlotView::VEpochPlotView(owl::TWindow* parent, VEpochPlotKind kind, VEpochProjectAbstract& project,
                               VEpochDocument& document)
    : VGraphWindow(parent), project_(project), document_(document),
      plot_(VEpochPlot::Create(kind, project, document, 1)) {}

void VEpochPlotView::BuildOnce(owl::TSize size) {
    if (plot_->IsBuilt() || size.cx <= 0 || size.cy <= 0) return;
    SetClientSize(size);
    plot_->Build(*this, size);
}

void VEpochPlotView::EvSize(unsigned sizeType, const owl::TSize& size) {
    // A window laid out at a small size first (an MDI child) is placed again
    // at its next size; until then the paint says why there is no plot.
    try {
        if (plot_->IsBuilt()) plot_->Place(size);
        else BuildOnce(size);
    } catch (const VXRuler&) {
    }
    VGraphWindow::EvSize(sizeType, size);
}

void VEpochPlotView::Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) {
    BuildOnce(GetClientRect().Size());
    if (!plot_->IsBuilt()) return;
    try {
        VGraphWindow::Paint(dc, erase, rect);
    } catch (const VXRuler& e) {
        // A window too small for the axis labels shows why instead of a plot.
        owl::TRect all = GetClientRect();
        dc.DrawText(e.Describe(), all, owl::DT_SINGLELINE | owl::DT_VCENTER | owl::DT_CENTER);
    }
}

void VEpochPlotView::PaintData(VGraphAreaAbstract& area, owl::TDC&) {
    ++dataPaints_;
    plot_->DrawData(area);
}

void VEpochPlotView::Refresh() {
    if (!plot_->IsBuilt()) return;
    plot_->Refresh();
    Invalidate(true);
}

void VEpochPlotView::SetShowObstructions(bool show) {
    if (!plot_->IsBuilt()) return;
    plot_->SetShowObstructions(show);
    Invalidate(true);
}

void VEpochPlotView::ToggleCurve(int curve) {
    VEpochPlot::ShowCurve(curve, !VEpochPlot::IsCurveShown(curve));
    Refresh();
}

bool VEpochPlotView::PrintToPdf(const std::string& path, std::string& error) {
    return bPrintEpochPlot(plot_->GetKind(), project_, document_, path, plot_->GetShowObstructions(), error);
}

void vPaintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     owl::TMemoryDC& dc, bool showObstructions, VDrawnRecord* drawn) {
    VEpochPlotPage page(kind, project, document, 1, dc.GetSize(), showObstructions);
    page.Paint(dc);
    if (drawn) *drawn = page.Plot().GetLastDrawn();
}

bool bPrintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     const std::string& pdfPath, bool showObstructions, std::string& error, bool landscape) {
    VPrinterKelvane printer;
    printer.GetChoice().paper = 0;
    printer.GetChoice().landscape = landscape;
    printer.GetSetup().OutputFile = pdfPath;
    const std::unique_ptr<VEpochPlot> titled = VEpochPlot::Create(kind, project, document, 0);
    VEpochPlotPrintout printout(titled->GetTitle(), kind, project, document, showObstructions);
    if (printer.Print(nullptr, printout, false)) return true;
    error = printer.GetError();
    return false;
}

#pragma once
// Every epoch plot in three classes over the same document: the plot's view
// (graphdopview.h, graphnumsvview.h, graphavailsvview.h, graphskyviews.h), the
// printable variant that the program shows on the screen, and the print
// variant, the plot drawn once more with fonts fitted on the printer. The
// printable view builds its print view when the user prints; the print view
// is never shown (it is not made a window at all: it paints on the page).
//
//   auto* view = pNewPrintableGraphView(kind, projectDocument, parent, project, document);
//       the screen view in a child window of `parent` (an MDI child's client)
//   bPrintEpochPlot(kind, project, document, pdf, showObstructions, error)
//       a print view on one PDF page, without a screen view
//   vPaintEpochPlot(kind, project, document, dc, showObstructions)
//       the screen view's drawing in a bitmap of the DC's size

#include <memory>
#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/printer.h"
#include "win/apps/trelvun/epoch/plots/graphavailsvview.h"
#include "win/apps/trelvun/epoch/plots/graphdopview.h"
#include "win/apps/trelvun/epoch/plots/graphnumsvview.h"
#include "win/apps/trelvun/epoch/plots/graphskyviews.h"
#include "win/owlext/print/prtsrv.h"

// The printout of a print view: one page, the view laid out at the page's
// size (so its printer fonts keep their size) and painted on it.
class VEpochGraphPrintout : public owl::TPrintout {
public:
    VEpochGraphPrintout(const std::string& title, VEpochGraphDecoration& view);
    void GetDialogInfo(int& minPage, int& maxPage, int& from, int& to) override;
    bool HasPage(int page) override { return page == 1; }
    void PrintPage(int page, owl::TRect& rect, unsigned flags) override;

private:
    VEpochGraphDecoration& view_;
};

// The print variant of a plot: built with the printer's fonts and the
// screen's choice of obstructions, never shown.
template <class View>
class VGraphPrintViewT : public View, public VPrintWindowAbstract {
public:
    VGraphPrintViewT(owl::TDocument& projectDocument, owl::TWindow* printable, VEpochProjectAbstract& project,
                     VEpochDocument& document, bool showObstructions, std::string title)
        : View(projectDocument, printable, project, document, 0), title_(std::move(title)) {
        this->showObstructions_ = showObstructions;
    }
    owl::TPrintout* CreatePrintout() override { return new VEpochGraphPrintout(title_, *this); }

private:
    std::string title_;
};

// Print (24337) and Print Setup (24338) of a plot on the screen.
class VGraphPrintCommands {
public:
    static bool Find(owl::TEventHandler& view, owl::TEventInfo& info);
};

// The printable variant: the plot on the screen, which builds its print view when the user prints.
template <class View, class PrintView>
class VGraphPrintableViewT : public View, public VPrintableWindowAbstract {
public:
    VGraphPrintableViewT(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochProjectAbstract& project,
                         VEpochDocument& document)
        : View(projectDocument, parent, project, document, 1) {}
    owl::TWindow* CreatePrintWindow() override {
        return new PrintView(this->GetDocument(), this, this->project_, this->document_, this->GetShowObstructions(),
                             this->GetTitle());
    }
    bool Find(owl::TEventInfo& info) override {
        return VGraphPrintCommands::Find(*this, info) || View::Find(info);
    }
};

class VGraphDopPrintView : public VGraphPrintViewT<VEpochGraphDopView> {
public:
    using VGraphPrintViewT::VGraphPrintViewT;
};
class VGraphDopPrintableView : public VGraphPrintableViewT<VEpochGraphDopView, VGraphDopPrintView> {
public:
    using VGraphPrintableViewT::VGraphPrintableViewT;
};
class VGraphNumSVPrintView : public VGraphPrintViewT<VEpochGraphNumSVView> {
public:
    using VGraphPrintViewT::VGraphPrintViewT;
};
class VGraphNumSVPrintableView : public VGraphPrintableViewT<VEpochGraphNumSVView, VGraphNumSVPrintView> {
public:
    using VGraphPrintableViewT::VGraphPrintableViewT;
};
class VGraphAvailSVPrintView : public VGraphPrintViewT<VEpochGraphAvailSVView> {
public:
    using VGraphPrintViewT::VGraphPrintViewT;
};
class VGraphAvailSVPrintableView : public VGraphPrintableViewT<VEpochGraphAvailSVView, VGraphAvailSVPrintView> {
public:
    using VGraphPrintableViewT::VGraphPrintableViewT;
};
class VGraphPolarPrintView : public VGraphPrintViewT<VEpochGraphPolarView> {
public:
    using VGraphPrintViewT::VGraphPrintViewT;
};
class VGraphPolarPrintableView : public VGraphPrintableViewT<VEpochGraphPolarView, VGraphPolarPrintView> {
public:
    using VGraphPrintableViewT::VGraphPrintableViewT;
};
class VGraphRectPrintView : public VGraphPrintViewT<VEpochGraphRectView> {
public:
    using VGraphPrintViewT::VGraphPrintViewT;
};
class VGraphRectPrintableView : public VGraphPrintableViewT<VEpochGraphRectView, VGraphRectPrintView> {
public:
    using VGraphPrintableViewT::VGraphPrintableViewT;
};

// The printable (screen) view of a kind in a child window of `parent`; the parent owns it.
VEpochGraphDecoration* pNewPrintableGraphView(VEpochPlotKind kind, owl::TDocument& projectDocument,
                                              owl::TWindow* parent, VEpochProjectAbstract& project,
                                              VEpochDocument& document);
// A print view of a kind without a screen view.
std::unique_ptr<VEpochGraphDecoration> NewPrintGraphView(VEpochPlotKind kind, owl::TDocument& projectDocument,
                                                          VEpochProjectAbstract& project, VEpochDocument& document,
                                                          bool showObstructions);

// A plot on a bitmap or a page, over a document of its own: the screen view
// (onScreen 1) or the print view (0), never shown, built at the given size.
class VEpochPlotPage {
public:
    VEpochPlotPage(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document, int onScreen,
                   owl::TSize size, bool showObstructions);
    ~VEpochPlotPage();
    VEpochGraphDecoration& Plot() { return *view_; }
    void Paint(owl::TDC& dc) { view_->PaintTree(dc); }

private:
    owl::TDocument own_;
    std::unique_ptr<VEpochGraphDecoration> view_;
};

// Paints the plot into the whole of a bitmap DC; `drawn` gets what the data paint drew.
void vPaintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     owl::TMemoryDC& dc, bool showObstructions, VDrawnRecord* drawn = nullptr);

// Prints the plot on one page of a PDF file (A4, landscape unless told);
// false with the reason in `error` when the file cannot be written.
bool bPrintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     const std::string& pdfPath, bool showObstructions, std::string& error, bool landscape = true);

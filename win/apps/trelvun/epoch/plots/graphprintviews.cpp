/*
 * Creates the screen or print view of a plot kind and puts it on a printer page, in a PDF or in a
 * bitmap. newView maps the kind to its two classes for the factories and VEpochPlotPage. Printing
 * goes through VEpochGraphPrintout, whose PrintPage lays the view out at the page's size and
 * paints it; the bitmap is painted through VEpochPlotPage. Views refer to a document and printouts
 * to a view, so lifetimes follow that order throughout.
 */
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/plotprint.h"
#include "win/kelvane/printer.h"

namespace {

// The printable view (print false) or the print view (print true) of a kind.
std::unique_ptr<VEpochGraphDecoration> newView(VEpochPlotKind kind, bool print, owl::TDocument& projectDocument,
                                               owl::TWindow* parent, VEpochProjectAbstract& project,
                                               VEpochDocument& document, bool showObstructions) {
    // The two classes are explicit template arguments, as no function argument names them; hence
    // the operator() calls below. The printable class takes no choice of obstructions, so
    // showObstructions reaches only the print view.
    auto make = [&]<class Printable, class PrintView>() -> std::unique_ptr<VEpochGraphDecoration> {
        if (print) return std::make_unique<PrintView>(projectDocument, parent, project, document, showObstructions, "");
        return std::make_unique<Printable>(projectDocument, parent, project, document);
    };
    switch (kind) {
    case VEpochPlotKind::kDop: return make.template operator()<VGraphDopPrintableView, VGraphDopPrintView>();
    case VEpochPlotKind::kRectangular: return make.template operator()<VGraphRectPrintableView, VGraphRectPrintView>();
    case VEpochPlotKind::kPolar: return make.template operator()<VGraphPolarPrintableView, VGraphPolarPrintView>();
    case VEpochPlotKind::kCount: return make.template operator()<VGraphNumSVPrintableView, VGraphNumSVPrintView>();
    case VEpochPlotKind::kVisible:
        return make.template operator()<VGraphAvailSVPrintableView, VGraphAvailSVPrintView>();
    }
    // Reached only by a value outside the five kinds. No return follows, so this call must not
    // come back; a new kind needs its own case above.
    vThrowAssert(__FILE__, __LINE__);
}

}  // namespace

VEpochGraphPrintout::VEpochGraphPrintout(const std::string& title, VEpochGraphDecoration& view)
    : owl::TPrintout(title), view_(view) {}

void VEpochGraphPrintout::GetDialogInfo(int& minPage, int& maxPage, int& from, int& to) {
    minPage = maxPage = from = to = 1;
}

void VEpochGraphPrintout::PrintPage(int, owl::TRect&, unsigned) {
    const owl::TSize page = GetPageSize();
    // The size is set before the tree is built or arranged. A view is built for its first page
    // only; printing the same view again just arranges it anew.
    view_.SetClientSize(page);
    if (view_.IsBuilt()) view_.ArrangeDecorations(page);
    else view_.Build(page);
    view_.PaintTree(*GetPrintDC());
}

bool VGraphPrintCommands::Find(owl::TEventHandler& view, owl::TEventInfo& info) {
    static const owl::TResponseTable table{
        {owl::WM_COMMAND, CM_PRINT, 0, false,
         [](owl::TEventHandler& h, owl::TParam1, owl::TParam2) -> owl::TResult {
             // The print window is a second view of the same plot, made for this command and
             // deleted when it ends. The printout refers to it, so it is declared after the window
             // and destroyed first.
             const std::unique_ptr<owl::TWindow> window(dynamic_cast<VPrintableWindowAbstract&>(h).CreatePrintWindow());
             const std::unique_ptr<owl::TPrintout> printout(
                 dynamic_cast<VPrintWindowAbstract&>(*window).CreatePrintout());
             bPrintWithDialog(dynamic_cast<owl::TWindow&>(h), *printout);
             return 0;
         }},
        {owl::WM_COMMAND, CM_PRINTSETUP, 0, false,
         [](owl::TEventHandler& h, owl::TParam1, owl::TParam2) -> owl::TResult {
             vPrinterSetup(&dynamic_cast<owl::TWindow&>(h));
             return 0;
         }},
    };
    return table.Find(view, info);
}

// With the plot's classes, so that the plot prints through its kind's print view.
bool VEpochGraphDecoration::PrintToPdf(const std::string& path, std::string& error) {
    return bPrintEpochPlot(GetKind(), project_, document_, path, showObstructions_, error);
}

VEpochGraphDecoration* pNewPrintableGraphView(VEpochPlotKind kind, owl::TDocument& projectDocument,
                                              owl::TWindow* parent, VEpochProjectAbstract& project,
                                              VEpochDocument& document) {
    // The last argument has no effect on a printable view. release() gives up the ownership, which
    // the parent window takes over.
    return newView(kind, false, projectDocument, parent, project, document, true).release();
}

std::unique_ptr<VEpochGraphDecoration> NewPrintGraphView(VEpochPlotKind kind, owl::TDocument& projectDocument,
                                                          VEpochProjectAbstract& project, VEpochDocument& document,
                                                          bool showObstructions) {
    return newView(kind, true, projectDocument, nullptr, project, document, showObstructions);
}

// own_ is declared before view_ in the class, so the document exists when the view is made and
// outlives it; keep that order.
VEpochPlotPage::VEpochPlotPage(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                               int onScreen, owl::TSize size, bool showObstructions)
    : view_(newView(kind, onScreen == 0, own_, nullptr, project, document, showObstructions)) {
    view_->Build(size);
    // A screen view was made without the caller's choice of obstructions, so it is set here; when
    // the two agree nothing is done again.
    if (view_->GetShowObstructions() != showObstructions) view_->SetShowObstructions(showObstructions);
}

VEpochPlotPage::~VEpochPlotPage() = default;

void vPaintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     owl::TMemoryDC& dc, bool showObstructions, VDrawnRecord* drawn) {
    VEpochPlotPage page(kind, project, document, 1, dc.GetSize(), showObstructions);
    page.Paint(dc);
    // The record belongs to the page's view and is filled by the paint, so it is copied after
    // Paint and before the page is destroyed.
    if (drawn) *drawn = page.Plot().GetLastDrawn();
}

bool bPrintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     const std::string& pdfPath, bool showObstructions, std::string& error, bool landscape) {
    VPrinterKelvane printer;
    printer.GetChoice().paper = 0;
    printer.GetChoice().landscape = landscape;
    printer.GetSetup().OutputFile = pdfPath;
    owl::TDocument own;
    const std::unique_ptr<VEpochGraphDecoration> view = NewPrintGraphView(kind, own, project, document, showObstructions);
    // Made directly instead of through CreatePrintout, which would use the empty title that
    // NewPrintGraphView gives the view.
    VEpochGraphPrintout printout(view->GetTitle(), *view);
    // On success the caller's error string is left as it was.
    if (printer.Print(nullptr, printout, false)) return true;
    error = printer.GetError();
    return false;
}

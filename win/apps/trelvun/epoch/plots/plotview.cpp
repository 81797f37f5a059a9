/*
 * Shows an epoch plot in a child window and paints the same kind of plot on a printer page or into
 * a bitmap. Commands, document notifications and mouse events reach the view through Find.
 * Handlers that change what is shown alter the plot and invalidate the window, and the drawing
 * follows in Paint. A plot must be built at a real size before it can be painted, so the view
 * waits for one while a page builds in its constructor. Printing never uses the view's own plot:
 * it makes a new one from the same project and document.
 */
#include "win/apps/trelvun/epoch/plots/plotview.h"

#include "indep/except/vxbase.h"
#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/printer.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/plotframe.h"
#include "win/apps/trelvun/epoch/plots/plotprint.h"
#include "win/apps/trelvun/epoch/plots/plottexts.h"
#include "win/kelvane/printer.h"

namespace {

// The index is captured by value, so each entry keeps its own curve after this function returns.
// It must lie within kCurveCommands; the response table uses 0 to 4.
owl::TResponseEntry curveSwitch(int curve) {
    return {owl::WM_COMMAND, kCurveCommands[curve], 0, false,
            [curve](owl::TEventHandler& h, owl::TParam1, owl::TParam2) -> owl::TResult {
                dynamic_cast<VEpochPlotView&>(h).ToggleCurve(curve);
                return 0;
            }};
}

owl::TResponseEntry curveCheck(int curve) {
    return {owl::WM_COMMAND_ENABLE, kCurveCommands[curve], 0, false,
            [curve](owl::TEventHandler&, owl::TParam1, owl::TParam2 p2) -> owl::TResult {
                auto& ce = *reinterpret_cast<owl::TCommandEnabler*>(p2);
                ce.Enable(true);
                // The state is asked of the class, not of one plot, so the check mark agrees in
                // every DOP view.
                ce.SetCheck(VEpochPlot::IsCurveShown(curve) ? owl::TCommandEnabler::Checked
                                                            : owl::TCommandEnabler::Unchecked);
                return 0;
            }};
}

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
        // The page is made here because the printer's page size is known only while printing. It
        // reads the project at that moment and lasts only for this call.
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
    // The host must know its size before the plot builds its tree in it.
    SetClientSize(size);
    plot_->Build(*this, size);
    // Set only when it differs from the state the plot starts with.
    if (plot_->GetShowObstructions() != showObstructions) plot_->SetShowObstructions(showObstructions);
}

void VEpochPlotPage::PaintData(VGraphAreaAbstract& area, owl::TDC&) { plot_->DrawData(area); }

VEpochPlotView::VEpochPlotView(owl::TDocument& projectDocument, owl::TWindow* parent, VEpochPlotKind kind,
                               VEpochProjectAbstract& project, VEpochDocument& document)
    : VGraphWindow(parent), owl::TView(projectDocument), project_(project), document_(document),
      plot_(VEpochPlot::Create(kind, project, document, 1)) {}

bool VEpochPlotView::Find(owl::TEventInfo& info) {
    using V = VEpochPlotView;
    // Registering the same name again gives the same number, so this matches the message posted by
    // SetupWindow. The two strings must stay identical.
    static const owl::TMsgId tellNothingToPlot = owl::RegisterWindowMessage("Orbelle.EpochPlot.NothingToPlot");
    static const owl::TResponseTable table{
        owl::OnCommand(CM_OBSTRUCTIONS, &V::CmObstructions),
        owl::OnCommandEnable(CM_OBSTRUCTIONS, &V::CeObstructions),
        owl::OnCommand(CM_PRINT, &V::CmPrint),
        owl::OnCommand(CM_PRINTSETUP, &V::CmPrintSetup),
        owl::OnViewNotify(kPlotAlmanacChanged, &V::VnAlmanac),
        owl::OnViewNotify(kPlotParametersChanged, &V::VnParameters),
        owl::OnViewNotify(kPlotSiteChanged, &V::VnSite),
        owl::OnViewNotify(kPlotQueryOpen, &V::VnQueryOpen),
        owl::OnViewNotify(kPlotGeneralChanged, &V::VnGeneral),
        owl::OnViewNotify(kPlotProjectionChanged, &V::VnTexts),
        owl::OnViewNotify(kPlotQueryPalette, &V::VnQueryPalette),
        owl::OnViewNotify(kPlotPaletteChanged, &V::VnPaletteChanged),
        owl::OnViewNotify(kPlotTimeChanged, &V::VnTexts),
        owl::OnMessage(tellNothingToPlot, &V::EvTellNothingToPlot),
    };
    // The DOP plot's curve switches, checked while their curve is shown.
    static const owl::TResponseTable curves{curveSwitch(0), curveCheck(0), curveSwitch(1), curveCheck(1),
                                            curveSwitch(2), curveCheck(2), curveSwitch(3), curveCheck(3),
                                            curveSwitch(4), curveCheck(4)};
    // The first table that knows the event wins. In other kinds of plot the curve commands skip
    // their table and go on to the general one and then to the base class.
    return (plot_->GetKind() == VEpochPlotKind::kDop && curves.Find(*this, info)) || table.Find(*this, info) ||
           VGraphWindow::Find(info);
}

void VEpochPlotView::SetupWindow() {
    VGraphWindow::SetupWindow();
    if (auto* frame = dynamic_cast<VGraphicViewMDIChild*>(GetParent())) frame->ShowKind(plot_->GetKind(), plot_->GetCaption());
    // Told once the window is up, so that the message has an owner on the screen.
    PostMessage(owl::RegisterWindowMessage("Orbelle.EpochPlot.NothingToPlot"));
}

owl::TResult VEpochPlotView::EvTellNothingToPlot(owl::TParam1, owl::TParam2) {
    // Asked when the message arrives, not when it was posted.
    if (plot_->NothingToPlotAtOpening()) TellNothingToPlot();
    return 0;
}

void VEpochPlotView::TellNothingToPlot() {
    owl::MessageBox(this, lpszPlotText(kPlotTextNothingToPlot), sProgramName(), owl::MB_OK | owl::MB_ICONINFORMATION);
}

void VEpochPlotView::BuildOnce(owl::TSize size) {
    // An empty size, such as 0 by 0, is skipped and leaves the plot unbuilt for a later call. If
    // 640 by 480 follows, the plot is built at that size, and sizes after that go through Place in
    // EvSize.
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
    // Reached even when the axis labels did not fit, since that exception ends above; the base
    // class still learns the new size.
    VGraphWindow::EvSize(sizeType, size);
}

void VEpochPlotView::Paint(owl::TDC& dc, bool erase, const owl::TRect& rect) {
    try {
        // Builds the plot here if no size event has managed it yet. With an empty client area it
        // stays unbuilt, and the next line leaves before the tree is painted.
        BuildOnce(GetClientRect().Size());
        if (!plot_->IsBuilt()) return;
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

unsigned VEpochPlotView::GetSpeedMenu() const {
    return plot_->GetKind() == VEpochPlotKind::kDop ? IDM_DOPSPEED : IDM_PLOTSPEED;
}

void VEpochPlotView::EvRButtonDown(unsigned modKeys, const owl::TPoint& point) {
    VGraphWindow::EvRButtonDown(modKeys, point);
    const owl::TMenuRes speed = SpeedMenu(GetSpeedMenu());
    // Without this return, front() below would be called on an empty list.
    if (speed.Items.empty()) return;
    // The chosen command goes to the main window and down its command chain to the active view.
    owl::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    // The menu resource's first top-level item only serves as a holder; its submenu is what pops
    // up. The tracking call needs screen coordinates, hence the conversion of the point.
    owl::TPopupMenu menu(owl::TMenuRes{speed.Items.front().Popup});
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, ClientToScreen(point), main ? *main : *this);
}

void VEpochPlotView::EvMouseMove(unsigned modKeys, const owl::TPoint& point) {
    VGraphWindow::EvMouseMove(modKeys, point);
    ShowStatusTexts();
}

void VEpochPlotView::ShowStatusTexts() {
    if (plot_->IsBuilt()) vShowStatusTexts(*this, plot_->GetStatusTexts());
}

void VEpochPlotView::CmObstructions() { SetShowObstructions(!plot_->GetShowObstructions()); }

void VEpochPlotView::CeObstructions(owl::TCommandEnabler& ce) {
    // The order matters: the plot is asked about obstructions only once it is built. Without any,
    // the command is greyed and unchecked even if the switch itself is on.
    const bool has = plot_->IsBuilt() && plot_->HasObstructions();
    ce.Enable(has);
    ce.SetCheck(has && plot_->GetShowObstructions() ? owl::TCommandEnabler::Checked : owl::TCommandEnabler::Unchecked);
}

void VEpochPlotView::CmPrint() {
    // The printout takes the obstruction switch as it stands now and draws with a plot of its own,
    // so the one on the screen is left as it is. The result of the print is not needed, as
    // bPrintWithDialog has already told the user.
    VEpochPlotPrintout printout(plot_->GetTitle(), plot_->GetKind(), project_, document_,
                                plot_->GetShowObstructions());
    bPrintWithDialog(*this, printout);
}

void VEpochPlotView::CmPrintSetup() { vPrinterSetup(this); }

bool VEpochPlotView::VnAlmanac(owl::TParam2 almanac) {
    // The plot is read again even when no almanac is passed; the argument decides only the answer.
    Refresh();
    return almanac != 0;
}

bool VEpochPlotView::VnParameters(owl::TParam2 parameters) {
    if (parameters == 0) vThrowAssert(__FILE__, __LINE__);
    // Asked before Refresh, while the plot has not yet reread the project. The message box is
    // modal, so the redraw waits until the user closes it.
    if (plot_->NothingToPlotAfterChange(*reinterpret_cast<const VSkyvaneParameters*>(parameters)))
        TellNothingToPlot();
    Refresh();
    return true;
}

bool VEpochPlotView::VnSite(owl::TParam2 site) {
    if (site == 0) return false;
    // The obstructions are reset before the reread, so that Refresh already works with the reset
    // state.
    if (plot_->IsBuilt()) plot_->ResetObstructions();
    Refresh();
    ShowStatusTexts();
    return true;
}

bool VEpochPlotView::VnQueryOpen(owl::TParam2 command) {
    // A view kind of 0 never matches, not even a command of 0. On a match the query does more than
    // answer: it also brings the existing window to the front.
    if (plot_->GetViewKind() == 0 || static_cast<owl::TParam2>(plot_->GetViewKind()) != command) return false;
    auto* child = dynamic_cast<owl::TMDIChild*>(GetParent());
    // A view outside an MDI child still counts as open; there is just no frame to activate.
    if (child == nullptr) return true;
    // A minimised child is restored first, so that activating it does not leave it as an icon.
    if (child->IsIconic()) child->ShowWindow(owl::SW_RESTORE);
    if (auto* client = dynamic_cast<owl::TMDIClient*>(child->GetParent())) client->Activate(*child);
    return true;
}

bool VEpochPlotView::VnGeneral(owl::TParam2) {
    // The new colour count must be in place before Refresh rereads and repaints.
    if (plot_->IsBuilt()) plot_->SetColorCount(project_.GetColorCount());
    Refresh();
    return true;
}

bool VEpochPlotView::VnQueryPalette(owl::TParam2) { return plot_->QueryNewPalette(); }

bool VEpochPlotView::VnPaletteChanged(owl::TParam2) {
    plot_->PaletteChanged();
    return true;
}

bool VEpochPlotView::VnTexts(owl::TParam2) {
    Refresh();
    ShowStatusTexts();
    return true;
}

void VEpochPlotView::Refresh() {
    // An unbuilt plot has nothing to renew; BuildOnce creates it when a usable size comes.
    if (!plot_->IsBuilt()) return;
    plot_->Refresh();
    Invalidate(true);
}

void VEpochPlotView::SetShowObstructions(bool show) {
    // A request made before the plot is built is dropped, not kept for later.
    if (!plot_->IsBuilt()) return;
    plot_->SetShowObstructions(show);
    Invalidate(true);
}

void VEpochPlotView::ToggleCurve(int curve) {
    // The switch belongs to the class and so is shared by the DOP plots; this call refreshes only
    // its own view.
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
    // Read after Paint, because the data paint fills the record, and copied out before the page
    // and its plot are destroyed.
    if (drawn) *drawn = page.Plot().GetLastDrawn();
}

bool bPrintEpochPlot(VEpochPlotKind kind, VEpochProjectAbstract& project, VEpochDocument& document,
                     const std::string& pdfPath, bool showObstructions, std::string& error, bool landscape) {
    // A printer of its own, apart from the one behind Print Setup, so the file and orientation set
    // here last only for this call.
    VPrinterKelvane printer;
    printer.GetChoice().paper = 0;
    printer.GetChoice().landscape = landscape;
    printer.GetSetup().OutputFile = pdfPath;
    // This plot is never built; it only supplies the title. PrintPage creates the one that is
    // drawn.
    const std::unique_ptr<VEpochPlot> titled = VEpochPlot::Create(kind, project, document, 0);
    VEpochPlotPrintout printout(titled->GetTitle(), kind, project, document, showObstructions);
    // Printed without a dialog and without an owner window. On success error keeps whatever the
    // caller had in it.
    if (printer.Print(nullptr, printout, false)) return true;
    error = printer.GetError();
    return false;
}

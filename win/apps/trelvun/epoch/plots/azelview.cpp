/*
 * Shows the azimuth and elevation table as a text list and rebuilds it when the project's data
 * changes. Rebuild is the one path to the lines: it builds the text, lets FoldTables alter it and
 * fills the list. Saving and printing go through a second view, made by MakePrintView with the
 * same project, path and obstruction setting, whose own FoldTables folds the lines and keeps them.
 * That view's lines are ready once Create has run, because its SetupWindow calls Rebuild.
 */
#include "win/apps/trelvun/epoch/plots/azelview.h"

#include <cstdio>
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/apps/trelvun/epoch/plots/azelprint.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/plotprint.h"

namespace {
// The width handed to the print view for folding; the screen view does not use it.
constexpr int kSavedColumns = 78;
constexpr unsigned kAzElCommand = 160;
constexpr unsigned kProjectPathChanged = 108;

// Cuts a text that is too long and still ends it with a null; a null buffer or a size of 0 or less
// is left alone. The "%s" keeps a percent sign in the text from being read as a format.
void copyText(char* buffer, int size, const std::string& text) {
    if (buffer != nullptr && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
}
}  // namespace

VEpochAzElView::VEpochAzElView(owl::TDocument& document, owl::TWindow* parent, VEpochProjectAbstract& project,
                               VEpochDocument& epochs, const VProjectionConversionHelper& projection)
    : VSkyvaneTextView(document, parent), project_(project), epochs_(epochs), projection_(projection) {}

void VEpochAzElView::SetupWindow() {
    VSkyvaneTextView::SetupWindow();
    // The table is a character grid: only a fixed-pitch font keeps each value under its satellite.
    SetWindowFont(owl::TFont("DejaVu Sans Mono", 16), false);
    if (auto* frame = dynamic_cast<owl::TMDIChild*>(GetParent())) frame->SetMenuDescr(PlotFrameMenu(IDM_COUNTSANDTABLE));
    hasObstructions_ = epochs_.SelectSite().obstructions.GetCount() > 0;
    // Switches the setting off but not on, so a print view constructed with obstructions off keeps
    // that choice. This must come before Rebuild, which reads the setting.
    if (!hasObstructions_) showObstructions_ = false;
    Rebuild();
}

bool VEpochAzElView::Find(owl::TEventInfo& info) {
    using V = VEpochAzElView;
    // Built once and shared by all views of the class. VnInputsChanged resets the obstruction
    // setting from the site, while VnRebuild keeps the user's choice: obstructions switched off
    // stay off after a time change, but come back after a site change if the site has some.
    static const owl::TResponseTable table{
        owl::OnCommand(CM_OBSTRUCTIONS, &V::CmObstructions),
        owl::OnCommandEnable(CM_OBSTRUCTIONS, &V::CeObstructions),
        owl::OnCommand(CM_PRINTSETUP, &V::CmPrintSetup),
        owl::OnViewNotify(kPlotAlmanacChanged, &V::VnInputsChanged),
        owl::OnViewNotify(kPlotParametersChanged, &V::VnInputsChanged),
        owl::OnViewNotify(kPlotSiteChanged, &V::VnInputsChanged),
        owl::OnViewNotify(kPlotGeneralChanged, &V::VnInputsChanged),
        owl::OnViewNotify(kPlotProjectionChanged, &V::VnInputsChanged),
        owl::OnViewNotify(kPlotQueryOpen, &V::VnQueryOpen),
        owl::OnViewNotify(kProjectPathChanged, &V::VnRebuild),
        owl::OnViewNotify(kPlotTimeChanged, &V::VnRebuild),
    };
    // What the table does not handle goes on to the base class, so the text view's own commands
    // keep working.
    return table.Find(*this, info) || VSkyvaneTextView::Find(info);
}

void VEpochAzElView::CmObstructions() { SetShowObstructions(!showObstructions_); }

void VEpochAzElView::CeObstructions(owl::TCommandEnabler& ce) {
    ce.Enable(hasObstructions_);
    ce.SetCheck(hasObstructions_ && showObstructions_ ? owl::TCommandEnabler::Checked
                                                      : owl::TCommandEnabler::Unchecked);
}

void VEpochAzElView::CmPrintSetup() { vPrinterSetup(this); }

// Reads the site afresh before Rebuild, since the new site may have gained or lost its
// obstructions.
bool VEpochAzElView::VnInputsChanged(owl::TParam2) {
    hasObstructions_ = epochs_.SelectSite().obstructions.GetCount() > 0;
    showObstructions_ = hasObstructions_;
    Rebuild();
    return true;
}

bool VEpochAzElView::VnRebuild(owl::TParam2) {
    Rebuild();
    return true;
}

// Answers only for this table's own command; false leaves the query to others. When the view sits
// in an MDI child, that window is restored if it is an icon and then activated.
bool VEpochAzElView::VnQueryOpen(owl::TParam2 command) {
    if (command != kAzElCommand) return false;
    if (auto* child = dynamic_cast<owl::TMDIChild*>(GetParent())) {
        if (child->IsIconic()) child->ShowWindow(owl::SW_RESTORE);
        if (auto* client = dynamic_cast<owl::TMDIClient*>(child->GetParent())) client->Activate(*child);
    }
    return true;
}

void VEpochAzElView::EvRButtonDown(unsigned modKeys, const owl::TPoint& point) {
    VSkyvaneTextView::EvRButtonDown(modKeys, point);
    const owl::TMenuRes speed = SpeedMenu(IDM_AZELSPEED);
    owl::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    owl::TPopupMenu menu(owl::TMenuRes{speed.Items.front().Popup});
    // The menu needs screen coordinates, while the click arrives in client ones. Its commands go
    // to the main window, or to this view when there is none.
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, ClientToScreen(point), main ? *main : *this);
}

void VEpochAzElView::EvMouseMove(unsigned modKeys, const owl::TPoint& point) {
    VSkyvaneTextView::EvMouseMove(modKeys, point);
    // Uses the texts kept by the last Rebuild, so moving the mouse computes nothing.
    vShowStatusTexts(*this, status_);
}

void VEpochAzElView::SetShowObstructions(bool show) {
    // Asking for obstructions at a site without them leaves the setting off, but the table is
    // rebuilt all the same.
    showObstructions_ = show && hasObstructions_;
    Rebuild();
}

bool VEpochAzElView::BuildText(VAzElText& text) {
    if (bBuildAzElText(project_, epochs_, projectPath_, projection_, showObstructions_, text)) return true;
    owl::MessageBox(this, lpszEpochText(kTextRetrieveFailed), sProgramName(), owl::MB_OK | owl::MB_ICONWARNING);
    return false;
}

// The list is emptied first, so lines of the old table do not remain when the build fails; the
// result tells the caller, and BuildText has already shown the message.
bool VEpochAzElView::Rebuild() {
    ClearList();
    status_ = StatusTexts(project_.GetComputationParameters(), epochs_.SelectSite().name, true);
    vShowStatusTexts(*this, status_);
    VAzElText text;
    const bool built = BuildText(text);
    // Folding must come before the lines are added. It does nothing on the screen view; the print
    // view also takes its own copy of the lines here, which saving and printing read.
    FoldTables(text);
    for (const std::string& line : text.lines) AddString(line);
    Invalidate(true);
    return built;
}

VAzElPrintView* VEpochAzElView::MakePrintView(owl::TWindow* parent, const std::string& title) {
    // A list is always a child window.
    if (!parent || !parent->GetHandle()) return nullptr;
    auto view = std::make_unique<VAzElPrintView>(GetDocument(), parent, project_, epochs_, projection_,
                                                 showObstructions_, title, kSavedColumns);
    // Must precede Create, which builds the text with this path.
    view->SetProjectPath(projectPath_);
    // On failure the unique_ptr deletes the view; on success ownership passes to the caller.
    if (!view->Create()) return nullptr;
    return view.release();
}

bool VEpochAzElView::SaveFolded(const std::string& path) {
    std::unique_ptr<VAzElPrintView> print(MakePrintView(GetParent(), lpszEpochText(kTextAzElCaption)));
    // This calls the print view's override, which writes its lines directly, so SaveToFile below
    // does not call itself in a loop. An empty table counts as a failure and leaves the file
    // untouched.
    return print && !print->GetLines().empty() && print->SaveToFile(path.c_str(), std::ios::out | std::ios::trunc);
}

// The open mode is ignored: SaveFolded always replaces the file. A null path goes straight to the
// error message.
bool VEpochAzElView::SaveToFile(const char* path, std::ios::openmode) {
    if (path != nullptr && SaveFolded(path)) return true;
    char text[256], caption[128];
    GetSaveErrorText(text, sizeof text);
    GetSaveErrorCaption(caption, sizeof caption);
    owl::MessageBox(this, text, caption, owl::MB_OK | owl::MB_ICONWARNING);
    return false;
}

bool VEpochAzElView::PrintToPdf(const std::string& path, std::string& error) {
    std::unique_ptr<VAzElPrintView> print(MakePrintView(GetParent(), lpszEpochText(kTextAzElCaption)));
    if (!print || print->GetLines().empty()) {
        error = lpszEpochText(kTextRetrieveFailed);
        return false;
    }
    // The printout holds a reference to the print view's lines. Declared after the view, it is
    // destroyed before it.
    std::unique_ptr<owl::TPrintout> printout(print->CreatePrintout());
    return bPrintAzElPrintout(*printout, path, error);
}

void VEpochAzElView::GetFilterDescription(char* buffer, int size) { copyText(buffer, size, "Az./El. Table (*.TXT)"); }
void VEpochAzElView::GetFilterPattern(char* buffer, int size) { copyText(buffer, size, "*.txt"); }
void VEpochAzElView::GetDefaultFileName(char* buffer, int size) {
    copyText(buffer, size, lpszEpochText(kTextAzElFileName));
}

bool VAzElPrintableView::Find(owl::TEventInfo& info) {
    static const owl::TResponseTable table{owl::OnCommand(CM_PRINT, &VAzElPrintableView::CmPrint)};
    return table.Find(*this, info) || VEpochAzElView::Find(info);
}

// The caller owns the hidden window, or gets null when it could not be created.
owl::TWindow* VAzElPrintableView::CreatePrintWindow() {
    return MakePrintView(GetParent(), lpszEpochText(kTextAzElCaption));
}

void VAzElPrintableView::CmPrint() {
    std::unique_ptr<owl::TWindow> window(CreatePrintWindow());
    // The cast gives access to the lines; `window` stays the owner and deletes the view at the
    // end.
    auto* print = dynamic_cast<VAzElPrintView*>(window.get());
    if (!print || print->GetLines().empty()) return;
    std::unique_ptr<owl::TPrintout> printout(print->CreatePrintout());
    bPrintWithDialog(*this, *printout);
}

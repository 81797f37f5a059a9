/*
 * Lets the user move commands between a list of available ones and the tool bar's contents, and
 * reorder the latter. VToolbarCustomizer holds the real state and the two list boxes only display
 * it: Act hands it the current selections, runs one move and has ShowLists refill both boxes.
 * SetupWindow creates the customizer from the command table and the saved MAIN text; before that,
 * moves and Save have nothing to work on. Save writes the customizer's text, not the lines of the
 * list box.
 */
#include "win/options/pagetbar.h"

#include <algorithm>

#include <wx/settings.h>
#include <wx/window.h>

#include "platform/os/winuser.h"
#include "platform/ui/controls.h"
#include "win/options/opttexts.h"
#include "win/options/optres.h"
#include "win/options/tbpics.h"
#include "win/owlext/config/cfgmng.h"
#include "win/winext/msgboxr.h"

using namespace owl;

// The Insert button gets no object here because its state is never changed; its id in the response
// table is enough. Remove, Up and Down need one so that ShowLists can enable or disable them.
VOptionsToolBarCustomizerDPage::VOptionsToolBarCustomizerDPage(TWindow* parent, const std::string& iniFileName,
                                                               int commandsResId, TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_OPTIONS_TOOLBAR, iniFileName, module), commandsResId_(commandsResId),
      available_(new VListBoxOwnerDraw(this, IDC_TB_AVAILABLE, kToolbarPictureSize, 0)),
      contents_(new VListBoxOwnerDraw(this, IDC_TB_CONTENTS, kToolbarPictureSize, 0)),
      remove_(new TButton(this, IDC_TB_REMOVE)), up_(new TButton(this, IDC_TB_UP)),
      down_(new TButton(this, IDC_TB_DOWN)) {}

VOptionsToolBarCustomizerDPage::~VOptionsToolBarCustomizerDPage() = default;

bool VOptionsToolBarCustomizerDPage::Find(TEventInfo& info) {
    // A double click does what the button beside it does: in the available list it inserts, in the
    // contents list it removes.
    static const TResponseTable table{
        OnChildNotify(IDC_TB_INSERT, BN_CLICKED, &VOptionsToolBarCustomizerDPage::CmInsert),
        OnChildNotify(IDC_TB_AVAILABLE, LBN_DBLCLK, &VOptionsToolBarCustomizerDPage::CmInsert),
        OnChildNotify(IDC_TB_REMOVE, BN_CLICKED, &VOptionsToolBarCustomizerDPage::CmRemove),
        OnChildNotify(IDC_TB_CONTENTS, LBN_DBLCLK, &VOptionsToolBarCustomizerDPage::CmRemove),
        OnChildNotify(IDC_TB_UP, BN_CLICKED, &VOptionsToolBarCustomizerDPage::CmUp),
        OnChildNotify(IDC_TB_DOWN, BN_CLICKED, &VOptionsToolBarCustomizerDPage::CmDown),
    };
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

void VOptionsToolBarCustomizerDPage::SetupWindow() {
    VOptionsSftTabsDPage::SetupWindow();
    const int availableText = IDC_TB_AVAILABLE_TEXT, contentsText = IDC_TB_CONTENTS_TEXT;
    // Each list has one column, whose start is given by the hidden marker control of that id in
    // the template.
    available_->SetColumns(this, available_, 1, &availableText);
    contents_->SetColumns(this, contents_, 1, &contentsText);
    const auto table = ToolbarCommandsTable(commandsResId_);
    const std::string caption = sOptionsText(kTextToolbarCaption);
    // A missing table is reported but does not end the set-up: the customizer is still created,
    // with no commands.
    if (table.empty())
        iMessageBox(nullptr, sOptionsText(kTextNoCommandsTable).c_str(), caption.c_str(), os::MB_OK | os::MB_ICONWARNING,
                    nullptr);
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TOOLBAR", GetIniFileName().c_str()));
    char text[600];
    // Stays empty when the file has no MAIN value, so the customizer can tell a missing entry from
    // one that is present but blank.
    std::optional<std::string> main;
    if (config->GetString("MAIN", text, sizeof text))
        main = text;
    // The pictures of the tool bar's own buttons.
    TModule& module = GetModule() ? *GetModule() : ProgramModule();
    // The pictures must be in the module before the customizer is made, since its loader fetches
    // them from there. The loader holds the module by reference.
    vAddToolbarPictures(module);
    customizer_ =
        std::make_unique<VToolbarCustomizer>(table, main, [&module](int id) { return module.LoadBitmap(id); });
    // Skipped when the command table was empty, so that one failure does not bring up two
    // messages.
    if (!table.empty() && customizer_->Contents().empty())
        iMessageBox(nullptr, sOptionsText(kTextNoToolbarValue).c_str(), caption.c_str(), os::MB_OK | os::MB_ICONWARNING,
                    nullptr);
    // The lists must be filled before their widths are measured in the next call.
    ShowLists();
    AskRoomForTheWidestCommand();
}

void VOptionsToolBarCustomizerDPage::AskRoomForTheWidestCommand() {
    // Commands move between the lists: each is made wide enough for the
    // widest line of both, so that no name is cut whichever list shows it.
    // The dialog grows to give them the room before it shows.
    const int widest = std::max(available_->GetHorizontalExtent(), contents_->GetHorizontalExtent());
    for (VListBoxOwnerDraw* list : {available_, contents_}) {
        wxWindow* w = list->GetHandle();
        if (!w)
            continue;
        // Its frame and a scroll bar, shown or to come when more lines arrive.
        const int beside =
            std::max(w->GetSize().x - w->GetClientSize().x, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, w));
        // With a widest line of 150, a frame of 4 and a scroll bar of 17, the width is 150 + 17 =
        // 167. Once the bar shows, frame and bar together take 21, giving 171. The -1 leaves the
        // height open.
        w->SetMinSize(wxSize(widest + beside, -1));
    }
}

void VOptionsToolBarCustomizerDPage::ShowLists() {
    const auto fill = [](VListBoxOwnerDraw& list, const std::vector<VOwnerDrawCommandData>& entries) {
        list.ClearList();
        // Each line carries its own heap copy of the entry, so its data does not depend on the
        // customizer's vectors, which change with the next move.
        for (const auto& e : entries)
            list.SetItemData(list.AddString(e.GetText()), reinterpret_cast<uintptr_t>(new VOwnerDrawCommandData(e)));
    };
    fill(*available_, customizer_->Available());
    fill(*contents_, customizer_->Contents());
    // Selections come after the refill, because clearing a list drops its selection.
    available_->SetSelIndex(customizer_->AvailableSel());
    contents_->SetSelIndex(customizer_->ContentsSel());
    // Only emptiness counts here: Up stays enabled even with the first line selected.
    const bool any = !customizer_->Contents().empty();
    remove_->EnableWindow(any);
    up_->EnableWindow(any);
    down_->EnableWindow(any);
}

// Common path of the four commands, with the customizer's method passed as a member pointer. The
// selections are copied first, since the customizer does not see clicks in the lists.
void VOptionsToolBarCustomizerDPage::Act(bool (VToolbarCustomizer::*move)()) {
    if (!customizer_)
        return;
    customizer_->SelectAvailable(available_->GetSelIndex());
    customizer_->SelectContents(contents_->GetSelIndex());
    // A move that returns false leaves the page unmodified and the lists as they are, with no
    // needless refill.
    if ((customizer_.get()->*move)()) {
        SetModified(true);
        ShowLists();
    }
}

void VOptionsToolBarCustomizerDPage::CmInsert() { Act(&VToolbarCustomizer::Insert); }
void VOptionsToolBarCustomizerDPage::CmRemove() { Act(&VToolbarCustomizer::Remove); }
void VOptionsToolBarCustomizerDPage::CmUp() { Act(&VToolbarCustomizer::Up); }
void VOptionsToolBarCustomizerDPage::CmDown() { Act(&VToolbarCustomizer::Down); }

bool VOptionsToolBarCustomizerDPage::Save() {
    // A page that was never set up has nothing to write, which counts as success.
    if (!customizer_)
        return true;
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TOOLBAR", GetIniFileName().c_str()));
    if (!config->WriteString("MAIN", customizer_->ListText().c_str()))
        return false;
    // Sent only after a successful write, so that listeners who reread the section find the new
    // list.
    NotifyOptionsChanged("TOOLBAR", kToolbarCommandsId);
    return true;
}

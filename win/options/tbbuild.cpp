/*
 * Turns the saved tool-bar list into gadgets on a control bar. Build fetches the commands table,
 * finds or creates the bar, reads HINTMODE and MAIN, registers the pictures, and then inserts a
 * button or separator for each parsed command. The installed hook runs Build on a temporary
 * builder, so its callers get the bar but not the hint mode.
 */
#include "win/options/tbbuild.h"

#include <memory>

#include "platform/os/winuser.h"
#include "platform/ui/application.h"
#include "platform/ui/gadgetwindow.h"
#include "win/options/hlpopdis.h"
#include "win/options/opttexts.h"
#include "win/options/tbcmds.h"
#include "win/options/tbpics.h"
#include "win/owlext/config/cfgmng.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

constexpr int kSeparatorWidth = 8;
constexpr int kEmptyBarWidth = 25;
constexpr int kBarFontPoints = 10;

}  // namespace

VToolbarBuilder::VToolbarBuilder(const std::string& iniFileName, const std::string& sectionName,
                                 const std::string& keyName, int commandsResId, int controlBarId)
    : iniFileName_(iniFileName), sectionName_(sectionName), keyName_(keyName), commandsResId_(commandsResId),
      controlBarId_(controlBarId) {}

TControlBar* VToolbarBuilder::Build(TWindow* frame) {
    const auto table = ToolbarCommandsTable(commandsResId_);
    // Tested before the bar is touched, so a missing table leaves the present bar as it was.
    if (table.empty()) {
        iMessageBox(nullptr, sOptionsText(kTextNoCommandsTable).c_str(), sOptionsText(kTextToolbarCaption).c_str(),
                    os::MB_OK | os::MB_ICONWARNING, nullptr);
        return nullptr;
    }
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TOOLBAR", iniFileName_.c_str()));

    if (!frame && TApplication::Current())
        frame = TApplication::Current()->GetMainWindow();
    TControlBar* bar = frame ? dynamic_cast<TControlBar*>(frame->ChildWithId(controlBarId_)) : nullptr;
    if (bar) {
        // Remove takes the gadget out and hands it back for deletion, so the loop asks for the
        // first one afresh until none remains.
        while (TGadget* g = bar->FirstGadget())
            delete bar->Remove(*g);
    } else {
        const TFont font = TGadgetWindowFont(kBarFontPoints);
        bar = new TControlBar(nullptr, &font);
        bar->Attr.Id = controlBarId_;
    }

    char text[600];
    hintMode_ = 2;
    // The string read only tests whether the key exists; without it the 2 set above stands. A
    // number other than 0 or 1, such as 7, also ends as 2.
    if (config->GetString("HINTMODE", text, 5))
        config->GetInt("HINTMODE", &hintMode_, 2);
    if (hintMode_ != 0 && hintMode_ != 1)
        hintMode_ = 2;

    // Stays without a value when MAIN is absent, which the parser answers with the default bar,
    // whereas a text of "0" gives an empty one.
    std::optional<std::string> main;
    if (config->GetString("MAIN", text, sizeof text))
        main = text;
    if (bar->GetModule())
        vAddToolbarPictures(*bar->GetModule());
    for (int command : ParseToolbarList(main, table)) {
        if (command == kToolbarSeparator) {
            bar->Insert(*new TSeparatorGadget(kSeparatorWidth));
        } else if (const VToolbarCommand* c = FindToolbarCommand(table, command)) {
            auto* button = new TButtonGadget(c->bitmap, c->command);
            // The command's name, as the Toolbar page lists it, beside the mouse.
            if (hintMode_ != 0)
                button->SetToolTip(sToolbarText(c->description));
            bar->Insert(*button);
        }
    }
    // Gadgets with id 0 do not count as buttons, so an empty list still leaves one separator, 25
    // wide, on the bar.
    bool anyButton = false;
    for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g))
        anyButton = anyButton || g->GetId() != 0;
    if (!anyButton)
        bar->Insert(*new TSeparatorGadget(kEmptyBarWidth));
    return bar;
}

void vInstallToolbarBuilder() {
    VOptionsHelper::SetToolbarBuilder(
        [](const std::string& ini, const char* section, const char* key, int resource, int barId, TWindow* target) {
            return VToolbarBuilder(ini, section ? section : "TOOLBAR", key ? key : "MAIN", resource, barId)
                .Build(target);
        });
}

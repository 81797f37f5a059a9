#pragma once
// The Toolbar tab of the options dialog: the commands the tool bar can hold
// and the ones it holds, in order (VToolbarCustomizer), each line with the
// picture of its tool-bar button. Saved only when changed; the saved section
// makes the tool bar rebuild.

#include <memory>

#include "win/options/tabsbase.h"
#include "win/options/tbcustom.h"

namespace owl {
class TButton;
}  // namespace owl

class VListBoxOwnerDraw;

class VOptionsToolBarCustomizerDPage : public VOptionsSftTabsDPage {
public:
    VOptionsToolBarCustomizerDPage(owl::TWindow* parent, const std::string& iniFileName, int commandsResId,
                                   owl::TModule* module = nullptr);
    ~VOptionsToolBarCustomizerDPage() override;

    void SetupWindow() override;
    bool Save() override;
    bool Find(owl::TEventInfo& info) override;

    void CmInsert();
    void CmRemove();
    void CmUp();
    void CmDown();

    const VToolbarCustomizer* Customizer() const { return customizer_.get(); }
    VListBoxOwnerDraw* AvailableList() const { return available_; }
    VListBoxOwnerDraw* ContentsList() const { return contents_; }

private:
    void Act(bool (VToolbarCustomizer::*move)());
    void ShowLists();
    // Sets both lists' minimum width to their widest command's line.
    void AskRoomForTheWidestCommand();

    int commandsResId_;
    std::unique_ptr<VToolbarCustomizer> customizer_;
    VListBoxOwnerDraw *available_, *contents_;
    owl::TButton *remove_, *up_, *down_;
};

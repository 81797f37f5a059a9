#pragma once
// Builds the main window's tool bar from [TOOLBAR] MAIN over the commands
// table (tbcmds.h): the bar already in the window is emptied and filled
// again, or a new one is made for the caller to place.

#include <string>

namespace owl {
class TControlBar;
class TWindow;
}  // namespace owl

inline constexpr int kToolbarBarId = 32041;

class VToolbarBuilder {
public:
    // The section and key are kept for the caller's sake; the build always
    // reads TOOLBAR, HINTMODE and MAIN.
    VToolbarBuilder(const std::string& iniFileName, const std::string& sectionName, const std::string& keyName,
                    int commandsResId, int controlBarId);

    // The bar, or null (after a message) when there is no commands table.
    // frame: the window whose bar is rebuilt (the main window when null).
    owl::TControlBar* Build(owl::TWindow* frame = nullptr);

    // HINTMODE of the last build: 0 none, 1 while pressed, 2 on entering.
    int HintMode() const { return hintMode_; }

private:
    std::string iniFileName_, sectionName_, keyName_;
    int commandsResId_, controlBarId_;
    int hintMode_ = 2;
};

// Makes the display-options helper build the tool bar with VToolbarBuilder.
void vInstallToolbarBuilder();

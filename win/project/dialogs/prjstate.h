#pragma once
// The state plane page: NAD83 or NAD27, and the zone chosen by number or by
// name in two lists that follow each other.

#include "win/project/dialogs/prjpage.h"

namespace owl {
class TComboBox;
}  // namespace owl
class VStatePlanePageRules;

class VProjectionStatePlaneDPage : public VProjectionDPage {
public:
    VProjectionStatePlaneDPage(owl::TWindow* parent, VStatePlanePageRules& rules, std::function<void()> hostChanged,
                               owl::TModule* module = nullptr);

    void ShowState() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

    static void AddControls(owl::TDialogRes& res, int y);

protected:
    void SetupOwnControls() override;

private:
    VStatePlanePageRules& statePlane_;
    owl::TComboBox* zoneNumbers_;
    owl::TComboBox* zoneNames_;
};

#pragma once
// The communication setup dialog: the port, the speed and the receive folder
// of a transfer. It keeps nothing itself: it asks its owner window for the
// values and hands the chosen ones back (ownermsg.h).

#include <string>

#include "platform/ui/controls.h"
#include "win/transf/dlgcbase.h"

class TDialogCommSetup : public TDialogCentre {
public:
    // The owner must not be null; the caption titles the dialog's message boxes.
    TDialogCommSetup(owl::TWindow* owner, std::string caption, owl::TWindow* parent);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmBrowse();

private:
    owl::TWindow* owner_;
    std::string caption_;
    owl::TComboBox* ports_;
    owl::TComboBox* speeds_;
    owl::TEdit* folder_;
};

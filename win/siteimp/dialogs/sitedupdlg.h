#pragma once
// The "Duplicate Point" dialog: one candidate whose name is empty or already
// used, shown with its position; the user renames it, skips it or stops the
// whole import.

#include "win/owlext/centrdlg/vdialog.h"
#include "win/siteimp/siteimp.h"

namespace owl {
class TEdit;
}

inline constexpr int IDD_SITE_DUPLICATE = 12802;
inline constexpr int IDC_DUP_NAME = 130, IDC_DUP_LATITUDE = 140, IDC_DUP_LONGITUDE = 144, IDC_DUP_HEIGHT = 148,
                     IDC_DUP_TEXT = 149, IDC_DUP_CANCEL_ALL = 102;

class VSiteDuplicateDlg : public VDialog {
public:
    VSiteDuplicateDlg(owl::TWindow* parent, const VSiteImportData& candidate,
                      const VSiteImportDestinationAbstract& destination, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmCancelAll() { CloseWindow(IDC_DUP_CANCEL_ALL); }
    void CmHelp();
    void NameEdited();

    // The name typed, after OK.
    const std::string& GetName() const { return candidate_.name; }
    owl::TEdit* NameEdit() const { return name_; }

private:
    VSiteImportData candidate_;
    owl::TEdit* name_;
};

void vAddSiteDuplicateDialogResource(owl::TModule& module);

// The driver's question about one candidate, as this dialog asks it.
VDuplicateAnswer vAskDuplicate(owl::TWindow* parent, const VSiteImportData& candidate,
                               const VSiteImportDestinationAbstract& destination);

#pragma once
// The "Edit Receiver Configurations" dialog: the configurations of the
// chosen receiver type's dialect, with New, Edit, Delete and Comm. The type
// it shows is written to "ConfigType" at every change and when it closes.

#include <functional>
#include <string>

#include "platform/os/registry.h"
#include "win/owlext/centrdlg/vdialog.h"

class VQuintabeGroupHelper;
namespace owl {
class TComboBox;
class TListBox;
}  // namespace owl

inline constexpr int IDD_LOGGROUPS = 1600, IDC_LOGGROUPS_CLOSE = 1609, IDC_LOGGROUPS_LIST = 1615,
                     IDC_LOGGROUPS_NEW = 1610, IDC_LOGGROUPS_EDIT = 1611, IDC_LOGGROUPS_DELETE = 1612,
                     IDC_LOGGROUPS_COMM = 102, IDC_LOGGROUPS_TYPE = 103, IDC_LOGGROUPS_FRAME = 101;

// The receiver types in the order of the type combos, with their names' texts.
inline constexpr int kReceiverTypeCount = 7;
unsigned uReceiverTypeText(int type);

// Runs the receiver communication dialog in a mode (0 schedules, 1
// configurations) over a parent; its result, -1 when it could not be made.
// The program sets it once the dialog exists; without it Comm says so.
using VReceiverCommHook = std::function<int(owl::TWindow* parent, int mode)>;
void vSetReceiverCommHook(VReceiverCommHook hook);
// The hook's result; -1 (after the "resources unavailable" message) without hook or window.
int iRunReceiverComm(owl::TWindow* parent, int mode);

class TDialogQuintabeGroup : public VDialog {
public:
    TDialogQuintabeGroup(owl::TWindow* parent, int receiverType, VQuintabeGroupHelper& store,
                         os::RegistryStore registry, owl::TModule* module = nullptr);
    ~TDialogQuintabeGroup() override;

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmNew();
    void CmEdit();
    void CmDelete();
    void CmComm();
    void CmClose();
    void CmHelp();
    void TypeChanged();

    int ReceiverType() const { return type_; }
    owl::TListBox* List() const { return list_; }
    owl::TComboBox* Types() const { return types_; }

private:
    void Fill();
    void Options(const std::string& name);

    int type_;
    VQuintabeGroupHelper& store_;
    os::RegistryStore registry_;
    owl::TListBox* list_;
    owl::TComboBox* types_;
};

void vAddLogGroupDialogResources(owl::TModule& module);

// The Configurations command: makes the built-in configurations of the
// dialect "ConfigType" names now, then runs the dialog for the receiver type.
int iRunLogGroupDialog(owl::TWindow* parent, int receiverType);

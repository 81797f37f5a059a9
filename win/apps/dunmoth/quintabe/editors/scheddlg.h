#pragma once
// The "Edit Receiver Schedule" dialog: the sessions of one schedule file in a
// table whose session rows open to show their logs. Add, Edit and Delete
// check the schedule's rules (no overlap, at most ten configurations, at most
// 35 sessions) and save the file after every accepted change.

#include <string>
#include <vector>

#include "platform/os/registry.h"
#include "win/apps/dunmoth/params/apputsh.h"
#include "win/apps/dunmoth/quintabe/schedblk.h"
#include "win/owlext/centrdlg/vdialog.h"

class VQuintabeGroupHelper;
class VSftTreeTable;
namespace owl {
class TComboBox;
class TEdit;
}  // namespace owl

inline constexpr int IDD_SCHEDULES = 2200, IDC_SCHEDULES_TYPE = 101, IDC_SCHEDULES_FILE = 2208,
                     IDC_SCHEDULES_CHOOSE = 2207, IDC_SCHEDULES_TREE = 2205, IDC_SCHEDULES_ADD = 2201,
                     IDC_SCHEDULES_EDIT = 2204, IDC_SCHEDULES_DELETE = 2206, IDC_SCHEDULES_COMM = 2209;

class TDialogDisplaySchedules : public VDialog {
public:
    TDialogDisplaySchedules(owl::TWindow* parent, VQuintabeGroupHelper& store, os::RegistryStore registry,
                            const VTimeSettings& time, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmChoose();
    void CmAdd();
    void CmEdit();
    void CmDelete();
    void CmComm();
    void CmHelp();
    void TypeChanged();
    void RowOpened();

    // What a confirmed choice of the file does: load it and allow changes.
    void OpenFile(const std::string& path);
    const std::vector<ScheduleInformationBlock>& Sessions() const { return sessions_; }
    VSftTreeTable* Tree() const { return tree_; }

private:
    void Load();
    bool Save();
    void Rebuild();
    // The session row at or above a row; -1 for none.
    int SessionRow(int row) const;
    // The index of a session row's session; -1 for none.
    int SessionIndex(int row) const;
    // The session of the current row (a log row's is its session's); -1,
    // after the message, when no row is current.
    int CurrentSession(unsigned noneMessage, int& row);
    bool IsExpanded(int row) const;
    void Expand(int row);
    void Collapse(int row);
    // 0 when the sessions keep the schedule's rules, else the message that says which they break.
    // The session editor on a session (none: a new one); false when the user cancelled.
    bool RunEditor(const ScheduleInformationBlock* session, ScheduleInformationBlock& edited);
    unsigned CheckRules(const std::vector<ScheduleInformationBlock>& sessions) const;
    int32_t Offset() const;
    int ConfigType() const;

    VQuintabeGroupHelper& store_;
    os::RegistryStore registry_;
    VTimeSettings time_;
    std::vector<ScheduleInformationBlock> sessions_;
    owl::TComboBox* types_;
    owl::TEdit* file_;
    VSftTreeTable* tree_;
};

void vAddScheduleDialogResources(owl::TModule& module);

// The Schedules command: makes the built-in configurations of the current
// dialect, then runs the dialog with the program's time settings.
int iRunScheduleDialog(owl::TWindow* parent, const VTimeSettings& time);

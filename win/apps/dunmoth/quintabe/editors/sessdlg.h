#pragma once
// The Session Editor: one session's configuration, weekdays and start and
// stop times of day, shown in the program's time system. The store is
// written only when the user confirms: Cancel leaves everything as it was.

#include <optional>

#include "win/apps/dunmoth/params/apputsh.h"
#include "win/apps/dunmoth/quintabe/schedblk.h"
#include "win/owlext/centrdlg/vdialog.h"

class VQuintabeGroupHelper;
namespace owl {
class TComboBox;
class TEdit;
}  // namespace owl

inline constexpr int IDD_SESSION = 2300, IDC_SESSION_LOGGROUP = 2302, IDC_SESSION_CONFIG = 2303,
                     IDC_SESSION_EDITGROUP = 2304, IDC_SESSION_TIMING = 2325, IDC_SESSION_MONDAY = 2331,
                     IDC_SESSION_SUNDAY = 2337, IDC_SESSION_TIMESYSTEM = 2339, IDC_SESSION_START = 2342,
                     IDC_SESSION_STOP = 2343;

class TDialogEditSchedules : public VDialog {
public:
    // session: the session to edit (a copy is edited), none for a new one.
    TDialogEditSchedules(owl::TWindow* parent, VQuintabeGroupHelper& store, const VTimeSettings& time,
                         const ScheduleInformationBlock* session, owl::TModule* module = nullptr);

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmCancel() override;
    void CmEditGroup();
    void CmHelp();

    // Set by OK, cleared by Cancel.
    bool Accepted() const { return accepted_; }
    const ScheduleInformationBlock& Session() const { return session_; }
    owl::TComboBox* Configurations() const { return config_; }

private:
    void FillConfigurations(const std::string& select);
    int32_t Offset() const;

    VQuintabeGroupHelper& store_;
    VTimeSettings time_;
    ScheduleInformationBlock session_;
    bool existing_;
    bool accepted_ = false;
    owl::TComboBox* config_;
    owl::TEdit* start_;
    owl::TEdit* stop_;
};

void vAddSessionEditorResources(owl::TModule& module);

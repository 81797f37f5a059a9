#pragma once
// The log pickers of the configuration's Logs page: the list of the
// dialect's logs with check marks (returns the checked logs with their
// default output), the destination of one log and its interval. The two
// small pickers change the record they are given, on OK only.

#include "platform/ui/controls.h"
#include "win/owlext/combo/combo.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/records.h"
#include "win/owlext/centrdlg/vdialog.h"

class VSftTreeTable;

inline constexpr int IDD_LOGLIST = 1800, IDC_LOGLIST_TABLE = 1820, IDC_LOGLIST_OK = 1814, IDC_LOGLIST_CANCEL = 1815;
inline constexpr int IDC_PICKER_HELP = 911;
inline constexpr int IDD_POPPORT = 2000, IDC_POPPORT_OK = 2001, IDC_POPPORT_CANCEL = 2002, IDC_POPPORT_GROUP = 2005,
                     IDC_POPPORT_COM1 = 2006, IDC_POPPORT_COM2 = 2007, IDC_POPPORT_CARD = 2008;
inline constexpr int IDD_POPTRIGGER = 6700, IDC_POPTRIGGER_OK = 2101, IDC_POPTRIGGER_CANCEL = 2102,
                     IDC_POPTRIGGER_ONCHANGED = 2107, IDC_POPTRIGGER_ONTIME = 2108, IDC_POPTRIGGER_PERIOD = 2111;

class TDialogLogList : public VDialog {
public:
    enum : int { kModeAdd = 0, kModeEdit = 1, kResultOk = 2, kResultCancel = 3 };
    inline static constexpr int kMaxLogs = 10;

    // current: the group's logs, checked at the start. The dialect is that of
    // the receiver type chosen now.
    TDialogLogList(owl::TWindow* parent, const LogInfoList& current, QuintabeDialect dialect,
                   owl::TModule* module = nullptr);

    // Set before the run; after it, kResultOk or kResultCancel.
    int Mode = kModeAdd;
    // The checked logs with their default output, after OK.
    const LogInfoList& Result() const { return result_; }

    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmCancel() override;
    void CmHelp();
    void CellClicked();

    bool IsChecked(int row) const;
    VSftTreeTable* Table() const { return table_; }

private:
    VSftTreeTable* table_;
    LogInfoList current_;
    LogInfoList result_;
    QuintabeDialect dialect_;
};

class TDlgPopPort : public VDialog {
public:
    TDlgPopPort(owl::TWindow* parent, LogInfoStruct& log, owl::TModule* module = nullptr);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmHelp();
    void PortClicked() { chosen_ = true; }

private:
    LogInfoStruct& log_;
    // A destination is chosen (the platform's radio buttons always show one).
    bool chosen_ = false;
};

class TDlgPopTrigger : public VDialog {
public:
    TDlgPopTrigger(owl::TWindow* parent, LogInfoStruct& log, QuintabeDialect dialect, owl::TModule* module = nullptr);
    void SetupWindow() override;
    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmHelp();
    void TriggerClicked();
    // The period field was left: a period the receiver does not take is replaced and reported.
    void PeriodLeft();

    VComboBoxExt* Period() const { return period_; }

private:
    // False (after the message) when the field's period had to be replaced.
    bool CheckPeriod();

    void EnablePeriod();

    LogInfoStruct& log_;
    QuintabeDialect dialect_;
    VComboBoxExt* period_;
    bool chosen_ = false;
};

// The templates of the three pickers.
void vAddLogPickerResources(owl::TModule& module);

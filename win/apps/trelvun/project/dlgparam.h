#pragma once
// The dialog in which the user edits a project's computation parameters. It
// moves values between its controls and a VParametersForm; the form decides
// what is accepted. OK writes the record into the parameters document once.

#include <array>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdiobjects.h"
#include "win/apps/trelvun/project/paramform.h"

class VAlmanac;
class VDateTimeEditClient;
class VDateTimeServer;
class VSkyvaneParametersDocument;

inline constexpr int IDD_PARAMETERS = 3000;
inline constexpr int IDC_PARAM_INTERVAL = 3002;
inline constexpr int IDC_PARAM_MASK = 3003;
inline constexpr int IDC_PARAM_START_DATE = 3004;
inline constexpr int IDC_PARAM_END_DATE = 3005;
inline constexpr int IDC_PARAM_START_TIME = 3006;
inline constexpr int IDC_PARAM_END_TIME = 3007;
inline constexpr int IDC_PARAM_HEALTHY = 3009;
// The box of slot n is IDC_PARAM_SLOT + n (n = 1..61).
inline constexpr int IDC_PARAM_SLOT = 3010;
// The help context of the dialog in the program's help file.
inline constexpr unsigned long kParametersHelpContext = 60;

class VSkyvaneParametersDlg : public owl::TDialog {
public:
    // Neither the document nor the almanac is owned; the almanac only says
    // which slots have a valid and a healthy record.
    VSkyvaneParametersDlg(owl::TWindow* parent, VSkyvaneParametersDocument& document, const VAlmanac& almanac,
                          VDateTimeServer& server);
    ~VSkyvaneParametersDlg() override;

    bool Find(owl::TEventInfo& info) override;
    void SetupWindow() override;
    void CmOk() override;

    owl::TCheckBox& SlotBox(int slot) { return *slots_[static_cast<size_t>(slot - 1)]; }
    // The labels of unhealthy satellites: red, or blue where the dialog's face is red itself.
    static owl::TColor WarningColour(owl::TColor face);
    // What the controls hold now.
    VParametersForm ReadForm();

private:
    void CmHealthyOnly();
    void CmHelp();
    void EnableSlots();
    // The one of the four date and time edits that has the keyboard focus, or null.
    VDateTimeEditClient* DateTimeWithFocus() const;
    // The warning colour chosen again for the face the system now has.
    void EvSysColorChange();
    void ColourUnhealthySlots();

    VSkyvaneParametersDocument& document_;
    const VAlmanac& almanac_;
    VDateTimeEditClient* startDate_;
    VDateTimeEditClient* startTime_;
    VDateTimeEditClient* endDate_;
    VDateTimeEditClient* endTime_;
    owl::TComboBox* mask_;
    owl::TComboBox* interval_;
    owl::TCheckBox* healthy_;
    std::array<owl::TCheckBox*, VParametersForm::kBoxes> slots_{};
};

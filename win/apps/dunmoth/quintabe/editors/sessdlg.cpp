/*
 * Edits one session in a copy: its configuration, start, stop and weekdays. SetupWindow turns the
 * stored times and day flags into what the user sees in the program's time system, and CmOk turns
 * the entries back, checks them and fills the session with the configuration's logs, site and
 * position from the store. The caller takes the session only after Accepted() says that CmOk went
 * through.
 */
#include "win/apps/dunmoth/quintabe/editors/sessdlg.h"

#include <ctime>
#include <set>

#include "platform/ui/controls.h"
#include "win/apps/dunmoth/quintabe/editors/cfgopt.h"
#include "win/apps/dunmoth/quintabe/editors/editui.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/schedrules.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/owlext/centrdlg/centrdlg.h"
#include "win/owlext/validatr/timeval.h"

using namespace owl;

namespace {

constexpr unsigned long kSessionHelpContext = 92;
// Left out of the configuration list when the store's groups are read.
constexpr const char* kHiddenSessionGroup = "RTCM_2021";
// One less than the field's size, which leaves room for the closing zero.
constexpr size_t kSessionNameChars = sizeof(ScheduleInformationBlock::name) - 1;

// The check box of a weekday, Sunday first as the flags are.
int DayBox(int day) { return day == 0 ? IDC_SESSION_SUNDAY : IDC_SESSION_MONDAY + day - 1; }

// Computed from UTC, the base of stored times; the local offset is added only for display.
GPSTEMPS TimeOfDayNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return GPSTEMPS(0, ((utc.tm_hour * 60 + utc.tm_min) * 60 + utc.tm_sec) * kTicksPerSecond);
}

// Brings a time that left its day back into it: 9000000 ticks, 25:00, become 360000, 01:00.
GPSTEMPS TimeOfDayOf(const GPSTEMPS& t) {
    int64_t ticks = t.Ticks() % kTicksPerDay;
    if (ticks < 0)
        ticks += kTicksPerDay;
    return GPSTEMPS(0, static_cast<int32_t>(ticks));
}

}  // namespace

// The session is copied, so cancelling leaves the caller's untouched. A null session means a new
// one, for which SetupWindow supplies the times.
TDialogEditSchedules::TDialogEditSchedules(TWindow* parent, VQuintabeGroupHelper& store, const VTimeSettings& time,
                                           const ScheduleInformationBlock* session, TModule* module)
    : VDialog(parent, IDD_SESSION, module), store_(store), time_(time), session_(session ? *session : ScheduleInformationBlock{}),
      existing_(session != nullptr), config_(new TComboBox(this, IDC_SESSION_CONFIG)),
      start_(new TEdit(this, IDC_SESSION_START, 6)), stop_(new TEdit(this, IDC_SESSION_STOP, 6)) {
    // The limits given here are those boReadTimeOfDay accepts.
    start_->SetValidator(new TShortTimeValidator(0, 0, 23, 59, true));
    stop_->SetValidator(new TShortTimeValidator(0, 0, 23, 59, true));
}

bool TDialogEditSchedules::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_SESSION_EDITGROUP, &TDialogEditSchedules::CmEditGroup),
        OnCommand(IDHELP, &TDialogEditSchedules::CmHelp),
    };
    return table.Find(*this, info) || VDialog::Find(info);
}

int32_t TDialogEditSchedules::Offset() const {
    return time_.format == VDateTimeServer::kFormatLocal ? time_.offset : 0;
}

void TDialogEditSchedules::SetupWindow() {
    VDialog::SetupWindow();
    VCentreDialog(this).Centre();
    // An existing session has its own configuration selected; a new one gets the first in the
    // list.
    FillConfigurations(existing_ ? std::string(FieldText(session_.name)) : std::string());
    const unsigned system = time_.format == VDateTimeServer::kFormatGPS     ? kTextTimeGps
                            : time_.format == VDateTimeServer::kFormatLocal ? kTextTimeLocal
                                                                            : kTextTimeUtc;
    SetDlgItemText(IDC_SESSION_TIMESYSTEM, sEditorText(system));
    if (!existing_) {
        session_.start = TimeOfDayNow();
        // Five minutes is the shortest session uCheckSessionTimes accepts. The display drops the
        // seconds of both times alike: 10:20:45 and 10:25:45 show as 10:20 and 10:25, still five
        // minutes apart.
        session_.stop = session_.start + kMinSessionTicks;
    }
    start_->SetText(sTimeOfDayText(session_.start, Offset()));
    stop_->SetText(sTimeOfDayText(session_.stop, Offset()));
    // The days as the user counts them: those of the local start.
    VWeekdays days;
    std::copy(std::begin(session_.weekdays), std::end(session_.weekdays), days.begin());
    // A stored Monday 01:00 with an offset of -5 hours is 360000 - 1800000 = -1440000, so the
    // shift is -1 and the Sunday box is checked. CmOk makes the opposite move.
    days = vShiftWeekdays(days, iDayShift(session_.start + Offset()));
    for (int d = 0; d < 7; ++d)
        CheckDlgButton(DayBox(d), days[static_cast<size_t>(d)] != 0);
}

void TDialogEditSchedules::FillConfigurations(const std::string& select) {
    config_->ClearList();
    std::set<std::string> listed;
    std::string name;
    // Keys are counted from 1 and the first one missing ends the list. The set keeps a name that
    // stands under two keys from being listed twice.
    for (int n = 1; store_.GetGroupNameByKey(name, store_.GroupKey(n).c_str()); ++n)
        if (name != kHiddenSessionGroup && listed.insert(name).second)
            config_->AddString(name);
    // A session's own configuration stays choosable when the store lacks it.
    if (!select.empty() && listed.insert(select).second)
        config_->AddString(select);
    // Looked up after filling, since the position depends on what was listed. With no name or no
    // match the first entry is selected.
    const int at = select.empty() ? -1 : config_->FindExactString(select);
    config_->SetSelIndex(at >= 0 ? at : 0);
}

void TDialogEditSchedules::CmEditGroup() {
    const int at = config_->GetSelIndex();
    VOptionsLogGroupDlg dialog(this, store_, at >= 0 ? config_->GetString(at) : std::string(), true,
                               VOptionsLogGroupDlg::kLogsTab, VOptionsLogGroupDlg::kAllPages, GetModule());
    if (dialog.Execute() < 0) {
        iEditorMessage(this, kTextResourcesUnavailable);
        return;
    }
    // The options dialog may have changed the groups, so the list is read again, and the name the
    // dialog ends with becomes the selection.
    FillConfigurations(dialog.GetName());
}

void TDialogEditSchedules::CmOk() {
    // Lets the fields' validators object before the texts are read.
    if (!CanClose())
        return;
    GPSTEMPS start, stop;
    if (!boReadTimeOfDay(start_->GetText(), Offset(), start) || !boReadTimeOfDay(stop_->GetText(), Offset(), stop)) {
        iEditorMessage(this, kTextStartAfterStop);
        return;
    }
    // Both times have the same offset taken off, so this compares them as typed: 23:00 to 01:00 is
    // refused as a stop before the start.
    if (unsigned message = uCheckSessionTimes(start, stop)) {
        iEditorMessage(this, message);
        return;
    }
    const int at = config_->GetSelIndex();
    // Cut to what the name field holds, so that the store is asked for the same name the session
    // will carry.
    const std::string name = (at >= 0 ? config_->GetString(at) : std::string()).substr(0, kSessionNameChars);
    VWeekdays days{};
    for (int d = 0; d < 7; ++d)
        days[static_cast<size_t>(d)] = IsDlgButtonChecked(DayBox(d)) ? 1 : 0;
    if (std::all_of(days.begin(), days.end(), [](uint8_t on) { return on == 0; })) {
        iEditorMessage(this, kTextNoDay);
        return;
    }
    // The session's own configuration goes into the store now that the user
    // confirms, when the store does not have it.
    if (existing_ && name == FieldText(session_.name) && !store_.HasGroup(name.c_str())) {
        // Must come before the reads below, which would otherwise ask the store for a group it
        // does not have.
        store_.WriteLogs(session_.logs, name.c_str());
        store_.WriteSiteInfo(name.c_str(), session_.site);
        store_.WritePositionInfo(name.c_str(), session_.position);
    }
    SetFieldText(session_.name, name);
    session_.site = store_.ReadSiteInfo(name.c_str());
    session_.position = store_.ReadPositionInfo(name.c_str());
    // Start decides the day. Monday 20:00 at -5 hours is stored as 25:00, so the flag moves to
    // Tuesday and the start becomes 01:00. The shift has to be taken before the start is brought
    // back into its day. When only the stop passes midnight nothing moves, and the stop stays
    // beyond the day's end.
    if (const int shift = iDayShift(start)) {
        days = vShiftWeekdays(days, shift);
        start = TimeOfDayOf(start);
        stop = TimeOfDayOf(stop);
    }
    session_.start = start;
    session_.stop = stop;
    std::copy(days.begin(), days.end(), std::begin(session_.weekdays));
    session_.logs = store_.ReadLogs(name.c_str());
    // Kept equal to the number of logs just read.
    session_.logCount = static_cast<int32_t>(session_.logs.size());
    // Reached only after all checks have passed; each earlier return leaves the dialog open for
    // correction.
    accepted_ = true;
    CloseWindow(IDOK);
}

void TDialogEditSchedules::CmCancel() {
    accepted_ = false;
    CloseWindow(IDCANCEL);
}

void TDialogEditSchedules::CmHelp() { vEditorHelp(this, kSessionHelpContext); }

void vAddSessionEditorResources(TModule& module) {
    // Monday first, because the ids are counted up from IDC_SESSION_MONDAY. Sunday comes last, so
    // IDC_SESSION_SUNDAY must be IDC_SESSION_MONDAY + 6 for DayBox to find its box.
    static constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    TDialogRes res{"Session Editor", 236, 174, false, {
        {TControlKind::GroupBox, IDC_SESSION_LOGGROUP, "Log Data", 6, 4, 224, 34},
        {TControlKind::Static, -1, "Configuration", 12, 19, 52, 10},
        {TControlKind::ComboList, IDC_SESSION_CONFIG, "", 66, 17, 90, 14},
        {TControlKind::Button, IDC_SESSION_EDITGROUP, "&Edit", 166, 16, 50, 14},
        {TControlKind::GroupBox, IDC_SESSION_TIMING, "Timing", 6, 42, 224, 106},
        {TControlKind::Static, -1, "Time System:", 118, 56, 50, 10},
        {TControlKind::Static, IDC_SESSION_TIMESYSTEM, "", 170, 56, 40, 10},
        {TControlKind::Static, -1, "Start Time", 118, 76, 46, 10},
        {TControlKind::Edit, IDC_SESSION_START, "", 170, 74, 40, 12},
        {TControlKind::Static, -1, "Stop Time", 118, 96, 46, 10},
        {TControlKind::Edit, IDC_SESSION_STOP, "", 170, 94, 40, 12},
        {TControlKind::DefButton, IDOK, "OK", 33, 154, 50, 14},
        {TControlKind::Button, IDCANCEL, "Cancel", 93, 154, 50, 14},
        {TControlKind::Button, IDHELP, "Help", 153, 154, 50, 14},
    }};
    // The boxes stand 13 units apart from 54 down to 132, which keeps all seven inside the Timing
    // frame ending at 148.
    for (int i = 0; i < 7; ++i)
        res.Controls.push_back({TControlKind::CheckBox, IDC_SESSION_MONDAY + i, kDays[i], 14, 54 + i * 13, 80, 11});
    module.AddDialog(IDD_SESSION, std::move(res));
}

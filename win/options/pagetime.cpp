/*
 * Edits the time format and zone, with options_ as the state between the controls and the
 * configuration. ReadControls copies the controls into options_; ShowOptions goes the other way,
 * decides which controls are enabled and ends in ShowPreview. Most changes run both in that order,
 * while typing an offset refreshes the preview alone. SetupWindow reads the zone file before the
 * options, because loading and saving them needs the zone names.
 */
#include "win/options/pagetime.h"

#include <memory>

#include "indep/convert/dtserv.h"
#include "platform/os/winuser.h"
#include "platform/ui/controls.h"
#include "win/options/opttexts.h"
#include "win/options/optres.h"
#include "win/owlext/config/cfgmng.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"

using namespace owl;

namespace {

constexpr unsigned short kPreviewFlags = VDateTimeServer::kDate | VDateTimeServer::kTime;
// The position is the format number: 0 for GPS, 1 for UTC, 2 for local time. SetupWindow stores it
// as item data and the preview passes it to VDateTimeServer, so the order must match that class's
// numbering.
constexpr int kFormats[] = {kTextGpsTime, kTextUtcTime, kTextLocalTime};

}  // namespace

VOptionsTimeDPage::VOptionsTimeDPage(TWindow* parent, const std::string& iniFileName,
                                     const std::string& timeZoneFilePath, TModule* module)
    : VOptionsSftTabsDPage(parent, IDD_OPTIONS_TIME, iniFileName, module),
      format_(new TComboBox(this, IDC_TIME_FORMAT)), zones_list_(new TComboBox(this, IDC_TIME_ZONES)),
      preview_(new TEdit(this, IDC_TIME_PREVIEW)), offset_(new TEdit(this, IDC_TIME_OFFSET, 128)),
      standard_(new TRadioButton(this, IDC_TIME_STANDARD)), user_(new TRadioButton(this, IDC_TIME_USER)),
      daylight_(new TCheckBox(this, IDC_TIME_DAYLIGHT)), zoneFile_(timeZoneFilePath) {}

bool VOptionsTimeDPage::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnChildNotify(IDC_TIME_STANDARD, BN_CLICKED, &VOptionsTimeDPage::ZoneKindChanged),
        OnChildNotify(IDC_TIME_USER, BN_CLICKED, &VOptionsTimeDPage::ZoneKindChanged),
        OnChildNotify(IDC_TIME_DAYLIGHT, BN_CLICKED, &VOptionsTimeDPage::FormatOrZoneChanged),
        OnChildNotify(IDC_TIME_OFFSET, EN_CHANGE, &VOptionsTimeDPage::OffsetChanged),
        OnChildNotify(IDC_TIME_FORMAT, CBN_SELCHANGE, &VOptionsTimeDPage::FormatOrZoneChanged),
        OnChildNotify(IDC_TIME_ZONES, CBN_SELCHANGE, &VOptionsTimeDPage::FormatOrZoneChanged),
    };
    return table.Find(*this, info) || VOptionsSftTabsDPage::Find(info);
}

// Before the window exists the moment is only stored, and nowSet_ keeps SetupWindow from replacing
// it with the clock's time.
void VOptionsTimeDPage::SetNow(const GPSTEMPS& now) {
    now_ = now;
    nowSet_ = true;
    if (IsWindow())
        ShowOptions();
}

void VOptionsTimeDPage::SetupWindow() {
    VOptionsSftTabsDPage::SetupWindow();
    if (!nowSet_)
        now_.SetCurrentTime();

    // A missing or invalid file brings a warning, not a failure: the page goes on with whatever
    // names were read.
    zones_ = LoadTimeZoneFile(zoneFile_);
    if (zones_.status == VTimeZoneList::Status::Missing) {
        const std::string text = sFillText(sOptionsText(kTextNoZoneFile), {zoneFile_});
        iMessageBox(GetHandle(), text.c_str(), sOptionsText(kTextTimeCaption).c_str(), os::MB_OK | os::MB_ICONWARNING,
                    nullptr);
    } else if (zones_.status == VTimeZoneList::Status::Invalid) {
        iMessageBox(GetHandle(), sOptionsText(kTextBadZoneFile).c_str(), sOptionsText(kTextTimeCaption).c_str(),
                    os::MB_OK | os::MB_ICONWARNING, nullptr);
    }
    for (const std::string& name : zones_.names)
        zones_list_->AddString(name);
    for (int i = 0; i < 3; ++i) {
        format_->AddString(sOptionsText(kFormats[i]));
        format_->SetItemData(i, static_cast<uintptr_t>(i));
    }

    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TIME", GetIniFileName().c_str()));
    options_ = VTimeOptions::Load(*config, zones_.names);
    // The offset and the daylight mark are put into their controls here and not in ShowOptions, so
    // a later refresh does not overwrite what the user is typing.
    offset_->SetText(options_.userOffset);
    daylight_->SetCheck(options_.daylight);
    ShowOptions();
    SetModified(true);
    // Set last: filling the offset field can itself raise a change notice, which OffsetChanged
    // must ignore until the other controls are filled too.
    setUp_ = true;
}

void VOptionsTimeDPage::ReadControls() {
    // With nothing selected the format falls back to 1, UTC.
    options_.format = format_->GetSelIndex() < 0 ? 1 : static_cast<int>(format_->GetItemData(format_->GetSelIndex()));
    // The radio buttons are disabled while GPS or UTC time is shown; the kind stays as it was.
    if (user_->IsWindowEnabled()) {
        if (standard_->GetCheck() == TCheckBox::BF_CHECKED)
            options_.kind = VZoneKind::Standard;
        else if (user_->GetCheck() == TCheckBox::BF_CHECKED)
            options_.kind = VZoneKind::User;
    }
    const int zone = zones_list_->GetSelIndex();
    // With no zone selected the earlier name is kept, so it is not lost while the list shows no
    // choice.
    if (zone >= 0)
        options_.zoneName = zones_list_->GetString(zone);
    options_.userOffset = offset_->GetText();
    options_.daylight = daylight_->GetCheck() == TCheckBox::BF_CHECKED;
}

void VOptionsTimeDPage::ShowOptions() {
    format_->SetSelIndex(options_.format);
    const bool local = options_.format == VDateTimeServer::kFormatLocal;
    // Without zone names a standard zone cannot be offered, so local time shows as User. The kind
    // in options_ changes only when ReadControls next finds the User button checked.
    const bool standard = options_.kind == VZoneKind::Standard && !zones_.names.empty();
    // Must come before the selection below, which looks up the zone by the name chosen here.
    if (local && standard)
        options_.ChooseZoneIfNone(zones_.names);
    zones_list_->SetSelIndex(zones_list_->FindExactString(options_.zoneName));

    // For local time with a standard zone, Standard is checked, the list and daylight box are
    // enabled and the offset is disabled. For GPS or UTC both buttons are cleared and disabled,
    // which is why ReadControls tests the enabled state before it reads them.
    standard_->SetCheck(local && standard);
    user_->SetCheck(local && !standard);
    standard_->EnableWindow(local && !zones_.names.empty());
    user_->EnableWindow(local);
    zones_list_->EnableWindow(local && standard);
    daylight_->EnableWindow(local && standard);
    offset_->EnableWindow(local && !standard);
    ShowPreview();
}

// Formats the fixed moment in now_, so the preview does not tick; it changes only with the format,
// the offset or SetNow.
void VOptionsTimeDPage::ShowPreview() {
    VDateTimeServer server;
    server.SetTimeFormatAndOffset(options_.format, options_.OffsetHundredths(true));
    char text[32];
    server.FormatTime(now_, kPreviewFlags, text, sizeof text, " ");
    preview_->SetText(text);
}

void VOptionsTimeDPage::ZoneKindChanged() {
    // Reading must come first, or ShowOptions would put the old choice back over the user's click.
    ReadControls();
    ShowOptions();
}

void VOptionsTimeDPage::FormatOrZoneChanged() {
    ReadControls();
    ShowOptions();
}

// Each keystroke: only the preview follows, so that nothing else on the
// page changes (or takes the focus) while the user types.
void VOptionsTimeDPage::OffsetChanged() {
    // Reading half-filled controls would spoil the loaded options: an unselected format, for
    // example, would turn into UTC.
    if (!setUp_)
        return;
    ReadControls();
    ShowPreview();
}

bool VOptionsTimeDPage::CanClose() {
    if (!VOptionsSftTabsDPage::CanClose())
        return false;
    if (!IsWindow())
        return true;
    ReadControls();
    // A standard zone is picked from a list; only an offset typed by the user can be malformed.
    if (options_.kind != VZoneKind::User)
        return true;
    const std::string error = sUserOffsetError(options_.userOffset);
    if (error.empty())
        return true;
    iMessageBox(GetHandle(), error.c_str(), GetModule()->GetName().c_str(), os::MB_OK | os::MB_ICONEXCLAMATION, nullptr);
    offset_->SetFocus();
    return false;
}

bool VOptionsTimeDPage::Save() {
    // Reads the controls again, so saving does not depend on CanClose having run just before.
    ReadControls();
    std::unique_ptr<VConfigManagerAbstract> config(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TIME", GetIniFileName().c_str()));
    // A failed write returns before the notice, so nobody is told of settings that were not
    // stored.
    if (!options_.Save(*config, zones_.names))
        return false;
    NotifyOptionsChanged("TIME", 0);
    return true;
}

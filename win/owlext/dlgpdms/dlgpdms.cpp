/*
 * Converts between one angle in radians and three edit fields plus a hemisphere list on a tab
 * page. SetAngle stores the angle and, once the window exists, writes it out through Show;
 * GetAngle parses the fields back, or returns the stored angle while there is no window. Leaving a
 * field reaches CheckDegrees by way of EvCommand, which may rewrite what was typed. CanClose runs
 * the base class's checks first and then tests the fields together.
 */
#include "win/owlext/dlgpdms/dlgpdms.h"

#include <cmath>

#include "indep/except/pointer.h"
#include "indep/except/vxbase.h"
#include "platform/ui/controls.h"
#include "platform/ui/filtval.h"
#include "win/owlext/validatr/floatval.h"
#include "win/winext/msgboxr.h"

VDMSDPage::VDMSDPage(owl::TWindow* parent, owl::TResId templateId, int kind, unsigned decimals,
                     owl::TModule* module)
    : TSftTabsPage(parent, templateId, module), decimals_(decimals > 10 ? 10 : decimals), kind_(kind) {
    const bool latitude = kind == kDMSLatitude;
    // The limits leave room for a minus sign: "-90" takes three characters, "-360" four.
    degrees_ = new owl::TEdit(this, IDC_DMS_DEGREES, latitude ? 3 : 4);
    minutes_ = new owl::TEdit(this, IDC_DMS_MINUTES, 2);
    // Two digits, the point and the decimals: with 5 decimals that makes 8 characters, as in
    // "15.50000".
    seconds_ = new owl::TEdit(this, IDC_DMS_SECONDS, decimals_ + 3);
    hemisphere_ = new owl::TComboBox(this, IDC_DMS_HEMISPHERE);
    degrees_->SetValidator(latitude ? new TFloatValidator(-90, 90, 0) : new TFloatValidator(-360, 360, 0));
    minutes_->SetValidator(new TFloatValidator(0, 59, 0));
    // The upper limit sits just above the largest value that can be typed with these decimals.
    // With 2 decimals it is 60 - 0.009999 = 59.990001, so 59.99 passes and 60 does not.
    seconds_->SetValidator(
        new TFloatValidator(0, 60 - 0.9999 * std::pow(10.0, -static_cast<int>(decimals_)), static_cast<int>(decimals_)));
}

void VDMSDPage::SetupWindow() {
    vAssert(kind_ == kDMSLatitude || kind_ == kDMSLongitude);
    TSftTabsPage::SetupWindow();
    std::string positive, negative;
    vDMSHemispheres(kind_, positive, negative);
    hemisphere_->ClearList();
    // The positive hemisphere has to be entry 0 and the negative one entry 1, because CheckDegrees
    // selects entry 1 when it takes a minus sign off the degrees.
    hemisphere_->AddString(positive.substr(0, 4));
    hemisphere_->AddString(negative.substr(0, 4));
    // Shows an angle that was set before the window existed; the list must be filled by then, as
    // this selects one of its entries.
    SetAngle(lastAngle_);
}

VDMSFields VDMSDPage::Fields() const {
    return VDMSFields{degrees_->GetText(), minutes_->GetText(), seconds_->GetText(), hemisphere_->GetSelIndex()};
}

double VDMSDPage::GetAngle() const {
    if (!IsWindow())
        return lastAngle_;
    return dDMSFieldsToRad(Fields(), kind_, decimals_);
}

void VDMSDPage::Show(const VDMSFields& f) {
    degrees_->SetText(f.degrees);
    minutes_->SetText(f.minutes);
    seconds_->SetText(f.seconds);
    hemisphere_->SetSelIndex(f.hemisphere);
}

void VDMSDPage::SetAngle(double radians) {
    lastAngle_ = radians;
    if (!IsWindow())
        return;
    Show(vRadToDMSFields(radians, kind_, decimals_));
    for (owl::TEdit* e : {degrees_, minutes_, seconds_})
        e->ClearModify();
    // Read back after Show, so that IsModified compares the list with what SetAngle selected.
    hemisphereIndex_ = hemisphere_->GetSelIndex();
}

unsigned VDMSDPage::TransferAngle(double* buffer, owl::TTransferDirection direction) {
    switch (direction) {
    case owl::tdGetData:
        *VXCheckPtr(buffer) = GetAngle();
        break;
    case owl::tdSetData:
        SetAngle(*VXCheckPtr(buffer));
        break;
    // A size query leaves the buffer untouched and gets only the return value.
    case owl::tdSizeData:
        break;
    default:
        vThrowAssert(__FILE__, __LINE__);
    }
    return sizeof(double);
}

bool VDMSDPage::IsModified() const {
    return degrees_->IsModified() || minutes_->IsModified() || seconds_->IsModified() ||
           hemisphere_->GetSelIndex() != hemisphereIndex_;
}

bool VDMSDPage::EnableControls(bool enable) {
    // The element type is spelled out because edits and combo box share only a base class.
    for (owl::TWindow* w : std::initializer_list<owl::TWindow*>{degrees_, minutes_, seconds_, hemisphere_})
        w->EnableWindow(enable);
    return !IsWindowEnabled();
}

void VDMSDPage::CheckDegrees(bool withMessage) {
    VDMSFields f = Fields();
    // The texts written back below are taken from f after the check: "-95" comes back as "95",
    // with the sign moved to the hemisphere list.
    const VDegreesCheck check = vCheckDegrees(f, kind_, decimals_, withMessage);
    if (!check.message.empty()) {
        iMessageBox(GetHandle(), check.message.c_str(), owl::ValidatorCaption(this).c_str(),
                    os::MB_ICONWARNING | os::MB_OK | os::MB_TASKMODAL, nullptr);
        degrees_->SetFocus();
    }
    if (check.zeroMinutesAndSeconds) {
        minutes_->SetText(f.minutes);
        seconds_->SetText(f.seconds);
    }
    if (check.normalised) {
        hemisphere_->SetSelIndex(1);
        degrees_->SetText(f.degrees);  // the text counts as typed by the user
    }
}

owl::TResult VDMSDPage::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) {
    if (notifyCode == owl::EN_KILLFOCUS && control) {
        // Leaving minutes or seconds repeats the check without a message, since they can be edited
        // after the degrees were accepted.
        if (id == IDC_DMS_DEGREES)
            CheckDegrees(true);
        else if (id == IDC_DMS_MINUTES || id == IDC_DMS_SECONDS)
            CheckDegrees(false);
    }
    return TSftTabsPage::EvCommand(id, control, notifyCode);
}

bool VDMSDPage::CanClose() {
    if (!TSftTabsPage::CanClose())
        return false;
    if (IsWindow() && !boDMSFieldsInRange(Fields(), kind_)) {
        const char* text = kind_ == kDMSLatitude ? "A latitude must lie between 90 degrees South and North."
                                                 : "A longitude must lie between 360 degrees West and East.";
        iMessageBox(GetHandle(), text, owl::ValidatorCaption(this).c_str(), os::MB_ICONWARNING | os::MB_OK, nullptr);
        degrees_->SetFocus();
        return false;
    }
    return true;
}

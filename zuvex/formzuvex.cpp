/*
 * Runs the window in which the user reads, changes and resets the receiver's settings. Button
 * handlers wrap each call into operations_ in BeginBusy and EndBusy; the operations talk through
 * link_ and report back through the status box methods implemented here. They run on the window's
 * own call stack, and the idle callback of waits_ keeps messages flowing meanwhile, so handlers
 * can be entered during an operation and busy_ guards against a second one. The port choice lives
 * in link_: it is loaded in FormCreate and saved in FormDestroy, or in the destructor if that
 * never ran.
 */
#include "zuvex/formzuvex.h"

#include "classlib/base/numparse.h"
#include "platform/irda/irda.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "zuvex/formcommsetup.h"
#include "zuvex/settings.h"
#include "zuvex/strings.h"

namespace zuvex {

namespace {

// The numbers run on from 101 to 117. The radio items take theirs after IDC_ALARM, so keep the
// numbers just above 130 free.
enum : int {
    IDC_SETTINGS = 101, IDC_LABELRATE, IDC_RATE, IDC_LABEL1, IDC_LABELMASK, IDC_MASK, IDC_LABEL3, IDC_STATUS,
    IDC_DETECT, IDC_RESET, IDC_APPLY, IDC_TEST, IDC_VERSION, IDC_COMMSETUP, IDC_CLOSE, IDC_HELP, IDC_STOP,
    IDC_ALARM = 130,  // its items follow
};

constexpr int kHelpContextBrand0 = 28, kHelpContextBrand1 = 20;

bool WholeNumber(const std::string& text, int32_t* value) { return boParseLong(text.c_str(), value); }

void Error(owl::TWindow* owner, const std::string& text) { vcl::ShowMessageDlg(owner, text, vcl::TMsgDlgType::Error); }

}  // namespace

// The designer's places, except where the toolkit's font and combo boxes
// need more room: the rate label wraps, the boxes, the operation buttons and
// the alarm group are wider, and the unit labels and the group move right.
TFormZuvex::TFormZuvex()
    : vcl::TForm("", 388, 300), link_(*this, waits_), operations_(link_, *this),
      groupBoxSettings_(new vcl::TGroupBox(this, IDC_SETTINGS, "", 4, 6, 379, 256)),
      labelObsRate_(new vcl::TLabel(this, IDC_LABELRATE, "", 13, 27, 120, 34, true)),
      comboObsRate_(new vcl::TComboBox(this, IDC_RATE, 136, 31, 76, 21, true)),
      label1_(new vcl::TLabel(this, IDC_LABEL1, "(s)", 216, 35, 30, 17)),
      labelMaskAngle_(new vcl::TLabel(this, IDC_LABELMASK, "", 13, 69, 120, 17)),
      comboElevMask_(new vcl::TComboBox(this, IDC_MASK, 136, 63, 76, 21, true)),
      label3_(new vcl::TLabel(this, IDC_LABEL3, "(deg.)", 216, 67, 40, 17)),
      radioGroupAlarm_(new vcl::TRadioGroup(this, IDC_ALARM, "", 258, 11, 124, 85, {"", "", ""})),
      memoStatus_(new vcl::TMemo(this, IDC_STATUS, 8, 106, 362, 107)),
      buttonDetect_(new vcl::TButton(this, IDC_DETECT, "", 30, 223, 100, 25)),
      buttonReset_(new vcl::TButton(this, IDC_RESET, "", 144, 223, 100, 25)),
      buttonApply_(new vcl::TButton(this, IDC_APPLY, "", 258, 223, 100, 25)),
      buttonTest_(new vcl::TButton(this, IDC_TEST, "T", 352, 229, 13, 25)),
      buttonVersion_(new vcl::TButton(this, IDC_VERSION, "V", 365, 229, 12, 25)),
      buttonCommSetup_(new vcl::TButton(this, IDC_COMMSETUP, "", 21, 270, 90, 25)),
      buttonClose_(new vcl::TButton(this, IDC_CLOSE, "", 154, 270, 80, 25)),
      buttonHelp_(new vcl::TButton(this, IDC_HELP, "", 282, 270, 80, 25)),
      buttonStop_(new vcl::TButton(this, IDC_STOP, "Cancel", 144, 223, 100, 25))
{
    // Lets FormKeyDown see Ctrl+Shift+V whichever control has the focus.
    KeyPreview = true;
    // Typing into the boxes and clicking the alarm group change nothing
    // until Apply; leaving a box checks its number.
    comboObsRate_->OnExit = [this] { ComboObsRateExit(); };
    comboElevMask_->OnExit = [this] { ComboElevMaskExit(); };
    buttonDetect_->OnClick = [this] { ButtonDetectClick(); };
    buttonReset_->OnClick = [this] { ButtonResetClick(); };
    buttonApply_->OnClick = [this] { ButtonApplyClick(); };
    buttonTest_->OnClick = [this] { ButtonTestClick(); };
    buttonVersion_->OnClick = [this] { ButtonVersionClick(); };
    buttonCommSetup_->OnClick = [this] { ButtonCommSetupClick(); };
    buttonClose_->OnClick = [this] { ButtonCloseClick(); };
    buttonHelp_->OnClick = [this] { ButtonHelpClick(); };
    // In the operation buttons' place while one runs: its waits end at once.
    buttonStop_->SetVisible(false);
    // Disabling the button first marks the cancel as already asked for; CmCancel tests that state
    // before it clicks again.
    buttonStop_->OnClick = [this] {
        buttonStop_->SetEnabled(false);
        waits_.Cancel();
    };
    buttonHelp_->SetHint("Help about this dialog");
    for (const char* rate : {"1", "5", "10", "15", "20", "30", "60"})
        comboObsRate_->AddItem(rate);
    for (const char* mask : {"0", "5", "10", "15", "20", "25", "30"})
        comboElevMask_->AddItem(mask);
    // While a serial operation waits, the window keeps painting and answering.
    waits_.SetIdle([] {
        // Clicks on Cancel arrive through this pump while the operation's handler is still on the
        // stack, which is also why EvClose must refuse until it has returned.
        owl::PumpWaitingMessages();
        return 0;
    });
}

TFormZuvex::~TFormZuvex()
{
    // A window never shown still keeps the port choice it was given.
    if (!saved_)
        SavePortSettings();
}

// --- status box ---

int TFormZuvex::AddLine(const std::string& line)
{
    // The index returned is what ReceiverLink later gives to AppendTo to extend its progress line;
    // it holds until Clear empties the box.
    memoStatus_->Add(line);
    return memoStatus_->Count() - 1;
}

void TFormZuvex::AppendTo(int index, const std::string& text)
{
    memoStatus_->SetLine(index, memoStatus_->Line(index) + text);
}

void TFormZuvex::Clear() { memoStatus_->Clear(); }

// --- life cycle ---

void TFormZuvex::ApplyBrandTexts()
{
    const int brand = link_.brand;
    SetCaption(BrandText(brand, 10060, 10061));
    buttonDetect_->SetHint(BrandText(brand, 10000, 10003));
    buttonApply_->SetHint(BrandText(brand, 10001, 10004));
    buttonReset_->SetHint(BrandText(brand, 10002, 10005));
    groupBoxSettings_->SetCaption(Text(10010));
    radioGroupAlarm_->SetCaption(Text(10011));
    labelObsRate_->SetCaption(Text(10021));
    labelMaskAngle_->SetCaption(Text(10022));
    buttonApply_->SetCaption(Text(10030));
    buttonReset_->SetCaption(Text(10031));
    buttonDetect_->SetCaption(Text(10032));
    buttonCommSetup_->SetCaption(Text(10033));
    buttonClose_->SetCaption(Text(10034));
    buttonHelp_->SetCaption(Text(10035));
    // Replaces the three empty items from the constructor, so the selection is made after this, in
    // FormCreate.
    radioGroupAlarm_->SetItems({Text(10050), Text(10051), Text(10052)});
}

void TFormZuvex::FormCreate()
{
    // The brand must be known before any text is chosen.
    link_.brand = ReadBrand();
    ApplyBrandTexts();
    // Index 2 is a rate of 10 and index 1 a mask of 5, by the order in which the constructor
    // filled the boxes. These are only starting values on screen; values_ is filled by
    // ShowSettings or ValidateInputs.
    comboObsRate_->SetItemIndex(2);
    comboElevMask_->SetItemIndex(1);
    radioGroupAlarm_->SetItemIndex(2);
    Clear();
    AddLine(BrandText(link_.brand, 1000, 1019));
    // LoadPortSettings switches the mode to Infrared but never back to Serial, so the serial
    // default has to be set before it is called.
    link_.mode = ReceiverLink::Mode::Serial;
    link_.portIndex = 0;
    link_.currentBaud = kInitialBaud;
    link_.irdaDeviceName.clear();
    LoadPortSettings();
    buttonVersion_->SetVisible(false);
    buttonTest_->SetVisible(false);
    // Paired with IrdaLibTerm in FormDestroy.
    irda::IrdaLibInit();
    buttonClose_->SetFocus();
}

void TFormZuvex::FormDestroy()
{
    irda::IrdaLibTerm();
    SavePortSettings();
}

void TFormZuvex::LoadPortSettings()
{
    // The qualifier is needed: a plain LoadPortSettings would name this method itself. A negative
    // index stands for infrared, and only then is the stored device name taken over.
    const PortChoice choice = zuvex::LoadPortSettings();
    link_.portIndex = choice.portIndex;
    if (choice.portIndex < 0) {
        link_.irdaDeviceName = choice.irdaDeviceName.substr(0, kIrdaNameSize);
        link_.mode = ReceiverLink::Mode::Infrared;
    }
}

void TFormZuvex::SavePortSettings()
{
    // Tells the destructor that the choice has been written, so it does not write it a second
    // time.
    saved_ = true;
    zuvex::SavePortSettings({link_.portIndex, link_.irdaDeviceName});
}

// --- busy period ---

void TFormZuvex::BeginBusy()
{
    // A cancel left over from the previous operation would end this one's waits at once, so it is
    // cleared before ShowBusy makes Cancel available. Each BeginBusy needs its EndBusy, or the
    // window can no longer be closed.
    busy_ = true;
    waits_.ClearCancel();
    cursor_.emplace();
    ShowBusy(true);
}

void TFormZuvex::EndBusy()
{
    cursor_.reset();
    ShowBusy(false);
    busy_ = false;
}

void TFormZuvex::ShowBusy(bool busy)
{
    // Cancel has the same place as Reset, so these buttons are hidden rather than disabled. The
    // focus moves to Cancel because the control that had it may just have been hidden or is about
    // to be disabled.
    for (vcl::TButton* b : {buttonApply_, buttonDetect_, buttonReset_})
        b->SetVisible(!busy);
    buttonStop_->SetEnabled(busy);
    buttonStop_->SetVisible(busy);
    if (busy)
        buttonStop_->SetFocus();
    for (vcl::TButton* b : {buttonCommSetup_, buttonClose_, buttonHelp_})
        b->SetEnabled(!busy);
    comboObsRate_->SetEnabled(!busy);
    comboElevMask_->SetEnabled(!busy);
    radioGroupAlarm_->SetEnabled(!busy);
}

// The window cannot be closed from inside while an operation runs.
void TFormZuvex::EvClose()
{
    if (!busy_)
        vcl::TForm::EvClose();
}

// Escape while an operation runs is its Cancel.
void TFormZuvex::CmCancel()
{
    // After the first Escape or click the Cancel button is disabled, so further Escapes do nothing
    // until the operation ends; they do not close the window.
    if (!busy_)
        vcl::TForm::CmCancel();
    else if (buttonStop_->Enabled())
        buttonStop_->Click();
}

// --- settings ---

void TFormZuvex::ShowSettings(const ConfigValues& values)
{
    // An alarm value above 2 has no radio item and clears the selection: 7 shows as -1. Applying
    // without choosing an item then gives 2, by the mapping in ValidateInputs.
    values_ = values;
    comboObsRate_->SetText(std::to_string(values.rate));
    comboElevMask_->SetText(std::to_string(values.mask));
    radioGroupAlarm_->SetItemIndex(values.alarm <= 2 ? values.alarm : -1);
}

bool TFormZuvex::ValidateInputs()
{
    // Checks the rate, then the mask, and stops at the first bad one with the focus on its box.
    // Each number is stored as soon as it passes: with rate 30 and mask 95, values_.rate becomes
    // 30 while values_.mask keeps its old value. Use values_ for an operation only after a true
    // result.
    int32_t rate = 0, mask = 0;
    if (!WholeNumber(comboObsRate_->Text(), &rate)) {
        comboObsRate_->SetFocus();
        Error(this, "The observation data rate must be an integer value.");
        return false;
    }
    if (rate < 0 || rate > 600) {
        comboObsRate_->SetFocus();
        Error(this, "Value is not in the range 0 to 600.");
        return false;
    }
    values_.rate = rate;
    if (!WholeNumber(comboElevMask_->Text(), &mask)) {
        comboElevMask_->SetFocus();
        Error(this, "The receiver mask angle must be an integer value.");
        return false;
    }
    if (mask < 0 || mask > 90) {
        comboElevMask_->SetFocus();
        Error(this, "Value is not in the range 0 to 90.");
        return false;
    }
    values_.mask = mask;
    const int alarm = radioGroupAlarm_->ItemIndex();
    values_.alarm = static_cast<uint8_t>(alarm == 0 ? 0 : alarm == 1 ? 1 : 2);
    return true;
}

void TFormZuvex::ComboObsRateExit()
{
    // Text that is not a whole number only brings the focus back, without a message; a number
    // outside 0 to 600 also brings one. Nothing is stored in values_ here.
    int32_t rate = 0;
    if (!WholeNumber(comboObsRate_->Text(), &rate)) {
        comboObsRate_->SetFocus();
        return;
    }
    if (rate < 0 || rate > 600) {
        comboObsRate_->SetFocus();
        Error(this, Text(5000));
    }
}

void TFormZuvex::ComboElevMaskExit()
{
    // There are three outcomes for a number: 0 to 50 passes silently, 51 to 90 passes with a
    // warning, and the rest brings the focus back with an error. So 60 warns here and is still
    // accepted by ValidateInputs, whose limit is 90.
    int32_t mask = 0;
    if (!WholeNumber(comboElevMask_->Text(), &mask)) {
        comboElevMask_->SetFocus();
        return;
    }
    if (mask >= 0 && mask <= 50)
        return;
    if (mask > 50 && mask <= 90) {
        vcl::ShowMessageDlg(this, "The elevation mask angle provided is abnormally high.", vcl::TMsgDlgType::Warning);
        return;
    }
    comboElevMask_->SetFocus();
    Error(this, "The elevation mask angle provided is not valid.");
}

// --- buttons ---

void TFormZuvex::ButtonDetectClick()
{
    BeginBusy();
    // Values that were read come back through the callback, and ShowSettings puts them into
    // values_ and the controls together.
    operations_.DetectCurrent([this](const ConfigValues& v) { ShowSettings(v); });
    EndBusy();
}

void TFormZuvex::ButtonApplyClick()
{
    // Checked before the busy period, because ShowBusy disables the boxes and a refused one has to
    // take the focus.
    if (!ValidateInputs())
        return;
    BeginBusy();
    operations_.ApplyNew(values_);
    EndBusy();
    buttonClose_->SetFocus();
}

void TFormZuvex::ButtonResetClick()
{
    BeginBusy();
    operations_.ResetAll();
    EndBusy();
    buttonClose_->SetFocus();
}

void TFormZuvex::ButtonVersionClick()
{
    // The key shortcut reaches this method even while the controls are disabled, so the test here
    // is what keeps a second operation off the same link.
    if (busy_)
        return;
    BeginBusy();
    operations_.ReadVersionInfo();
    EndBusy();
}

bool TFormZuvex::FormKeyDown(int key, vcl::TShiftState shift)
{
    // The shift state must match exactly, so adding Alt does not trigger it. The key counts as
    // handled even when ButtonVersionClick returns early because of busy_.
    if (key != 'V' || shift != (vcl::ssShift | vcl::ssCtrl))
        return false;
    ButtonVersionClick();
    return true;
}

void TFormZuvex::ButtonTestClick()
{
    std::vector<std::string> names;
    // front() below needs at least one name. Neither link_ nor the port choice is touched.
    if (ListIrdaDeviceNames(names) != kSOk || names.empty()) {
        vcl::ShowMessageDlg(this, "No IrDA devices found within range!", vcl::TMsgDlgType::Warning);
        return;
    }
    vcl::ShowMessageDlg(this, "At least one IrDA Device found:  " + names.front(), vcl::TMsgDlgType::Information);
}

void TFormZuvex::ButtonCommSetupClick()
{
    TFormCommSetup setup;
    if (setup.ShowModal() != vcl::mrOk)
        return;
    // The choice takes effect at the next Connect and reaches the stored settings when the window
    // is destroyed. Going to serial leaves the last infrared name in place, and it is saved along
    // with the port index.
    link_.portIndex = setup.ChosenPortIndex();
    if (link_.portIndex < 0) {
        link_.mode = ReceiverLink::Mode::Infrared;
        link_.irdaDeviceName = setup.ChosenDeviceName().substr(0, kIrdaNameSize);
    } else {
        link_.mode = ReceiverLink::Mode::Serial;
    }
}

// ShowZuvexDlg ignores the modal result, so closing this way discards nothing.
void TFormZuvex::ButtonCloseClick() { SetModalResult(vcl::mrCancel); }

void TFormZuvex::ButtonHelpClick()
{
    // The part after '>' names the help window in which WinHelp shows the topic.
    owl::WinHelp(this, HelpFile() + ">second", owl::HELP_CONTEXT,
                 link_.brand == 1 ? kHelpContextBrand1 : kHelpContextBrand0);
}

}  // namespace zuvex

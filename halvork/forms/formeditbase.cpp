// The editor's "RTK Base" page: its controls, loading the base record into
// them, the enabling rules, the station ID kept valid while it is typed,
// and writing the record back at OK.

#include <algorithm>
#include <cctype>

#include "halvork/core/catalogue.h"
#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/numberfields.h"

namespace halvork {

namespace {

// These texts are shown in the list and turned back into the averaging time by SaveBasePage, so
// each must stay a plain number.
constexpr const char* kAveragingTimes[] = {"1.0", "2.0", "3.0", "5.0", "10.0", "30.0", "60.0"};
constexpr const char* kRtcaShortId = "The Station ID must be 4 characters long for RTCA corrections.";

// Whole degrees, minutes and seconds as the edits show them: minutes with
// two digits, seconds with two digits before the point and five after.
void ShowDms(int32_t degrees, int32_t minutes, double seconds, vcl::TEdit& d, vcl::TEdit& m, vcl::TEdit& s)
{
    // Emptied first, so that the limiter sees no minutes or seconds of
    // another angle beside the new degrees.
    m.SetText("");
    s.SetText("");
    d.SetText(std::to_string(degrees));
    m.SetText(minutes > 9 ? std::to_string(minutes) : "0" + std::to_string(minutes));
    // The format does not pad, so the zero is put in front by hand: 7.5 becomes "07.50000" and
    // 12.25 becomes "12.25000".
    s.SetText(FormatWithDot(seconds >= 10 ? "%.5lf" : "0%.5lf", seconds));
}

// One angle without its hemisphere, which SaveBasePage takes from the N/S or E/W list and passes
// on separately.
struct DmsFields {
    int32_t degrees = 0;
    int32_t minutes = 0;
    double seconds = 0;
};

// Unreadable edits count 0.
DmsFields ReadDms(const vcl::TEdit& d, const vcl::TEdit& m, const vcl::TEdit& s)
{
    DmsFields out;
    // Shared by both reads but used only when a read succeeds, so unreadable minutes give 0 and
    // not the degrees left over.
    int value = 0;
    out.degrees = ReadIntegerText(d.Text(), value) ? value : 0;
    out.minutes = ReadIntegerText(m.Text(), value) ? value : 0;
    double seconds = 0;
    out.seconds = ReadRealText(s.Text(), seconds) ? seconds : 0;
    return out;
}

// Ignores letter case. The cast to unsigned char is needed because std::toupper is undefined for
// negative values other than EOF.
bool IsRtca(const std::string& format)
{
    std::string upper = format;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "RTCA";
}

}  // namespace

// The handlers are attached last, after the lists are filled and the controls are on the sheet, so
// nothing done while building the page can run them.
void TFormEditConfiguration::BuildBasePage()
{
    RtkBasePage& b = rtkBase_;
    b.sheet = pageControl_->AddSheet("RTK Base");
    // Each choice of position sits in its group box, the ID choice in its own.
    b.configure = new vcl::TCheckBox(this, nextId_++, "Configure as RTK base ", 22, 174, 300, 22);
    b.knownGroup = new vcl::TGroupBox(this, nextId_++, "WGS84 known position", 22, 198, 462, 104);
    b.fixedKnown = new vcl::TRadioButton(this, nextId_++, "Fixed known position", 32, 214, 220, 22);
    // The two position buttons lie in different boxes but make one choice, which starts here; the
    // call on defaultId starts the separate ID choice.
    b.fixedKnown->StartChoice();
    b.latLabel = new vcl::TLabel(this, nextId_++, "Latitude:", 32, 246, 68, 18);
    b.latDegrees = new vcl::TEdit(this, nextId_++, "0", 104, 240, 40, 26);
    b.latMinutes = new vcl::TEdit(this, nextId_++, "0", 148, 240, 34, 26);
    b.latSeconds = new vcl::TEdit(this, nextId_++, "0", 186, 240, 84, 26);
    b.northing = new vcl::TComboBox(this, nextId_++, 274, 238, 70, 30, false);
    b.lonLabel = new vcl::TLabel(this, nextId_++, "Longitude:", 32, 276, 68, 18);
    b.lonDegrees = new vcl::TEdit(this, nextId_++, "0", 104, 270, 40, 26);
    b.lonMinutes = new vcl::TEdit(this, nextId_++, "0", 148, 270, 34, 26);
    b.lonSeconds = new vcl::TEdit(this, nextId_++, "0", 186, 270, 84, 26);
    b.easting = new vcl::TComboBox(this, nextId_++, 274, 268, 70, 30, false);
    b.heightLabel = new vcl::TLabel(this, nextId_++, "Ell. height (m):", 360, 246, 110, 18);
    b.ellHeight = new vcl::TEdit(this, nextId_++, "0", 360, 270, 110, 26);
    b.averageGroup = new vcl::TGroupBox(this, nextId_++, "Averaged position", 22, 306, 462, 52);
    b.fixedAverage = new vcl::TRadioButton(this, nextId_++, "Fixed averaged position", 32, 328, 200, 22);
    b.avgTimeLabel = new vcl::TLabel(this, nextId_++, "Time (mins):", 250, 332, 90, 18);
    b.avgTime = new vcl::TComboBox(this, nextId_++, 344, 324, 96, 30, false);
    auto* idGroup = new vcl::TGroupBox(this, nextId_++, "RTK base ID", 22, 362, 462, 112);
    b.defaultId = new vcl::TRadioButton(this, nextId_++, "Use default broadcast ID", 32, 380, 210, 22);
    b.defaultId->StartChoice();
    b.specifyId = new vcl::TRadioButton(this, nextId_++, "Specify broadcast ID", 262, 380, 210, 22);
    b.formatLabel = new vcl::TLabel(this, nextId_++, "Station ID format:", 32, 412, 120, 18);
    b.txFormat = new vcl::TComboBox(this, nextId_++, 156, 406, 96, 30, false);
    b.idLabel = new vcl::TLabel(this, nextId_++, "Station ID:", 262, 412, 80, 18);
    b.id = new vcl::TEdit(this, nextId_++, "", 346, 406, 80, 26);
    b.note = new vcl::TLabel(this, nextId_++,
                             "Note: Different RTK correction formats be sent at the sametime using different ports, "
                             "but the same Station ID will be used.",
                             32, 440, 442, 32, true);
    b.latDegrees->LimitText(3);
    // Four is also the length RTCA needs, so with this limit the checks for fewer than four
    // characters are enough to demand exactly four.
    b.id->LimitText(4);
    // The positive hemisphere stands first in both lists, as LoadBasePage selects item 0 for
    // values from zero up. SaveBasePage compares the texts "N" and "E", so these must match too.
    for (const char* sign : {"N", "S"})
        b.northing->AddItem(sign);
    for (const char* sign : {"E", "W"})
        b.easting->AddItem(sign);
    for (const char* minutes : kAveragingTimes)
        b.avgTime->AddItem(minutes);
    for (const char16_t* format : kStationIdFormats)
        b.txFormat->AddItem(Ui(format));
    // The controls are children of the form, so a new one must also be listed here to belong to
    // the page. idGroup is local because no later step on this page needs it.
    for (owl::TWindow* c : std::initializer_list<owl::TWindow*>{
             b.configure, b.knownGroup, b.fixedKnown, b.latLabel, b.latDegrees, b.latMinutes, b.latSeconds,
             b.northing, b.lonLabel, b.lonDegrees, b.lonMinutes, b.lonSeconds, b.easting, b.heightLabel,
             b.ellHeight, b.averageGroup, b.fixedAverage, b.avgTimeLabel, b.avgTime, idGroup, b.defaultId,
             b.specifyId, b.formatLabel, b.txFormat, b.idLabel, b.id, b.note})
        b.sheet->Add(c);

    b.configure->OnClick = [this] { CheckBoxBaseConfigureClick(); };
    b.fixedKnown->OnClick = [this] { RadioButtonBaseClick(); };
    b.fixedAverage->OnClick = [this] { RadioButtonBaseClick(); };
    b.defaultId->OnClick = [this] { RadioButtonBaseIDClick(); };
    b.specifyId->OnClick = [this] { RadioButtonBaseIDClick(); };
    b.txFormat->OnChange = [this] { ComboBoxBaseTxFormatChange(); };
    b.id->OnChange = [this] { EditBaseIDChange(); };
    b.id->OnExit = [this] { EditBaseIDExit(); };
    // The pointer is captured by value, because the loop variable is gone by the time the handler
    // runs.
    for (vcl::TEdit* edit : {b.latDegrees, b.latMinutes, b.latSeconds, b.lonDegrees, b.lonMinutes, b.lonSeconds,
                             b.ellHeight})
        edit->OnChange = [this, edit] { EditNumericTextChange(*edit); };
}

// Shows the record in the controls. The order matters, because setting a control can run handlers
// that use other controls or write to edited_: the format comes before the ID choice, and the ID
// text comes last.
void TFormEditConfiguration::LoadBasePage()
{
    const RTKBaseLog& base = edited_->RtkBase;
    RtkBasePage& b = rtkBase_;
    b.configure->SetChecked(base.Enabled);
    (base.FixedPos ? b.fixedKnown : b.fixedAverage)->SetChecked(true);
    int32_t degrees = 0, minutes = 0;
    double seconds = 0;
    base.Position.GetLatitudeDms(&degrees, &minutes, &seconds);
    ShowDms(degrees, minutes, seconds, *b.latDegrees, *b.latMinutes, *b.latSeconds);
    // Zero counts as north, and as east below; a longitude of -73.25 selects "W".
    b.northing->SetItemIndex(base.Position.Latitude() >= 0 ? 0 : 1);
    base.Position.GetLongitudeDms(&degrees, &minutes, &seconds);
    ShowDms(degrees, minutes, seconds, *b.lonDegrees, *b.lonMinutes, *b.lonSeconds);
    b.easting->SetItemIndex(base.Position.Longitude() >= 0 ? 0 : 1);
    b.ellHeight->SetText(FormatWithDot("%.3lf", base.Position.Height()));
    SelectByValue(*b.avgTime, base.AvgMin);
    // A stored format that the list does not have falls back to the first item, so the ID rules
    // have a format to work with.
    const int format = b.txFormat->FindExactString(Ui(base.Format));
    b.txFormat->SetItemIndex(format >= 0 ? format : 0);
    // The default ID takes the place of the stored one: the click does it
    // when the choice changes, and so it is done here when it does not.
    vcl::TRadioButton* idChoice = base.CustomID ? b.specifyId : b.defaultId;
    // Must be read before SetChecked, after which the button is checked in either case.
    const bool clicks = !idChoice->Checked();
    idChoice->SetChecked(true);
    if (!clicks)
        RadioButtonBaseIDClick();
    // Read from the record only now, since the default choice has just replaced the ID there; a
    // specified ID is still the stored one.
    b.id->SetText(Ui(edited_->RtkBase.Id));
}

void TFormEditConfiguration::UpdateBasePage()
{
    const bool configure = rtkBase_.configure->Checked();
    // These two come first because UpdateBasePositionControls decides by their Enabled() state.
    rtkBase_.fixedKnown->SetEnabled(configure);
    rtkBase_.fixedAverage->SetEnabled(configure);
    UpdateBasePositionControls();
    UpdateBaseIdControls();
}

void TFormEditConfiguration::UpdateBasePositionControls()
{
    RtkBasePage& b = rtkBase_;
    // A button counts only when it is both enabled and checked. With the base switched off, "Fixed
    // known position" may still be checked, yet both flags are false and both groups are disabled.
    const bool known = b.fixedKnown->Enabled() && b.fixedKnown->Checked();
    const bool averaged = b.fixedAverage->Enabled() && b.fixedAverage->Checked();
    b.knownGroup->SetEnabled(known);
    for (vcl::TLabel* label : {b.latLabel, b.lonLabel, b.heightLabel})
        label->SetEnabled(known);
    for (vcl::TEdit* edit : {b.latDegrees, b.latMinutes, b.latSeconds, b.lonDegrees, b.lonMinutes, b.lonSeconds,
                             b.ellHeight})
        edit->SetEnabled(known);
    b.northing->SetEnabled(known);
    b.easting->SetEnabled(known);
    b.averageGroup->SetEnabled(averaged);
    b.avgTimeLabel->SetEnabled(averaged);
    b.avgTime->SetEnabled(averaged);
}

void TFormEditConfiguration::UpdateBaseIdControls()
{
    RtkBasePage& b = rtkBase_;
    const bool configure = b.configure->Checked();
    // Enabled before the test of specifyId below, which reads this state. The format list stays
    // usable with either ID choice, because the default ID depends on the format too.
    b.defaultId->SetEnabled(configure);
    b.specifyId->SetEnabled(configure);
    b.txFormat->SetEnabled(configure);
    b.formatLabel->SetEnabled(configure);
    b.note->SetEnabled(configure);
    const bool specify = b.specifyId->Enabled() && b.specifyId->Checked();
    b.id->SetEnabled(specify);
    b.idLabel->SetEnabled(specify);
}

// The tick is stored by SaveBasePage, not here. The other pages and the log count are refreshed
// along with this one.
void TFormEditConfiguration::CheckBoxBaseConfigureClick()
{
    UpdateBasePage();
    UpdateCom1Page();
    UpdateCom2Page();
    UpdateRadioPage();
    UpdateBluetoothPage();
    UpdateInactivePanels();
    UpdateLogCount();
}

// Runs for either ID button. Choosing the default overwrites the ID in the record and the edit;
// choosing to specify one changes neither, so typing starts from the ID already there.
void TFormEditConfiguration::RadioButtonBaseIDClick()
{
    UpdateBaseIdControls();
    if (rtkBase_.defaultId->Checked()) {
        // The record is set before the edit, because the new text runs EditBaseIDChange and
        // through it CheckStationId, which falls back on the record's ID when it refuses a text.
        edited_->RtkBase.Id = DefaultStationId(Wide(rtkBase_.txFormat->Text()));
        rtkBase_.id->SetText(Ui(edited_->RtkBase.Id));
    }
}

// Keeps the edit and the record's ID in step. A valid text is stored; otherwise the edit goes back
// to the record's ID if that suits the format, and failing that to the format's default.
// partialEntry is true while the user types, and false when the format changes or the edit is
// left.
void TFormEditConfiguration::CheckStationId(bool partialEntry)
{
    vcl::TEdit& edit = *rtkBase_.id;
    const WideString format = Wide(rtkBase_.txFormat->Text());
    const WideString text = Wide(edit.Text());
    // A reference, so the assignment below writes straight into the edited configuration.
    WideString& id = edited_->RtkBase.Id;
    if (IsValidStationId(format, text, partialEntry)) {
        id = text;
        return;
    }
    // Setting the text runs this again on the text set; the comparisons
    // stop a text that no rule accepts from setting itself once more.
    if (IsValidStationId(format, id, true)) {
        if (id != text) {
            // The caret is read before the text is replaced and then held within the restored
            // text: a refused fourth character leaves it at 4, and going back to "AB1" brings it
            // to 3.
            const int caret = edit.SelStart();
            edit.SetText(Ui(id));
            edit.SetSelStart(std::min(caret, static_cast<int>(edit.Text().size())));
        }
        return;
    }
    // Neither the text nor the record's ID suits the format, as can happen after a change of
    // format. The record is not written here: setting the text leads back into this method, which
    // stores the default once it is accepted.
    const WideString fallback = DefaultStationId(format);
    if (fallback != text)
        edit.SetText(Ui(fallback));
}

void TFormEditConfiguration::ComboBoxBaseTxFormatChange()
{
    // The text must be a complete ID of the new format to be accepted outright. The record's ID is
    // tested by the looser partial rule, so an unfinished ID equal to it stays in the edit.
    CheckStationId(false);
    // The default ID is the new format's.
    if (rtkBase_.defaultId->Checked())
        RadioButtonBaseIDClick();
}

// Turns the text to capitals before checking it. For "ab" the first run sets "AB" and returns; the
// nested run finds nothing to change and goes on to CheckStationId.
void TFormEditConfiguration::EditBaseIDChange()
{
    vcl::TEdit& edit = *rtkBase_.id;
    const std::string text = edit.Text();
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != text) {
        // Kept so that typing in the middle of the ID goes on at the same place after the text is
        // replaced.
        const int caret = edit.SelStart();
        edit.SetText(upper);  // runs this again
        edit.SetSelStart(caret);
        return;
    }
    CheckStationId(true);
}

// Judges the ID as finished. A short RTCA ID brings a message and puts the user back at its end,
// with the text left as typed. For other formats an invalid ID goes to CheckStationId without a
// message.
void TFormEditConfiguration::EditBaseIDExit()
{
    vcl::TEdit& edit = *rtkBase_.id;
    const std::string format = rtkBase_.txFormat->Text();
    if (IsRtca(format)) {
        if (edit.Text().size() < 4) {
            vcl::ShowMessageDlg(this, kRtcaShortId, vcl::TMsgDlgType::Error);
            edit.SetFocus();
            edit.SetSelStart(static_cast<int>(edit.Text().size()));
        }
        return;
    }
    if (!IsValidStationId(Wide(format), Wide(edit.Text()), false)) {
        CheckStationId(false);
        // Clears the modal result, so that a closing already asked for does not go through with an
        // ID the user has not seen corrected.
        SetModalResult(vcl::mrNone);
    }
}

// Returns true when a short RTCA ID must stop the caller. It matters only if the mode is RTK base,
// the page is configured and the ID is specified; otherwise the answer is false. With RTCA, "AB1"
// is refused and "AB12" passes.
bool TFormEditConfiguration::RefuseShortRtcaId()
{
    const RtkBasePage& b = rtkBase_;
    if (ListIndexOfText(*comboBoxMode_) != kGroupRtkBase || !b.configure->Checked() || !b.specifyId->Checked() ||
        !IsRtca(b.txFormat->Text()) || b.id->Text().size() >= 4)
        return false;
    // The page is brought to the front first, because EditBaseIDExit moves the focus to the ID
    // edit on it. The conditions above make sure that it takes the RTCA branch and shows the
    // message.
    pageControl_->SetActivePage(b.sheet);
    EditBaseIDExit();
    return true;
}

// Copies the controls into the record whether or not they are enabled, so a known position is kept
// even when averaging is chosen.
void TFormEditConfiguration::SaveBasePage()
{
    RTKBaseLog& base = edited_->RtkBase;
    const RtkBasePage& b = rtkBase_;
    base.Enabled = b.configure->Checked();
    base.FixedPos = b.fixedKnown->Checked();
    const DmsFields lat = ReadDms(*b.latDegrees, *b.latMinutes, *b.latSeconds);
    // The hemisphere goes in as a flag beside the unsigned figures: "W" with 73, 15 and 0 stands
    // for a longitude of -73.25. Edits that cannot be read count as 0.
    base.Position.SetLatitudeDms(b.northing->Text() == "N", lat.degrees, lat.minutes, lat.seconds);
    const DmsFields lon = ReadDms(*b.lonDegrees, *b.lonMinutes, *b.lonSeconds);
    base.Position.SetLongitudeDms(b.easting->Text() == "E", lon.degrees, lon.minutes, lon.seconds);
    base.Position.SetHeight(TextToNumber(b.ellHeight->Text()));
    base.AvgMin = TextToNumber(b.avgTime->Text());
    base.CustomID = b.specifyId->Checked();
    base.Format = Wide(b.txFormat->Text());
    const WideString text = Wide(b.id->Text());
    // Uses the format stored just above and accepts complete IDs only, so an unfinished one is
    // replaced by the format's default in the record.
    base.Id = IsValidStationId(base.Format, text, false) ? text : DefaultStationId(base.Format);
}

}  // namespace halvork

#include "kestrova/dialogs/forms.h"

#include <cstdio>
#include <filesystem>

#include "classlib/base/numparse.h"
#include "kestrova/convert/joboccupations.h"
#include "kestrova/convert/messages.h"
#include "platform/os/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"

#include <wx/window.h>

namespace vcl {

namespace fs = std::filesystem;
using K = owl::TControlKind;
using kestrova::ConversionUi;

namespace {

enum : int {
    IDC_YES = 4000, IDC_YESTOALL = 4001, IDC_NO = 4002, IDC_MSG = 4003, IDC_IMAGE = 4004,
    IDC_FILETYPE = 201, IDC_FILELIST, IDC_OBSINPUT_BTN, IDC_EPHINPUT, IDC_OBSOUT, IDC_EPHOUT,
    IDC_GLOOUT, IDC_OBSOUT_BTN, IDC_EPHOUT_BTN, IDC_GLOOUT_BTN, IDC_ALIGN, IDC_GPSONLY, IDC_NOC2,
    IDC_HELPBTN,
    IDC_AGENCY = 301, IDC_OBSERVER, IDC_ORGANIZATION, IDC_COMMENTS, IDC_ANTSN, IDC_ANTNGS,
    IDC_EAST, IDC_NORTH, IDC_HEIGHT, IDC_MARKERNAME, IDC_MARKERNUMBER,
};

constexpr const char* kTravek = "Travek";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kTavarin = "Tavarin Series";

owl::TDialogRes OverwriteRes(const std::string& path)
{
    char question[1024];
    std::snprintf(question, sizeof question, kestrova::messages::kOverwriteQuestion, path.c_str());
    return {kestrova::messages::kDialogCaption, 220, 70, false, {
        {K::Icon, IDC_IMAGE, "", 8, 10, 21, 20},
        {K::Static, IDC_MSG, question, 36, 8, 176, 32},
        {K::Button, IDC_YES, "Yes", 20, 48, 55, 14},
        {K::DefButton, IDC_YESTOALL, "Yes To All", 82, 48, 55, 14},
        {K::Button, IDC_NO, "No", 144, 48, 55, 14},
    }};
}

owl::TDialogRes HeaderRes(const std::string& caption)
{
    return {caption, 300, 252, false, {
        {K::GroupBox, -1, "Agency Creating RINEX File", 4, 2, 292, 26},
        {K::Edit, IDC_AGENCY, "", 10, 12, 120, 12},
        {K::GroupBox, -1, "Antenna Marker (Point)", 4, 30, 292, 26},
        {K::Static, -1, "Name", 10, 42, 26, 9},            {K::Edit, IDC_MARKERNAME, "", 38, 40, 130, 12},
        {K::Static, -1, "Number", 174, 42, 30, 9},         {K::Edit, IDC_MARKERNUMBER, "", 206, 40, 84, 12},
        {K::GroupBox, -1, "Antenna", 4, 58, 292, 58},
        {K::Static, -1, "S/N", 10, 70, 26, 9},             {K::Edit, IDC_ANTSN, "", 38, 68, 90, 12},
        {K::Static, -1, "NGS ID", 140, 70, 34, 9},         {K::Edit, IDC_ANTNGS, "", 176, 68, 114, 12},
        {K::Static, -1, "Height Delta (m)", 10, 86, 90, 9}, {K::Edit, IDC_HEIGHT, "", 10, 96, 86, 12},
        {K::Static, -1, "East Delta (m)", 106, 86, 90, 9}, {K::Edit, IDC_EAST, "", 106, 96, 86, 12},
        {K::Static, -1, "North Delta (m)", 202, 86, 90, 9}, {K::Edit, IDC_NORTH, "", 202, 96, 88, 12},
        {K::GroupBox, -1, "Session Information", 4, 118, 292, 42},
        {K::Static, -1, "Observer", 10, 130, 56, 9},       {K::Edit, IDC_OBSERVER, "", 70, 128, 130, 12},
        {K::Static, -1, "Organization", 10, 145, 56, 9},   {K::Edit, IDC_ORGANIZATION, "", 70, 143, 220, 12},
        {K::GroupBox, -1, "Comments", 4, 162, 292, 60},
        {K::Edit, IDC_COMMENTS, "", 10, 174, 280, 42},
        {K::DefButton, owl::IDOK, "OK", 116, 230, 55, 14},
        {K::Button, owl::IDCANCEL, "Cancel", 178, 230, 55, 14},
        {K::Button, IDC_HELPBTN, "Help", 240, 230, 55, 14},
    }};
}

owl::TDialogRes ConvertRes()
{
    return {kestrova::messages::kDialogCaption, 330, 232, false, {
        {K::GroupBox, -1, "Input Files", 6, 4, 318, 70},
        {K::Static, -1, "File Type", 12, 18, 70, 9},
        {K::ComboList, IDC_FILETYPE, "", 90, 15, 120, 14},
        {K::Static, -1, "Observation File", 12, 36, 70, 9},
        {K::ComboList, IDC_FILELIST, "", 90, 33, 200, 14},
        {K::Button, IDC_OBSINPUT_BTN, "...", 294, 34, 22, 13},
        {K::Static, -1, "Ephemeris File", 12, 54, 70, 9},
        {K::Edit, IDC_EPHINPUT, "", 90, 52, 200, 12},
        {K::GroupBox, -1, "Output RINEX V2.11 Files ", 6, 80, 318, 66},
        {K::Static, -1, "Observation File", 12, 94, 70, 9},
        {K::Edit, IDC_OBSOUT, "", 90, 92, 200, 12},
        {K::Button, IDC_OBSOUT_BTN, "...", 294, 92, 22, 13},
        {K::Static, -1, "Ephemeris File", 12, 110, 70, 9},
        {K::Edit, IDC_EPHOUT, "", 90, 108, 200, 12},
        {K::Button, IDC_EPHOUT_BTN, "...", 294, 108, 22, 13},
        {K::Static, -1, "GLO Eph File", 12, 126, 70, 9},
        {K::Edit, IDC_GLOOUT, "", 90, 124, 200, 12},
        {K::Button, IDC_GLOOUT_BTN, "...", 294, 124, 22, 13},
        {K::GroupBox, -1, "Options", 6, 152, 318, 54},
        {K::CheckBox, IDC_ALIGN, "Convert only aligned epochs", 12, 164, 200, 10},
        {K::CheckBox, IDC_GPSONLY, "Export GPS Only", 12, 178, 200, 10},
        {K::CheckBox, IDC_NOC2, "Disable C2 output", 12, 192, 200, 10},
        {K::DefButton, owl::IDOK, "OK", 140, 212, 55, 14},
        {K::Button, owl::IDCANCEL, "Cancel", 200, 212, 55, 14},
        {K::Button, IDC_HELPBTN, "Help", 262, 212, 55, 14},
    }};
}

std::string WithExtension(const std::string& path, const std::string& extension)
{
    const fs::path p(path);
    return (p.parent_path() / p.stem()).string() + extension;
}

}  // namespace

// --- overwrite prompt ---

TYesNoYesToAll::TYesNoYesToAll(const std::string& path)
    : vcl::TForm(OverwriteRes(path)), image_(new owl::TStatic(this, IDC_IMAGE))
{
}

void TYesNoYesToAll::SetupWindow()
{
    vcl::TForm::SetupWindow();
    image_->HandleMessage(owl::STM_SETICON, owl::IDI_QUESTION, 0);
}

bool TYesNoYesToAll::Find(owl::TEventInfo& info)
{
    static const owl::TResponseTable table{
        owl::OnCommand(IDC_YES, &TYesNoYesToAll::ButtonYesClick),
        owl::OnCommand(IDC_YESTOALL, &TYesNoYesToAll::ButtonYesToAllClick),
        owl::OnCommand(IDC_NO, &TYesNoYesToAll::ButtonNoClick),
    };
    return table.Find(*this, info) || vcl::TForm::Find(info);
}

void TYesNoYesToAll::ButtonYesClick()
{
    answer_ = ConversionUi::Overwrite::Yes;
    owl::TDialog::CmOk();
}

void TYesNoYesToAll::ButtonYesToAllClick()
{
    answer_ = ConversionUi::Overwrite::YesToAll;
    owl::TDialog::CmOk();
}

void TYesNoYesToAll::ButtonNoClick()
{
    answer_ = ConversionUi::Overwrite::No;
    owl::TDialog::CmCancel();
}

// Closing the prompt is no permission to overwrite.
void TYesNoYesToAll::CmCancel() { ButtonNoClick(); }

// --- progress window ---

namespace {
constexpr int IDC_GAUGE = 401;
constexpr int kGaugeRange = 1000;
}  // namespace

TVqzWaitForm::TVqzWaitForm(bool allowed, int64_t max, const std::string& title)
    : vcl::TForm(owl::TDialogRes{title, 220, 50, false, {
                                {K::Button, owl::IDCANCEL, "Cancel", 83, 30, 55, 14}}}),
      ProgressBar1(new owl::TGauge(this, "", IDC_GAUGE, 8, 8, 204, 14)),
      cancelAllowed(allowed),
      maximum(max)
{
}

void TVqzWaitForm::SetupWindow()
{
    vcl::TForm::SetupWindow();
    ProgressBar1->SetRange(0, kGaugeRange);
    if (owl::HWND cancel = GetDlgItem(owl::IDCANCEL))
        owl::EnableWindow(cancel, cancelAllowed);
}

void TVqzWaitForm::SetBarPosition(int64_t position)
{
    const int value =
        maximum > 0 ? static_cast<int>(std::min<int64_t>(position, maximum) * kGaugeRange / maximum) : 0;
    if (value != ProgressBar1->GetValue()) {
        ProgressBar1->SetValue(value);
        // Lets Cancel (and the rest of the program) respond during the run.
        owl::PumpWaitingMessages();
    }
}

namespace {

// At most `size` bytes of `text`, never cutting a UTF-8 character.
std::string Cut(const std::string& text, size_t size)
{
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

}  // namespace

PVqzProgressBar::~PVqzProgressBar()
{
    if (form_)
        Close();
}

void PVqzProgressBar::Setup(const std::string& title, int64_t size, bool cancellable)
{
    title_ = Cut(title, kTitleSize);
    maximum_ = size;
    cancelAllowed_ = cancellable;
}

void PVqzProgressBar::Show()
{
    form_ = std::make_unique<TVqzWaitForm>(cancelAllowed_, maximum_, title_);
    form_->Create();
    form_->ShowWindow(owl::SW_SHOW);
}

bool PVqzProgressBar::SetPosition(int64_t position)
{
    if (!form_)
        return true;
    form_->SetBarPosition(position);
    return !form_->cancelled;
}

void PVqzProgressBar::SetText(const std::string& title)
{
    title_ = Cut(title, kTitleSize);
    if (form_)
        form_->SetCaption(title_);
}

void PVqzProgressBar::Close()
{
    if (form_ && form_->IsWindow())
        form_->Destroy(owl::IDCANCEL);
    form_.reset();
}

void ShowConversionHelp(owl::TWindow* owner, unsigned long context)
{
    owl::WinHelp(owner, (os::ProgramFile().parent_path() / "trelvun.hlp").string() + ">second", owl::HELP_CONTEXT,
                 context);
}

// --- header dialog ---

TFormRinexHdrOptions::TFormRinexHdrOptions(const std::string& caption, kestrova::HeaderForm& form)
    : vcl::TForm(HeaderRes(caption)), form_(form)
{
}

bool TFormRinexHdrOptions::Find(owl::TEventInfo& info)
{
    static const owl::TResponseTable table{
        owl::OnCommand(IDC_HELPBTN, &TFormRinexHdrOptions::ButtonHelpClick),
    };
    return table.Find(*this, info) || vcl::TForm::Find(info);
}

void TFormRinexHdrOptions::ButtonHelpClick() { ShowConversionHelp(this, 19); }

void TFormRinexHdrOptions::SetupWindow()
{
    vcl::TForm::SetupWindow();
    const std::pair<int, const std::string*> texts[] = {
        {IDC_AGENCY, &form_.agency},           {IDC_OBSERVER, &form_.observer},
        {IDC_ORGANIZATION, &form_.organization}, {IDC_COMMENTS, &form_.comments},
        {IDC_ANTSN, &form_.antennaSerial},     {IDC_ANTNGS, &form_.antennaType},
        {IDC_EAST, &form_.eastOffset},         {IDC_NORTH, &form_.northOffset},
        {IDC_HEIGHT, &form_.antennaHeight},    {IDC_MARKERNAME, &form_.markerName},
        {IDC_MARKERNUMBER, &form_.markerNumber}};
    for (const auto& [id, text] : texts)
        SetDlgItemText(id, *text);
}

void TFormRinexHdrOptions::Store()
{
    form_.agency = GetDlgItemText(IDC_AGENCY);
    form_.observer = GetDlgItemText(IDC_OBSERVER);
    form_.organization = GetDlgItemText(IDC_ORGANIZATION);
    form_.comments = GetDlgItemText(IDC_COMMENTS);
    form_.antennaSerial = GetDlgItemText(IDC_ANTSN);
    form_.antennaType = GetDlgItemText(IDC_ANTNGS);
    form_.eastOffset = GetDlgItemText(IDC_EAST);
    form_.northOffset = GetDlgItemText(IDC_NORTH);
    form_.antennaHeight = GetDlgItemText(IDC_HEIGHT);
    form_.markerName = GetDlgItemText(IDC_MARKERNAME);
    form_.markerNumber = GetDlgItemText(IDC_MARKERNUMBER);
}

std::string TFormRinexHdrOptions::CheckNumbers(const kestrova::HeaderForm& form, int* badEdit)
{
    const struct {
        const std::string* text;
        double low, high;
        int edit;
        const char* message;
    } checks[] = {
        {&form.antennaHeight, 0.0, 100.0, IDC_HEIGHT, "The antenna height must be in the range 0 to 100."},
        {&form.eastOffset, -2000000.0, 2000000.0, IDC_EAST,
         "The antenna east offset must be in the range -2000000 to 2000000."},
        {&form.northOffset, -2000000.0, 2000000.0, IDC_NORTH,
         "The antenna north offset must be in the range -2000000 to 2000000."},
    };
    for (const auto& c : checks) {
        double v = 0;
        // An empty text counts as 0; anything else must be a number.
        const bool number = c.text->empty() || boParseDouble(c.text->c_str(), &v);
        if (!number || v < c.low || v > c.high) {
            if (badEdit)
                *badEdit = c.edit;
            return c.message;
        }
    }
    return "";
}

void TFormRinexHdrOptions::CmOk()
{
    Store();
    int bad = 0;
    const std::string message = CheckNumbers(form_, &bad);
    if (!message.empty()) {
        owl::MessageBox(this, message, kErrorCaption, owl::MB_ICONERROR | owl::MB_OK);
        if (owl::HWND edit = GetDlgItem(bad))
            edit->SetFocus();
        return;
    }
    owl::TDialog::CmOk();
}

// --- conversion dialog ---

TFormRinexConvert::TFormRinexConvert(const kestrova::PKestrovaProgramID& caller, int fileFamily,
                                     const std::string& hostDir)
    : vcl::TForm(ConvertRes()), caller_(caller), fileFamily_(fileFamily),
      driver_(caller, *this), fileType_(new owl::TComboBox(this, IDC_FILETYPE)),
      fileList_(new owl::TComboBox(this, IDC_FILELIST)), ephInput_(new owl::TEdit(this, IDC_EPHINPUT))
{
    if (!hostDir.empty())
        kestrova::AddJobSearchDirectory(hostDir);
}

bool TFormRinexConvert::Find(owl::TEventInfo& info)
{
    using F = TFormRinexConvert;
    static const owl::TResponseTable table{
        owl::OnCommand(IDC_OBSINPUT_BTN, &F::ButtonObsInputClick),
        owl::OnChildNotify(IDC_FILELIST, owl::CBN_SELCHANGE, &F::ComboBoxFileListChange),
        owl::OnChildNotify(IDC_OBSOUT, owl::EN_CHANGE, &F::ObsOutputFileChange),
        owl::OnChildNotify(IDC_EPHOUT, owl::EN_CHANGE, &F::EphOutputFileChange),
        owl::OnChildNotify(IDC_GLOOUT, owl::EN_CHANGE, &F::GloOutputFileChange),
        owl::OnCommand(IDC_OBSOUT_BTN, &F::ButtonObsOutputClick),
        owl::OnCommand(IDC_EPHOUT_BTN, &F::ButtonEphOutputClick),
        owl::OnCommand(IDC_GLOOUT_BTN, &F::ButtonGloOutputClick),
        owl::OnChildNotify(IDC_GPSONLY, owl::BN_CLICKED, &F::CheckGPSclick),
        owl::OnCommand(IDC_HELPBTN, &F::ButtonHelpClick),
    };
    return table.Find(*this, info) || vcl::TForm::Find(info);
}

void TFormRinexConvert::SetupWindow()
{
    vcl::TForm::SetupWindow();
    if (fileFamily_ == 1 || fileFamily_ == 0) {
        familySelection_ = fileFamily_ == 1 ? 2 : 1;
        fileType_->AddString(fileFamily_ == 1 ? kTavarin : kTravek);
        fileType_->AddString(fileFamily_ == 1 ? kTravek : kTavarin);
        fileType_->SetSelIndex(0);
    }
    CheckDlgButton(IDC_NOC2, true);
    // Shown to be read (and copied), never typed into.
    ephInput_->SetReadOnly(true);
}

void TFormRinexConvert::ComboFileTypeChange()
{
    const std::string text = fileType_->GetText();
    familySelection_ = text == kTravek ? 1 : text == kTavarin ? 2 : 0;
}

kestrova::ConversionFileNames* TFormRinexConvert::Selected()
{
    const int i = fileList_->GetSelIndex();
    return i >= 0 && i < static_cast<int>(files_.size()) ? &files_[static_cast<size_t>(i)] : nullptr;
}

void TFormRinexConvert::ShowSelected()
{
    const kestrova::ConversionFileNames* f = Selected();
    showing_ = true;
    SetDlgItemText(IDC_EPHINPUT, f ? f->ephInput : "");
    SetDlgItemText(IDC_OBSOUT, f ? f->obsOutput : "");
    SetDlgItemText(IDC_EPHOUT, f ? f->gpsNavOutput : "");
    SetDlgItemText(IDC_GLOOUT, f ? f->gloNavOutput : "");
    showing_ = false;
}

void TFormRinexConvert::SelectInputs(const std::vector<std::string>& paths)
{
    files_.clear();
    fileList_->ClearList();
    for (const std::string& p : paths) {
        fileList_->AddString(p);
        files_.push_back(kestrova::DefaultFileNames(p));
    }
    if (!files_.empty())
        fileList_->SetSelIndex(0);
    ShowSelected();
}

void TFormRinexConvert::ButtonObsInputClick()
{
    owl::TOpenSaveDialog::TData data;
    data.Flags = owl::OFN_PATHMUSTEXIST | owl::OFN_ALLOWMULTISELECT;
    if (const auto* f = Selected())
        data.FileName = f->obsInput;
    if (familySelection_ == 1)
        data.Filter = "Travek files (*.pdc, *.plq, *.dlk, *.hlq, *.qnt, *.gps)|*.PDC;*.PLQ;*.DLK;*.HLQ;*.QNT;*.GPS|"
                      "All Files (*.*)|*";
    else if (familySelection_ == 2)
        data.Filter = "Tavarin file (*.pdc, *.plq) |*.PDC;*.PLQ|All Files (*.*)|*";
    owl::TFileOpenDialog chooser(this, data, 0, "Observation File");
    if (chooser.Execute() != owl::IDOK || data.FileNames.empty())
        return;
    SelectInputs(data.FileNames);
}

void TFormRinexConvert::ComboBoxFileListChange() { ShowSelected(); }

void TFormRinexConvert::ObsOutputFileChange()
{
    if (auto* f = Selected(); f && !showing_)
        f->obsOutput = GetDlgItemText(IDC_OBSOUT);
}

void TFormRinexConvert::EphOutputFileChange()
{
    if (auto* f = Selected(); f && !showing_)
        f->gpsNavOutput = GetDlgItemText(IDC_EPHOUT);
}

void TFormRinexConvert::GloOutputFileChange()
{
    if (auto* f = Selected(); f && !showing_)
        f->gloNavOutput = GetDlgItemText(IDC_GLOOUT);
}

void TFormRinexConvert::ChooseOutput(int which)
{
    kestrova::ConversionFileNames* f = Selected();
    std::string* outputs[] = {f ? &f->obsOutput : nullptr, f ? &f->gpsNavOutput : nullptr,
                              f ? &f->gloNavOutput : nullptr};
    owl::TOpenSaveDialog::TData data;
    data.Filter = which == 0 ? "Rinex Obs. (*.??O) |*.??O;*.??o" : "Rinex Eph. (*.??N, *.??G) |*.??N;*.??G;*.??n;*.??g";
    if (f)
        data.FileName = *outputs[which];
    owl::TFileOpenDialog chooser(this, data, 0, "RINEX File");
    if (chooser.Execute() != owl::IDOK || data.FileName.empty() || !f)
        return;
    // The other two follow the chosen folder and name, each keeping its extension.
    for (int i = 0; i < 3; ++i)
        *outputs[i] = i == which ? data.FileName
                                 : WithExtension(data.FileName, fs::path(*outputs[i]).extension().string());
    ShowSelected();
}

void TFormRinexConvert::ButtonObsOutputClick() { ChooseOutput(0); }
void TFormRinexConvert::ButtonEphOutputClick() { ChooseOutput(1); }
void TFormRinexConvert::ButtonGloOutputClick() { ChooseOutput(2); }

void TFormRinexConvert::CheckGPSclick()
{
    const bool gpsOnly = IsDlgButtonChecked(IDC_GPSONLY);
    for (int id : {IDC_GLOOUT, IDC_GLOOUT_BTN})
        if (owl::HWND w = GetDlgItem(id))
            owl::EnableWindow(w, !gpsOnly);
}

void TFormRinexConvert::ButtonHelpClick() { ShowConversionHelp(this, 17); }

void TFormRinexConvert::CmOk()
{
    // The run shows windows of its own; a second OK meanwhile is ignored.
    if (running_)
        return;
    running_ = true;
    const bool editsHoldText = !GetDlgItemText(IDC_OBSOUT).empty() || !GetDlgItemText(IDC_EPHOUT).empty() ||
                               !GetDlgItemText(IDC_GLOOUT).empty();
    const kestrova::ConversionSwitches switches{IsDlgButtonChecked(IDC_ALIGN), IsDlgButtonChecked(IDC_GPSONLY),
                                                IsDlgButtonChecked(IDC_NOC2)};
    const bool done = driver_.Run(files_, editsHoldText, switches);
    running_ = false;
    if (done) {
        files_.clear();
        owl::TDialog::CmOk();
    }
}

void TFormRinexConvert::ShowError(const std::string& caption, const std::string& text)
{
    owl::MessageBox(this, text, caption, owl::MB_ICONERROR | owl::MB_OK);
}

void TFormRinexConvert::ShowInfo(const std::string& caption, const std::string& text)
{
    owl::MessageBox(this, text, caption, owl::MB_OK);
}

void TFormRinexConvert::SetFocus(Focus focus)
{
    const int id = focus == Focus::ObsOutput   ? IDC_OBSOUT
                   : focus == Focus::EphOutput ? IDC_EPHOUT
                   : focus == Focus::GloOutput ? IDC_GLOOUT
                                               : IDC_OBSINPUT_BTN;
    if (owl::HWND w = GetDlgItem(id))
        w->SetFocus();
}

std::unique_ptr<kestrova::PProgressBarAbstract> TFormRinexConvert::CreateProgress()
{
    return std::make_unique<PVqzProgressBar>();
}

ConversionUi::Overwrite TFormRinexConvert::AskOverwrite(const std::string& path)
{
    TYesNoYesToAll prompt(path);
    prompt.Execute();
    return prompt.Answer();
}

bool TFormRinexConvert::EditHeader(const std::string& caption, kestrova::HeaderForm& form)
{
    TFormRinexHdrOptions header(caption, form);
    return header.Execute() == owl::IDOK;
}

}  // namespace vcl

/*
 * Asks for a name and hands it back through the caller's string, which is held by reference and
 * must outlive the dialog. Enter and Ok both end in Accept: a reason from `refusal_` keeps the
 * dialog open, otherwise the name is stored and the dialog closes with mrOk. Cancel leaves the
 * caller's string as it was.
 */
#include "halvork/forms/namedialog.h"

namespace halvork {

namespace {
enum : int { IDC_LABEL = 501, IDC_NAME, IDC_NAME_OK, IDC_NAME_CANCEL };
}  // namespace

void DropBlankBeforeCaret(vcl::TEdit& edit)
{
    const int caret = edit.SelStart();
    std::string text = edit.Text();
    // The range is checked first because a caret at 0 has no character before it. With "AB C" and
    // the caret at 3, the blank at index 2 goes, leaving "ABC" and the caret at 2.
    if (caret <= 0 || caret > static_cast<int>(text.size()) || text[static_cast<size_t>(caret - 1)] != ' ')
        return;
    text.erase(static_cast<size_t>(caret - 1), 1);
    edit.SetText(text);
    edit.SetSelStart(caret - 1);
}

TFormDownloadedConfigurationName::TFormDownloadedConfigurationName(
    std::string& name, std::function<std::string(const std::string&)> refusal)
    : vcl::TForm("Configuration Name", 364, 160),
      name_(name),
      refusal_(std::move(refusal)),
      label_(new vcl::TLabel(this, IDC_LABEL, "Please enter a name for the downloaded configuration:", 20, 10, 300,
                             36, true)),
      editName_(new vcl::TEdit(this, IDC_NAME, name, 20, 49, 300, 26)),
      buttonOk_(new vcl::TButton(this, IDC_NAME_OK, "Ok", 46, 108, 92, 31)),
      buttonCancel_(new vcl::TButton(this, IDC_NAME_CANCEL, "Cancel", 183, 108, 93, 31))
{
    editName_->SetSelStart(static_cast<int>(name.size()));
    // Attached after the edit has received its preset text, so a blank in the suggested name is
    // not removed on opening.
    editName_->OnChange = [this] { EditDownloadedConfigNameChange(); };
    editName_->OnEnter = [this] { EditDownloadedConfigNameEnter(); };
    editName_->OnKeyPress = [this](int& key) { EditDownloadedConfigNameKeyPress(key); };
    buttonOk_->OnClick = [this] { ButtonOkClick(); };
    buttonCancel_->OnClick = [this] { SetModalResult(vcl::mrCancel); };
}

void TFormDownloadedConfigurationName::EditDownloadedConfigNameChange() { DropBlankBeforeCaret(*editName_); }

void TFormDownloadedConfigurationName::EditDownloadedConfigNameEnter()
{
    editName_->SetSelStart(static_cast<int>(editName_->Text().size()));
}

void TFormDownloadedConfigurationName::EditDownloadedConfigNameKeyPress(int& key)
{
    if (key == 13 || key == 10) {
        // A zeroed key counts as handled, so the edit does not process Enter as well.
        key = 0;
        Accept();
    }
}

void TFormDownloadedConfigurationName::ButtonOkClick() { Accept(); }

// A name the groups file cannot keep is refused, in the editor's manner.
void TFormDownloadedConfigurationName::Accept()
{
    const std::string text = editName_->Text();
    // Without a callback any text is accepted, an empty one included.
    if (const std::string why = refusal_ ? refusal_(text) : std::string(); !why.empty()) {
        vcl::ShowMessageDlg(this, why, vcl::TMsgDlgType::Warning, "Error");
        editName_->SetFocus();
        return;
    }
    name_ = text;
    SetModalResult(vcl::mrOk);
}

}  // namespace halvork

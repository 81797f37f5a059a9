/*
 * Lets the user choose port, speed and receive folder. SetupWindow asks the owner for its speed
 * list and current values by message and selects them in the controls; CmOk turns the controls'
 * texts back into values and sends them to the owner. The folder is checked before anything is
 * sent, so a refused one leaves all the owner's settings untouched.
 */
#include "win/transf/dlgcset.h"

#include <cstdint>

#include "indep/except/vxbase.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/messagebox.h"
#include "win/transf/commsetup.h"
#include "win/transf/ownermsg.h"
#include "win/transf/xferres.h"
#include "win/transf/xfertexts.h"

using namespace owl;

namespace {

const char* const kSetSource = "win/transf/dlgcset";

// Falls back to the first entry when the text is not listed: 4800 among 300, 1200 and 9600 selects
// 300.
void SelectOrFirst(TComboBox& list, const std::string& text) {
    int index = list.FindExactString(text);
    list.SetSelIndex(index >= 0 ? index : 0);
}

}  // namespace

TDialogCommSetup::TDialogCommSetup(TWindow* owner, std::string caption, TWindow* parent)
    : TDialogCentre(parent, IDD_COMM_SETUP), owner_(owner), caption_(std::move(caption)),
      ports_(new TComboBox(this, IDC_SETUP_PORT)), speeds_(new TComboBox(this, IDC_SETUP_SPEED)),
      folder_(new TEdit(this, IDC_SETUP_FOLDER, kCommPathChars - 1)) {
    if (!owner_ || caption_.empty())
        vThrowAssert(kSetSource, __LINE__);
}

void TDialogCommSetup::SetupWindow() {
    TDialogCentre::SetupWindow();
    const std::vector<int> present = PresentTransferPorts();
    for (int port : present)
        ports_->AddString(TransferPortName(port));
    auto* speeds = reinterpret_cast<const uint16_t*>(owner_->SendMessage(WM_COMM_GETSPEEDLIST));
    if (!speeds)
        vThrowAssert(kSetSource, __LINE__);
    // The list ends at a zero, which is not a speed and is not added.
    for (const uint16_t* s = speeds; *s; ++s)
        speeds_->AddString(std::to_string(*s));

    char folder[kCommPathChars] = "";
    owner_->SendMessage(WM_COMM_GETPATH, 0, reinterpret_cast<TParam2>(folder));
    // Ends the text even if the owner has filled the whole buffer.
    folder[kCommPathChars - 1] = '\0';
    auto speed = static_cast<long>(owner_->SendMessage(WM_COMM_GETSPEED));
    auto port = static_cast<int>(owner_->SendMessage(WM_COMM_GETPORT));
    // A negative port means that the owner has none yet, so the first present one is proposed.
    if (port < 0 && !present.empty())
        port = present.front();
    SelectOrFirst(*ports_, TransferPortName(port));
    SelectOrFirst(*speeds_, std::to_string(speed));
    folder_->SetText(folder);
}

bool TDialogCommSetup::Find(TEventInfo& info) {
    static const TResponseTable table{
        OnCommand(IDC_SETUP_BROWSE, &TDialogCommSetup::CmBrowse),
    };
    return table.Find(*this, info) || TDialogCentre::Find(info);
}

void TDialogCommSetup::CmBrowse() {
    std::string folder = folder_->GetText();
    TFolderDialog chooser(this, folder, lpszTransferText(kTextDownloadPath));
    if (chooser.Execute() == IDOK)
        folder_->SetText(folder);
}

void TDialogCommSetup::CmOk() {
    // Cut to 260 bytes, to fit with its end mark the 261-byte buffer in which SetupWindow asks for
    // the path.
    const std::string text = folder_->GetText().substr(0, kCommPathChars - 1);
    std::optional<std::string> folder = CheckedReceiveFolder(text);
    if (!folder) {
        MessageBox(this, lpszTransferText(kTextInvalidFolder), caption_, MB_OK | MB_ICONWARNING);
        return;
    }
    int portIndex = ports_->GetSelIndex();
    int port = TransferPortOfEntry(portIndex >= 0 ? ports_->GetString(portIndex) : "");
    int speedIndex = speeds_->GetSelIndex();
    int speed = TransferSpeedOfEntry(speedIndex >= 0 ? speeds_->GetString(speedIndex) : "");
    // An empty folder passes the check and is stored; the user is only warned.
    if (folder->empty())
        MessageBox(this, lpszTransferText(kTextNoFolder), caption_, MB_OK | MB_ICONWARNING);
    // The text belongs to a local string, so the owner must copy it during the call.
    owner_->SendMessage(WM_COMM_SETPATH, 0, reinterpret_cast<TParam2>(folder->c_str()));
    owner_->SendMessage(WM_COMM_SETSPEED, 0, static_cast<TParam2>(speed));
    owner_->SendMessage(WM_COMM_SETPORT, 0, static_cast<TParam2>(port));
    CloseWindow(IDOK);
}

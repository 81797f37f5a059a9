/*
 * Builds and runs a dialog that edits one device's link settings. SetupWindow fills the controls
 * from the device's capability and settings words, then PortSelected shows either the serial
 * controls or the infrared list, which share the same area. Choosing the infrared row starts a
 * paged discovery on detached worker threads while the dialog keeps pumping events. Ok turns the
 * selected rows and buttons back into a settings word and port number, and writes them only if
 * they differ from what the device reports. The infrared-usable flag and the worker count are
 * shared by all instances of the dialog.
 */
#include "nerabell/ui/commscfgdlg.h"

#include <wx/listbox.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "nerabell/core/baud.h"
#include "nerabell/core/server.h"
#include "nerabell/core/settingsword.h"
#include "nerabell/core/strings.h"
#include "nerabell/objects/texts.h"
#include "platform/com/bstr.h"
#include "platform/irda/irda.h"
#include "platform/os/clock.h"
#include "platform/serial/port.h"
#include "platform/serial/portlist.h"
#include "platform/ui/application.h"

namespace nerabell {

namespace s = settings;

namespace {

// Both the most entries asked for in one discovery and the size of the arrays that receive them,
// so the two must change together.
constexpr uint32_t kPageSize = 5;
// ComNumber reads at most two digits, so this limit has to stay below 100.
constexpr int kHighestPort = 50;
// A discovery page that takes longer is given up.
constexpr auto kDiscoveryBound = std::chrono::seconds(16);
// How long the window's events wait while a discovery runs.
constexpr std::chrono::milliseconds kDiscoverySlice{10};
constexpr uint32_t kTextNoIrdaDevices = 4181, kTextIrdaBroken = 268, kTextWarning = 1003;
// This text is the row shown and also the key PortSelected and Ok compare the selection with.
constexpr char kIrdaRow[] = "IrDA";

std::atomic<bool> g_irdaUsable{true};
std::atomic<int> g_workers{0};

// The infrared label and list are placed at the same position as the baud label and list, so
// ShowSerialGroup must show only one set at a time. WS_GROUP on the first radio button of each set
// starts a new group, which keeps parity, data bits and stop bits independent of each other.
owl::TDialogRes Resource()
{
    using K = owl::TControlKind;
    using C = CommsCfgDlg;
    owl::TDialogRes res;
    res.Caption = "Communications Device Settings";
    res.Cx = 244;
    res.Cy = 167;
    res.Controls = {
        {K::Static, -1, "Name", 7, 7, 30, 9},
        {K::Static, C::kName, "", 40, 7, 197, 9},
        {K::Static, -1, "Port", 7, 22, 50, 9},
        {K::ListBox, C::kPorts, "", 7, 32, 110, 74},
        {K::Static, C::kBaudLabel, "Baud Rate", 124, 22, 50, 9},
        {K::ListBox, C::kBauds, "", 124, 32, 52, 74},
        {K::GroupBox, C::kParityBox, "Parity", 183, 22, 54, 58},
        {K::RadioButton, C::kParityNone, "None", 189, 33, 44, 11, owl::WS_GROUP},
        {K::RadioButton, C::kParityEven, "Even", 189, 47, 44, 11},
        {K::RadioButton, C::kParityOdd, "Odd", 189, 61, 44, 11},
        {K::GroupBox, C::kDataBox, "Data Bits", 7, 110, 85, 30},
        {K::RadioButton, C::kData7, "7", 14, 123, 32, 11, owl::WS_GROUP},
        {K::RadioButton, C::kData8, "8", 52, 123, 32, 11},
        {K::GroupBox, C::kStopBox, "Stop Bit", 152, 110, 85, 30},
        {K::RadioButton, C::kStop1, "1", 159, 123, 32, 11, owl::WS_GROUP},
        {K::RadioButton, C::kStop2, "2", 197, 123, 32, 11},
        {K::Static, C::kIrdaLabel, "IrDA Device", 124, 22, 80, 9, 0, true},
        {K::ListBox, C::kIrdaDevices, "", 124, 32, 113, 108, 0, true},
        {K::DefButton, owl::IDOK, "OK", 7, 148, 54, 14},
        {K::Button, owl::IDCANCEL, "Cancel", 69, 148, 54, 14},
        {K::Button, static_cast<int>(kHelpCommand), "&Help", 183, 148, 54, 14},
    };
    return res;
}

// Each table pairs a radio button's id with its bit in the settings word; the same bit is tested
// in the capability word to enable the button. Passing a table by value copies only a view of its
// static array.
const std::initializer_list<std::pair<int, uint32_t>> kParity = {
    {CommsCfgDlg::kParityNone, s::kParityNone}, {CommsCfgDlg::kParityEven, s::kParityEven},
    {CommsCfgDlg::kParityOdd, s::kParityOdd}};
const std::initializer_list<std::pair<int, uint32_t>> kDataBits = {{CommsCfgDlg::kData7, s::kDataBits7},
                                                                   {CommsCfgDlg::kData8, s::kDataBits8}};
const std::initializer_list<std::pair<int, uint32_t>> kStopBits = {{CommsCfgDlg::kStop1, s::kStopBits1},
                                                                   {CommsCfgDlg::kStop2, s::kStopBits2}};

bool StartsWithCom(const std::string& text)
{
    return text.size() >= 3 && (text[0] == 'C' || text[0] == 'c') && (text[1] == 'O' || text[1] == 'o') &&
           (text[2] == 'M' || text[2] == 'm');
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The port number of "COM<n>": the one or two digits after "COM", 0 for none.
int32_t ComNumber(const std::string& text)
{
    int32_t n = 0;
    // The digits start at index 3, after "COM", and reading stops at index 5 or at the first
    // non-digit: "COM12" gives 1, then 1 * 10 + 2 = 12, and "COM7" gives 7.
    for (size_t i = 3; i < text.size() && i < 5 && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

// One discovery page on a worker of its own. The record is shared so that a
// worker left behind writes only into memory it keeps alive.
struct DiscoveryPage {
    uint32_t first = 0;
    // Holds the most entries wanted on the way in and the number found on the way out.
    uint32_t count = 0;
    irda::IrdaDeviceEntry entries[kPageSize];
    bool ok = false;
    // Set after the other fields are written. The dialog reads them only once this is true, so
    // they need no lock.
    std::atomic<bool> finished{false};
};

wxListBox* ListOf(owl::TWindow& window, int id)
{
    return dynamic_cast<wxListBox*>(window.GetDlgItem(id));
}

}  // namespace

bool IrdaUsable() { return g_irdaUsable; }
void SetIrdaUsable(bool usable) { g_irdaUsable = usable; }
int DiscoveryWorkersRunning() { return g_workers; }

CommsCfgDlg::CommsCfgDlg(owl::TWindow* parent, IDeviceInfo* device, IPrompt* prompt)
    : SDialog(parent, Resource(), kDialog, true),
      device_(com::Ptr<IDeviceInfo>::Share(device)),
      prompt_(com::Ptr<IPrompt>::Share(prompt))
{
}

CommsCfgDlg::~CommsCfgDlg() = default;

void CommsCfgDlg::SetupWindow()
{
    SDialog::SetupWindow();
    if (!device_)
        return;
    com::Bstr name;
    if (SUCCEEDED(device_->GetName(name.Out())))
        SetDlgItemText(kName, name.Utf8());
    int32_t capabilities = 0, word = 0;
    if (FAILED(device_->GetCommCapabilities(&capabilities)))
        return;
    // An unreadable settings word counts as 0: no link bit is set, no port row matches below, and
    // PortSelected falls back to the first row.
    if (FAILED(device_->GetCommSettings(&word)))
        word = 0;
    const auto caps = static_cast<uint32_t>(capabilities), settingsWord = static_cast<uint32_t>(word);

    wxListBox* bauds = ListOf(*this, kBauds);
    bauds->Clear();
    const BaudList baudList = FillBaudList(caps, settingsWord);
    for (const auto& row : baudList.rows)
        bauds->Append(wxString::FromUTF8(row));
    if (baudList.selected >= 0)
        bauds->SetSelection(baudList.selected);

    // The serial ports that exist (through the serial layer's COM names),
    // and the device's own port even when it is missing now.
    wxListBox* ports = ListOf(*this, kPorts);
    ports->Clear();
    int32_t current = 0;
    const bool hasPort = SUCCEEDED(device_->GetPort(&current));
    if (caps & s::kLinkSerial) {
        const std::vector<serial::PortEntry> present = serial::ListPorts();
        // Walking the numbers rather than the reported ports gives ascending rows without
        // duplicates and puts a missing current port in its place: with ports 3 and 1 present and
        // the device on 2, the rows are 1, 2, 3.
        for (int n = 1; n <= kHighestPort; ++n) {
            auto entry = std::find_if(present.begin(), present.end(),
                                      [n](const serial::PortEntry& port) { return port.number == n; });
            if (entry != present.end())
                ports->Append(wxString::FromUTF8(entry->Label()));
            else if (hasPort && n == current)
                ports->Append(wxString::FromUTF8(serial::PortLabel(n)));
        }
    }
    if ((caps & s::kLinkIrda) && IrdaUsable())
        ports->Append(kIrdaRow);

    // Must run before checkGroup below, which checks only buttons that are enabled.
    for (auto group : {kParity, kDataBits, kStopBits})
        for (auto [id, bit] : group)
            if (owl::HWND button = GetDlgItem(id))
                button->Enable((caps & bit) != 0);

    int select = wxNOT_FOUND;
    if ((settingsWord & s::kLinkSerial) && hasPort) {
        // Rows are matched by port number, not by text, because a label comes from either Label()
        // or PortLabel().
        for (unsigned i = 0; i < ports->GetCount() && select == wxNOT_FOUND; ++i)
            if (serial::PortNumberOfLabel(ports->GetString(i).utf8_string()) == current)
                select = static_cast<int>(i);
    } else if (settingsWord & s::kLinkIrda)
        select = ports->FindString(kIrdaRow, true);
    if (select != wxNOT_FOUND)
        ports->SetSelection(select);
    // Setting a list box selection from code sends no event, so the switch between serial and
    // infrared controls is made by hand. With the infrared row selected this call also runs the
    // discovery.
    PortSelected();

    // The masked field must equal the button's bit exactly, so at most one button in a group with
    // distinct bits is checked. A stored choice the device cannot support leaves its button
    // unchecked.
    auto checkGroup = [&](std::initializer_list<std::pair<int, uint32_t>> group, uint32_t mask) {
        for (auto [id, bit] : group)
            Check(id, IsEnabled(id) && (settingsWord & mask) == bit);
    };
    checkGroup(kDataBits, s::kDataBitsMask);
    checkGroup(kParity, s::kParityMask);
    checkGroup(kStopBits, s::kStopBitsMask);
}

void CommsCfgDlg::Check(int id, bool on)
{
    if (auto* button = dynamic_cast<wxRadioButton*>(GetDlgItem(id)))
        button->SetValue(on);
}

void CommsCfgDlg::ShowSerialGroup(bool serial)
{
    for (int id : {kBaudLabel, kBauds, kParityBox, kParityNone, kParityEven, kParityOdd, kDataBox, kData7, kData8,
                   kStopBox, kStop1, kStop2})
        GetDlgItem(id)->Show(serial);
    for (int id : {kIrdaLabel, kIrdaDevices})
        GetDlgItem(id)->Show(!serial);
}

// Selects the first row when none is selected, then shows the controls for that link. An empty
// list yields an empty string, which is not the infrared row, so the serial controls appear.
void CommsCfgDlg::PortSelected()
{
    wxListBox* ports = ListOf(*this, kPorts);
    if (ports->GetSelection() == wxNOT_FOUND && ports->GetCount() > 0)
        ports->SetSelection(0);
    if (Selected(kPorts) != kIrdaRow) {
        ShowSerialGroup(true);
        return;
    }
    ShowSerialGroup(false);
    FillIrdaDevices();
}

// Asks for pages until one fails or comes back empty. If pages return 5, 2 and 0 entries, first
// goes from 0 to 5 to 7 and the third call ends the loop.
void CommsCfgDlg::FillIrdaDevices()
{
    wxListBox* list = ListOf(*this, kIrdaDevices);
    list->Clear();
    auto ex = com::QueryOf<IIrDAInfoEx>(device_.Get(), IID_IIrDAInfoEx);
    for (uint32_t first = 0;;) {
        irda::IrdaDeviceEntry page[kPageSize];
        uint32_t count = kPageSize;
        if (!DiscoverIrdaDevices(page, &count, first) || count == 0)
            break;
        first += count;
        for (uint32_t i = 0; i < count; ++i) {
            // The name may fill its whole field without a terminating zero, so its length is
            // bounded by the field size.
            const std::string name(page[i].name, strnlen(page[i].name, sizeof page[i].name));
            // Only S_OK keeps a device; S_FALSE drops it just as an error does. Without the
            // IIrDAInfoEx interface each name found is listed.
            if (ex && ex->CheckIrdaDevice(com::Utf8ToWide(name).c_str()) != S_OK)
                continue;
            list->Append(wxString::FromUTF8(name));
        }
        // Looked up again after each page, since the device's chosen name may arrive only on a
        // later one.
        com::Bstr chosen;
        if (ex && SUCCEEDED(ex->GetIrdaDevice(chosen.Out())))
            if (int at = list->FindString(wxString::FromUTF8(chosen.Utf8()), true); at != wxNOT_FOUND)
                list->SetSelection(at);
        // Events pumped during the discovery can end the dialog, so no further page is started
        // then.
        if (Ended())
            return;
    }
    // After a timeout the flag is false and the list stays empty, so "none found" is not claimed
    // for a search that never completed.
    if (IrdaUsable() && list->IsEmpty())
        list->Append(wxString::FromUTF8(LoadText(kTextNoIrdaDevices)));
}

// Runs one page and returns true only if the worker finished in time and succeeded; otherwise
// *count is 0. Handlers can run inside this call because it pumps the window's events.
bool CommsCfgDlg::DiscoverIrdaDevices(irda::IrdaDeviceEntry* entries, uint32_t* count, uint32_t first)
{
    auto page = std::make_shared<DiscoveryPage>();
    page->first = first;
    page->count = std::min(*count, kPageSize);
    // Counted before the thread starts, so the worker's own decrement cannot come first.
    ++g_workers;
    // The worker may outlive the dialog: its hold keeps the library loaded until it ends.
    std::thread([page, hold = std::make_shared<LibraryHold>()] {
        page->ok = irda::IrdaEnumDevices(page->first, &page->count, page->entries) == irda::kIrdaOk;
        page->finished = true;
        --g_workers;
    }).detach();
    // A hanging infrared stack must not block the dialog: the wait pumps the
    // window's events, ends when the dialog does, and gives up after a bound.
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    while (!page->finished && !Ended()) {
        owl::PumpWaitingMessages();
        // Tested again because pumping takes time and may close the dialog; without it a page that
        // has just finished could still bring up the timeout warning.
        if (page->finished || Ended())
            break;
        if (clock.Monotonic() - start >= kDiscoveryBound) {
            if (prompt_) {
                prompt_->PushPlace();
                prompt_->Clear();
                prompt_->SetIcon(prompt::kIconWarning);
                prompt_->SetTitle(com::Utf8ToWide(LoadText(kTextWarning)).c_str());
                prompt_->AddText(com::Utf8ToWide(LoadText(kTextIrdaBroken)).c_str());
                prompt_->Run(prompt::kOk);
                prompt_->PopPlace();
            }
            // Later dialogs leave out the infrared row, so the wait is not repeated each time one
            // opens.
            SetIrdaUsable(false);
            break;
        }
        clock.AwaitFor(kDiscoverySlice, [&](std::chrono::milliseconds real) {
            if (real.count() > 0)
                std::this_thread::sleep_for(real);
            return page->finished.load();
        });
    }
    // finished is tested before ok, because ok may still be being written by the worker until
    // then.
    if (!page->finished || !page->ok) {
        *count = 0;  // the worker left behind keeps its page; its result is dropped
        return false;
    }
    *count = page->count;
    std::copy(page->entries, page->entries + page->count, entries);
    return true;
}

// The result is 64 bits wide so that -1 stays distinct from every 32-bit bit value. Disabled
// buttons are ignored even if checked.
int64_t CommsCfgDlg::CheckedBit(std::initializer_list<std::pair<int, uint32_t>> group) const
{
    int64_t found = 0;
    for (auto [id, bit] : group)
        if (IsEnabled(id) && IsChecked(id)) {
            if (found != 0)
                return -1;
            found = bit;
        }
    return found;
}

// Builds the new word from the controls, checks that the choice is complete, and writes to the
// device only on a change. Each early return leaves the dialog open.
void CommsCfgDlg::Ok()
{
    int32_t capabilities = 0;
    if (!device_ || FAILED(device_->GetCommCapabilities(&capabilities)))
        return;
    const auto caps = static_cast<uint32_t>(capabilities);
    const std::string port = Selected(kPorts);
    uint32_t link = 0;
    // Stays 1 unless a COM row is selected, so an infrared choice is stored with port 1.
    int32_t number = 1;
    if (StartsWithCom(port)) {
        link = s::kLinkSerial;
        number = ComNumber(port);
    } else if (EqualsNoCase(port, kIrdaRow)) {
        link = s::kLinkIrda;
    } else {
        // Reached when the selection is neither kind of row, for instance with an empty port list.
        link = (caps & s::kLinkIrda) ? s::kLinkIrda : s::kLinkSerial;
    }
    uint32_t word = link;
    BaudTextToBits(word, caps, Selected(kBauds));
    bool valid = true;
    // A group with none or several buttons checked blocks only a serial link. For infrared, any
    // single checked bit still goes into the word, since hiding a button does not disable it.
    for (auto group : {kDataBits, kParity, kStopBits}) {
        const int64_t bit = CheckedBit(group);
        if (bit > 0)
            word |= static_cast<uint32_t>(bit);
        else
            valid = valid && link == s::kLinkIrda;
    }
    if (link == s::kLinkIrda) {
        auto info = com::QueryOf<IIrDAInfo>(device_.Get(), IID_IIrDAInfo);
        const int row = ListOf(*this, kIrdaDevices)->GetSelection();
        const std::string chosen = Selected(kIrdaDevices);
        // The conditions run left to right, so the device receives a name only when a row is
        // selected and it is not the "no devices" text.
        valid = info && row != wxNOT_FOUND && chosen != LoadText(kTextNoIrdaDevices) &&
                SUCCEEDED(info->SetIrdaDevice(com::Utf8ToWide(chosen).c_str()));
    }
    if (!valid)
        return;  // stays open: the choice is incomplete
    int32_t oldWord = 0, oldPort = 0;
    device_->GetCommSettings(&oldWord);
    device_->GetPort(&oldPort);
    // An unchanged choice ends as a cancel, so the caller sees nothing to keep and the setters are
    // not called.
    if (static_cast<uint32_t>(oldWord) == word && oldPort == number) {
        CloseWindow(owl::IDCANCEL);
        return;
    }
    device_->SetCommSettings(static_cast<int32_t>(word));
    device_->SetPort(number);
    CloseWindow(owl::IDOK);
}

owl::TResult CommsCfgDlg::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode)
{
    if (id == owl::IDOK && notifyCode == owl::BN_CLICKED) {
        Ok();
        return 0;
    }
    if (id == kPorts && notifyCode == owl::LBN_SELCHANGE) {
        PortSelected();
        return 0;
    }
    return SDialog::EvCommand(id, control, notifyCode);
}

std::vector<std::string> CommsCfgDlg::Rows(int listId) const
{
    std::vector<std::string> rows;
    if (auto* list = dynamic_cast<wxListBox*>(GetDlgItem(listId)))
        for (unsigned i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetString(i).utf8_string());
    return rows;
}

// No selection and an id that is not a list box both give an empty string.
std::string CommsCfgDlg::Selected(int listId) const
{
    auto* list = dynamic_cast<wxListBox*>(GetDlgItem(listId));
    return list && list->GetSelection() != wxNOT_FOUND ? list->GetStringSelection().utf8_string() : std::string();
}

// Finds the row by exact case and returns false if it is absent. The selection event is passed to
// EvCommand by hand, so choosing the infrared port row runs the discovery before this returns.
bool CommsCfgDlg::Choose(int listId, const std::string& row)
{
    auto* list = dynamic_cast<wxListBox*>(GetDlgItem(listId));
    int at = list ? list->FindString(wxString::FromUTF8(row), true) : wxNOT_FOUND;
    if (at == wxNOT_FOUND)
        return false;
    list->SetSelection(at);
    EvCommand(static_cast<unsigned>(listId), list, owl::LBN_SELCHANGE);
    return true;
}

bool CommsCfgDlg::IsShown(int id) const
{
    owl::HWND c = GetDlgItem(id);
    return c && c->IsShown();
}

bool CommsCfgDlg::IsChecked(int id) const
{
    auto* button = dynamic_cast<wxRadioButton*>(GetDlgItem(id));
    return button && button->GetValue();
}

bool CommsCfgDlg::IsEnabled(int id) const
{
    owl::HWND c = GetDlgItem(id);
    return c && c->IsEnabled();
}

}  // namespace nerabell

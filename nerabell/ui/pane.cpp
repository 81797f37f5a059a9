/*
 * Shows one side of the transfer window: a path of opened directories and a list of what the last
 * of them holds. The directories are kept in stack_, whose top is the one shown; opening pushes
 * onto it, going up pops it, and LoadDirectory, RefreshList and FillList turn the top into rows.
 * Each row carries a bare pointer to its object, and rows_ holds the reference that keeps the
 * object alive, so the two are emptied and filled together. connected_ decides whether a device
 * may be talked to at all, and must be set before a listing starts. Device settings are saved
 * before the stack changes and loaded once the new top is in place.
 */
#include "nerabell/ui/pane.h"

#include <wx/listctrl.h>

#include <algorithm>

#include "nerabell/core/settingsword.h"
#include "nerabell/core/strings.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"
#include "nerabell/ui/importexporter.h"
#include "nerabell/ui/panefilter.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/menu.h"
#include "platform/serial/portlist.h"

namespace nerabell {

namespace {

// The four view commands must stay consecutive and in this order, because ShowView uses the
// distance from kCmList as an index: kCmDetails gives 4709 - 4708 = 1, the second style.
enum Command : unsigned {
    kCmParent = 4706,
    kCmNewFolder = 4707,
    kCmList = 4708,
    kCmDetails = 4709,
    kCmLargeIcons = 4710,
    kCmSmallIcons = 4711,
    kCmDelete = 4712,
    kCmRename = 4720,
    kCmOpen = 4721,
};

// The id serves three times: as the button's control id, as the command it sends and as the key of
// its tooltip text.
struct Tool {
    unsigned id;
    const char* label;
};
// tools_ is filled in this order and read by the same index. EvSize also sets wider gaps after the
// second and fourth entries, so a new or moved tool changes the grouping.
constexpr Tool kTools[] = {{kCmParent, "Up"}, {kCmNewFolder, "New"}, {kCmList, "List"},
                           {kCmDetails, "Details"}, {kCmDelete, "Delete"}};

// kToolW is the least width of a button; the padding is added to the measured word. A word of 30
// pixels keeps 50, one of 60 gets 76.
constexpr int kToolW = 50, kToolPadding = 16;
// The room a vertical scroll bar takes.
constexpr int kScrollBarW = 24;
constexpr uint32_t kTextDevicePathLabel = 5021;

std::string Utf8(const com::Bstr& text) { return text.Utf8(); }

// Gives for example "2024-03-05  09:07", without seconds. Even if all five fields held the largest
// 16-bit value the text would be 30 characters and its terminator, which fits the buffer.
std::string FormatTime(const SYSTEMTIME& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u  %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

}  // namespace

// The positions and sizes given to the controls are only starting values; EvSize lays them out
// once the pane has a size.
ImportExporterInsert::ImportExporterInsert(ImportExporter& window, Kind kind)
    : owl::TWindow(&window), window_(window), kind_(kind)
{
    Attr.Style = owl::WS_CHILD | owl::WS_VISIBLE;
    for (const Tool& t : kTools)
        tools_.push_back(new owl::TButton(this, static_cast<int>(t.id), t.label, 0, 0, kToolW, 26));
    label_ = new owl::TStatic(this, 4715, "&Path:", 0, 0, 40, 20);
    path_ = new owl::TEdit(this, 4705, "", 0, 0, 100, 20);
    list_ = new owl::TListView(this, 4703, 0, 0, 100, 100);
    list_->SetViewStyle(owl::TListView::List);
    list_->OnOpen = [this](int) { OpenSelected(); };
    list_->OnColumnClick = [this](int column) { SortBy(column); };
    // Posted rather than called, so that DeleteSelected, which empties and refills the list, runs
    // after the list has finished handling the key.
    list_->OnDeleteKey = [this] { PostMessage(owl::WM_COMMAND, kCmDelete); };
    // Refuses the edit only when the pane is connected and the row's object lacks kRenamable or
    // cannot tell its flags. An edit begun on an unconnected pane or on a message line is ignored
    // later by Rename.
    list_->OnBeginLabelEdit = [this](int row) {
        auto* object = reinterpret_cast<ISystemInfo*>(list_->GetItemData(row));
        int32_t flags = 0;
        return !connected_ || !object || (SUCCEEDED(object->GetFlags(&flags)) && (flags & flags::kRenamable));
    };
    // A null text means there is no new name, and the row is left alone.
    list_->OnEndLabelEdit = [this](int row, const std::string* text) {
        if (text)
            Rename(row, *text);
    };
}

// The settings are saved while the stack still holds its entries, since clearing it takes away the
// device they belong to.
ImportExporterInsert::~ImportExporterInsert()
{
    if (!stack_.Empty())
        transfer_.SaveDeviceSettings();
    rows_.clear();
    stack_.Clear();
}

// The base call comes first because the code below works on the windows of the child controls. The
// label is measured only after its final text is set, as EvSize places the path box by that
// measure.
void ImportExporterInsert::SetupWindow()
{
    owl::TWindow::SetupWindow();
    GetHandle()->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    path_->SetReadOnly(true);  // scrolls to show a long path whole
    if (kind_ == kDevice)  // its own key beside the local pane's
        label_->GetHandle()->SetLabel(wxString::FromUTF8(LoadText(kTextDevicePathLabel)));
    if (owl::HWND label = label_->GetHandle()) {
        const wxSize best = label->GetBestSize();
        labelSize_ = {best.x, best.y};
    }
    // The columns share the pane's width as it was made.
    const int width = GetHandle()->GetSize().x;
    // Remembered as the least width of the name column, below which FitNameColumn does not go.
    nameColumnW_ = width / 2;
    list_->InsertColumn(0, LoadText(3095), width / 2);
    list_->InsertColumn(1, LoadText(3096), width / 4, true);
    list_->InsertColumn(2, LoadText(3097), width / 4);
    list_->InsertColumn(3, LoadText(3098), width / 3);
    list_->InsertColumn(4, LoadText(3099), width / 4);
    for (size_t i = 0; i < tools_.size(); ++i)
        if (owl::HWND tool = tools_[i]->GetHandle())
            tool->SetToolTip(wxString::FromUTF8(LoadText(kTools[i].id)));
    if (owl::HWND list = list_->GetHandle())
        list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
            ClearCancel();
            wxPoint at = e.GetPosition();
            if (at == wxDefaultPosition)  // from the keyboard: under the first selected row
                return ShowItemMenu();
            // The event already gives screen coordinates, which is what ShowContextMenu expects.
            ShowContextMenu({at.x, at.y});
        });
}

// One entry for each tool in the order of kTools, with an empty string for a button that has no
// window, so the indexes still match.
std::vector<std::string> ImportExporterInsert::ToolTips() const
{
    std::vector<std::string> tips;
    for (owl::TButton* b : tools_)
        tips.push_back(b->GetHandle() ? b->GetHandle()->GetToolTipText().utf8_string() : std::string());
    return tips;
}

// An empty stack or a directory that cannot tell its flags counts as not allowing, so callers need
// no check of their own for a null top.
bool ImportExporterInsert::TopAllows(int32_t flag) const
{
    int32_t flags = 0;
    IDirectoryInfo* top = stack_.Top();
    return top && SUCCEEDED(top->GetFlags(&flags)) && (flags & flag);
}

// The commands chosen here come back to this pane as the target window, so EvCommandEnable and
// EvCommand treat them just like those of the tool buttons.
void ImportExporterInsert::ShowContextMenu(const owl::TPoint& screenPoint)
{
    owl::TPopupMenu menu;
    for (auto [id, text] : {std::pair{kCmOpen, "&Open"}, {kCmParent, "Display &parent directory"},
                            {kCmNewFolder, "&Make directory"}, {kCmList, "Display as &list"},
                            {kCmDetails, "Display d&etails"}, {kCmDelete, "&Delete files"}, {kCmRename, "&Rename"}})
        menu.AppendMenu(owl::MF_STRING, id, text);
    menu.TrackPopupMenu(owl::TPM_RIGHTBUTTON, screenPoint, *this);
}

// Falls back to the first row when nothing is selected, and to the list's top left corner when
// there are no rows.
void ImportExporterInsert::ShowItemMenu()
{
    std::vector<int> rows = list_->GetSelectedRows();
    const int row = rows.empty() ? 0 : rows.front();
    owl::HWND list = list_->GetHandle();
    if (!list)
        return;
    wxPoint at(0, 0);
    if (row < list_->GetItemCount()) {
        // Scrolled into view first, since the rectangle of a hidden row would put the menu outside
        // the list.
        list_->EnsureVisible(row);
        wxRect bounds;
        if (auto* view = dynamic_cast<wxListCtrl*>(list); view && view->GetItemRect(row, bounds))
            at = bounds.GetBottomLeft();
    }
    at = list->ClientToScreen(at);
    ShowContextMenu({at.x, at.y});
}

// A list disabled by EnablePane is passed over and the focus stays where it is.
void ImportExporterInsert::FocusList()
{
    if (list_->GetHandle() && list_->GetHandle()->IsEnabled())
        list_->SetFocus();
}

bool ImportExporterInsert::EvCommandEnable(owl::TCommandEnabler& ce)
{
    switch (ce.GetId()) {
        case kCmParent:
            // The root is the lowest entry and has no parent, so at least two entries are needed.
            ce.Enable(stack_.Count() > 1);
            return true;
        case kCmNewFolder:
            ce.Enable(connected_ && TopAllows(flags::kCanMakeDirectory));
            return true;
        case kCmDelete:
            // Depends on the directory shown, not on the selection; with nothing selected
            // DeleteSelected simply does nothing.
            ce.Enable(connected_ && TopAllows(flags::kCanDeleteChildren));
            return true;
        case kCmRename:
            // Only asks for a selection. Whether that row may be renamed is decided when its label
            // edit begins.
            ce.Enable(!list_->GetSelectedRows().empty());
            return true;
        case kCmList:
        case kCmDetails:
        case kCmLargeIcons:
        case kCmSmallIcons:
        case kCmOpen:
            ce.Enable(true);
            return true;
        default:
            return owl::TWindow::EvCommandEnable(ce);
    }
}

// Stacks three bands: tools, path, list. With tools 26 high, a gap of 6, a label offset of 4 and a
// path box of 28, the path box starts at 32, the label at 36 and the list at 26 + 6 + 28 + 6 = 66.
// The lower limits of 10 keep the sizes positive in a very small pane.
void ImportExporterInsert::EvSize(unsigned sizeType, const owl::TSize& size)
{
    owl::TWindow::EvSize(sizeType, size);
    // The window's own measures: the tools are as tall as its copy buttons,
    // the path box as its type lists.
    owl::TSize arrow;
    int gap = 0, labelOffset = 0, editHeight = 0;
    window_.GetLayoutMetrics(&arrow, &gap, &labelOffset, &editHeight);
    const int toolH = arrow.cy;
    int x = 0;
    for (owl::TButton* b : tools_) {
        // Wide enough for its word.
        owl::HWND tool = b->GetHandle();
        // The mnemonic marks are stripped because they are not drawn as characters and would make
        // the button too wide.
        const int w =
            std::max(kToolW, tool ? tool->GetTextExtent(wxStripMenuCodes(tool->GetLabel())).x + kToolPadding : 0);
        b->MoveWindow(x, 0, w, toolH);
        x += w + (b == tools_[1] || b == tools_[3] ? 6 : 0);
    }
    label_->MoveWindow(0, toolH + gap + labelOffset, labelSize_.cx, labelSize_.cy);
    path_->MoveWindow(labelSize_.cx + gap, toolH + gap, std::max(10, size.cx - labelSize_.cx - gap), editHeight);
    const int top = toolH + gap + editHeight + gap;
    list_->MoveWindow(0, top, size.cx, std::max(10, size.cy - top));
    FitNameColumn(size.cx);
}

// The name column takes what the others leave when the pane grows, so that
// a wider window shows long names (and the "not connected" line) whole.
void ImportExporterInsert::FitNameColumn(int width)
{
    // Does nothing until SetupWindow has put in all five columns, as a size event may come
    // earlier.
    if (auto* list = dynamic_cast<wxListCtrl*>(list_->GetHandle()); list && list->GetColumnCount() == 5) {
        int others = 0;
        for (int c = 1; c < 5; ++c)
            others += list->GetColumnWidth(c);
        // A pane made 400 wide has a name column of 200 and others of 100 + 100 + 133 + 100 = 433.
        // At 400 nothing is left over and 200 stays; at 900 the column gets 900 - 433 - 24 = 443.
        list->SetColumnWidth(0, std::max(nameColumnW_, width - others - kScrollBarW));
    }
}

void ImportExporterInsert::ShowView(unsigned command)
{
    const owl::TListView::TViewStyle styles[] = {owl::TListView::List, owl::TListView::Details,
                                                 owl::TListView::LargeIcons, owl::TListView::SmallIcons};
    // The list forgets its rows when its view changes: they are made again
    // from their objects, in the same order, without listing the directory
    // (and talking to a device) again.
    std::vector<std::pair<uintptr_t, std::string>> shown;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        shown.emplace_back(list_->GetItemData(i), list_->GetItemText(i));
    // The pointers saved above hold no references. Moving the old rows here keeps their objects
    // alive until the function ends, while AddRow takes new references.
    const std::vector<com::Ptr<ISystemInfo>> alive = std::move(rows_);
    rows_.clear();
    list_->DeleteAllItems();
    list_->SetViewStyle(styles[command - kCmList]);
    for (const auto& [data, text] : shown)
        if (data)
            AddRow(reinterpret_cast<ISystemInfo*>(data));
        else
            list_->AddItem(text, 0, {});  // a line that says why nothing is listed
    auto* list = dynamic_cast<wxListCtrl*>(list_->GetHandle());
    if (!list)
        return;
    if (command == kCmDetails)
        FitNameColumn(GetHandle()->GetClientSize().x);
    list->Arrange(wxLIST_ALIGN_LEFT);
    list->Refresh();
}

IPrompt* ImportExporterInsert::Prompt() { return window_.Prompt(); }

void ImportExporterInsert::BeginOperation() { window_.DisableControls(); }
void ImportExporterInsert::EndOperation() { window_.EnableControls(); }

// The way in for a directory the pane has not shown yet: it reports a refusal by the stack to the
// user and hands the window's prompt to a directory that accepts one. The code that puts back a
// popped entry with stack_.Push skips this, because that entry has already been through here.
HRESULT ImportExporterInsert::Push(IDirectoryInfo* directory)
{
    if (auto refusal = stack_.Push(directory)) {
        window_.Refuse(*refusal);
        return E_FAIL;
    }
    if (auto advise = com::QueryOf<IPromptAdvise>(directory, IID_IPromptAdvise))
        advise->Advise(Prompt());
    return S_OK;
}

// True only when the top itself is a device; a folder opened inside a device does not count.
bool ImportExporterInsert::IsDeviceShown() const
{
    return static_cast<bool>(com::QueryOf<IDeviceInfo>(stack_.Top(), IID_IDeviceInfo));
}

// On success the caller owns a reference and must release it. An index without an entry leaves
// *out null and returns E_FAIL.
HRESULT ImportExporterInsert::GetStackEntry(IDirectoryInfo** out, size_t index) const
{
    if (!out)
        return E_INVALIDARG;
    *out = stack_.At(index);
    if (!*out)
        return E_FAIL;
    (*out)->AddRef();
    return S_OK;
}

void ImportExporterInsert::Notify() { window_.PaneShows(*this, stack_.Top()); }

// Shows the top of the stack. A failure means that the directory is not to be shown and that the
// caller must undo its change to the stack. The result of the listing itself is not passed on,
// which is why ConnectDevice goes through RefreshList instead.
HRESULT ImportExporterInsert::LoadDirectory()
{
    ClearCancel();
    IPrompt* prompt = Prompt();
    prompt->PushPlace();
    prompt->AddText(com::Utf8ToWide(LoadText(259)).c_str());
    HRESULT hr = S_OK;
    auto device = com::QueryOf<IDeviceInfo>(stack_.Top(), IID_IDeviceInfo);
    HRESULT connect = S_OK;
    // A device is only asked to connect when connected_ is already set. Otherwise connect keeps
    // its S_OK and the load goes on to show the not-connected line.
    if (device && connected_ && (connect = device->Connect()) == E_ABORT) {
        // The user stopped the search: nothing to ask.
        device->Disconnect();
        hr = E_ABORT;
    } else if (FAILED(connect)) {
        prompt->Clear();
        prompt->SetIcon(prompt::kIconWarning);
        prompt->SetTitle(com::Utf8ToWide(LoadText(1003)).c_str());
        prompt->AddText(com::Utf8ToWide("Cannot find " + DeviceDescription()).c_str());
        // The answer 1 gives up the load. Any other answer keeps the directory on screen but marks
        // it not connected, so FillList does not try the device again.
        if (prompt->Run(prompt::kOk | prompt::kCancel) == 1) {
            device->Disconnect();
            hr = E_FAIL;
        } else {
            connected_ = false;
        }
    }
    // A directory that is not itself a device has no link to wait for, so it counts as connected;
    // making, deleting and renaming all ask for that.
    if (!device)
        connected_ = true;
    if (SUCCEEDED(hr)) {
        // The window is told first, so it knows the new directory by the time FillList may call
        // back into it.
        Notify();
        if (GetHandle())
            FillList();
    }
    prompt->PopPlace();
    return hr;
}

// Gives the device's name, or a general text when it has none to give. The port is added only for
// a serial link with a port number above 0.
std::string ImportExporterInsert::DeviceDescription() const
{
    auto device = com::QueryOf<IDeviceInfo>(stack_.Top(), IID_IDeviceInfo);
    com::Bstr name;
    std::string shown = device && SUCCEEDED(device->GetName(name.Out())) ? Utf8(name) : LoadText(5008);
    int32_t word = 0, port = 0;
    if (device && SUCCEEDED(device->GetCommSettings(&word)) && (static_cast<uint32_t>(word) & settings::kLinkSerial) &&
        SUCCEEDED(device->GetPort(&port)) && port > 0)
        shown += " on " + serial::PortLabel(port);
    return shown;
}

std::string ImportExporterInsert::DeviceConnectError() const
{
    auto device = com::QueryOf<IConnectError>(stack_.Top(), IID_IConnectError);
    com::Bstr reason;
    return device && SUCCEEDED(device->GetConnectError(reason.Out())) ? Utf8(reason) : std::string();
}

// Appends one row and takes a reference to the object. An object without a readable name gets no
// row; other details that cannot be read leave their column empty or use a default.
void ImportExporterInsert::AddRow(ISystemInfo* object)
{
    com::Bstr name;
    if (FAILED(object->GetName(name.Out())))
        return;
    // A leading U+0001 is a mark, not part of the shown name. FillList uses it to let an entry
    // past the filter, so it is removed only from the copy displayed here.
    std::u16string shown(name.View());
    if (!shown.empty() && shown[0] == u'\x0001')
        shown.erase(0, 1);
    int32_t attributes = 0;
    if (FAILED(object->GetAttributes(&attributes)))
        attributes = 0;
    std::string icon = "folder";
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        com::Bstr themed;
        icon = SUCCEEDED(object->GetIcon(themed.Out())) ? Utf8(themed) : "text-x-generic";
    }
    // The reference is stored before the list receives the bare pointer, so no row ever points at
    // an object that rows_ does not hold.
    rows_.push_back(com::Ptr<ISystemInfo>::Share(object));
    int row = list_->AddItem(com::WideToUtf8(shown), reinterpret_cast<uintptr_t>(object), icon);
    std::string letters;
    // Each set bit adds its letter in this order: attributes 0x21 give "RA", 0x10 gives "D".
    const std::pair<int32_t, char> kLetters[] = {{0x1, 'R'}, {0x2, 'H'}, {0x4, 'S'}, {0x8, 'L'}, {0x10, 'D'}, {0x20, 'A'}};
    for (auto [bit, letter] : kLetters)
        if (attributes & bit)
            letters += letter;
    list_->SetItemText(row, 4, letters);
    if (auto file = com::QueryOf<IFileInfo>(object, IID_IFileInfo)) {
        ULONG size = 0;
        if (SUCCEEDED(file->GetSize(&size)))
            list_->SetItemText(row, 1, std::to_string(size));
        com::Bstr type;
        if (SUCCEEDED(file->GetTypeName(type.Out())))
            list_->SetItemText(row, 2, Utf8(type));
        SYSTEMTIME time{};
        if (SUCCEEDED(file->GetModifiedTime(&time)))
            list_->SetItemText(row, 3, FormatTime(time));
    }
}

// Rebuilds the rows from the top of the stack. An unconnected pane or a directory that cannot be
// listed gets a single line of text without an object, so code that reads a row's data must expect
// null.
HRESULT ImportExporterInsert::FillList()
{
    // The items go before the references, so that the list never holds pointers to released
    // objects.
    list_->DeleteAllItems();
    rows_.clear();
    IDirectoryInfo* top = stack_.Top();
    com::Bstr path;
    path_->SetText(!top ? std::string() : SUCCEEDED(top->GetPath(path.Out())) ? Utf8(path) : LoadText(5026));
    if (!connected_) {
        list_->AddItem(LoadText(5013), 0, {});
        window_.DevicesDisconnected();
        return S_OK;
    }
    int32_t flags = 0;
    if (top && SUCCEEDED(top->GetFlags(&flags)) && (flags & flags::kNoListing)) {
        list_->AddItem(LoadText(kTextNoDirectory), 0, {});
        return S_OK;
    }
    if (!top)
        return S_OK;
    // A device is talked to only once it answers; one that does not is let
    // go at once and shown not connected.
    auto device = com::QueryOf<IDeviceInfo>(top, IID_IDeviceInfo);
    if (device) {
        const HRESULT connect = device->Connect();
        connected_ = SUCCEEDED(connect);
        if (!connected_) {
            device->Disconnect();
            // connected_ is false by now, so this inner call takes the branch for unconnected
            // panes, writes its line and returns without another attempt to connect.
            FillList();
            return connect == E_ABORT ? E_ABORT : E_FAIL;  // a search the user stopped stays his choice
        }
    }
    const HRESULT listed = top->BeginEnum();
    if (FAILED(listed) && device)
        device->Disconnect();
    if (SUCCEEDED(listed)) {
        for (;;) {
            com::Ptr<ISystemInfo> child;
            if (top->Next(child.Out()) != S_OK || !child)
                break;
            com::Bstr name;
            if (FAILED(child->GetName(name.Out())))
                continue;
            // Directories and marked names pass whatever the filter says, so the user can still
            // move through folders while only some file types are shown.
            bool passes = !hasFilter_ || com::QueryOf<IDirectoryInfo>(child.Get(), IID_IDirectoryInfo) ||
                          (!name.View().empty() && name.View()[0] == u'\x0001') ||
                          MatchesPatterns(name.View(), filter_);
            if (passes)
                AddRow(child.Get());
        }
    }
    top->EndEnum();
    // Puts the new rows into the order already chosen; -1 is not a click on a column and changes
    // nothing in it.
    SortBy(-1);
    return listed;
}

// A column of 0 or more is a click and updates the sort state first; a negative one only applies
// the present order.
void ImportExporterInsert::SortBy(int32_t column)
{
    if (column >= 0)
        sort_.Click(column);
    // The keys are read once for each row before sorting, so that comparisons do not query the
    // objects again and again.
    std::vector<std::pair<uintptr_t, RowKeys>> keys;
    for (const auto& row : rows_)
        keys.emplace_back(reinterpret_cast<uintptr_t>(row.Get()), ReadRowKeys(row.Get()));
    auto find = [&](uintptr_t data) -> const RowKeys& {
        // Static because a reference to it is returned; it stands in for rows whose data matches
        // no object, such as message lines.
        static const RowKeys kNone;
        for (const auto& k : keys)
            if (k.first == data)
                return k.second;
        return kNone;
    };
    list_->SortItems([&](uintptr_t a, uintptr_t b) { return sort_.Compare(find(a), find(b)); });
}

std::vector<std::string> ImportExporterInsert::RowNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        names.push_back(list_->GetItemText(i));
    return names;
}

// Replaces the selection: a row whose text is not among the names is deselected. The comparison is
// with the text displayed, not with the object's own name.
void ImportExporterInsert::SelectNames(const std::vector<std::string>& names)
{
    for (int i = 0; i < list_->GetItemCount(); ++i)
        list_->SetSelected(i, std::find(names.begin(), names.end(), list_->GetItemText(i)) != names.end());
}

// The pointers are borrowed from the rows and hold only until the list is filled again. A selected
// message line yields null.
std::vector<ISystemInfo*> ImportExporterInsert::SelectedObjects()
{
    std::vector<ISystemInfo*> objects;
    for (int row : list_->GetSelectedRows())
        objects.push_back(reinterpret_cast<ISystemInfo*>(list_->GetItemData(row)));
    return objects;
}

// An empty pattern means no filter at all, which hasFilter_ records. Without a window the patterns
// are only stored for the first listing.
void ImportExporterInsert::SetFileFilter(std::u16string_view patterns)
{
    filter_ = std::u16string(patterns);
    hasFilter_ = !patterns.empty();
    if (GetHandle())
        FillList();
}

HRESULT ImportExporterInsert::SetRoot(IDirectoryInfo* root)
{
    // Must come before the pop, since DisconnectDevice looks for the device at the top of the
    // stack.
    DisconnectDevice();
    auto old = stack_.Pop();
    if (FAILED(Push(root)))
        return E_FAIL;
    transfer_.LoadDeviceSettings();
    HRESULT hr = LoadDirectory();
    if (FAILED(hr)) {
        stack_.Pop();
        if (old)
            stack_.Push(old.Get());
    }
    return hr;
}

// Puts another device directly above the root. The new device is shown not connected;
// ConnectDevice opens its link later. If it cannot be shown, the old entries are put back.
HRESULT ImportExporterInsert::SelectDevice(ISystemInfo* device)
{
    // Index 1 is the entry just above the root, so choosing the same device again leaves even an
    // open folder of it in place.
    if (stack_.Count() > 1 && com::SameObject(stack_.At(1), device))
        return S_OK;
    if (HRESULT hr = DisconnectDevice(); FAILED(hr))
        return hr;
    transfer_.SaveDeviceSettings();
    // The old entries above the root leave the idle ring while the new one
    // loads; they come back when it cannot be shown.
    std::vector<com::Ptr<IDirectoryInfo>> old;
    while (stack_.Count() > 1)
        old.push_back(stack_.Pop());
    // Read after DisconnectDevice, so a device that was at the top comes back not connected rather
    // than being searched for again.
    const bool wasConnected = connected_;
    auto directory = com::QueryOf<IDirectoryInfo>(device, IID_IDirectoryInfo);
    auto model = com::QueryOf<IDeviceInfo>(device, IID_IDeviceInfo);
    HRESULT hr = E_FAIL;
    if (directory && SUCCEEDED(Push(directory.Get()))) {
        // Cleared before LoadDirectory, which would otherwise try to connect the device as soon as
        // it is chosen.
        if (model)
            connected_ = false;
        hr = LoadDirectory();
        if (FAILED(hr))
            stack_.Pop();
    }
    if (SUCCEEDED(hr)) {
        // A device left below its top (a folder of it shown) still holds
        // its link: it is let go with the rest.
        for (const auto& entry : old)
            if (auto left = com::QueryOf<IDeviceInfo>(entry.Get(), IID_IDeviceInfo))
                left->Disconnect();
        transfer_.LoadDeviceSettings();
        return hr;
    }
    if (model)
        model->Disconnect();
    // old was filled from the top down, so it is walked backwards: a device with a folder open was
    // stored as folder, device and is pushed as device, folder.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        Push(it->Get());
    // Restored before the load, because LoadDirectory decides by it whether to connect.
    connected_ = wasConnected;
    LoadDirectory();
    RefreshList();
    return hr;
}

// Replaces the whole stack by walking the path down from the root. It fills no list; that is left
// to the caller. A name that is not found stops the walk with a warning, the pane stays at the
// deepest directory reached, and the result is still S_OK.
HRESULT ImportExporterInsert::SetDirectoryPath(IDirectoryInfo* root, std::u16string_view path)
{
    transfer_.SaveDeviceSettings();
    if (!root)
        return E_FAIL;
    if (auto refusal = PanePathRefusal(path)) {
        window_.Refuse(*refusal);
        return E_INVALIDARG;
    }
    std::vector<std::u16string> components;
    // The path "/home//user/" gives "File System", "home", "user": empty parts between or after
    // slashes are dropped by the end > at test.
    if (kind_ == kLocal && !path.empty() && path[0] == u'/') {
        // A file-system path: below the root's "File System".
        components.push_back(u"File System");
        size_t at = 1;
        while (at < path.size()) {
            size_t end = std::min(path.find(u'/', at), path.size());
            if (end > at)
                components.emplace_back(path.substr(at, end - at));
            at = end + 1;
        }
    } else {
        components = PathComponentsBelowRoot(path);
    }
    stack_.Clear();
    Push(root);
    IPrompt* prompt = Prompt();
    prompt->PushPlace();
    IDirectoryInfo* current = root;
    for (const auto& component : components) {
        if (com::QueryOf<IDeviceInfo>(current, IID_IDeviceInfo))
            break;  // the path stops at an instrument
        com::Ptr<ISystemInfo> found;
        if (SUCCEEDED(current->BeginEnum()))
            for (com::Ptr<ISystemInfo> child; current->Next(child.Out()) == S_OK && child;) {
                com::Bstr name;
                // The match is exact, including upper and lower case.
                if (SUCCEEDED(child->GetName(name.Out())) && name.View() == component) {
                    found = child;
                    break;
                }
            }
        current->EndEnum();
        auto directory = com::QueryOf<IDirectoryInfo>(found.Get(), IID_IDirectoryInfo);
        if (!directory) {
            std::string text = "Attempting to load Directory " + com::WideToUtf8(path) + ".\n  " +
                               (found ? "I found that " + com::WideToUtf8(component) + " is a file not a directory."
                                      : "Failed to find subdirectory " + com::WideToUtf8(component) + ".");
            prompt->Clear();
            prompt->SetIcon(prompt::kIconWarning);
            prompt->SetTitle(com::Utf8ToWide(LoadText(1003)).c_str());
            prompt->AddText(com::Utf8ToWide(text).c_str());
            prompt->Run(prompt::kOk);
            break;
        }
        if (FAILED(Push(directory.Get())))
            break;
        current = directory.Get();
    }
    // The path may end at a device that nobody has connected yet, so it must not be listed as if
    // it answered.
    if (IsDeviceShown())
        connected_ = false;
    Notify();
    transfer_.LoadDeviceSettings();
    prompt->PopPlace();
    return S_OK;
}

// Reads the directory anew and fills the list. Every return after PushPlace must pop the place
// again. If the directory cannot be refreshed, the rows stay as they were.
HRESULT ImportExporterInsert::RefreshList()
{
    ClearCancel();  // a Cancel of the operation before must not stop this one
    IPrompt* prompt = Prompt();
    prompt->PushPlace();
    IDirectoryInfo* top = stack_.Top();
    com::Bstr path;
    if (top && FAILED(top->GetPath(path.Out()))) {
        prompt->PopPlace();
        return E_FAIL;
    }
    prompt->AddText(com::Utf8ToWide("Load the current directory for " + Utf8(path) + ".").c_str());
    // An unconnected directory is not refreshed, as that could talk to a device; FillList then
    // only writes the not-connected line.
    if (connected_ && top)
        if (HRESULT hr = top->Refresh(); FAILED(hr)) {
            prompt->PopPlace();
            return hr;
        }
    const HRESULT listed = FillList();
    prompt->PopPlace();
    return listed;
}

HRESULT ImportExporterInsert::ConnectDevice()
{
    ClearCancel();  // a Cancel of the operation before must not stop this one
    // Set first because RefreshList and FillList talk to the device only when it is true; it is
    // corrected from the result below.
    connected_ = true;
    // The listing connects the device. A listing filled while the prompt
    // showed (a pending event) may have found it silent already: that is a
    // failed Connect too, not a connected pane with nothing in it.
    HRESULT hr = RefreshList();
    if (SUCCEEDED(hr) && !connected_)
        hr = E_FAIL;
    connected_ = SUCCEEDED(hr);
    // Replaces whatever the failed attempt left in the list with the not-connected line.
    if (!connected_)
        FillList();
    return hr;
}

// Acts only when the top itself is a connected device; from a folder inside a device it does
// nothing and returns S_OK.
HRESULT ImportExporterInsert::DisconnectDevice()
{
    auto device = com::QueryOf<IDeviceInfo>(stack_.Top(), IID_IDeviceInfo);
    if (!connected_ || !device)
        return S_OK;
    device->Disconnect();
    // Cleared before FillList, which would otherwise connect the device again. If the window calls
    // back here during the listing, the check above ends that call at once.
    connected_ = false;
    FillList();
    return S_OK;
}

// Opens the first selected row only.
HRESULT ImportExporterInsert::OpenSelected()
{
    auto rows = list_->GetSelectedRows();
    if (rows.empty())
        return S_OK;
    auto directory =
        com::QueryOf<IDirectoryInfo>(reinterpret_cast<ISystemInfo*>(list_->GetItemData(rows.front())), IID_IDirectoryInfo);
    if (!directory)
        return S_OK;  // files are not opened
    transfer_.SaveDeviceSettings();
    bool wasDevice = IsDeviceShown();
    bool wasConnected = connected_;
    if (FAILED(Push(directory.Get())))
        return E_FAIL;
    // Entering a device from outside starts it not connected, while a folder opened inside a
    // device keeps the link in use.
    if (!wasDevice && com::QueryOf<IDeviceInfo>(directory.Get(), IID_IDeviceInfo))
        connected_ = false;
    HRESULT hr = LoadDirectory();
    if (FAILED(hr)) {
        stack_.Pop();
        // Put back before FillList, which reads it to decide whether the former directory may be
        // listed.
        connected_ = wasConnected;
        FillList();
        return hr;
    }
    transfer_.LoadDeviceSettings();
    return S_OK;
}

HRESULT ImportExporterInsert::OpenParent()
{
    if (stack_.Count() < 2)
        return S_OK;
    transfer_.SaveDeviceSettings();
    // The link is dropped only when leaving the device altogether. With root, device, folder on
    // the stack, going up from the folder keeps it, and going up from the device to the root ends
    // it. This needs the device still at the top, so it precedes the pop.
    if (!com::QueryOf<IDeviceInfo>(stack_.At(stack_.Count() - 2), IID_IDeviceInfo))
        DisconnectDevice();
    auto popped = stack_.Pop();
    HRESULT hr = LoadDirectory();
    if (FAILED(hr)) {
        stack_.Push(popped.Get());
        return hr;
    }
    transfer_.LoadDeviceSettings();
    return S_OK;
}

// Makes a folder under the first name the directory accepts and opens its label for editing. Any
// failure is taken as a reason to try the next name, from the base name through "(2)" up to
// "(99)".
HRESULT ImportExporterInsert::MakeFolder()
{
    IDirectoryInfo* top = stack_.Top();
    if (!connected_ || !TopAllows(flags::kCanMakeDirectory))
        return E_FAIL;
    std::string base = LoadText(5011);
    for (int n = 1; n < 100; ++n) {
        std::string name = n == 1 ? base : base + " (" + std::to_string(n) + ")";
        com::Ptr<IDirectoryInfo> made;
        if (SUCCEEDED(top->CreateDirectory(com::Utf8ToWide(name).c_str(), made.Out())) && made) {
            AddRow(made.Get());
            // The list is not sorted again here, so the new folder is still the last row.
            int row = list_->GetItemCount() - 1;
            list_->EnsureVisible(row);
            list_->SetFocus();
            list_->EditLabel(row);
            return S_OK;
        }
    }
    return E_FAIL;
}

// Also runs for rows that must not be renamed, so the conditions are checked again before the
// object is touched.
void ImportExporterInsert::Rename(int row, const std::string& text)
{
    auto* object = reinterpret_cast<ISystemInfo*>(list_->GetItemData(row));
    int32_t flags = 0;
    if (!connected_ || !object || text.empty())
        return;
    if (SUCCEEDED(object->GetFlags(&flags)) && (flags & flags::kRenamable) &&
        SUCCEEDED(object->SetName(com::Utf8ToWide(text).c_str())))
        list_->SetItemText(row, 0, text);
    // The list is filled again once the edit has ended.
    PostMessage(owl::WM_COMMAND, 4605);
}

// Message lines are left out, and an empty selection is a success without any call to the
// directory.
HRESULT ImportExporterInsert::DeleteSelected()
{
    IDirectoryInfo* top = stack_.Top();
    if (!connected_ || !TopAllows(flags::kCanDeleteChildren))
        return E_FAIL;
    std::vector<ISystemInfo*> objects;
    for (ISystemInfo* o : SelectedObjects())
        if (o)
            objects.push_back(o);
    if (objects.empty())
        return S_OK;
    HRESULT hr = top->DeleteChildren(objects.data(), static_cast<int32_t>(objects.size()));
    // Done even after a failed deletion, because some of the files may be gone. Afterwards the
    // pointers in objects must not be used, as FillList releases the rows. The result returned is
    // that of the deletion.
    top->Refresh();
    FillList();
    return hr;
}

// The path box is left alone; it is read-only and can still be scrolled during an operation.
void ImportExporterInsert::EnablePane(bool enable)
{
    for (owl::TButton* b : tools_)
        b->EnableWindow(enable);
    list_->EnableWindow(enable);
}

void ImportExporterInsert::EvTimer(unsigned timerId) { transfer_.UpdateEstimate(static_cast<int>(timerId)); }

bool ImportExporterInsert::IdleAction(long idleCount)
{
    // Called on its own line so that both the stack and the base class get their idle turn; with
    // the base call first in the condition, the || cannot skip it either.
    const bool more = stack_.Idle();
    return owl::TWindow::IdleAction(idleCount) || more;
}

owl::TResult ImportExporterInsert::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode)
{
    switch (id) {
        case kCmParent:
            OpenParent();
            return 0;
        case kCmNewFolder:
            MakeFolder();
            return 0;
        case kCmList:
        case kCmDetails:
        case kCmLargeIcons:
        case kCmSmallIcons:
            ShowView(id);
            return 0;
        case kCmDelete:
            DeleteSelected();
            return 0;
        case kCmRename:
            if (std::vector<int> rows = list_->GetSelectedRows(); !rows.empty())
                list_->EditLabel(rows.front());
            return 0;
        case kCmOpen:
            OpenSelected();
            return 0;
        // The message Rename posts to itself, arriving once the label edit is over.
        case 4605:
            RefreshList();
            return 0;
        default:
            return owl::TWindow::EvCommand(id, control, notifyCode);
    }
}

}  // namespace nerabell

/*
 * Drives the dialog that copies files between a local pane and a device pane. SetupWindow measures
 * and places the controls, fills the device list and starts a timer, whose first tick creates both
 * panes and enables the controls. Buttons and list choices then arrive in EvCommand, and longer
 * operations hold a Guard that keeps the controls off until they end. The panes report what they
 * show through PaneShows, which updates the two tracked objects whose flags decide what
 * EnableControls allows. One prompt serves the whole window, so each PushPlace on it needs its
 * PopPlace.
 */
#include "nerabell/ui/importexporter.h"

#include <algorithm>

#include "nerabell/core/strings.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/ui/commscfgdlg.h"
#include "nerabell/ui/pane.h"
#include "nerabell/ui/prompt.h"
#include "nerabell/ui/transfericons.h"
#include "nerabell/ui/windowplace.h"
#include "platform/ui/application.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/menu.h"

namespace nerabell {

namespace {

constexpr int32_t kDialog = 4600;
constexpr unsigned kLoadTimer = 1;

enum Control : int {
    kLocalPlace = 4601,
    kDevicePlace = 4602,
    kDownload = 4603,
    kUpload = 4604,
    kRefresh = 4605,
    kConnect = 4606,
    kSettings = 4608,
    kStatus = 4609,
    kDiskMemory = 4610,
    kFileTypes = 4611,
    kDeviceTypes = 4612,
    kLocalGroup = 4613,
    kDeviceGroup = 4614,
    kFileTypesLabel = 4615,
    kDeviceTypesLabel = 4616,
    kClose = 1,
    kHelp = 9,
};

// The Disk/Memory menu and the keyboard-only commands.
enum DiskCommand : unsigned {
    kWriteProtect = 4618,
    kWriteEnable = 4619,
    kClearFormat = 4620,
    kDefragment = 4621,
    kFocusLocalList = 5019,
    kFocusDeviceList = 5020,
    kLocalItemMenu = 5023,
    kDeviceItemMenu = 5024,
};

constexpr uint32_t kTextClearing = 362, kTextDefragmenting = 365, kTextEraseAll = 3140;
// The longest pattern taken from the file-type box.
constexpr size_t kTypedPatternMax = 255;

// Alt with the key gives the command.
constexpr std::pair<int, unsigned> kAccelerators[] = {
    {'C', kClose},         {'R', kRefresh},         {'H', kHelp},           {'S', kSettings},
    {'T', kStatus},        {'M', kDiskMemory},      {'<', kDownload},       {'>', kUpload},
    {'F', kFileTypes},     {'D', kDeviceTypes},     {'P', kFocusLocalList}, {'A', kFocusDeviceList},
    {'O', kLocalItemMenu}, {'E', kDeviceItemMenu},  {'N', kConnect},
};

// The window's size at least, in pixels.
constexpr int kWidth = 640, kHeight = 440;
// Added once to the caption's width, so it covers both sides together.
constexpr int kButtonPadding = 20;

owl::TDialogRes ImporterResource()
{
    using K = owl::TControlKind;
    owl::TDialogRes res;
    res.Caption = "Download / Upload";
    // Only a nominal size, and the controls carry no positions: SetupWindow sizes the window from
    // the measured controls and Layout places them.
    res.Cx = 10;
    res.Cy = 10;
    res.Controls = {
        {K::GroupBox, kLocalGroup, "L&ocal Machine"},
        {K::Static, kLocalPlace, "Loading files"},
        {K::GroupBox, kDeviceGroup, "De&vice"},
        {K::Static, kDevicePlace, "Loading files"},
        {K::Button, kDownload, "&<-"},
        {K::Button, kUpload, "-&>"},
        {K::Static, kFileTypesLabel, "&File types:"},
        {K::ComboBox, kFileTypes, ""},
        {K::Static, kDeviceTypesLabel, "&Device type:"},
        {K::ComboList, kDeviceTypes, ""},
        {K::Button, kClose, "&Close"},
        {K::Button, kRefresh, "&Refresh"},
        {K::Button, kHelp, "&Help"},
        {K::DefButton, kConnect, "Co&nnect"},
        {K::Button, kSettings, "&Settings"},
        {K::Button, kStatus, "S&tatus"},
        {K::Button, kDiskMemory, "Disk/&Memory"},
    };
    return res;
}

// A null object or a failing GetFlags counts as no flags at all, so whatever depends on a flag
// stays disabled.
int32_t FlagsOf(IDirectoryInfo* object)
{
    int32_t flags = 0;
    return object && SUCCEEDED(object->GetFlags(&flags)) ? flags : 0;
}

// Disables the window's controls while an operation runs; an operation
// started inside another finds them disabled and leaves them so.
class Guard {
public:
    explicit Guard(ImportExporter& window, bool enabled) : window_(enabled ? &window : nullptr)
    {
        if (window_ && window_->IsWindow())
            window_->DisableControls();
    }
    // Runs on every way out of an operation, early returns included. The window is tested again
    // because it may have gone while the operation ran. EnableControls works the states out anew,
    // so they fit what the panes show now and not what they showed before.
    ~Guard()
    {
        if (window_ && window_->IsWindow())
            window_->EnableControls();
    }

private:
    ImportExporter* window_;
};

}  // namespace

ImportExporter::ImportExporter(owl::TWindow* parent, IDirectoryInfo* localRoot, std::u16string_view localPath,
                               IDirectoryInfo* deviceRoot, std::u16string_view devicePath)
    : SDialog(parent, ImporterResource(), kDialog, false),
      localObject_(com::Ptr<IDirectoryInfo>::Share(localRoot)),
      deviceObject_(com::Ptr<IDirectoryInfo>::Share(deviceRoot)),
      localPath_(localPath),
      devicePath_(devicePath)
{
    local_ = new ImportExporterInsert(*this, ImportExporterInsert::kLocal);
    device_ = new ImportExporterInsert(*this, ImportExporterInsert::kDevice);
    // Keeps the panes out of the automatic creation of children; LoadPanes creates them once the
    // timer has fired.
    local_->SetFlag(wfNoAutoCreate);
    device_->SetFlag(wfNoAutoCreate);
    // The prompt belongs to this window, not to its owner: a click here must
    // not cover the prompt and its Cancel. Its window is made with this one.
    prompt_ = new CPrompt(this, this);
    prompt_->SetFlag(wfNoAutoCreate);
    // The window's own count on the prompt, given back in the destructor.
    prompt_->AddRef();
    for (IDirectoryInfo* root : {localRoot, deviceRoot})
        if (auto advise = com::QueryOf<IPromptAdvise>(root, IID_IPromptAdvise))
            advise->Advise(prompt_);
    // This place stays open through the whole loading: SetupWindow puts its title there and
    // EvTimer closes it after LoadPanes.
    prompt_->PushPlace();
    // Transfers wait on the port on this thread; the pump keeps the prompt's
    // Cancel and the host's windows answering meanwhile.
    previousPump_ = port::SetMessagePump([] {
        if (wxThread::IsMain())
            owl::PumpWaitingMessages();
    });
}

ImportExporter::~ImportExporter()
{
    port::SetMessagePump(previousPump_);
    delete local_;
    delete device_;
    if (prompt_) {
        // The roots may keep the prompt after this window: it leaves the
        // window's children, so that only its count ends it.
        if (prompt_->GetHandle())
            prompt_->Destroy(owl::IDCANCEL);
        prompt_->SetParent(nullptr);
        prompt_->Release();
    }
}

// The pointer is lent without a count of its own; a caller that keeps it has to add one.
IPrompt* ImportExporter::Prompt() { return prompt_; }

void ImportExporter::GetLayoutMetrics(owl::TSize* arrow, int* gap, int* labelOffset, int* comboHeight) const
{
    if (arrow)
        *arrow = {metrics_.arrowW, metrics_.arrowH};
    if (gap)
        *gap = metrics_.gap;
    if (labelOffset)
        *labelOffset = metrics_.labelOffset;
    if (comboHeight)
        *comboHeight = metrics_.comboH;
}

// Sizes are only ever raised from the values already in metrics_, so measuring again cannot shrink
// a button or a box; the label sizes are simply replaced. It needs the controls to exist, as a
// missing one counts as zero.
void ImportExporter::MeasureControls()
{
    Metrics& m = metrics_;
    auto best = [&](int id) {
        owl::HWND c = GetDlgItem(id);
        return c ? c->GetBestSize() : wxSize(0, 0);
    };
    // A button needs its words and some room either side (its best size
    // holds the platform's standard width, wider than the row allows).
    auto words = [&](int id) {
        owl::HWND c = GetDlgItem(id);
        return c ? c->GetTextExtent(wxStripMenuCodes(c->GetLabel())).x + kButtonPadding : 0;
    };
    // Every button of the row as wide as the widest one needs, so that none
    // is cut; the row then sets the window's width.
    for (int id : {kClose, kRefresh, kHelp, kConnect, kSettings, kStatus, kDiskMemory})
        m.buttonW = std::max(m.buttonW, words(id));
    m.buttonH = std::max(m.buttonH, best(kClose).y);
    m.arrowW = std::max({m.arrowW, words(kDownload), words(kUpload)});
    m.arrowH = std::max(m.arrowH, best(kDownload).y);
    m.comboH = std::max({m.comboH, best(kFileTypes).y, best(kDeviceTypes).y});
    const wxSize fileLabel = best(kFileTypesLabel), deviceLabel = best(kDeviceTypesLabel);
    m.fileLabelW = fileLabel.x;
    m.fileLabelH = fileLabel.y;
    m.deviceLabelW = deviceLabel.x;
    m.deviceLabelH = deviceLabel.y;
    // Centres a label on the box beside it: with a box 30 high and a label 18 high the offset is
    // 6, which Layout measures up from the bottom of the box.
    m.labelOffset = (m.comboH - m.fileLabelH) / 2;
}

owl::TSize ImportExporter::DesignSize() const
{
    const Metrics& m = metrics_;
    // The bottom row decides the width: seven buttons, six gaps and two margins. With buttons of
    // 90, gaps of 8 and margins of 10 that is 630 + 48 + 20 = 698, which beats the minimum of 640;
    // with buttons of 80 it is 628 and the minimum holds. A button added to the row has to be
    // counted here too.
    return {std::max(kWidth, 7 * m.buttonW + 6 * m.gap + 2 * m.margin),
            std::max(kHeight, 2 * m.margin + 4 * m.buttonH + 5 * m.gap + 3 * m.comboH + m.sideInset + m.arrowH +
                                  m.topInset)};
}

void ImportExporter::Layout(int width, int height)
{
    // The layout: buttons along the bottom, the panes' group boxes above
    // with the type lists under them, the copy buttons between.
    const Metrics& m = metrics_;
    const int rowTop = height - m.margin - m.buttonH;
    // Leaves room for the type lists with a gap above and below them. With a height of 440, margin
    // 10, buttons 25, gap 8 and boxes 30, rowTop is 405 and groupBottom 359; the boxes then run
    // from 367 to 397, one gap short of the buttons.
    const int groupBottom = rowTop - 2 * m.gap - m.comboH;
    // The right edge of the local group; the copy buttons stand one gap further on, and the device
    // group one gap after them. With width 640, arrowW 40, gap 8 and margin 10, split is 292 and
    // deviceLeft 348, so both groups come out 282 wide.
    const int split = (width - m.arrowW) / 2 - m.gap;
    const int deviceLeft = split + m.arrowW + 2 * m.gap;
    auto move = [&](int id, int x, int y, int w, int h) {
        if (owl::HWND c = GetDlgItem(id))
            c->SetSize(x, y, w, h);
    };
    move(kClose, m.margin, rowTop, m.buttonW, m.buttonH);
    move(kRefresh, m.margin + m.buttonW + m.gap, rowTop, m.buttonW, m.buttonH);
    move(kHelp, m.margin + 2 * (m.buttonW + m.gap), rowTop, m.buttonW, m.buttonH);
    move(kDiskMemory, width - m.margin - m.buttonW, rowTop, m.buttonW, m.buttonH);
    move(kStatus, width - m.margin - 2 * m.buttonW - m.gap, rowTop, m.buttonW, m.buttonH);
    const int settingsLeft = width - m.margin - 3 * m.buttonW - 2 * m.gap;
    move(kSettings, settingsLeft, rowTop, m.buttonW, m.buttonH);
    const int helpRight = m.margin + 3 * m.buttonW + 2 * m.gap;
    // Centres Connect in the space left between Help and Settings. At the width worked out in
    // DesignSize (698 for buttons of 90) helpRight is 296 and settingsLeft 402, which puts Connect
    // at 304 with exactly one gap on either side. A wider window only widens those gaps.
    move(kConnect, (helpRight + settingsLeft - m.buttonW) / 2, rowTop, m.buttonW, m.buttonH);
    move(kLocalGroup, m.margin, m.margin, split - m.margin, groupBottom - m.margin);
    move(kDeviceGroup, deviceLeft, m.margin, width - m.margin - deviceLeft, groupBottom - m.margin);
    const int middle = (groupBottom - m.margin) / 2;
    move(kDownload, split + m.gap, middle - m.gap - m.arrowH, m.arrowW, m.arrowH);
    move(kUpload, split + m.gap, middle + m.gap, m.arrowW, m.arrowH);
    const int comboTop = groupBottom + m.gap, comboBottom = comboTop + m.comboH;
    move(kFileTypesLabel, m.margin, comboBottom - m.labelOffset - m.fileLabelH, m.fileLabelW, m.fileLabelH);
    move(kFileTypes, m.margin + m.fileLabelW + m.gap, comboTop, split - m.margin - m.fileLabelW - m.gap, m.comboH);
    move(kDeviceTypesLabel, deviceLeft, comboBottom - m.labelOffset - m.deviceLabelH, m.deviceLabelW,
         m.deviceLabelH);
    move(kDeviceTypes, deviceLeft + m.deviceLabelW + m.gap, comboTop,
         width - m.margin - deviceLeft - m.deviceLabelW - m.gap, m.comboH);
    const int paneHeight = groupBottom - m.margin - m.topInset - m.sideInset;
    move(kLocalPlace, m.margin + m.sideInset, m.margin + m.topInset, split - m.margin - 2 * m.sideInset, paneHeight);
    move(kDevicePlace, deviceLeft + m.sideInset, m.margin + m.topInset, width - m.margin - deviceLeft - 2 * m.sideInset,
         paneHeight);
    // The placeholders were moved first and the panes copy their rectangles. Until LoadPanes has
    // run the panes have no windows, and only the placeholders move.
    for (auto [pane, place] : {std::pair{local_, kLocalPlace}, std::pair{device_, kDevicePlace}})
        if (pane && pane->GetHandle()) {
            const wxRect r = GetDlgItem(place)->GetRect();
            pane->MoveWindow(r.x, r.y, r.width, r.height);
        }
}

void ImportExporter::EvSize(unsigned sizeType, const owl::TSize& size)
{
    SDialog::EvSize(sizeType, size);
    if (owl::HWND window = GetHandle()) {
        const wxSize client = window->GetClientSize();
        const owl::TSize least = DesignSize();
        // A client area below the design size is laid out as if it had that size, so controls run
        // past the edge instead of overlapping or getting negative widths.
        Layout(std::max(client.x, least.cx), std::max(client.y, least.cy));
    }
}

void ImportExporter::SetupWindow()
{
    SDialog::SetupWindow();
    // Has to be done here by hand, because the prompt is excluded from automatic creation, and
    // before the title can be set on its window.
    prompt_->Create();
    prompt_->SetTitle(u"Loading...");
    owl::HWND window = GetHandle();
    // At least the designed size; larger when the user drags the border, so
    // that long paths and names show whole.
    window->SetWindowStyleFlag(window->GetWindowStyleFlag() | wxRESIZE_BORDER);
    // The order matters: the design size is computed from the measured metrics, and Layout needs
    // both.
    MeasureControls();
    const owl::TSize size = DesignSize();
    window->SetClientSize(size.cx, size.cy);
    window->SetMinClientSize({size.cx, size.cy});
    Layout(size.cx, size.cy);
    fileTypesBox_ = new owl::TComboBox(this, kFileTypes);
    deviceTypesBox_ = new owl::TComboBox(this, kDeviceTypes);
    fileTypesBox_->Create();
    deviceTypesBox_->Create();
    // Nothing can be started until LoadPanes enables the controls. The prompt is left out so that
    // its Cancel keeps working during the loading.
    for (auto& c : GetChildren())
        if (c != local_ && c != device_ && c != prompt_ && c->GetHandle())
            c->EnableWindow(false);
    local_->SetDirectoryPath(localObject_.Get(), localPath_);
    device_->SetDirectoryPath(deviceObject_.Get(), devicePath_);
    // Comes after the device pane has been given its root, because the list is read from the first
    // entry of that pane's stack.
    FillDeviceTypes();
    InstallAccelerators();
    CentreWindow(window, GetParent() ? GetParent()->GetHandle() : nullptr);
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
        top->SetIcons(TransferIcons());
    // Loading waits for a timer so that SetupWindow can return and the window can appear, showing
    // the "Loading files" texts, before the slow part begins.
    SetTimer(kLoadTimer, 100);
}

void ImportExporter::EvTimer(unsigned timerId)
{
    if (timerId == kLoadTimer) {
        // The timer would go on firing, so it is stopped before the loading: a further tick would
        // create the panes a second time and close a prompt place that is no longer open.
        KillTimer(kLoadTimer);
        LoadPanes();
        prompt_->PopPlace();
    }
}

void ImportExporter::LoadPanes()
{
    IDirectoryInfo* localTop = nullptr;
    IDirectoryInfo* deviceTop = nullptr;
    // Holds the first entry of each stack until both panes have been created, so that neither
    // object can be freed meanwhile. The pointers stay null if there is no such entry, hence the
    // tests before Release.
    local_->GetStackEntry(&localTop, 0);
    device_->GetStackEntry(&deviceTop, 0);
    for (auto [pane, place] : {std::pair{local_, kLocalPlace}, std::pair{device_, kDevicePlace}}) {
        wxRect r = GetDlgItem(place)->GetRect();
        pane->Attr.X = r.x;
        pane->Attr.Y = r.y;
        pane->Attr.W = r.width;
        pane->Attr.H = r.height;
        pane->ClearFlag(wfNoAutoCreate);
        pane->Create();
        // Hidden but not destroyed: Layout goes on moving the placeholder and takes the pane's
        // rectangle from it.
        GetDlgItem(place)->Hide();
        pane->MoveWindow(r.x, r.y, r.width, r.height);
    }
    if (localTop)
        localTop->Release();
    if (deviceTop)
        deviceTop->Release();
    // A pattern chosen before the panes had windows was only remembered in pattern_; it reaches
    // them here.
    ApplyPattern(pattern_);
    loaded_ = true;
    EnableControls();
}

// Works out each control's state from the current flags and connections. Until both panes have
// windows it changes nothing, and controlsEnabled_ is not set either, so an early call cannot open
// the dialog to commands.
void ImportExporter::EnableControls()
{
    if (!local_->IsWindow() || !device_->IsWindow())
        return;
    const int32_t deviceFlags = FlagsOf(deviceObject_.Get()), localFlags = FlagsOf(localObject_.Get());
    const bool both = local_->IsConnected() && device_->IsConnected();
    auto enable = [&](int id, bool on) {
        if (owl::HWND c = GetDlgItem(id))
            c->Enable(on);
    };
    // A copy needs both ends connected, a source that lets files out and a destination that takes
    // them in; Download runs from device to local, Upload the other way.
    enable(kDownload, both && (deviceFlags & flags::kCanCopyOut) && (localFlags & flags::kCanCopyIn));
    enable(kUpload, both && (deviceFlags & flags::kCanCopyIn) && (localFlags & flags::kCanCopyOut));
    // For the remaining commands it is enough that either side offers the feature, but Status and
    // Disk/Memory also need the device pane to be connected.
    const int32_t f = deviceFlags | localFlags;
    enable(kRefresh, f & flags::kCanRefresh);
    enable(kSettings, f & flags::kHasCommSettings);
    enable(kConnect, local_->IsDeviceShown() || device_->IsDeviceShown());
    enable(kStatus, (f & flags::kCanShowStatus) && device_->IsConnected());
    enable(kDiskMemory, (f & (flags::kCanWriteProtect | flags::kCanClear)) && device_->IsConnected());
    local_->EnablePane(true);
    device_->EnablePane(true);
    for (int id : {kFileTypes, kDeviceTypes, kClose, kHelp})
        enable(id, true);
    controlsEnabled_ = true;
}

void ImportExporter::DisableControls()
{
    // Cleared first, so that PaneShows, called while an operation runs, does not switch the
    // controls back on. A Guard made from now on sees false and leaves the work to the outer one.
    controlsEnabled_ = false;
    for (int id : {kDownload, kUpload, kRefresh, kSettings, kConnect, kStatus, kDiskMemory, kFileTypes, kDeviceTypes,
                   kClose, kHelp})
        if (owl::HWND c = GetDlgItem(id))
            c->Enable(false);
    if (local_->IsWindow())
        local_->EnablePane(false);
    if (device_->IsWindow())
        device_->EnablePane(false);
}

// Called with the directory a pane now shows. The local object simply follows it; for the device
// pane the object is then replaced by the model, and the file types are changed to those the model
// offers.
void ImportExporter::PaneShows(ImportExporterInsert& pane, IDirectoryInfo* directory)
{
    if (&pane == local_) {
        localObject_ = com::Ptr<IDirectoryInfo>::Share(directory);
    } else {
        deviceObject_ = com::Ptr<IDirectoryInfo>::Share(directory);
        // The device object is the model under the root, also while a folder
        // of it is shown: Settings, Status and Disk/Memory work on the model.
        com::Ptr<IDirectoryInfo> model;
        // Entry 0 is the root and entry 1 the model below it. Without an entry 1 the model stays
        // null, and SelectDeviceType falls back to the root.
        device_->GetStackEntry(model.Out(), 1);
        SelectDeviceType(model.Get());
        com::Bstr filter;
        auto info = com::QueryOf<IDeviceInfo>(model.Get(), IID_IDeviceInfo);
        SetFileTypes(info && SUCCEEDED(info->GetFileFilter(filter.Out())) ? filter.Utf8()
                                                                          : LoadText(kTextAllFilesFilter));
    }
    // During an operation the states are left alone; the Guard computes them when it ends.
    if (controlsEnabled_)
        EnableControls();
}

// Makes the model the device object and marks it in the list. Null means no model: the root
// becomes the device object and the selection is cleared. An object without IDeviceInfo is turned
// down with the error of the query, and both the device object and the selection stay as they
// were.
HRESULT ImportExporter::SelectDeviceType(IDirectoryInfo* model)
{
    if (!deviceTypesBox_)
        return S_OK;
    Guard guard(*this, controlsEnabled_);
    if (!model) {
        if (deviceObject_) {
            com::Ptr<IDirectoryInfo> root;
            device_->GetStackEntry(root.Out(), 0);
            deviceObject_ = root;
        }
        deviceTypesBox_->SetSelIndex(-1);
        return S_OK;
    }
    com::Ptr<IDeviceInfo> device;
    if (HRESULT hr = model->QueryInterface(IID_IDeviceInfo, device.OutVoid()); FAILED(hr))
        return hr;
    deviceObject_ = com::Ptr<IDirectoryInfo>::Share(model);
    int selected = -1;
    // Entries are compared by object identity, not by pointer value, since one object may be
    // reached through different interface pointers. A model missing from the list leaves selected
    // at -1, which clears the selection.
    for (int i = 0; i < deviceTypesBox_->GetCount() && selected < 0; ++i)
        if (com::SameObject(reinterpret_cast<IDirectoryInfo*>(deviceTypesBox_->GetItemData(i)), model))
            selected = i;
    deviceTypesBox_->SetSelIndex(selected);
    return S_OK;
}

// Lists the root's children by name, each entry carrying the address of its directory object as
// item data. The addresses hold no count, so the list is only valid while the root keeps those
// children; a changed root needs the list filled again.
void ImportExporter::FillDeviceTypes()
{
    deviceTypesBox_->ClearList();
    com::Ptr<IDirectoryInfo> root;
    if (FAILED(device_->GetStackEntry(root.Out(), 0)))
        return;
    std::vector<std::pair<std::string, IDirectoryInfo*>> entries;
    if (SUCCEEDED(root->BeginEnum()))
        for (com::Ptr<ISystemInfo> child; root->Next(child.Out()) == S_OK && child;) {
            com::Bstr name;
            auto directory = com::QueryOf<IDirectoryInfo>(child.Get(), IID_IDirectoryInfo);
            if (directory && SUCCEEDED(child->GetName(name.Out())))
                entries.emplace_back(name.Utf8(), directory.Get());  // the root keeps the models alive
        }
    root->EndEnum();
    std::sort(entries.begin(), entries.end());
    // The data is set at the index AddString returns, so name and object stay together wherever
    // the box places the entry.
    for (auto& [name, object] : entries)
        deviceTypesBox_->SetItemData(deviceTypesBox_->AddString(name), reinterpret_cast<uintptr_t>(object));
    // Clearing the list dropped its selection, so the current device is marked again.
    SelectDeviceType(deviceObject_.Get());
}

// Takes over a filter with its list of types. A refused filter is reported and leaves the earlier
// types and pattern in place. Before the box exists the types are only stored.
void ImportExporter::SetFileTypes(const std::string& filter)
{
    if (auto refusal = FilterRefusal(filter)) {
        Refuse(*refusal);
        return;
    }
    filter_ = filter;
    fileTypes_ = ParseFileTypes(filter);
    if (!fileTypesBox_)
        return;
    fileTypesBox_->ClearList();
    for (const auto& t : fileTypes_)
        fileTypesBox_->AddString(t.description);
    // The pattern in use is kept if the new list offers it, so changing to another model does not
    // reset the user's choice. If neither search finds an entry, pattern_ stays as it is and no
    // entry is selected here.
    int found = FindFileType(fileTypes_, pattern_);
    if (found < 0)
        found = FindFileType(fileTypes_, "");
    if (found >= 0) {
        fileTypesBox_->SetSelIndex(found);
        ApplyPattern(fileTypes_[found].pattern);
    }
}

// Remembers the pattern even when a pane has no window yet; LoadPanes applies it again once both
// exist.
void ImportExporter::ApplyPattern(const std::string& pattern)
{
    pattern_ = pattern;
    if (local_->IsWindow())
        local_->SetFileFilter(com::Utf8ToWide(pattern));
    if (device_->IsWindow())
        device_->SetFileFilter(com::Utf8ToWide(pattern));
}

bool ImportExporter::TypePattern(const std::string& pattern)
{
    // As the platform reports it: the text edited, then the focus leaving.
    fileTypesBox_->SetText(pattern);
    EvCommand(kFileTypes, fileTypesBox_->GetHandle(), owl::EN_CHANGE);
    EvCommand(kFileTypes, fileTypesBox_->GetHandle(), owl::EN_KILLFOCUS);
    // A refused pattern leaves pattern_ untouched, so the comparison tells whether the text is now
    // in force.
    return pattern_ == pattern;
}

// Applies the text of the box once the focus leaves it, but only if it was edited since the last
// choice or check.
void ImportExporter::PatternTyped()
{
    if (!typed_)
        return;
    // Cleared before anything else: a refusal opens the prompt, and a further loss of focus must
    // not bring the same text back here.
    typed_ = false;
    const std::string pattern = fileTypesBox_->GetText();
    // Refused whole rather than cut, so that a long pattern is not applied
    // as a different one.
    std::optional<std::string> refusal = FilterRefusal(pattern);
    // The general check comes first and its message wins. A text of 255 is accepted, one of 256 is
    // refused with its length in the message.
    if (!refusal && pattern.size() > kTypedPatternMax)
        refusal = "The pattern is " + std::to_string(pattern.size()) + " characters long; at most " +
                  std::to_string(kTypedPatternMax) + " are accepted. Type a shorter pattern.";
    if (refusal) {
        Refuse(*refusal);
        return;
    }
    Guard guard(*this, controlsEnabled_);
    ApplyPattern(pattern);
}

// Zero stands for a key without a command; no command in the table has that number.
unsigned ImportExporter::AcceleratorCommand(int key)
{
    for (auto [k, command] : kAccelerators)
        if (k == key)
            return command;
    return 0;
}

void ImportExporter::InstallAccelerators()
{
    std::vector<wxAcceleratorEntry> entries;
    for (auto [key, command] : kAccelerators)
        entries.emplace_back(wxACCEL_ALT, key, static_cast<int>(command));
    owl::HWND window = GetHandle();
    window->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
    window->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        // A key reaches a button's command only while the button is enabled.
        const auto id = static_cast<unsigned>(e.GetId());
        owl::HWND control = GetDlgItem(static_cast<int>(id));
        // The focus and item-menu commands have no control in the dialog, so this test does not
        // hold them back.
        if (control && !control->IsEnabled())
            return;
        // For the two lists the key opens the box instead of sending a command, because EvCommand
        // acts on them only with a notification code.
        if (id == kFileTypes || id == kDeviceTypes) {
            if (auto* box = dynamic_cast<wxComboBox*>(control)) {
                box->SetFocus();
                box->Popup();
            }
            return;
        }
        HandleMessage(owl::WM_COMMAND, id, 0);
    });
}

// Null while the device object offers no IDeviceInfo; callers have to test for it.
com::Ptr<IDeviceInfo> ImportExporter::Device() const
{
    return com::QueryOf<IDeviceInfo>(deviceObject_.Get(), IID_IDeviceInfo);
}

// Edits the settings of the device pane's object or, if that is no device, of the local pane's.
// The values are read before and after the dialog, and only a difference leads to saving and
// reconnecting. A value that cannot be read counts as zero or empty both times, so a failing read
// alone is not taken for a change.
void ImportExporter::EditSettings()
{
    Guard guard(*this, controlsEnabled_);
    ImportExporterInsert* pane = device_;
    com::Ptr<IDeviceInfo> device = Device();
    if (!device) {
        device = com::QueryOf<IDeviceInfo>(localObject_.Get(), IID_IDeviceInfo);
        pane = local_;
    }
    if (!device)
        return;
    struct Values {
        std::string irda;
        int32_t word = 0;
        int32_t port = 0;
    };
    auto read = [&] {
        Values v;
        if (auto ir = com::QueryOf<IIrDAInfo>(device.Get(), IID_IIrDAInfo)) {
            com::Bstr name;
            if (SUCCEEDED(ir->GetIrdaDevice(name.Out())))
                v.irda = name.Utf8();
        }
        if (FAILED(device->GetCommSettings(&v.word)))
            v.word = 0;
        if (FAILED(device->GetPort(&v.port)))
            v.port = 0;
        return v;
    };
    const bool wasConnected = connected_;
    const Values before = read();
    CommsCfgDlg(this, device.Get(), prompt_).Execute();
    const Values after = read();
    // The names are compared without regard to case. The sizes are tested first because std::equal
    // reads as many characters from the second name as the first one has. The casts are needed
    // since tolower is undefined for negative char values.
    const bool sameIrda = before.irda.size() == after.irda.size() &&
                          std::equal(before.irda.begin(), before.irda.end(), after.irda.begin(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
    if (before.word == after.word && before.port == after.port && sameIrda)
        return;
    pane->SaveDeviceSettings();
    // An open connection still runs on the old settings, so it is closed and opened again. The
    // order matters: ConnectDevices works as a toggle and would disconnect if connected_ were
    // still set.
    if (wasConnected) {
        DisconnectDevices();
        ConnectDevices();
    }
}

void ImportExporter::ShowStatus()
{
    Guard guard(*this, controlsEnabled_);
    if (auto device = Device())
        device->ShowStatus();
}

void ImportExporter::ShowDiskMemoryMenu()
{
    owl::TPopupMenu menu;
    for (auto [id, text] : {std::pair{kWriteProtect, "Write &Protect"}, {kWriteEnable, "Write &Enable"},
                            {kClearFormat, "&Clear/Format"}, {kDefragment, "&Defragment"}})
        menu.AppendMenu(owl::MF_STRING, id, text);
    owl::HWND button = GetDlgItem(kDiskMemory);
    wxPoint at = button ? button->GetScreenPosition() : wxPoint();
    // The menu opens at the button's upper left corner. The chosen number is handled in EvCommand,
    // and EvCommandEnable decides which entries are available.
    menu.TrackPopupMenu(owl::TPM_LEFTALIGN, {at.x, at.y}, *this);
}

// Asks before erasing the whole device. Two places are stacked on the prompt: the outer one
// carries the title for the whole operation, the inner one only the question.
void ImportExporter::ClearMemory()
{
    Guard guard(*this, controlsEnabled_);
    if (!deviceObject_)
        return;
    prompt_->PushPlace();
    prompt_->SetTitle(com::Utf8ToWide(LoadText(kTextClearing)).c_str());
    prompt_->PushPlace();
    prompt_->AddText(com::Utf8ToWide(LoadText(kTextEraseAll)).c_str());
    const HRESULT answer = prompt_->Run(prompt::kYes | prompt::kNo);
    // Closed before the deletion, so that the question is gone while the title of the outer place
    // remains. Any answer but Yes skips the deletion and still reaches the last PopPlace.
    prompt_->PopPlace();
    if (answer == RunResultOf(kTextYes)) {  // Yes answers its caption's number
        deviceObject_->DeleteAll();
        device_->RefreshList();
    }
    prompt_->PopPlace();
}

// Asks the device object for its flags on each call, so the entries follow the model now chosen.
// Protecting and enabling share one flag; true means the command was dealt with here.
bool ImportExporter::EvCommandEnable(owl::TCommandEnabler& ce)
{
    const int32_t flags = FlagsOf(deviceObject_.Get());
    switch (ce.GetId()) {
        case kWriteProtect:
        case kWriteEnable:
            ce.Enable(flags & flags::kCanWriteProtect);
            return true;
        case kClearFormat:
            ce.Enable(flags & flags::kCanClear);
            return true;
        case kDefragment:
            ce.Enable(flags & flags::kCanDefragment);
            return true;
        default:
            return SDialog::EvCommandEnable(ce);
    }
}

// Chooses a type as a user would. Setting the index only moves the selection, so the notification
// is passed on by hand to make EvCommand switch the device. The result tells whether the name was
// listed, not whether the switch succeeded.
bool ImportExporter::ChooseDeviceType(const std::string& name)
{
    int i = deviceTypesBox_->FindExactString(name);
    if (i < 0)
        return false;
    deviceTypesBox_->SetSelIndex(i);
    EvCommand(kDeviceTypes, deviceTypesBox_->GetHandle(), owl::CBN_SELCHANGE);
    return true;
}

HRESULT ImportExporter::CopySelection(bool toDevice)
{
    Guard guard(*this, controlsEnabled_);
    // A count held for the length of the transfer, during which waiting messages are pumped.
    prompt_->AddRef();
    prompt_->PushPlace();
    prompt_->SetTitle(com::Utf8ToWide(LoadText(toDevice ? kTextUploading : kTextDownloading)).c_str());
    HRESULT hr = toDevice ? device_->CopyFrom(*local_) : local_->CopyFrom(*device_);
    // Both lists are read again even after a failure, since some files may have been copied before
    // it; the result of the copy is returned unchanged.
    local_->RefreshList();
    device_->RefreshList();
    prompt_->PopPlace();
    prompt_->Release();
    return hr;
}

// Shows a warning and returns only once it has been answered. It uses a place of its own, so an
// operation's prompt is there again afterwards.
void ImportExporter::Refuse(const std::string& text)
{
    prompt_->PushPlace();
    prompt_->Clear();
    prompt_->SetIcon(prompt::kIconWarning);
    prompt_->SetTitle(com::Utf8ToWide(LoadText(1003)).c_str());
    prompt_->AddText(com::Utf8ToWide(text).c_str());
    prompt_->Run(prompt::kOk);
    prompt_->PopPlace();
}

// Toggles the connection: when already connected it disconnects instead. Otherwise it connects
// each pane that shows a device, local first, and stops at the first failure. connected_ and the
// button's caption change only if every such pane succeeded.
HRESULT ImportExporter::ConnectDevices()
{
    if (connected_)
        return DisconnectDevices();
    prompt_->PushPlace();
    prompt_->SetTitle(u"Connecting");
    bool found = false, anySucceeded = false;
    HRESULT failure = S_OK;
    std::string failed, reason;
    for (ImportExporterInsert* pane : {local_, device_}) {
        if (!pane->IsDeviceShown())
            continue;
        found = true;
        HRESULT hr = pane->ConnectDevice();
        if (FAILED(hr)) {
            failure = hr;
            failed = pane->DeviceDescription();
            reason = pane->DeviceConnectError();
            break;
        }
        anySucceeded = true;
    }
    if (SUCCEEDED(failure) && found) {
        SetDlgItemText(kConnect, "Disco&nnect");
        connected_ = true;
    }
    // The "Connecting" place is closed before a refusal is shown.
    prompt_->PopPlace();
    if (!found)
        Refuse(LoadText(5028));
    else if (!anySucceeded && failure != E_ABORT)
        Refuse(LoadText(5029) + "\n" +
               (reason.empty() ? "No answer from " + failed +
                                     ".\nCheck that it is switched on and that its cable is in that port."
                               : reason));
    return failure;
}

// Does nothing when not connected. The first pane that fails ends it early, with connected_ and
// the caption unchanged, so the button still offers to disconnect and can be pressed again.
HRESULT ImportExporter::DisconnectDevices()
{
    if (!connected_)
        return S_OK;
    HRESULT hr = S_OK;
    for (ImportExporterInsert* pane : {local_, device_})
        if (pane->IsDeviceShown() && FAILED(hr = pane->DisconnectDevice()))
            return hr;
    SetDlgItemText(kConnect, "Co&nnect");
    connected_ = false;
    return hr;
}

// Takes no Guard itself; EvCommand holds one around the call.
void ImportExporter::Refresh()
{
    prompt_->PushPlace();
    prompt_->SetTitle(u"Refreshing the display");
    local_->RefreshList();
    device_->RefreshList();
    prompt_->PopPlace();
}

HRESULT ImportExporter::GetPanePaths(BSTR* local, BSTR* device) const
{
    // Both paths are asked for even if the first fails; if both fail, the local error is the one
    // returned.
    HRESULT first = local_->GetDirectoryPath(local);
    HRESULT second = device_->GetDirectoryPath(device);
    return FAILED(first) ? first : second;
}

// Returns 0 for the commands handled here and passes all others to the base class. Some cases take
// the Guard themselves, while CopySelection, EditSettings, ShowStatus and ClearMemory bring their
// own.
owl::TResult ImportExporter::EvCommand(unsigned id, owl::HWND control, unsigned notifyCode)
{
    switch (id) {
        case kDownload:
        case kUpload:
            CopySelection(id == kUpload);
            return 0;
        case kRefresh: {
            Guard guard(*this, controlsEnabled_);
            Refresh();
            return 0;
        }
        case kConnect: {
            Guard guard(*this, controlsEnabled_);
            ConnectDevices();
            return 0;
        }
        case kFileTypes:
            if (!fileTypesBox_)
                return 0;
            if (notifyCode == owl::CBN_SELCHANGE) {
                // A choice from the list replaces whatever was typed. Without this reset, leaving
                // the box would make PatternTyped apply the entry's description as if it were a
                // pattern.
                typed_ = false;
                int i = fileTypesBox_->GetSelIndex();
                if (i >= 0 && i < static_cast<int>(fileTypes_.size())) {
                    Guard guard(*this, controlsEnabled_);
                    ApplyPattern(fileTypes_[i].pattern);
                }
            } else if (notifyCode == owl::EN_CHANGE) {
                // Choosing an entry shows its description: that is not typing.
                int i = fileTypesBox_->GetSelIndex();
                typed_ = i < 0 || i >= static_cast<int>(fileTypes_.size()) ||
                         fileTypesBox_->GetText() != fileTypes_[i].description;
            } else if (notifyCode == owl::EN_KILLFOCUS) {
                PatternTyped();
            }
            return 0;
        case kDeviceTypes:
            if (notifyCode == owl::CBN_SELCHANGE && deviceTypesBox_) {
                int i = deviceTypesBox_->GetSelIndex();
                // With nothing selected the index is -1 and the model null, so the pane keeps its
                // device.
                auto* model = i >= 0 ? reinterpret_cast<IDirectoryInfo*>(deviceTypesBox_->GetItemData(i)) : nullptr;
                if (model) {
                    Guard guard(*this, controlsEnabled_);
                    device_->SelectDevice(model);
                }
            }
            return 0;
        case kClose:
            CloseWindow(1);
            return 0;
        case kSettings:
            EditSettings();
            return 0;
        case kStatus:
            ShowStatus();
            return 0;
        case kDiskMemory:
            ShowDiskMemoryMenu();
            return 0;
        case kWriteProtect:
        case kWriteEnable:
        case kDefragment: {
            Guard guard(*this, controlsEnabled_);
            auto device = Device();
            if (!device)
                return 0;
            if (id == kWriteProtect) {
                device->WriteProtect();
            } else if (id == kWriteEnable) {
                device->WriteEnable();
            } else {
                // Defragmenting gets a title on the prompt for as long as the call lasts.
                prompt_->PushPlace();
                prompt_->SetTitle(com::Utf8ToWide(LoadText(kTextDefragmenting)).c_str());
                device->Defragment();
                prompt_->PopPlace();
            }
            return 0;
        }
        case kClearFormat:
            ClearMemory();
            return 0;
        case kFocusLocalList:
        case kFocusDeviceList:
            (id == kFocusLocalList ? local_ : device_)->FocusList();
            return 0;
        case kLocalItemMenu:
        case kDeviceItemMenu:
            (id == kLocalItemMenu ? local_ : device_)->ShowItemMenu();
            return 0;
        default:
            return SDialog::EvCommand(id, control, notifyCode);
    }
}

void ImportExporter::Destroy(int)
{
    // Disconnects while the panes still have their windows, and only if the dialog is running. A
    // failure to disconnect does not stop the window from closing.
    if (IsRunning())
        DisconnectDevices();
    SDialog::Destroy(1);  // the run always reports 1
}

}  // namespace nerabell

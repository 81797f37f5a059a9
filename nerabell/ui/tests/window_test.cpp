// The Download/Upload window over a host frame, with the PC tree on the left
// and the scripted instrument on a pseudo-terminal on the right.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtk/gtk.h>
#include <wx/wx.h>

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include "nerabell/objects/deviceroot.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/ackprotocol.h"
#include "nerabell/objects/testing/simdevice.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/ui/importexporter.h"
#include "nerabell/ui/pane.h"
#include "nerabell/ui/prompt.h"
#include "nerabell/ui/tests/fakes.h"
#include "nerabell/ui/tests/pumpwatch.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "nerabell/ui/commscfgdlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/help.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/menu.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

using nerabell::ImportExporter;

// A file that cannot be opened reads as empty, so comparing it with non-empty contents fails
// instead of throwing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Compares whole names and minds upper and lower case.
bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Holds the scripted instrument, its model and the two root objects that the window's panes start
// from. Each test builds its own ImportExporter, queues a modal step and calls Execute; the step
// then drives the window from inside its modal run.
class DownloadUpload : public owl::uitest::GuiTest {
protected:
    static constexpr int kCom = 7;

    void SetUp() override
    {
        GuiTest::SetUp();
        // Set before the port library and the registry are used, so that settings kept under the
        // XDG folder land in the temporary one and not in the user's own.
        env_.Set("XDG_CONFIG_HOME", config_.path().c_str());
        nerabell::port::PortLibInit();
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCom),
                                                os::RegValue::Text(sim_.PortPath())));
        // One file matches *.pdc and one does not, which the filter test relies on. "survey job"
        // and its line break are 11 bytes, the size the layout test expects in the details view.
        fs::create_directory(data_ / "data");
        std::ofstream(data_ / "data" / "JOB.PDC") << "survey job\n";
        std::ofstream(data_ / "data" / "notes.txt") << "notes\n";
        frame_.Create();
        frame_.GetHandle()->SetSize(900, 700);
        frame_.ShowWindow(owl::SW_SHOW);
        ASSERT_EQ(desktop_->InitDesktop(nullptr, nullptr), S_OK);
        ASSERT_EQ(devices_->Initialize(nullptr, nullptr, nullptr), S_OK);
        // The pane reads the instrument's settings when it shows it.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\TRAVEK\\Nerabell v3\\Corvale", "Port",
                                                os::RegValue::Text(std::to_string(kCom))));
    }
    void TearDown() override
    {
        // The model outlives the window, so a test may end with the link still open. It is closed
        // here before the roots are released and the port library ends.
        model_.Disconnect();
        model_.Advise(nullptr);
        // Pairs with the AddRef that each test makes on both roots before it builds its window. A
        // new test has to make the same two calls.
        devices_->Release();
        desktop_->Release();
        frame_.Destroy();
        nerabell::port::PortLibTerm();
        GuiTest::TearDown();
    }

    testsupport::TempDir config_, data_;
    ostest::ScopedEnv env_;
    simdev::SimDevice sim_;
    simdev::SimModel model_;
    // The directory object below is built from this array, and the array from model_, so these
    // three fields have to stay in this order.
    nerabell::Devices* models_[1] = {&model_};
    nerabell::DeviceDirectoryObject* devices_ = new nerabell::DeviceDirectoryObject(models_);
    nerabell::DesktopDirectoryObject* desktop_ = new nerabell::DesktopDirectoryObject;
    owl::TFrameWindow frame_{nullptr, "Host"};
};

TEST_F(DownloadUpload, ShowsBothTreesFiltersAndDownloadsFromTheInstrument)
{
    // 13 bytes of heading and 3000 of filler, 3013 in all.
    const std::string logged = "survey log 1\n" + std::string(3000, '#');
    sim_.AddFile("FIRST.PDC", logged);
    sim_.AddFile("OTHER.TXT", "other");
    // These references are the ones TearDown releases.
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    // With an empty device path the right pane starts at no particular model; the step picks one
    // with ChooseDeviceType.
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"");

    bool frameDisabled = false;
    std::vector<std::string> localRows, filteredRows, deviceRows;
    // Runs while Execute is waiting. What it sees goes into the locals above, because the window
    // has closed by the time most of the checks are made.
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        frameDisabled = !frame_.GetHandle()->IsEnabled();
        // The panes are filled after the window has opened, so the rows must not be read before
        // this.
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        localRows = win.LocalPane().RowNames();
        EXPECT_EQ(win.LocalPane().List().GetViewStyle(), owl::TListView::List);
        EXPECT_EQ(win.DevicePane().List().GetViewStyle(), owl::TListView::List);
        EXPECT_EQ(win.LocalPane().PathText(), (data_ / "data").string());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(win));
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-open.png"));

        ASSERT_TRUE(win.ChooseDeviceType("Corvale"));
        EXPECT_EQ(win.CurrentPattern(), "*.*");  // kept: the model's types have it
        // The pattern filters both panes: notes.txt drops out on the left here, and OTHER.TXT
        // never appears on the right after Connect.
        ASSERT_TRUE(win.TypePattern("*.pdc"));
        filteredRows = win.LocalPane().RowNames();
        std::vector<std::string> refusal;
        // The refusal is a modal prompt raised from within TypePattern, so its answer must be
        // queued first.
        owl::PushModalStep([&](owl::TWindow& w2) {
            // The warning stands over this window, so a click here cannot hide it.
            EXPECT_EQ(w2.GetHandle()->GetParent(), win.GetHandle());
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(w2.GetHandle()->GetHandle())),
                      GTK_WINDOW(win.GetHandle()->GetHandle()));
            refusal = dynamic_cast<nerabell::CPrompt&>(w2).Lines();
            dynamic_cast<nerabell::CPrompt&>(w2).Press("&Ok");
        });
        // One character over the 500 that the message names. In CommandsOfTheWindow a pattern of
        // 256 is refused too, but with 255 as the limit named.
        EXPECT_FALSE(win.TypePattern(std::string(501, '*')));
        ASSERT_EQ(refusal.size(), 1u);
        EXPECT_NE(refusal[0].find("at most 500"), std::string::npos);
        // A refused pattern leaves the last accepted one in force.
        EXPECT_EQ(win.CurrentPattern(), "*.pdc");
        win.PressButton(4606);  // Connect
        EXPECT_EQ(win.ButtonText(4606), "Disco&nnect");
        deviceRows = win.DevicePane().RowNames();

        win.DevicePane().SelectNames({"FIRST.PDC"});
        // False copies from the instrument to the PC; true is the upload.
        EXPECT_EQ(win.CopySelection(false), S_OK);
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-copied.png"));
        EXPECT_TRUE(Has(win.LocalPane().RowNames(), "FIRST.PDC"));

        // Leaving the connected device disconnects the window: the button says so at once.
        ASSERT_EQ(win.DevicePane().OpenParent(), S_OK);
        EXPECT_EQ(win.ButtonText(4606), "Co&nnect");
        win.PressButton(1);
    });
    // Execute returns the id of the button that closed the window, here 1.
    EXPECT_EQ(window.Execute(), 1);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(frame_.GetHandle()->IsEnabled());
    EXPECT_TRUE(Has(localRows, "JOB.PDC"));
    EXPECT_TRUE(Has(localRows, "notes.txt"));
    EXPECT_TRUE(Has(filteredRows, "JOB.PDC"));
    EXPECT_FALSE(Has(filteredRows, "notes.txt"));
    EXPECT_EQ(deviceRows, std::vector<std::string>{"FIRST.PDC"});
    // Compared inside EXPECT_TRUE, so a mismatch does not print both whole contents.
    EXPECT_TRUE(ReadFile(data_ / "data" / "FIRST.PDC") == logged);
    BSTR local = nullptr, device = nullptr;
    // The paths can still be asked for after the window has closed. The caller owns both strings
    // and frees them.
    EXPECT_EQ(window.GetPanePaths(&local, &device), S_OK);
    EXPECT_EQ(com::WideView(device), u"\\Devices");  // the pane left the device last
    SysFreeString(local);
    SysFreeString(device);
}

}  // namespace

namespace {

// The instrument falls silent in the middle of a file: the download fails
// and the folder keeps no part of it.
// The window grows with its border: the panes, their paths and the name
// column take the room; it never gets smaller than its design.
TEST_F(DownloadUpload, TheWindowGrowsAndItsPanesWithIt)
{
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"");
    struct Seen {
        wxSize client, pane;
        int nameColumn = 0, columns = 0, listWidth = 0;
    };
    // Takes one set of measures, so that the sizes before, after growing and after shrinking are
    // read in the same way. The list is found by its type among the pane's children.
    auto look = [](ImportExporter& win) {
        Seen seen;
        seen.client = win.GetHandle()->GetClientSize();
        wxWindow* pane = win.LocalPane().GetHandle();
        seen.pane = pane->GetSize();
        for (wxWindow* child : pane->GetChildren())
            if (auto* list = dynamic_cast<wxListCtrl*>(child)) {
                seen.nameColumn = list->GetColumnWidth(0);
                for (int c = 0; c < list->GetColumnCount(); ++c)
                    seen.columns += list->GetColumnWidth(c);
                seen.listWidth = list->GetSize().x;
            }
        return seen;
    };
    Seen before, grown, shrunk;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        // Set before the first look, so that the column widths before and after growing are both
        // those of the details view.
        win.LocalPane().SendMessage(owl::WM_COMMAND, 4709);  // the details view has the columns
        before = look(win);
        win.GetHandle()->SetClientSize(1240, 640);
        // The new size reaches the panes through later events, so the measures are taken only once
        // the pane is really wider.
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return look(win).pane.x > before.pane.x; }, "the panes to grow"));
        grown = look(win);
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-grown.png"));
        // Well under the design size on purpose: the client area has to stop at no less than 640
        // by 440.
        win.GetHandle()->SetClientSize(300, 200);
        // The result is not asserted. The limits checked after the run decide whether the size
        // held.
        owl::uitest::WaitUntil([&] { return look(win).client != grown.client; }, "the window to shrink");
        shrunk = look(win);
        win.PressButton(1);
    });
    window.Execute();
    EXPECT_GE(before.client.x, 640);
    EXPECT_GT(grown.pane.x, before.pane.x + 200);
    EXPECT_GT(grown.pane.y, before.pane.y + 100);
    // The name column takes the new room; all columns fit the list.
    EXPECT_GT(grown.nameColumn, before.nameColumn);
    // Together with the next line this leaves the columns no wider than the list and less than 40
    // pixels short of it.
    EXPECT_LE(grown.columns, grown.listWidth);
    EXPECT_GT(grown.columns + 40, grown.listWidth) << "no room left unused";
    EXPECT_GE(shrunk.client.x, 640);
    EXPECT_GE(shrunk.client.y, 440);
}

TEST_F(DownloadUpload, DownloadBrokenOffMidwayLeavesNoPartialFile)
{
    // Long enough that three blocks do not finish it.
    sim_.AddFile("LONG.PDC", std::string(20000, 'L'));
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
    // Starts as success, so the check for failure also catches a step that never reached the copy.
    HRESULT copied = S_OK;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        win.PressButton(4606);  // Connect
        ASSERT_TRUE(Has(win.DevicePane().RowNames(), "LONG.PDC"));
        win.DevicePane().SelectNames({"LONG.PDC"});
        // Set only after the connection and the listing are done, so the silence falls within the
        // file's own blocks.
        sim_.StopAfterBlocks(3);
        copied = win.CopySelection(false);  // its failure message ends unanswered
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
    EXPECT_TRUE(FAILED(copied));
    // Read from the disk and not from the pane, so a leftover file is found even if the pane does
    // not list it.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data_ / "data"))
        left.push_back(entry.path().filename().string());
    // directory_iterator promises no order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"JOB.PDC", "notes.txt"}));
}

}  // namespace

namespace {

using CopyWatch = nerabelltest::PumpWatch;

// Reads the number of the last bar shown, or -1 when there is none. atoi skips the padding and
// stops at the sign, so " 7%" gives 7.
int Percent(const std::vector<std::string>& bars)
{
    return bars.empty() ? -1 : std::atoi(bars.back().c_str());
}

// An upload to the instrument and the download of it back, byte for byte;
// while each runs the prompt's bar rises and the time estimate is shown.
TEST_F(DownloadUpload, UploadsToTheInstrumentAndDownloadsItBack)
{
    std::string sent;
    // Numbered lines make the text differ along its length, so a lost, repeated or swapped block
    // shows up in the comparison.
    for (int i = 0; sent.size() < 9000; ++i)
        sent += "line " + std::to_string(i) + " of the survey\n";
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the pane lists it.
    std::ofstream(data_ / "data" / "UP.PDC", std::ios::binary) << sent;
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
    std::vector<int> upPercents, downPercents;
    std::string upEstimate, downEstimate;
    // Both start as failures, so S_OK can only have come from the copies.
    HRESULT uploaded = E_FAIL, downloaded = E_FAIL;
    std::vector<std::string> deviceRows;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        win.PressButton(4606);  // Connect
        auto& prompt = dynamic_cast<nerabell::CPrompt&>(*win.Prompt());
        // Makes the watch for one direction. It runs at each pump of the copy's waits and notes
        // the bar and the latest estimate.
        auto watcher = [&](std::vector<int>& percents, std::string& estimate) {
            return [&] {
                const int p = Percent(prompt.BarTexts());
                // A value is kept only when it differs from the one before, so the count of middle
                // values below is a count of real moves of the bar.
                if (p >= 0 && (percents.empty() || percents.back() != p))
                    percents.push_back(p);
                for (const std::string& line : prompt.AllLines())
                    if (line.rfind("Total = ", 0) == 0)
                        estimate = line;
                sim_.Release();  // one step per look
            };
        };
        {
            // The watch lasts for this block only. Leaving it puts the window's own pump back
            // before the download installs its own.
            CopyWatch watch(watcher(upPercents, upEstimate));
            win.LocalPane().SelectNames({"UP.PDC"});
            // From here the instrument moves on only as the watch releases it, so the watch gets
            // to see the copy at many points. Pacing ends after the copy, so that later exchanges
            // do not wait for a release.
            sim_.Pace(true);
            uploaded = win.CopySelection(true);
            sim_.Pace(false);
        }
        deviceRows = win.DevicePane().RowNames();
        // With the PC's file gone, the contents compared at the end can only come from the
        // download. The refresh brings the pane's rows into line with the folder.
        fs::remove(data_ / "data" / "UP.PDC");
        win.LocalPane().RefreshList();
        {
            CopyWatch watch(watcher(downPercents, downEstimate));
            win.DevicePane().SelectNames({"UP.PDC"});
            sim_.Pace(true);
            downloaded = win.CopySelection(false);
            sim_.Pace(false);
        }
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
    EXPECT_EQ(uploaded, S_OK);
    EXPECT_EQ(downloaded, S_OK);
    ASSERT_TRUE(sim_.FindFile("UP.PDC").has_value());
    EXPECT_TRUE(sim_.FindFile("UP.PDC")->bytes == sent);
    EXPECT_TRUE(Has(deviceRows, "UP.PDC"));
    EXPECT_TRUE(ReadFile(data_ / "data" / "UP.PDC") == sent);
    for (const auto* percents : {&upPercents, &downPercents}) {
        // The bar may stand still but must never fall back.
        EXPECT_TRUE(std::is_sorted(percents->begin(), percents->end()));
        // At least two values strictly between 0 and 100, so a bar that jumps straight from empty
        // to full does not pass.
        EXPECT_GE(std::count_if(percents->begin(), percents->end(), [](int p) { return p > 0 && p < 100; }), 2);
    }
    for (const auto* estimate : {&upEstimate, &downEstimate})
        EXPECT_NE(estimate->find("Remaining = "), std::string::npos) << *estimate;
}

// The user presses the prompt's Cancel in the middle of a copy, either way:
// neither the instrument nor the PC folder keeps any part of the file.
TEST_F(DownloadUpload, CancelMidwayLeavesNoPartialFileOnEitherSide)
{
    const std::string big(40000, 'B');
    std::ofstream(data_ / "data" / "BIG.PDC", std::ios::binary) << big;
    sim_.AddFile("LONG.PDC", std::string(40000, 'L'));
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
    // Both start as success, so the checks for failure need the cancelled copies to have run.
    HRESULT uploaded = S_OK, downloaded = S_OK;
    size_t heldWhenCancelled = 0;
    int percentWhenCancelled = -1;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        win.PressButton(4606);  // Connect
        auto& prompt = dynamic_cast<nerabell::CPrompt&>(*win.Prompt());
        bool pressed = false;
        {
            CopyWatch watch([&] {
                // A tenth of the 40000 bytes has arrived, so part of the file is surely at the
                // instrument when Cancel is pressed. The flag stops further presses once one has
                // succeeded.
                if (!pressed && sim_.UploadReceived() >= 4000) {
                    heldWhenCancelled = sim_.UploadReceived();
                    pressed = prompt.Press("&Cancel");
                }
                // Goes on after the press too, so the paced instrument is not left waiting while
                // the cancel is carried through.
                sim_.Release();
            });
            win.LocalPane().SelectNames({"BIG.PDC"});
            sim_.Pace(true);
            uploaded = win.CopySelection(true);
            sim_.Pace(false);
        }
        EXPECT_TRUE(pressed);
        // The listing after the cancelled upload is read afresh.
        EXPECT_TRUE(Has(win.DevicePane().RowNames(), "LONG.PDC"));
        // The second watch uses the same flag and would never press if it stayed set.
        pressed = false;
        {
            CopyWatch watch([&] {
                const int p = Percent(prompt.BarTexts());
                // The download is judged by the bar, since the count of received bytes above
                // belongs to uploads. Percent gives -1 while no bar is shown, which stays below
                // 20.
                if (!pressed && p >= 20) {
                    percentWhenCancelled = p;
                    pressed = prompt.Press("&Cancel");
                }
                sim_.Release();
            });
            win.DevicePane().SelectNames({"LONG.PDC"});
            sim_.Pace(true);
            downloaded = win.CopySelection(false);
            sim_.Pace(false);
        }
        EXPECT_TRUE(pressed);
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
    EXPECT_TRUE(FAILED(uploaded));
    EXPECT_TRUE(FAILED(downloaded));
    EXPECT_GT(heldWhenCancelled, 0u);
    // Less than the whole file proves that the cancel came midway and not after the end.
    EXPECT_LT(heldWhenCancelled, big.size());
    EXPECT_FALSE(sim_.FindFile("BIG.PDC").has_value());
    EXPECT_GE(percentWhenCancelled, 20);
    EXPECT_LT(percentWhenCancelled, 100);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data_ / "data"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // BIG.PDC is the source of the upload and has to survive the cancel untouched. LONG.PDC, the
    // cancelled download, must be absent.
    EXPECT_EQ(left, (std::vector<std::string>{"BIG.PDC", "JOB.PDC", "notes.txt"}));
    EXPECT_TRUE(ReadFile(data_ / "data" / "BIG.PDC") == big);
}

// The buttons and keys of the window: Settings runs the settings dialog and
// keeps what changed, Status asks the model, Disk/Memory offers what the
// model allows, Help asks for the window's context, a key of a disabled
// button does nothing, and each pane has tool tips and its item menu.
TEST_F(DownloadUpload, CommandsOfTheWindow)
{
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
    std::vector<owl::TMenuItemState> diskMenu, itemMenu;
    std::vector<unsigned> menusShown;
    unsigned choose = 0;
    // Answers popup menus in the user's place. It keeps the items offered and returns whatever
    // choose holds at that moment, so the step steers each menu by setting choose beforehand. The
    // menu with four items is the Disk/Memory one.
    owl::SetPopupChooser([&](const std::vector<owl::TMenuItemState>& items) {
        menusShown.push_back(items.empty() ? 0 : items.front().Id);
        (items.size() == 4 ? diskMenu : itemMenu) = items;
        return choose;
    });
    std::vector<std::pair<unsigned, unsigned long>> helpCalls;
    // The former engine is kept, to be put back after the run.
    owl::THelpEngine oldHelp = owl::SetHelpEngine([&](owl::TWindow*, const std::string&, unsigned c, unsigned long d) {
        helpCalls.emplace_back(c, d);
        return true;
    });
    std::vector<std::string> tips, clearQuestion, longRefusal;
    bool typedLongTaken = true;
    std::optional<os::RegValue> savedBaud;
    std::string localPathAfterMenu, connectAfterSettings;
    int statusBefore = -1;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        tips = win.LocalPane().ToolTips();
        owl::PushModalStep([&](owl::TWindow& p) {
            longRefusal = dynamic_cast<nerabell::CPrompt&>(p).Lines();
            dynamic_cast<nerabell::CPrompt&>(p).Press("&Ok");
        });
        typedLongTaken = win.TypePattern(std::string(256, '*'));  // refused whole, not cut to 255
        // Sends the command that the letter stands for, as a menu event to the window. The key
        // thus meets the same enabling rule as its button, which the two disabled keys below
        // depend on.
        auto key = [&](int letter) {
            wxCommandEvent e(wxEVT_MENU, static_cast<int>(ImportExporter::AcceleratorCommand(letter)));
            win.GetHandle()->ProcessWindowEvent(e);
        };
        statusBefore = model_.StatusShown();
        key('M');  // Disk/Memory and Status while disconnected: disabled, nothing happens
        key('T');
        win.PressButton(4606);  // Connect
        key('T');  // Status
        win.PressButton(9);  // Help

        // Settings: a new baud rate is kept, and the devices connect again.
        owl::PushModalStep([&](owl::TWindow& d) {
            auto& dlg = dynamic_cast<nerabell::CommsCfgDlg&>(d);
            ASSERT_TRUE(owl::uitest::WaitUntilPainted(dlg));
            owl::uitest::Screenshot(dlg, owl::uitest::ScreenshotPath("download-upload-settings.png"));
            dlg.Choose(nerabell::CommsCfgDlg::kBauds, "19200");
            dlg.PressButton(owl::IDOK);
        });
        key('S');
        savedBaud = os::UserRegistry().GetValue("Software\\TRAVEK\\Nerabell v3\\Corvale", "Baud");
        // Read straight after the dialog closed: the button still offers to disconnect, so the
        // link is up at the new speed.
        connectAfterSettings = win.ButtonText(4606);

        // Disk/Memory: Clear/Format answered No, then Yes.
        choose = 4620;
        for (const char* answer : {"No", "Yes"}) {
            // The answer is captured by value, so each queued step has the word of its own round.
            owl::PushModalStep([&, answer](owl::TWindow& p) {
                auto& prompt = dynamic_cast<nerabell::CPrompt&>(p);
                clearQuestion = prompt.Lines();
                prompt.Press(answer);
            });
            key('M');
        }
        // The local pane's item menu: up to the parent folder.
        choose = 4706;
        win.LocalPane().ShowItemMenu();
        localPathAfterMenu = win.LocalPane().PathText();
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-commands.png"));
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
    // The chooser and the help engine both refer to locals of this test, so they are removed
    // before it returns. They stay until Execute is over because closing the window still makes
    // the HELP_QUIT call expected below.
    owl::SetPopupChooser({});
    owl::SetHelpEngine(oldHelp);

    EXPECT_FALSE(typedLongTaken);
    ASSERT_EQ(longRefusal.size(), 1u);
    EXPECT_NE(longRefusal[0].find("at most 255"), std::string::npos) << longRefusal[0];
    EXPECT_EQ(tips, (std::vector<std::string>{"Display the parent directory", "Make a new directory",
                                              "Display the directory as a list", "Display the directory details",
                                              "Delete the file"}));
    // Help on the window's context, quit when the window closed.
    EXPECT_EQ(helpCalls, (std::vector<std::pair<unsigned, unsigned long>>{{owl::HELP_CONTEXT, 14600},
                                                                          {owl::HELP_QUIT, 0}}));
    // One more and not two: the key pressed while disconnected never reached the model.
    EXPECT_EQ(model_.StatusShown(), statusBefore + 1);
    ASSERT_TRUE(savedBaud.has_value());
    EXPECT_EQ(savedBaud->data.substr(0, 5), "19200");
    EXPECT_EQ(connectAfterSettings, "Disco&nnect");
    // Disk/Memory came twice, both times after connecting.
    EXPECT_EQ(menusShown, (std::vector<unsigned>{4618, 4618, 4721}));
    ASSERT_EQ(diskMenu.size(), 4u);
    EXPECT_EQ((std::vector<bool>{diskMenu[0].Enabled, diskMenu[1].Enabled, diskMenu[2].Enabled, diskMenu[3].Enabled}),
              (std::vector<bool>{false, false, true, false}));  // the model can clear, nothing else
    EXPECT_EQ(clearQuestion, std::vector<std::string>{"All data will be erased.  Do you want to proceed?"});
    // The question came up twice, and the No left the memory alone.
    EXPECT_EQ(model_.MemoryCleared(), 1);  // Yes only
    ASSERT_EQ(itemMenu.size(), 7u);
    EXPECT_EQ(itemMenu[0].Text, "&Open");
    EXPECT_EQ(localPathAfterMenu, data_.path().string());
}

}  // namespace

namespace {

// The panes lay themselves out with the window's measures, and the device
// pane's path label has its own key; no label or button is narrower than
// its words at the window's own size; the details view's columns share the
// pane's width; every view command is always there and keeps the rows; the
// window carries its own icons, large and small.
TEST_F(DownloadUpload, LayoutLabelsColumnsViewsAndIcons)
{
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& win = dynamic_cast<ImportExporter&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(win));
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-default-size.png"));
        EXPECT_EQ(owl::uitest::CutLabels(win), std::vector<std::string>{});

        owl::TSize arrow;
        int gap = 0, offset = 0, combo = 0;
        win.GetLayoutMetrics(&arrow, &gap, &offset, &combo);
        // Each result is optional; a caller may pass null for those it does not want.
        win.GetLayoutMetrics(nullptr, nullptr, nullptr, nullptr);
        EXPECT_GT(arrow.cy, 0);
        EXPECT_GT(combo, 0);
        const struct {
            nerabell::ImportExporterInsert* pane;
            std::string label;
        } panes[] = {{&win.LocalPane(), "&Path:"}, {&win.DevicePane(), "P&ath:"}};
        for (const auto& c : panes) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(c.pane->PathLabel(), c.label);
            wxWindow* pane = c.pane->GetHandle();
            // Both panes give their controls the same ids, so the search starts from the pane and
            // not from the window.
            wxWindow* label = pane->FindWindow(4715);
            wxWindow* path = pane->FindWindow(4705);
            wxWindow* list = pane->FindWindow(4703);
            ASSERT_TRUE(label && path && list);
            // The path row stands below the arrow buttons and the list below the path row. With an
            // arrow height of 20, gap 4, offset 3 and combo 22, the path is at 24, the label at 27
            // and the list at 50.
            EXPECT_EQ(label->GetPosition().y, arrow.cy + gap + offset);
            EXPECT_EQ(path->GetPosition(), wxPoint(label->GetSize().x + gap, arrow.cy + gap));
            EXPECT_EQ(path->GetSize().y, combo);
            EXPECT_EQ(list->GetPosition().y, arrow.cy + gap + combo + gap);

            // Taken before the views change; each view must show these same names in the same
            // order.
            const std::vector<std::string> rows = c.pane->RowNames();
            // Details comes last because the column checks after the loop need the view that has
            // columns.
            const struct {
                unsigned command;
                owl::TListView::TViewStyle style;
            } views[] = {{4710, owl::TListView::LargeIcons},
                         {4711, owl::TListView::SmallIcons},
                         {4708, owl::TListView::List},
                         {4709, owl::TListView::Details}};
            for (const auto& v : views) {
                // Asks the pane as the window layer would: the call must be handled, and the
                // command must come out enabled.
                owl::TCommandEnabler ce(v.command);
                EXPECT_TRUE(static_cast<owl::TWindow&>(*c.pane).EvCommandEnable(ce)) << v.command;
                EXPECT_TRUE(ce.IsEnabled()) << v.command;
                c.pane->SendMessage(owl::WM_COMMAND, v.command);
                EXPECT_EQ(c.pane->List().GetViewStyle(), v.style) << v.command;
                EXPECT_EQ(c.pane->RowNames(), rows) << v.command;
            }
            auto* report = dynamic_cast<wxListCtrl*>(list);
            ASSERT_TRUE(report);
            if (c.pane == &win.LocalPane()) {  // the details of a row listed in another view
                const long row = report->FindItem(-1, "JOB.PDC");
                // FindItem returns -1 for a name that is not listed, and the text of such a row
                // must not be asked for.
                ASSERT_GE(row, 0);
                // The size of JOB.PDC: the ten characters of "survey job" and a line break.
                EXPECT_EQ(report->GetItemText(row, 1).utf8_string(), "11");
            }
            ASSERT_EQ(report->GetColumnCount(), 5);
            const int width = pane->GetSize().x;
            // Widths are whole-number shares of the pane. A pane 600 wide gives 300, 150, 150, 200
            // and 150, so the first three fill it exactly.
            EXPECT_EQ((std::vector<int>{report->GetColumnWidth(0), report->GetColumnWidth(1), report->GetColumnWidth(2),
                                        report->GetColumnWidth(3), report->GetColumnWidth(4)}),
                      (std::vector<int>{width / 2, width / 4, width / 4, width / 3, width / 4}));
        }
        owl::uitest::Screenshot(win, owl::uitest::ScreenshotPath("download-upload-details.png"));
        EXPECT_EQ(owl::uitest::CutLabels(win), std::vector<std::string>{});
        const wxIconBundle icons = dynamic_cast<wxTopLevelWindow&>(*win.GetHandle()).GetIcons();
        std::vector<int> sizes;
        for (size_t i = 0; i < icons.GetIconCount(); ++i)
            sizes.push_back(icons.GetIconByIndex(i).GetWidth());
        // Sorted so that the check does not depend on the order in which the bundle holds the
        // icons.
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
        win.PressButton(1);
    });
    EXPECT_EQ(window.Execute(), 1);
}

// A model whose listing may hold folders (a memory card's directory); the
// folder objects are the test's.
class CardModelForPaneTest final : public simdev::SimModel {
public:
    // Keeps only a reference, so the folder has to outlive the model. The test declares the card
    // first for that reason.
    explicit CardModelForPaneTest(fakes::Directory& card) : card_(card) {}
    // Turns one listed entry into an object. Plain files are left to the base model, while a
    // folder entry becomes the test's own directory object, renamed after the entry.
    HRESULT CreateFileObject(const nerabell::DeviceFileEntry& entry, nerabell::NodeList* list) override
    {
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY))
            return SimModel::CreateFileObject(entry, list);
        card_.name = entry.name;
        // Each folder entry yields this same object, so the listing should hold no more than one
        // folder: a second would rename the first.
        list->push_front(com::Ptr<ISystemInfo>::Share(&card_));
        return S_OK;
    }

private:
    fakes::Directory& card_;
};

// A folder of a connected model is shown: the window still works on the
// model (Status reaches it). Choosing another device lets the model go,
// although its folder was on top; an object that is no directory is refused
// and the pane keeps what it showed. A device that does not answer when the
// list is filled is let go and shown not connected.
TEST_F(DownloadUpload, DeviceSelectionKeepsTheModelAndLetsItGo)
{
    // An entry with the directory attribute and no contents, which takes the folder branch of
    // CreateFileObject.
    sim_.AddFile("CARD", "", FILE_ATTRIBUTE_DIRECTORY);
    sim_.AddFile("A.PDC", "a");
    fakes::Directory card;
    fakes::Device other;
    other.name = "Other";
    fakes::File notADirectory("LOOSE.TXT", 3);
    CardModelForPaneTest cardModel(card);
    nerabell::Devices* cardModels[1] = {&cardModel};
    auto* cardDevices = new nerabell::DeviceDirectoryObject(cardModels);
    ASSERT_EQ(cardDevices->Initialize(nullptr, nullptr, nullptr), S_OK);
    cardDevices->AddRef();
    devices_->AddRef();  // the fixture's root, unused here, is released at the end
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    // The starting values are ones the checks reject, so a step that stops early cannot pass for a
    // good run.
    struct Seen {
        bool deviceIsModel = false;
        int status = -1;
        bool linkAfterOther = true;
        HRESULT refused = S_OK;
        std::u16string pathAfterRefusal;
        HRESULT unanswered = S_OK, unlisted = S_OK;
        int disconnectsUnanswered = -1, disconnectsUnlisted = -1;
        std::vector<std::string> rowsUnanswered;
    } seen;
    {
        // The inner block ends the window's life before the card's model and its root are let go
        // below.
        ImportExporter window(&frame_, desktop_, dataPath, cardDevices, u"\\Devices\\Corvale");
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& win = dynamic_cast<ImportExporter&>(w);
            ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
            win.PressButton(4606);  // Connect
            auto& pane = win.DevicePane();
            ASSERT_TRUE(Has(pane.RowNames(), "CARD"));
            pane.SelectNames({"CARD"});
            ASSERT_EQ(pane.OpenSelected(), S_OK);
            ASSERT_TRUE(cardModel.Protocol() != nullptr);
            // Compares the identity of the objects, since the window and the model may hand out
            // different interface pointers for the same one. The folder is on top here, yet the
            // window's device is still the model.
            seen.deviceIsModel = com::SameObject(win.DeviceObject(), cardModel.DirectoryFace());
            win.ShowStatus();
            seen.status = cardModel.StatusShown();

            ASSERT_EQ(pane.SelectDevice(&other), S_OK);
            // Choosing another device must also have dropped the old model's link, which its
            // missing protocol shows.
            seen.linkAfterOther = cardModel.Protocol() != nullptr;

            // A file has nothing to list, so the pane stays at \Devices\Other, as the path read
            // next shows.
            seen.refused = pane.SelectDevice(&notADirectory);
            BSTR path = nullptr;
            pane.GetDirectoryPath(&path);
            seen.pathAfterRefusal = com::WideView(path);
            SysFreeString(path);

            seen.unanswered = pane.ConnectDevice();  // its Connect fails
            seen.disconnectsUnanswered = other.disconnects;
            seen.rowsUnanswered = pane.RowNames();
            // Now the connection succeeds and only the listing fails. The device has to be let go
            // here as well, which takes the count of disconnects from 1 to 2.
            other.connectResult = S_OK;
            other.listResult = E_FAIL;
            seen.unlisted = pane.ConnectDevice();  // connected, but its listing fails
            seen.disconnectsUnlisted = other.disconnects;
            win.PressButton(1);
        });
        EXPECT_EQ(window.Execute(), 1);
    }
    cardModel.Disconnect();
    cardModel.Advise(nullptr);
    cardDevices->Release();
    EXPECT_TRUE(seen.deviceIsModel);
    EXPECT_EQ(seen.status, 1);
    EXPECT_FALSE(seen.linkAfterOther);
    EXPECT_TRUE(FAILED(seen.refused));
    EXPECT_EQ(seen.pathAfterRefusal, u"\\Devices\\Other");
    EXPECT_EQ(seen.unanswered, E_FAIL);
    EXPECT_EQ(seen.disconnectsUnanswered, 1);
    // After the failed connection the pane shows this one line in place of a list of files.
    EXPECT_EQ(seen.rowsUnanswered, std::vector<std::string>{"Device is not connected"});
    EXPECT_TRUE(FAILED(seen.unlisted));
    EXPECT_EQ(seen.disconnectsUnlisted, 2);
}

}  // namespace

namespace {

// Puts the lines into one string for searching. A break follows each line, so a text is found only
// if it stands within a single line.
std::string JoinedPromptLinesForConnect(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// A failed Connect says why in the device's own words when it gives a
// reason; a device that gives none (or an empty one) gets the general text.
TEST_F(DownloadUpload, FailedConnectSaysTheDevicesOwnReason)
{
    const std::string busy =
        "Other on COM1 answers that it is busy in a menu: leave the menu on the instrument and try again.";
    // Each case names a text that must appear and one that must not, so a prompt showing both the
    // device's reason and the general text fails. An empty reason is to behave like none at all.
    struct Case {
        std::optional<std::string> reason;
        std::string shown, notShown;
    } cases[] = {
        {busy, busy, "No answer from"},
        {std::nullopt, "No answer from Other on COM1", "busy in a menu"},
        {std::string(), "No answer from Other on COM1", "busy in a menu"},
    };
    fakes::Device other;
    other.name = "Other";
    devices_->AddRef();
    desktop_->AddRef();
    const std::u16string dataPath = com::Utf8ToWide((data_ / "data").string());
    std::vector<std::string> refusals;
    std::vector<HRESULT> results;
    {
        ImportExporter window(&frame_, desktop_, dataPath, devices_, u"\\Devices\\Corvale");
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& win = dynamic_cast<ImportExporter&>(w);
            ASSERT_TRUE(owl::uitest::WaitUntil([&] { return win.Loaded(); }, "the panes to be loaded"));
            ASSERT_EQ(win.DevicePane().SelectDevice(&other), S_OK);
            for (const Case& c : cases) {
                // The device is chosen once, before the loop. The later cases therefore also show
                // that a failed Connect leaves it in the pane, ready to be tried again.
                other.connectReason = c.reason;
                owl::PushModalStep([&](owl::TWindow& p) {
                    auto& prompt = dynamic_cast<nerabell::CPrompt&>(p);
                    refusals.push_back(JoinedPromptLinesForConnect(prompt.Lines()));
                    prompt.Press("&Ok");
                });
                // Called directly and not through the button, so that the result can be kept.
                results.push_back(win.ConnectDevices());
            }
            win.PressButton(1);
        });
        EXPECT_EQ(window.Execute(), 1);
    }
    // Stops the test if a case raised no prompt or more than one, since the loop below pairs
    // refusals with cases by index.
    ASSERT_EQ(refusals.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(results[i], E_FAIL) << i;
        EXPECT_NE(refusals[i].find(cases[i].shown), std::string::npos) << refusals[i];
        EXPECT_EQ(refusals[i].find(cases[i].notShown), std::string::npos) << refusals[i];
    }
}

}  // namespace

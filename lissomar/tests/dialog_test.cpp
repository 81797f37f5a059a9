// The download window on a simulated receiver, driven as a user would:
// connect, see the card, sort, delete, download, discover.

#include "lissomar/dialogs/filedownloaddlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <wx/dialog.h>
#include <wx/uiaction.h>

#include "lissomar/core/settings.h"
#include "lissomar/dialogs/resources.h"
#include "lissomar/testing/simreceiver.h"
#include "platform/bluetooth/testing/simbackend.h"
#include "platform/os/clock.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/wait/dlgwait.h"
#include "win/owlext/wait/waitres.h"
#include "testsupport/realdata.h"

namespace lissomar {
namespace {

namespace fs = std::filesystem;

// The entry starts zeroed, so name and address bytes that are not filled stay zero. The name is
// copied within the size of its array, and six bytes are taken from the address record.
BtDeviceEntry Entry(std::u16string name, const bluetooth::Address& a) {
    BtDeviceEntry e{};
    CopyText(e.name, std::size(e.name), name);
    std::memcpy(e.address, a.record.data(), 6);
    return e;
}

// Fixture with one receiver known to the store and reachable through the simulated Bluetooth
// backend. sim_ is declared before backend_ and clock_, whose callbacks use it, so it is destroyed
// after them. Keep that order when adding members.
class DownloadWindow : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        owl::uitest::GuiTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests within one process reuse the name, which works because TearDown removes the
        // folder.
        folder_ = fs::temp_directory_path() / ("lissomar-window-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        KnownReceivers list;
        // The stored entry carries the same address as the simulated device added below; that is
        // what ties the line in the window to the simulator.
        list.AddKnownReceiver(Entry(u"HvK RX 0042", address_));
        Settings(store_).WriteDeviceList(list);
        // Names, dates and sizes are chosen so that each sort gives a different order: by name A,
        // B, C; by date B, C, A; by size C (1 byte), A (5), B (11). Changing one value here
        // changes the orders the first test expects.
        sim_.AddCardFile("A.GPS", "alpha", 20240103, 120000);
        sim_.AddCardFile("B.GPS", "bravo bravo", 20240101, 120000);
        sim_.AddCardFile("C.GPS", "c", 20240102, 120000);
        backend_.Install();
        backend_.SetAdapter({"/org/bluez/hci0", "pc", {}});
        bluetooth::Device d;
        d.address = address_;
        d.name = "HvK RX 0042";
        // The callback supplies the simulator's end of the socket when the backend connects to
        // this device. A device added without one can be discovered, but the tests do not connect
        // to it.
        backend_.AddDevice(d, [this] { return sim_.SocketEnd(); });
        // The manual clock lets the receiver finish what it is doing before time moves on, so a
        // time-out does not depend on the speed of the machine. Tests with their own simulator
        // replace this hook with one that waits for that simulator.
        clock_.SetSettle([this] { sim_.WaitQuiet(); });
        // The clock is process-wide and clock_ dies with the fixture, so the former clock is kept
        // and put back in TearDown.
        previous_ = os::SetClock(&clock_);
    }
    void TearDown() override {
        os::SetClock(previous_);
        fs::remove_all(folder_);
        owl::uitest::GuiTest::TearDown();
    }

    // Runs the window with `steps` inside its modal loop, then closes it.
    void Run(const std::function<void(CFileDownloadDlg&)>& steps) {
        // The dialog lives on this stack frame and the step below holds a reference to it. That
        // holds because Execute does not return until the window has closed.
        CFileDownloadDlg dialog(nullptr, store_);
        dialog.SetDownloadFolder(folder_.string());
        // The step must be queued before Execute, which blocks in the modal loop. A failed ASSERT
        // inside `steps` returns from that function alone, so Cancel is still pressed and the
        // window still closes; the test then goes on after Run.
        owl::PushModalStep([&](owl::TWindow&) {
            steps(dialog);
            dialog.PressButton(owl::IDCANCEL);
        });
        dialog.Execute();
    }
    // Takes the first column of the rows in the order shown, so comparing the result checks both
    // the content and the sorting.
    static std::vector<std::string> Names(CFileDownloadDlg& d) {
        std::vector<std::string> names;
        for (const auto& row : d.Rows())
            names.push_back(row[0]);
        return names;
    }
    // Queues the answer to a box that a later call will open, so it has to come before that call.
    // The button is captured by value because the step runs after this function has returned.
    static void Answer(int button) {
        owl::PushModalStep([button](owl::TWindow& w) { dynamic_cast<owl::TDialog&>(w).PressButton(button); });
    }

    bluetooth::Address address_ = *bluetooth::Address::Parse("00:11:22:33:44:55");
    // The window under test and the tests' own Settings objects share this in-memory store, which
    // is how a test prepares settings and reads back what the window saved.
    os::RegistryStore store_ = os::RegistryStore::InMemory("");
    testing::SimHvReceiver sim_{{.socket = true}};
    bluetooth::testing::SimBackend backend_;
    os::ManualClock clock_;
    os::Clock* previous_ = nullptr;
    fs::path folder_;
};

// One long session: each stage relies on the connection and the row order left by the stage
// before, so the stages cannot be moved around freely.
TEST_F(DownloadWindow, ConnectsShowsTheCardSortsDeletesAndDownloads) {
    Run([&](CFileDownloadDlg& d) {
        d.OnBnClickedConnect();
        ASSERT_TRUE(d.Connected());
        EXPECT_EQ(d.ChildWithId(IDC_MODEL)->GetWindowText(), "HalvorK RX");
        EXPECT_EQ(d.ChildWithId(IDC_CONNECT)->GetWindowText(), "Disconnect");
        EXPECT_EQ(Names(d), (std::vector<std::string>{"C.GPS", "B.GPS", "A.GPS"})) << "rows in reverse order";
        // The columns are name, date and time, size and status. The card's 20240101 and 120000
        // appear as one formatted text, and 11 is the length of "bravo bravo".
        EXPECT_EQ(d.Rows()[1], (std::vector<std::string>{"B.GPS", "2024:01:01 12:00:00", "11", "Not downloaded"}));

        // The first header click on the name column sorts ascending, turning C, B, A into A, B, C.
        d.OnHdnItemclickList(0);
        EXPECT_EQ(Names(d), (std::vector<std::string>{"A.GPS", "B.GPS", "C.GPS"}));
        d.OnHdnItemclickList(1);
        EXPECT_EQ(Names(d), (std::vector<std::string>{"B.GPS", "C.GPS", "A.GPS"})) << "by date";
        // Sorting by size leaves C and A in rows 0 and 1, which are the rows selected for deletion
        // next.
        d.OnHdnItemclickList(2);
        EXPECT_EQ(Names(d), (std::vector<std::string>{"C.GPS", "A.GPS", "B.GPS"})) << "by size";

        // Delete A and C: the card is listed again afterwards.
        d.FileList().SetSelected(0, true);
        d.FileList().SetSelected(1, true);
        // The Yes has to be waiting before Delete is clicked, since the click does not return
        // until its question has been answered.
        Answer(owl::IDYES);
        d.OnBnClickedDelete();
        EXPECT_EQ(Names(d), std::vector<std::string>{"B.GPS"});
        EXPECT_FALSE(sim_.FindFile("A.GPS"));
        EXPECT_FALSE(sim_.FindFile("C.GPS"));

        // Download B; the progress window closes by itself once the engine ends.
        d.FileList().SetSelected(0, true);
        // The step presses nothing. It is queued so that the progress window counts as expected,
        // and the check for unscripted windows at the end still holds.
        owl::PushModalStep([](owl::TWindow&) {});
        d.OnBnClickedDownload();
        // B is the one file left, so it is row 0, and column 3 is its status.
        EXPECT_EQ(d.Rows()[0][3], "Download successful.");
    });
    std::ifstream in(folder_ / "B.GPS");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "bravo bravo");
    // In Bluetooth mode the COM port setting holds the name of the chosen receiver.
    EXPECT_EQ(Settings(store_).ReadComPortSetting(), "HvK RX 0042") << "settings saved on leaving";
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Calls the comparison directly, without a window. A negative result puts the first entry ahead,
// and the third argument is the column index used by the header clicks.
TEST_F(DownloadWindow, HeaderClicksSortAndEqualKeysKeepAStrictOrder) {
    DirectoryEntry a{}, b{};
    // One byte is enough for a name because the entries were zeroed, which leaves a terminator
    // behind it.
    std::memcpy(a.name, "A", 1);
    std::memcpy(b.name, "B", 1);
    a.size = b.size = 10;
    a.date = 20240101;
    b.date = 20240101;
    a.time = 1;
    b.time = 2;
    EXPECT_LT(CompareFileEntries(a, b, 0), 0);
    EXPECT_GT(CompareFileEntries(b, a, 0), 0);
    EXPECT_LT(CompareFileEntries(a, b, 1), 0) << "equal dates compare by time";
    // Equal keys must give 0 in both argument orders. If both calls said "less", each entry would
    // come before the other, and a sort relying on that could go wrong.
    EXPECT_EQ(CompareFileEntries(a, b, 2), 0) << "equal sizes are equal, not less";
    EXPECT_EQ(CompareFileEntries(b, a, 2), 0);
    // The status column gives 0 even though these entries differ in name and time, so sorting on
    // it has no reason to move a row.
    EXPECT_EQ(CompareFileEntries(a, b, 3), 0);

    // A folder text of 70 characters is still shown whole.
    EXPECT_EQ(ShortenedFolder(std::string(70, 'f')), std::string(70, 'f'));
    // Of 80 characters the first 13 give way to three dots and the last 67 stay, which makes 70
    // again. The end of the path is the part kept.
    const std::string eighty = std::string(13, 'a') + std::string(67, 'b');
    EXPECT_EQ(ShortenedFolder(eighty), "..." + std::string(67, 'b'));
}

// A click on the Status header keeps the rows where they are, also for a
// card with many files.
TEST_F(DownloadWindow, TheStatusHeaderLeavesTheRowsInTheirOrder) {
    // Adds F10 to F49 with sizes from 1 to 7 and three different dates, so there are many ties.
    // With a list this long, a sort that shuffles equal rows would be likely to show.
    for (int i = 0; i < 40; ++i)
        sim_.AddCardFile("F" + std::to_string(10 + i) + ".GPS", std::string(static_cast<size_t>(1 + i % 7), 'x'),
                         20240101 + i % 3, 120000);
    Run([&](CFileDownloadDlg& d) {
        d.OnBnClickedConnect();
        ASSERT_TRUE(d.Connected());
        // The order after connecting is recorded rather than spelled out, because the test is
        // about nothing moving. The 43 rows are these 40 files and the fixture's three.
        const std::vector<std::string> shown = Names(d);
        ASSERT_EQ(shown.size(), 43u);
        d.OnHdnItemclickList(3);
        EXPECT_EQ(Names(d), shown);
    });
}

// Cancel in the progress window of the first of three downloads ends the
// whole batch: "User cancelled downloads." and no further download starts.
TEST_F(DownloadWindow, CancellingTheFirstOfThreeDownloadsStopsTheBatch) {
    const bluetooth::Address slowAddress = *bluetooth::Address::Parse("00:11:22:33:44:99");
    // This receiver falls silent after one block of 256 bytes. A file of 2000 bytes needs eight
    // blocks, so no download here can finish by itself and Cancel is what ends it.
    testing::SimHvReceiver slow({.socket = true, .blockSize = 256, .blocksBeforeQuiet = 1});
    for (const char* name : {"A.GPS", "B.GPS", "C.GPS"})
        slow.AddCardFile(name, std::string(2000, name[0]));
    bluetooth::Device d;
    d.address = slowAddress;
    d.name = "HvK RX 0099";
    backend_.AddDevice(d, [&slow] { return slow.SocketEnd(); });
    // The new list replaces the fixture's, so the slow receiver is the one the window offers and
    // connects to.
    KnownReceivers list;
    list.AddKnownReceiver(Entry(u"HvK RX 0099", slowAddress));
    ASSERT_TRUE(Settings(store_).WriteDeviceList(list));
    // Once the download waits for the block that never comes, the clock
    // stands still until Cancel has been pressed: the engine cannot time out first.
    std::promise<void> pressed;
    // Once the promise is set, later waits on this future return at once, so the clock runs freely
    // again after Cancel.
    std::shared_future<void> cancelSeen = pressed.get_future().share();
    // Atomic because the clock hook may run on another thread than the one that sets the flag.
    std::atomic<bool> holding{false};
    clock_.SetSettle([&] {
        slow.WaitQuiet();
        if (holding)
            cancelSeen.wait_for(std::chrono::minutes(1));  // a bound against a hang only
    });
    std::string text, caption;
    int progressWindows = 0;
    Run([&](CFileDownloadDlg& w) {
        w.OnBnClickedConnect();
        ASSERT_TRUE(w.Connected());
        ASSERT_EQ(Names(w), (std::vector<std::string>{"C.GPS", "B.GPS", "A.GPS"}));
        // All three rows are selected so that a single click on Download starts a batch.
        for (int row = 0; row < 3; ++row)
            w.FileList().SetSelected(row, true);
        // The two steps are used in the order they are queued: progress window first, message box
        // second. If another download started, its progress window would take the step meant for
        // the box, and the box would be left unscripted.
        owl::PushModalStep([&](owl::TWindow& progress) {
            ++progressWindows;
            dynamic_cast<owl::TDialog&>(progress).PressButton(IDC_PROGRESS_CANCEL);
            // Released after the button press, so that time cannot move before the engine has been
            // asked to stop. A promise can be set once, which fits a step that runs once.
            pressed.set_value();
        });
        owl::PushModalStep([&](owl::TWindow& box) {
            text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            caption = box.GetCaption();
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
        // The clock is held just for the download. Connecting and listing above ran with the flag
        // off, since they may need time to pass.
        holding = true;
        w.OnBnClickedDownload();
        holding = false;
    });
    EXPECT_EQ(progressWindows, 1);
    EXPECT_EQ(text, "User cancelled downloads.");
    EXPECT_EQ(caption, "Download cancelled.");
    for (const char* name : {"A.GPS", "B.GPS", "C.GPS"})
        EXPECT_FALSE(fs::exists(folder_ / name)) << name;
    EXPECT_EQ(owl::UnscriptedModalCount(), 0) << "no other download started";
}

// The box says why, not only that something went wrong.
TEST_F(DownloadWindow, AFailedDiscoveryKeepsTheKnownReceiversAndSaysWhy) {
    // The adapter text is handed to the backend and must come back unchanged in the middle of the
    // box, with the window's own sentences around it.
    const std::string off = "The Bluetooth adapter \"pc\" (hci0) is off. Switch it on and try again.";
    backend_.FailDiscovery(bluetooth::DiscoveryResult::Outcome::AdapterOff, off);
    std::string shown;
    bool shot = false;
    Run([&](CFileDownloadDlg& d) {
        // Choosing to rebuild is the harder case, because a successful rebuild would replace the
        // known receivers. Both radio buttons are set by hand, so the step does not depend on one
        // clearing the other.
        owl::PushModalStep([](owl::TWindow& w) {
            // Rebuild the list.
            dynamic_cast<owl::TRadioButton&>(*w.ChildWithId(IDC_REBUILD)).Check();
            dynamic_cast<owl::TRadioButton&>(*w.ChildWithId(IDC_ADDNEW)).Uncheck();
            dynamic_cast<owl::TDialog&>(w).PressButton(owl::IDOK);
        });
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& box = dynamic_cast<owl::TDialog&>(w);
            // The picture and the text are taken before OK is pressed, while the box is still
            // open.
            shot = owl::uitest::Screenshot(box, owl::uitest::ScreenshotPath("lissomar-discovery-adapter-off.png"));
            shown = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            // Wrapping may turn a space into a line feed, so every line feed becomes a space
            // before comparing. A "\r\n" in the message therefore reads "\r " in the expected
            // text.
            std::replace(shown.begin(), shown.end(), '\n', ' ');  // as the box wraps it
            box.PressButton(owl::IDOK);
        });
        d.OnBnClickedDiscovery();
    });
    EXPECT_EQ(shown, "A problem was encountered while discovering devices.\r \r " + off +
                         "\r \r Please ensure your bluetooth dongle is connected and working properly.");
    EXPECT_TRUE(shot);
    // The one receiver stored by SetUp is still there, although a rebuild was asked for.
    EXPECT_EQ(Settings(store_).ReadDeviceList().entries.size(), 1u);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Connect with no known receiver says what to do about it.
TEST_F(DownloadWindow, ConnectBeforeDiscoverySaysToRunDiscovery) {
    // Writing an empty list takes away the receiver that SetUp stored, so the window has nothing
    // to choose.
    Settings(store_).WriteDeviceList(KnownReceivers{});
    std::string shown;
    Run([&](CFileDownloadDlg& d) {
        owl::PushModalStep([&](owl::TWindow& w) {
            auto& box = dynamic_cast<owl::TDialog&>(w);
            shown = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            std::replace(shown.begin(), shown.end(), '\n', ' ');  // as the box wraps it
            box.PressButton(owl::IDOK);
        });
        d.OnBnClickedConnect();
    });
    EXPECT_EQ(shown, "Could not find device in list.\r \r Run Discovery to find the receiver, then choose it in the list.");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Escape leaves the window as its Close button does, settings kept, as in
// the suite's other dialogs.
TEST_F(DownloadWindow, EscapeClosesTheWindowAsCloseDoes) {
    // This baseline gives the last check its meaning: the mode reads as not stored now and as
    // stored once the window has saved its settings.
    ASSERT_FALSE(Settings(store_).ReadConnectMode());
    // Run is not used here, because it presses Cancel after its steps and the window would then
    // close whether or not Escape worked.
    CFileDownloadDlg dialog(nullptr, store_);
    dialog.SetDownloadFolder(folder_.string());
    bool closed = false;
    owl::PushModalStep([&](owl::TWindow& w) {
        EXPECT_TRUE(owl::uitest::WaitUntilPainted(w));
        auto& window = dynamic_cast<wxDialog&>(*w.GetHandle());
        // The simulated key goes to whatever has the keyboard focus, so the window is painted,
        // raised and given the focus before the key is sent.
        window.Raise();
        // With the focus in the file list, Escape has to work from a child control and not merely
        // from the bare window.
        dialog.FileList().SetFocus();
        EXPECT_TRUE(owl::uitest::WaitUntil([&] { return wxWindow::FindFocus() == dialog.FileList().GetHandle(); },
                                           "the focus in the file list"));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        closed = owl::uitest::WaitUntil([&] { return !window.IsModal(); }, "Escape to close the download window");
        // If Escape did nothing, this ends the modal loop so that Execute can return and the test
        // fails instead of hanging. Both ways give IDCANCEL, so `closed` is what tells them apart.
        if (!closed)
            dialog.PressButton(owl::IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), owl::IDCANCEL);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Settings(store_).ReadConnectMode()) << "the settings were saved on leaving";
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Three devices are in reach: the known receiver must not be added twice, the phone must be left
// out, and "HvE DX 7" must be added. That makes two.
TEST_F(DownloadWindow, DiscoveryAddsOnlyNewReceiversOfTheSeries) {
    bluetooth::Device phone;
    phone.address = *bluetooth::Address::Parse("AA:BB:CC:DD:EE:01");
    phone.name = "Phone";
    backend_.AddDevice(phone);
    bluetooth::Device second;
    second.address = *bluetooth::Address::Parse("AA:BB:CC:DD:EE:02");
    second.name = "HvE DX 7";
    backend_.AddDevice(second);
    Run([&](CFileDownloadDlg& d) {
        // The discovery window is accepted as it opens, without touching its choices, so this also
        // checks that the default is to add and not to rebuild.
        owl::PushModalStep([](owl::TWindow& w) { dynamic_cast<owl::TDialog&>(w).PressButton(owl::IDOK); });
        d.OnBnClickedDiscovery();
        EXPECT_EQ(dynamic_cast<owl::TComboBox*>(d.ChildWithId(IDC_RECEIVER))->GetCount(), 2);
    });
    const KnownReceivers list = Settings(store_).ReadDeviceList();
    ASSERT_EQ(list.entries.size(), 2u);
    // The known receiver keeps its place and the new one is appended after it.
    EXPECT_EQ(list.entries[0].name, u"HvK RX 0042");
    EXPECT_EQ(list.entries[1].name, u"HvE DX 7");
}

// In serial mode the list shows each port with its device; the line chosen
// leads the search to that device.
TEST_F(DownloadWindow, SerialPortsShowTheirDevicesAndTheChosenOneIsReached) {
    testsupport::TempDir cfg;
    ostest::ScopedEnv env;
    // Set before the first use of the user registry below, so that the port entries go under the
    // temporary folder and not into the settings of whoever runs the tests.
    env.Set("XDG_CONFIG_HOME", cfg.path().c_str());
    testing::SimHvReceiver serialSim({.baud = 9600, .port = "USB"});
    serialSim.AddCardFile("S.GPS", "over the cable");
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM14",
                                            os::RegValue::Text(serialSim.PortPath())));
    // An adapter's name beside a pseudo-terminal's.
    serial::testing::PtyPair adapter;
    // The link gives a pseudo-terminal the file name of a USB adapter. No receiver answers behind
    // it; it is there to be listed.
    fs::create_symlink(adapter.SlavePath(), cfg / "ttyUSB0");
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM3",
                                            os::RegValue::Text((cfg / "ttyUSB0").string())));
    clock_.SetSettle([&] { serialSim.WaitQuiet(); });
    // Stored before the window is built, because the window takes its connection type from the
    // store when it starts.
    ASSERT_TRUE(Settings(store_).WriteConnectMode(CFileDownloadDlg::kSerialPort));
    const std::string label = "COM14 (" + serialSim.PortPath() + ")";
    const std::string usb = "COM3 (" + (cfg / "ttyUSB0").string() + ")";
    std::vector<std::string> items;
    Run([&](CFileDownloadDlg& d) {
        auto& ports = dynamic_cast<owl::TComboBox&>(*d.ChildWithId(IDC_RECEIVER));
        // The lines are copied out so they can be checked after the window is gone.
        for (int i = 0; i < ports.GetCount(); ++i)
            items.push_back(ports.GetString(i));
        // The adapter is chosen first for the picture and then replaced by COM14. Connect must
        // follow the later choice.
        ports.SetSelIndex(ports.FindExactString(usb));
        EXPECT_TRUE(owl::uitest::Screenshot(d, owl::uitest::ScreenshotPath("lissomar-serial-port-adapter.png")));
        ports.SetSelIndex(ports.FindExactString(label));
        d.OnBnClickedConnect();
        EXPECT_TRUE(d.Connected());
        // S.GPS exists on the serial simulator alone; the Bluetooth one holds A, B and C. Seeing
        // it proves which device was reached.
        EXPECT_EQ(Names(d), std::vector<std::string>{"S.GPS"});
        EXPECT_TRUE(owl::uitest::Screenshot(d, owl::uitest::ScreenshotPath("lissomar-serial-ports.png")));
    });
    // The adapter's line is looked for anywhere in the list, while COM14 must be the last line.
    EXPECT_NE(std::find(items.begin(), items.end(), usb), items.end()) << ::testing::PrintToString(items);
    EXPECT_EQ(items.back(), label) << "COM14 weighs most";
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// A serial search for a receiver that never answers shows where it looks at
// which speed in a wait window whose Cancel ends it quietly; the download
// window answers meanwhile.
TEST_F(DownloadWindow, CancelEndsTheSerialSearchForASilentReceiver) {
    testsupport::TempDir cfg;
    ostest::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", cfg.path().c_str());
    // A pseudo-terminal with no simulator behind it: the port opens, but no answer comes at any
    // speed.
    serial::testing::PtyPair silent;
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM14",
                                            os::RegValue::Text(silent.SlavePath())));
    ASSERT_TRUE(Settings(store_).WriteConnectMode(CFileDownloadDlg::kSerialPort));
    const std::string label = "COM14 (" + silent.SlavePath() + ")";
    std::string shown;
    bool cancelled = false;
    Run([&](CFileDownloadDlg& d) {
        auto& ports = dynamic_cast<owl::TComboBox&>(*d.ChildWithId(IDC_RECEIVER));
        ports.SetSelIndex(ports.FindExactString(label));
        // Pressed while the search waits for the second speed's answer.
        clock_.SetSettle([&] {
            for (wxWindow* top : wxTopLevelWindows) {
                // Top-level windows that are not the wait window give null here and are skipped.
                auto* wait = dynamic_cast<VWaitDlg*>(owl::TWindow::GetWindowPtr(top));
                if (!wait || cancelled)
                    continue;
                shown = wait->GetDlgItemText(IDC_WAIT_TEXT0);
                // The text for the first speed does not match, so the search is left to go on.
                // Cancel is pressed at the second speed, and the last text read stays in `shown`
                // for the check below.
                if (shown.find("115200") != std::string::npos) {
                    // Set before the picture and the button press, so that a call of the hook from
                    // within either cannot press Cancel a second time.
                    cancelled = true;
                    owl::uitest::Screenshot(*wait, owl::uitest::ScreenshotPath("lissomar-serial-search.png"));
                    wait->PressButton(owl::IDCANCEL);
                }
            }
        });
        d.OnBnClickedConnect();
        EXPECT_FALSE(d.Connected());
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(shown, "Searching on " + label + " at 115200 baud");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0) << "no box after the user's own Cancel";
}

// The window starts in the stored connection type (Bluetooth when none is
// stored or the stored index is no type), with that type's texts, not
// connected; the stored receiver or port is chosen again whatever its case.
TEST_F(DownloadWindow, StartsInTheStoredTypeWithItsTextsNotConnected) {
    testsupport::TempDir cfg;
    ostest::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", cfg.path().c_str());
    KnownReceivers list;
    // With two receivers, index 1 can be reached only by matching the stored name, while index 0
    // is where the choice falls when nothing matches.
    list.AddKnownReceiver(Entry(u"HvE DX 1", *bluetooth::Address::Parse("AA:00:00:00:00:01")));
    list.AddKnownReceiver(Entry(u"HvK RX 0042", address_));
    ASSERT_TRUE(Settings(store_).WriteDeviceList(list));
    const struct {
        const char* stored;  // the "ConnectMode" bytes; null: no value
        const char* comPort;  // null: no value
        int type;
        // The value -1 marks the serial cases, where the receiver is not checked.
        int receiver;  // the item chosen in Bluetooth mode
    } cases[] = {
        {nullptr, nullptr, CFileDownloadDlg::kBluetooth, 0},
        {"\x00", "hvk rx 0042", CFileDownloadDlg::kBluetooth, 1},
        {"\x02", "HvK RX 0042", CFileDownloadDlg::kBluetooth, 1},
        {"\xff", "Gone", CFileDownloadDlg::kBluetooth, 0},
        {"\x01", nullptr, CFileDownloadDlg::kSerialPort, -1},
        {"\x01\x09\x09", nullptr, CFileDownloadDlg::kSerialPort, -1},  // a longer value: its first byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(static_cast<unsigned char>(c.stored[0])) : "none");
        // The window of the case before saved its settings when it closed, so both values are
        // removed to give the next case a known start.
        store_.DeleteValue(kSettingsKey, "ConnectMode");
        store_.DeleteValue(kSettingsKey, "COMPort");
        if (c.stored) {
            // strlen gives 0 for "\x00", so the length is raised to 1 and a single zero byte is
            // stored. "\x01\x09\x09" is stored as three bytes.
            ASSERT_TRUE(store_.SetValue(kSettingsKey, "ConnectMode",
                                        os::RegValue::Binary(std::string(c.stored, std::max<size_t>(1, std::strlen(c.stored))))));
        }
        if (c.comPort) {
            ASSERT_TRUE(Settings(store_).WriteComPortSetting(c.comPort));
        }
        CFileDownloadDlg dialog(nullptr, store_);
        dialog.SetDownloadFolder(folder_.string());
        owl::PushModalStep([&](owl::TWindow&) {
            const bool bluetooth = c.type == CFileDownloadDlg::kBluetooth;
            const auto text = [&](int id) { return dialog.ChildWithId(id)->GetWindowText(); };
            EXPECT_EQ(dynamic_cast<owl::TComboBox&>(*dialog.ChildWithId(IDC_CONNECTION)).GetSelIndex(), c.type);
            EXPECT_EQ(text(IDC_RECEIVER_LABEL), bluetooth ? "Receiver:" : "COM Port:");
            EXPECT_EQ(text(IDC_CONNECT), bluetooth ? "Bluetooth connect" : "Serial connect");
            EXPECT_EQ(dialog.ChildWithId(IDC_DISCOVERY)->IsWindowVisible(), bluetooth);
            if (bluetooth) {
                auto& receivers = dynamic_cast<owl::TComboBox&>(*dialog.ChildWithId(IDC_RECEIVER));
                // The stored name decides: the third case expects item 1 although the case before
                // it left item 0 chosen.
                EXPECT_EQ(receivers.GetSelIndex(), c.receiver);
                // A receiver chosen is remembered in the list at once.
                receivers.SetSelIndex(1 - std::max(c.receiver, 0));
                dialog.OnCbnSelchangeReceiver();
                EXPECT_EQ(Settings(store_).ReadDeviceList().selected, 1 - std::max(c.receiver, 0));
            }
            EXPECT_EQ(text(IDC_MODEL), "Not connected");
            EXPECT_EQ(text(IDC_FOLDER), "Download to:  " + folder_.string());
            // The braces turn the ids into plain int, so that constants of different types can
            // stand in one list.
            for (int id : {int{IDC_DELETE}, int{IDC_FORMAT}, int{owl::IDOK}})
                EXPECT_FALSE(dialog.ChildWithId(id)->IsWindowEnabled()) << id;
            EXPECT_FALSE(dialog.Connected());
            dialog.PressButton(owl::IDCANCEL);
        });
        dialog.Execute();
    }
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace
}  // namespace lissomar

/*
 * Drives the almanac open dialog and the import behind it through scripted modal steps, with real
 * and damaged almanac files and a simulated serial line. The fixture swaps the program's helper
 * for one whose settings file lies in a temporary folder, so tests can write that file and read
 * back what the dialog stored. Steps are queued before the call that opens the box, because that
 * call does not return until the box is closed. The dialog's download settings are tested directly
 * by sending it its own messages.
 */
#include "win/apps/trelvun/trelvun/dlgalimp.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "indep/almanac/factory/fctalm.h"
#include "indep/except/vxbase.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

// The program's helper, with its settings file in a test folder.
class TTestHelper : public VApplicationHelperAbstract {
public:
    explicit TTestHelper(std::string ini) : ini_(std::move(ini)) {}
    std::string& GetIniFileName(std::string& out) override { return out = ini_; }

private:
    std::string ini_;
};

class AlmanacDialogTest : public uitest::GuiTest {
protected:
    using Handle = VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>;
    void SetUp() override {
        GuiTest::SetUp();
        // The handle comes first, so that a reference to the singleton is held while the instance
        // behind it is exchanged for the test helper.
        handle = std::make_unique<Handle>();
        delete VSingletonDataT<VApplicationHelperAbstract>::instance;
        VSingletonDataT<VApplicationHelperAbstract>::instance = new TTestHelper((dir / "TRELVUN.INI").string());
        parent = std::make_unique<TFrameWindow>(nullptr, "main");
        parent->Create();
    }
    void TearDown() override {
        parent.reset();
        handle.reset();  // the last handle deletes the test helper
        GuiTest::TearDown();
    }
    std::string Ini() {
        std::ifstream in(dir / "TRELVUN.INI");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string ProgramFolder() {
        // A second handle for the length of the call; the fixture's own handle keeps the helper
        // alive afterwards.
        Handle h;
        return h->GetDirectoryServer()->GetProgramDirectory();
    }

    testsupport::TempDir dir;
    std::unique_ptr<Handle> handle;
    std::unique_ptr<TFrameWindow> parent;
    TOpenSaveDialog::TData data;
};

TEST_F(AlmanacDialogTest, LoadsARealYumaFileChosenWithItsFileType) {
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/orekit_yuma_week862.txt");
    data.Flags = OFN_FILEMUSTEXIST | OFN_EXPLORER;
    data.Filter = "Receiver files|*.rcv|U-files|u*.*|ZEZ3/ZID4 files|*.pdc|Tavarin Series files|*.tav|"
                  "YUMA files|*.TXT;*.ALM|All files|*.*";
    data.DefExt = "ALM";
    data.InitialDir = yuma.parent_path().string();
    std::string caption;
    // Runs inside Execute, once the dialog is up. Type 5 is the YUMA pair, counted from 1, and it
    // must come back in FilterIndex for the code lookup below.
    PushModalStep([&](TWindow& w) {
        caption = w.GetCaption();
        dynamic_cast<TOpenSaveDialog&>(w).Choose(yuma.string(), 5);
    });
    VAlmanacOpenDialog dlg(parent.get(), data);
    ASSERT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(caption, "Open Almanac File");
    EXPECT_EQ(data.FileName, yuma.string());
    unsigned code = uAlmanacCodeOfFileType(data.FilterIndex);
    EXPECT_EQ(code, kAlmanacCodeYuma);

    VAlmanacFactory factory(data.FileName.c_str(), code);
    EXPECT_EQ(factory.GetCode(), kAlmanacCodeYuma);
    std::unique_ptr<VAlmanac> almanac = factory.CreateAlmanac();
    ASSERT_NE(almanac, nullptr);
    // IsValid adds 1 for each number that holds a satellite, so the sum is the count of filled
    // slots from 1 to 37.
    int satellites = 0;
    for (unsigned short n = 1; n <= 37; ++n)
        satellites += almanac->IsValid(n);
    EXPECT_GE(satellites, 24) << "a YUMA almanac of a full constellation";
    EXPECT_EQ(almanac->GetType(), kAlmanacCodeYuma);
}

TEST_F(AlmanacDialogTest, ImportTellsHowManyDamagedRecordsItSkipped) {
    struct Case {
        std::filesystem::path file;
        int filterIndex;
        const char* told;  // "" when no box may show
        int slots;
    } cases[] = {
        // three damaged records among the VavUzod almanac logs, read after the receiver-file guess fails
        {testsupport::testdataRoot() / "almanac/vavuzod_alma.log", 1, "3 damaged records were skipped", 7},
        {testsupport::testdataRoot() / "almanac/corvaleq_almanaca.log", 1, "1 damaged record was skipped", 31},
        {testsupport::testdataRoot() / "almanac/hlq_form1.alm", 5, "", 4},
        {dir / "missing.alm", 5, "Unable to read almanac file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        data.FileName = c.file.string();
        data.FilterIndex = c.filterIndex;
        std::string shown;
        // A step is queued only when a box is due. One left over would show in PendingModalSteps,
        // and a box nobody expected would raise the unscripted count.
        if (c.told[0])
            PushModalStep([&](TWindow& box) {
                shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
                dynamic_cast<TDialog&>(box).PressButton(IDOK);
            });
        const int unscripted = UnscriptedModalCount();
        std::unique_ptr<VAlmanac> almanac = ImportChosenAlmanac(parent.get(), data);
        EXPECT_EQ(UnscriptedModalCount(), unscripted);
        EXPECT_EQ(PendingModalSteps(), 0);
        // An empty text is found in any string, so for the clean import this check passes by
        // itself and the unscripted count proves that no box came up.
        EXPECT_NE(shown.find(c.told), std::string::npos) << shown;
        int slots = 0;
        // A null almanac ends the loop at once, which gives the 0 slots expected for the missing
        // file.
        for (unsigned short n = 1; almanac && n <= kAlmanacSlots; ++n)
            slots += almanac->IsValid(n);
        EXPECT_EQ(slots, c.slots);
        ClearModalSteps();
    }
}

TEST_F(AlmanacDialogTest, FileTypesMapToAlmanacCodes) {
    // Positions 1 to 5 have codes of their own, for example 3 gives 9; position 6, all files, and
    // the values outside the list, 0 and 7, give 0.
    const unsigned expected[] = {0, 1, 6, 9, 7, 5, 0, 0};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(uAlmanacCodeOfFileType(index), expected[index]) << index;
}

// No settings file has been written at this point, so the answers are the defaults: the program's
// folder, 38400 and -1 for no stored port.
TEST_F(AlmanacDialogTest, DownloadSettingsDefaultsWithoutASection) {
    VAlmanacOpenDialog dlg(parent.get(), data);
    char path[261];
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_GETPATH, 0, reinterpret_cast<TParam2>(path)), 1);
    EXPECT_EQ(std::string(path), ProgramFolder());
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_GETSPEED), 38400);
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_GETPORT), -1);
}

TEST_F(AlmanacDialogTest, SpeedsOutsideTheListReadAs38400) {
    VAlmanacOpenDialog dlg(parent.get(), data);
    // The file is rewritten under a living dialog, and the new speed is seen at the next message,
    // so the dialog must not keep the value it read first.
    std::ofstream(dir / "TRELVUN.INI") << "[Download]\nSpeed=4800\n";
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_GETSPEED), 38400);
    std::ofstream(dir / "TRELVUN.INI") << "[Download]\nSpeed=14400\n";
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_GETSPEED), 14400);
    auto* list = reinterpret_cast<const uint16_t*>(dlg.HandleMessage(WM_ALM_GETSPEEDLIST));
    int n = 0;
    // The list ends with a zero, which is not counted among the 7 speeds.
    while (list[n])
        ++n;
    EXPECT_EQ(n, 7);
}

TEST_F(AlmanacDialogTest, StoresWhatTheTransferDialogsSetAndRefusesWhatTheyNeverSend) {
    VAlmanacOpenDialog dlg(parent.get(), data);
    // An empty path is accepted and stored as the program's folder, as the settings text read
    // below shows.
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_SETPATH, 0, reinterpret_cast<TParam2>("")), 1);
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_SETSPEED, 0, 19200), 1);
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_SETPORT, 0, 2), 1);
    std::string ini = Ini();
    EXPECT_NE(ini.find("Path=" + ProgramFolder()), std::string::npos) << ini;
    EXPECT_NE(ini.find("Speed=19200"), std::string::npos) << ini;
    EXPECT_EQ(dlg.HandleMessage(WM_ALM_GETPORT), 2);
    // A speed missing from the list, a port number of 4 and a null path buffer each raise the
    // assertion instead of being stored or ignored; a dialog without a parent is refused when it
    // is built.
    EXPECT_THROW(dlg.HandleMessage(WM_ALM_SETSPEED, 0, 4800), VXAssert);
    EXPECT_THROW(dlg.HandleMessage(WM_ALM_SETPORT, 0, 4), VXAssert);
    EXPECT_THROW(dlg.HandleMessage(WM_ALM_GETPATH, 0, 0), VXAssert);
    EXPECT_THROW(VAlmanacOpenDialog(nullptr, data), VXInvalidPtr);
}

TEST_F(AlmanacDialogTest, ReceivesAnAlmanacFromAReceiverAndOpensIt) {
    // The sending side is the real sz program, so the test is skipped where it is not installed.
    if (!serial::testing::HaveProgram("sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/orekit_yuma_week862.txt");
    testsupport::TempDir cfg, src, dst;
    ostest::ScopedEnv env;
    // Set before the registry is written, so that the port entry lands in a temporary folder and
    // not in the user's own settings.
    env.Set("XDG_CONFIG_HOME", cfg.path().c_str());
    serial::testing::Relay relay;
    // COM1 is tied to one end of the relay, while sz below talks through the other end.
    ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM1",
                                            os::RegValue::Text(relay.PathA())));
    // No CommPort is given, which makes the setup dialog choose a port itself; the path sends the
    // received file to dst, apart from its source.
    std::ofstream(dir / "TRELVUN.INI") << "[Download]\nPath=" << dst.path().string() << "\nSpeed=9600\n";
    std::filesystem::copy_file(yuma, src / "WEEK862.ALM");
    serial::testing::ChildOnTty sz({"sz", "-q", "WEEK862.ALM"}, relay.SlaveB(), src.path().string());

    data.Filter = "Receiver files|*.rcv|U-files|u*.*|ZEZ3/ZID4 files|*.pdc|Tavarin Series files|*.tav|"
                  "YUMA files|*.TXT;*.ALM|All files|*.*";
    data.FilterIndex = 5;
    std::string port, outcome;
    // Three steps follow in the order the boxes appear: the open dialog, the transfer setup and
    // the outcome. The Receive command keeps the first step busy while the other two run.
    PushModalStep([](TWindow& chooser) {
        EXPECT_TRUE(uitest::Screenshot(chooser, uitest::ScreenshotPath("almanac-open-receive.png")));
        chooser.HandleMessage(WM_COMMAND, MakeParam1(CM_ALMANAC_RECEIVE, 0));  // the Receive button
    });
    PushModalStep([&](TWindow& setup) {
        port = setup.GetDlgItemText(101);
        dynamic_cast<TDialog&>(setup).PressButton(IDOK);
    });
    PushModalStep([&](TWindow& box) {
        outcome = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    VAlmanacOpenDialog dlg(parent.get(), data);
    ASSERT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(port, "COM1");  // the first present port, none being stored
    EXPECT_EQ(outcome, "Transfer completed successfully");
    // The file was sent as WEEK862.ALM and is stored under its name in small letters, which
    // matters where file names are case-sensitive.
    EXPECT_EQ(data.FileName, (dst / "week862.alm").string());
    // Ports are stored counting from 0, so COM1 is written as 0.
    EXPECT_NE(Ini().find("CommPort=0"), std::string::npos) << Ini();
    // The sender must end with 0 as well, so that both sides agree the transfer was complete.
    EXPECT_EQ(sz.Wait(60), 0);

    // The received copy is imported through the same data the dialog filled in, which shows that
    // its file name and type are enough to read the almanac.
    std::unique_ptr<VAlmanac> almanac = ImportChosenAlmanac(parent.get(), data);
    ASSERT_NE(almanac, nullptr);
    int satellites = 0;
    for (unsigned short n = 1; n <= 37; ++n)
        satellites += almanac->IsValid(n);
    EXPECT_GE(satellites, 24);
}

}  // namespace

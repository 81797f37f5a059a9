// The configuration window and the communication settings window, driven
// through their controls: the library's entry loaded by name and shown with
// a receiver on COM1, the brand texts, the input checks, the version
// shortcut and the port choice.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>

#include "platform/irda/irda.h"
#include "platform/irda/testing/simbackend.h"
#include "platform/os/clock.h"
#include "platform/os/library.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/serial/testing/pty.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/trelvun/plugins/plugins.h"
#include "zuvex/formcommsetup.h"
#include "zuvex/formzuvex.h"
#include "zuvex/settings.h"
#include "zuvex/testing/simzuvex.h"

namespace {

using namespace zuvex;
using zuvex::testing::SimZuvex;

const std::string kPortKey = "Software\\Travek\\ZuvEx32\\Default Port Settings";

class ZuvexForms : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Set before the registry writes below, so that whatever is resolved through this variable
        // lands in the test's own temporary directory.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        // No serial port but those a test maps.
        for (int n = 1; n <= 10; ++n)
            MapCom(n, (cfg_.path() / "none").string());
    }
    void TearDown() override
    {
        // Takes away the backend an infrared test installed, so that the next test does not
        // inherit its devices.
        irda::SetIrdaBackend(nullptr);
        GuiTest::TearDown();
    }
    void MapCom(int n, const std::string& device)
    {
        // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(n),
                                                os::RegValue::Text(device)));
    }
    void SetValue(const std::string& key, const char* name, const std::string& text)
    {
        ASSERT_TRUE(os::UserRegistry().SetValue(std::string(kLibraryKey) + "\\" + key, name,
                                                os::RegValue::Text(text)));
    }
    std::string Value(const char* name)
    {
        // A missing value gets a text of its own, so a failed comparison tells it apart from a
        // stored empty one.
        const auto v = os::UserRegistry().GetValue(kPortKey, name);
        return v ? v->data : "<missing>";
    }
    // Answers the next message box with OK, keeping its text.
    void AnswerBox(std::string* text)
    {
        // The step is only queued here and runs when the box opens. Call this before the action
        // that raises the box, and keep the string alive until then.
        owl::PushModalStep([text](owl::TWindow& box) {
            *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
    }

    // Declared before env_ and therefore destroyed after it, so the directory outlives the object
    // that manages the variable naming it.
    testsupport::TempDir cfg_;
    ostest::ScopedEnv env_;
};

// ids of the window's controls as the library lays them out
constexpr int IDC_RATE = 103, IDC_STATUS = 108, IDC_DETECT = 109, IDC_CLOSE = 115;

TEST_F(ZuvexForms, EntryShowsTheWindowAndDetectsTheReceiver)
{
    SimZuvex sim(19200);
    MapCom(1, sim.PortPath());
    // The brand has to be stored before the entry is called, because the entry takes no argument
    // that could carry it.
    SetValue("Brand", "Brand Index", "0");
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    // The build directory comes from the environment, with the current directory as fallback; the
    // library is looked for in its bin folder.
    const auto library = os::Library::Load("zuvex32.dll", nullptr, std::filesystem::path(build ? build : ".") / "bin");
    ASSERT_TRUE(library) << "libzuvex32.so beside the programs";
    const auto entry = library->Function<int (*)()>("ShowZuvexDlg");
    ASSERT_TRUE(entry);

    std::string caption, before, after, rate;
    // entry() does not return until the window closes, so this step is queued first. It copies the
    // texts into locals that outlive the window, and they are compared afterwards.
    owl::PushModalStep([&](owl::TWindow& w) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(w));
        caption = w.GetCaption();
        before = w.GetDlgItemText(IDC_STATUS);
        EXPECT_TRUE(owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath("zuvex-window.png")));
        EXPECT_EQ(owl::uitest::CutLabels(w), std::vector<std::string>{});
        auto& dialog = dynamic_cast<owl::TDialog&>(w);
        // The search and the download both run inside PressButton, which is why the final texts
        // can be read on the next lines.
        dialog.PressButton(IDC_DETECT);
        after = w.GetDlgItemText(IDC_STATUS);
        rate = w.GetDlgItemText(IDC_RATE);
        EXPECT_TRUE(owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath("zuvex-detected.png")));
        dialog.PressButton(IDC_CLOSE);
    });
    EXPECT_EQ(entry(), 1);
    EXPECT_EQ(caption, "Pellion Receiver Configuration");
    EXPECT_EQ(before, "Not connected to Pellion receiver.");
    EXPECT_EQ(after, "Searching for Pellion on PC serial port COM1...\n"
                     "Connected successfully to Pellion receiver.\n"
                     "Retrieving Pellion configuration data...\n\n"
                     "Configuration downloaded successfully --- see values above.");
    // 15 is the simulator's default rate, while a fresh window offers 10, so this text must have
    // come from the receiver.
    EXPECT_EQ(rate, "15");
    // Ports are stored counting from 0, so COM1 is "0".
    EXPECT_EQ(Value("Port Number"), "0");
    // No window opened for which no step was queued, such as an unexpected error box.
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// While Detect searches a silent port, Cancel stands where the operation
// buttons were and ends the search at once; Close waits for it.
TEST_F(ZuvexForms, CancelEndsASearchOfASilentPort)
{
    // Nothing reads or answers at the other end, so each speed runs into its timeout.
    serial::testing::PtyPair silent;
    MapCom(1, silent.SlavePath());
    // The search is timed on this clock, so its length can be compared without depending on the
    // speed of the machine.
    os::ManualClock clock;
    os::Clock* previous = os::SetClock(&clock);
    TFormZuvex form;
    ASSERT_TRUE(form.Create());

    // The first search runs to its end and gives the full duration against which the cancelled one
    // is measured.
    auto start = clock.Monotonic();
    form.ButtonDetect().Click();
    const auto whole = clock.Monotonic() - start;
    const std::vector<std::string> uncancelled = form.MemoStatus().Lines();
    EXPECT_FALSE(form.ButtonStop().Visible());

    // Both start with the value that fails the checks below, so a callback that never ran cannot
    // pass unnoticed.
    bool stopOffered = false, closeOffered = true;
    // Queued before the click, this runs only when events are next processed. The search happens
    // inside Click, so it must let events through for the Cancel button to work at all.
    wxTheApp->CallAfter([&] {
        stopOffered = form.ButtonStop().Visible() && form.ButtonStop().Enabled();
        closeOffered = form.ButtonClose().Enabled();
        EXPECT_TRUE(owl::uitest::Screenshot(form, owl::uitest::ScreenshotPath("zuvex-searching.png")));
        form.ButtonStop().Click();
    });
    start = clock.Monotonic();
    form.ButtonDetect().Click();
    EXPECT_TRUE(stopOffered);
    EXPECT_FALSE(closeOffered);
    // The cancelled search must take less than a quarter of the full one: if the whole took 8
    // seconds on the clock, this one has to end in under 2.
    EXPECT_LT((clock.Monotonic() - start) * 4, whole) << "the search stopped at the Cancel";
    EXPECT_FALSE(form.Busy());
    EXPECT_FALSE(form.ButtonStop().Visible());
    EXPECT_TRUE(form.ButtonDetect().Visible());
    EXPECT_TRUE(form.ButtonClose().Enabled());
    EXPECT_FALSE(uncancelled.empty());
    form.Destroy();
    // The previous clock is put back before the local one leaves scope; otherwise the global
    // pointer would dangle for later tests.
    os::SetClock(previous);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// The main program's command for brand 1 writes the brand, loads the
// library by name and shows the window with that brand's texts.
TEST_F(ZuvexForms, MainProgramCommandShowsTheBrandItAsks)
{
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    VPluginCalls calls(std::filesystem::path(build ? build : ".") / "bin");
    std::string caption, status;
    owl::PushModalStep([&](owl::TWindow& w) {
        caption = w.GetCaption();
        status = w.GetDlgItemText(IDC_STATUS);
        dynamic_cast<owl::TDialog&>(w).PressButton(IDC_CLOSE);
    });
    // The test writes no brand itself, so the argument 1 alone has to select the texts. The call
    // returns after the queued step has closed the window.
    EXPECT_EQ(calls.ConfigureBinaryReceiver(nullptr, 1), VPluginCalls::Result::Called);
    EXPECT_EQ(caption, "Tavarin 31Q Configuration");
    EXPECT_EQ(status, "Not connected to Tavarin 31Q receiver.");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Index 2, which has no brand of its own, gets the texts of brand 0. Each case builds a new form
// after storing its index, since the form takes the brand from the registry. The input defaults
// are the same for all three.
TEST_F(ZuvexForms, BrandChoosesTheTexts)
{
    const struct {
        const char* index;
        const char* caption;
        const char* status;
    } cases[] = {{"1", "Tavarin 31Q Configuration", "Not connected to Tavarin 31Q receiver."},
                 {"2", "Pellion Receiver Configuration", "Not connected to Pellion receiver."},
                 {"0", "Pellion Receiver Configuration", "Not connected to Pellion receiver."}};
    for (const auto& c : cases) {
        SetValue("Brand", "Brand Index", c.index);
        TFormZuvex form;
        ASSERT_TRUE(form.Create());
        EXPECT_EQ(form.GetCaption(), c.caption) << c.index;
        EXPECT_EQ(form.MemoStatus().Lines(), std::vector<std::string>{c.status}) << c.index;
        EXPECT_EQ(form.ComboObsRate().Text(), "10");
        EXPECT_EQ(form.ComboElevMask().Text(), "5");
        EXPECT_EQ(form.RadioGroupAlarm().ItemIndex(), 2);
        EXPECT_FALSE(form.ButtonVersion().Visible());
        form.Destroy();
    }
}

// Each case spoils one input and leaves the other valid, so the message shows which check fired.
// 601 and 91 are the first integers above their ranges, and 1.5 is refused although it lies within
// 0 to 600.
TEST_F(ZuvexForms, ApplyChecksItsInputsBeforeConnecting)
{
    SimZuvex sim(19200);
    MapCom(1, sim.PortPath());
    const struct {
        const char* rate;
        const char* mask;
        const char* message;
    } cases[] = {{"601", "5", "Value is not in the range 0 to 600."},
                 {"60", "91", "Value is not in the range 0 to 90."},
                 {"1.5", "5", "The observation data rate must be an integer value."},
                 {"60", "x", "The receiver mask angle must be an integer value."}};
    for (const auto& c : cases) {
        TFormZuvex form;
        ASSERT_TRUE(form.Create());
        form.ComboObsRate().SetText(c.rate);
        form.ComboElevMask().SetText(c.mask);
        std::string said;
        // The refusal box opens inside the click, so its answer must be queued beforehand.
        AnswerBox(&said);
        form.ButtonApply().Click();
        EXPECT_EQ(said, c.message);
        // The one line is the opening "Not connected" text; a connection attempt would have
        // changed it.
        EXPECT_EQ(form.MemoStatus().Count(), 1) << "no connection";
        form.Destroy();
    }
    // Checked once after the loop, this covers all four cases: not one of them reached the
    // receiver.
    EXPECT_TRUE(sim.FramesHeard().empty());

    // A high mask is warned about and kept; Apply then sends it.
    TFormZuvex form;
    ASSERT_TRUE(form.Create());
    form.ComboElevMask().SetText("75");
    std::string warned;
    AnswerBox(&warned);
    // The exit handler is called directly, in place of moving the focus out of the field.
    form.ComboElevMaskExit();
    EXPECT_EQ(warned, "The elevation mask angle provided is abnormally high.");
    // No second answer is queued, so if Apply repeated the warning, the modal count at the end
    // would show it.
    form.ButtonApply().Click();
    // 75 degrees in hundredths.
    EXPECT_EQ(sim.Current().maskHundredths, 7500);
    EXPECT_EQ(form.MemoStatus().Lines().back(), "Pellion configuration update completed successfully.");
    EXPECT_FALSE(form.Busy());
    EXPECT_TRUE(form.ButtonApply().Visible());
    form.Destroy();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(ZuvexForms, OnlyShiftCtrlVReadsTheVersion)
{
    SimZuvex sim(19200);
    MapCom(1, sim.PortPath());
    TFormZuvex form;
    ASSERT_TRUE(form.Create());
    // With one modifier the key is not consumed, and the line count below shows that no read was
    // started.
    EXPECT_FALSE(form.PreviewKey('V', vcl::ssCtrl));
    EXPECT_FALSE(form.PreviewKey('V', vcl::ssShift));
    EXPECT_EQ(form.MemoStatus().Count(), 1);
    EXPECT_TRUE(form.PreviewKey('V', vcl::ssShift | vcl::ssCtrl));
    EXPECT_EQ(form.MemoStatus().Lines().back(), "Boot SW ID: PLN-BOOT 1.02");
    form.Destroy();
}

TEST_F(ZuvexForms, InfraredChoiceIsKeptAndAnEmptyNameFailsAtOnce)
{
    // A port number of -1 selects infrared; other values are serial ports counted from 0.
    SetValue("Default Port Settings", "Port Number", "-1");
    SetValue("Default Port Settings", "IrDA Device Name", "");
    TFormZuvex form;
    ASSERT_TRUE(form.Create());
    EXPECT_EQ(form.Link().mode, ReceiverLink::Mode::Infrared);
    form.ButtonReset().Click();
    // The whole memo is compared: the opening line has been replaced, and no serial search was
    // tried as a substitute.
    EXPECT_EQ(form.MemoStatus().Lines(),
              (std::vector<std::string>{"Establishing IrDA connection to Pellion receiver ...",
                                        "Unable to connect to Pellion receiver.",
                                        "Check PC port settings and verify connection to receiver."}));
    form.Destroy();
    // Read after Destroy, which writes the port back, so the infrared choice has survived a round
    // trip through the form.
    EXPECT_EQ(Value("Port Number"), "-1");
}

TEST_F(ZuvexForms, CommSetupListsThePortsPresent)
{
    serial::testing::PtyPair com1, com3, com10;
    // Three ports with gaps between them, so that a position in the list differs from a port
    // number.
    MapCom(1, com1.SlavePath());
    MapCom(3, com3.SlavePath());
    MapCom(10, com10.SlavePath());
    std::vector<std::string> items;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& setup = dynamic_cast<TFormCommSetup&>(w);
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(w));
        EXPECT_TRUE(owl::uitest::Screenshot(w, owl::uitest::ScreenshotPath("zuvex-commsetup.png")));
        EXPECT_EQ(owl::uitest::CutLabels(w), std::vector<std::string>{});
        for (int i = 0; i < setup.ComboPort().ItemCount(); ++i)
            items.push_back(setup.ComboPort().Item(i));
        // The box shows the longest entry whole, beside its drop-down button.
        auto* combo = dynamic_cast<wxComboBox*>(setup.ComboPort().GetHandle());
        ASSERT_NE(combo, nullptr);
        EXPECT_LE(combo->GetBestSize().x, combo->GetSize().x);
        EXPECT_EQ(setup.ComboPort().Text(), "COM1 (" + com1.SlavePath() + ")");
        // Position 2 in the list is COM10, which ChosenPortIndex must report as 9. COM10 after
        // COM3 also shows that the order is numeric and not alphabetical.
        setup.ComboPort().SetItemIndex(2);
        setup.ButtonOK().Click();
    });
    TFormCommSetup setup;
    EXPECT_EQ(setup.ShowModal(), vcl::mrOk);
    EXPECT_EQ(items, (std::vector<std::string>{"COM1 (" + com1.SlavePath() + ")", "COM3 (" + com3.SlavePath() + ")",
                                               "COM10 (" + com10.SlavePath() + ")"}));
    EXPECT_EQ(setup.ChosenPortIndex(), 9);
}

// Cancel keeps the window's port; OK adopts the choice, which is stored
// when the window goes.
TEST_F(ZuvexForms, CommSetupChoiceIsAdoptedOnOkOnly)
{
    serial::testing::PtyPair com3;
    MapCom(3, com3.SlavePath());
    TFormZuvex form;
    ASSERT_TRUE(form.Create());
    owl::PushModalStep([](owl::TWindow& w) {
        auto& setup = dynamic_cast<TFormCommSetup&>(w);
        // Entry 0 is COM3, the one port present. Cancel has to discard it, so the form keeps index
        // 0, meaning COM1.
        setup.ComboPort().SetItemIndex(0);
        setup.ButtonCancel().Click();
    });
    form.ButtonCommSetup().Click();
    EXPECT_EQ(form.Link().portIndex, 0);
    owl::PushModalStep([](owl::TWindow& w) {
        auto& setup = dynamic_cast<TFormCommSetup&>(w);
        EXPECT_EQ(setup.ComboPort().ItemIndex(), -1) << "no COM1: nothing chosen";
        // The same entry again, now confirmed: list position 0 becomes port index 2.
        setup.ComboPort().SetItemIndex(0);
        setup.ButtonOK().Click();
    });
    form.ButtonCommSetup().Click();
    EXPECT_EQ(form.Link().portIndex, 2);
    EXPECT_EQ(form.Link().mode, ReceiverLink::Mode::Serial);
    form.Destroy();
    // The registry is read after Destroy because the choice is written when the window goes, not
    // when OK is pressed.
    EXPECT_EQ(Value("Port Number"), "2");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(ZuvexForms, CommSetupInfraredNeedsANamedDevice)
{
    auto backend = std::make_shared<irda::testing::SimBackend>();
    // The device is in range, but its name is two blanks, so it is not offered and the list
    // reports no devices.
    backend->AddDevice({{1, 2, 3, 4}, "  ", {}});
    // The backend is installed before IrdaLibInit so that the library starts on the simulated
    // stack.
    irda::SetIrdaBackend(backend);
    ASSERT_EQ(irda::IrdaLibInit(), 0);
    std::string refused, message;
    bool listEnabled = true;
    owl::PushModalStep([&](owl::TWindow& w) {
        auto& setup = dynamic_cast<TFormCommSetup&>(w);
        ASSERT_EQ(setup.ComboPort().ItemCount(), 1);  // only "IrDA": no serial port
        message = setup.LabelMessage().Caption();
        setup.ComboPort().SetItemIndex(0);
        // The handler is called directly after the choice is set in code; it fills the device list
        // checked next.
        setup.ComboPort().OnChange();
        EXPECT_EQ(setup.ListDeviceNames().Item(0), "No devices found.");
        listEnabled = setup.ListDeviceNames().Enabled();
        // Queued from within a running step, this answers the message box that opens on top of the
        // setup window.
        AnswerBox(&refused);
        setup.ButtonOK().Click();
        // The refused OK leaves the window open, so Cancel can still close it and ShowModal
        // returns mrCancel.
        setup.ButtonCancel().Click();
    });
    TFormCommSetup setup;
    EXPECT_EQ(setup.ShowModal(), vcl::mrCancel);
    irda::IrdaLibTerm();
    EXPECT_EQ(message, "Remaining port settings are configured automatically when connecting to Pellion receivers.");
    EXPECT_FALSE(listEnabled);
    EXPECT_EQ(refused, "An invalid port setting has been selected.");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace

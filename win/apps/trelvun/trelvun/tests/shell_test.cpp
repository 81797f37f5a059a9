// The main program as a user drives it: a new project, an almanac imported
// through the import dialog, a site, the span and mask set in the
// parameters dialog, saved, quit, started again and reopened from the recent
// list. Each step is checked on the program's state.

#include "platform/ui/listview.h"
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "platform/os/atomicfile.h"
#include "platform/os/registry.h"
#include "platform/ui/commandenabler.h"
#include "platform/ui/commondialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/command.h"
#include "testsupport/fileoverride.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/plots/azelview.h"
#include "win/apps/trelvun/epoch/plots/plotcmds.h"
#include "win/apps/trelvun/epoch/plots/graphprintviews.h"
#include "win/apps/trelvun/plan/planview.h"
#include "win/apps/trelvun/project/almage.h"
#include "win/apps/trelvun/project/dlgparam.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/trelvun/skyapp.h"
#include "win/apps/trelvun/trelvun/skyclientproj.h"
#include "win/apps/trelvun/trelvun/skyprojview.h"
#include "win/apps/trelvun/trelvun/skycmds.h"
#include "win/apps/trelvun/trelvun/skyframe.h"
#include "win/apps/trelvun/trelvun/skytexts.h"
#include "win/apps/trelvun/trelvun/welcome/welcome.h"
#include "win/apps/trelvun/trelvun/about/about.h"
#include "win/owlext/dlgtype/dlgtype.h"
#include "win/owlext/mruapp/recent.h"
#include "platform/ui/gadget.h"
#include "win/owlext/applicat/splash.h"
#include "win/owlext/winbar/msgvbar.h"
#include "win/owlext/wait/dlgwait.h"
#include "win/apps/trelvun/site/dialogs/sitedlg.h"
#include "win/apps/trelvun/site/dialogs/tests/sitesteps.h"
#include "indep/convert/dtserv.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "platform/ui/gadgetwindow.h"
#include "win/options/hlpopdis.h"
#include "win/options/tbbuild.h"
#include "win/kelvane/printer.h"
#include "win/owlext/config/cfgmng.h"
#include "win/options/tests/inicheck.h"
#include "win/apps/trelvun/options/optdlg.h"
#include "win/options/pagetbar.h"
#include "win/apps/dunmoth/quintabe/comm/dlgcomm.h"
#include "win/apps/dunmoth/quintabe/editors/groupdlg.h"
#include "win/apps/dunmoth/quintabe/editors/scheddlg.h"
#include "win/project/dialogs/prjsel.h"
#include "platform/os/paths.h"
#include "platform/ui/help.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/menu.h"
#include "classlib/bufstr/ncmdlineserver.h"

namespace {

using namespace owl;
namespace fs = std::filesystem;

// A fresh home for the whole program: settings, registry store and data.
const testsupport::TempDir& Home() {
    // Made at the first call and kept until the process ends, so all tests of one run share these
    // settings, this registry store and this data folder. What a test writes there the next one
    // finds, which is why the tests that customise the tool bar or hide a bar put their setting
    // back before they end.
    static testsupport::TempDir home;
    return home;
}

// A test first starts the program through one of the Start functions, or fills `app` itself,
// because Command, Buttons and Project all go through app->GetFrame(). Dialogs are modal and run
// inside the call that opens them, so the step that answers a dialog has to be pushed before that
// call. gtest makes a new fixture object for each test: `work` and the counters start afresh,
// while Home() is carried over.
class Shell : public uitest::GuiTest {
protected:
    // Runs once, ahead of the first test. The variables must point into the temporary home before
    // the base class or the program looks up a settings or data folder, otherwise the run would
    // read and write the real user's files. The last argument 1 of setenv overwrites a value the
    // caller's environment already has.
    static void SetUpTestSuite() {
        setenv("HOME", Home().path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Home() / "data").c_str(), 1);
        setenv("ORBELLE_SHARE_DIR", ORBELLE_TEST_SHARE_DIR, 1);
        // Made by the program at start (by its name); the options' folder entries need it.
        fs::create_directories(Home() / "data" / "orbelle" / "Orbelle Projects");
        GuiTest::SetUpTestSuite();
    }
    void SetUp() override {
        GuiTest::SetUp();
        // The counter is compared with this baseline and not with zero, so a dialog counted in an
        // earlier test does not fail this one. Most tests end with the comparison: a dialog that
        // came up without a step pushed for it shows as a difference.
        unscriptedBefore = UnscriptedModalCount();
    }
    void TearDown() override {
        // The order matters. The program goes first, while the welcome function it may still call
        // is in place. Then that function is taken out, because it captures `this` and would
        // outlive the fixture in a static of the frame class. The base class cleans up last, when
        // no window of the program is left.
        app.reset();
        VSkyvaneDecoratedFrame::SetWelcome(nullptr);
        GuiTest::TearDown();
    }
    // Starts the program as its entry does, up to the first idle time.
    VSkyvaneDecoratedFrame& Start(int welcomeChoice, const std::string& argument = "") {
        // Turns a fixed answer into a welcome function that opens no dialog. As the tests below
        // show, answer 1 gives a new project when no argument is passed, and answer 4 leaves the
        // frame without a project.
        return Start([welcomeChoice](TWindow&, const std::string&) { return welcomeChoice; }, argument);
    }
    VSkyvaneDecoratedFrame& Start(VSkyvaneDecoratedFrame::TWelcome welcome, const std::string& argument = "") {
        // Counts the welcome calls of this start alone. The test that starts the program twice
        // relies on it: after the second start it waits for the value 1, which a count kept from
        // the first start would meet at once.
        welcomed = 0;
        // Has to be installed before InitInstance, since the frame may ask during start-up.
        // `welcome` is captured by value because the question can also come after this function
        // has returned, when the parameter no longer exists.
        VSkyvaneDecoratedFrame::SetWelcome([this, welcome](TWindow& owner, const std::string& last) {
            ++welcomed;
            return welcome(owner, last);
        });
        // The new application is constructed before the assignment destroys the one `app` held. A
        // test that starts the program a second time therefore calls app.reset() first, so that
        // two applications never exist together.
        app = std::make_unique<VSkyvaneApplication>(argument);
        app->InitInstance();
        auto& frame = *app->GetFrame();
        // A painted frame does not mean that a project is open yet. Callers that need one wait for
        // GetProject() to become non-null themselves.
        uitest::WaitUntilPainted(frame);
        return frame;
    }
    // Starts the program with its welcome dialog, answered with `button`.
    VSkyvaneDecoratedFrame& StartWelcomed(int button) {
        // The step is pushed before Start because the dialog may run inside it. `button` is copied
        // for the case that the dialog comes only after this function has returned. The label is
        // read just when the re-open button is enabled, so an empty reopenOffered means that
        // nothing was offered: a fresh home gives "", a start after the survey was saved gives a
        // text with "Survey" in it.
        PushModalStep([this, button](TWindow& w) {
            reopenOffered = w.ChildWithId(IDC_WELCOME_REOPEN)->IsWindowEnabled() ? w.GetDlgItemText(IDC_WELCOME_REOPEN_LABEL) : "";
            dynamic_cast<TDialog&>(w).PressButton(button);
        });
        // Runs the program's real welcome dialog and hands its result back through the same
        // function the fixed answers use, so the frame acts on both in the same way.
        return Start([](TWindow& owner, const std::string& last) { return iRunWelcomeDialog(&owner, last); });
    }
    // Calls the frame's command handler directly, without a control as sender. The call is
    // synchronous: a modal dialog the command opens has been answered and closed by the time this
    // returns, so results can be checked on the next line.
    void Command(unsigned id) { app->GetFrame()->EvCommand(id, nullptr, 0); }
    // The command ids of the main tool bar's buttons.
    std::vector<int> Buttons() {
        std::vector<int> ids;
        auto* tools = dynamic_cast<TControlBar*>(app->GetFrame()->ChildWithId(kToolbarBarId));
        if (!tools) return ids;
        // Walks the gadgets in bar order and leaves out those without an id. An entry "161,1,162"
        // in the settings thus comes back as {161, 162}. Without a tool bar the list is empty,
        // which a comparison with the expected ids reports.
        for (TGadget* g = tools->FirstGadget(); g; g = tools->NextGadget(*g))
            if (g->GetId() != 0) ids.push_back(g->GetId());
        return ids;
    }
    VSkyvaneProjectDocument& Project() {
        VSkyvaneProjectDocument* p = app->GetFrame()->GetProject();
        // gtest's ASSERT macros need a function that returns void, so the missing project is
        // thrown instead. gtest reports the exception as a failure and ends this test only, where
        // a null reference would bring down the whole run.
        if (!p) throw std::runtime_error("no project open");
        return *p;
    }

    // Starts the program on a copy of the sample project.
    VSkyvaneDecoratedFrame& StartOnSample() {
        // The project file and its tables share a base name and have to lie side by side. The copy
        // in `work` lets a test save and change the project without touching the test data.
        // copy_file throws when the target exists, so a test can call this function just once.
        for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
            fs::copy_file(testsupport::testdataRoot() / "sample" / name, work / name);
        // The sample almanac is of the span's own day: no age warning, however old it is by now.
        auto& frame = Start(1, (work / "sample.ovb").string());
        // The project may open after the frame's first paint, hence the wait. On a time-out the
        // exception stops the calling test here and not at its first use of the project.
        if (!uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the sample project"))
            throw std::runtime_error("the sample project did not open");
        return frame;
    }

    // Opens the five plots and the table; for each, what it shows: the
    // plot's drawn segments, the table's lines. A view without data fails.
    std::vector<size_t> OpenEveryView() {
        // One number for each view, in the order of the command list, so the results of two calls
        // can be compared element by element, as the reopening test does. A view that does not
        // open adds a failure and no number; the result is then shorter than six, and the caller
        // can tell by its size.
        std::vector<size_t> shown;
        TMDIClient& client = *app->GetFrame()->GetMDIClient();
        for (unsigned command : {CM_DOPPLOT, CM_NUMSVPLOT, CM_VISIBLESVPLOT, CM_POLARPLOT, CM_RECTPLOT, CM_AZELTABLE}) {
            SCOPED_TRACE(command);
            Command(command);
            TWindow* view = client.GetActiveMDIChild() ? client.GetActiveMDIChild()->GetClientWindow() : nullptr;
            if (!view || !uitest::WaitUntilPainted(*view)) {
                ADD_FAILURE() << "the view did not open";
                continue;
            }
            if (auto* table = dynamic_cast<VEpochAzElView*>(view)) {
                EXPECT_GT(table->GetCount(), 20);
                shown.push_back(static_cast<size_t>(table->GetCount()));
            } else if (auto* plot = dynamic_cast<VEpochGraphDecoration*>(view)) {
                // A first paint of the window does not prove that the data was drawn.
                // GetDataPaints() counts that separately, so GetLastDrawn() is read only once it
                // is above zero.
                EXPECT_TRUE(uitest::WaitUntil([&] { return plot->GetDataPaints() > 0; }, "the plot's data"));
                size_t segments = 0;
                // Each drawn segment has one entry in `starts`, so the sum is the number of
                // segments in the whole plot: two series with 3 and 4 segments give 7.
                for (const VDrawnSeries& s : plot->GetLastDrawn().series) segments += s.starts.size();
                EXPECT_GT(segments, 0u);
                shown.push_back(segments);
                if (command == CM_DOPPLOT) dop = plot;
            }
        }
        return shown;
    }

    std::unique_ptr<VSkyvaneApplication> app;
    std::string reopenOffered;
    int unscriptedBefore = 0;
    // A member and not a local, because the numbers taken in the first run of the program are
    // compared after the restart.
    std::vector<size_t> views;
    // Points at the DOP plot that OpenEveryView opened last. The plot's window belongs to the
    // program, so the pointer may be used only while that view is open and not after app.reset().
    VEpochGraphDecoration* dop = nullptr;
    int welcomed = 0;
    std::string startWarning;
    // Declared after `app` and therefore destroyed before it. That order does no harm because
    // TearDown has already ended the program, so no open project still has its files in this
    // folder.
    testsupport::TempDir work;
};

// The inner block is the first run of the program. Its `frame` refers to a window that app.reset()
// destroys at the end of the block, so nothing after the block may use it. What reaches the second
// run lies on disk and in the registry store; the test itself carries over only `path` and the
// numbers in `views`.
TEST_F(Shell, UserPathFromNewProjectToReopeningIt) {
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/orekit_yuma_week862.txt");
    const std::string path = (work / "Survey.OVB").string();
    {
        // The welcome dialog: a new project.
        auto& frame = StartWelcomed(IDC_WELCOME_NEW);
        ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the new project"));
        EXPECT_EQ(welcomed, 1);
        EXPECT_EQ(reopenOffered, "") << "nothing to re-open on a fresh home";
        EXPECT_EQ(frame.GetCaption(), "Orbelle - New Orbelle Project");

        // The almanac, chosen in the import dialog as a YUMA file.
        PushModalStep([&](TWindow& w) { dynamic_cast<TOpenSaveDialog&>(w).Choose(yuma.string(), 5); });
        PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).CloseWindow(IDOK); });  // an age warning, if any
        frame.GetClient().CmAlmanac();
        // If no age warning came, its step is still waiting. Left there, it would answer the next
        // dialog, the Point Editor, and close it before the site is typed in.
        ClearModalSteps();
        ASSERT_NE(Project().Parameters().GetAlmanac(), nullptr);
        int gps = 0;
        for (unsigned short n = 1; n <= 32; ++n) gps += Project().Parameters().GetAlmanac()->IsValid(n);
        EXPECT_GE(gps, 24);
        // Importing moves the program's transfer folder to where the almanac was found.
        // fs::equivalent compares the folders themselves, so two spellings of one path, for
        // example through a symbolic link, count as equal.
        EXPECT_TRUE(fs::equivalent(frame.GetTransferFolder(), yuma.parent_path())) << "downloads go there now";

        // A site, entered in the Point Editor.
        PushModalStep([](TWindow& w) {
            auto& editor = dynamic_cast<VSiteDlg&>(w);
            editor.PressButton(IDC_SITE_NEW);
            editor.NameBox()->SetWindowText("Quay");
            // The text is set from code, so the change message that typing would send to the
            // dialog is sent by hand. The editor then treats the name as entered by the user.
            NotifyParent(editor.NameBox()->GetHandle(), EN_CHANGE);
            sitesteps::TypeLatLon(editor, 51.6, 2.37);
            editor.PressButton(IDOK);
        });
        Command(CM_POINTS);
        VSite entered;
        ASSERT_TRUE(Project().Sites().SelectedSite(entered)) << "the new site is the selected one";
        EXPECT_STREQ(entered.GetName(), "Quay");

        // Span and mask in the parameters dialog: 10 degrees, 5 minutes, to noon.
        PushModalStep([](TWindow& w) {
            auto& dialog = dynamic_cast<VSkyvaneParametersDlg&>(w);
            dynamic_cast<TComboBox*>(dialog.ChildWithId(IDC_PARAM_MASK))->SetText("10");
            dynamic_cast<TComboBox*>(dialog.ChildWithId(IDC_PARAM_INTERVAL))->SetText("5");
            auto edit = [&](int id) { return dynamic_cast<TEdit*>(dialog.ChildWithId(id)); };
            // Both ends are put on the same date, so the two times alone make the span. From 00:00
            // to 12:00 is 12 hours, checked below as 12 * 3600 * 100 ticks, with a hundred ticks
            // to the second.
            edit(IDC_PARAM_START_DATE)->SetText(edit(IDC_PARAM_END_DATE)->GetText());
            edit(IDC_PARAM_START_TIME)->SetText("00:00");
            edit(IDC_PARAM_END_TIME)->SetText("12:00");
            std::string refusal;
            // Pushed from inside the running step, just before OK, so it is there for a message
            // box that refuses the entries. It writes to `refusal`, a local of the outer step. If
            // no box comes, the step must be cleared after the dialog has closed, because it would
            // otherwise run later with a reference to a variable that is gone.
            PushModalStep([&](TWindow& box) {
                refusal = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
                dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
            });
            dialog.PressButton(IDOK);
            // A refusal leaves the dialog open. Cancelling it ends the modal loop, so the test
            // fails with the refusal's text and does not hang.
            if (!refusal.empty()) {
                ADD_FAILURE() << "the dialog refused the entries: " << refusal;
                dialog.CloseWindow(IDCANCEL);
            }
        });
        frame.GetClient().CmParameters();
        ClearModalSteps();  // the refusal's step, unused
        const VSkyvaneParameters set = Project().Parameters().GetParameters();
        EXPECT_EQ(set.elevationMask, 10);
        EXPECT_EQ(set.interval, 5);
        EXPECT_EQ(set.end.Ticks() - set.begin.Ticks(), int64_t{12} * 3600 * 100);
        EXPECT_TRUE(Project().IsProjectDirty());

        // The five plots and the table, each with the project's data; one printed.
        views = OpenEveryView();
        // Has to stop the test when a view is missing: `dop` is set only when the DOP plot opened,
        // and it is used on the lines below.
        ASSERT_EQ(views.size(), 6u);
        const fs::path pdf = work / "dop.pdf";
        std::string error;
        ASSERT_TRUE(dop->PrintToPdf(pdf.string(), error)) << error;
        // A PDF file starts with these five characters. value_or("") turns a file that cannot be
        // read into a failed comparison instead of an exception.
        EXPECT_EQ(os::ReadWholeFile(pdf).value_or("").substr(0, 5), "%PDF-");

        // Saved under a name; then the program ends.
        PushModalStep([&](TWindow& w) { dynamic_cast<TOpenSaveDialog&>(w).Choose(path, 1); });
        Command(CM_PROJECTSAVE);
        EXPECT_FALSE(Project().IsProjectDirty());
        EXPECT_TRUE(fs::exists(path));
        EXPECT_TRUE(fs::exists(work / "Survey.DBF"));
        EXPECT_EQ(frame.GetCaption(), "Orbelle - Survey.OVB");
        // Asked after the save on purpose. With nothing left to save the frame agrees to close
        // without a question, and the comparison of the unscripted dialogs after app.reset()
        // confirms that none was shown.
        EXPECT_TRUE(frame.CanClose());
        app.reset();
        EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
    }
    // Read from the store while no program is running, so the value is what the first run left
    // behind for the next start and not something a live application holds in memory.
    auto last = os::UserRegistry().GetValue(kRecentKey, "LastDoc");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->data, path);

    // Started again without a project; the recent list offers the survey.
    auto& frame = StartWelcomed(IDC_WELCOME_NONE);
    // The choice can come after the first paint. reopenOffered is filled by that dialog's step, so
    // it may be read only after this wait.
    ASSERT_TRUE(uitest::WaitUntil([&] { return welcomed == 1; }, "the start-up choice"));
    EXPECT_NE(reopenOffered.find("Survey"), std::string::npos) << "the welcome offers the last project: " << reopenOffered;
    EXPECT_EQ(frame.GetProject(), nullptr);
    ASSERT_FALSE(app->GetFiles().empty());
    EXPECT_EQ(app->GetFiles().front(), path);
    TResult r = 0;
    // The recent projects are commands of the application, not of the frame, so this one goes
    // through the application's Dispatch. It returns true when the command was taken; the value in
    // `r` is not needed.
    ASSERT_TRUE(app->Dispatch(WM_COMMAND, CM_RECENTPROJECT_FIRST, 0, MakeParam1(CM_RECENTPROJECT_FIRST, 0), 0, r));
    ASSERT_NE(frame.GetProject(), nullptr);
    EXPECT_EQ(Project().GetDocPath(), path);
    const VSkyvaneParameters reopened = Project().Parameters().GetParameters();
    EXPECT_EQ(reopened.elevationMask, 10);
    EXPECT_EQ(reopened.interval, 5);
    EXPECT_EQ(reopened.end.Ticks() - reopened.begin.Ticks(), int64_t{12} * 3600 * 100);
    ASSERT_NE(Project().Parameters().GetAlmanac(), nullptr);
    VSite selected;
    ASSERT_TRUE(Project().Sites().SelectedSite(selected));
    EXPECT_STREQ(selected.GetName(), "Quay");
    EXPECT_TRUE(app->GetFiles().empty() || app->GetFiles().front() != path) << "an open project is not recent";
    // The views show what they showed before.
    EXPECT_EQ(OpenEveryView(), views);
}

TEST_F(Shell, OpensTheSampleProjectNamedOnTheCommandLine) {
    auto& frame = StartOnSample();
    EXPECT_EQ(welcomed, 0) << "a project named at start skips the start-up choice";
    EXPECT_EQ(startWarning, "") << "the almanac's age counts at the computation span";
    EXPECT_EQ(frame.GetCaption(), "Orbelle - sample.ovb");
    EXPECT_FALSE(Project().IsProjectDirty()) << "a project just opened has nothing to save";
    TMDIChild* shown = frame.GetMDIClient()->GetActiveMDIChild();
    EXPECT_TRUE(shown && dynamic_cast<NPlanView*>(shown->GetClientWindow())) << "it opens with its plan view";

    const VSkyvaneParameters p = Project().Parameters().GetParameters();
    EXPECT_EQ(p.end.Ticks() - p.begin.Ticks(), int64_t{24} * 3600 * 100);
    ASSERT_NE(Project().Parameters().GetAlmanac(), nullptr);
    EXPECT_TRUE(Project().Parameters().GetAlmanac()->IsValid(38)) << "GLONASS slots too";
    VSite selected;
    ASSERT_TRUE(Project().Sites().SelectedSite(selected));
    EXPECT_STREQ(selected.GetName(), "Zurich Quay");
    // Names first: reading a site moves the table the iterator walks.
    std::vector<std::string> names;
    // The iterator belongs to the caller, hence the unique_ptr. The limit of 100 names ends the
    // loop even if the iterator never reports its end, and the count of 5 below then fails.
    std::unique_ptr<VLocationIterator> it(Project().Sites().GetIterator());
    while (it->IsValid() && names.size() < 100) names.push_back(it->Next().GetName());
    EXPECT_EQ(names.size(), 5u);
    int obstructed = 0;
    for (const auto& name : names) {
        VSite s;
        ASSERT_TRUE(Project().Sites().GetLocation(s, name.c_str()));
        // Adds one for a site with at least one obstruction, however many it has, so the total
        // counts sites and not obstructions.
        obstructed += s.GetObstructionDataManager().GetCount() > 0;
    }
    EXPECT_EQ(obstructed, 1);

    // The picture goes to the build folder and not to the temporary one, so it is still there
    // after the run. The test environment has to set ORBELLE_BUILD_DIR.
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const fs::path shot = fs::path(build) / "screenshots" / "trelvun32-sample.png";
    fs::create_directories(shot.parent_path());
    ASSERT_TRUE(uitest::Screenshot(frame, shot.string()));
    // A picture file of a few bytes would also exist; the lower limit on its size catches one
    // without content.
    EXPECT_GT(fs::file_size(shot), 1000u);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The program's arguments reach the application in a holder it owns; a
// holder handed over later replaces (and frees) the earlier one, and its
// argument 1 is the project the frame opens.
TEST_F(Shell, CommandLineHolderNamesTheStartProject) {
    for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
        fs::copy_file(testsupport::testdataRoot() / "sample" / name, work / name);
    // Answer 4 opens no project. If argument 1 were ignored, the wait for the project would fail
    // and `welcomed` would show that the user had been asked.
    VSkyvaneDecoratedFrame::SetWelcome([this](TWindow&, const std::string&) {
        ++welcomed;
        return 4;
    });
    app = std::make_unique<VSkyvaneApplication>();
    EXPECT_EQ(app->GetCmdLineServer(), nullptr);
    // NCmdLineServer takes an array of plain char pointers, so each argument is a named, writable
    // string that lives until the end of the test. gone.ovb is never created: only the later
    // holder can lead to a project that opens.
    std::string program = "trelvun32", gone = (work / "gone.ovb").string(), sample = (work / "sample.ovb").string(),
                extra = "--later";
    char* earlier[] = {program.data(), gone.data()};
    // The application owns the holder from here on, so the test does not delete it. The second
    // call below puts another one in its place before InitInstance reads the arguments.
    app->SetCmdLineServer(new NCmdLineServer(2, earlier));
    char* later[] = {program.data(), sample.data(), extra.data()};
    app->SetCmdLineServer(new NCmdLineServer(3, later));
    ASSERT_NE(app->GetCmdLineServer(), nullptr);
    // The program's own name counts as argument 0, so the three entries of `later` give 3, and the
    // project's path is argument 1.
    EXPECT_EQ(app->GetCmdLineServer()->Count(), 3);
    app->InitInstance();
    auto& frame = *app->GetFrame();
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the project of argument 1"));
    EXPECT_EQ(frame.GetCaption(), "Orbelle - sample.ovb");
    EXPECT_EQ(welcomed, 0);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The whole-process start-up benchmark's hook: with the variable naming a
// pipe, the start project's polar plot opens and paints its data, "painted"
// comes down the pipe, and the program closes without a question. Values
// that name no descriptor leave the program as it is.
TEST_F(Shell, FirstPaintProbeReportsThePolarPlotsPaintAndCloses) {
    // "3x" is the delicate value: a parser that stops at the first character that is no digit
    // would take it for descriptor 3 and write to whatever is open there. The variable has to be
    // set before each start because the program looks at it while starting.
    for (const char* value : {"", "x", "-1", "3x"}) {
        setenv("ORBELLE_FIRST_PAINT_FD", value, 1);
        auto& frame = Start(1);
        EXPECT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the new project")) << value;
        // Lets all waiting events run, so a probe that wrongly took the value would have its
        // chance to close the frame before the check that the window is still there.
        uitest::Drain();
        EXPECT_TRUE(frame.IsWindow()) << value;
        app.reset();
    }

    int pipeFds[2];
    // The test reads from pipeFds[0]. The program gets the number of the writing end, pipeFds[1],
    // as text and closes it itself when done; the test never closes that end. O_CLOEXEC keeps both
    // ends out of programs that are started meanwhile, since a copy held elsewhere would hold back
    // the end of file expected below.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
        fs::copy_file(testsupport::testdataRoot() / "sample" / name, work / name);
    setenv("ORBELLE_FIRST_PAINT_FD", std::to_string(pipeFds[1]).c_str(), 1);
    app = std::make_unique<VSkyvaneApplication>((work / "sample.ovb").string());
    // Started by hand, without the wait for a painted frame in Start, because the probe closes the
    // frame on its own. The variable is removed again right after InitInstance, so the starts of
    // later tests run without a probe.
    app->InitInstance();
    unsetenv("ORBELLE_FIRST_PAINT_FD");
    VSkyvaneDecoratedFrame& frame = *app->GetFrame();
    pollfd readable{pipeFds[0], POLLIN, 0};
    // The poll has a time-out of 0 and is repeated by WaitUntil, which keeps the program's events
    // running in between. A blocking read at this point would stop the very thread that has to
    // paint the plot and write the report.
    EXPECT_TRUE(uitest::WaitUntil([&] { return ::poll(&readable, 1, 0) == 1; }, "the probe's report"));
    EXPECT_TRUE(uitest::WaitUntil([&] { return !frame.IsWindow(); }, "the program to close"));
    char got[32] = {};
    // Eight bytes are the seven letters of "painted" and the line end. The buffer is zeroed and
    // larger than that, so the text is terminated and can be compared as a string.
    EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 8);
    EXPECT_STREQ(got, "painted\n");
    // A read returns 0 only once no writing end of the pipe is open any more. With the descriptor
    // still held by the program, the call would wait here and not return.
    EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 0) << "the probe lets the descriptor go";
    ::close(pipeFds[0]);
    EXPECT_EQ(frame.GetProject(), nullptr);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The almanac's age that warns is its age at the computation span's begin,
// not today: the same almanac warns or not as only the span moves.
TEST_F(Shell, AlmanacAgeWarningCountsFromTheSpansBegin) {
    auto& frame = StartOnSample();
    ASSERT_NE(Project().Parameters().GetAlmanac(), nullptr);
    // Copied, because the loop sets properties of the same parameters document, and the test
    // should not depend on a pointer into it across those changes.
    const VAlmanac almanac = *Project().Parameters().GetAlmanac();
    const VSkyvaneParameters opened = Project().Parameters().GetParameters();
    const int openedAge = iAlmanacAgeDays(almanac, opened.begin);
    // The cases sit on both sides of the limit: 30 days do not warn and 31 do. The negative age
    // stands for a span that begins before the almanac's reference.
    const struct {
        int ageAtBegin;
        bool warns;
    } cases[] = {{-5, false}, {10, false}, {30, false}, {31, true}, {60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageAtBegin);
        VSkyvaneParameters p = opened;
        // The first guess moves the span by the difference in whole days; the two loops below
        // correct it. Say the opened span begins 2.5 days after the reference, age 2, and the case
        // wants -5: the guess of -7 days lands at -4.5, age -4, and the second loop takes off one
        // more day to reach -5.5, age -5. At 8,640,000 ticks a day, 32 bits hold a shift of up to
        // 248 days.
        int32_t shift = (c.ageAtBegin - openedAge) * kTicksPerDay;
        // Ages are whole days rounded towards zero: one day off near the reference.
        while (iAlmanacAgeDays(almanac, opened.begin + shift) < c.ageAtBegin) shift += kTicksPerDay;
        while (iAlmanacAgeDays(almanac, opened.begin + shift) > c.ageAtBegin) shift -= kTicksPerDay;
        // Both ends move by the same amount, so the length of the span stays as it was and only
        // its position can change the answer.
        p.begin += shift;
        p.end += shift;
        ASSERT_TRUE(Project().Parameters().SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &p));
        ASSERT_EQ(iAlmanacAgeDays(almanac, Project().Parameters().GetParameters().begin), c.ageAtBegin);
        std::string warning;
        // Pushed for every case, also for those that should not warn. There the step stays unused
        // and `warning` stays empty, and the ClearModalSteps call below removes it before the next
        // round, because it refers to this round's variable.
        PushModalStep([&](TWindow& w) {
            warning = w.GetDlgItemText(IDC_QUESTION_TEXT);
            dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
        });
        frame.CheckAlmanacAge(almanac, 290);
        ClearModalSteps();
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The almanac chooser's YUMA filter shows YUMA files as they are named.
TEST_F(Shell, AlmanacChooserShowsYumaFilesOfEveryName) {
    auto& frame = StartOnSample();
    TOpenSaveDialog::TData offered;
    PushModalStep([&](TWindow& w) {
        auto& chooser = dynamic_cast<TOpenSaveDialog&>(w);
        // The dialog's data is copied out while it is open, since the dialog is gone by the time
        // the filters are checked.
        offered = chooser.GetData();
        chooser.Cancel();
    });
    frame.GetClient().CmAlmanac();
    // No step left over proves that the chooser really came up. Without this check an empty
    // `offered` could be mistaken for a wrong filter.
    EXPECT_EQ(PendingModalSteps(), 0);
    constexpr int kYuma = 5;
    // The names cover several ways in which YUMA files are named, among them one whose last
    // extension is .txt and one in capitals, so the match must not depend on case.
    for (const char* name : {"maast_almyuma46.dat", "current.alm", "almanac.yuma.week0098.503808.txt", "W862.ALM"})
        EXPECT_TRUE(FilterShowsFile(offered.Filter, kYuma, name)) << name << " in " << offered.Filter;
    EXPECT_FALSE(FilterShowsFile(offered.Filter, kYuma, "sample.ovb"));
}

// An almanac with a damaged record is imported without it, and the user is
// told which record was left out.
TEST_F(Shell, AlmanacImportNamesTheRecordsItLeftOut) {
    auto& frame = StartOnSample();
    ORBELLE_REAL_DATA(yuma, "almanac/yuma/gpstk_gps_almanac_week819.txt");
    std::string text = os::ReadWholeFile(yuma).value_or("");
    const size_t second = text.find("PRN-02");
    ASSERT_NE(second, std::string::npos);
    // The search starts at the second record, so the first record's value stays as it is. 13 is
    // the length of "Eccentricity:" with its colon, which puts the position right behind the
    // label.
    const size_t eccentricity = text.find("Eccentricity:", second) + 13;
    // Replaces the value up to, but not including, the end of its line with something that is no
    // number. The number of lines stays the same, so the position computed next holds for the file
    // as it is written.
    text.replace(eccentricity, text.find('\n', eccentricity) - eccentricity, "   x.y");
    // Which line of the text, counted from one, holds the heading of the second record. The range
    // runs up to and including the last line end before it: with 15 line ends in front the result
    // is 16. For a heading on the very first line rfind finds nothing, the range is empty and the
    // result is 1.
    const auto header = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.rfind('\n', second)) + 1, '\n');
    const std::string bad = (work / "damaged.alm").string();
    os::SaveFileAtomically(bad, text);
    std::vector<std::string> told;
    // The import may show more than one box, so several steps wait. Each reads the text of a plain
    // message and that of a question, joined, so one step serves either kind of box; steps that
    // were not needed are cleared afterwards.
    for (int i = 0; i < 4; ++i)
        PushModalStep([&](TWindow& w) {
            told.push_back(w.GetDlgItemText(IDC_MESSAGEBOX_TEXT) + w.GetDlgItemText(IDC_QUESTION_TEXT));
            dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
        });
    ASSERT_TRUE(frame.GetClient().ImportAlmanac(bad, 5));
    ClearModalSteps();
    ASSERT_NE(Project().Parameters().GetAlmanac(), nullptr);
    EXPECT_FALSE(Project().Parameters().GetAlmanac()->IsValid(2)) << "the damaged record is left out";
    EXPECT_TRUE(Project().Parameters().GetAlmanac()->IsValid(1));
    const std::string named = "line " + std::to_string(header);
    // Exactly one of the boxes must tell of the skipped record, and the same box must say where it
    // is. Line ends are made spaces first, because the box may break the sentence in the middle of
    // the words searched for.
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [&](const std::string& t) {
                                std::string flat = t;
                                std::replace(flat.begin(), flat.end(), '\n', ' ');
                                return flat.find("1 damaged record was skipped") != std::string::npos &&
                                       flat.find(named) != std::string::npos;
                            }),
              1)
        << "told: " << ::testing::PrintToString(told);
}

// An almanac file that cannot be read is named in what the user is told, and
// the project keeps its almanac.
TEST_F(Shell, UnreadableAlmanacIsReportedWithItsPath) {
    auto& frame = StartOnSample();
    const std::string empty = (work / "empty.alm").string();
    os::SaveFileAtomically(empty, "no orbits here\n");
    const std::string missing = (work / "missing.alm").string();
    // An almanac log whose checksum does not match its fields.
    const std::string corrupt = (work / "corrupt.alm").string();
    os::SaveFileAtomically(corrupt,
                           "$ALMA,1,1.5000000000e-03,319488.0000,503,-7.9900000000e-09,-2.8100000000e+00,"
                           "4.7000000000e-01,2.7200000000e+00,-1.0000000000e-05,1.0000000000e-12,1.4585000000e-04,"
                           "26559696.032100,9.5089250593e-01,1,0,0*4C\r\n");
    // Each opening ends with what follows the path, a blank or a full stop and a blank, so the
    // comparison also fixes that the complete path is shown and where it stops.
    const struct {
        std::string path;
        std::string opening;
    } cases[] = {
        {empty, "No almanac found in file " + empty + " "},
        {missing, "Unable to read almanac file " + missing + ". "},
        {corrupt, "Invalid or corrupted almanac file " + corrupt + " "},
    };
    // Compared as a pointer after each failed import: the project has to keep the very same
    // almanac object and not an equal copy of it.
    const VAlmanac* before = Project().Parameters().GetAlmanac();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string shown;
        PushModalStep([&](TWindow& w) {
            shown = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
            dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
        });
        // A failed import returns false and must also have shown its box. The check for waiting
        // steps on the next line proves that, since the step is used up only by a dialog.
        EXPECT_FALSE(frame.GetClient().ImportAlmanac(c.path, 0));
        EXPECT_EQ(PendingModalSteps(), 0);
        std::replace(shown.begin(), shown.end(), '\n', ' ');  // the box wraps long lines
        // rfind with start position 0 can match at the beginning only, so this is a test for
        // "starts with". The same form is used throughout these tests.
        EXPECT_EQ(shown.rfind(c.opening, 0), 0u) << shown;
        EXPECT_EQ(Project().Parameters().GetAlmanac(), before);
        ClearModalSteps();
    }
}

// A project view whose window counts its idle calls and always wants more.
class TIdleCountingShellView : public TWindow, public TView {
public:
    TIdleCountingShellView(TDocument& doc, TWindow* parent) : TWindow(parent), TView(doc) {}
    const char* GetViewName() override { return "Idle counting view"; }
    TWindow* GetWindow() override { return this; }
    // The base class does its own idle work, but its answer is dropped: this view says true every
    // time, so the frame's own answer in the test below can come from it. The count is noted on
    // each call, which shows how often and with which value the frame called.
    bool IdleAction(long idleCount) override {
        TWindow::IdleAction(idleCount);
        counts.push_back(idleCount);
        return true;
    }
    std::vector<long> counts;
};

// The view whose window takes the commands has an idle call of its own, with
// the frame's count, besides the one every window has; another view has not.
TEST_F(Shell, ViewTakingTheCommandsHasItsOwnIdleCall) {
    auto& frame = StartOnSample();
    TMDIClient& client = *frame.GetMDIClient();
    // Created with new and not deleted here: the children belong to the client window, and each
    // client window to its child. The child has to be created before it is given its window.
    auto* counted = new TMDIChild(client, "Counted");
    counted->Create();
    auto* view = new TIdleCountingShellView(Project(), counted);
    counted->SetClientWindow(view);
    auto* other = new TMDIChild(client, "Other");
    other->Create();
    other->SetClientWindow(new TWindow(other));
    client.Activate(*counted);
    ASSERT_EQ(frame.GetCommandTarget(), view);
    // Called directly and not through the event loop, so the number of entries is exact. The view
    // gets two calls with the count 7, one as a window like any other and one because it takes the
    // commands.
    EXPECT_TRUE(frame.IdleAction(7));
    EXPECT_EQ(view->counts, (std::vector<long>{7, 7}));
    client.Activate(*other);
    ASSERT_NE(frame.GetCommandTarget(), view);
    // Starts the second half with an empty list. With the other child active just the call every
    // window gets is left, so the list must hold a single 8.
    view->counts.clear();
    frame.IdleAction(8);
    EXPECT_EQ(view->counts, (std::vector<long>{8}));
}

TEST_F(Shell, FailedOpenIsReportedAndNotCountedAsOpened) {
    const std::string bad = (work / "Broken.OVB").string();
    // A hundred times the letter x has nothing of a project file, not even its beginning, and
    // leads to the "Invalid" message. The truncated file in the next test starts correctly and
    // gets the "Corrupted" one.
    os::SaveFileAtomically(bad, std::string(100, 'x'));
    // Read before the start, because the first failed attempt already happens there, through the
    // command line. Either attempt could wrongly change the entry.
    const auto lastBefore = os::UserRegistry().GetValue(kRecentKey, "LastDoc");
    std::string shown;
    auto& frame = Start(0, bad);
    // The command-line project failed; nothing was opened, the user was told.
    PushModalStep([&](TWindow& w) {
        shown = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    EXPECT_FALSE(frame.OpenProjectFile(bad));
    EXPECT_EQ(shown, "Invalid project file.  Unable to load project file.");
    EXPECT_EQ(frame.GetProject(), nullptr);
    for (const auto& f : app->GetFiles()) EXPECT_NE(f, bad);
    const auto lastAfter = os::UserRegistry().GetValue(kRecentKey, "LastDoc");
    // The home is shared by the tests, so the entry may or may not exist yet when this one runs.
    // Both situations are allowed as long as nothing has changed: still missing, or still with the
    // same path.
    EXPECT_EQ(lastAfter.has_value(), lastBefore.has_value());
    if (lastAfter && lastBefore) {
        EXPECT_EQ(lastAfter->data, lastBefore->data);
    }
}

// A project file cut short is refused with a message naming it and what to
// do, and the project open before stays open.
TEST_F(Shell, TruncatedProjectIsReportedAndTheOpenProjectStays) {
    auto& frame = StartOnSample();
    const std::string sample = (work / "sample.ovb").string();
    const std::string cut = (work / "Cut.OVB").string();
    // The first 4000 bytes are those of a real project, so the file is recognised as one and fails
    // only where its contents end.
    os::SaveFileAtomically(cut, os::ReadWholeFile(sample)->substr(0, 4000));
    std::string shown;
    PushModalStep([&](TWindow& w) {
        shown = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    EXPECT_FALSE(frame.OpenProjectFile(cut));
    EXPECT_NE(shown.find("Corrupted project file.  Unable to load project file."), std::string::npos) << shown;
    EXPECT_NE(shown.find(cut), std::string::npos) << shown;
    EXPECT_NE(shown.find("Open a copy of this project saved earlier"), std::string::npos) << shown;
    ASSERT_NE(frame.GetProject(), nullptr) << "the sample project stays open";
    EXPECT_EQ(frame.GetProject()->GetDocPath(), sample);
    EXPECT_EQ(frame.GetCaption(), "Orbelle - sample.ovb");
}

// Save As into a folder the user may not write to says so, writes nothing
// and leaves the project under its old name.
TEST_F(Shell, SaveAsIntoAReadOnlyFolderSaysSoAndKeepsTheOldName) {
    auto& frame = StartOnSample();
    const fs::path locked = work / "locked";
    fs::create_directory(locked);
    // The owner may still list and enter the folder but not create a file in it. The listing is
    // needed afterwards to show that the attempt left nothing behind.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    std::string shown;
    PushModalStep([&](TWindow& w) {
        shown = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    {
        // The guard is in force for the save alone. Its block ends before the folder's permissions
        // are set back, so that step runs as the rest of the test does.
        testsupport::WithoutFileOverride asUser;
        EXPECT_FALSE(frame.SaveProjectAs((locked / "Copy.OVB").string()));
    }
    fs::permissions(locked, fs::perms::owner_all);
    // The message box breaks its text into lines.
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_NE(shown.find("cannot be saved in the folder " + locked.string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("Choose a folder you may write to."), std::string::npos) << shown;
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_EQ(frame.GetProject()->GetDocPath(), (work / "sample.ovb").string());
}

TEST_F(Shell, OpensEachViewOfTheSampleProjectWithItsDataAndPrintsOne) {
    auto& frame = StartOnSample();
    TMDIClient& client = *frame.GetMDIClient();
    // Hides the fixture's member of the same name, which stays null here because this test opens
    // the views itself and does not use OpenEveryView.
    VEpochGraphDecoration* dop = nullptr;
    for (unsigned command : {CM_NUMSVPLOT, CM_VISIBLESVPLOT, CM_POLARPLOT, CM_RECTPLOT, CM_DOPPLOT, CM_AZELTABLE}) {
        SCOPED_TRACE(command);
        // The plan view is already open, so the number of children is compared with the one before
        // the command and not with a fixed value. One more child means that no open view was
        // reused.
        const size_t before = client.GetMDIChildren().size();
        Command(command);
        ASSERT_EQ(client.GetMDIChildren().size(), before + 1) << "the view opens in a child of its own";
        TWindow* shown = client.GetActiveMDIChild()->GetClientWindow();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(uitest::WaitUntilPainted(*shown));
        if (command == CM_AZELTABLE) {
            auto* table = dynamic_cast<VEpochAzElView*>(shown);
            ASSERT_NE(table, nullptr);
            // The header names the project and its texts; epoch rows follow the headings.
            bool project = false, epochRow = false;
            for (int i = 0; i < table->GetCount(); ++i) {
                const std::string line = table->GetString(i);
                // A text that is missing from the string table shows up as a placeholder starting
                // with these characters, so no line may contain them.
                EXPECT_EQ(line.find("(#R"), std::string::npos) << "a text missing from the string table: " << line;
                project = project || (line.rfind("Project:", 0) == 0 && line.find("sample") != std::string::npos);
                // The search for the second colon starts at position 12, past the one of "Rise:"
                // itself at position 4. Only a row with a time such as 05:20 behind the label
                // counts, not the bare label.
                epochRow = epochRow || (line.rfind("Rise:", 0) == 0 && line.find(':', 12) != std::string::npos);
            }
            EXPECT_TRUE(project) << "the project's name";
            EXPECT_TRUE(epochRow) << "rise times of the project's satellites";
            continue;
        }
        auto* plot = dynamic_cast<VEpochGraphDecoration*>(shown);
        ASSERT_NE(plot, nullptr);
        ASSERT_TRUE(uitest::WaitUntil([&] { return plot->GetDataPaints() > 0; }, "the plot's data"));
        size_t segments = 0;
        for (const VDrawnSeries& s : plot->GetLastDrawn().series) segments += s.starts.size();
        EXPECT_GT(segments, 10u) << "the project's epochs are drawn";
        EXPECT_EQ(plot->GetSiteCaption()->GetText(), "Zurich Quay");
        if (command == CM_DOPPLOT) dop = plot;
    }
    ASSERT_NE(dop, nullptr);
    EXPECT_GT(Project().Epochs().GetEpochCount(), 0);

    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const fs::path pdf = fs::path(build) / "printouts" / "trelvun32-dop.pdf";
    fs::create_directories(pdf.parent_path());
    std::string error;
    ASSERT_TRUE(dop->PrintToPdf(pdf.string(), error)) << error;
    EXPECT_EQ(os::ReadWholeFile(pdf).value_or("").substr(0, 5), "%PDF-");
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The line of the table that starts with `label`, or empty.
std::string TableLine(const VEpochAzElView& table, const std::string& label) {
    for (int i = 0; i < table.GetCount(); ++i)
        if (table.GetString(i).rfind(label, 0) == 0) return table.GetString(i);
    return {};
}

TEST_F(Shell, ViewsFollowTheProjectTheOptionsAndCloseWithIt) {
    auto& frame = StartOnSample();
    TMDIClient& client = *frame.GetMDIClient();
    Command(CM_POLARPLOT);
    TMDIChild* polarChild = client.GetActiveMDIChild();
    ASSERT_NE(polarChild, nullptr);
    auto* polar = dynamic_cast<VEpochGraphDecoration*>(polarChild->GetClientWindow());
    ASSERT_NE(polar, nullptr);
    Command(CM_AZELTABLE);
    auto* table = dynamic_cast<VEpochAzElView*>(client.GetActiveMDIChild()->GetClientWindow());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(uitest::WaitUntilPainted(*table));

    // A second open of a view brings the open one forward (beside the plan view).
    Command(CM_POLARPLOT);
    EXPECT_EQ(client.GetMDIChildren().size(), 3u);
    EXPECT_EQ(client.GetActiveMDIChild(), polarChild);

    // The project's change reaches the open views.
    VSkyvaneParameters p = Project().Parameters().GetParameters();
    // Changed in a copy; the project learns of it through SetProperty alone. The captions and the
    // table are read right after that call without a wait, so the views have to be told before it
    // returns.
    p.elevationMask = 25;
    auto& parameters = Project().Parameters();
    ASSERT_TRUE(parameters.SetProperty(parameters.FindProperty("ComputationParameters"), &p));
    EXPECT_NE(polar->GetMaskCaption()->GetText().find("25"), std::string::npos)
        << polar->GetMaskCaption()->GetText();
    EXPECT_NE(TableLine(*table, "Mask Angle:").find("25"), std::string::npos) << TableLine(*table, "Mask Angle:");

    // A settings section written by the options dialog reaches them too.
    {
        // The settings are written and the writer is gone before the message is sent, as when the
        // options dialog has stored a section. The check after the block shows that the file alone
        // changes nothing: the table still lacks "(GPS)" until the message arrives.
        VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
        std::string ini;
        std::unique_ptr<VConfigManagerAbstract> time(
            VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TIME", helper->GetIniFileName(ini).c_str()));
        time->WriteString("TIMEFORMAT", "GPSTIME");
        time->WriteString("TIMEZONE", "UTC,0");
    }
    EXPECT_EQ(TableLine(*table, "Date:").find("(GPS)"), std::string::npos);
    // The message carries a pointer to this local. That works because HandleMessage finishes its
    // work before it returns, so the receiver must not keep the address.
    TOptionsChangedInfo info{"TIME", 0};
    frame.HandleMessage(WM_OPTIONSCHANGED, 0, reinterpret_cast<TParam2>(&info));
    client.HandleMessage(WM_OPTIONSCHANGED, 0, reinterpret_cast<TParam2>(&info));
    EXPECT_EQ(VDateTimeServer::Instance().GetTimeFormat(), VDateTimeServer::kFormatGPS);
    EXPECT_NE(TableLine(*table, "Date:").find("(GPS)"), std::string::npos) << TableLine(*table, "Date:");
    // The server is one object for the whole process and would keep GPS time for the tests that
    // follow, so the format is set back here.
    VDateTimeServer::Instance().SetTimeFormat(VDateTimeServer::kFormatUTC);

    // Closing the project closes its views (the changed mask is not kept).
    PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).CloseWindow(IDNO); });
    Command(CM_PROJECTCLOSE);
    EXPECT_EQ(frame.GetProject(), nullptr);
    EXPECT_TRUE(client.GetMDIChildren().empty());
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// Pixels of the colour in the view's last picture.
int PixelsOf(const NPlanView& plan, NColor colour) {
    const NRaster& image = *plan.GetImage();
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) n += image.GetPixel(x, y) == colour;
    return n;
}

TEST_F(Shell, PlanViewShowsTheProjectsPointsAndFollowsTheProject) {
    auto& frame = StartOnSample();
    TMDIClient& client = *frame.GetMDIClient();
    // The project opens with its plan view.
    ASSERT_EQ(client.GetMDIChildren().size(), 1u);
    const size_t before = 0;
    TMDIChild* child = client.GetActiveMDIChild();
    auto* plan = dynamic_cast<NPlanView*>(child->GetClientWindow());
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(uitest::WaitUntilPainted(*plan));
    ASSERT_NE(plan->GetWorldMap(), nullptr) << plan->GetError();
    // Gives -1 for a model the view does not have, so a missing layer is not taken for an empty
    // one, which gives 0.
    auto count = [&](NPlanView::EModel m) {
        const N3DOSPtSeriesModel* model = plan->GetModel(m);
        return model ? model->GetPointCount() : -1;
    };
    EXPECT_EQ(count(NPlanView::kSelectedSites), 1) << "Zurich Quay";
    EXPECT_EQ(count(NPlanView::kUnselectedSites), 4);
    // The control points shown before any is added, selected or not. The number in the table must
    // be higher later on, and the view must then show that same number.
    const int controls = count(NPlanView::kUnselectedGlobal) + count(NPlanView::kSelectedGlobal);

    // The selected point is drawn where the project has it.
    VSite zurich;
    ASSERT_TRUE(Project().Sites().GetLocation(zurich, "Zurich Quay"));
    plan->FitData();
    const NPoint size = plan->GetClientSize();
    double lat = 0, lon = 0;
    ASSERT_TRUE(plan->EarthAt(size.x / 2, size.y / 2, lat, lon));
    // The project keeps angles in radians, x the longitude and y the latitude, while EarthAt gives
    // degrees. The allowed difference of 0.001 degrees is about 111 metres in latitude.
    EXPECT_NEAR(lat, zurich.GetCoordinate().y * 180 / M_PI, 0.001);
    EXPECT_NEAR(lon, zurich.GetCoordinate().x * 180 / M_PI, 0.001);
    const NColor red{255, 0, 0};
    const NRaster& image = *plan->GetImage();
    int atCentre = 0;
    // Looks at the 13 by 13 pixels around the middle of the window, where FitData has put the
    // selected point, and asks for more than four in pure red. That is enough to show the symbol
    // without fixing its shape or size.
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) atCentre += image.GetPixel(size.x / 2 + dx, size.y / 2 + dy) == red;
    EXPECT_GT(atCentre, 4) << "the selected point's symbol at the centre";
    plan->FitWorld();
    const fs::path shot = fs::path(std::getenv("ORBELLE_BUILD_DIR")) / "screenshots" / "trelvun32-plan-view.png";
    fs::create_directories(shot.parent_path());
    EXPECT_TRUE(uitest::Screenshot(frame, shot.string()));

    // A second Plan View brings the open one forward.
    Command(CM_PLANVIEW);
    EXPECT_EQ(client.GetMDIChildren().size(), before + 1);
    EXPECT_EQ(client.GetActiveMDIChild(), child);

    // Its menu joins the program's View menu, whose commands reach it.
    wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    const int viewMenu = bar->FindMenu("View");
    // FindMenu gives a negative number when there is no such menu, so the result may be turned
    // into an unsigned index only after this check.
    ASSERT_NE(viewMenu, wxNOT_FOUND);
    EXPECT_NE(bar->GetMenu(static_cast<size_t>(viewMenu))->FindItem(NPlanView::kCmSelect), nullptr);
    Command(NPlanView::kCmSelect);
    EXPECT_EQ(plan->GetMode(), NPlanView::kSelect);
    // Asks for the command's state through the same call a menu uses before it shows an item: the
    // handler fills in whether the item is enabled and ticked.
    TCommandEnabler selectItem(NPlanView::kCmSelect);
    frame.EvCommandEnable(selectItem);
    EXPECT_TRUE(selectItem.IsEnabled());
    EXPECT_EQ(selectItem.GetCheck(), TCommandEnabler::Checked) << "the menu shows the mode";

    // Points added and selected, as the Points dialog leaves them, are shown.
    VSite added;
    added.SetName("Plan Added");
    added.SetCoordinate(VCoordinate(8.5 * M_PI / 180, 47.5 * M_PI / 180, 400));
    ASSERT_TRUE(Project().Sites().Add(added));
    VSite second;
    std::unique_ptr<VLocationIterator> it(Project().Sites().GetIterator());
    std::string other;
    while (it->IsValid() && other.empty())
        if (std::string name = it->Next().GetName(); name != "Zurich Quay" && name != "Plan Added") other = name;
    // The iterator has to go before the site is read, because reading a site moves the table the
    // iterator walks. Just the name is carried over.
    it.reset();
    ASSERT_TRUE(Project().Sites().GetLocation(second, other.c_str()));
    second.SetSelected(true);
    Project().Sites().Update(second);
    VSite selected;
    Project().Sites().SelectedSite(selected);
    // Setting the property tells the open views that the selection has changed; the two counts are
    // read after it. The sample has five sites and one was added, which makes six: Zurich Quay and
    // the second one are selected, the other four are not.
    Project().Sites().SetProperty(Project().Sites().FindProperty("SelectedSite"), &selected);
    EXPECT_EQ(count(NPlanView::kSelectedSites), 2);
    EXPECT_EQ(count(NPlanView::kUnselectedSites), 4);

    // A control point added in the Control Point Editor is shown after its OK.
    PushModalStep([&](TWindow& w) {
        VSite control;
        control.SetName("Plan Control");
        control.SetCoordinate(VCoordinate(9 * M_PI / 180, 46 * M_PI / 180, 0));
        // The point is put into the project's table directly instead of being typed. What is
        // tested is that the plan view picks up the table's new contents once the editor is closed
        // with OK.
        EXPECT_TRUE(Project().ControlPoints().Add(control));
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    Command(CM_CONTROLPOINTS);
    int inTable = 0;
    for (std::unique_ptr<VLocationIterator> all(Project().ControlPoints().GetIterator()); all->IsValid(); all->Next())
        ++inTable;
    EXPECT_GT(inTable, controls);
    EXPECT_EQ(count(NPlanView::kUnselectedGlobal) + count(NPlanView::kSelectedGlobal), inTable);

    // The symbol size set in the options is applied when the dialog closes.
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string ini;
    helper->GetIniFileName(ini);
    const int smallSymbols = PixelsOf(*plan, red);
    // The settings object lives only for this statement, so the new size is written and the object
    // gone before the options dialog opens. The dialog is then cancelled, and the plan view must
    // apply the stored size all the same. The red pixels counted just before are the measure for
    // it.
    std::unique_ptr<VConfigManagerAbstract>(VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "PlanView",
                                                                          ini.c_str()))
        ->WriteInt("SYMSIZE", 30);
    PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL); });
    Command(CM_OPTIONS);
    EXPECT_GT(PixelsOf(*plan, red), smallSymbols);

    // The view closes with the project and keeps its camera for the next.
    PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).CloseWindow(IDNO); });
    Command(CM_PROJECTCLOSE);
    EXPECT_EQ(frame.GetProject(), nullptr);
    EXPECT_TRUE(client.GetMDIChildren().empty());
    // Reads the file anew on each call, because the view may write its camera some time after the
    // project is closed and the wait below has to see the file change.
    auto settings = [&] {
        std::stringstream text;
        text << std::ifstream(ini).rdbuf();
        return text.str();
    };
    EXPECT_TRUE(uitest::WaitUntil([&] { return settings().find("CAMERAZOOM=") != std::string::npos; }, "the camera kept"))
        << settings();
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, ToolBarIsBuiltFromTheMainEntryAndRebuiltWhenItChanges) {
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string ini;
    helper->GetIniFileName(ini);
    std::unique_ptr<VConfigManagerAbstract> bar(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TOOLBAR", ini.c_str()));
    // Written before the start, since the bar is built while the program comes up. Entry 1 adds no
    // button with an id, so the three entries give two ids.
    bar->WriteString("MAIN", "161,1,162");
    auto& frame = Start(4);
    EXPECT_EQ(Buttons(), (std::vector<int>{161, 162}));
    bar->WriteString("MAIN", "160");
    TOptionsChangedInfo info{"TOOLBAR", 0};
    // Sent straight to the client window and handled before the call returns, so the rebuilt bar
    // can be read on the next line. `info` needs to live only as long as the call.
    frame.GetClientWindow()->HandleMessage(WM_OPTIONSCHANGED, 0, reinterpret_cast<TParam2>(&info));
    EXPECT_EQ(Buttons(), (std::vector<int>{160}));
    // The settings file is shared by all tests of the run, so this test's choice of buttons must
    // not stay in it.
    bar->WriteString("MAIN", "");
}

TEST_F(Shell, ToolBarFollowsWhatTheOptionsDialogCustomised) {
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string ini;
    helper->GetIniFileName(ini);
    std::unique_ptr<VConfigManagerAbstract> bar(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "TOOLBAR", ini.c_str()));
    bar->WriteString("MAIN", "160,161,1,162,163");
    Start(4);
    ASSERT_EQ(Buttons(), (std::vector<int>{160, 161, 162, 163}));
    PushModalStep([&](TWindow& w) {
        auto& options = dynamic_cast<VOptionsSkyvaneDlg&>(w);
        // The page is chosen as a user would do it, which needs a window that is really on the
        // screen. A modal step can run before that is so.
        EXPECT_TRUE(uitest::WaitUntil([&] { return options.GetHandle()->IsShownOnScreen(); }, "the options shown"));
        // A failed step still closes the dialog, so the test ends.
        const bool page = options.GetTabControl()->SelectAsUser(VOptionsSkyvaneDlg::kToolbarTab);
        EXPECT_TRUE(page) << "the tool bar page";
        if (page) options.ToolbarPage()->CmRemove();
        options.PressButton(IDOK);
    });
    Command(CM_OPTIONS);
    // What an INI tool reads is what the bar shows.
    const std::string main = sCrudiniGet(ini, "TOOLBAR", "MAIN");
    EXPECT_NE(main, "160,161,1,162,163") << "one button removed";
    std::vector<int> listed;
    std::stringstream text(main);
    // Splits the entry at its commas and keeps the ids above 1. If the page removed 162, for
    // instance, "160,161,1,163" would give {160, 161, 163}. The test does not say which button
    // goes, only that three are left and that the bar shows the same three in the same order.
    for (std::string id; std::getline(text, id, ',');)
        if (std::stoi(id) > 1) listed.push_back(std::stoi(id));
    EXPECT_EQ(listed.size(), 3u) << main;
    EXPECT_EQ(Buttons(), listed) << main;
    bar->WriteString("MAIN", "");
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, ToolsOfLibrariesNotBuiltSayTheyAreNotInstalled) {
    auto& frame = Start(4);
    // The test program's folder holds none of the suite's libraries.
    const struct {
        unsigned command;
        const char* text;
    } cases[] = {
        {CM_CONVERTTORINEX, "A required program file 'kestrova.dll' is either missing or corrupt."},
        {CM_BINARYCONFIG1, "A required DLL 'zuvex32.dll' is either missing or corrupt."},
        {CM_SERIESCONFIG0, "A required DLL 'halvork.dll' is either missing or corrupt."},
        {CM_SERIESDOWNLOAD, "Could not load Lissomar.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::string shown;
        PushModalStep([&](TWindow& w) {
            shown = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
            dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
        });
        Command(c.command);
        std::replace(shown.begin(), shown.end(), '\n', ' ');  // the box wraps long lines
        EXPECT_EQ(shown, c.text);
    }
    EXPECT_EQ(frame.GetProject(), nullptr);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// Download/Upload opens the communications library's window over the frame,
// the PC pane on the program's data folder, the instruments beside it.
TEST_F(Shell, DownloadUploadRunsTheWindowModallyOverTheFrame) {
    // The library's window is modal, so everything about it has to be gathered inside the step
    // into locals of the test and checked after the command has returned. Whether the frame is
    // enabled is looked at twice: it must be disabled during the dialog and enabled after it.
    auto& frame = Start(4);
    bool frameDisabled = false;
    std::string caption, localPath;
    int models = 0;
    PushModalStep([&](TWindow& w) {
        frameDisabled = !frame.GetHandle()->IsEnabled();
        caption = w.GetCaption();
        ASSERT_EQ(caption, "Download / Upload");
        // The library keeps its classes to itself: the panes are found by their controls' ids.
        std::vector<TWindow*> paths, lists;
        // A lambda cannot call itself by name through auto, hence the std::function. The walk goes
        // down through the children in order, so the first path box and the first list belong to
        // the pane on the program's folder and the second list to the instruments.
        std::function<void(TWindow&)> walk = [&](TWindow& parent) {
            for (TWindow* c : parent.GetChildren()) {
                if (c->GetId() == 4705) paths.push_back(c);
                if (c->GetId() == 4703) lists.push_back(c);
                walk(*c);
            }
        };
        ASSERT_TRUE(uitest::WaitUntil([&] {
            // Emptied on each try. The walk appends, so a pane found in one try would otherwise be
            // counted again in the next, and two entries could both be the same list.
            paths.clear();
            lists.clear();
            walk(w);
            return lists.size() == 2 && lists[0]->IsWindow() && lists[1]->IsWindow();
        }, "the panes to be loaded"));
        localPath = paths[0]->GetWindowText();
        models = dynamic_cast<TListView&>(*lists[1]).GetItemCount();
        uitest::Screenshot(w, uitest::ScreenshotPath("trelvun-download-upload.png"));
        static_cast<TDialog&>(w).PressButton(1);
    });
    Command(CM_DOWNLOADUPLOAD);
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(frame.GetHandle()->IsEnabled());
    EXPECT_EQ(caption, "Download / Upload");
    EXPECT_TRUE(fs::equivalent(localPath, frame.GetTransferFolder())) << localPath;
    EXPECT_GT(models, 0) << "the instrument models";
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, ProjectPointsOpenTheSiteDialogs) {
    auto& frame = StartOnSample();
    std::string caption;
    PushModalStep([&](TWindow& w) {
        caption = w.GetCaption();
        dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
    });
    frame.GetClient().CmPoints();
    EXPECT_EQ(caption, "Point Editor");
    // Cleared so that the first dialog's caption cannot pass for that of a second dialog that
    // never opened.
    caption.clear();
    PushModalStep([&](TWindow& w) {
        caption = w.GetCaption();
        dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
    });
    Command(CM_POINTSELECTION);
    EXPECT_FALSE(caption.empty()) << "the Point Selection dialog";
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, AboutBoxAndOptionsOpenFromTheProgram) {
    Start(4);
    std::string version;
    PushModalStep([&](TWindow& w) {
        version = w.GetDlgItemText(IDC_ABOUT_VERSION);
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    Command(CM_ABOUT);
    EXPECT_EQ(version.rfind("Version ", 0), 0u) << version;
    EXPECT_NE(version.find_first_of("0123456789"), std::string::npos) << "the build's version: " << version;
    std::string caption;
    PushModalStep([&](TWindow& w) {
        caption = w.GetCaption();
        dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
    });
    Command(CM_OPTIONS);
    EXPECT_EQ(caption, "Options");
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// Print Setup of the File menu chooses what the next Print of the active
// plot writes; while the plot is active its own menu joins the View menu.
TEST_F(Shell, PrintSetupAndThePlotsMenuInTheFrame) {
    auto& frame = StartOnSample();
    Command(CM_DOPPLOT);
    TWindow* shown = frame.GetMDIClient()->GetActiveMDIChild()->GetClientWindow();
    ASSERT_TRUE(shown && uitest::WaitUntilPainted(*shown));
    wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    const int view = bar->FindMenu("View");
    ASSERT_NE(view, wxNOT_FOUND);
    EXPECT_NE(bar->GetMenu(static_cast<size_t>(view))->FindItem(CM_GDOP), nullptr);
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    fs::create_directories(fs::path(build) / "screenshots");
    EXPECT_TRUE(uitest::Screenshot(frame, (fs::path(build) / "screenshots" / "trelvun32-dop-tab.png").string()));

    const fs::path pdf = work / "dop-setup.pdf";
    // Orientation index 1 is landscape: the page size checked below is 842 x 595 points, an A4
    // sheet lying on its side. Print Setup only stores the choices; nothing is printed until the
    // Print command.
    PushModalStep([&](TWindow& w) {
        w.SetDlgItemText(IDC_PRINT_FILE, pdf.string());
        dynamic_cast<TComboBox&>(*w.ChildWithId(IDC_PRINT_ORIENTATION)).SetSelIndex(1);
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    Command(CM_FILEPRINTERSETUP);
    std::string offered, told;
    PushModalStep([&](TWindow& w) {
        offered = w.GetDlgItemText(IDC_PRINT_FILE);
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    // Print shows two dialogs in a row, and the waiting steps answer them in the order they were
    // pushed: first the print dialog, whose file name must already be the one from Print Setup,
    // then the message about the result.
    PushModalStep([&](TWindow& w) {
        told = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    Command(CM_FILEPRINT);
    EXPECT_EQ(PendingModalSteps(), 0);
    ClearModalSteps();  // a box that did not come must not answer the next dialog
    EXPECT_EQ(offered, pdf.string());
    std::replace(told.begin(), told.end(), '\n', ' ');  // the box wraps long lines
    EXPECT_EQ(told, "The printout was written to " + pdf.string() + ".");
    // An independent program reads the file's page size here, so pdfinfo has to be installed where
    // the test runs. The path is quoted for the shell.
    EXPECT_NE(testsupport::commandOutput("pdfinfo '" + pdf.string() + "'").find("842 x 595"), std::string::npos);
    // Back to portrait for the rest of the run.
    PushModalStep([&](TWindow& w) {
        // The print settings outlast this test, so the orientation is changed back through the
        // same dialog.
        dynamic_cast<TComboBox&>(*w.ChildWithId(IDC_PRINT_ORIENTATION)).SetSelIndex(0);
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    Command(CM_FILEPRINTERSETUP);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, ControlPointsWithoutAProjectAreKeptInTheSharedTable) {
    auto& frame = Start(4);
    ASSERT_EQ(frame.GetProject(), nullptr);
    const fs::path table = VSkyvaneDecoratedFrame::GetControlPointsPath();
    std::error_code ec;
    // With the error code the call does not throw when the file does not exist, which is the
    // normal case on a fresh home. Afterwards the table is surely absent, whatever earlier tests
    // have stored.
    fs::remove(table, ec);
    // Cancel writes nothing; OK keeps the point typed in.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        std::string caption;
        PushModalStep([&](TWindow& w) {
            auto& editor = dynamic_cast<VSiteDlg&>(w);
            caption = editor.GetCaption();
            editor.PressButton(IDC_SITE_NEW);
            editor.NameBox()->SetWindowText("Base");
            NotifyParent(editor.NameBox()->GetHandle(), EN_CHANGE);
            sitesteps::TypeLatLon(editor, 47.37, 8.54);
            editor.PressButton(button);
        });
        Command(CM_CONTROLPOINTS);
        EXPECT_EQ(caption, "Control Point Editor");
        EXPECT_EQ(fs::exists(table), button == IDOK);
    }
    // A project opened afterwards has it among its control points.
    Command(CM_PROJECTNEW);
    VSite base;
    base.SetName("Base");
    ASSERT_TRUE(Project().ControlPoints().GetLocation(base, "Base"));
    // The latitude was typed as 47.37 degrees, is kept in radians and is turned back into degrees
    // here, so the comparison allows for the rounding of that way there and back.
    EXPECT_NEAR(base.GetCoordinate().y * 180 / M_PI, 47.37, 1e-6);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The coordinate system a control point was typed in becomes the program's
// and is the one the editor shows when it opens again.
TEST_F(Shell, ControlPointEditorKeepsTheCoordinateSystemItWasTypedIn) {
    Start(4);
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string ini;
    helper->GetIniFileName(ini);
    int16_t grid = 0;
    PushModalStep([&](TWindow& w) {
        auto& editor = dynamic_cast<VSiteDlg&>(w);
        VCoordinateDPage& page = *editor.CoordinatePage();
        ASSERT_EQ(page.Rules().Entries().size(), 2u);
        // Picks whichever of the two definitions is not the geographic one, without relying on
        // their order: 1 if the first is geographic, otherwise 0. The grid is needed because only
        // its page has the easting and northing fields used below.
        const int index = page.Rules().Entries()[0].type == kProjTypeGeographic ? 1 : 0;
        grid = page.Rules().Entries()[static_cast<size_t>(index)].id;
        // The definition is chosen before the new point is begun, so that the page shown is
        // already the one with easting and northing. The cast below to that page's type throws if
        // another page is up.
        sitesteps::ChooseDefinition(page, index);
        editor.PressButton(IDC_SITE_NEW);
        auto& xy = dynamic_cast<VCoordinateXYDPage&>(*page.Shown());
        ASSERT_TRUE(uitest::WaitUntilPainted(xy));
        xy.Easting()->SetText("464000.000");
        xy.Northing()->SetText("5247000.000");
        editor.PressButton(IDOK);
    });
    Command(CM_CONTROLPOINTS);
    // The id is written to the settings as text when the editor closes with OK. The second opening
    // must then show the same id without anything being chosen.
    EXPECT_EQ(sCrudiniGet(ini, "PROJECTION", "PROJECTIONID"), std::to_string(grid));
    int16_t shown = 0;
    PushModalStep([&](TWindow& w) {
        auto& editor = dynamic_cast<VSiteDlg&>(w);
        shown = editor.CoordinatePage()->GetSelectedProjectionId();
        EXPECT_NE(dynamic_cast<VCoordinateXYDPage*>(editor.CoordinatePage()->Shown()), nullptr);
        editor.PressButton(IDCANCEL);
    });
    Command(CM_CONTROLPOINTS);
    EXPECT_EQ(shown, grid);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, CoordinateSystemIsStoredAndTheTableShowsIt) {
    auto& frame = StartOnSample();
    Command(CM_AZELTABLE);
    auto* table = dynamic_cast<VEpochAzElView*>(frame.GetMDIClient()->GetActiveMDIChild()->GetClientWindow());
    ASSERT_NE(table, nullptr);
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string ini;
    helper->GetIniFileName(ini);
    const fs::path shipped = fs::path(helper->GetDirectoryServer()->GetSystemDirectory()) / "USRPRJ.DAT";
    // The marker takes the place of the contents when the file is missing. The comparison at the
    // end therefore holds for a file that was never there, and it also notices one that was newly
    // created.
    const std::string shippedBytes = os::ReadWholeFile(shipped).value_or("<missing>");
    const std::string before = sCrudiniGet(ini, "PROJECTION", "PROJECTIONID");

    // Cancel keeps the setting; OK on the other definition stores it and the
    // open table is shown in it.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        int16_t id = 0;
        std::string name;
        PushModalStep([&](TWindow& w) {
            auto& selection = dynamic_cast<VProjectionSelectionDlg&>(w);
            ASSERT_EQ(selection.List()->GetCount(), 2);
            // There are two definitions, so the other one is the index that is not selected now.
            // This makes sure that OK stores a real change.
            const int other = selection.List()->GetSelIndex() == 0 ? 1 : 0;
            selection.List()->SetSelIndex(other);
            // Selecting a list entry from code sends no notification, so the message of a user's
            // click is sent by hand and the dialog takes over the new row.
            NotifyParent(selection.List()->GetHandle(), LBN_SELCHANGE);
            const auto& row = selection.Rules().Rows()[static_cast<size_t>(other)];
            id = row.id;
            // A row's text holds its name up to the first tab. Without a tab, find gives npos and
            // the whole text is taken.
            name = row.text.substr(0, row.text.find('\t'));
            selection.PressButton(button);
        });
        Command(CM_COORDINATESYSTEM);
        if (button == IDCANCEL) {
            EXPECT_EQ(sCrudiniGet(ini, "PROJECTION", "PROJECTIONID"), before);
            continue;
        }
        EXPECT_EQ(sCrudiniGet(ini, "PROJECTION", "PROJECTIONID"), std::to_string(id));
        EXPECT_EQ(TableLine(*table, "Coordinate System: ").rfind("Coordinate System: " + name, 0), 0u)
            << TableLine(*table, "Coordinate System: ");
    }
    EXPECT_EQ(os::ReadWholeFile(shipped).value_or("<missing>"), shippedBytes) << "the shipped folder is not written";
    EXPECT_TRUE(os::FindFileNoCase(helper->GetDirectoryServer()->GetUserSystemDirectory(), "USRPRJ.DAT"))
        << "the user's own copy";
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, HelpCommandsOpenTheProgramsHelpOrSayItIsNotInstalled) {
    Start(4);
    struct Call {
        std::string file;
        unsigned command = 0;
    };
    std::vector<Call> calls;
    // Stands in for the help viewer: it notes the file and the command and reports success, so no
    // window opens. The function it replaces is kept in `old`.
    THelpEngine old = SetHelpEngine([&](TWindow*, const std::string& file, unsigned command, unsigned long) {
        calls.push_back({file, command});
        return true;
    });
    Command(CM_HELPCONTENTS);
    Command(CM_HELPSEARCH);
    // Put back before the checks, because an ASSERT leaves the test at once and the recording
    // function refers to its local variables. The second half also needs the program's own help
    // function, the one that tells the user when the file is missing.
    SetHelpEngine(old);
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& c : calls) EXPECT_EQ(fs::path(c.file).filename(), "trelvun.hlp");
    EXPECT_EQ(calls[0].command, HELP_CONTENTS);
    EXPECT_EQ(calls[1].command, HELP_PARTIALKEY);

    // This build installs no help file: the user is told so.
    std::string shown;
    PushModalStep([&](TWindow& w) {
        shown = w.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(w).CloseWindow(IDOK);
    });
    Command(CM_HELPCONTENTS);
    EXPECT_EQ(shown.rfind("Help is not installed", 0), 0u) << shown;
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

TEST_F(Shell, TableSaveAsCanSaveTheProject) {
    auto& frame = StartOnSample();
    Command(CM_AZELTABLE);
    auto* table = dynamic_cast<VEpochAzElView*>(frame.GetMDIClient()->GetActiveMDIChild()->GetClientWindow());
    ASSERT_NE(table, nullptr);
    // The project filter with a bare name, and the text filter with a project's extension.
    const struct {
        const char* typed;
        int filter;
        const char* saved;
    } cases[] = {{"Copy", 2, "Copy.OVB"}, {"Other.OVB", 1, "Other.OVB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PushModalStep([&](TWindow& w) { dynamic_cast<TOpenSaveDialog&>(w).Choose((work / c.typed).string(), c.filter); });
        table->SaveAs();
        const std::string path = (work / c.saved).string();
        // Saving from the table is a full Save As of the project: it takes on the new path, counts
        // as saved, and the caption, the registry's last project and the table's own heading all
        // follow.
        EXPECT_EQ(Project().GetDocPath(), path);
        EXPECT_TRUE(fs::exists(path));
        EXPECT_FALSE(Project().IsProjectDirty());
        EXPECT_EQ(frame.GetCaption(), "Orbelle - " + std::string(c.saved));
        EXPECT_EQ(os::UserRegistry().GetValue(kRecentKey, "LastDoc").value_or(os::RegValue{}).data, path);
        EXPECT_EQ(TableLine(*table, "Project:").find(c.saved) != std::string::npos, true) << TableLine(*table, "Project:");
    }
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// Each Configurations command opens the configurations of its receiver
// type, with or without a project.
TEST_F(Shell, ConfigurationsCommandsOpenTheirReceiverType) {
    Start(4);
    for (int type = 0; type < kReceiverTypeCount; ++type) {
        SCOPED_TRACE(type);
        // Starts at -1 because 0 is a valid receiver type: a dialog that never opened would
        // otherwise look right in the first round.
        int shown = -1;
        std::string typeName;
        PushModalStep([&](TWindow& w) {
            auto& groups = dynamic_cast<TDialogQuintabeGroup&>(w);
            shown = groups.ReceiverType();
            typeName = groups.Types()->GetText();
            groups.CmClose();
        });
        // The position in the command array is the receiver type itself, so the loop covers each
        // type and the dialog must report the same number.
        Command(CM_CONFIGURATIONS[type]);
        EXPECT_EQ(shown, type);
        EXPECT_EQ(typeName.find("(#R"), std::string::npos) << "a text missing from the string table: " << typeName;
    }
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// Schedules opens the schedule editor; the Comm buttons of both editors
// open the receiver communication dialog.
TEST_F(Shell, SchedulesAndTheEditorsCommButtonsOpenTheirDialogs) {
    Start(4);
    int opened = 0;
    // One step used for both editors. It counts in `opened`, and the cast to a reference throws if
    // the dialog that came up is not the communication dialog.
    auto closeComm = [&](TWindow& w) {
        auto& comm = dynamic_cast<TDialogQuintabeComm&>(w);
        ++opened;
        comm.CmClose();
    };
    std::string caption;
    PushModalStep([&](TWindow& w) {
        auto& schedules = dynamic_cast<TDialogDisplaySchedules&>(w);
        caption = schedules.GetCaption();
        // Pushed while the editor's own step is running, so it is the next in line when CmComm
        // opens its dialog. CmComm returns only after that dialog is closed; then the editor
        // itself is closed.
        PushModalStep(closeComm);
        schedules.CmComm();
        schedules.CloseWindow(IDCANCEL);
    });
    Command(CM_SCHEDULES);
    EXPECT_EQ(caption, "Edit Receiver Schedule");
    EXPECT_EQ(opened, 1);
    PushModalStep([&](TWindow& w) {
        auto& groups = dynamic_cast<TDialogQuintabeGroup&>(w);
        PushModalStep(closeComm);
        groups.CmComm();
        groups.CmClose();
    });
    Command(CM_CONFIGURATIONS[0]);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The span and mask panes open Parameters while a plot or the table is
// active; the site pane opens Point Selection while the plan view is open.
// Otherwise a click opens nothing.
TEST_F(Shell, StatusPanesOpenParametersAndPointSelection) {
    auto& frame = StartOnSample();
    std::vector<std::string> opened;
    // Tells the parameters dialog from the others by its type and notes the caption for anything
    // else. It cancels in either case, so the project stays unchanged between the clicks.
    auto record = [&](TWindow& w) {
        opened.push_back(dynamic_cast<VSkyvaneParametersDlg*>(&w) ? "parameters" : w.GetCaption());
        dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
    };
    // The project opened with its plan view, which is active: no Parameters
    // (an unasked dialog would be counted), but Point Selection.
    TMDIClient& client = *frame.GetMDIClient();
    ASSERT_NE(dynamic_cast<NPlanView*>(client.GetActiveMDIChild()->GetClientWindow()), nullptr);
    for (int pane : {IDG_SPAN, IDG_MASK}) Command(pane);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
    PushModalStep(record);
    Command(IDG_SITE);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0], "parameters") << "Point Selection";
    opened.clear();

    Command(CM_POLARPLOT);
    for (int pane : {IDG_SPAN, IDG_MASK}) {
        // A step serves one dialog, so a new one is pushed for each pane. Two entries in `opened`
        // then mean that both panes opened the dialog.
        PushModalStep(record);
        Command(pane);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"parameters", "parameters"}));
    // Without the plan view the site pane opens nothing.
    for (TMDIChild* c : client.GetMDIChildren())
        if (dynamic_cast<NPlanView*>(c->GetClientWindow())) c->CloseWindow();
    Command(IDG_SITE);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The mouse over the client empties the span and mask panes unless a plot or
// the table is the active child, whose panes they are.
TEST_F(Shell, MouseOverTheClientEmptiesTheSpanAndMaskPanes) {
    auto& frame = StartOnSample();
    auto* status = dynamic_cast<TGadgetWindow*>(frame.ChildWithId(IDW_STATUSBAR));
    ASSERT_NE(status, nullptr);
    // Each pane's text is followed by a bar, so two empty panes give "||" and two filled ones
    // "x|x|". A missing pane has a text of its own and cannot pass for an empty one.
    auto panes = [&] {
        std::string texts;
        for (int id : {IDG_SPAN, IDG_MASK}) {
            auto* pane = dynamic_cast<TTextGadget*>(status->GadgetWithId(id));
            texts += (pane ? pane->GetText() : std::string("(no pane)")) + "|";
        }
        return texts;
    };
    TMDIClient& client = *frame.GetMDIClient();
    // Fills both panes first, because an empty pane proves something only if it had a text before
    // the mouse moved. The movement is given straight to the client's event handler and is
    // finished before the panes are read.
    auto moveAfterFilling = [&] {
        for (int id : {IDG_SPAN, IDG_MASK}) {
            TGadgetTextInfo filled{static_cast<uint16_t>(id), "x"};
            frame.HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&filled));
        }
        wxMouseEvent move(wxEVT_MOTION);
        move.SetEventObject(client.GetHandle());
        client.GetHandle()->GetEventHandler()->ProcessEvent(move);
        return panes();
    };
    TMDIChild* plan = client.GetActiveMDIChild();
    ASSERT_NE(dynamic_cast<NPlanView*>(plan->GetClientWindow()), nullptr);
    EXPECT_EQ(moveAfterFilling(), "||");
    for (unsigned command : {CM_POLARPLOT, CM_AZELTABLE}) {
        SCOPED_TRACE(command);
        Command(command);
        ASSERT_NE(client.GetActiveMDIChild(), plan);
        EXPECT_EQ(moveAfterFilling(), "x|x|");
    }
    client.Activate(*plan);
    EXPECT_EQ(moveAfterFilling(), "||");
}

// The windows a new user met broken, walked through on the sample project
// with a picture of each: the parameters' combo boxes show their values and
// 25:61 is refused; the print dialog's Paper shows; the DOP axis reaches to
// what Options shows; in local time the plots span their whole axis; the
// Az./El. table is a fixed-pitch grid whose span names its end day; a control
// point that OK selects is announced on the status bar.
TEST_F(Shell, WalkOfTheMendedWindows) {
    // No control point selected yet: none in the shared table at all.
    const fs::path shared = VSkyvaneDecoratedFrame::GetControlPointsPath();
    std::error_code ec;
    // The shared table consists of three files with the same base name. The path is copied for
    // each extension, because replace_extension changes the object it is called on, and the error
    // code lets files that do not exist pass.
    for (const char* ext : {".DBF", ".FPT", ".OIX"}) fs::remove(fs::path(shared).replace_extension(ext), ec);
    auto& frame = StartOnSample();
    auto shot = [](TWindow& w, const char* name) { EXPECT_TRUE(uitest::Screenshot(w, uitest::ScreenshotPath(name))); };

    std::string mask, interval, refusal;
    bool keptOpen = false;
    // Two steps wait for one command: this one drives the dialog, and the one pushed after it
    // answers the refusal that OK brings up. The values are read before the wrong time is typed,
    // so they are those the dialog opened with.
    PushModalStep([&](TWindow& w) {
        auto& d = dynamic_cast<VSkyvaneParametersDlg&>(w);
        ASSERT_TRUE(uitest::WaitUntilPainted(d));
        mask = d.GetDlgItemText(IDC_PARAM_MASK);
        interval = d.GetDlgItemText(IDC_PARAM_INTERVAL);
        shot(d, "trelvun32-parameters.png");
        d.SetDlgItemText(IDC_PARAM_START_TIME, "25:61");
        d.PressButton(IDOK);  // refused: the message box is the next step
        // Noted between the refusal and Cancel: the dialog must survive its own OK, so that the
        // user can correct the entry.
        keptOpen = d.IsWindow();
        d.PressButton(IDCANCEL);
    });
    PushModalStep([&](TWindow& box) {
        refusal = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
        dynamic_cast<TDialog&>(box).PressButton(IDOK);
    });
    Command(CM_PARAMETERS);
    EXPECT_EQ(mask, "10");
    EXPECT_EQ(interval, "10");
    EXPECT_EQ(refusal, "The time must be between 00:00 and 23:59");
    EXPECT_TRUE(keptOpen);

    Command(CM_DOPPLOT);
    auto* dop = dynamic_cast<VEpochGraphDecoration*>(frame.GetMDIClient()->GetActiveMDIChild()->GetClientWindow());
    ASSERT_NE(dop, nullptr);
    ASSERT_TRUE(uitest::WaitUntil([&] { return dop->GetDataPaints() > 0; }, "the DOP plot's data"));
    EXPECT_EQ(dop->GetVScale()->GetParams().range.max, 20) << "DOPYAXIS is not set: the options show 20";
    std::string paper, orientation;
    PushModalStep([&](TWindow& w) {
        ASSERT_TRUE(uitest::WaitUntilPainted(w));
        paper = w.GetDlgItemText(IDC_PRINT_PAPER);
        orientation = w.GetDlgItemText(IDC_PRINT_ORIENTATION);
        shot(w, "trelvun32-print-setup.png");
        dynamic_cast<TDialog&>(w).CloseWindow(IDCANCEL);
    });
    Command(CM_FILEPRINTERSETUP);
    EXPECT_FALSE(paper.empty());
    EXPECT_FALSE(orientation.empty());

    // Options > Time: local time one hour ahead.
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatLocal, 360000);
    ASSERT_TRUE(uitest::WaitUntilPainted(*dop));
    // Start values beyond every possible time, so the first segment replaces both. `first` then
    // shrinks to the leftmost start and `last` grows to the rightmost end, over all curves.
    double first = 1e300, last = -1e300;
    ASSERT_TRUE(uitest::WaitUntil([&] {
        for (const VDrawnSeries& series : dop->GetLastDrawn().series)
            for (size_t i = 0; i < series.starts.size(); ++i)
                first = std::min(first, series.starts[i].x), last = std::max(last, series.ends[i].x);
        return first < last;
    }, "the DOP curves"));
    const VGraphAreaAbstract& area = *dop->GetGraphArea();
    // The curves' ends are converted into pixels with the plot's own scale and must meet the edges
    // of the drawing area to within one pixel. A shift of an hour applied to the axis but not to
    // the curves, or the other way round, would leave a gap.
    EXPECT_NEAR(dop->GetHScale()->ValueToPixel(first, &area), area.GetClientRect().left, 1);
    EXPECT_NEAR(dop->GetHScale()->ValueToPixel(last, &area), area.GetClientRect().right, 1);
    shot(*dop, "trelvun32-dop-local-time.png");
    // The time format is shared by the whole process; the table's expected line below and the
    // tests that follow count on UTC.
    VDateTimeServer::Instance().SetTimeFormatAndOffset(VDateTimeServer::kFormatUTC, 0);

    Command(CM_AZELTABLE);
    auto* table = dynamic_cast<VEpochAzElView*>(frame.GetMDIClient()->GetActiveMDIChild()->GetClientWindow());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(uitest::WaitUntilPainted(*table));
    EXPECT_TRUE(table->GetHandle()->GetFont().IsFixedWidth());
    std::string timeLine;
    for (int i = 0; i < table->GetCount() && timeLine.empty(); ++i)
        if (table->GetString(i).rfind("Time:", 0) == 0) timeLine = table->GetString(i);
    EXPECT_EQ(timeLine, "Time:              From 00:00 to 2026/01/09 00:00");
    shot(*table, "trelvun32-azel-table.png");

    // Tools > Control Points: a point added while none is selected stays
    // unselected, so the plots keep to the project's point.
    PushModalStep([&](TWindow& w) {
        auto& editor = dynamic_cast<VSiteDlg&>(w);
        editor.PressButton(IDC_SITE_NEW);
        editor.NameBox()->SetWindowText("Pier");
        NotifyParent(editor.NameBox()->GetHandle(), EN_CHANGE);
        sitesteps::TypeLatLon(editor, -33.86, 151.21);
        editor.PressButton(IDOK);
    });
    Command(CM_CONTROLPOINTS);
    auto* bar = dynamic_cast<TMessageBar*>(frame.ChildWithId(IDW_STATUSBAR));
    ASSERT_NE(bar, nullptr);
    auto* message = dynamic_cast<TTextGadget*>(bar->GadgetWithId(IDG_MESSAGE));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetText().find("is now selected"), std::string::npos) << message->GetText();
    shot(frame, "trelvun32-control-point-added.png");
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The recent projects are the File menu's commands 2700 on, kept as RFHL1...
// in the store; picking the second entry, as the menu does, opens that project.
TEST_F(Shell, SecondRecentProjectEntryOpensTheSecondProject) {
    std::vector<std::string> paths;
    // Both projects have the same file name in different folders, so only the complete path tells
    // which of them a menu entry opened.
    for (const char* folder : {"first", "second"}) {
        fs::create_directories(work / folder);
        for (const char* name : {"sample.ovb", "sample.DBF", "sample.FPT", "sample.OIX"})
            fs::copy_file(testsupport::testdataRoot() / "sample" / name, work / folder / name);
        paths.push_back((work / folder / "sample.ovb").string());
    }
    auto& frame = Start(0);
    // The project saved last comes to the front of the list. Saving paths[1] first and paths[0]
    // after it makes paths[1] the second entry, stored as RFHL2 and reached by command 2700 + 1 =
    // 2701.
    app->SaveMenuChoice(paths[1]);
    app->SaveMenuChoice(paths[0]);
    frame.RebuildMenu();
    EXPECT_EQ(os::UserRegistry().GetValue(kRecentKey, "RFHL2").value_or(os::RegValue{}).data, paths[1]);
    wxMenu* file = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar()->GetMenu(0);
    // Does what opening the menu would do: each item's state is asked for again, so the check
    // below sees whether a user could pick the entry.
    UpdateMenuItems(*file, frame);
    wxMenuItem* second = file->FindItem(2701);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_TRUE(second->GetItemLabelText().EndsWith("second/sample.ovb")) << second->GetItemLabelText();
    wxCommandEvent pick(wxEVT_MENU, 2701);
    // Goes in as a menu event at the frame's window and not through Command, so the way from the
    // menu to the application's list of recent projects is covered as well.
    frame.GetHandle()->GetEventHandler()->ProcessEvent(pick);
    ASSERT_TRUE(uitest::WaitUntil([&] { return frame.GetProject() != nullptr; }, "the picked project"));
    EXPECT_EQ(Project().GetDocPath(), paths[1]);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// A right click on the client offers the project's commands, or New and Open
// without one; each is one the program answers now.
TEST_F(Shell, ClientSpeedMenuFollowsTheProject) {
    auto& frame = StartOnSample();
    auto offered = [&] {
        const TMenuRes speed = frame.GetClient().SpeedMenu();
        // The menu is described as data, with the pop-up inside its first item. BuildMenu makes a
        // real menu of it that belongs to the caller. Its items are then updated against the
        // frame, so an entry the program does not answer now would be disabled.
        std::unique_ptr<wxMenu> menu(BuildMenu(speed.Items.front().Popup));
        UpdateMenuItems(*menu, frame);
        std::vector<std::string> texts;
        for (wxMenuItem* item : menu->GetMenuItems()) {
            EXPECT_TRUE(item->IsEnabled()) << item->GetItemLabelText();
            texts.push_back(item->GetItemLabelText().ToStdString());
        }
        return texts;
    };
    EXPECT_EQ(offered(), (std::vector<std::string>{"Point Selection...", "Almanac...", "Parameters...", "Save"}));
    Command(CM_PROJECTCLOSE);
    ASSERT_EQ(frame.GetProject(), nullptr);
    EXPECT_EQ(offered(), (std::vector<std::string>{"New", "Open..."}));
}

// The project's windowless view stands for the client: it owns the client's
// window and none of the children's, and when it goes every window of the
// project closes with it.
TEST_F(Shell, ProjectViewClosesTheProjectsWindows) {
    auto& frame = StartOnSample();
    Command(CM_AZELTABLE);
    Command(CM_POLARPLOT);
    VSkyvaneMDIClientProject& client = frame.GetClient();
    ASSERT_GE(client.GetMDIChildren().size(), 3u) << "the plan view, the table and the plot";
    // A second view of this kind, made by the test next to those the program has, so that its end
    // can be watched alone without closing the project.
    auto view = std::make_unique<VSkyvaneProjectView>(Project(), client);
    EXPECT_STREQ(view->GetViewName(), "MDI Client Project View");
    ASSERT_NE(view->GetWindow(), nullptr) << "the window the project's notifications reach";
    EXPECT_EQ(view->GetWindow()->GetHandle(), nullptr) << "never shown";
    EXPECT_TRUE(view->VnIsWindow(reinterpret_cast<TParam2>(client.GetHandle())));
    EXPECT_FALSE(view->VnIsWindow(reinterpret_cast<TParam2>(client.GetActiveMDIChild()->GetHandle())));
    // The view's own window was never shown and has a null handle too. A null parameter must
    // nevertheless not count as its window.
    EXPECT_FALSE(view->VnIsWindow(0));
    view.reset();
    // The windows may close a little after the view is gone, so their end is waited for and not
    // expected at once.
    EXPECT_TRUE(uitest::WaitUntil([&] { return client.GetMDIChildren().empty(); }, "the project's windows closed"));
    EXPECT_NE(frame.GetProject(), nullptr) << "the project itself stays open";
}

TEST_F(Shell, AboutBoxLicenseSaysWhenThereIsNoLicenseFile) {
    Start(4);
    std::string shown, caption;
    PushModalStep([&](TWindow& about) {
        // The box opens out of the About dialog, so its step is pushed while About's own step is
        // running, directly before the button is pressed.
        PushModalStep([&](TWindow& box) {
            shown = box.GetDlgItemText(IDC_MESSAGEBOX_TEXT);
            caption = box.GetCaption();
            dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
        });
        dynamic_cast<TDialog&>(about).PressButton(IDC_ABOUT_LICENSE);
        dynamic_cast<TDialog&>(about).CloseWindow(IDOK);
    });
    Command(CM_ABOUT);
    EXPECT_EQ(shown, "The license file can not be found");
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

}  // namespace

namespace {

// The frame's menu bar as text: each pop-up's label and its items, "-" a
// separator, a nested pop-up's items in braces.
std::string MenuText(const wxMenu& menu) {
    std::string text;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (!text.empty()) text += ",";
        text += item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString();
        if (item->GetSubMenu()) text += "{" + MenuText(*item->GetSubMenu()) + "}";
    }
    return text;
}

std::string MenuBarDump(TFrameWindow& frame) {
    std::string text;
    const wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    // One line for each pop-up, such as "View[Toolbar,Status Bar]". A frame without a menu bar
    // gives an empty text, which differs from every expected one.
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        text += bar->GetMenuLabelText(i).ToStdString() + "[" + MenuText(*bar->GetMenu(i)) + "]\n";
    return text;
}

// The letters that more than one item of a menu (or the bar) underlines,
// each with the menu's title: a keyboard user could not reach both.
std::string MnemonicClashes(const std::string& title, const std::vector<std::string>& labels) {
    std::map<char, int> seen;
    for (const std::string& label : labels) {
        const size_t amp = label.find('&');
        // Counts the letter after the first ampersand. Case does not matter to a keyboard user, so
        // it is lowered first; the cast to unsigned char is needed because tolower is not defined
        // for negative values. Two items "&Save" and "&Site" in File give "File:s ". Labels
        // without a mark, or with one at their very end, are left out.
        if (amp != std::string::npos && amp + 1 < label.size())
            ++seen[static_cast<char>(std::tolower(static_cast<unsigned char>(label[amp + 1])))];
    }
    std::string clashes;
    for (auto [letter, count] : seen)
        if (count > 1) clashes += title + ":" + letter + " ";
    return clashes;
}

std::string MnemonicClashes(const std::string& title, const wxMenu& menu) {
    std::vector<std::string> labels;
    std::string inner;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        // Takes the label with its mark, unlike the title, which is the plain text. Each nested
        // pop-up is checked on its own, because its letters compete only with one another and not
        // with those of the menu above it.
        labels.push_back(item->GetItemLabel().ToStdString());
        if (item->GetSubMenu()) inner += MnemonicClashes(item->GetItemLabelText().ToStdString(), *item->GetSubMenu());
    }
    return MnemonicClashes(title, labels) + inner;
}

std::string MnemonicClashes(TFrameWindow& frame) {
    const wxMenuBar* bar = dynamic_cast<wxFrame&>(*frame.GetHandle()).GetMenuBar();
    std::vector<std::string> labels;
    std::string clashes;
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        // The titles on the bar are checked as a group of their own under the name "bar", and each
        // pop-up adds its own clashes. An empty result means that there is none anywhere.
        labels.push_back(bar->GetMenuLabel(i).ToStdString());
        clashes += MnemonicClashes(bar->GetMenuLabelText(i).ToStdString(), *bar->GetMenu(i));
    }
    return MnemonicClashes("bar", labels) + clashes;
}

}  // namespace

// Every window of the program gives the frame the menus it gave it before the
// menus were described by groups: the same pop-ups, in the same order, with
// the same items.
TEST_F(Shell, EachActiveWindowGivesTheFrameItsMenus) {
    const std::string file =
        "File[New Project,Open Project...,Close Project,-,Save Project,Save Project As...,-,Print...,Print Setup...,-,"
        "Exit]\n"
        "Project[Almanac...,Points...,Point Selection...,Parameters...]\n";
    // Left without its closing bracket, because the active window appends its own items to the
    // View menu. Each expected text below adds those items and closes the bracket itself.
    const std::string views =
        "View[Plan View,-,Az./El. Table,DOPs Plot,Polar Sky Plot,Number SVs Plot,Visible SVs Plot,Rectangular Sky Plot,"
        "-,Toolbar,Status Bar";
    const std::string toolsAndHelp =
        "Tools[Download/Upload...,Convert Files to RINEX...,HLQ Series Bluetooth Download...,-,"
        "HalvorK Series Configuration...,HalvorE Series Configuration...,Binary Receiver Configuration (Brand 0)...,"
        "Binary Receiver Configuration (Brand 1)...,Receiver Schedules...,Receiver Configurations{Corvale...,"
        "Corvale Q...,Halvor J...,VavUzod ZEZ3-AV...,VavUzod ZID4-AR...,Tavarin 61Q...,Tavarin 62...},-,"
        "Control Points...,Coordinate System...,Options...]\n"
        "Help[Contents,Search for Help On...,-,About Orbelle...]\n";
    const std::string plot = file + views + ",-,Obstructions]\nWindow[Close Window]\n" + toolsAndHelp;

    auto& frame = StartOnSample();
    TMDIClient& client = *frame.GetMDIClient();
    // Checked first, because the project opens with the plan view active. Every window opened
    // afterwards takes its place and replaces both its View items and its Window menu.
    EXPECT_EQ(MenuBarDump(frame), file + views +
                                      ",-,Normal,Select,Zoom In,Zoom Out,-,Fit Data,Fit World,-,Show Points,"
                                      "Show Control Points]\nWindow[Close Window,-,Close All]\n" +
                                      toolsAndHelp)
        << "the plan view";
    EXPECT_EQ(MnemonicClashes(frame), "") << "the plan view";
    const struct {
        unsigned command;
        std::string menus;
    } windows[] = {
        {CM_NUMSVPLOT, plot},
        {CM_VISIBLESVPLOT, plot},
        {CM_POLARPLOT, plot},
        {CM_RECTPLOT, plot},
        {CM_DOPPLOT, file + views + ",-,GDOP,PDOP,HDOP,VDOP,TDOP,-,Obstructions]\nWindow[Close Window]\n" + toolsAndHelp},
        {CM_AZELTABLE, plot},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.command);
        Command(w.command);
        TWindow* shown = client.GetActiveMDIChild()->GetClientWindow();
        ASSERT_TRUE(shown && uitest::WaitUntilPainted(*shown));
        EXPECT_EQ(MenuBarDump(frame), w.menus);
        EXPECT_EQ(MnemonicClashes(frame), "");
    }
    client.CloseChildren();
    EXPECT_EQ(MenuBarDump(frame), file + views + "]\nWindow[Close Window]\n" + toolsAndHelp) << "no window";
    Command(CM_PROJECTCLOSE);
    ASSERT_EQ(frame.GetProject(), nullptr);
    EXPECT_EQ(MnemonicClashes(frame), "") << "no project";
    const std::string noProject = MenuBarDump(frame);
    // The closed project is now the first recent one, and its label holds a path in a temporary
    // folder that differs from run to run. The pattern cuts it down to the file name; [^,]* cannot
    // cross a comma, so the replacement stays within this one item.
    EXPECT_EQ(std::regex_replace(noProject, std::regex("1 [^,]*sample.ovb"), "1 sample.ovb"),
              "File[New Project,Open Project...,-,1 sample.ovb,-,Exit]\nView[Toolbar,Status Bar]\n" + toolsAndHelp);
}

// A long computation shows its progress in a window with Cancel; the frame
// stays alive under it, and Cancel ends the computation without a word and
// without epochs.
TEST_F(Shell, LongComputationShowsProgressAndCancelLeavesNoEpochs) {
    StartOnSample();
    VSkyvaneParameters p = Project().Parameters().GetParameters();
    // Seven days at one-minute steps are 7 * 24 * 60 = 10080 epochs, enough work for the wait
    // window to appear and its gauge to move before the end.
    p.end = p.begin + 7 * kTicksPerDay;
    p.interval = 1;
    ASSERT_TRUE(Project().Parameters().SetProperty(VSkyvaneParametersDocument::ComputationParametersProperty, &p));
    std::string caption;
    int gauge = -1;
    bool frameEnabled = true;
    // Runs in the first message pump of the computation, which is the wait
    // window's; a pump before the window would try a bounded number of times.
    int tries = 0;
    bool watchingGauge = false, stepQueued = false;
    // Named as a std::function so that it can queue itself again. It refers to locals of the test
    // and must therefore not stay queued beyond it: it stops after cancelling, or after 20 tries
    // without a wait window, and Drain runs what is left.
    std::function<void()> cancel = [&] {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* wait = dynamic_cast<VWaitDlg*>(TWindow::GetWindowPtr(top));
            if (!wait || wait->IsCancelled()) continue;
            // The picture shows a gauge that has moved: the gauge's next
            // repaint past 3 % brings this step back (a step queued from
            // here would run again in this same pump, for ever).
            if (wait->GetGauge()->GetValue() < 3) {
                // Bound once only, or each further pass would add another handler. Skip() lets the
                // gauge draw itself as usual, and stepQueued makes sure that the many repaints
                // past 3 bring back a single step.
                if (!watchingGauge)
                    wait->GetGauge()->GetHandle()->Bind(wxEVT_PAINT, [&, wait](wxPaintEvent& paint) {
                        paint.Skip();
                        if (!stepQueued && wait->GetGauge()->GetValue() >= 3) {
                            stepQueued = true;
                            wxTheApp->CallAfter(cancel);
                        }
                    });
                watchingGauge = true;
                return;
            }
            caption = wait->GetWindowText();
            gauge = wait->GetGauge()->GetValue();
            frameEnabled = app->GetFrame()->IsWindowEnabled();
            EXPECT_TRUE(uitest::ScreenshotOfScreen(uitest::ScreenshotPath("progress-running.png")));
            HWND button = wait->GetDlgItem(IDCANCEL);
            wxCommandEvent click(wxEVT_BUTTON, IDCANCEL);
            click.SetEventObject(button);
            // The click is queued and not handled on the spot. The computation's own message pump
            // delivers it after this step has returned, just as it would deliver a user's click.
            button->GetEventHandler()->AddPendingEvent(click);
            return;
        }
        if (++tries < 20) wxTheApp->CallAfter(cancel);
    };
    wxTheApp->CallAfter(cancel);
    // Does not return until the computation is over, and pumps messages meanwhile; the step queued
    // above runs inside this call. A cancelled computation answers false and leaves no epochs, not
    // even those already computed.
    EXPECT_FALSE(Project().Epochs().ComputeEpoch());
    EXPECT_EQ(caption, "Computing Epochs and DOPs...");
    EXPECT_GE(gauge, 3);
    // The gauge was read just before the click. A value under 100 shows that the computation was
    // stopped on its way and had not simply come to its end.
    EXPECT_LT(gauge, 100);
    EXPECT_FALSE(frameEnabled) << "the other windows wait with the computation";
    EXPECT_EQ(Project().Epochs().GetEpochCount(), 0);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore) << "Cancel shows nothing";
    EXPECT_TRUE(app->GetFrame()->IsWindowEnabled());
    // The wait window may be destroyed only when the waiting events have run, so they are worked
    // off before the search for a window left behind.
    uitest::Drain();
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<VWaitDlg*>(TWindow::GetWindowPtr(top)), nullptr) << "the wait window is gone";
    EXPECT_TRUE(uitest::ScreenshotOfScreen(uitest::ScreenshotPath("progress-cancelled.png")));
}

// The View menu's bar commands show or hide their bar and keep the choice for
// the next start.
TEST_F(Shell, ViewMenuBarCommandsAreKeptInTheSettings) {
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    std::string ini;
    helper->GetIniFileName(ini);
    auto& frame = Start(4);
    const struct {
        int bar;
        const char* key;
    } bars[] = {{IDW_STATUSBAR, "STATUSBAR"}, {IDW_TOOLBAR, "TOOLBAR"}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.key);
        TWindow* bar = frame.ChildWithId(b.bar);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->IsWindowVisible());
        // The command has the same number as the bar's window. Each call switches the bar over,
        // and the setting must change with it at once and not only when the program ends.
        Command(b.bar);
        EXPECT_FALSE(bar->IsWindowVisible());
        EXPECT_EQ(sCrudiniGet(ini, "GENERAL", b.key), "0");
        Command(b.bar);
        EXPECT_TRUE(bar->IsWindowVisible());
        EXPECT_EQ(sCrudiniGet(ini, "GENERAL", b.key), "1");
    }
    // Hidden once more and left so for the restart, while the tool bar stays visible. The second
    // start must then show one bar and not the other, which proves that the two settings are kept
    // apart.
    Command(IDW_STATUSBAR);
    app.reset();
    auto& again = Start(4);
    EXPECT_FALSE(again.ChildWithId(IDW_STATUSBAR)->IsWindowVisible()) << "the next start shows no status bar";
    EXPECT_TRUE(again.ChildWithId(IDW_TOOLBAR)->IsWindowVisible());
    // Shows the bar again, because later tests use the same settings and read the panes of the
    // status bar.
    Command(IDW_STATUSBAR);
    EXPECT_EQ(sCrudiniGet(ini, "GENERAL", "STATUSBAR"), "1");
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The parameters dialog marks the labels of unhealthy satellites (and
// follows a change of the desktop's colours), greys them with their boxes
// under "healthy only", and opens its page of the program's help.
TEST_F(Shell, ParametersMarkUnhealthySatellitesAndOpenTheirHelp) {
    StartOnSample();
    // A copy to work on: the satellite is made unhealthy in it, and the project gets the whole
    // almanac back through SetProperty.
    VAlmanac almanac = *Project().Parameters().GetAlmanac();
    unsigned short sick = 0;
    // Takes the first satellite that is both present and healthy, so the change to its health
    // really makes a difference. The loop ends as soon as one is found; 0 means none and stops the
    // test.
    for (unsigned short n = 1; n <= 32 && !sick; ++n)
        if (almanac.IsValid(n) && almanac.IsHealthy(n)) sick = n;
    ASSERT_NE(sick, 0);
    almanac.GetStruct(sick)->health = 63;
    ASSERT_TRUE(Project().Parameters().SetProperty(VSkyvaneParametersDocument::AlmanacProperty, &almanac));
    std::vector<unsigned short> marked;
    std::vector<std::pair<std::string, unsigned long>> helped;
    THelpEngine old = SetHelpEngine([&](TWindow*, const std::string& file, unsigned command, unsigned long data) {
        if (command == HELP_CONTEXT) helped.emplace_back(fs::path(file).filename().string(), data);
        return true;
    });
    const wxColour red(255, 0, 0);
    std::pair<bool, bool> disabledLook, enabledLook;  // enabled, red
    wxColour afterChange;
    PushModalStep([&](TWindow& w) {
        auto& dialog = dynamic_cast<VSkyvaneParametersDlg&>(w);
        wxWindow* box = dialog.SlotBox(sick).GetHandle();
        // Ticking the box from code does not raise an event, so the click is sent as well. Without
        // it the dialog would not grey or recolour the satellites.
        auto clickHealthy = [&](bool on) {
            wxWindow* healthy = dialog.ChildWithId(IDC_PARAM_HEALTHY)->GetHandle();
            dynamic_cast<TCheckBox&>(*dialog.ChildWithId(IDC_PARAM_HEALTHY)).SetCheck(on);
            wxCommandEvent click(wxEVT_CHECKBOX, IDC_PARAM_HEALTHY);
            click.SetEventObject(healthy);
            healthy->GetEventHandler()->ProcessEvent(click);
        };
        // Healthy satellites only: the unhealthy box is disabled and reads so,
        // without the warning colour; unticked, it is red and enabled again.
        clickHealthy(true);
        // Two facts about the satellite's box are taken at once, whether it is enabled and whether
        // it is red. With "healthy only" ticked both must be false: a disabled box is to look
        // disabled and not warn.
        disabledLook = {box->IsEnabled(), box->GetForegroundColour() == red};
        EXPECT_TRUE(uitest::Screenshot(dialog, uitest::ScreenshotPath("parameters-healthy-only.png")));
        clickHealthy(false);
        enabledLook = {box->IsEnabled(), box->GetForegroundColour() == red};
        for (unsigned short n = 1; n <= 61; ++n)
            if (dialog.SlotBox(n).GetHandle()->GetForegroundColour() == red) marked.push_back(n);
        EXPECT_TRUE(uitest::Screenshot(dialog, uitest::ScreenshotPath("parameters-unhealthy.png")));
        dialog.PressButton(IDHELP);
        // A desktop whose face turns light red: the warning turns light blue.
        dialog.GetHandle()->SetBackgroundColour(red);
        wxSysColourChangedEvent change;
        change.SetEventObject(dialog.GetHandle());
        dialog.GetHandle()->GetEventHandler()->ProcessEvent(change);
        afterChange = box->GetForegroundColour();
        dialog.CloseWindow(IDCANCEL);
    });
    app->GetFrame()->GetClient().CmParameters();
    SetHelpEngine(old);
    EXPECT_EQ(disabledLook, std::make_pair(false, false));
    EXPECT_EQ(enabledLook, std::make_pair(true, true));
    EXPECT_EQ(afterChange, wxColour(0, 0, 255));
    // Worked out from the almanac itself and not from the dialog. The sample may have unhealthy
    // satellites of its own, so the whole lists are compared, besides the check that the altered
    // one is among them.
    std::vector<unsigned short> unhealthy;
    for (unsigned short n = 1; n <= 61; ++n)
        if (almanac.IsValid(n) && !almanac.IsHealthy(n)) unhealthy.push_back(n);
    EXPECT_NE(std::find(unhealthy.begin(), unhealthy.end(), sick), unhealthy.end());
    EXPECT_EQ(marked, unhealthy);
    EXPECT_EQ(helped, (std::vector<std::pair<std::string, unsigned long>>{{"trelvun.hlp>second", 60}}));
    // The rule on its own: the warning is light red, except on a light red face, where it changes
    // to light blue so that it can still be seen.
    EXPECT_EQ(VSkyvaneParametersDlg::WarningColour(TColor::LtRed), TColor::LtBlue) << "readable on a red face";
    EXPECT_EQ(VSkyvaneParametersDlg::WarningColour(TColor::LtBlue), TColor::LtRed);
    EXPECT_EQ(VSkyvaneParametersDlg::WarningColour(TColor(236, 236, 236)), TColor::LtRed);
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// A span that ends at its start is refused with its message; the focus stays
// in the date or time edit the user was changing, and comes to the start
// date from anywhere else.
TEST_F(Shell, RefusedSpanTakesTheFocusToItsStartOnlyFromOutsideTheDates) {
    StartOnSample();
    struct Case {
        int focused;  // where the focus is when OK is pressed
        int expected;
    } cases[] = {{IDC_PARAM_END_TIME, IDC_PARAM_END_TIME},
                 {IDC_PARAM_START_TIME, IDC_PARAM_START_TIME},
                 {IDC_PARAM_MASK, IDC_PARAM_START_DATE},
                 {IDC_PARAM_HEALTHY, IDC_PARAM_START_DATE}};
    std::vector<std::string> told;
    std::vector<int> focusAfter;
    const VSkyvaneParameters before = Project().Parameters().GetParameters();
    PushModalStep([&](TWindow& w) {
        auto& dialog = dynamic_cast<VSkyvaneParametersDlg&>(w);
        ASSERT_TRUE(uitest::WaitUntilPainted(dialog));
        // Date and time of the end are made equal to those of the start, a span of length zero.
        // Every OK in the loop is therefore refused, and the same open dialog serves all four
        // cases.
        dialog.SetDlgItemText(IDC_PARAM_END_DATE, dialog.GetDlgItemText(IDC_PARAM_START_DATE));
        dialog.SetDlgItemText(IDC_PARAM_END_TIME, dialog.GetDlgItemText(IDC_PARAM_START_TIME));
        for (const Case& c : cases) {
            wxWindow* focused = dialog.ChildWithId(c.focused)->GetHandle();
            focused->SetFocus();
            // The focus must really be in the control before OK is pressed, since the rule under
            // test depends on it. If it never gets there the loop ends, and the shorter lists fail
            // the comparisons below.
            if (!uitest::WaitUntil([&] { return wxWindow::FindFocus() == focused; }, "the focus in the control"))
                break;
            PushModalStep([&](TWindow& box) {
                told.push_back(box.GetDlgItemText(IDC_MESSAGEBOX_TEXT));
                dynamic_cast<TDialog&>(box).CloseWindow(IDOK);
            });
            dialog.PressButton(IDOK);
            wxWindow* expected = dialog.ChildWithId(c.expected)->GetHandle();
            // Only gives the focus time to move; its result is not used. The control that has the
            // focus afterwards is recorded, so a wrong one shows by its id in the comparison.
            uitest::WaitUntil([&] { return wxWindow::FindFocus() == expected; }, "the focus where the rule puts it");
            wxWindow* now = wxWindow::FindFocus();
            focusAfter.push_back(now ? now->GetId() : 0);
        }
        dialog.CloseWindow(IDCANCEL);
    });
    app->GetFrame()->GetClient().CmParameters();
    EXPECT_EQ(focusAfter, (std::vector<int>{IDC_PARAM_END_TIME, IDC_PARAM_START_TIME, IDC_PARAM_START_DATE,
                                            IDC_PARAM_START_DATE}));
    EXPECT_EQ(told, std::vector<std::string>(4, "Ending time cannot preceed starting time."));
    const VSkyvaneParameters after = Project().Parameters().GetParameters();
    EXPECT_EQ(after.end.Ticks() - after.begin.Ticks(), before.end.Ticks() - before.begin.Ticks()) << "nothing stored";
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// The main window carries the program's picture as its icon.
TEST_F(Shell, MainWindowHasTheProgramIcon) {
    auto& frame = Start(0);
    const wxIconBundle icons = dynamic_cast<wxTopLevelWindow&>(*frame.GetHandle()).GetIcons();
    ASSERT_FALSE(icons.IsEmpty());
    EXPECT_EQ(icons.GetIconByIndex(0).GetWidth(), 32);
}

// The splash shows the version beside the main window, which comes up and
// paints without waiting for it; a key closes it.
TEST_F(Shell, SplashShowsTheVersionBesideTheMainWindow) {
    // The callback returns false to end the search once the splash is found. It looks among the
    // windows anew on each call and gives null when there is none, so no pointer to a closed
    // splash is ever followed.
    auto findSplash = [] {
        VSplashScreen* found = nullptr;
        EnumThreadWindows([&](HWND h) {
            found = dynamic_cast<VSplashScreen*>(TWindow::GetWindowPtr(h));
            return !found;
        });
        return found;
    };
    // A switch for the whole program class, read while it starts. It is turned off directly after
    // the start, so that no later test gets a splash.
    VSkyvaneApplication::SetSplash(true);
    auto& frame = Start(4);
    VSkyvaneApplication::SetSplash(false);
    VSplashScreen* splash = findSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetText(), "Version 4.21");
    EXPECT_TRUE(frame.IsWindowVisible()) << "the frame is up and painted while the splash shows";
    EXPECT_TRUE(uitest::ScreenshotOfScreen(uitest::ScreenshotPath("splash.png")));
    // The key closes the splash, so `splash` must not be used after this line. The wait below
    // searches for the window again instead.
    splash->HandleMessage(WM_KEYDOWN, 'A');
    EXPECT_TRUE(uitest::WaitUntil([&] { return findSplash() == nullptr; }, "the splash to close after a key"));
    EXPECT_EQ(UnscriptedModalCount(), unscriptedBefore);
}

// Each new selection of the project's site table names its site in the
// status bar; closing the project clears the name.
TEST_F(Shell, SelectedSiteIsNamedInTheStatusBar) {
    auto& frame = StartOnSample();
    auto* status = dynamic_cast<TGadgetWindow*>(frame.ChildWithId(IDW_STATUSBAR));
    ASSERT_NE(status, nullptr);
    auto siteText = [&] {
        auto* pane = dynamic_cast<TTextGadget*>(status->GadgetWithId(IDG_SITE));
        return pane ? pane->GetText() : std::string("(no pane)");
    };
    VSite selected;
    ASSERT_TRUE(Project().Sites().SelectedSite(selected));
    const std::string name = selected.GetName();
    ASSERT_FALSE(name.empty());
    // Opening the sample may already have put the name there. The pane is emptied first, so the
    // name found afterwards can come only from the SelectionChanged call.
    TGadgetTextInfo cleared{static_cast<uint16_t>(IDG_SITE), ""};
    frame.HandleMessage(WM_GADGETTEXT, IDW_STATUSBAR, reinterpret_cast<TParam2>(&cleared));
    ASSERT_EQ(siteText(), "");
    Project().Sites().SelectionChanged(selected);
    // The table's selection names it: its one site, or "Multiple Points".
    EXPECT_EQ(siteText(), std::string(selected.GetName()));
    Command(CM_PROJECTCLOSE);
    EXPECT_EQ(siteText(), "");
}

// The configuration editor's port pages: the options each base format
// offers, the pages' actions and the group fields OK writes from them, what
// opening a group shows, the log count, the port settings copies, and
// Cancel leaving the group as it was.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvork/core/catalogue.h"
#include "halvork/forms/comportsettingform.h"
#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "halvork/forms/numberfields.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using halvork::ISGroup;
using halvork::TFormEditConfiguration;

// Fixture for the port page tests, which build a group, hand it to an editor and then read either
// the page controls or the group's records. Tests that click buttons push a modal step before
// ShowModal, because ShowModal returns when the editor closes. Tests that merely look at controls
// use Create and Destroy without a modal loop.
class EditorPorts : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The path is meant not to exist, so the expected values do not come from library files on
        // the machine that runs the tests.
        halvork::OpenLibrary("/nonexistent/", 0);
    }
};

// Makes a recognisable stored entry. The base test expects its page to show something else, the
// rover test expects its page to show exactly these entries.
halvork::Log SomeLog(int8_t port)
{
    halvork::Log log;
    log.Message = 12;
    log.Port = port;
    log.DataRate = 1;
    return log;
}

// Reads the items in list order, so comparing the result with a literal vector checks the order
// and rules out extra entries too.
std::vector<std::string> ComboItems(vcl::TComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.ItemCount(); ++i)
        out.push_back(box.Item(i));
    return out;
}

// The label reads like "23/20". std::stoi stops at the slash and yields 23, and it throws if the
// caption does not begin with a number.
int Count(TFormEditConfiguration& editor) { return std::stoi(editor.LabelLogCount().Caption()); }

// Runs the rows through one editor and one page, so the check boxes carry over from row to row and
// the order of the table matters.
TEST_F(EditorPorts, BaseFormatChoosesTheCorrectionOptions)
{
    ISGroup group;
    group.GroupType = halvork::kGroupRtkBase;
    group.CorrectionPorts[0].CorrType = 2;
    group.CorrectionPorts[0].TraFormat = u"RTCA";
    group.CorrectionPorts[0].TraDataRate = 1;
    // DGPS starts checked, so the first row's unchecked box is a change made by the format and not
    // a default.
    group.CorrectionPorts[0].TraDGPS = true;
    const struct {
        const char* format;
        // A format that offers GLONASS also checks it: CMR clears the box and RTCA sets it again.
        // DGPS differs, as RTCA enables the box but leaves its check alone.
        bool dgpsEnabled, dgpsChecked, glonassEnabled, glonassChecked;
    } cases[] = {
        {"RTCMV3", false, false, true, true},
        {"CMR", false, false, false, false},
        {"RTCA", true, false, true, true},  // DGPS as it was (unchecked by the two before)
    };
    TFormEditConfiguration editor(true, {}, group);
    ASSERT_TRUE(editor.Create());
    auto& p = editor.BasePage(0);
    EXPECT_TRUE(p.dgps->Checked()) << "loaded";
    EXPECT_EQ(ComboItems(*p.format), (std::vector<std::string>{"CMR", "CMR+", "RTCA", "RTCM1819", "RTCM2021", "RTCMV3"}));
    for (const auto& c : cases) {
        // Setting the text runs the page's change handling, so the boxes and the log list can be
        // read straight afterwards.
        p.format->SetText(c.format);
        EXPECT_EQ(p.dgps->Enabled(), c.dgpsEnabled) << c.format;
        EXPECT_EQ(p.dgps->Checked(), c.dgpsChecked) << c.format;
        EXPECT_EQ(p.glonass->Enabled(), c.glonassEnabled) << c.format;
        EXPECT_EQ(p.glonass->Checked(), c.glonassChecked) << c.format;
        halvork::LogList expected;
        // The expected list is built with the same library function, so the test checks which
        // format and switches the page passes on, not what logs a format consists of. The rate of
        // 1 is the one stored in the group.
        halvork::AppendFormatLogs(expected, halvork::CorrectionFormatIndex(halvork::Wide(c.format)), 1, 0,
                                  c.dgpsChecked, c.glonassChecked, true);
        // The visible rows and the vector kept in shown are separate, so both are compared.
        ASSERT_EQ(p.logs->Count(), static_cast<int>(expected.size())) << c.format;
        EXPECT_EQ(p.shown, expected) << c.format;
    }
    editor.Destroy();
}

// Plays every case twice on one group, first ending with Cancel and then with OK. Cancel has to
// come first, because the group must still equal its snapshot then, while OK rewrites it for the
// case's check.
TEST_F(EditorPorts, PageActionsSetTheGroupFieldsAtOk)
{
    using Editor = TFormEditConfiguration;
    const struct {
        const char* what;
        // Becomes the GroupType the editor opens with, so it must fit the page accessor that act
        // uses: BasePage for a base, RoverPage for a rover.
        uint8_t mode;
        // Runs inside the modal step, once for each button and on a new editor, so it must not
        // rely on what an earlier run did.
        std::function<void(Editor&)> act;
        std::function<void(const ISGroup&)> check;
    } cases[] = {
        {"base COM1 RTCMV3 at 5 s", halvork::kGroupRtkBase,
         [](Editor& e) {
             auto& p = e.BasePage(0);
             p.output->SetChecked(true);
             p.format->SetText("RTCMV3");
             p.rate->SetText("5.0");
         },
         [](const ISGroup& g) {
             const auto& r = g.CorrectionPorts[0];
             EXPECT_EQ(r.CorrType, 2);
             EXPECT_EQ(r.TraFormat, u"RTCMV3");
             EXPECT_EQ(r.TraDataRate, 5.0);
             // These two follow from choosing RTCMV3, which unchecks DGPS and checks GLONASS. The
             // action itself touches neither box.
             EXPECT_FALSE(r.TraDGPS);
             EXPECT_TRUE(r.TraGLOCorr);
             // Without this the loop below would pass on an empty list.
             ASSERT_FALSE(r.Logs.empty());
             for (const auto& log : r.Logs)
                 EXPECT_EQ(log.Port, halvork::kLogCom1);
         }},
        {"base radio switched off", halvork::kGroupRtkBase,
         [](Editor& e) { e.BasePage(2).output->SetChecked(false); },
         [](const ISGroup& g) {
             // The loop below stores this record with CorrType 2, so the 0 here shows that OK
             // wrote the switch.
             EXPECT_EQ(g.CorrectionPorts[2].CorrType, 0);
             EXPECT_TRUE(g.CorrectionPorts[2].Logs.empty());
             EXPECT_EQ(g.CorrectionPorts[2].TraFormat, u"RTCA") << "nothing else changes";
         }},
        {"Bluetooth typed text writes both ports", halvork::kGroupRtkBase,
         [](Editor& e) {
             // Base page 3 serves two records, CorrectionPorts[3] for XCOM2 and [4] for XCOM3. The
             // text in bluetoothPorts decides which of them OK writes.
             auto& p = e.BasePage(3);
             p.output->SetChecked(true);
             p.format->SetText("CMR");
             // This text names neither port, and the page then treats it like the choice of both.
             p.bluetoothPorts->SetText("both please");
         },
         [](const ISGroup& g) {
             for (size_t i : {3u, 4u}) {
                 EXPECT_EQ(g.CorrectionPorts[i].CorrType, 2) << i;
                 EXPECT_EQ(g.CorrectionPorts[i].TraFormat, u"CMR") << i;
                 ASSERT_FALSE(g.CorrectionPorts[i].Logs.empty()) << i;
                 // Both records get the same format, but their logs carry different ports: record
                 // 3 holds kLogXCom2 and record 4 kLogXCom3.
                 EXPECT_EQ(g.CorrectionPorts[i].Logs.front().Port, i == 3 ? halvork::kLogXCom2 : halvork::kLogXCom3);
             }
         }},
        {"Bluetooth XCOM3 only", halvork::kGroupRtkBase,
         [](Editor& e) {
             auto& p = e.BasePage(3);
             p.output->SetChecked(true);
             p.bluetoothPorts->SetText("XCOM3");
         },
         [](const ISGroup& g) {
             EXPECT_EQ(g.CorrectionPorts[3].CorrType, 0) << "not written";
             EXPECT_EQ(g.CorrectionPorts[4].CorrType, 2);
             EXPECT_EQ(g.CorrectionPorts[4].Logs.front().Port, halvork::kLogXCom3);
         }},
        {"rover COM1 inbound RTCA", halvork::kGroupRtkRover,
         [](Editor& e) {
             auto& p = e.RoverPage(0);
             // The use is set before the format, because a change of use decides which formats the
             // list offers.
             p.use->SetText("Inbound RTK corrections");
             p.format->SetText("RTCA");
         },
         [](const ISGroup& g) {
             const auto& r = g.RoverPorts[0];
             EXPECT_EQ(r.RoverPortUsage, 0);
             EXPECT_EQ(r.RoverLogType, 2);
             // An inbound port gets CorrType 1 and its format goes to RecFormat. The data log case
             // below gets CorrType 2.
             EXPECT_EQ(r.CorrType, 1);
             EXPECT_EQ(r.RecFormat, u"RTCA");
         }},
        {"rover XCOM3 data logs", halvork::kGroupRtkRover,
         [](Editor& e) {
             auto& p = e.RoverPage(4);
             p.use->SetText("Output of data logs");
             p.format->SetText("NMEA All");
         },
         [](const ISGroup& g) {
             const auto& r = g.RoverPorts[4];
             EXPECT_EQ(r.RoverPortUsage, 1);
             // For data logs this is the position in the format list counted from 0: NMEA Position
             // 0, NMEA Pos & Vel 1, NMEA All 2.
             EXPECT_EQ(r.RoverLogType, 2);
             EXPECT_EQ(r.CorrType, 2);
             // The action sets no rate, so this is the one the page picks when the use becomes
             // data logs. The expected value goes through TextToNumber because that yields 0.1 in
             // float precision, which does not equal the double literal 0.1.
             EXPECT_EQ(r.TraDataRate, halvork::TextToNumber("0.1"));
             ASSERT_FALSE(r.Logs.empty());
             EXPECT_EQ(r.Logs.front().Port, halvork::kLogXCom3);
         }},
        {"rover mode switches the base outputs off", halvork::kGroupRtkRover, [](Editor&) {},
         [](const ISGroup& g) {
             // The action is empty on purpose: opening the group in rover mode and pressing OK is
             // enough to clear the radio output stored below.
             EXPECT_EQ(g.CorrectionPorts[2].CorrType, 0);
             EXPECT_TRUE(g.CorrectionPorts[2].Logs.empty());
         }},
    };
    for (const auto& c : cases) {
        ISGroup group;
        halvork::SetGroupName(group, "Ports");
        group.GroupType = c.mode;
        // The radio output starts switched on with a format, which the two cases about switching
        // it off depend on.
        group.CorrectionPorts[2].CorrType = 2;
        group.CorrectionPorts[2].TraFormat = u"RTCA";
        group.CorrectionPorts[2].TraDataRate = 1;
        // Taken before an editor sees the group, so the comparison after Cancel covers whatever
        // ISGroup's equality looks at.
        const ISGroup before = group;
        for (const int button : {vcl::mrCancel, vcl::mrOk}) {
            TFormEditConfiguration editor(true, {}, group);
            // The step must be queued before ShowModal. It captures by reference, which holds
            // because the modal loop ends within the same pass of the loop.
            owl::PushModalStep([&](owl::TWindow&) {
                c.act(editor);
                (button == vcl::mrOk ? editor.ButtonOK() : editor.ButtonCancel()).Click();
                // A refused OK leaves the editor open with mrNone. Cancel then closes it, as
                // ShowModal would otherwise not return, and the ASSERT below fails on the
                // differing result.
                if (editor.ModalResult() == vcl::mrNone) {
                    ADD_FAILURE() << c.what << ": OK refused with " << editor.LabelLogCount().Caption();
                    editor.ButtonCancel().Click();
                }
            });
            ASSERT_EQ(editor.ShowModal(), button) << c.what;
            if (button == vcl::mrCancel) {
                EXPECT_TRUE(group == before) << c.what << ": Cancel leaves the group";
            }
        }
        // The checks do not name their case themselves, so the trace adds it to their failure
        // messages.
        SCOPED_TRACE(c.what);
        c.check(group);
    }
    // A message box or form that no step was waiting for would be counted here, even if the other
    // expectations held.
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Opens a base group with one port of unknown format and rate and one Bluetooth record, then
// follows the log total while outputs are switched. The total is the file logs plus the rows of
// the enabled port pages.
TEST_F(EditorPorts, OpeningShowsStoredChoicesAndCountsThePortLogs)
{
    ISGroup group;
    group.GroupType = halvork::kGroupRtkBase;
    group.RtkBase.Enabled = true;
    group.CorrectionPorts[1].CorrType = 2;
    group.CorrectionPorts[1].TraFormat = u"nonsense";
    group.CorrectionPorts[1].TraDataRate = 7;
    group.CorrectionPorts[1].Logs = {SomeLog(1)};
    // Record 4 alone is switched on and has logs, so the Bluetooth page must take its values from
    // there and not from record 3.
    group.CorrectionPorts[4].CorrType = 2;
    group.CorrectionPorts[4].TraFormat = u"RTCMV3";
    group.CorrectionPorts[4].TraDataRate = 10;
    group.CorrectionPorts[4].Logs = {SomeLog(5)};
    TFormEditConfiguration editor(true, {}, group);
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        EXPECT_EQ(editor.PageControlFile().TabCaptions(),
                  (std::vector<std::string>{"File", "RTK Base", "COM1", "COM2", "Internal Radio", "Bluetooth"}));
        auto& com2 = editor.BasePage(1);
        EXPECT_EQ(com2.format->Text(), "CMR") << "unknown format: the first";
        EXPECT_EQ(com2.rate->Text(), "1.0") << "unknown rate: the first";
        EXPECT_NE(com2.shown, group.CorrectionPorts[1].Logs) << "an enabled output shows the default set";
        auto& bt = editor.BasePage(3);
        EXPECT_EQ(bt.bluetoothPorts->Text(), "XCOM3");
        EXPECT_EQ(bt.format->Text(), "RTCMV3") << "the XCOM3 record";
        EXPECT_EQ(bt.rate->Text(), "10.0");
        EXPECT_TRUE(bt.output->Checked());
        EXPECT_TRUE(bt.comm.note->Enabled());
        EXPECT_FALSE(editor.BasePage(2).comm.note->Enabled()) << "the radio note follows the radio output";
        // The file list counts towards the total only while logging to disk is checked, so its
        // share is worked out the same way here.
        const int file = editor.CheckBoxFileLogDataToDisk().Checked() ? editor.ListViewFileDataLogs().Count() : 0;
        EXPECT_EQ(Count(editor), file + com2.logs->Count() + bt.logs->Count());
        bt.bluetoothPorts->SetText("XCOM2 and XCOM3");
        // The page has one list for both ports, so with 6 rows, say, choosing both raises its
        // share of the total from 6 to 12.
        EXPECT_EQ(Count(editor), file + com2.logs->Count() + 2 * bt.logs->Count()) << "both ports count twice";
        // Remembered now, because switching the output off empties the list.
        const int listed = com2.logs->Count();
        com2.output->SetChecked(false);
        EXPECT_EQ(com2.logs->Count(), 0);
        EXPECT_EQ(Count(editor), file + 2 * bt.logs->Count());
        for (bool enabled : {com2.format->Enabled(), com2.rate->Enabled(), com2.dgps->Enabled(),
                             com2.glonass->Enabled(), com2.comm.box->Enabled(), com2.comm.edit->Enabled()})
            EXPECT_FALSE(enabled);
        com2.output->SetChecked(true);
        EXPECT_EQ(com2.logs->Count(), listed) << "the default set again";
        bt.output->SetChecked(false);
        EXPECT_FALSE(bt.comm.note->Enabled());
        EXPECT_FALSE(bt.bluetoothPorts->Enabled());
        for (int i = 0; i < 4; ++i) {
            // File and RTK Base come first, so base page i is tab i + 2.
            editor.PageControlFile().SelectTab(i + 2);
            EXPECT_TRUE(owl::uitest::Screenshot(
                editor, owl::uitest::ScreenshotPath("halvork-editor-base-" + std::to_string(i) + ".png")));
        }
        EXPECT_EQ(owl::uitest::CutLabels(editor), std::vector<std::string>{});
        editor.ButtonCancel().Click();
    });
    editor.ShowModal();

    ISGroup neither = group;
    // Record 4 keeps CorrType 2 and loses just its logs, yet the page then shows both ports. The
    // stored logs, not CorrType, decide the choice shown.
    neither.CorrectionPorts[4].Logs.clear();
    TFormEditConfiguration second(true, {}, neither);
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(second.BasePage(3).bluetoothPorts->Text(), "XCOM2 and XCOM3");
    second.Destroy();
}

// Checks that a rover port shows its stored logs unchanged, where an enabled base output is given
// the default set, and that changing the use swaps the controls and the port's share of the log
// total.
TEST_F(EditorPorts, RoverPagesShowStoredLogsAndFollowTheUse)
{
    ISGroup group;
    group.GroupType = halvork::kGroupRtkRover;
    group.RoverPorts[1].RoverPortUsage = halvork::kRoverLogOutput;
    group.RoverPorts[1].RoverLogType = 1;
    group.RoverPorts[1].TraDataRate = 5;
    group.RoverPorts[1].CustomSetting = true;
    // Two equal entries show that duplicates are kept: the page shows both and they add 2 to the
    // total.
    group.RoverPorts[1].Logs = {SomeLog(1), SomeLog(1)};
    TFormEditConfiguration editor(true, {}, group);
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        EXPECT_EQ(editor.PageControlFile().TabCaptions(),
                  (std::vector<std::string>{"File", "COM1", "COM2", "Internal Radio", "Bluetooth XCOM2",
                                            "Bluetooth XCOM3"}));
        auto& com2 = editor.RoverPage(1);
        EXPECT_EQ(com2.shown, group.RoverPorts[1].Logs) << "stored logs as they are";
        EXPECT_EQ(com2.format->Text(), "NMEA Pos & Vel");
        EXPECT_EQ(com2.rate->Text(), "5.0");
        EXPECT_EQ(Count(editor), 2 + (editor.CheckBoxFileLogDataToDisk().Checked() ? editor.ListViewFileDataLogs().Count() : 0));
        auto& com1 = editor.RoverPage(0);
        EXPECT_EQ(com1.group->GetWindowText(), "Not used");
        EXPECT_FALSE(com1.comm.box->Enabled());
        // Taken while COM1 is unused, so the same number must return once COM1 stops putting out
        // logs.
        const int before = Count(editor);
        com1.use->SetText("Output of data logs");
        EXPECT_EQ(ComboItems(*com1.format), (std::vector<std::string>{"NMEA Position", "NMEA Pos & Vel", "NMEA All"}));
        EXPECT_EQ(com1.rate->Text(), "0.1");
        EXPECT_EQ(com1.group->GetWindowText(), "Data logs");
        EXPECT_GT(com1.logs->Count(), 0);
        EXPECT_EQ(Count(editor), before + com1.logs->Count());
        EXPECT_TRUE(com1.comm.box->Enabled());
        // Rover mode has no RTK Base tab, so COM1 is tab 1. The page is brought to the front
        // before its controls are asked for visibility.
        editor.PageControlFile().SelectTab(1);
        EXPECT_TRUE(com1.logs->Visible());
        com1.use->SetText("Inbound RTK corrections");
        EXPECT_FALSE(com1.logs->Visible());
        EXPECT_FALSE(com1.rate->Visible());
        EXPECT_TRUE(com1.format->Visible());
        EXPECT_EQ(Count(editor), before) << "only ports putting out logs count";
        // The two Bluetooth ports have a page each here, which makes five rover pages, and only
        // the File tab precedes them.
        for (int i = 0; i < 5; ++i) {
            editor.PageControlFile().SelectTab(i + 1);
            EXPECT_TRUE(owl::uitest::Screenshot(
                editor, owl::uitest::ScreenshotPath("halvork-editor-rover-" + std::to_string(i) + ".png")));
        }
        EXPECT_EQ(owl::uitest::CutLabels(editor), std::vector<std::string>{});
        editor.ButtonCancel().Click();
    });
    editor.ShowModal();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// While the configuration is no RTK base, the base output page in front is
// covered by its panel; the base switch uncovers them at once.
TEST_F(EditorPorts, InactivePanelsCoverTheBaseOutputPagesOfNoBase)
{
    ISGroup group;
    // The group type is base but RtkBase.Enabled keeps its default, which leaves the base switch
    // unchecked and the panels in use.
    group.GroupType = halvork::kGroupRtkBase;
    group.CorrectionPorts[0].CorrType = 2;
    TFormEditConfiguration editor(true, {}, group);
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        auto& pages = editor.PageControlFile();
        // Returns the state of the four panels together, so one comparison shows that the right
        // page is covered and that the others are not.
        const auto covered = [&] {
            std::vector<bool> out;
            for (int i = 0; i < 4; ++i)
                out.push_back(editor.BasePage(i).inactive->Visible());
            return out;
        };
        EXPECT_FALSE(editor.CheckBoxBaseConfigure().Checked());
        EXPECT_EQ(covered(), std::vector<bool>(4, false)) << "the RTK Base page is in front";
        for (int i = 0; i < 4; ++i) {
            pages.SelectTab(i + 2);
            std::vector<bool> expected(4, false);
            // Only the page in front is covered: for i = 1 tab 3 is selected and the expected
            // state is false, true, false, false.
            expected[static_cast<size_t>(i)] = true;
            EXPECT_EQ(covered(), expected) << i;
            EXPECT_EQ(editor.BasePage(i).inactive->Caption(),
                      "The receiver must be configured as an RTK base to send RTK corrections.");
        }
        pages.SelectTab(2);
        EXPECT_TRUE(owl::uitest::Screenshot(editor, owl::uitest::ScreenshotPath("halvork-editor-base-inactive.png")));
        EXPECT_TRUE(editor.BasePage(0).output->Checked()) << "the page beneath keeps its state";
        // The switch sits on another page than the one in front, so the panel has to react to the
        // switch itself and not to a change of tab.
        editor.CheckBoxBaseConfigure().SetChecked(true);
        EXPECT_EQ(covered(), std::vector<bool>(4, false));
        EXPECT_TRUE(owl::uitest::Screenshot(editor, owl::uitest::ScreenshotPath("halvork-editor-base-active.png")));
        editor.CheckBoxBaseConfigure().SetChecked(false);
        EXPECT_EQ(covered(), (std::vector<bool>{true, false, false, false}));
        pages.SelectTab(0);
        // The configuration is still no base, but with the File page in front no panel is shown.
        EXPECT_EQ(covered(), std::vector<bool>(4, false));
        editor.ButtonCancel().Click();
    });
    editor.ShowModal();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Edits the COM1 settings in the nested form, first cancelled and then accepted, and closes the
// editor with the custom box off in one run and on in the other. The new settings live in the page
// until the editor's OK.
TEST_F(EditorPorts, PortSettingsReachTheGroupOnlyAtOkWithTheBoxChecked)
{
    for (const bool box : {false, true}) {
        ISGroup group;
        halvork::SetGroupName(group, "Ports");
        group.GroupType = halvork::kGroupRtkBase;
        group.RtkBase.Enabled = true;
        group.CorrectionPorts[0].CorrType = 2;
        // The stored flag checks the box, and the edit button is enabled only while the box is
        // checked.
        group.CorrectionPorts[0].CustomSetting = true;
        const halvork::ComPortSettings stored = group.CorrectionPorts[0].Settings;
        TFormEditConfiguration editor(true, {}, group);
        owl::PushModalStep([&](owl::TWindow&) {
            auto& comm = editor.BasePage(0).comm;
            editor.PageControlFile().SelectTab(2);
            const std::string shown = comm.label->Caption();
            EXPECT_EQ(shown, halvork::ComPortSettingsText(stored));
            EXPECT_TRUE(comm.edit->Enabled());
            // Queued before the click, because the click opens the form modally and comes back
            // when this nested step has closed it.
            owl::PushModalStep([](owl::TWindow& w) {
                auto& form = dynamic_cast<halvork::TComPortSettingForm&>(w);
                EXPECT_EQ(form.GetCaption(), "COM1");
                form.CbSpeed().SetItemIndex(0);
                form.CancelButton().Click();
            });
            comm.edit->Click();
            EXPECT_EQ(comm.label->Caption(), shown) << "Cancel changes nothing";
            owl::PushModalStep([](owl::TWindow& w) {
                auto& form = dynamic_cast<halvork::TComPortSettingForm&>(w);
                // Entry 2 is the speed of 38400 that the last expectation looks for.
                form.CbSpeed().SetItemIndex(2);
                form.OKButton().Click();
            });
            comm.edit->Click();
            EXPECT_NE(comm.label->Caption(), shown) << "OK shows the new settings at once";
            EXPECT_TRUE(group.CorrectionPorts[0].Settings == stored) << "the group only at the editor's OK";
            comm.box->SetChecked(box);
            EXPECT_EQ(comm.edit->Enabled(), box);
            editor.ButtonOK().Click();
        });
        ASSERT_EQ(editor.ShowModal(), vcl::mrOk);
        EXPECT_EQ(group.CorrectionPorts[0].CustomSetting, box);
        // With the box checked the chosen speed must arrive. With it unchecked the speed must not
        // be 38400, so the edited copy was dropped although its form was closed with OK.
        EXPECT_EQ(group.CorrectionPorts[0].Settings.Speed == 38400, box) << box;
    }
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace

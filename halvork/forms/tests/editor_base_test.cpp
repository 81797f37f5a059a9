// The configuration editor's RTK Base page: the base position shown in
// degrees, minutes and seconds and written back at OK, the limits of the
// position fields, the enabling rules, the station ID kept valid for its
// format while it is typed, and Cancel leaving the group as it was.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvork/forms/formeditconfiguration.h"
#include "halvork/forms/groupaccess.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using halvork::ISGroup;
using halvork::TFormEditConfiguration;

// The editors here are driven in two ways: through ShowModal with a queued step when OK or Cancel
// matters, or through Create and Destroy when only the controls' behaviour does.
class EditorBase : public owl::uitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Done before a test builds its editor, so all of them find the library opened on the same
        // path.
        halvork::OpenLibrary("/nonexistent/", 0);
    }
    // Answers the next message box, keeping its text.
    static void AnswerBox(std::string* text)
    {
        // Queue this before the action that opens the box; `text` must live until the box has been
        // answered.
        owl::PushModalStep([text](owl::TWindow& box) {
            *text = box.GetDlgItemText(owl::IDC_MESSAGEBOX_TEXT);
            dynamic_cast<owl::TDialog&>(box).PressButton(owl::IDOK);
        });
    }
};

// A base configuration at a known position, its ID chosen by the user.
ISGroup KnownBase(double latitude, double longitude, double height)
{
    // Format and Id are left at the group's defaults; tests that depend on them set them
    // afterwards.
    ISGroup group;
    halvork::SetGroupName(group, "Base");
    group.GroupType = halvork::kGroupRtkBase;
    group.RtkBase.Enabled = true;
    group.RtkBase.FixedPos = true;
    group.RtkBase.Position.SetLatitude(latitude);
    group.RtkBase.Position.SetLongitude(longitude);
    group.RtkBase.Position.SetHeight(height);
    group.RtkBase.CustomID = true;
    return group;
}

// The user's typing at the end of the edit's text.
void TypeAtEnd(vcl::TEdit& edit, const std::string& keys)
{
    for (char key : keys) {
        // The caret is moved before every key, since the edit may rewrite its text after one
        // (upper case, or a character taken back). The keys go in singly, so the checks run on
        // each intermediate text, as they would not with SetText.
        edit.SetSelStart(static_cast<int>(edit.Text().size()));
        edit.Type(key);
    }
}

// Runs `act` on the open editor, then presses OK or Cancel.
int RunEditor(TFormEditConfiguration& editor, const std::function<void()>& act, bool ok)
{
    // The step runs inside ShowModal below, so `act` sees the editor open and filled.
    owl::PushModalStep([&](owl::TWindow&) {
        act();
        (ok ? editor.ButtonOK() : editor.ButtonCancel()).Click();
        // A refused OK leaves the result at mrNone and the editor open. Without the Cancel here
        // ShowModal would not return, and the test would hang instead of failing.
        if (editor.ModalResult() == vcl::mrNone) {
            ADD_FAILURE() << "OK refused";
            editor.ButtonCancel().Click();
        }
    });
    return editor.ShowModal();
}

TEST_F(EditorBase, PositionShowsAsDegreesMinutesSecondsAndSavesBack)
{
    // For -73.25 the degrees are 73, 0.25 x 60 gives 15 minutes, and the sign becomes W. For
    // 12.3456789 the fraction gives 20.740734 minutes, and 0.740734 x 60 gives 44.44404 seconds.
    // At -0.1 the degrees read "0", so only the S tells that the value is negative.
    const struct {
        double latitude, longitude, height;
        std::vector<std::string> lat, lon;  // degrees, minutes, seconds, hemisphere
        const char* heightText;
    } cases[] = {
        {45.5, -73.25, 100.1234, {"45", "30", "00.00000", "N"}, {"73", "15", "00.00000", "W"}, "100.123"},
        {-33.5, 200, 0, {"33", "30", "00.00000", "S"}, {"200", "00", "00.00000", "E"}, "0.000"},
        {-0.1, 12.3456789, -12.5, {"0", "06", "00.00000", "S"}, {"12", "20", "44.44404", "E"}, "-12.500"},
    };
    for (const auto& c : cases) {
        ISGroup group = KnownBase(c.latitude, c.longitude, c.height);
        // Copied before the editor opens, because OK writes into `group` itself.
        const halvork::BasePosition stored = group.RtkBase.Position;
        TFormEditConfiguration editor(true, {}, group);
        ASSERT_EQ(RunEditor(editor,
                      [&] {
                          EXPECT_EQ((std::vector<std::string>{editor.EditBaseLatDegrees().Text(),
                                                              editor.EditBaseLatMinutes().Text(),
                                                              editor.EditBaseLatSeconds().Text(),
                                                              editor.ComboBoxBaseNorthing().Text()}),
                                    c.lat);
                          EXPECT_EQ((std::vector<std::string>{editor.EditBaseLonDegrees().Text(),
                                                              editor.EditBaseLonMinutes().Text(),
                                                              editor.EditBaseLonSeconds().Text(),
                                                              editor.ComboBoxBaseLonEasting().Text()}),
                                    c.lon);
                          EXPECT_EQ(editor.EditBaseEllHeight().Text(), c.heightText);
                      },
                      true),
                  vcl::mrOk);
        const halvork::BasePosition& saved = group.RtkBase.Position;
        // Seconds are read in single precision, as every number the editor
        // saves: a few micro-seconds of arc at most.
        EXPECT_NEAR(saved.Latitude(), stored.Latitude(), 1e-8) << c.latitude;
        EXPECT_NEAR(saved.Longitude(), stored.Longitude(), 1e-8) << c.longitude;
        // The height must come back exactly: it is held to thousandths, and the edit shows three
        // decimals, so nothing is lost on the way.
        EXPECT_DOUBLE_EQ(saved.Height(), stored.Height()) << c.height;
    }
    // The rounding happens when the height is set, not in the editor: 100.1234 is already 100.123
    // in the group.
    EXPECT_DOUBLE_EQ(KnownBase(0, 0, 100.1234).RtkBase.Position.Height(), 100.123);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(EditorBase, TypedPositionIsSavedWithItsHemispheres)
{
    ISGroup group = KnownBase(0, 0, 0);
    TFormEditConfiguration editor(true, {}, group);
    ASSERT_EQ(RunEditor(editor,
                  [&] {
                      editor.EditBaseLatDegrees().SetText("33");
                      editor.EditBaseLatMinutes().SetText("30");
                      // Index 1 is the southern, and below the western, hemisphere; it alone makes
                      // the saved value negative, as the degrees are typed without a sign.
                      editor.ComboBoxBaseNorthing().SetItemIndex(1);
                      editor.EditBaseLonDegrees().SetText("200");
                      // The minutes stay 0, so the longitude is 200 + 36 / 3600 = 200.01 degrees,
                      // negative for west.
                      editor.EditBaseLonSeconds().SetText("36");
                      editor.ComboBoxBaseLonEasting().SetItemIndex(1);
                      // The fourth decimal is rounded away when saved: 12.3456 becomes 12.346.
                      editor.EditBaseEllHeight().SetText("12.3456");
                      // The fifth choice stands for the 10.0 expected in AvgMin below.
                      editor.ComboBoxBasePosAvgTime().SetItemIndex(4);
                  },
                  true),
              vcl::mrOk);
    EXPECT_DOUBLE_EQ(group.RtkBase.Position.Latitude(), -33.5);
    EXPECT_DOUBLE_EQ(group.RtkBase.Position.Longitude(), -200.01);
    EXPECT_DOUBLE_EQ(group.RtkBase.Position.Height(), 12.346);
    EXPECT_EQ(group.RtkBase.AvgMin, 10.0);

    // Unreadable fields are saved as 0.
    TFormEditConfiguration again(true, {}, group);
    // Opened on the group just saved: with the minutes emptied, 33 degrees south remain and -33.5
    // becomes -33.
    ASSERT_EQ(RunEditor(again, [&] { again.EditBaseLatMinutes().SetText(""); }, true), vcl::mrOk);
    EXPECT_DOUBLE_EQ(group.RtkBase.Position.Latitude(), -33.0);
}

// Typing into the position fields: what the limiter keeps and what it takes back.
TEST_F(EditorBase, PositionFieldsStayWithinTheirLimits)
{
    ISGroup group = KnownBase(0, 0, 0);
    TFormEditConfiguration editor(true, {}, group);
    // Created without a modal loop: the limits act on the edits as soon as the window exists.
    ASSERT_TRUE(editor.Create());
    using Field = vcl::TEdit& (TFormEditConfiguration::*)();
    // The steps share one editor and build on each other, so their order matters. With 90 degrees
    // in place the minutes can only be 0, and "9" ends as "00"; they accept 59 only after the
    // degrees went down to 89. A refused text gives way to the last accepted one: "91" goes back
    // to "90", and "-1001" to the "-" before it. The lone "-" must be accepted, or no negative
    // height could be typed.
    const struct {
        Field field;
        const char* typed;
        const char* shown;
    } steps[] = {
        {&TFormEditConfiguration::EditBaseLatDegrees, "90", "90"},
        {&TFormEditConfiguration::EditBaseLatMinutes, "9", "00"},  // beyond 90 degrees: maximum 0
        {&TFormEditConfiguration::EditBaseLatSeconds, "1", "00.00000"},
        {&TFormEditConfiguration::EditBaseLatDegrees, "91", "90"},
        {&TFormEditConfiguration::EditBaseLatDegrees, "+5", "90"},
        {&TFormEditConfiguration::EditBaseLatDegrees, "89", "89"},
        {&TFormEditConfiguration::EditBaseLatMinutes, "59", "59"},
        {&TFormEditConfiguration::EditBaseLatMinutes, "60", "59"},
        {&TFormEditConfiguration::EditBaseLatSeconds, "59.99999", "59.99999"},
        {&TFormEditConfiguration::EditBaseLatSeconds, "60", "59.99999"},
        {&TFormEditConfiguration::EditBaseLonDegrees, "200", "200"},
        {&TFormEditConfiguration::EditBaseLonDegrees, "360", "360"},
        {&TFormEditConfiguration::EditBaseLonMinutes, "1", "00"},
        {&TFormEditConfiguration::EditBaseLonDegrees, "361", "360"},
        {&TFormEditConfiguration::EditBaseEllHeight, "-", "-"},
        {&TFormEditConfiguration::EditBaseEllHeight, "-1001", "-"},
        {&TFormEditConfiguration::EditBaseEllHeight, "-1000", "-1000"},
    };
    for (const auto& s : steps) {
        vcl::TEdit& edit = (editor.*s.field)();
        // SetText replaces the whole content, so the limiter judges the finished text and not one
        // key at a time.
        edit.SetText(s.typed);
        EXPECT_EQ(edit.Text(), s.shown) << "typed " << s.typed;
    }
    // The length limit does not do the limiter's work: "91" and "+5" both fit into three
    // characters and are still refused.
    EXPECT_EQ(editor.EditBaseLatDegrees().GetTextLimit(), 3u);
    editor.Destroy();
}

// A mode change shows the stored position again, whatever the edits held.
TEST_F(EditorBase, ReloadShowsTheStoredPositionWhateverWasTyped)
{
    // Both values lie at the very end of their range, where minutes and seconds can only be 0.
    // That makes the reload hard: the limits that go with the typed 89 and 359 degrees must not
    // get in the way of the stored values.
    ISGroup group = KnownBase(90, -360, 0);
    TFormEditConfiguration editor(true, {}, group);
    ASSERT_TRUE(editor.Create());
    editor.EditBaseLatDegrees().SetText("89");
    editor.EditBaseLatMinutes().SetText("59");
    editor.EditBaseLatSeconds().SetText("59");
    editor.EditBaseLonDegrees().SetText("359");
    editor.EditBaseLonMinutes().SetText("59");
    // The handler is called without choosing another mode; the call alone has to fill the page
    // from the stored position.
    editor.ComboBoxModeChange(true);
    EXPECT_EQ((std::vector<std::string>{editor.EditBaseLatDegrees().Text(), editor.EditBaseLatMinutes().Text(),
                                        editor.EditBaseLatSeconds().Text(), editor.EditBaseLonDegrees().Text(),
                                        editor.EditBaseLonMinutes().Text()}),
              (std::vector<std::string>{"90", "00", "00.00000", "360", "00"}));
    editor.Destroy();
}

TEST_F(EditorBase, ControlsFollowTheBaseSwitchAndTheChoices)
{
    // The group is of the base kind, so its page is shown, but its base switch is off. The stored
    // choices, known position and own ID, take effect only once the switch is on.
    ISGroup group = KnownBase(45.5, -73.25, 100.1234);
    group.RtkBase.Enabled = false;
    TFormEditConfiguration editor(true, {}, group);
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(editor));
        const halvork::RtkBasePage& b = editor.BaseRtkControls();
        // The controls are sorted by what enables them. All need the base switch; `known` and
        // `averaged` also need their own position choice, `ids` needs nothing more, and
        // `specified` needs the choice of an own ID. A control added to the page belongs in one of
        // these lists.
        const std::vector<owl::TWindow*> known = {b.knownGroup,  b.latLabel,   b.latDegrees, b.latMinutes,
                                                  b.latSeconds,  b.northing,   b.lonLabel,   b.lonDegrees,
                                                  b.lonMinutes,  b.lonSeconds, b.easting,    b.heightLabel,
                                                  b.ellHeight};
        const std::vector<owl::TWindow*> averaged = {b.averageGroup, b.avgTimeLabel, b.avgTime};
        const std::vector<owl::TWindow*> ids = {b.defaultId, b.specifyId, b.formatLabel, b.txFormat, b.note};
        const std::vector<owl::TWindow*> specified = {b.idLabel, b.id};
        // The window text in the message tells which control of the list failed.
        const auto expectEnabled = [](const std::vector<owl::TWindow*>& controls, bool enabled, const char* what) {
            for (owl::TWindow* c : controls)
                EXPECT_EQ(c->IsWindowEnabled(), enabled) << what << " " << c->GetWindowText();
        };
        const auto shoot = [&](const char* name) {
            EXPECT_TRUE(owl::uitest::Screenshot(
                editor, owl::uitest::ScreenshotPath(std::string("halvork-editor-rtkbase-") + name + ".png")));
        };
        EXPECT_EQ(editor.PageControlFile().TabCaptions(),
                  (std::vector<std::string>{"File", "RTK Base", "COM1", "COM2", "Internal Radio", "Bluetooth"}));
        // The editor opens on the page of the configuration's kind, not on the first tab.
        EXPECT_EQ(editor.PageControlFile().ActivePage(), &editor.TabSheetRTKBase()) << "in front when opened";
        // Stored as no base: unchecked, disabled, everything off.
        EXPECT_FALSE(editor.CheckBoxBaseConfigure().Checked());
        EXPECT_FALSE(editor.CheckBoxBaseConfigure().Enabled());
        EXPECT_EQ(editor.CheckBoxBaseConfigure().GetWindowText(), "Configure as RTK base ");
        expectEnabled({b.fixedKnown, b.fixedAverage}, false, "off");
        expectEnabled(known, false, "off");
        expectEnabled(averaged, false, "off");
        expectEnabled(ids, false, "off");
        expectEnabled(specified, false, "off");
        shoot("off");

        // Checking it from code works although the box is disabled for the user, and it runs the
        // enabling rules just as a click would.
        editor.CheckBoxBaseConfigure().SetChecked(true);
        expectEnabled(known, true, "known");
        expectEnabled(averaged, false, "known");
        expectEnabled(ids, true, "known");
        expectEnabled(specified, true, "specified");
        EXPECT_EQ(owl::uitest::CutLabels(editor), std::vector<std::string>{});
        shoot("known-specified");

        // Choosing one radio button clears its partner, so the two position groups swap their
        // state in one step.
        editor.RadioButtonBaseFixedAverage().SetChecked(true);
        EXPECT_FALSE(editor.RadioButtonBaseFixedKnown().Checked());
        expectEnabled(known, false, "averaged");
        expectEnabled(averaged, true, "averaged");
        editor.RadioButtonBaseDefaultID().SetChecked(true);
        EXPECT_FALSE(editor.RadioButtonBaseSpecifyID().Checked());
        // The ID buttons form a group of their own: choosing there must not clear the position
        // choice made above.
        EXPECT_TRUE(editor.RadioButtonBaseFixedAverage().Checked()) << "two choices";
        expectEnabled(ids, true, "default");
        // Only the ID edit and its label go off; the format stays open to choice, since the
        // default ID depends on it.
        expectEnabled(specified, false, "default");
        shoot("averaged-default");

        editor.RadioButtonBaseFixedKnown().SetChecked(true);
        expectEnabled(known, true, "known again");
        expectEnabled(averaged, false, "known again");
        editor.ButtonCancel().Click();
    });
    editor.ShowModal();
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

TEST_F(EditorBase, DefaultIdOfEachFormatIsShownAndStored)
{
    // The format's name is compared without regard to case, as "rtca" gives AAAA, and an unknown
    // format falls back to "0".
    const struct {
        const char16_t* format;
        const char* shown;
    } cases[] = {
        {u"CMR", "0"}, {u"CMR+", "0"}, {u"rtca", "AAAA"}, {u"RTCM", "0"}, {u"RTCMV3", "0"}, {u"unknown", "0"},
    };
    for (const auto& c : cases) {
        ISGroup group = KnownBase(1, 2, 3);
        group.RtkBase.CustomID = false;
        group.RtkBase.Format = c.format;
        // An ID left over from earlier: as the group asks for the default, 17 must neither be
        // shown nor be saved.
        group.RtkBase.Id = u"17";
        TFormEditConfiguration editor(true, {}, group);
        ASSERT_EQ(RunEditor(editor,
                      [&] {
                          EXPECT_TRUE(editor.RadioButtonBaseDefaultID().Checked());
                          EXPECT_EQ(editor.EditBaseID().Text(), c.shown);
                          // The working copy already holds the default before OK is pressed, so
                          // showing it and storing it cannot drift apart.
                          EXPECT_EQ(halvork::Ui(editor.Edited().RtkBase.Id), c.shown);
                      },
                      true),
                  vcl::mrOk);
        EXPECT_EQ(halvork::Ui(group.RtkBase.Id), c.shown);
        EXPECT_FALSE(group.RtkBase.CustomID);
    }
}

// Typing a station ID: upper case, at most 4 characters, a character that
// would make it invalid for the format taken back at once, every valid
// state kept in the working copy's Id.
TEST_F(EditorBase, TypedStationIdStaysValidForItsFormat)
{
    // The highest ID is 31 for CMR and 1023 for the RTCM formats. Typing "32" for CMR keeps the 3
    // and takes back the 2; "1024" stops at "102". RTCA takes letters and digits, changes them to
    // upper case and drops a fifth character. In the sixth case the stored "12" survives a letter.
    const struct {
        const char16_t* format;
        const char16_t* stored;
        const char* typed;
        const char* shown;
    } cases[] = {
        {u"RTCA", u"", "ab12", "AB12"},
        {u"RTCA", u"", "ab12c", "AB12"},
        {u"RTCA", u"", "a-", "A"},
        {u"CMR", u"", "32", "3"},
        {u"CMR", u"", "31", "31"},
        {u"RTCM", u"12", "a", "12"},
        {u"RTCM", u"", "1023", "1023"},
        {u"RTCMV3", u"", "1024", "102"},
    };
    for (const auto& c : cases) {
        ISGroup group = KnownBase(1, 2, 3);
        group.RtkBase.Format = c.format;
        group.RtkBase.Id = c.stored;
        TFormEditConfiguration editor(true, {}, group);
        ASSERT_TRUE(editor.Create());
        vcl::TEdit& id = editor.EditBaseID();
        ASSERT_TRUE(id.Enabled());
        // Opening must not change a stored ID of the user's own, not even an empty one; the
        // default replaces an empty ID only when the editor saves.
        EXPECT_EQ(halvork::Ui(editor.Edited().RtkBase.Id), halvork::Ui(c.stored));
        TypeAtEnd(id, c.typed);
        EXPECT_EQ(id.Text(), std::string(c.shown)) << c.typed;
        // The edit and the working copy must agree after the last key, including when that key was
        // taken back.
        EXPECT_EQ(halvork::Ui(editor.Edited().RtkBase.Id), c.shown) << c.typed;
        editor.Destroy();
    }

    // A character taken back leaves the caret where it was (after the
    // character typed), not at either end.
    ISGroup group = KnownBase(1, 2, 3);
    group.RtkBase.Format = u"RTCM";
    group.RtkBase.Id = u"123";
    TFormEditConfiguration editor(true, {}, group);
    ASSERT_TRUE(editor.Create());
    vcl::TEdit& id = editor.EditBaseID();
    // With the caret after the 1, the "-" makes "1-23" and moves the caret to 2. The text then
    // returns to "123" while the caret stays at 2.
    id.SetSelStart(1);
    id.Type('-');
    EXPECT_EQ(id.Text(), "123");
    EXPECT_EQ(id.SelStart(), 2);
    editor.Destroy();
}

TEST_F(EditorBase, FormatChangeKeepsOnlyAnIdValidForTheNewFormat)
{
    // 1000 is fine for RTCM but above CMR's 31, and AB12 is no number, so both give way to the new
    // format's default. 31 and 7 are valid on both sides and stay.
    const struct {
        const char16_t* format;
        const char* typed;
        const char* chosen;
        const char* shown;
    } cases[] = {
        {u"RTCM", "1000", "CMR", "0"},
        {u"RTCM", "31", "CMR+", "31"},
        {u"RTCA", "AB12", "RTCM", "0"},
        {u"CMR", "7", "RTCMV3", "7"},
    };
    for (const auto& c : cases) {
        ISGroup group = KnownBase(1, 2, 3);
        group.RtkBase.Format = c.format;
        // Emptied so that the typed characters are the whole ID.
        group.RtkBase.Id = u"";
        TFormEditConfiguration editor(true, {}, group);
        ASSERT_EQ(RunEditor(editor,
                      [&] {
                          TypeAtEnd(editor.EditBaseID(), c.typed);
                          // Setting the combo box's text from code runs the format change at once,
                          // so the ID can be checked on the next line.
                          editor.ComboBoxBaseTxFormat().SetText(c.chosen);
                          EXPECT_EQ(editor.EditBaseID().Text(), c.shown) << c.typed << " to " << c.chosen;
                      },
                      true),
                  vcl::mrOk);
        EXPECT_EQ(halvork::Ui(group.RtkBase.Format), c.chosen);
        EXPECT_EQ(halvork::Ui(group.RtkBase.Id), c.shown);
    }

    // With the default ID chosen, the new format's default is shown.
    ISGroup group = KnownBase(1, 2, 3);
    // Here the ID follows the format each time, from "0" to "AAAA", without being checked for
    // validity first.
    group.RtkBase.CustomID = false;
    group.RtkBase.Format = u"CMR";
    TFormEditConfiguration editor(true, {}, group);
    ASSERT_TRUE(editor.Create());
    EXPECT_EQ(editor.EditBaseID().Text(), "0");
    editor.ComboBoxBaseTxFormat().SetText("RTCA");
    EXPECT_EQ(editor.EditBaseID().Text(), "AAAA");
    EXPECT_EQ(halvork::Ui(editor.Edited().RtkBase.Id), "AAAA");
    editor.Destroy();
}

TEST_F(EditorBase, LeavingAShortRtcaIdSaysSoAndOkIsRefused)
{
    ISGroup group = KnownBase(1, 2, 3);
    group.RtkBase.Format = u"RTCA";
    group.RtkBase.Id = u"";
    TFormEditConfiguration editor(true, {}, group);
    owl::PushModalStep([&](owl::TWindow&) {
        vcl::TEdit& id = editor.EditBaseID();
        TypeAtEnd(id, "ABC");
        std::string said;
        // The box opens inside the exit handler, within the editor's own modal loop, so its answer
        // has to be queued before the handler is called.
        AnswerBox(&said);
        // Put at the start on purpose, so that the 3 expected below shows the handler moving the
        // caret to the end.
        id.SetSelStart(0);
        editor.EditBaseIDExit();
        EXPECT_EQ(said, "The Station ID must be 4 characters long for RTCA corrections.");
        EXPECT_EQ(id.SelStart(), 3) << "caret after the last character";

        // Cleared so that the text of the first box cannot pass for that of the second.
        said.clear();
        AnswerBox(&said);
        // OK makes the same check again, as the user can press it without the exit handler having
        // had its say. The refusal leaves the result at mrNone, and this step goes on in the open
        // editor.
        editor.ButtonOK().Click();
        EXPECT_EQ(said, "The Station ID must be 4 characters long for RTCA corrections.");
        EXPECT_EQ(editor.ModalResult(), vcl::mrNone) << "stays open";
        EXPECT_EQ(editor.PageControlFile().ActivePage(), &editor.TabSheetRTKBase());

        // The fourth character completes ABCD. No answer is queued from here on, so a further box
        // would show in the unscripted count.
        TypeAtEnd(id, "D");
        editor.EditBaseIDExit();  // nothing to say
        editor.ButtonOK().Click();
    });
    ASSERT_EQ(editor.ShowModal(), vcl::mrOk);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
    EXPECT_EQ(group.RtkBase.Id, u"ABCD");

    // Other formats say nothing; an emptied ID is saved as the format's default.
    ISGroup cmr = KnownBase(1, 2, 3);
    cmr.RtkBase.Format = u"CMR";
    cmr.RtkBase.Id = u"5";
    TFormEditConfiguration second(true, {}, cmr);
    ASSERT_EQ(RunEditor(second,
                  [&] {
                      // An empty ID is accepted while editing and on leaving the field; the "0"
                      // comes in when OK saves.
                      second.EditBaseID().SetText("");
                      second.EditBaseIDExit();
                  },
                  true),
              vcl::mrOk);
    EXPECT_EQ(cmr.RtkBase.Id, u"0");
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

// Cancel leaves the whole group as it was, the station ID written while
// typing and the default ID included; OK writes the page.
TEST_F(EditorBase, CancelLeavesTheGroupAndOkWritesThePage)
{
    ISGroup group = KnownBase(45.5, -73.25, 100.1234);
    group.RtkBase.Format = u"RTCM";
    group.RtkBase.Id = u"12";
    // Taken before the first editor opens, for comparison with the group as a whole after Cancel.
    const ISGroup before = group;
    // The same edits serve both passes. The ID goes from "12" to "123" in the working copy, and
    // the choice of the default then overwrites it with "0"; neither may reach `group` before OK.
    const auto act = [](TFormEditConfiguration& editor) {
        TypeAtEnd(editor.EditBaseID(), "3");
        EXPECT_EQ(editor.Edited().RtkBase.Id, u"123") << "written at once into the working copy";
        editor.EditBaseLatDegrees().SetText("10");
        editor.RadioButtonBaseFixedAverage().SetChecked(true);
        editor.ComboBoxBasePosAvgTime().SetItemIndex(6);
        editor.RadioButtonBaseDefaultID().SetChecked(true);
        EXPECT_EQ(editor.Edited().RtkBase.Id, u"0") << "the default ID at once";
    };
    // Cancel has to come first: the second pass expects to begin with the ID "12" again, which
    // holds only if the first left the group untouched.
    for (const bool ok : {false, true}) {
        TFormEditConfiguration editor(true, {}, group);
        ASSERT_EQ(RunEditor(editor, [&] { act(editor); }, ok), ok ? vcl::mrOk : vcl::mrCancel);
        if (!ok) {
            EXPECT_TRUE(group == before) << "Cancel undoes everything";
        }
    }
    EXPECT_TRUE(group.RtkBase.Enabled);
    EXPECT_FALSE(group.RtkBase.FixedPos);
    // The seventh choice stands for 60.0 in AvgMin.
    EXPECT_EQ(group.RtkBase.AvgMin, 60.0);
    EXPECT_FALSE(group.RtkBase.CustomID);
    EXPECT_EQ(group.RtkBase.Format, u"RTCM");
    EXPECT_EQ(group.RtkBase.Id, u"0");
    // The typed 10 degrees join the 30 minutes already shown. The position is saved although
    // averaging was chosen, so it is still there when the user goes back to a known one.
    EXPECT_DOUBLE_EQ(group.RtkBase.Position.Latitude(), 10.5);
}

// The mode decides the base switch: switching to RTK Base checks and locks
// it; a file-only or rover configuration is saved as no base.
TEST_F(EditorBase, ModeDecidesTheBaseSwitch)
{
    // A new group is no base, so the page starts hidden.
    ISGroup group;
    halvork::SetGroupName(group, "Modes");
    TFormEditConfiguration editor(true, {}, group);
    ASSERT_EQ(RunEditor(editor,
                  [&] {
                      EXPECT_FALSE(editor.TabSheetRTKBase().TabVisible());
                      // The mode box's index is the group type's own value, so the order of its
                      // entries must follow those constants.
                      editor.ComboBoxMode().SetItemIndex(halvork::kGroupRtkBase);
                      editor.ComboBoxModeChange(true);
                      EXPECT_TRUE(editor.TabSheetRTKBase().TabVisible());
                      EXPECT_TRUE(editor.CheckBoxBaseConfigure().Checked());
                      EXPECT_FALSE(editor.CheckBoxBaseConfigure().Enabled());
                      // The page's controls come alive together with the switch, although the user
                      // cannot click it.
                      EXPECT_TRUE(editor.RadioButtonBaseFixedAverage().Enabled());
                  },
                  true),
              vcl::mrOk);
    EXPECT_EQ(group.GroupType, halvork::kGroupRtkBase);
    EXPECT_TRUE(group.RtkBase.Enabled);

    // Continues with the group just saved as a base. Leaving that mode must clear the Enabled flag
    // that the first editor set, or a rover would still be marked as a base.
    TFormEditConfiguration rover(true, {}, group);
    ASSERT_EQ(RunEditor(rover,
                  [&] {
                      rover.ComboBoxMode().SetItemIndex(halvork::kGroupRtkRover);
                      rover.ComboBoxModeChange(true);
                      EXPECT_FALSE(rover.TabSheetRTKBase().TabVisible());
                  },
                  true),
              vcl::mrOk);
    EXPECT_EQ(group.GroupType, halvork::kGroupRtkRover);
    EXPECT_FALSE(group.RtkBase.Enabled);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace

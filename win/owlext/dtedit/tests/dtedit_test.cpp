/*
 * Exercises a joined date and time edit in a real dialog, with both limited to 08:00 to 18:00 on
 * one day. The fixture builds the server, the dialog and a presenter that records message boxes,
 * and Show puts a time into the pair. The tests then call the edit's methods, hand it a key event
 * or simulate the keyboard, and judge the result by the number of boxes, the focus, the text and
 * the program's format.
 */
#include "win/owlext/dtedit/dtedit.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/module.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/validatr/dtvalsrv.h"
#include "win/winext/msgboxr.h"

namespace {

using owl::TControlKind;
constexpr int IDD_SPAN = 7900, IDC_DATE = 121, IDC_TIME = 122, IDC_NOTE = 123;
constexpr unsigned kPair = VDateTimeServer::kDate | VDateTimeServer::kTime;

// Supplies the dialog from code. The order of the controls matters, because NextTabStop walks the
// parent's children: the tests expect date, time, note and OK in turn, with the static text passed
// over.
class Module : public owl::TModule {
public:
    Module() : owl::TModule("date/time test") {
        AddDialog(IDD_SPAN, owl::TDialogRes{"Span", 200, 60, false, {
                                                {TControlKind::Static, -1, "Start", 6, 8, 30, 9},
                                                {TControlKind::Edit, IDC_DATE, "", 40, 6, 60, 13},
                                                {TControlKind::Edit, IDC_TIME, "", 104, 6, 50, 13},
                                                {TControlKind::Edit, IDC_NOTE, "", 40, 24, 100, 13},
                                                {TControlKind::DefButton, owl::IDOK, "OK", 140, 42, 50, 14},
                                            }});
    }
};

class Span : public owl::TDialog {
public:
    Span(owl::TModule* module, VDateTimeServer* server, const GPSTEMPS& first, const GPSTEMPS& last)
        : owl::TDialog(nullptr, IDD_SPAN, module) {
        // The date edit has to exist first, since the time edit takes it as its partner and joins
        // the two.
        date = new VDateTimeEditClient(this, IDC_DATE, server, VDateTimeServer::kDate);
        time = new VDateTimeEditClient(this, IDC_TIME, server, VDateTimeServer::kTime, date);
        // A plain edit outside the pair, which gives Tab from the time edit somewhere to go.
        note = new owl::TEdit(this, IDC_NOTE);
        // Both validators get the same limits and the flags of the whole pair, so the outcome does
        // not depend on which edit is being left.
        date->SetValidator(new VDateTimeRangeValidator(VDateTimeServer::kDate, server, first, last, kPair, true));
        time->SetValidator(new VDateTimeRangeValidator(VDateTimeServer::kTime, server, first, last, kPair, true));
    }
    VDateTimeEditClient* date;
    VDateTimeEditClient* time;
    owl::TEdit* note;
};

class DateTimeTab : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        vInstallDateTimeValidators();
        server_ = std::make_unique<VDateTimeServer>();
        // The former presenter is kept so that TearDown can put it back; boxes_ goes away with the
        // fixture.
        previous_ = vSetMessageBoxPresenter(&boxes_);
        GPSTEMPS first, last;
        ASSERT_TRUE(server_->StringToTime("2003/05/17 08:00:00", kPair, &first));
        ASSERT_TRUE(server_->StringToTime("2003/05/17 18:00:00", kPair, &last));
        dialog_ = std::make_unique<Span>(&module_, server_.get(), first, last);
        ASSERT_TRUE(dialog_->Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog_));
    }
    void TearDown() override {
        // The dialog goes before the server, because its edits hold plain pointers to the server.
        dialog_.reset();
        vSetMessageBoxPresenter(previous_);
        server_.reset();
        GuiTest::TearDown();
    }
    void Show(const char* when) {
        GPSTEMPS t;
        ASSERT_TRUE(server_->StringToTime(when, kPair, &t));
        // Called on the time edit, this fills the date edit as well. Setting a value does not
        // check the range, so a test can start from a time outside it.
        dialog_->time->SetPairDateTime(t, true);
    }
    // Presses Tab in the edit as the platform delivers it; true when the key was swallowed.
    bool PressTab(owl::TWindow& edit, bool shift) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_TAB;
        key.m_shiftDown = shift;
        key.SetEventObject(edit.GetHandle());
        // The edit's handler skips the event when it lets the key through, so a true result here
        // means that the key was swallowed.
        return edit.GetHandle()->ProcessWindowEvent(key);
    }

    Module module_;
    std::unique_ptr<VDateTimeServer> server_;
    std::unique_ptr<Span> dialog_;
    VRecordingMessageBoxPresenter boxes_;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(DateTimeTab, LeavingThePairOutOfRangeShowsTheRangeAndKeepsTheFocus) {
    Span& d = *dialog_;
    EXPECT_EQ(d.time->NextTabStop(false), d.GetDlgItem(IDC_NOTE));
    EXPECT_EQ(d.time->NextTabStop(true), d.GetDlgItem(IDC_DATE));
    EXPECT_EQ(d.date->NextTabStop(false), d.GetDlgItem(IDC_TIME));

    // This is 90 minutes past the upper limit, while the date alone would be fine; only the joined
    // time is out of range.
    Show("2003/05/17 19:30:00");
    struct Case {
        const char* what;
        VDateTimeEditClient* from;
        bool shift;
        bool swallowed;
    };
    // Only the moves that leave the pair are stopped. The last one goes back from the date edit,
    // passes over the static text and wraps round to the button.
    const Case cases[] = {
        {"time edit to the next field", d.time, false, true},
        {"time edit back to the date edit", d.time, true, false},
        {"date edit to the time edit", d.date, false, false},
        {"date edit back, round to the OK button", d.date, true, true},
    };
    std::size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.from->TabKey(c.shift), c.swallowed);
        // The expected number of boxes after the four cases is 1, 1, 1 and 2, which also proves
        // that a move inside the pair shows nothing.
        shown += c.swallowed ? 1 : 0;
        EXPECT_EQ(boxes_.Boxes().size(), shown);
    }
    EXPECT_NE(boxes_.Boxes().back().text.find("must fall between"), std::string::npos);

    // The key itself, as the platform hands it to the edit.
    EXPECT_TRUE(PressTab(*d.time, false));
    EXPECT_EQ(boxes_.Boxes().size(), shown + 1);
    // Shift+Tab leads to the date edit, inside the pair, so the key passes and the count stays at
    // 3.
    EXPECT_FALSE(PressTab(*d.time, true));
    EXPECT_EQ(boxes_.Boxes().size(), shown + 1);
}

TEST_F(DateTimeTab, TabKeyFromTheKeyboard) {
    Span& d = *dialog_;
    Show("2003/05/17 19:30:00");
    // Simulated keys go to whichever window has the focus, so the dialog is raised and the edit's
    // focus awaited before the first key is sent.
    d.GetHandle()->Raise();
    d.time->SetFocus();
    auto focused = [](owl::TWindow& w) { return wxWindow::FindFocus() == w.GetHandle(); };
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return focused(*d.time); }, "the time edit's focus"));
    wxUIActionSimulator keys;
    keys.Char(WXK_TAB);
    ASSERT_TRUE(owl::uitest::WaitUntil([&] { return boxes_.Boxes().size() == 1; }, "the range message"));
    // Events still waiting are handled first; otherwise a focus move that arrives late would go
    // unnoticed by the next check.
    owl::uitest::Drain();
    EXPECT_TRUE(focused(*d.time));

    Show("2003/05/17 12:00:00");
    keys.Char(WXK_TAB);
    EXPECT_TRUE(owl::uitest::WaitUntil([&] { return focused(*d.note); }, "the next field's focus"));
    // The count is still the one box from the first Tab, so the time in range raised no message.
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST_F(DateTimeTab, TimeInRangeLetsTabThrough) {
    Show("2003/05/17 12:00:00");
    EXPECT_FALSE(dialog_->time->TabKey(false));
    EXPECT_FALSE(PressTab(*dialog_->time, false));
    EXPECT_TRUE(boxes_.Boxes().empty());
    // An unparsable text reads as the null time, which is out of range.
    dialog_->time->SetText("xx");
    // The range check reads the edits' text, here "2003/05/17 xx", so changing the text is enough
    // and no focus change is needed first.
    EXPECT_TRUE(dialog_->time->TabKey(false));
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

// The right button's menu: what it offers in each format, and what a choice does to every edit.
TEST_F(DateTimeTab, FormatMenuSwitchesTheProgramFormat) {
    Span& d = *dialog_;
    Show("2003/05/17 12:00:00");
    // 5.5 hours must appear as 5:30, the half hour being 30 minutes. The offset is set on the date
    // edit because that is the edit whose menu is opened below.
    d.date->SetShownLocalOffset(5.5);
    struct Case {
        const char* what;
        int format;
        unsigned choice;
        const char* localText;
        int formatAfter;
    };
    // The last case picks the disabled local entry, so neither the format nor the text may change.
    const Case cases[] = {
        {"GPS to UTC", VDateTimeServer::kFormatGPS, CM_FORMAT_UTC, "Local Time", VDateTimeServer::kFormatUTC},
        {"UTC to GPS", VDateTimeServer::kFormatUTC, CM_FORMAT_GPS, "Local Time", VDateTimeServer::kFormatGPS},
        {"local shows its offset", VDateTimeServer::kFormatLocal, CM_FORMAT_GPS, "Local Time (5:30)",
         VDateTimeServer::kFormatGPS},
        {"local cannot be chosen here", VDateTimeServer::kFormatUTC, CM_FORMAT_LOCAL, "Local Time",
         VDateTimeServer::kFormatUTC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The label (5:30) is expected to follow the offset set on the edit, not the one given to
        // the server here.
        server_->SetTimeFormatAndOffset(c.format, 3 * 3600 * 100);
        std::vector<owl::TMenuItemState> offered;
        // The chooser stands in for the user: it records the entries offered and answers with the
        // case's command.
        owl::SetPopupChooser([&](const std::vector<owl::TMenuItemState>& items) {
            offered = items;
            return c.choice;
        });
        // Taken after the format is set, so it holds the text in the starting format. The time
        // edit is watched while the date edit's menu is used, which shows that the choice reaches
        // the other edit too.
        const std::string before = d.time->GetText();
        d.date->EvRButtonDown(0x2, {4, 4});
        // The chooser refers to locals of this loop pass, so it must be removed before they go out
        // of scope.
        owl::SetPopupChooser(nullptr);
        ASSERT_EQ(offered.size(), 3u);
        EXPECT_EQ(offered[0].Text, "UTC Time");
        EXPECT_EQ(offered[1].Text, "GPS Time");
        EXPECT_EQ(offered[2].Text, c.localText);
        EXPECT_TRUE(offered[0].Enabled && offered[1].Enabled && !offered[2].Enabled);
        EXPECT_EQ(server_->GetTimeFormat(), c.formatAfter);
        // The pair is redisplayed in the new format (GPS and UTC are leap seconds apart).
        EXPECT_EQ(d.time->GetText() != before, c.formatAfter != c.format) << before;
    }
}

}  // namespace

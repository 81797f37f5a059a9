/*
 * Drives two angle pages and a linked date and time pair inside a real tabbed dialog. The fixture
 * creates the dialog around a shared time server and records message boxes instead of showing
 * them, so a test can count them. Type imitates a user leaving a field, which triggers the page's
 * own checks, whereas a plain SetText does not. The dialog also collects the states reported when
 * focus leaves the date and time pair. The server must outlive the dialog, which is built with a
 * pointer to it.
 */
#include "win/owlext/dlgpdms/dlgpdms.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "platform/ui/controls.h"
#include "platform/ui/testing/guitest.h"
#include "win/owlext/dtedit/dtedit.h"
#include "win/owlext/validatr/dtvalsrv.h"
#include "win/winext/msgboxr.h"

namespace {

using owl::TControlKind;
constexpr double kDeg = std::numbers::pi / 180;
constexpr int IDD_DIALOG = 7300, IDD_DMS = 7301, IDC_TABS = 100, IDC_DATE = 121, IDC_TIME = 122;

// Holds the two templates in memory: the outer dialog with a frame where the tabs go, and one page
// template that the latitude and the longitude page share. The control ids of the page template
// must be those that VDMSDPage binds to.
class Module : public owl::TModule {
public:
    Module() : owl::TModule("angle test") {
        AddDialog(IDD_DIALOG, owl::TDialogRes{"Site position", 210, 140, false, {
                                                  {TControlKind::Frame, IDC_TABS, "", 5, 5, 200, 80},
                                                  {TControlKind::Static, -1, "Observed on", 6, 94, 50, 9},
                                                  {TControlKind::Edit, IDC_DATE, "", 58, 92, 60, 13},
                                                  {TControlKind::Edit, IDC_TIME, "", 122, 92, 50, 13},
                                                  {TControlKind::DefButton, owl::IDOK, "OK", 100, 120, 50, 14},
                                                  {TControlKind::Button, owl::IDCANCEL, "Cancel", 155, 120, 50, 14},
                                              }});
        AddDialog(IDD_DMS, owl::TDialogRes{"", 190, 60, false, {
                                               {TControlKind::Static, -1, "Deg", 6, 6, 24, 9},
                                               {TControlKind::Static, -1, "Min", 42, 6, 20, 9},
                                               {TControlKind::Static, -1, "Sec", 70, 6, 40, 9},
                                               {TControlKind::Edit, IDC_DMS_DEGREES, "", 6, 17, 30, 13},
                                               {TControlKind::Edit, IDC_DMS_MINUTES, "", 42, 17, 22, 13},
                                               {TControlKind::Edit, IDC_DMS_SECONDS, "", 70, 17, 50, 13},
                                               {TControlKind::ComboList, IDC_DMS_HEMISPHERE, "", 126, 17, 36, 14},
                                           }});
    }
};

// Hosts both pages and the date and time pair. The pages differ in their decimals, 5 for latitude
// and 4 for longitude, so the expected second texts differ in length too.
class PositionDialog : public TSftTabsDialog {
public:
    PositionDialog(owl::TModule* module, VDateTimeServer* server) : TSftTabsDialog(nullptr, IDD_DIALOG, module) {
        tabs = new TSftTabs(this, IDC_TABS);
        latitude = new VDMSDPage(this, IDD_DMS, kDMSLatitude, 5);
        longitude = new VDMSDPage(this, IDD_DMS, kDMSLongitude, 4);
        date = new VDateTimeEditClient(this, IDC_DATE, server, VDateTimeServer::kDate);
        // The time field is given the date field as its partner, so the two act as one pair; the
        // date field must therefore be created first.
        time = new VDateTimeEditClient(this, IDC_TIME, server, VDateTimeServer::kTime, date);
        auto* validators = VDateTimeStateValidatorServer::Of(server);
        date->SetValidator(new VStateValidatorClient(VDateTimeServer::kDate, validators));
        time->SetValidator(new VStateValidatorClient(VDateTimeServer::kTime, validators));
    }
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override {
        // Keeps the state carried in the first parameter, in order of arrival, for the tests to
        // compare.
        if (msg == WM_DATETIME_FOCUSLOST) {
            states.push_back(static_cast<int>(p1));
            return 0;
        }
        return TSftTabsDialog::DefaultProcessing(msg, p1, p2);
    }
    void SetupWindow() override {
        TSftTabsDialog::SetupWindow();
        // The index follows the order in which the tabs are added: latitude is tab 0, longitude
        // tab 1.
        int i = 0;
        for (auto [title, page] :
             {std::pair<const char*, TSftTabsPage*>{"Latitude", latitude}, {"Longitude", longitude}}) {
            tabs->AddTab(title);
            tabs->SetTabPage(i++, page);
        }
        ActivateTabs(0, tabs);
    }
    TSftTabs* tabs;
    VDMSDPage* latitude;
    VDMSDPage* longitude;
    VDateTimeEditClient* date;
    VDateTimeEditClient* time;
    std::vector<int> states;
};

class AnglePage : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        vInstallDateTimeValidators();
        server_ = std::make_unique<VDateTimeServer>();
        // Installed before the dialog is created, so that no message box can block the run; the
        // previous presenter is kept for TearDown.
        previous_ = vSetMessageBoxPresenter(&boxes_);
        dialog_ = std::make_unique<PositionDialog>(&module_, server_.get());
        ASSERT_TRUE(dialog_->Create());
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog_->latitude));
    }
    void TearDown() override {
        // The dialog goes first, while the presenter and the server it uses still exist.
        dialog_.reset();
        vSetMessageBoxPresenter(previous_);
        server_.reset();
        GuiTest::TearDown();
    }
    void Type(owl::TEdit* edit, const std::string& text) {
        // The text alone causes no check; the notification below has to follow it.
        edit->SetText(text);
        // Leaving the field is what the page reacts to.
        edit->GetParent()->HandleMessage(owl::WM_COMMAND, owl::MakeParam1(static_cast<unsigned>(edit->GetId()),
                                                                          owl::EN_KILLFOCUS),
                                         reinterpret_cast<owl::TParam2>(edit->GetHandle()));
    }

    Module module_;
    std::unique_ptr<VDateTimeServer> server_;
    std::unique_ptr<PositionDialog> dialog_;
    VRecordingMessageBoxPresenter boxes_;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(AnglePage, ShowsAndReadsOneSignedAngle) {
    VDMSDPage& lat = *dialog_->latitude;
    // 45 degrees 30 minutes 15.5 seconds south: the fields carry no sign, and the list alone shows
    // it.
    lat.SetAngle(-(45 + 30.0 / 60 + 15.5 / 3600) * kDeg);
    EXPECT_EQ(lat.Degrees()->GetText(), "45");
    EXPECT_EQ(lat.Minutes()->GetText(), "30");
    EXPECT_EQ(lat.Seconds()->GetText(), "15.50000");
    EXPECT_EQ(lat.Hemisphere()->GetText(), "S");
    EXPECT_FALSE(lat.IsModified());
    EXPECT_NEAR(lat.GetAngle() / kDeg, -(45 + 30.0 / 60 + 15.5 / 3600), 1e-9);

    // Choosing the other hemisphere changes the sign without touching the numbers, and counts as a
    // modification.
    lat.Hemisphere()->SetSelIndex(0);
    EXPECT_TRUE(lat.IsModified());
    EXPECT_GT(lat.GetAngle(), 0);

    lat.SetAngle(0);
    EXPECT_EQ(lat.Hemisphere()->GetText(), "N");
    EXPECT_FALSE(lat.IsModified());
    // A minus sign before zero has no numeric effect, so it must survive as the hemisphere: the
    // text becomes "0" and the list moves from N to S.
    Type(lat.Degrees(), "-0");
    EXPECT_EQ(lat.Degrees()->GetText(), "0");
    EXPECT_EQ(lat.Hemisphere()->GetText(), "S");
    // Accepts zero of either sign, and the next line bounds its size.
    EXPECT_LE(lat.GetAngle(), 0);
    EXPECT_NEAR(lat.GetAngle(), 0, 1e-10);
    EXPECT_TRUE(lat.IsModified());

    // Out of range and negative at once: one message appears, and the sign still moves to the
    // list, leaving "95".
    Type(lat.Degrees(), "-95");
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(lat.Degrees()->GetText(), "95");
    EXPECT_FALSE(lat.CanClose());  // 95 degrees is no latitude
}

TEST_F(AnglePage, LongitudeEdges) {
    // The longitude page is on the second tab, so that tab is selected before the page is used as
    // a window.
    ASSERT_TRUE(dialog_->tabs->SelectAsUser(1));
    VDMSDPage& lon = *dialog_->longitude;
    ASSERT_TRUE(lon.IsWindow());
    // Both ends of the half circle show 180 degrees, and only the hemisphere tells them apart.
    lon.SetAngle(-std::numbers::pi);
    EXPECT_EQ(lon.Degrees()->GetText(), "180");
    EXPECT_EQ(lon.Hemisphere()->GetText(), "W");
    EXPECT_NEAR(lon.GetAngle(), -std::numbers::pi, 1e-9);
    lon.SetAngle(std::numbers::pi);
    EXPECT_EQ(lon.Hemisphere()->GetText(), "E");
    // 59.99999 seconds shown with four decimals carries into the minutes.
    lon.SetAngle((10 + 59.0 / 60 + 59.99999 / 3600) * kDeg);
    EXPECT_EQ(lon.Degrees()->GetText(), "11");
    EXPECT_EQ(lon.Minutes()->GetText(), "00");
    EXPECT_EQ(lon.Seconds()->GetText(), "00.0000");

    // At the full 360 degrees nothing may be added, so the 12 minutes are reset. The reset writes
    // "0", while SetAngle pads to "00".
    lon.Minutes()->SetText("12");
    Type(lon.Degrees(), "360");
    EXPECT_EQ(lon.Minutes()->GetText(), "0");
    EXPECT_EQ(lon.Seconds()->GetText(), "0.0000");
    Type(lon.Degrees(), "361");
    // The count of one also shows that 360 itself raised no message.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_NE(boxes_.Boxes()[0].text.find("-360 and 360"), std::string::npos);

    double transferred = 0;
    // 12 degrees 30 minutes west fits the shown decimals exactly, so reading the fields back loses
    // nothing to rounding.
    lon.SetAngle(-12.5 * kDeg);
    lon.TransferAngle(&transferred, owl::tdGetData);
    EXPECT_NEAR(transferred, -12.5 * kDeg, 1e-9);
}

TEST_F(AnglePage, DateTimePairFollowsTheFormatAndReportsLeavingThePair) {
    PositionDialog& page = *dialog_;
    // 2003/05/17 12:30:15 UTC in GPS time.
    GPSTEMPS when;
    ASSERT_TRUE(server_->StringToTime("2003/05/17 12:30:15", VDateTimeServer::kDate | VDateTimeServer::kTime, &when));
    // Setting the pair through the time field fills the date field as well.
    page.time->SetPairDateTime(when, true);
    EXPECT_EQ(page.date->GetText(), "2003/05/17");
    EXPECT_EQ(page.time->GetText(), "12:30:15");
    // Each field holds its own share of the moment, and the two add up to the whole.
    EXPECT_EQ(page.time->GetDateTime() + page.date->GetDateTime(), when);

    // Switching the format on the server rewrites both fields: the date becomes the GPS week
    // number, and the time loses its colons.
    server_->SetTimeFormat(VDateTimeServer::kFormatGPS);
    char week[16];
    std::snprintf(week, sizeof week, "%d", when.GetWeek());
    EXPECT_EQ(page.date->GetText(), week);
    EXPECT_EQ(page.time->GetText().find(':'), std::string::npos);
    server_->SetTimeFormat(VDateTimeServer::kFormatUTC);
    EXPECT_EQ(page.time->GetText(), "12:30:15");

    // The user types a new time; leaving the pair reads it and tells the page.
    page.time->SetText("08:05:00");
    // The OK button stands for the window receiving the focus; it lies outside the pair, so the
    // pair is read and reported.
    page.time->EvKillFocus(dialog_->GetDlgItem(owl::IDOK));
    EXPECT_EQ(page.states, std::vector<int>{0});
    GPSTEMPS typed;
    ASSERT_TRUE(server_->StringToTime("2003/05/17 08:05:00", VDateTimeServer::kDate | VDateTimeServer::kTime, &typed));
    // The time field yields only the time of day, so the date part is taken off the expected
    // value.
    EXPECT_EQ(page.time->GetDateTime(), typed.GetTimeOfDay());
    // Hour 25 cannot be read as a time, and the reported state changes from 0 to 1.
    page.time->SetText("25:00");
    page.time->EvKillFocus(dialog_->GetDlgItem(owl::IDOK));
    EXPECT_EQ(page.states.back(), 1);
}

TEST_F(AnglePage, ScreenshotOfTheTabbedDialog) {
    dialog_->latitude->SetAngle((48 + 51.0 / 60 + 24.125 / 3600) * kDeg);
    dialog_->longitude->SetAngle(-(2 + 21.0 / 60 + 7.5 / 3600) * kDeg);
    GPSTEMPS when;
    server_->StringToTime("2026/12/14 12:30:00", VDateTimeServer::kDate | VDateTimeServer::kTime, &when);
    dialog_->time->SetPairDateTime(when, true);
    const std::string shot = owl::uitest::ScreenshotPath("tabbed-angle-datetime.png");
    // Painting has to finish first, or the picture could miss the contents of the fields.
    ASSERT_TRUE(owl::uitest::WaitUntilPainted(*dialog_->latitude->Degrees()) &&
                owl::uitest::WaitUntilPainted(*dialog_->time));
    ASSERT_TRUE(owl::uitest::Screenshot(*dialog_, shot));
    wxImage image;
    // Only the file and its width are tested, not what the picture shows.
    ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    EXPECT_GT(image.GetWidth(), 200);
}

}  // namespace

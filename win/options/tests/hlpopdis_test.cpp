/*
 * Applies sections of a settings file to a decorated frame with two bars and to the date and time
 * server. Each test writes the file, lets VOptionsHelper apply a section, then looks at the bars'
 * visibility or reads the server's settings back. The server is a single shared instance, so tests
 * put known values in it first. The last test leaves the file out and sends the change
 * notification straight to a window with a response table.
 */
#include "win/options/hlpopdis.h"

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "indep/convert/dtserv.h"
#include "indep/except/vxbase.h"
#include "platform/ui/decoratedframe.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"

namespace {

using namespace owl;

// The frame is built but not created here, so that a test can apply settings either before or
// after the windows exist.
class OptionsTest : public uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ini = (dir / "TRELVUN.INI").string();
        frame = std::make_unique<TDecoratedFrame>(nullptr, "Orbelle", new TWindow(nullptr));
        frame->GetClientWindow()->Attr.Style |= WS_CHILD;
        status = new TStatusBar(frame.get());
        status->Attr.Id = 32040;
        toolbar = new TControlBar(frame.get());
        toolbar->Attr.Id = 32041;
        frame->Insert(*toolbar, TDecoratedFrame::Top);
        frame->Insert(*status, TDecoratedFrame::Bottom);
        // The server outlives a test, so its settings are reset here to keep one test's time
        // format from reaching the next.
        VDateTimeServer::Instance().SetTimeFormatAndOffset(1, 0);
    }
    void Write(const std::string& text) { std::ofstream(ini) << text; }
    void Time(int& format, int& offset) {
        int leap = 0;
        VDateTimeServer::Instance().GetTimeSettings(&format, &offset, &leap);
    }

    testsupport::TempDir dir;
    std::string ini;
    std::unique_ptr<TDecoratedFrame> frame;
    TStatusBar* status = nullptr;
    TControlBar* toolbar = nullptr;
};

TEST_F(OptionsTest, WithoutAGeneralSectionBothBarsShow) {
    Write("[TIME]\n");
    // Applied before Create, so the setting has to be carried into the creation of the bars and
    // cannot rely on existing windows.
    VOptionsHelper(ini, frame.get()).ApplySection("GENERAL", nullptr);
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    EXPECT_TRUE(status->IsWindowVisible());
    EXPECT_TRUE(toolbar->IsWindowVisible());
}

TEST_F(OptionsTest, AStatusBarSwitchedOffIsCreatedHiddenOrHiddenOnce) {
    Write("[General]\nSTATUSBAR=0\n");
    // The section's name is matched without regard to case, in the file as well as in the
    // argument.
    EXPECT_FALSE(VOptionsHelper(ini, frame.get()).ApplySection("general", nullptr));
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    EXPECT_FALSE(status->IsWindowVisible()) << "made hidden";
    EXPECT_TRUE(toolbar->IsWindowVisible());

    // The windows exist by now, and both bars change state: the hidden status bar must appear and
    // the visible tool bar must go.
    Write("[GENERAL]\nSTATUSBAR=1\nTOOLBAR=0\n");
    VOptionsHelper helper(ini, frame.get());
    helper.ApplySection("GENERAL", nullptr);
    EXPECT_TRUE(status->IsWindowVisible());
    EXPECT_FALSE(toolbar->IsWindowVisible());
    // Code that toggled the bars instead of setting them would pass the checks above and fail
    // after this second call.
    helper.ApplySection("GENERAL", nullptr);
    EXPECT_TRUE(status->IsWindowVisible()) << "applying again changes nothing";
    EXPECT_FALSE(toolbar->IsWindowVisible());
}

TEST_F(OptionsTest, TimeSettingsReachTheDateTimeServer) {
    struct Case {
        const char* ini;
        int format;
        int offset;
    } cases[] = {
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=Newfoundland,-3.5\n", 2, -1260000},
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=Newfoundland,-3.5\nDAYLIGHT=1\n", 2, -900000},
        {"[TIME]\nTIMEFORMAT=LOCALTIME\nTIMEZONE=Paris,1\n", 2, 360000},
        {"[TIME]\nTIMEFORMAT=utctime\nTIMEZONE=Paris,1\n", 0, -1},
        {"[TIME]\nTIMEFORMAT=UTCTIME\nTIMEZONE=Zulu,0\n", 1, -1},
    };
    // Offsets are in hundredths of a second, 360000 to the hour: -3.5 hours is -1260000, and
    // DAYLIGHT=1 adds one hour, giving -900000. The lower-case utctime gives format 0 where
    // UTCTIME gives 1, so the value is case sensitive. An expected offset of -1 means that the
    // offset is not checked.
    for (const Case& c : cases) {
        VDateTimeServer::Instance().SetTimeFormatAndOffset(1, 4242);
        Write(c.ini);
        EXPECT_TRUE(VOptionsHelper(ini, frame.get()).ApplySection("TIME", nullptr));
        int format = -1, offset = -1;
        Time(format, offset);
        EXPECT_EQ(format, c.format) << c.ini;
        if (c.offset != -1) {
            EXPECT_EQ(offset, c.offset) << c.ini;
        }
    }
}

TEST_F(OptionsTest, IncompleteTimeSettingsChangeNothing) {
    // The first text has no TIMEFORMAT, and the second has a zone without the offset after the
    // comma. Either gap must leave both server values as they were.
    for (const char* text : {"[TIME]\nTIMEZONE=Paris,1\n", "[TIME]\nTIMEFORMAT=UTCTIME\nTIMEZONE=Paris\n"}) {
        VDateTimeServer::Instance().SetTimeFormatAndOffset(2, 4242);
        Write(text);
        VOptionsHelper(ini, frame.get()).ApplyTime();
        int format = -1, offset = -1;
        Time(format, offset);
        EXPECT_EQ(format, 2) << text;
        EXPECT_EQ(offset, 4242) << text;
    }
    EXPECT_FALSE(VOptionsHelper(ini, frame.get()).ApplySection("PlanView", nullptr));
}

// Keeps the last notification it received, so a test can see what the response table took out of
// the message.
class TClient : public TWindow {
public:
    TClient() : TWindow(nullptr) {}
    bool Find(TEventInfo& info) override {
        static const TResponseTable table{OnOptionsChanged(&TClient::Changed)};
        // The window's own table is tried first; what it does not handle goes on to the base
        // class.
        return table.Find(*this, info) || TWindow::Find(info);
    }
    void Changed(const char* section, int32_t value) {
        Section = section;
        Value = value;
    }
    std::string Section;
    int32_t Value = 0;
};

TEST_F(OptionsTest, TheNotificationCarriesSectionAndValue) {
    TClient client;
    TOptionsChangedInfo info{"TIME", 7};
    // The message carries the address of info in its second parameter, so info must live until
    // HandleMessage returns. A zero there raises VXAssert, as the last check shows.
    EXPECT_EQ(client.HandleMessage(WM_OPTIONSCHANGED, 0, reinterpret_cast<TParam2>(&info)), 0);
    EXPECT_EQ(client.Section, "TIME");
    EXPECT_EQ(client.Value, 7);
    EXPECT_THROW(client.HandleMessage(WM_OPTIONSCHANGED, 0, 0), VXAssert);
}

}  // namespace

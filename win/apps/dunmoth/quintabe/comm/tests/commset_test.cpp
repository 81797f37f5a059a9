/*
 * Tests the receiver port settings in both directions: how stored text becomes list positions, and
 * what the dialog writes back. Both tests work on an INI file in a temp folder and read it through
 * ReadCommChoices(); the second also changes it by a scripted run of VCommDialog.
 */
#include "win/apps/dunmoth/quintabe/comm/commset.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/ui/frame.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"
#include "testsupport/realdata.h"
#include "win/apps/dunmoth/quintabe/comm/tests/commfixture.h"

namespace {

using namespace owl;

class ReceiverCommSettings : public uitest::GuiTest {
protected:
    // The temporary stream truncates the file and closes it at the end of the statement, so each
    // case is read without leftovers from the one before.
    void WriteIni(const std::string& text) { std::ofstream(dir_ / "DUNMOTH.INI") << text; }
    std::string Ini() {
        std::ifstream in(dir_ / "DUNMOTH.INI");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testsupport::TempDir dir_;
    commtest::TTestSettings settings_{(dir_ / "DUNMOTH.INI").string()};
};

TEST_F(ReceiverCommSettings, StoredValuesChooseTheEntries) {
    // The numbers are list positions in the order port, speed, external port, parity, flow
    // control, stop bits, data bits. Speed=19200 is entry 1, StopBits=2 entry 1 and DataBits=7
    // entry 0. In the last case 57600, port 12 and 3 stop bits are not accepted, and the defaults
    // come back.
    struct Case {
        const char* ini;
        VCommChoices shown;
    } cases[] = {
        {"", {0, 2, 0, 0, 0, 0, 1}},  // COM1, 38400, COM1, None, None, 1, 8
        {"[COMMUNICATION]\nPcPort=9\nSpeed=19200\nExternalPort=1\nParity=2\nFlowControl=1\nStopBits=2\nDataBits=7\n",
         {9, 1, 1, 2, 1, 1, 0}},
        {"[COMMUNICATION]\nSpeed=57600\nPcPort=12\nStopBits=3\n", {0, 2, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        EXPECT_EQ(ReadCommChoices(settings_), c.shown) << c.ini;
    }
}

TEST_F(ReceiverCommSettings, OkStoresTheChoicesAndCancelNothing) {
    auto parent = std::make_unique<TFrameWindow>(nullptr, "main");
    parent->Create();
    // Execute() returns only when the dialog has closed, so what is to happen inside it is queued
    // first.
    PushModalStep([](TWindow& w) { dynamic_cast<TDialog&>(w).PressButton(IDCANCEL); });
    EXPECT_EQ(VCommDialog(parent.get(), settings_).Execute(), IDCANCEL);
    EXPECT_EQ(Ini(), "");

    std::vector<std::string> shown;
    PushModalStep([&](TWindow& w) {
        for (int id : {IDC_COMM_PCPORT, IDC_COMM_SPEED, IDC_COMM_EXTPORT, IDC_COMM_PARITY, IDC_COMM_FLOW,
                       IDC_COMM_STOPBITS, IDC_COMM_DATABITS})
            shown.push_back(dynamic_cast<TComboBox*>(w.ChildWithId(id))->GetText());
        dynamic_cast<TComboBox*>(w.ChildWithId(IDC_COMM_FLOW))->SetSelIndex(1);
        dynamic_cast<TComboBox*>(w.ChildWithId(IDC_COMM_PCPORT))->SetSelIndex(3);
        EXPECT_TRUE(uitest::Screenshot(w, uitest::ScreenshotPath("receiver-comm-settings.png")));
        dynamic_cast<TDialog&>(w).PressButton(IDOK);
    });
    EXPECT_EQ(VCommDialog(parent.get(), settings_).Execute(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"COM1", "38400", "COM1", "None", "None", "1", "8"}));
    // Only the port and the flow control differ from the defaults {0, 2, 0, 0, 0, 0, 1}.
    EXPECT_EQ(ReadCommChoices(settings_), (VCommChoices{3, 2, 0, 0, 1, 0, 1}));
    const std::string ini = Ini();
    EXPECT_NE(ini.find("FlowControl=1"), std::string::npos) << ini;
    EXPECT_LT(ini.find("PcPort="), ini.find("Speed="));
    EXPECT_LT(ini.find("DataBits="), ini.find("StopBits="));
}

}  // namespace

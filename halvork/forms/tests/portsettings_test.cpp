// The port settings window: what it selects from the record, what OK
// stores (and keeps for a list without a selection), what Cancel and a
// missing record leave, and the flow control a HalvorE DX port offers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvork/forms/comportsettingform.h"
#include "halvork/forms/groupaccess.h"
#include "platform/ui/modalscript.h"
#include "platform/ui/testing/guitest.h"

namespace {

using halvork::TComPortSettingForm;

class PortSettings : public owl::uitest::GuiTest {};

// Copies the entries in list order, so a test can compare the whole offer with one expected
// vector.
std::vector<std::string> Items(vcl::TComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.ItemCount(); ++i)
        out.push_back(box.Item(i));
    return out;
}

TEST_F(PortSettings, FlowControlOfferedByModelAndPort)
{
    // A model 1 port offers the hardware entry only as exactly "COM1": the lower-case "com1" gets
    // two entries, like "COM2". Model 0 offers all three even on "COM2".
    const struct {
        int model;
        const char* port;
        int flowItems;
        // The stored value 2 is also the entry's index, so with three entries it is selected. With
        // two entries there is no index 2, and the list stays at -1.
        int flowSelected;  // with a stored hardware flow control
    } cases[] = {{1, "COM1", 3, 2}, {1, "COM2", 2, -1}, {1, "com1", 2, -1}, {0, "COM2", 3, 2}};
    for (const auto& c : cases) {
        // The form is given only the record and the port, so the model has to be set through the
        // library before the form is created.
        halvork::OpenLibrary("/nonexistent/", static_cast<unsigned char>(c.model));
        halvork::ComPortSettings settings;
        settings.Flow = 2;
        TComPortSettingForm form(&settings, c.port);
        ASSERT_TRUE(form.Create());
        EXPECT_EQ(form.CbFlowControl().ItemCount(), c.flowItems) << c.model << c.port;
        EXPECT_EQ(form.CbFlowControl().ItemIndex(), c.flowSelected) << c.model << c.port;
        form.Destroy();
    }
}

TEST_F(PortSettings, OkStoresTheChoicesAndCancelNothing)
{
    halvork::OpenLibrary("/nonexistent/", 0);
    halvork::ComPortSettings settings;
    settings.Speed = 115200;
    settings.Parity = 1;
    settings.StopBits = 2;
    settings.DataBits = 7;
    TComPortSettingForm form(&settings, "COM1");
    // The step is queued first because ShowModal returns only once the window has closed, and the
    // click on OK at the end of this step is what closes it.
    owl::PushModalStep([&](owl::TWindow&) {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(form));
        EXPECT_EQ(form.CbSpeed().ItemIndex(), -1) << "115200 is not offered";
        EXPECT_EQ(form.CbParity().Text(), "Even");
        EXPECT_EQ(form.CbStopBits().Text(), "2");
        EXPECT_EQ(form.CbDataBits().Text(), "7");
        EXPECT_EQ(Items(form.CbFlowControl()), (std::vector<std::string>{"None", "Xon/Xoff", "Hardware"}));
        EXPECT_TRUE(owl::uitest::Screenshot(form, owl::uitest::ScreenshotPath("halvork-port-settings.png")));
        EXPECT_EQ(owl::uitest::CutLabels(form), std::vector<std::string>{});
        // Parity and flow control are stored as the list index, so these two choices must come
        // back as 2 and 1 in the record.
        form.CbParity().SetItemIndex(2);
        form.CbFlowControl().SetItemIndex(1);
        form.OKButton().Click();
    });
    EXPECT_EQ(form.ShowModal(), vcl::mrOk);
    EXPECT_EQ(settings.Speed, 115200) << "no baud rate chosen: the record's kept";
    EXPECT_EQ(settings.Parity, 2);
    EXPECT_EQ(settings.Flow, 1);
    EXPECT_EQ(settings.StopBits, 2);

    // Works on the record the first window just stored. Both lists are changed before Cancel, so
    // an early write to the record would show up in the speed or the parity.
    TComPortSettingForm again(&settings, "COM2");
    owl::PushModalStep([&](owl::TWindow&) {
        again.CbSpeed().SetItemIndex(2);
        again.CbParity().SetItemIndex(0);
        again.CancelButton().Click();
    });
    EXPECT_EQ(again.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(settings.Speed, 115200);
    EXPECT_EQ(settings.Parity, 2);

    TComPortSettingForm chosen(&settings, "COM2");
    owl::PushModalStep([&](owl::TWindow&) {
        // The speed is stored as the rate and not as the index: entry 2 has to arrive in the
        // record as 38400.
        chosen.CbSpeed().SetItemIndex(2);
        chosen.OKButton().Click();
    });
    chosen.ShowModal();
    EXPECT_EQ(settings.Speed, 38400);

    // Without a record the window closes by itself, as cancelled.
    TComPortSettingForm none(nullptr, "COM1");
    // The empty step accounts for the modal call but presses nothing, so the cancelled result can
    // only come from the window itself.
    owl::PushModalStep([](owl::TWindow&) {});
    EXPECT_EQ(none.ShowModal(), vcl::mrCancel);
    EXPECT_EQ(owl::UnscriptedModalCount(), 0);
}

}  // namespace

// The collector's four transfer dialogs on the library's prompt window:
// what each shows when its transfer is done (screenshots under the build
// tree). The Z-Bin ones drive a stand-in protocol object, the feature-code
// ones the simulated collector.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "testsupport/bytes.h"
#include "testsupport/realdata.h"

#include "nerabell/core/selectedfiles.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/ui/prompt.h"
#include "nerabell/zbin/testing/featuresim.h"
#include "nerabell/zbin/zbindialogs.h"
#include "platform/os/atomicfile.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "platform/ui/frame.h"
#include "platform/ui/testing/guitest.h"

namespace nerabell::zbin {
namespace {

using V = std::vector<std::string>;

// Reports one file half-way and done, as a transfer does.
class StandIn final : public CommBase {
public:
    // A double for the protocol object: ZBinDlg sees just the CommBase interface, so no port or
    // collector is needed to run the dialogs.
    StandIn() : CommBase(nullptr) {}
    // Raises the flag that ZBinDlg::Disconnect looks at before it calls EndOperation, which lowers
    // it again; a test can therefore tell from LinkReady whether a dialog closed the link.
    int32_t PrepareLink() override {
        SetLinkReady(true);
        return 1;
    }
    int32_t EndOperation() override {
        SetLinkReady(false);
        return 1;
    }
    // Sends the first record and follows no next pointer. ZBinDlg::Send passes null for an empty
    // selection, so a test has to select a file before it runs a send dialog on this class.
    int32_t SendFiles(const LocalFileRecord* list) override { return SendFile(list->path); }
    int32_t SendFile(const char* path) override { return Transfer(path); }
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return Transfer(entry->name); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress*) override { return ReceiveFile(entry); }
    // BCommRecvDlg is handed its entries by the test and asks for no directory, so an empty list
    // is enough here.
    int32_t GetDirectory(DeviceFileEntry** list) override {
        *list = nullptr;
        return 1;
    }

    // Called half-way through each transfer.
    std::function<void()> halfWay;

private:
    // The order matters: name, 50, hook, 100. The callbacks installed by ZBinDlg::Start put the
    // name and the percentage on the prompt, so the hook finds the half-way state while the
    // dialog's Run is still going on.
    int32_t Transfer(const char* name) {
        ReportStatus(name, 100);
        ReportProgress(50);
        // Calling an empty std::function throws std::bad_function_call, and the hook is unset for
        // the receive transfers.
        if (halfWay)
            halfWay();
        ReportProgress(100);
        return 1;
    }
};

// Gives each test a visible host frame with a prompt on it. The prompt is held by the reference
// taken in SetUp and released in TearDown before its frame is destroyed.
class ZBinDialogs : public owl::uitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_.Create();
        frame_.GetHandle()->SetSize(640, 480);
        frame_.ShowWindow(owl::SW_SHOW);
        prompt_ = new CPrompt(&frame_, &frame_);
        prompt_->AddRef();
        prompt_->Create();
        // The cancel flag is shared with the dialogs; left set, it would make ZBinDlg::Connect end
        // a transfer as cancelled.
        ClearCancel();
    }
    void TearDown() override {
        // The selection outlives the dialogs, and a path left in it would be taken up by the next
        // send dialog.
        ClearSelectedFiles();
        prompt_->Release();
        frame_.Destroy();
        GuiTest::TearDown();
    }
    // Runs the dialog, then looks at what its groups still show.
    void RunAndShoot(CommBaseDlg& dialog, const char* png, const std::string& title, const V& lines) {
        // ZBinDlg::Complete finishes with 1, Fail with 0 and a cancel with 2, so this tells the
        // three endings apart.
        EXPECT_EQ(dialog.Run(), 1);
        // A fatal assertion leaves this helper only; the test that called it goes on.
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*prompt_));
        EXPECT_EQ(prompt_->Title(), title);
        const V shown = prompt_->Lines();
        // The expected lines may stand anywhere among those shown, whereas the bar texts are
        // compared as a whole, so a second bar would fail the test.
        for (const std::string& line : lines)
            EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
        EXPECT_EQ(prompt_->BarTexts(), V{"100%"});
        owl::uitest::Screenshot(*prompt_, owl::uitest::ScreenshotPath(png));
    }

    owl::TFrameWindow frame_{nullptr, "Host"};
    CPrompt* prompt_ = nullptr;
};

TEST_F(ZBinDialogs, ZBinSendAndReceiveShowTheirFileAndTheEnd) {
    StandIn protocol;
    AddSelectedFile("/data/ROADS.FCS");
    protocol.halfWay = [&] {
        ASSERT_TRUE(owl::uitest::WaitUntilPainted(*prompt_));
        const V shown = prompt_->Lines();
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Sending /data/ROADS.FCS"), shown.end());
        EXPECT_EQ(prompt_->BarTexts(), V{"50%"});
        owl::uitest::Screenshot(*prompt_, owl::uitest::ScreenshotPath("zbin-send-midway.png"));
        // Clears the hook, so that the receive transfers are not checked against the send dialog's
        // text.
        protocol.halfWay = {};
    };
    {
        // BCommSendingDlg leaves the link up and BCommRecvDlg does not connect by itself, so the
        // receive part below works on the link that this send made.
        BCommSendingDlg send(prompt_, &protocol);
        RunAndShoot(send, "zbin-send.png", "Vexmor/31 (Z-Bin format) Send", V{"Transfer complete."});
    }
    // Two linked entries take BCommRecvDlg::Step through both its endings: the first call returns
    // with PROJ.VMX still to fetch, the second disconnects and completes.
    DeviceFileEntry second;
    SetEntryText(second.name, "PROJ.VMX");
    DeviceFileEntry first;
    SetEntryText(first.name, "PROJ.DAT");
    first.next = &second;
    BCommRecvDlg receive(prompt_, &protocol, &first);
    RunAndShoot(receive, "zbin-receive.png", "Vexmor/31 (Z-Bin format) Receive", V{"Transfer complete."});
    EXPECT_FALSE(protocol.LinkReady()) << "disconnected after the last file";
}

// The simulated collector on COM7 of a private settings store.
class FeatureDialogs : public ZBinDialogs {
protected:
    static constexpr int kCom = 7;
    void SetUp() override {
        ZBinDialogs::SetUp();
        // Has to come before the registry write below, so that the port mapping lands in the
        // private store.
        env_.Set("XDG_CONFIG_HOME", cfg_.path().c_str());
        port::PortLibInit();
        serial::testing::SimInstrument::Options options;
        options.baud = 9600;
        sim_ = std::make_unique<testing::FeatureSim>(options);
        // Ties the number in settings_.port to the path on which the simulator answers.
        ASSERT_TRUE(os::UserRegistry().SetValue("Software\\Travek\\Orbelle\\Ports", "COM" + std::to_string(kCom),
                                                os::RegValue::Text(sim_->PortPath())));
        settings_.port = kCom;
        settings_.baud = 9600;
    }
    void TearDown() override {
        sim_.reset();
        port::PortLibTerm();
        ZBinDialogs::TearDown();
    }

    // Members are destroyed in reverse order, so env_ ends before the directory that its variable
    // names.
    testsupport::TempDir cfg_, dir_;
    ostest::ScopedEnv env_;
    std::unique_ptr<testing::FeatureSim> sim_;
    SerialSettings settings_;
};

TEST_F(FeatureDialogs, FeatureCodeSendAndReceiveShowTheirFileAndTheEnd) {
    const std::string stack = testing::StackFile("ROADS", 3000, 7);
    const auto local = dir_.path() / "roads.fcs";
    ASSERT_TRUE(os::SaveFileAtomically(local, stack));
    AddSelectedFile(local.c_str());
    {
        // The scope ends this protocol object before a second one is made for the same port.
        FComms protocol(&settings_);
        FCommSendingDlg send(prompt_, &protocol);
        RunAndShoot(send, "fcodes-send.png", "Vexmor/31 FCodes (Binary) Send", V{"Transfer complete."});
    }
    ASSERT_TRUE(sim_->FindFile("ROADS.FCS"));
    FComms protocol(&settings_);
    // With no listed entry the dialog reads the directory itself and takes the first entry of type
    // kTypeFcs, here the file just uploaded.
    FCommRecvDlg receive(prompt_, &protocol, nullptr, (dir_.path() / "back.fcs").string());
    RunAndShoot(receive, "fcodes-receive.png", "Vexmor/31 FCodes (Binary) Receive", V{"Transfer complete."});
    EXPECT_TRUE(testsupport::FileBytes(dir_.path() / "back.fcs") == stack);
}

}  // namespace
}  // namespace nerabell::zbin

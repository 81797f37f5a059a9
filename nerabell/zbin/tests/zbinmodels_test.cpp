// The feature-code model and its dialogs against the simulated collector on
// a pseudo-terminal: its one file, uploads and downloads through the
// dialogs, a collector without a stack file, and the dialogs' status and
// progress callbacks.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testsupport/bytes.h"

#include "nerabell/core/selectedfiles.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/pathsource.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/zbin/testing/featuresim.h"
#include "nerabell/zbin/zbindialogs.h"
#include "nerabell/zbin/zbinmodels.h"
#include "platform/os/atomicfile.h"

namespace nerabell::zbin {
namespace {

namespace fs = std::filesystem;
using testing::FeatureSim;
using testing::StackFile;

// Puts the model on a mapped port with the simulator behind it, and lets prompt_ record what the
// model's dialogs show.
class VexmorBModel : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        SimPortTest::SetUp();
        ClearCancel();
        SimInstrumentOptions options;
        options.baud = 9600;
        sim_ = std::make_unique<FeatureSim>(options);
        // The mapping needs the simulator's path, so the simulator is made first; the model gets
        // kCom only once that number leads somewhere.
        MapPort(sim_->PortPath());
        ASSERT_EQ(model_.Initialize(nullptr, u"\\Devices"), S_OK);
        model_.SetPort(kCom);
        // The model is given the address of a plain member. prompt_ is declared after model_ and
        // so destroyed before it, which is why Terminate has to run in TearDown, while both still
        // exist.
        model_.Advise(&prompt_);
    }
    void TearDown() override {
        model_.Terminate();
        sim_.reset();
        ClearCancel();
        ClearSelectedFiles();
        SimPortTest::TearDown();
    }
    using SimInstrumentOptions = serial::testing::SimInstrument::Options;

    // A missing child is a non-fatal failure here and gives an empty pointer, so callers assert
    // the result before they use it.
    com::Ptr<IFileInfoEx> TheFile() {
        com::Ptr<ISystemInfo> child;
        EXPECT_EQ(model_.FindChild(u"VexmorB File.FCS", child.Out()), S_OK);
        return child ? child.Query<IFileInfoEx>(IID_IFileInfoEx) : com::Ptr<IFileInfoEx>();
    }

    testsupport::TempDir dir_;
    std::unique_ptr<FeatureSim> sim_;
    VexmorBDevice model_;
    simdev::FakePrompt prompt_;
};

// Follows one stack file up and another down through the model, checking the bytes on the
// receiving side each time as well as what the prompt recorded.
TEST_F(VexmorBModel, ItsOneFileTakesAndGivesTheCollectorsStackFile) {
    int32_t flags = 0, caps = 0;
    EXPECT_EQ(model_.GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0x1830);
    EXPECT_EQ(model_.GetCommCapabilities(&caps), S_OK);
    EXPECT_EQ(caps, 0x83FFF);
    EXPECT_EQ(model_.GetCommCapabilities(nullptr), E_INVALIDARG);
    com::Bstr name, filter;
    EXPECT_EQ(model_.GetName(name.Out()), S_OK);
    EXPECT_EQ(name.Utf8(), "Vexmor/31 FCodes (Binary)");
    EXPECT_EQ(model_.GetFileFilter(filter.Out()), S_OK);
    EXPECT_EQ(filter.Utf8(), "Feature Code Stack Files (*.fcs)|*.fcs|All Files (*.*)|*.*|");

    ASSERT_EQ(model_.Connect(), S_OK);
    com::Ptr<IFileInfoEx> file = TheFile();
    ASSERT_TRUE(file);
    com::Bstr path;
    EXPECT_EQ(file->GetPath(path.Out()), S_OK);
    EXPECT_EQ(path.Utf8(), "\\Devices\\Vexmor/31 FCodes (Binary)\\VexmorB File.FCS");

    // Upload: named from the file's first record, through the send dialog.
    const std::string up = StackFile("ROADS", 5000, 1);
    // The local name differs from the name inside the stack, so finding ROADS.FCS on the simulator
    // shows that the first record named the upload.
    const fs::path local = dir_.path() / "roads-local.fcs";
    ASSERT_TRUE(os::SaveFileAtomically(local, up));
    simdev::PathSource source(local.string());
    EXPECT_EQ(model_.Copy(&source), S_OK);
    auto taken = sim_->FindFile("ROADS.FCS");
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->bytes == up);
    EXPECT_TRUE(prompt_.Logged("Vexmor/31 FCodes (Binary) Send"));
    EXPECT_TRUE(prompt_.Logged("Sending ROADS"));
    EXPECT_TRUE(prompt_.Logged("Transfer complete."));

    // Download: the collector's stack file, whatever else it holds.
    const std::string down = StackFile("CODES", 7000, 2);
    // FCommRecvDlg takes the first stack file in the directory, so the uploaded one must go before
    // "codes" can be the one chosen.
    sim_->RemoveFile("ROADS.FCS");
    sim_->AddFile("notes", "not a stack");
    // Type 32 is kTypeRaw, an entry the search for kTypeFcs (8) has to step over.
    sim_->SetType("notes", 32);
    sim_->AddFile("codes", down);
    const fs::path dest = dir_.path() / "codes.fcs";
    EXPECT_EQ(file->CopyTo(com::Bstr::Copy(com::Utf8ToWide(dest.string())).Get()), S_OK);
    EXPECT_TRUE(testsupport::FileBytes(dest) == down);
    EXPECT_TRUE(prompt_.Logged("Vexmor/31 FCodes (Binary) Receive"));
    EXPECT_TRUE(prompt_.Logged("Receiving codes"));
    // The two are roads-local.fcs and codes.fcs. The download is written to a temporary path first
    // and then committed, so a temporary file left behind would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2)
        << "nothing left beside the two files";
}

// Each failure is checked twice, by the code the model returns and by the reason on the prompt,
// since the dialog reports the reason and finishes with 0.
TEST_F(VexmorBModel, FailuresEndInFailureWithTheirReason) {
    ASSERT_EQ(model_.Connect(), S_OK);
    com::Ptr<IFileInfoEx> file = TheFile();
    ASSERT_TRUE(file);

    // A collector without a stack file gives nothing: not "complete".
    sim_->AddFile("notes", "x");
    // With a raw file alone, ReceiveFirstStackFile reaches the end of the list, stores the "no
    // files" error and receives nothing.
    sim_->SetType("notes", 32);
    const fs::path dest = dir_.path() / "none.fcs";
    EXPECT_EQ(file->CopyToEx(com::Bstr::Copy(com::Utf8ToWide(dest.string())).Get(), nullptr), E_FAIL);
    EXPECT_TRUE(prompt_.Logged("No files to receive"));
    // The staged file is not committed after a failed receive, so the destination's name does not
    // appear.
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(file->CopyTo(nullptr), E_INVALIDARG);

    // An unreadable source, and a source without a path.
    simdev::PathSource missing((dir_.path() / "missing.fcs").string());
    EXPECT_EQ(model_.Copy(&missing), E_FAIL);
    EXPECT_TRUE(prompt_.Logged("File error."));
    simdev::PathSource pathless("");
    EXPECT_EQ(model_.Copy(&pathless), E_NOTIMPL);
}

TEST(ZBinCallbacks, TheDialogNamedByTheContextShowsStatusAndProgress) {
    simdev::FakePrompt prompt;
    // A null protocol will do because the dialog is not run: ZBinDlg::Start, which would install
    // callbacks on it, is not called.
    BCommSendingDlg dialog(&prompt, nullptr);
    // Start would set this range; without Start the test has to do it.
    dialog.StartProgress(0, 100);
    // Formed the way ZBinDlg::Start forms it, because the callbacks cast the number straight back
    // to CommBaseDlg*.
    const auto context = reinterpret_cast<uintptr_t>(static_cast<CommBaseDlg*>(&dialog));
    FileStat(kTextSending, "JOB.FCS", context);
    // A null name is allowed and leaves the label followed by a blank.
    FileStat(kTextReceiving, nullptr, context);
    FileProgress(40, context);
    // Context 0 stands for no dialog: both calls return before they touch anything, so neither
    // NOWHERE nor 90 reaches the prompt.
    FileStat(kTextSending, "NOWHERE.FCS", 0);
    FileProgress(90, 0);
    EXPECT_TRUE(prompt.Logged("Sending JOB.FCS"));
    EXPECT_TRUE(prompt.Logged("Receiving"));
    EXPECT_FALSE(prompt.Logged("NOWHERE"));
    EXPECT_EQ(prompt.ProgressValues(), std::vector<int32_t>{40});
}

}  // namespace
}  // namespace nerabell::zbin

// The HLQ model in the device pane against the simulated receiver in each
// set-up: listing, copying a file to the PC (staged, never left under its
// final name when it fails), deleting and clearing, and the figures of its
// row.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "nerabell/hlq/hlqdevice.h"
#include "nerabell/hlq/tests/hlqsim.h"
#include "nerabell/hlq/z12comm.h"
#include "nerabell/objects/childlist.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "platform/com/bstr.h"

namespace nerabell::hlq::testing {
namespace {

using Kind = SimHlq::Kind;

// Returns bare file names, sorted because directory_iterator gives no fixed order. A staged part
// file left beside the destination would show up here as an extra name.
std::vector<std::string> Leftovers(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Names, Child and Copy work on model_, so a test calls Model first. Where the receiver is needed,
// StartSim comes before that, since it maps kCom.
class HLQDeviceTest : public HlqSimTest {
protected:
    // The model goes before the base class drops the manual clock and the simulator, both of which
    // its link may still use. The null check covers tests that never made a model or have already
    // released theirs.
    void TearDown() override {
        if (model_)
            model_->Terminate();
        model_.reset();
        HlqSimTest::TearDown();
    }
    // Replaces any earlier model with a fresh one. Advising prompt_ is what lets a test act on
    // progress reports, as the cancel test does.
    HLQDevice& Model() {
        model_ = std::make_unique<HLQDevice>();
        model_->SetReplyTimeout(1000);
        model_->Initialize(nullptr, u"\\Devices");
        model_->SetPort(kCom);
        model_->Advise(&prompt_);
        return *model_;
    }
    // Refreshes first, so the names reflect what the receiver holds now and not the children of an
    // earlier call. The same refresh provides the children that Child looks up.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        model_->Refresh();
        for (const com::Ptr<ISystemInfo>& child : AllChildren(*model_->DirectoryFace())) {
            BSTR name = nullptr;
            // The BSTR belongs to the caller, so it is freed once its text is converted.
            child->GetName(&name);
            names.push_back(com::WideToUtf8(name));
            SysFreeString(name);
        }
        std::sort(names.begin(), names.end());  // the pane keeps children newest first
        return names;
    }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    com::Ptr<ISystemInfo> Child(const std::string& name) {
        com::Ptr<ISystemInfo> found;
        EXPECT_EQ(model_->FindChild(com::Bstr::Copy(com::Utf8ToWide(name)).Get(), found.Out()), S_OK) << name;
        return found;
    }
    HRESULT Copy(const std::string& name, const std::string& dest) {
        com::Ptr<IFileInfoEx> file = Child(name).Query<IFileInfoEx>(IID_IFileInfoEx);
        return file->CopyToEx(com::Bstr::Copy(com::Utf8ToWide(dest)).Get(), nullptr);
    }

    std::unique_ptr<HLQDevice> model_;
    simdev::FakePrompt prompt_;
};

// No simulator is started here: the figures, and a Disconnect without a link, must work with no
// receiver on the port. The two masks are pinned exactly, so a changed capability shows up as a
// failure.
TEST_F(HLQDeviceTest, RowFigures) {
    HLQDevice& model = Model();
    int32_t flags = 0, caps = 0;
    EXPECT_EQ(model.GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0xA38);
    EXPECT_EQ(model.GetCommCapabilities(&caps), S_OK);
    EXPECT_EQ(caps, 0xB2A7F);
    EXPECT_EQ(model.GetCommCapabilities(nullptr), E_INVALIDARG);
    EXPECT_EQ(model.Disconnect(), S_OK);
}

// In each case names[0] is the file copied and names[1] the one deleted, both in sorted order,
// where digits come before letters. GPS week 2417 begins on day 123 of its year and 7200 s is two
// hours into it, hence SITE123A.HLQ for the second host file.
TEST_F(HLQDeviceTest, EachSetUpListsCopiesDeletesAndClears) {
    struct Case {
        Kind kind;
        std::vector<std::string> names;
    };
    // The host session has no site name and starts in week 907 (day 145).
    const Case cases[] = {{Kind::Host, {"145A.HLQ", "SITE123A.HLQ"}},
                          {Kind::PlainFiles, {"A.BIN", "B.BIN"}},
                          {Kind::Series, {"SITE123A.HLQ", "SITE123B.HLQ"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SimHlq& sim = StartSim(c.kind, 9600, 9600);
        UseManualClock();
        std::string expected;
        if (c.kind == Kind::Host) {
            // The copy is the 80-byte header, 76 bytes of ionosphere, 2242 bytes of memory and
            // then the words, so data begins at byte 2398. All four parts must come from the same
            // session to match s.file.
            const HostSession s = MakeHostSession(5);
            sim.SetIonosphere(s.iono);
            sim.SetMemory(s.memory);
            sim.AddHostFile(s.header, s.words);
            sim.AddHostFile("SITE", 2417, 7200, "zz");
            expected = s.file;
        } else if (c.kind == Kind::PlainFiles) {
            sim.AddFile("A.BIN", "first file");
            sim.AddFile("B.BIN", "second");
            expected = "first file";
        } else {
            const SeriesSession s = MakeSeriesSession(5);
            // Adding 1 to v skips the V, so VSITEA98.123 also gives YSITEA98.123 and ESITEA98.123.
            for (const char* v : {"VSITEA98.123", "VSITEB98.123"}) {
                sim.AddFile(std::string("DAY123/Y") + (v + 1), s.y);
                sim.AddFile(std::string("DAY123/E") + (v + 1), s.e);
                sim.AddFile(std::string("DAY123/") + v, s.v);
            }
            sim.AddFile("ALM98.123", s.almanac);
            sim.SetIonosphere(s.iono);
            expected = s.file;
        }
        HLQDevice& model = Model();
        ASSERT_EQ(Names(), c.names);
        const std::string dest = Path("copy.out");
        ASSERT_EQ(Copy(c.names[0], dest), S_OK) << model.Comm()->ErrorText();
        EXPECT_EQ(Read(dest), expected);
        // Only the final name may remain. The folder outlives each round, so from the second case
        // on the copy also replaces an older copy.out.
        EXPECT_EQ(Leftovers(dir_.path()), std::vector<std::string>{"copy.out"});
        // Nothing goes to the receiver.
        EXPECT_FALSE(model.Comm()->SendFile(dest.c_str()));

        ISystemInfo* second = Child(c.names[1]).Get();
        EXPECT_EQ(model.DeleteChildren(&second, 1), S_OK) << model.Comm()->ErrorText();
        EXPECT_EQ(Names(), std::vector<std::string>{c.names[0]});
        EXPECT_EQ(model.DeleteAll(), S_OK) << model.Comm()->ErrorText();
        EXPECT_TRUE(Names().empty());
        // The next case needs a new simulator on a newly mapped port, so the fixture is cycled by
        // hand, the model going first. TearDown then finds model_ null and skips it.
        model.Terminate();
        model_.reset();
        TearDown();
        SetUp();
    }
}

// The window connects and then lists: the listing uses the link the
// Connect found rather than search the speed again (only host mode
// searches; the file-system receivers prepare each operation themselves).
TEST_F(HLQDeviceTest, ConnectAndItsListingSearchTheSpeedOnce) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    UseManualClock();
    sim.AddHostFile("SITE", 2417, 7200, "zz");
    HLQDevice& model = Model();
    // Counts the port queries heard so far. The test compares two counts because it does not fix
    // how many tries a search takes.
    auto probes = [&] {
        const auto commands = sim.Commands();
        return std::count(commands.begin(), commands.end(), "$PASHQ,PRT");
    };
    ASSERT_EQ(model.Connect(), S_OK) << model.ConnectError();
    const auto searched = probes();
    // Without at least one probe, the equality below would also hold for a search that never ran.
    EXPECT_GE(searched, 1);
    EXPECT_EQ(Names().size(), 1u);
    EXPECT_EQ(probes(), searched);
}

TEST_F(HLQDeviceTest, FailedCopyLeavesNothingUnderTheFinalName) {
    SimHlq& sim = StartSim(Kind::PlainFiles, 9600, 9600);
    UseManualClock();
    sim.AddFile("A.BIN", std::string(5000, 'a'));
    HLQDevice& model = Model();
    ASSERT_EQ(Names(), std::vector<std::string>{"A.BIN"});
    // The old copy the user has stays as it was.
    const std::string dest = Path("A.BIN");
    // The temporary stream closes at the end of the statement, so the old bytes are on disk before
    // the copy starts.
    std::ofstream(dest, std::ios::binary) << "old copy";
    // Set after the listing, so the failure falls in the copy. The 5000 bytes need 40 blocks of
    // 128 and cannot all arrive before the silence.
    sim.FallSilentAfter(16);
    EXPECT_EQ(Copy("A.BIN", dest), E_FAIL);
    EXPECT_EQ(Read(dest), "old copy");
    EXPECT_EQ(Leftovers(dir_.path()), std::vector<std::string>{"A.BIN"});
    EXPECT_FALSE(model.Comm()->ErrorText().empty());
}

TEST_F(HLQDeviceTest, CancelWhileTheReceiverIsSoughtEndsAsACancel) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    sim.FallSilentAfter(0);
    UseManualClock();
    HLQDevice& model = Model();
    // The first progress report sets the cancel flag. With the receiver silent from the start,
    // E_ABORT can only come from the cancel. The base TearDown clears the flag, so it does not
    // reach the next test.
    prompt_.OnProgress([](int32_t) { SetCancel(); });
    EXPECT_EQ(model.Connect(), E_ABORT);
    EXPECT_FALSE(model.Comm());
}

TEST_F(HLQDeviceTest, NoReceiverFailsTheListingWithAReason) {
    SimHlq& sim = StartSim(Kind::Host, 9600, 9600);
    sim.FallSilentAfter(0);
    UseManualClock();
    HLQDevice& model = Model();
    EXPECT_EQ(model.BeginEnum(), E_FAIL);
    // EndEnum is called even though BeginEnum failed, and must cope with that.
    model.EndEnum();
    EXPECT_FALSE(model.Comm());
    // With no protocol object left to hold an error text, the reason has to come from the model
    // itself.
    EXPECT_FALSE(model.ConnectError().empty());
    ISystemInfo* none = nullptr;
    // Even an empty selection fails: the missing receiver counts before the fact that there is
    // nothing to delete.
    EXPECT_EQ(model.DeleteChildren(&none, 0), E_FAIL);
    EXPECT_EQ(model.DeleteAll(), E_FAIL);
}

}  // namespace
}  // namespace nerabell::hlq::testing

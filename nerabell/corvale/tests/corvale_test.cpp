// The text-command receivers against the simulated receiver on a
// pseudo-terminal, with a manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "classlib/io/vavuzod/nvavrcvr.h"
#include "nerabell/corvale/device.h"
#include "nerabell/corvale/testing/simcorvale.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/modeltable.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/plainmodel.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/port/portwrapper.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace nerabell::corvale::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWord9600 = 0x82A10;

// Every byte value, zeros included, but not first: a dump whose first byte
// is 0 is the receiver's card failing.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 1; i < n; ++i)
        s[i] = static_cast<char>((i * 37 + i / 251) & 0xFF);
    if (n)
        s[0] = 'C';
    return s;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CorvaleTest : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        SimPortTest::SetUp();
        previous_ = os::SetClock(&clock_);
        ClearCancel();
    }
    void TearDown() override {
        Drop();
        os::SetClock(previous_);
        ClearCancel();
        SimPortTest::TearDown();
    }
    void Drop() {
        if (model_)
            model_->Terminate();
        model_.reset();
        clock_.SetSettle({});
        sim_.reset();
    }
    SimCorvale& StartSim(SimCorvale::Setup setup = {}) {
        sim_ = std::make_unique<SimCorvale>(std::move(setup));
        MapPort(sim_->PortPath());
        clock_.SetSettle([s = sim_.get()] { s->WaitQuiet(); });
        return *sim_;
    }
    CorvaleDevice& Model(size_t row = 0, uint32_t word = kWord9600) {
        model_ = std::make_unique<CorvaleDevice>(ModelRows()[row]);
        model_->Initialize(nullptr, u"\\Devices");
        model_->SetPort(kCom);
        EXPECT_EQ(model_->SetCommSettings(static_cast<int32_t>(word)), S_OK);
        model_->SetReadTimeout(150);
        model_->Advise(&prompt_);
        return *model_;
    }
    std::vector<com::Ptr<ISystemInfo>> Children(HRESULT* listed = nullptr) {
        std::vector<com::Ptr<ISystemInfo>> out;
        const HRESULT hr = model_->BeginEnum();
        if (listed)
            *listed = hr;
        for (com::Ptr<ISystemInfo> child; SUCCEEDED(model_->Next(child.Out()));)
            out.push_back(std::move(child));
        model_->EndEnum();
        return out;
    }
    std::vector<std::string> ChildNames() {
        std::vector<std::string> names;
        for (auto& c : Children())
            names.push_back(nerabell::testing::NameOf(c.Get()));
        std::sort(names.begin(), names.end());
        return names;
    }
    com::Ptr<ISystemInfo> Child(const std::string& name) {
        for (auto& c : Children())
            if (nerabell::testing::NameOf(c.Get()) == name)
                return c;
        return {};
    }
    HRESULT Download(const std::string& name, const fs::path& to) {
        auto child = Child(name);
        auto file = child ? child.Query<IFileInfoEx>(IID_IFileInfoEx) : com::Ptr<IFileInfoEx>();
        if (!file)
            return E_INVALIDARG;
        return file->CopyTo(com::Bstr::Copy(to.u16string()).Get());
    }
    HRESULT Delete(const std::string& name) {
        auto child = Child(name);
        if (!child)
            return E_INVALIDARG;
        ISystemInfo* one = child.Get();
        return model_->DeleteChildren(&one, 1);
    }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Monotonic() - start_);
    }

    os::ManualClock clock_;
    std::chrono::steady_clock::time_point start_ = clock_.Monotonic();
    os::Clock* previous_ = nullptr;
    simdev::FakePrompt prompt_;
    std::unique_ptr<SimCorvale> sim_;
    std::unique_ptr<CorvaleDevice> model_;
    testsupport::TempDir dir_;
};

TEST_F(CorvaleTest, EveryModelListsDownloadsAndDeletes) {
    for (size_t row : {0u, 1u}) {
        SCOPED_TRACE(row);
        SimCorvale::Setup setup;
        setup.logging = "LOGGING.PDC";
        SimCorvale& sim = StartSim(setup);
        const std::string site = Pattern(3000);
        sim.AddFile("SITE0101.PDC", site);
        sim.AddFile("LOGGING.PDC", "busy");
        sim.AddFile("GRP1.grp", "g");
        sim.AddFile("S1-MORNING.sch", "s");
        sim.AddFile("notes.txt", "n");
        CorvaleDevice& model = Model(row);

        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"GRP1.grp", "S1-MORNING.sch", "SITE0101.PDC", "notes.txt"}))
            << "the file being logged to is not listed";
        int32_t flags = 0;
        model.GetFlags(&flags);
        EXPECT_EQ(flags, 0xA38);

        const fs::path local = dir_.path() / "site0101.pdc";
        ASSERT_EQ(Download("SITE0101.PDC", local), S_OK);
        EXPECT_EQ(ReadAll(local), site);

        EXPECT_EQ(Delete("GRP1.grp"), S_OK);
        EXPECT_EQ(Delete("S1-MORNING.sch"), S_OK);
        EXPECT_EQ(Delete("SITE0101.PDC"), S_OK);
        EXPECT_EQ(Delete("notes.txt"), E_FAIL) << "the receiver has no command for it";
        const auto commands = sim.Commands();
        for (const char* line : {"GROUP DEL GRP1", "SCHEDULE DEL MORNING", "DEL SITE0101.PDC"})
            EXPECT_EQ(std::count(commands.begin(), commands.end(), line), 1) << line;
        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"notes.txt"}));

        EXPECT_EQ(model.DeleteAll(), S_OK) << "done as far as the receiver can: notes.txt stays";
        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"notes.txt"}));
        EXPECT_EQ(model.Copy(nullptr), E_FAIL) << "no upload";
        Drop();
    }
}

TEST_F(CorvaleTest, SpeedSearchFindsTheReceiverAndSwitchesIt) {
    struct Case {
        const char* what;
        uint32_t receiverAt;
        const char* portCommand;  // null: none
        bool promptAfterVersion = true;
        const char* beforeVersion = "";
    };
    const Case cases[] = {
        {"at 9600, noise before its answer and prompt", 9600, nullptr, true, "\xfe\x7f\r\nOE"},
        {"at 2400, noise before its answer", 2400, "COM1 9600,n,8,1,n,off,on", false, "CO\x80"},
        {"already at 9600", 9600, nullptr},
        {"at 115200", 115200, "COM1 9600,n,8,1,n,off,on"},
        {"at 2400", 2400, "COM1 9600,n,8,1,n,off,on"},
        {"at 9600, no prompt after its version", 9600, nullptr, false},
        {"at 115200, no prompt after its version", 115200, "COM1 9600,n,8,1,n,off,on", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvale::Setup setup;
        setup.options = SimCorvale::AtSpeed(c.receiverAt);
        setup.promptAfterVersion = c.promptAfterVersion;
        setup.beforeVersion = c.beforeVersion;
        SimCorvale& sim = StartSim(setup);
        sim.AddFile("A.PDC", "abc");
        CorvaleDevice& model = Model();
        ASSERT_EQ(model.Connect(), S_OK);
        EXPECT_EQ(model.Link()->FoundBaud(), c.receiverAt);
        const auto commands = sim.Commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), "version") << "heard only at its own speed";
        EXPECT_EQ(std::count(commands.begin(), commands.end(), c.portCommand ? c.portCommand : "COM"),
                  c.portCommand ? 1 : 0);
        EXPECT_EQ(sim.Baud(), 9600u);
        EXPECT_EQ(ChildNames(), std::vector<std::string>{"A.PDC"});
        Drop();
    }
}

// A Cancel pressed once the receiver has heard the command to change its
// speed ends the wait for the change at once, and the connect as a cancel.
TEST_F(CorvaleTest, CancelEndsTheWaitForTheSpeedChangeAtOnce) {
    const char* const portCommand = "COM1 9600,n,8,1,n,off,on";
    for (uint32_t receiverAt : {2400u, 115200u}) {
        SCOPED_TRACE(receiverAt);
        SimCorvale::Setup setup;
        setup.options = SimCorvale::AtSpeed(receiverAt);
        SimCorvale& sim = StartSim(setup);
        CorvaleDevice& model = Model();
        std::optional<std::chrono::steady_clock::time_point> cancelAt;
        size_t heardAtCancel = 0;
        clock_.SetSettle([&] {
            sim.WaitQuiet();
            const auto heard = sim.Commands();
            if (!cancelAt && !heard.empty() && heard.back() == portCommand) {
                SetCancel();
                cancelAt = clock_.Monotonic();
                heardAtCancel = heard.size();
            }
        });
        EXPECT_EQ(model.Connect(), E_ABORT);
        ASSERT_TRUE(cancelAt) << "the speed was never changed";
        EXPECT_EQ(model.Link()->ErrorText(), "Aborted by the user");
        EXPECT_LT(clock_.Monotonic() - *cancelAt, std::chrono::milliseconds(200));
        EXPECT_EQ(sim.Commands().size(), heardAtCancel);
        Drop();
        ClearCancel();
    }
}

// The window connects and then lists: the receiver hears one speed search.
// A later refresh searches afresh.
TEST_F(CorvaleTest, ConnectAndItsListingSearchTheSpeedOnce) {
    SimCorvale& sim = StartSim();
    sim.AddFile("A.PDC", "abc");
    CorvaleDevice& model = Model();
    auto probes = [&] {
        const auto commands = sim.Commands();
        return std::count(commands.begin(), commands.end(), "version");
    };
    for (bool refreshed : {false, true}) {
        SCOPED_TRACE(refreshed);
        const auto before = probes();
        ASSERT_EQ(model.Connect(), S_OK);
        if (refreshed)
            model.Refresh();
        EXPECT_EQ(ChildNames(), std::vector<std::string>{"A.PDC"});
        EXPECT_EQ(probes() - before, 1);
    }
    model.Refresh();
    EXPECT_EQ(ChildNames(), std::vector<std::string>{"A.PDC"});
    EXPECT_EQ(probes(), 3);
}

TEST_F(CorvaleTest, ASilentReceiverIsGivenUpAfterThirteenSeconds) {
    SimCorvale& sim = StartSim();
    sim.FallSilentAfter(0);
    CorvaleDevice& model = Model();
    model.SetReadTimeout(20);
    EXPECT_EQ(model.Connect(), E_FAIL);
    EXPECT_EQ(model.Link()->ErrorText(), "Communications error");
    EXPECT_EQ(model.Link()->Port(), nullptr) << "the port is left free for the next model";
    EXPECT_GT(Elapsed(), std::chrono::seconds(13));
    EXPECT_LT(Elapsed(), std::chrono::seconds(20)) << "one pass of the rates more at most";
}

// The search says what it looks for on which port and device, shows each
// rate it tries, and its Cancel ends it at once rather than after the limit.
TEST_F(CorvaleTest, CancelDuringTheSpeedSearchEndsIt) {
    SimCorvale& sim = StartSim();
    sim.FallSilentAfter(0);
    CorvaleDevice& model = Model();
    model.SetReadTimeout(20);
    int tried = 0;
    prompt_.OnLine([&](const std::string& line) {
        if (line.find("Trying ") != std::string::npos && ++tried == 3)
            prompt_.Press(prompt::kRespondCancel);
    });
    EXPECT_EQ(model.Connect(), E_ABORT);
    EXPECT_EQ(model.Link()->ErrorText(), "Aborted by the user");
    EXPECT_LT(Elapsed(), std::chrono::seconds(2));
    EXPECT_EQ(tried, 3) << "no rate tried after the Cancel";
    const auto commands = sim.Commands();
    EXPECT_LE(std::count(commands.begin(), commands.end(), "version"), 3);

    EXPECT_TRUE(prompt_.Logged("SetTitle Connecting...")) << ::testing::PrintToString(prompt_.Log());
    EXPECT_TRUE(prompt_.Logged("Searching for Corvale on COM7 (" + sim.PortPath() + ")"))
        << ::testing::PrintToString(prompt_.Log());
    EXPECT_TRUE(prompt_.Logged("Trying 9600 baud"));
    EXPECT_TRUE(prompt_.Logged("AddButton &Cancel 2"));
    EXPECT_EQ(prompt_.Depth(), 0) << "the search's group is gone";
}

// A Cancel while the rest of a listing line is awaited ends the listing as
// cancelled, not as a garbled line once the time-out has passed.
TEST_F(CorvaleTest, CancelWhileAListingLineIsAwaitedEndsIt) {
    SimCorvale::Setup setup;
    setup.listingCut = 7 + 10;  // the prompt and part of the first line
    SimCorvale& sim = StartSim(setup);
    sim.AddFile("SITE0101.PDC", Pattern(100));
    CorvaleDevice& model = Model();
    // The window's messages run while the line is awaited; the user cancels.
    auto pump = port::SetMessagePump([&sim] {
        const auto commands = sim.Commands();
        if (std::find(commands.begin(), commands.end(), "DIR") != commands.end())
            SetCancel();
    });
    const auto names = ChildNames();
    port::SetMessagePump(pump);
    EXPECT_EQ(model.Link()->ErrorText(), "Aborted by the user");
    EXPECT_EQ(names, std::vector<std::string>{"\x01Unknown Error reading Directory"});
}

// A listing or a clear that cannot reach the receiver gives Connect's
// failure; a clear whose listing breaks off deletes nothing.
TEST_F(CorvaleTest, ListingAndClearingAnswerForTheirConnectAndListing) {
    struct Case {
        const char* what;
        bool silent;
        size_t listingCut;
        HRESULT listed, cleared;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"nothing answers", true, std::string::npos, E_FAIL, E_FAIL, {}},
        {"listing breaks off", false, 7 + 10, S_OK, E_FAIL, {"\x01Unknown Error reading Directory"}},
        {"all is well", false, std::string::npos, S_OK, S_OK, {"A.PDC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvale::Setup setup;
        setup.listingCut = c.listingCut;
        SimCorvale& sim = StartSim(setup);
        sim.AddFile("A.PDC", "abc");
        if (c.silent)
            sim.FallSilentAfter(0);
        CorvaleDevice& model = Model();
        model.SetReadTimeout(20);
        HRESULT listed = S_OK;
        std::vector<std::string> names;
        for (auto& child : Children(&listed))
            names.push_back(nerabell::testing::NameOf(child.Get()));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(model.DeleteAll(), c.cleared);
        const auto commands = sim.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "DEL A.PDC"), c.cleared == S_OK ? 1 : 0);
        Drop();
    }
}

TEST_F(CorvaleTest, NoCardListsOnePseudoEntry) {
    SimCorvale::Setup setup;
    setup.card = false;
    StartSim(setup);
    CorvaleDevice& model = Model();
    EXPECT_EQ(ChildNames(), std::vector<std::string>{"\x01No Flashdisk"});
    int32_t flags = 0;
    model.GetFlags(&flags);
    EXPECT_EQ(flags, 0x30);
}

TEST_F(CorvaleTest, DownloadsThatGoWrongLeaveNoFile) {
    struct Case {
        const char* what;
        bool promptAfterDump;
        size_t cut;  // bytes of the file the receiver sends
        const char* error;
        std::string content = Pattern(3000);
        // A file the user already has under the destination's name.
        const char* earlier = nullptr;
    };
    const Case cases[] = {
        {"no prompt after DUMP", false, std::string::npos, "Corvale didn't respond"},
        {"receiver stops midway", true, 1700, "Error getting response"},
        {"receiver stops midway over an earlier download", true, 1700, "Error getting response", Pattern(3000),
         "earlier download"},
        {"first byte 0: the card failed", true, std::string::npos, "Card error", std::string(1, '\0') + "CARD"},
        {"first byte 0 over an earlier download", true, std::string::npos, "Card error", std::string(2, '\0'),
         "earlier download"},
        {"empty file", true, std::string::npos, "File read length error", ""},
        {"empty file over an earlier download", true, std::string::npos, "File read length error", "",
         "earlier download"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvale::Setup setup;
        setup.promptAfterDump = c.promptAfterDump;
        setup.dumpCut = c.cut;
        SimCorvale& sim = StartSim(setup);
        sim.AddFile("SITE0101.PDC", c.content);
        CorvaleDevice& model = Model();
        auto child = Child("SITE0101.PDC");
        ASSERT_TRUE(child);
        auto file = child.Query<IFileInfoEx>(IID_IFileInfoEx);
        const fs::path local = dir_.path() / "site0101.pdc";
        if (c.earlier)
            std::ofstream(local, std::ios::binary) << c.earlier;
        EXPECT_EQ(file->CopyTo(com::Bstr::Copy(local.u16string()).Get()), E_FAIL);
        if (c.earlier) {
            EXPECT_EQ(ReadAll(local), c.earlier) << "the user's file is kept whole";
            fs::remove(local);
        }
        EXPECT_FALSE(fs::exists(local));
        EXPECT_TRUE(fs::is_empty(dir_.path())) << "no partial file left";
        EXPECT_EQ(model.Link()->ErrorText(), c.error);
        if (!c.promptAfterDump) {
            const auto commands = sim.Commands();
            EXPECT_EQ(std::count(commands.begin(), commands.end(), "RESET"), 1);
        }
        Drop();
    }
}

TEST_F(CorvaleTest, CancelDuringADownloadEndsIt) {
    SimCorvale& sim = StartSim();
    sim.AddFile("BIG.PDC", Pattern(20000));
    CorvaleDevice& model = Model();
    auto child = Child("BIG.PDC");
    ASSERT_TRUE(child);
    int seen = 0;
    prompt_.OnProgress([&](int32_t value) {
        if (value > 0 && ++seen == 2)
            model.Respond(prompt::kRespondCancel);
    });
    const fs::path local = dir_.path() / "big.pdc";
    EXPECT_EQ(child.Query<IFileInfoEx>(IID_IFileInfoEx)->CopyTo(com::Bstr::Copy(local.u16string()).Get()), E_FAIL);
    EXPECT_FALSE(fs::exists(local));
    EXPECT_EQ(model.Link()->ErrorText(), "Aborted by the user");
}

// A Cancel while the rest of a dump is awaited ends the download as
// cancelled within one wait slice, not as a receiver that stopped answering
// once the read time-out has passed.
TEST_F(CorvaleTest, CancelWhileTheRestOfADumpIsAwaitedEndsIt) {
    SimCorvale::Setup setup;
    setup.dumpCut = 1700;
    StartSim(setup);
    sim_->AddFile("SITE0101.PDC", Pattern(3000));
    CorvaleDevice& model = Model();
    auto child = Child("SITE0101.PDC");
    ASSERT_TRUE(child);
    // The user presses Cancel while the window's messages run in the wait
    // that follows the last bytes the receiver sends.
    int lastProgress = 0, pumpsSinceCut = 0;
    std::optional<std::chrono::steady_clock::time_point> cancelledAt;
    prompt_.OnProgress([&](int32_t value) { lastProgress = value; });
    auto pump = port::SetMessagePump([&] {
        if (lastProgress == 1700 * 100 / 3000 && ++pumpsSinceCut == 2) {
            cancelledAt = clock_.Monotonic();
            SetCancel();
        }
    });
    const fs::path local = dir_.path() / "site0101.pdc";
    EXPECT_EQ(child.Query<IFileInfoEx>(IID_IFileInfoEx)->CopyTo(com::Bstr::Copy(local.u16string()).Get()), E_FAIL);
    const auto ended = clock_.Monotonic();
    port::SetMessagePump(pump);
    EXPECT_EQ(model.Link()->ErrorText(), "Aborted by the user");
    ASSERT_TRUE(cancelledAt) << "the receiver fell silent";
    EXPECT_LT(ended - *cancelledAt, std::chrono::milliseconds(150)) << "ended within the read time-out";
    EXPECT_FALSE(fs::exists(local));
}

TEST_F(CorvaleTest, ARealLogFileComesDownWhole) {
    ORBELLE_REAL_DATA(source, "rcvraw/oem3_20090410.gps");
    SimCorvale& sim = StartSim();
    sim.AddFile("OEM30410.PDC", ReadAll(source));
    Model();
    const fs::path local = dir_.path() / "oem30410.pdc";
    ASSERT_EQ(Download("OEM30410.PDC", local), S_OK);
    const auto epochs = [](const fs::path& path) {
        kestrova::NVavUzodRcvr r(path.c_str(), 1, 1);
        std::vector<double> times;
        kestrova::NReceiverEpoch e;
        for (int m = kestrova::kReadFirst; r.ReadEpoch(m, e); m = kestrova::kReadNext)
            times.push_back(e.time.Week() * 604800.0 + e.time.Seconds());
        return times;
    };
    const auto read = epochs(local);
    EXPECT_FALSE(read.empty());
    EXPECT_EQ(read, epochs(source));
}

}  // namespace
}  // namespace nerabell::corvale::testing

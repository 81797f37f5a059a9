// The QNTVX and QNT2 models against their simulated receivers on
// pseudo-terminals: every operation of each model, a receiver that is not
// ready, refused and damaged frames, a cancel, and a line that damages one
// byte in a thousand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "classlib/base/bytefield.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/texts.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/qnt/qnt2comm.h"
#include "nerabell/qnt/qntdevices.h"
#include "nerabell/qnt/qntrecordparser.h"
#include "nerabell/qnt/testing/qntsim.h"
#include "platform/os/atomicfile.h"
#include "platform/os/clock.h"
#include "platform/serial/testing/linespeed.h"
#include "nerabell/core/settingsword.h"

using namespace nerabell;
using qntsim::Qnt2Sim;
using qntsim::QntvxSim;

namespace {

// The seed fixes the contents, so a test can name its bytes by size and seed and compare them
// after the copy. A byte may take any value from 0 to 255, zeros and control characters included,
// so a transfer that treated the data as text would be noticed.
std::string Bytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 0xFF);
    return s;
}

// Observation records without a site record: three phases 15 s apart.
std::string Observations() {
    std::string stream;
    for (uint32_t t : {0u, 15u, 30u}) {
        // The filler 0x33 also lands in the second byte, which is why that byte is set back to
        // zero below: the parser tests show a record refused when its second byte is 1.
        std::string r(QntRecordLength(kQntPhase), '\x33');
        r[0] = 1;
        r[1] = 0;
        // Week at offset 2 and seconds at offset 4, both little-endian. The seconds come out as
        // 7200, 7215 and 7230, from which the parser can derive an interval of 15 s for the dummy
        // site.
        bytefield::PutLE<uint16_t>(&r[2], 1800);
        bytefield::PutLE<uint32_t>(&r[4], 7200 + t);
        stream += r;
    }
    return stream;
}

// Lists the model's children through its directory face and sorts the names, so that callers
// compare them without depending on the order in which the receiver reports its files.
std::vector<std::string> ChildNames(OldDevices& model) {
    std::vector<std::string> names;
    for (const auto& child : AllChildren(*model.DirectoryFace())) {
        com::Bstr name;
        child->GetName(name.Out());
        names.push_back(name.Utf8());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Matches a part of a line, not the whole: the prompt's recorded lines carry the call's name and
// arguments around the text looked for.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// One receiver kind: its simulator's file names and its model.
struct Dialect {
    const char* name;
    std::function<std::unique_ptr<serial::testing::SimInstrument>(serial::testing::SimInstrument::Options)> make;
    std::function<std::unique_ptr<QntDevice>()> model;
    std::string qnt, plain, other;  // displayed names of an observation file and two others
    // Downcasts the simulator to its concrete type without a check, so it may be given just a
    // simulator that the same dialect's `make` built.
    std::function<qntsim::CardState(serial::testing::SimInstrument&)> card;
};

// One static object per kind, so tests can tell the kinds apart by address, as in `dialect ==
// &Qntvx()`. A copy of a Dialect would break those comparisons.
const Dialect& Qntvx() {
    static const Dialect d{
        "QNTVX",
        [](auto options) { return std::make_unique<QntvxSim>(options); },
        [] { return std::make_unique<QNTVXDevice>(); },
        "SITE1.QNT",
        "ALM.QN2",
        "CARD1.DWQ",
        [](serial::testing::SimInstrument& sim) { return static_cast<QntvxSim&>(sim).Card(); }};
    return d;
}

// QNT2 names start with a letter for the storage area, C for the card and R for the receiver's
// memory. Here the plain file lies in memory and the other two on the card, which matters once the
// card is formatted.
const Dialect& Qnt2() {
    static const Dialect d{
        "QNT2",
        [](auto options) { return std::make_unique<Qnt2Sim>(options); },
        [] { return std::make_unique<QNT2Device>(); },
        "CSITE1.QNT",
        "RMEM.QN2",
        "CCARD1.DWQ",
        [](serial::testing::SimInstrument& sim) { return static_cast<Qnt2Sim&>(sim).Card(); }};
    return d;
}

// Joins one simulated receiver to one model through a mapped port. Start builds the pair and
// TearDown takes it apart. A test that calls Start more than once must terminate and drop the
// model before the next call, since Start replaces the simulator first, while an old model could
// still be using it.
class QntLinkTest : public simdev::testing::SimPortTest {
protected:
    // The simulator has to exist before its port path can be mapped, and the mapping is made
    // before the model is given the port. The cancel flag is shared beyond this fixture, so it is
    // cleared here in case an earlier run left it set.
    void Start(const Dialect& dialect, serial::testing::SimInstrument::Options options = {}) {
        sim_ = dialect.make(options);
        MapPort(sim_->PortPath());
        model_ = dialect.model();
        model_->Initialize(nullptr, u"\\Devices");
        model_->SetPort(kCom);
        model_->Advise(&prompt_);
        ClearCancel();
    }
    // The model is terminated while its simulator still exists. Tests that have already dropped
    // the model leave a null pointer here, hence the check.
    void TearDown() override {
        if (model_)
            model_->Terminate();
        model_.reset();
        sim_.reset();
        ClearCancel();
        SimPortTest::TearDown();
    }
    // Looks the file up by its displayed name, then copies it. A name that is not listed gives
    // E_INVALIDARG, so a test that expects E_FAIL knows that the lookup succeeded and the copy
    // itself failed.
    HRESULT Download(const std::string& name, const std::string& dest, IProgress* progress = nullptr) {
        com::Ptr<ISystemInfo> found;
        if (model_->FindChild(com::Bstr::Copy(com::Utf8ToWide(name)).Get(), found.Out()) != S_OK)
            return E_INVALIDARG;
        auto file = found.Query<IFileInfoEx>(IID_IFileInfoEx);
        return file->CopyToEx(com::Bstr::Copy(com::Utf8ToWide(dest)).Get(), progress);
    }
    std::string Dest(const std::string& name) { return (folder_ / name).string(); }
    // A file of `bytes` copied through a line that keeps to `baud` (the
    // settings word's `rateBit`), on the real clock: whole, and its row of
    // the table.
    void CopyAtLineSpeed(const Dialect& dialect, uint32_t baud, uint32_t rateBit, size_t bytes) {
        SCOPED_TRACE(testing::Message() << dialect.name << " " << baud);
        serial::testing::SimInstrument::Options options;
        options.baud = baud;
        options.relay = true;
        options.relayOptions.throttle = true;
        Start(dialect, options);
        // Replaces just the baud bits of the default settings word, so the model's rate agrees
        // with the one given to the simulated line and the other settings keep their defaults.
        ASSERT_EQ(model_->SetCommSettings(static_cast<int32_t>((kDefaultSettingsWord & ~settings::kBaudMask) | rateBit)),
                  S_OK);
        const std::string contents = Bytes(bytes, baud);
        sim_->AddFile(dialect.plain, contents);
        const serial::testing::LineSpeedRow row;
        // The file is read back only if the copy reported success. The result is checked with
        // EXPECT, so a failed copy still prints its row and still reaches the clean-up below.
        const bool whole = Download(dialect.plain, Dest("line")) == S_OK && os::ReadWholeFile(Dest("line")) == contents;
        EXPECT_TRUE(whole) << ErrorText();
        row.Print(dialect.name, baud, bytes, whole);
        // Ends the session in the same order as TearDown, because the callers run this function in
        // a loop and the next Start must find no model.
        model_->Terminate();
        model_.reset();
        sim_.reset();
    }
    // Used as the message of failing checks, also after a failed start, when the model may have no
    // protocol object to ask.
    std::string ErrorText() { return model_->Protocol() ? model_->Protocol()->ErrorText() : "(no protocol)"; }

    std::unique_ptr<serial::testing::SimInstrument> sim_;
    std::unique_ptr<QntDevice> model_;
    simdev::FakePrompt prompt_;
    testsupport::TempDir folder_;
};

}  // namespace

// Takes each model through one session, in an order that matters: the downloads need the files
// that the delete and the format remove, and the protection must be lifted again before the status
// is checked and the card formatted.
TEST_F(QntLinkTest, EveryModelDoesEveryOperation) {
    for (const Dialect* dialect : {&Qntvx(), &Qnt2()}) {
        SCOPED_TRACE(dialect->name);
        Start(*dialect);
        const std::string observations = Observations();
        const std::string plain = Bytes(2500, 1), small = Bytes(300, 2);
        sim_->AddFile(dialect->qnt, observations);
        sim_->AddFile(dialect->plain, plain);
        sim_->AddFile(dialect->other, small);
        // Enough files for a second directory page.
        const std::string prefix = dialect == &Qnt2() ? "CF" : "F";
        // With the three files above this makes 17, one more than the 16 entries of a directory
        // page. A listing that stopped after the first page would come up short.
        for (int i = 0; i < 14; ++i)
            sim_->AddFile(prefix + std::to_string(i) + ".QN2", "x");

        // List.
        std::vector<std::string> names = ChildNames(*model_);
        ASSERT_EQ(names.size(), 17u) << ErrorText();
        EXPECT_TRUE(std::count(names.begin(), names.end(), dialect->plain));
        int32_t flags = 0;
        model_->GetFlags(&flags);
        EXPECT_EQ(flags, 0xB78);

        // Download: plain bytes; a 300-byte file; observations gain the dummy site.
        ASSERT_EQ(Download(dialect->plain, Dest("plain")), S_OK) << ErrorText();
        EXPECT_EQ(os::ReadWholeFile(Dest("plain")), plain);
        ASSERT_EQ(Download(dialect->other, Dest("small")), S_OK) << ErrorText();
        EXPECT_EQ(os::ReadWholeFile(Dest("small")), small);
        // QNTVX observations pass the record parser and gain the dummy site.
        prompt_.AnswerRuns({kAnswerOk});
        ASSERT_EQ(Download(dialect->qnt, Dest("obs.qnt")), S_OK) << ErrorText();
        const std::string written = os::ReadWholeFile(Dest("obs.qnt")).value_or("");
        // The records themselves must arrive unchanged for both kinds. What may follow them
        // differs: QNTVX adds exactly one site record after the three phases, QNT2 adds nothing.
        EXPECT_EQ(written.substr(0, observations.size()), observations);
        if (dialect == &Qntvx()) {
            ASSERT_EQ(written.size(), observations.size() + kQntSiteRecordLength);
            EXPECT_EQ(written[observations.size()], kQntStaticList);
        } else {
            EXPECT_EQ(written.size(), observations.size());
        }

        // Delete.
        com::Ptr<ISystemInfo> child;
        ASSERT_EQ(model_->FindChild(com::Bstr::Copy(com::Utf8ToWide(dialect->other)).Get(), child.Out()), S_OK);
        // DeleteChildren takes plain pointers and a count; `child` holds the reference that keeps
        // the object alive during the call.
        ISystemInfo* doomed[] = {child.Get()};
        EXPECT_EQ(model_->DeleteChildren(doomed, 1), S_OK) << ErrorText();
        // Asks the simulator and not the model, so the check shows what happened on the receiver.
        // The second file proves that the delete touched no more than the one named.
        EXPECT_FALSE(sim_->FindFile(dialect->other));
        EXPECT_TRUE(sim_->FindFile(dialect->plain));

        // Write protection, then a delete the card refuses.
        EXPECT_EQ(model_->WriteProtect(), S_OK) << ErrorText();
        EXPECT_TRUE(dialect->card(*sim_).writeProtected);
        child.Reset();
        ASSERT_EQ(model_->FindChild(com::Bstr::Copy(com::Utf8ToWide(dialect->qnt)).Get(), child.Out()), S_OK);
        ISystemInfo* refused[] = {child.Get()};
        EXPECT_EQ(model_->DeleteChildren(refused, 1), E_FAIL);
        EXPECT_EQ(ErrorText(), "Card is write protected");
        EXPECT_TRUE(sim_->FindFile(dialect->qnt));
        // Without this the status would report a protected card and the format below would meet
        // the same refusal as the delete.
        EXPECT_EQ(model_->WriteEnable(), S_OK) << ErrorText();
        EXPECT_FALSE(dialect->card(*sim_).writeProtected);

        // Status.
        EXPECT_EQ(model_->ShowStatus(), S_OK) << ErrorText();
        const auto lines = prompt_.Lines("SetItemText");
        EXPECT_TRUE(Contains(lines, "Card Size: 64K"));
        // The kilobytes are rounded down: 40000 / 1024 is 39.06, shown as 39K.
        EXPECT_TRUE(Contains(lines, "Free Space: 40000 (39K)"));
        EXPECT_TRUE(Contains(lines, "Battery: Good"));
        EXPECT_TRUE(Contains(lines, "Card is write protected No"));

        // Format: the card is empty (the QNT2 memory keeps its files).
        EXPECT_EQ(model_->DeleteAll(), S_OK) << ErrorText();
        // For QNTVX the condition is false for whatever name is left, so the loop passes only on
        // an empty list. For QNT2 just names starting with R, such as RMEM.QN2, may remain.
        for (const auto& [name, file] : sim_->Files())
            EXPECT_TRUE(dialect == &Qnt2() && name[0] == 'R') << name;
        EXPECT_EQ(model_->Disconnect(), S_OK);
        EXPECT_EQ(prompt_.Depth(), 0);
        // Gives the second model a fresh fixture. The framework calls TearDown once more after the
        // test body, so this extra TearDown must be followed by a SetUp.
        TearDown();
        SetUp();
    }
}

// The window connects and then lists: the receiver is put into command
// mode once for both.
TEST_F(QntLinkTest, ConnectAndItsListingOpenTheLinkOnce) {
    Start(Qntvx());
    sim_->AddFile("DATA.QN2", Bytes(90, 5));
    ASSERT_EQ(model_->Connect(), S_OK) << ErrorText();
    model_->Refresh();
    EXPECT_EQ(ChildNames(*model_), std::vector<std::string>{"DATA.QN2"});
    const auto commands = static_cast<QntvxSim&>(*sim_).Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), ".CMD"), 1);
}

TEST_F(QntLinkTest, AReceiverThatIsNotReadySendsNothingAndTheOldFileStays) {
    Start(Qntvx());
    sim_->AddFile("DATA.QN2", Bytes(900, 3));
    // Listed while the receiver is still ready, so the later download finds the name and its
    // E_FAIL comes from the link and not from the lookup.
    ASSERT_EQ(ChildNames(*model_), std::vector<std::string>{"DATA.QN2"});
    ASSERT_TRUE(os::SaveFileAtomically(Dest("DATA.QN2"), "mine"));
    static_cast<QntvxSim&>(*sim_).SetReady(0);
    // Drops the open link, so the download has to connect again and meets the receiver that is no
    // longer ready.
    model_->Disconnect();
    EXPECT_EQ(Download("DATA.QN2", Dest("DATA.QN2")), E_FAIL);
    const auto commands = static_cast<QntvxSim&>(*sim_).Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind(".OPEN", 0) == 0; }),
              0);
    EXPECT_EQ(os::ReadWholeFile(Dest("DATA.QN2")), "mine");
    // One entry in the folder means that the failed copy left no partial or temporary file beside
    // the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST_F(QntLinkTest, RefusedAndDamagedFramesAreTriedThreeTimes) {
    Start(Qnt2());
    sim_->AddFile("RMEM.QN2", Bytes(600, 4));
    auto& sim = static_cast<Qnt2Sim&>(*sim_);
    ASSERT_EQ(ChildNames(*model_), std::vector<std::string>{"RMEM.QN2"});

    // Three refusals use up the three tries, so the command fails as a whole. Two bad sums,
    // further down, leave the third try to succeed.
    sim.RefuseNext(3);
    EXPECT_EQ(model_->WriteProtect(), E_FAIL);
    EXPECT_EQ(ErrorText(), "Error getting response");
    EXPECT_FALSE(sim.Card().writeProtected);

    sim.BadSumNext(2);
    // Remembers how many codes the receiver had heard, so the count below leaves out the listing
    // and the refused attempt. Of the four begins, three belong to the first command and one to a
    // later command of the same operation.
    const size_t before = sim.Codes().size();
    EXPECT_EQ(model_->WriteProtect(), S_OK) << ErrorText();
    EXPECT_TRUE(sim.Card().writeProtected);
    const auto codes = sim.Codes();
    EXPECT_EQ(std::count(codes.begin() + static_cast<long>(before), codes.end(), kQnt2Begin), 4);  // the first tried three times

    // A size code of 100 belongs to no card size that the status parser accepts, so the frame
    // arrives sound and its contents are refused.
    sim.SetCard({.sizeCode = 100});
    EXPECT_EQ(model_->ShowStatus(), E_FAIL);
    EXPECT_TRUE(Contains(prompt_.Lines("SetItemText"), "Error getting status."));
}

TEST_F(QntLinkTest, CancelFromThePromptEndsTheDownload) {
    Start(Qnt2());
    const std::string big = Bytes(20000, 5);
    sim_->AddFile("CBIG.QN2", big);
    ASSERT_EQ(ChildNames(*model_).size(), 1u);
    // An earlier file at the destination shows whether a cancelled copy writes over it.
    ASSERT_TRUE(os::SaveFileAtomically(Dest("big"), "old"));
    // Presses Cancel from within the copy, at the first progress report of 10 percent or more.
    // That is after about 8 of the 79 reads, so the limit of 30 below leaves room for the cancel
    // to be noticed.
    prompt_.OnProgress([&](int32_t percent) {
        if (percent >= 10)
            prompt_.Press(prompt::kRespondCancel);
    });
    EXPECT_EQ(Download("CBIG.QN2", Dest("big")), E_FAIL);
    EXPECT_TRUE(CancelSet());
    EXPECT_EQ(os::ReadWholeFile(Dest("big")), "old");
    const auto codes = static_cast<Qnt2Sim&>(*sim_).Codes();
    EXPECT_LT(std::count(codes.begin(), codes.end(), kQnt2Read), 30);  // 79 reads would be the whole file
}

TEST_F(QntLinkTest, ALineThatDamagesOneByteInAThousandGivesIntactFilesOrReportedFailures) {
    serial::testing::SimInstrument::Options options;
    options.relay = true;
    options.relayOptions.errorRate = 0.001;
    // A fixed seed for the damage. The ten files hold 7365 bytes together, so at one in a thousand
    // about seven data bytes are hit, besides those of the frames around them.
    options.relayOptions.seed = 41;
    Start(Qnt2(), options);
    // The frames carry no sequence number: a read whose reply was damaged
    // is answered with the next bytes, so a file must fail or arrive whole.
    constexpr int kFiles = 10;
    std::vector<std::string> contents;
    for (int i = 0; i < kFiles; ++i) {
        contents.push_back(Bytes(300 + 97 * static_cast<size_t>(i), 50 + static_cast<uint32_t>(i)));
        sim_->AddFile("CF" + std::to_string(i) + ".QN2", contents.back());
    }
    std::vector<std::string> names;
    // The listing crosses the same damaging line and can fail or come back incomplete, so it is
    // asked for again, up to five times, before the downloads begin.
    for (int tries = 0; tries < 5 && names.size() != kFiles; ++tries) {
        model_->Refresh();
        names = ChildNames(*model_);
    }
    ASSERT_EQ(names.size(), static_cast<size_t>(kFiles));
    int intact = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string dest = Dest("f" + std::to_string(i));
        if (Download("CF" + std::to_string(i) + ".QN2", dest) == S_OK) {
            EXPECT_EQ(os::ReadWholeFile(dest), contents[static_cast<size_t>(i)]) << i;
            ++intact;
        } else {
            // Each destination name is new, so a file found here could only be the remains of a
            // failed copy.
            EXPECT_FALSE(std::filesystem::exists(dest)) << i;
        }
    }
    // Guards against an empty success: with no file intact, or no byte damaged, the checks in the
    // loop would pass without showing anything.
    EXPECT_GT(intact, 0);
    EXPECT_GT(sim_->Damaged(), 0u);
}

TEST_F(QntLinkTest, AtTheReceiversLineSpeedTheCopyIsWhole) {
    for (const Dialect* dialect : {&Qntvx(), &Qnt2()})
        CopyAtLineSpeed(*dialect, 19200, settings::kBaud19200, 1500);
}

// bench/port/blockspeed.sh
TEST_F(QntLinkTest, DISABLED_LineSpeedTable) {
    // The DISABLED_ prefix keeps this out of normal runs; it has to be asked for explicitly. The
    // sizes grow with the rate (4000 / 2400, 16000 / 9600 and 32000 / 19200 are all 1.67), so the
    // rows take about equally long on an ideal line.
    for (const Dialect* dialect : {&Qntvx(), &Qnt2()})
        for (auto [baud, bit, bytes] : {std::tuple{2400u, settings::kBaud2400, size_t{4000}},
                                        std::tuple{9600u, settings::kBaud9600, size_t{16000}},
                                        std::tuple{19200u, settings::kBaud19200, size_t{32000}}})
            CopyAtLineSpeed(*dialect, baud, bit, bytes);
}

// A Cancel while the receiver's answer is awaited ends the connect as a
// cancel, not as a failed connection.
TEST_F(QntLinkTest, CancelWhileAnAnswerIsAwaitedEndsTheConnectAsACancel) {
    for (const Dialect* dialect : {&Qntvx(), &Qnt2()}) {
        SCOPED_TRACE(dialect->name);
        Start(*dialect);
        sim_->FallSilentAfter(0);
        // The pump runs while the model waits, so the cancel is set during the wait and not before
        // the connect. The previous pump goes back before the checks, or later waits would be
        // cancelled too.
        const auto previous = port::SetMessagePump([] { SetCancel(); });
        EXPECT_EQ(model_->Connect(), E_ABORT);
        port::SetMessagePump(previous);
        EXPECT_EQ(ErrorText(), LoadText(kErrAborted));
        model_->Terminate();
        model_.reset();
    }
}

// The receiver's time to take each dot command is cut short by a Cancel
// pressed as soon as the receiver has heard it: the connect ends as a
// cancel and sends nothing more.
TEST_F(QntLinkTest, CancelEndsTheWaitAfterADotCommandAtOnce) {
    // Each of the two commands has its own wait after it, so each is cancelled in a session of its
    // own.
    for (const char* heardLast : {".CMD", ".DRDY"}) {
        SCOPED_TRACE(heardLast);
        Start(Qntvx());
        auto& sim = static_cast<QntvxSim&>(*sim_);
        os::ManualClock clock;
        std::optional<std::chrono::steady_clock::time_point> cancelAt;
        size_t heardAtCancel = 0;
        // Pressed while the clock's waits let the receiver catch up, so
        // that it falls in whatever wait follows the command.
        clock.SetSettle([&] {
            // Lets the simulator take in what was already sent, so the command list is current
            // before its last entry is compared. `cancelAt` makes the press happen once, at the
            // first match.
            sim.WaitQuiet();
            const auto heard = sim.Commands();
            if (!cancelAt && !heard.empty() && heard.back() == heardLast) {
                SetCancel();
                cancelAt = clock.Monotonic();
                heardAtCancel = heard.size();
            }
        });
        // Only the connect runs on the manual clock. The real one is restored before the checks,
        // since `clock` lives no longer than this pass of the loop.
        os::SetClock(&clock);
        const HRESULT result = model_->Connect();
        os::SetClock(nullptr);
        // Must end the test on failure: the checks below read `cancelAt`, which is empty if the
        // command was never heard.
        ASSERT_TRUE(cancelAt) << "the command was never sent";
        EXPECT_EQ(result, E_ABORT);
        EXPECT_EQ(ErrorText(), LoadText(kErrAborted));
        // Measured in the manual clock's time, so a slow machine cannot fail it; what counts is
        // how much waiting the model asked for after the press.
        EXPECT_LT(clock.Monotonic() - *cancelAt, std::chrono::milliseconds(200));
        EXPECT_EQ(sim.Commands().size(), heardAtCancel);
        model_->Terminate();
        model_.reset();
    }
}

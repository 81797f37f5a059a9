// The VMX memory models and the KOR send-only stations against their
// simulated instruments on pseudo-terminals: every operation of each
// model, the job files of a received block, identification failures,
// cancel, damaged blocks and the memory a clear leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "nerabell/core/selectedfiles.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/pathsource.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/vmx/testing/vmxstation.h"
#include "nerabell/vmx/vmxblock.h"
#include "nerabell/vmx/vmxmodels.h"
#include "nerabell/vmx/vmxobjects.h"
#include "platform/os/atomicfile.h"
#include "platform/os/clock.h"

using namespace nerabell;
using vmxsim::KorStation;
using vmxsim::VmxMemory;

namespace {

using simdev::PathSource;

// Two jobs whose names differ just in case and padding. Both become "road a" as a file name, so
// the second collides with the first and is counted up to "road a1.vmx". Each job has a header of
// its own, which lets the tests see which header ended up in which file.
const std::string kJobs =
    "00NMVMX memory header\r\n10NMJROAD A           \r\n08KI1001,100.0,200.0\r\n08KI1002,101.0,201.0\r\n"
    "00NMsecond header\r\n10NMJroad a\r\n08KI2001,1,2\r\n";

// Sorted because directory iteration has no defined order, while the tests compare whole lists.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Owns one simulated instrument and one model at a time, joined through a mapped port, with a
// scripted prompt in place of the user. The cancel flag and the selected-file list are reached
// through free functions and outlive a test object, so they are cleared around each test.
class VmxLinkTest : public simdev::testing::SimPortTest {
public:
    // Builds the pair and hands out raw pointers; the fixture keeps ownership, so they are good
    // until sim_ and model_ are reset or Start runs again. The wiring goes from the instrument
    // outwards: its port path must exist before MapPort, and the model gets its port and prompt
    // after Initialize.
    template <class Sim, class Model>
    std::pair<Sim*, Model*> Start(serial::testing::SimInstrument::Options options = {}) {
        auto sim = std::make_unique<Sim>(options);
        auto model = std::make_unique<Model>();
        // Taken before the moves below, which leave the local pointers empty.
        auto result = std::make_pair(sim.get(), model.get());
        sim_ = std::move(sim);
        model_ = std::move(model);
        MapPort(sim_->PortPath());
        model_->Initialize(nullptr, u"\\Devices");
        model_->SetPort(kCom);
        model_->Advise(&prompt_);
        ClearCancel();
        return result;
    }
protected:
    // The model goes before the instrument so that it does not outlive the other end of its port.
    void TearDown() override {
        model_.reset();
        sim_.reset();
        ClearCancel();
        ClearSelectedFiles();
        SimPortTest::TearDown();
    }
    std::string Save(const std::string& name, const std::string& bytes) {
        const auto path = source_ / name;
        EXPECT_TRUE(os::SaveFileAtomically(path, bytes));
        return path.string();
    }
    // The model's pseudo-file, downloaded to `name` in the folder while the
    // instrument sends `block` once asked to.
    HRESULT Receive(VmxMemory& sim, const std::string& name, const std::string& lines,
                    std::optional<uint32_t> checksum = std::nullopt) {
        // The block is sent from inside the prompt callback, so its bytes start when the model has
        // reached the point of asking for them and not earlier. Without a checksum argument the
        // choice of trailer is left to the simulator; the damage tests pass one of their own.
        prompt_.OnLine([&](const std::string& line) {
            if (line.find("Send the file") != std::string::npos)
                sim.SendBlock(lines, checksum);
        });
        com::Ptr<ISystemInfo> pseudo;
        EXPECT_EQ(model_->FindChild(u"Use Job Name.VMX", pseudo.Out()), S_OK);
        auto file = pseudo.Query<IFileInfo>(IID_IFileInfo);
        // The target name decides how the jobs are stored, so the caller's `name` matters even
        // though the pseudo-file stays the same.
        const HRESULT hr = file->CopyTo(com::Bstr::Copy(com::Utf8ToWide((folder_ / name).string())).Get());
        // The handler holds references to this call's arguments and must be gone before they are.
        prompt_.OnLine({});
        return hr;
    }
    // Waits until the instrument has heard `text` after its first `from` bytes.
    bool HeardAfter(size_t from, const std::string& text) {
        sim_->WaitHeard(from + text.size());
        // Searching from `from` keeps an answer to an earlier transfer from counting as this
        // one's.
        return sim_->Heard().find(text, from) != std::string::npos;
    }

    std::unique_ptr<serial::testing::SimInstrument> sim_;
    std::unique_ptr<OldDevices> model_;
    simdev::FakePrompt prompt_;
    // Downloads land in folder_ and upload sources in source_, so a listing of folder_ shows
    // received jobs and nothing else.
    testsupport::TempDir folder_, source_;
};

}  // namespace

// Runs the three memory models through the same upload and two downloads. They differ in the class
// of their pseudo-file and in whether the first job may take the name the user chose.
TEST_F(VmxLinkTest, MemoryModelsSendAndReceiveJobs) {
    struct Row {
        const char* name;
        std::function<std::pair<VmxMemory*, OldDevices*>(VmxLinkTest&)> start;
        // Stored names when downloaded as "mine.vmx".
        std::vector<std::string> renamed;
        // Whether the pseudo-file is the model's own kind.
        bool (*ownFile)(ISystemInfo*);
    };
    // With "mine.vmx" as target, the first model still stores by job name and gives "road a.vmx"
    // and "road a1.vmx". The other two put the first job in "mine.vmx", which leaves "road a.vmx"
    // free for the second.
    const Row rows[] = {
        {"VANDREL Memory", [](VmxLinkTest& t) { return t.Start<VmxMemory, VandrelDevice>(); },
         {"road a.vmx", "road a1.vmx"}, [](ISystemInfo* f) { return dynamic_cast<VandrelObject*>(f) != nullptr; }},
        {"KOR Series 100", [](VmxLinkTest& t) { return t.Start<VmxMemory, Kor100Device>(); },
         {"mine.vmx", "road a.vmx"}, [](ISystemInfo* f) { return dynamic_cast<Kor100Object*>(f) != nullptr; }},
        {"Vexmor/31 (VMX format)", [](VmxLinkTest& t) { return t.Start<VmxMemory, VexmorVMXDevice>(); },
         {"mine.vmx", "road a.vmx"}, [](ISystemInfo* f) { return dynamic_cast<VexmorVMXObject*>(f) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto [sim, model] = row.start(*this);
        int32_t flags = 0, caps = 0;
        model->DirectoryFace()->GetFlags(&flags);
        model->DeviceFace()->GetCommCapabilities(&caps);
        EXPECT_EQ(flags, 0x1830);
        EXPECT_EQ(caps, 0x83FFF);

        // The pseudo-file is the only child.
        EXPECT_EQ(model->Connect(), S_OK);
        const auto children = AllChildren(*model->DirectoryFace());
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(row.ownFile(children[0].Get()));
        auto file = children[0].Query<IFileInfo>(IID_IFileInfo);
        ASSERT_TRUE(file);
        ULONG size = 0;
        children[0]->GetFlags(&flags);
        EXPECT_EQ(flags, 2);
        EXPECT_EQ(file->GetSize(&size), E_FAIL);

        // Upload: asked to prepare the instrument, then one block.
        const std::string lines = "00NMheader\r\n10NMJUPLOADED\r\n08KI1,2,3\r\n";
        // Owned by the test and deleted by hand below, after Copy and the checks on what arrived.
        ISystemInfo* source = new PathSource(Save("up.vmx", lines));
        EXPECT_EQ(model->Copy(source), S_OK);
        EXPECT_TRUE(prompt_.Logged("Prepare the VMX to receive input before sending."));
        // The framing around the lines is 3 bytes of STX CR LF in front and 8 behind: ETX, five
        // digits, CR LF.
        ASSERT_TRUE(sim->WaitHeard(3 + lines.size() + 8));
        sim->WaitQuiet();
        EXPECT_EQ(sim->BlockSums(), std::vector<bool>{true});
        EXPECT_EQ(sim->FindFile("BLOCK1")->bytes, lines);
        // The upload passes its path through the shared selected-file list; an entry left there
        // would be picked up by the next transfer.
        EXPECT_EQ(GetSelectedFile(nullptr, 0), 0);
        delete static_cast<PathSource*>(source);

        // Download under the pseudo-file's own name: every job under its job name.
        const size_t heard = sim->Heard().size();
        ASSERT_EQ(Receive(*sim, "Use Job Name.VMX", kJobs), S_OK);
        EXPECT_TRUE(HeardAfter(heard, "Checksum verified"));
        EXPECT_EQ(Listing(folder_.path()), (std::vector<std::string>{"road a.vmx", "road a1.vmx"}));
        // The second file opens with the second header: a header line replaces the one before it
        // and is written when the next job starts.
        EXPECT_EQ(os::ReadWholeFile(folder_ / "road a1.vmx"), "00NMsecond header\r\n10NMJroad a\r\n08KI2001,1,2\r\n");

        // Download under another name: the first job there where the model allows it.
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        ASSERT_EQ(Receive(*sim, "mine.vmx", kJobs), S_OK);
        EXPECT_EQ(Listing(folder_.path()), row.renamed);
        // The first header line is 21 characters and CR LF, hence 23. It shows that the file at
        // this name is the first job and not the second.
        EXPECT_EQ(os::ReadWholeFile(folder_ / row.renamed[0]).value_or("").substr(0, 23), "00NMVMX memory header\r\n");
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        EXPECT_EQ(prompt_.Depth(), 0);
        // Start replaces sim_ before model_, so without these resets the old model would still be
        // alive when its instrument goes.
        model_.reset();
        sim_.reset();
    }
}

// Both ways out happen before the port is used: the user cancels at the question, or the source
// yields no path. Neither may leave an entry on the selected-file list or a byte on the line.
TEST_F(VmxLinkTest, UploadDeclinedOrWithoutAPathSendsNothing) {
    auto [sim, model] = Start<VmxMemory, VandrelDevice>();
    PathSource source(Save("up.vmx", "10NMJX\r\n"));
    prompt_.AnswerRuns({kAnswerCancel});
    EXPECT_EQ(model->Copy(&source), E_FAIL);
    PathSource broken("");
    EXPECT_EQ(model->Copy(&broken), E_NOTIMPL);
    char path[260];
    EXPECT_EQ(GetSelectedFile(path, sizeof path), 0);
    sim->WaitQuiet();
    EXPECT_EQ(sim->Heard(), "");
}

TEST_F(VmxLinkTest, AReceivedBlockWithABadChecksumIsReportedAndMarked) {
    auto [sim, model] = Start<VmxMemory, VandrelDevice>();
    model->Connect();
    // One byte changed on the way: the instrument's checksum is of the original.
    std::string damaged = kJobs;
    // The fourth byte from the end is the comma before the final 2. Adding one makes it a hyphen,
    // so the received lines sum to one more than the trailer says, while the record structure
    // stays whole.
    damaged[damaged.size() - 4] = static_cast<char>(damaged[damaged.size() - 4] + 1);
    const size_t heard = sim->Heard().size();
    EXPECT_EQ(Receive(*sim, "Use Job Name.VMX", damaged, VmxChecksum(kJobs)), E_FAIL);
    EXPECT_TRUE(HeardAfter(heard, "Bad checksum"));
    EXPECT_TRUE(prompt_.Logged("SetItemText 4 Bad checksum"));  // the status line
    // A bad block still has its jobs put in place. The warning goes into the job open when the
    // trailer arrives, here the second, so "road a1.vmx" must hold it.
    const std::string last = os::ReadWholeFile(folder_ / "road a1.vmx").value_or("");
    EXPECT_NE(last.find("13NMWarning: Bad checksum Internal:"), std::string::npos);

    // A trailer of 0 does not verify a block that sums to something else.
    std::filesystem::remove_all(folder_.path());
    std::filesystem::create_directories(folder_.path());
    // The trailer carries a readable number this time, so the failure comes from comparing it and
    // not from a missing value.
    EXPECT_EQ(Receive(*sim, "Use Job Name.VMX", kJobs, 0), E_FAIL);
}

// The instrument stays silent here; the user presses cancel at the moment the model asks for the
// file. The wait has to end with E_FAIL, the cancel flag set and the folder empty.
TEST_F(VmxLinkTest, CancelWhileWaitingForTheInstrumentLeavesNoFile) {
    auto [sim, model] = Start<VmxMemory, Kor100Device>();
    model->Connect();
    prompt_.OnLine([&](const std::string& line) {
        if (line.find("Send the file") != std::string::npos)
            prompt_.Press(prompt::kRespondCancel);
    });
    com::Ptr<ISystemInfo> pseudo;
    ASSERT_EQ(model->FindChild(u"Use Job Name.VMX", pseudo.Out()), S_OK);
    EXPECT_EQ(pseudo.Query<IFileInfo>(IID_IFileInfo)->CopyTo(
                  com::Bstr::Copy(com::Utf8ToWide((folder_ / "x.vmx").string())).Get()),
              E_FAIL);
    EXPECT_TRUE(CancelSet());
    EXPECT_TRUE(Listing(folder_.path()).empty());
}

// Sends eight blocks over a relay that damages bytes. The sender is not told about damage, so Copy
// returns S_OK for all of them, and the checksum at the instrument is what separates whole blocks
// from damaged ones.
TEST_F(VmxLinkTest, SentBlocksSurviveALineThatDamagesOneByteInAThousandOrTheInstrumentSeesTheDamage) {
    serial::testing::SimInstrument::Options options;
    options.relay = true;
    options.relayOptions.errorRate = 0.001;
    // Fixed seeds here and for the contents below keep the run repeatable.
    options.relayOptions.seed = 43;
    auto [sim, model] = Start<VmxMemory, VandrelDevice>(options);
    std::mt19937 random(7);
    // A block is about 480 bytes, so eight of them meet roughly four damaged bytes at this rate.
    // That is enough for the check that damage happened and few enough to leave some blocks
    // intact.
    constexpr int kBlocks = 8;
    std::vector<std::string> sent;
    for (int b = 0; b < kBlocks; ++b) {
        std::string lines = "00NMheader " + std::to_string(b) + "\r\n10NMJJOB" + std::to_string(b) + "\r\n";
        for (int i = 0; i < 30; ++i)
            lines += "08KI" + std::to_string(random() % 100000) + "," + std::to_string(random() % 1000) + "\r\n";
        sent.push_back(lines);
        PathSource source(Save("b" + std::to_string(b) + ".vmx", lines));
        ASSERT_EQ(model->Copy(&source), S_OK);
        // Lets the instrument finish one block before the next begins.
        sim->WaitQuiet();
    }
    ASSERT_GT(sim->Damaged(), 0u);
    const std::vector<bool> sums = sim->BlockSums();
    int intact = 0;
    // Walks the blocks the instrument counted, not kBlocks, and looks each up among everything
    // sent. A block lost to damage therefore does not shift the comparison. The simulator names
    // its blocks from 1.
    for (size_t i = 0; i < sums.size(); ++i) {
        const auto file = sim->FindFile("BLOCK" + std::to_string(i + 1));
        ASSERT_TRUE(file);
        if (sums[i]) {
            // A block whose checksum holds is the file sent, never a damaged one.
            EXPECT_NE(std::find(sent.begin(), sent.end(), file->bytes), sent.end()) << i;
            ++intact;
        }
    }
    EXPECT_GT(intact, 0);
}

// These stations have no children to download, so the test covers uploading and clearing. Both
// begin with the exchange Xf, A, and Xt follows just for a confirmed clear.
TEST_F(VmxLinkTest, KorStationsTakeFilesLineByLineAndClearOnlyWhenAsked) {
    struct Row {
        const char* name;
        std::function<std::pair<KorStation*, OldDevices*>(VmxLinkTest&)> start;
        int32_t caps;
    };
    const Row rows[] = {
        {"KORBII/KORE", [](VmxLinkTest& t) { return t.Start<KorStation, KorBDevice>(); }, 0x82A86},
        {"KOR6F", [](VmxLinkTest& t) { return t.Start<KorStation, Kor6FDevice>(); }, 0x82A92},
        {"KOR5F/5W", [](VmxLinkTest& t) { return t.Start<KorStation, Kor5FDevice>(); }, 0x82A92},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto [sim, model] = row.start(*this);
        int32_t flags = 0, caps = 0;
        model->DirectoryFace()->GetFlags(&flags);
        model->DeviceFace()->GetCommCapabilities(&caps);
        EXPECT_EQ(flags, 0x3230);
        EXPECT_EQ(caps, row.caps);
        EXPECT_TRUE(AllChildren(*model->DirectoryFace()).empty());

        // Upload: every line, CR LF or LF ended, the last one without an end,
        // with all its characters; the memory is not cleared first.
        sim->AddFile("EARLIER", "kept");
        // Covers three endings in one file: CR LF, a bare LF and none at all. The station must
        // receive CR LF after each of the three lines.
        PathSource first(Save("a.kzr", "PT1,100.000,200.000\r\nPT2,101.5,201.5\nPT3 last"));
        EXPECT_EQ(model->Copy(&first), S_OK);
        EXPECT_EQ(sim->FindFile("UPLOAD1")->bytes, "PT1,100.000,200.000\r\nPT2,101.5,201.5\r\nPT3 last\r\n");
        EXPECT_TRUE(sim->FindFile("EARLIER"));
        EXPECT_EQ(sim->Commands(), (std::vector<std::string>{"Xf", "A"}));
        EXPECT_TRUE(prompt_.Logged("Record: 3"));

        // Clear: declined, then confirmed.
        prompt_.AnswerRuns({kAnswerNo});
        EXPECT_EQ(model->DeleteAll(), E_FAIL);
        EXPECT_TRUE(prompt_.Logged("Process aborted."));
        EXPECT_TRUE(sim->FindFile("EARLIER"));
        prompt_.AnswerRuns({kAnswerYes});
        EXPECT_EQ(model->DeleteAll(), S_OK);
        EXPECT_TRUE(sim->Files().empty());
        EXPECT_TRUE(prompt_.Logged("All data will be erased.\nDo you want to proceed?\n"));
        // Three Xf, A pairs stand for the upload, the declined clear and the confirmed clear. The
        // single Xt at the end shows that declining did not erase anything.
        EXPECT_EQ(sim->Commands(), (std::vector<std::string>{"Xf", "A", "Xf", "A", "Xf", "A", "Xt"}));

        // A clear the instrument refuses is not reported as done.
        sim->AddFile("LATER", "x");
        // The user agrees but the station does not, so DeleteAll must report failure and the file
        // must still be there.
        static_cast<KorStation*>(sim)->RefuseClear(true);
        prompt_.AnswerRuns({kAnswerYes});
        EXPECT_EQ(model->DeleteAll(), E_FAIL);
        EXPECT_TRUE(sim->FindFile("LATER"));
        EXPECT_EQ(prompt_.Depth(), 0);
        model_.reset();
        sim_.reset();
    }
}

TEST_F(VmxLinkTest, KorIdentificationFailuresAndRefusedLinesAreReported) {
    struct Case {
        const char* name;
        std::function<void(KorStation&)> setup;
        const char* status;
        std::string uploaded;
    };
    // The first two cases fail while the station is being identified, so no line arrives. In the
    // third it takes one line and refuses the next, which leaves L1 alone in the upload.
    const Case cases[] = {
        {"in a menu", [](KorStation& s) { s.NakXf(2); }, "Instrument may be in a menu,", ""},
        {"not a KOR", [](KorStation& s) { s.SetIdentity("V1XYZ 1.0"); }, "Invalid instrument.", ""},
        {"line refused", [](KorStation& s) { s.NakAfterLines(1); }, "Communications Error", "L1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [sim, model] = Start<KorStation, Kor6FDevice>();
        c.setup(*sim);
        PathSource source(Save("a.kzr", "L1\r\nL2\r\nL3\r\n"));
        EXPECT_EQ(model->Copy(&source), E_FAIL);
        // Line 111 is the fourth of each dialog's six lines.
        const std::string line111 = "SetItemText " + std::to_string(6 * (&c - cases) + 4) + " ";
        EXPECT_TRUE(prompt_.Logged(line111 + c.status));
        const auto upload = sim->FindFile("UPLOAD1");
        EXPECT_EQ(upload ? upload->bytes : "", c.uploaded);
        model_.reset();
        sim_.reset();
    }
}

// The cancel is pressed while record 3 is being shown. That line still goes out whole and the
// fourth does not, so exactly LINE0 to LINE2 are stored.
TEST_F(VmxLinkTest, KorUploadCancelledFromThePromptStopsBetweenLines) {
    auto [sim, model] = Start<KorStation, KorBDevice>();
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "LINE" + std::to_string(i) + "\r\n";
    PathSource source(Save("a.kzr", text));
    prompt_.OnLine([&](const std::string& line) {
        if (line.find("Record: 3") != std::string::npos)
            prompt_.Press(prompt::kRespondCancel);
    });
    EXPECT_EQ(model->Copy(&source), E_FAIL);
    EXPECT_TRUE(CancelSet());
    EXPECT_EQ(sim->FindFile("UPLOAD1")->bytes, "LINE0\r\nLINE1\r\nLINE2\r\n");
}

TEST_F(VmxLinkTest, KorLinesLongerThanTheInstrumentTakesAreRefusedBeforeSending) {
    auto [sim, model] = Start<KorStation, Kor5FDevice>();
    // One character over the limit of 2047, and placed second on purpose: the short line before it
    // must not go out either. The whole file is checked before the first byte, even before the
    // identification.
    PathSource source(Save("a.kzr", "short\r\n" + std::string(2048, 'x') + "\r\n"));
    EXPECT_EQ(model->Copy(&source), E_FAIL);
    sim->WaitQuiet();
    EXPECT_EQ(sim->Heard(), "");
    EXPECT_TRUE(prompt_.Logged("a line is longer than 2047 characters"));
}

// Connect asks the station who it is: with nothing answering it fails and
// says which model on which port to check; a station that answers connects,
// and the port is free again for the operations that follow.
TEST_F(VmxLinkTest, KorConnectFindsTheStationOrNamesWhatToCheck) {
    struct Case {
        const char* name;
        std::function<void(KorStation&)> setup;
        HRESULT connected;
        std::vector<std::string> said;  // parts of the failure text
    };
    const Case cases[] = {
        {"station answers", [](KorStation&) {}, S_OK, {}},
        {"nothing answers", [](KorStation& s) { s.FallSilentAfter(0); }, E_FAIL,
         {"No answer from KOR6F on COM7", "check the cable and that the instrument is on"}},
        {"in a menu", [](KorStation& s) { s.NakXf(2); }, E_FAIL, {"KOR6F on COM7", "leave the menu"}},
        {"another instrument", [](KorStation& s) { s.SetIdentity("V1XYZ 1.0"); }, E_FAIL,
         {"KOR6F on COM7", "not as a KOR total station"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [sim, model] = Start<KorStation, Kor6FDevice>();
        os::ManualClock korClock;
        // The clock is shared by the process and korClock lives for one case, so the earlier clock
        // must be put back before the loop body ends.
        os::Clock* const earlierClock = os::SetClock(&korClock);
        korClock.SetSettle([station = sim] { station->WaitQuiet(); });
        c.setup(*sim);
        auto* kor = static_cast<Kor6FDevice*>(model);
        EXPECT_EQ(kor->Connect(), c.connected);
        for (const std::string& part : c.said)
            EXPECT_NE(kor->ConnectError().find(part), std::string::npos) << kor->ConnectError();
        if (c.connected == S_OK) {
            EXPECT_EQ(kor->ConnectError(), "");
            PathSource source(Save("a.kzr", "L1\r\n"));
            EXPECT_EQ(model->Copy(&source), S_OK) << "the port was closed after the Connect";
            EXPECT_EQ(sim->FindFile("UPLOAD1")->bytes, "L1\r\n");
        }
        // The settle hook holds a raw pointer to the station and is dropped before sim_ is reset.
        korClock.SetSettle({});
        os::SetClock(earlierClock);
        model_.reset();
        sim_.reset();
    }
}

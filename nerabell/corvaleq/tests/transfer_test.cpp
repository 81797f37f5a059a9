// Listing, download, upload, rename and deletions against the simulated
// receiver, for every model row.

#include <filesystem>

#include "nerabell/corvaleq/object.h"
#include "nerabell/corvaleq/tests/fixture.h"
#include "platform/serial/testing/linespeed.h"

namespace nerabell::corvaleq::testing {
namespace {

namespace fs = std::filesystem;

// A file copied through a line that keeps to `baud` (the settings word's
// `rateBit`), on the real clock and the model's own timings: whole, and its
// row of the table.
class CorvaleQLineSpeed : public CorvaleQTest {
protected:
    void CopyAtLineSpeed(uint32_t baud, uint32_t rateBit, size_t bytes) {
        SCOPED_TRACE(baud);
        // The throttled relay works in real time, so the clock that was in force before the
        // fixture's own is put back first.
        os::SetClock(previous_);
        SimCorvaleQ::Setup setup;
        // Found at its power-up speed, then told to move to the model's.
        setup.options = SimCorvaleQ::AtSpeed(9600);
        setup.options.relay = true;
        setup.options.relayOptions.throttle = true;
        SimCorvaleQ& sim = StartSim(setup);
        clock_.SetSettle({});
        const std::string survey = Pattern(bytes);
        sim.AddFile("LINE.PDC", survey);
        // The mask clears bits 0 to 6, 16, 17 and 20 before the wanted rate bit goes in. Without
        // it the old rate's bit would stay set beside the new one.
        CorvaleQDevice& model = Model(2, (kWord9600 & ~0x13007Fu) | rateBit);
        model.SetTimings({});
        auto file = Child("LINE.PDC");
        ASSERT_TRUE(file);
        const serial::testing::LineSpeedRow row;
        const fs::path local = Local("line.pdc");
        // A copy counts as whole only if the call succeeds and the bytes match. The flag also goes
        // into the printed row, so a failed copy still gets its line.
        const bool whole = file->CopyTo(com::Bstr::Copy(local.u16string()).Get()) == S_OK && ReadAll(local) == survey;
        EXPECT_TRUE(whole);
        row.Print("Corvale Q", baud, bytes, whole);
        // The model goes before the simulator it talks to, and both are gone before a further call
        // starts a new pair.
        model_->Terminate();
        model_.reset();
        sim_.reset();
    }
};

TEST_F(CorvaleQLineSpeed, AtTheReceiversLineSpeedTheCopyIsWhole) { CopyAtLineSpeed(19200, 0x20, 3000); }

// bench/port/blockspeed.sh
TEST_F(CorvaleQLineSpeed, DISABLED_LineSpeedTable) {
    // The sizes grow with the speed, so the runs last about equally long: at ten bits a byte, 4000
    // bytes at 2400 baud, 16000 at 9600 and 32000 at 19200 each need roughly 17 seconds. That is
    // real time, and the DISABLED_ prefix keeps the table out of ordinary runs.
    for (auto [baud, bit, bytes] : {std::tuple{2400u, 0x4u, size_t{4000}}, std::tuple{9600u, 0x10u, size_t{16000}},
                                    std::tuple{19200u, 0x20u, size_t{32000}}})
        CopyAtLineSpeed(baud, bit, bytes);
}

TEST_F(CorvaleQTest, EveryModelListsDownloadsUploadsRenamesAndDeletes) {
    const ModelRow rows[] = {ModelRows()[2], ModelRows()[3], ModelRows()[4], ModelRows()[5], ModelRows()[6],
                             CorvaleQDevice::kTavarin61Q, CorvaleQDevice::kTavarin62};
    for (const ModelRow& row : rows) {
        SCOPED_TRACE(row.nameId);
        SimCorvaleQ& sim = StartSim();
        // 2500 bytes are more than two full dump blocks of 1024, so the download has to join at
        // least three blocks in the right order.
        const std::string survey = Pattern(2500, row.nameId);
        sim.AddFile("SURVEY1.PDC", survey);
        sim.AddFile("NOTES.TXT", "n");
        CorvaleQDevice& model = Model(row, kWord9600);

        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"NOTES.TXT", "SURVEY1.PDC"}));
        int32_t flags = 0;
        model.GetFlags(&flags);
        EXPECT_EQ(flags, 0xA3A);

        auto file = Child("SURVEY1.PDC");
        ASSERT_TRUE(file);
        SYSTEMTIME t{};
        EXPECT_EQ(file->GetModifiedTime(&t), S_OK);
        EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
                  std::vector<int>({2026, 3, 15, 13, 45, 1}));
        const fs::path local = Local("survey1.pdc");
        ASSERT_EQ(file->CopyToEx(com::Bstr::Copy(local.u16string()).Get(), nullptr), S_OK);
        EXPECT_EQ(ReadAll(local), survey);
        // The commands are copied here, before the upload and the deletions, so the counts below
        // cover the listing and the one download.
        const auto commands = sim.Commands();
        // Variant 1 fetches the file with LOG 8192 and leaves the dump mode alone. The other
        // variants use LOG 146 and send DUMPMODE 0 and DUMPMODE 1 once each. A single LOG also
        // shows that no series had to be repeated.
        if (row.variant == 1) {
            EXPECT_EQ(Count(commands, "LOG 8192"), 1);
            EXPECT_EQ(Count(commands, "DUMPMODE 0"), 0);
        } else {
            EXPECT_EQ(Count(commands, "LOG 146"), 1);
            EXPECT_EQ(Count(commands, "DUMPMODE 0"), 1);
            EXPECT_EQ(Count(commands, "DUMPMODE 1"), 1);
        }

        const std::string upload = Pattern(300, 3);
        EXPECT_EQ(model.CopyEx(PcFile("Upload01.data", upload).Get(), nullptr), S_OK);
        // The PC name Upload01.data arrives with its extension cut to three characters. The
        // assertion also guards the pointer used in the next line.
        ASSERT_TRUE(sim.FindFile("Upload01.dat"));
        EXPECT_EQ(sim.FindFile("Upload01.dat")->bytes, upload);

        auto notes = Child("NOTES.TXT");
        ASSERT_TRUE(notes);
        EXPECT_EQ(notes->SetName(u"README.TXT"), S_OK);
        EXPECT_TRUE(sim.FindFile("README.TXT"));

        auto listed = Children();
        // These are bare pointers; the references are held by `listed`, which must stay in scope
        // until DeleteChildren has returned.
        std::vector<ISystemInfo*> doomed;
        for (auto& c : listed)
            if (nerabell::testing::NameOf(c.Get()) == "SURVEY1.PDC")
                doomed.push_back(c.Get());
        ASSERT_EQ(doomed.size(), 1u);
        EXPECT_EQ(model.DeleteChildren(doomed.data(), 1), S_OK);
        EXPECT_FALSE(sim.FindFile("SURVEY1.PDC"));
        // The fresh listing shows the rename, the upload and the deletion together, as the
        // receiver now holds them.
        EXPECT_EQ(ChildNames(), (std::vector<std::string>{"README.TXT", "Upload01.dat"}));

        EXPECT_EQ(model.DeleteAll(), S_OK);
        EXPECT_TRUE(sim.Files().empty());
        EXPECT_TRUE(ChildNames().empty());
        // The model is shut down and released before the next round replaces the simulator it is
        // connected to.
        model.Terminate();
        model_.reset();
    }
}

TEST_F(CorvaleQTest, ListingShowsProgressEmptyCardsAndMissingFlashDisks) {
    struct Case {
        const char* what;
        int files;
        bool flashDisk;
        std::vector<std::string> names;
        int32_t flags;
    };
    // A missing flash disk is not an error: the listing succeeds with one placeholder child whose
    // name begins with the byte 0x01. The flags then drop from 0xA3A to 0x30, while an empty card
    // keeps the full set.
    const Case cases[] = {
        {"three files", 3, true, {"F0.PDC", "F1.PDC", "F2.PDC"}, 0xA3A},
        {"empty card", 0, true, {}, 0xA3A},
        {"no flash disk", 0, false, {"\x01No Flashdisk"}, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvaleQ::Setup setup;
        setup.flashDisk = c.flashDisk;
        SimCorvaleQ& sim = StartSim(setup);
        for (int i = 0; i < c.files; ++i)
            sim.AddFile("F" + std::to_string(i) + ".PDC", "x");
        CorvaleQDevice& model = Model();
        // Starting from the opposite of the expected result makes sure that S_OK was really
        // written by the listing.
        HRESULT listed = E_FAIL;
        EXPECT_EQ(ChildNames(&listed), c.names);
        EXPECT_EQ(listed, S_OK);
        int32_t flags = 0;
        model.GetFlags(&flags);
        EXPECT_EQ(flags, c.flags);
        // The case with three files runs first, so its progress lines cannot be mixed with those
        // of another case.
        if (c.files == 3) {
            // The listing's own bar, beside the connect's bar of the time used.
            EXPECT_EQ(prompt_.Lines("AddProgress "), std::vector<std::string>{"AddProgress 3"});
            EXPECT_EQ(prompt_.Lines("SetProgress "),
                      (std::vector<std::string>{"SetProgress 1", "SetProgress 2", "SetProgress 3"}));
        }
        model.Terminate();
        model_.reset();
    }
}

TEST_F(CorvaleQTest, ABrokenDirectorySeriesListsNothingAndFails) {
    SimCorvaleQ& sim = StartSim();
    for (int i = 0; i < 3; ++i)
        sim.AddFile("F" + std::to_string(i) + ".PDC", "x");
    CorvaleQDevice& model = Model();
    // Connecting beforehand keeps the connect's own exchange out of the count that FallSilentAfter
    // begins.
    ASSERT_EQ(model.Connect(), S_OK);
    // The OK response and the first entry, then nothing.
    sim.FallSilentAfter(1);
    HRESULT listed = S_OK;
    auto names = ChildNames(&listed);
    EXPECT_TRUE(FAILED(listed));
    // The one entry that did arrive is dropped as well, so a partial listing cannot be taken for
    // the whole card.
    EXPECT_TRUE(names.empty());
}

TEST_F(CorvaleQTest, DownloadAskedForAgainStartsTheFileAfresh) {
    SimCorvaleQ& sim = StartSim();
    const std::string survey = Pattern(5000);
    sim.AddFile("SURVEY1.PDC", survey);
    CorvaleQDevice& model = Model();
    auto file = Child("SURVEY1.PDC");
    ASSERT_TRUE(file);
    // Just the next dump loses a block, so the series asked for after it arrives complete. 5000
    // bytes make five blocks, four of 1024 and one of 904.
    sim.DropBlockOfNextDump(2);
    const fs::path local = Local("survey1.pdc");
    ASSERT_EQ(file->CopyTo(com::Bstr::Copy(local.u16string()).Get()), S_OK);
    EXPECT_EQ(ReadAll(local), survey) << "the broken series' bytes are not left in front";
    // One LOG for the broken series and one for its repeat.
    EXPECT_EQ(Count(sim.Commands(), "LOG 146"), 2);
    (void)model;
}

TEST_F(CorvaleQTest, AFailedDownloadLeavesNoFileUnderTheFinalName) {
    struct Case {
        const char* what;
        bool existing;
    };
    for (const Case c : {Case{"new file", false}, Case{"file already there", true}}) {
        SCOPED_TRACE(c.what);
        SimCorvaleQ& sim = StartSim();
        sim.AddFile("SURVEY1.PDC", Pattern(5000));
        Model();
        auto file = Child("SURVEY1.PDC");
        ASSERT_TRUE(file);
        const fs::path local = Local("survey1.pdc");
        // Both cases use the same local path, so a copy left by the earlier one must not decide
        // the outcome.
        fs::remove(local);
        if (c.existing)
            std::ofstream(local) << "old";
        // The first series breaks off, and so does the second: the receiver
        // answers the commands and the first blocks, then falls silent.
        sim.DropBlockOfNextDump(1);
        sim.FallSilentAfter(6);
        EXPECT_TRUE(FAILED(file->CopyTo(com::Bstr::Copy(local.u16string()).Get())));
        EXPECT_EQ(fs::exists(local), c.existing);
        if (c.existing) {
            // The old content survives a failed download, so the received bytes must not reach the
            // final name before the copy is complete.
            EXPECT_EQ(ReadAll(local), "old");
        }
        // The loop checks whatever is in the directory. In the new-file case the expected name is
        // empty, so any entry fails; a clean directory never enters the body.
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            EXPECT_EQ(entry.path().filename(), c.existing ? "survey1.pdc" : "") << "no partial file left";
        EXPECT_FALSE(CancelSet()) << "every download clears the flag at its end";
        model_->Terminate();
        model_.reset();
    }
}

TEST_F(CorvaleQTest, CancelDuringADownloadEndsItAtTheNextBlock) {
    SimCorvaleQ& sim = StartSim();
    // Twenty full blocks leave plenty still to come when the cancel arrives at the second progress
    // step.
    sim.AddFile("BIG.PDC", Pattern(20 * 1024));
    CorvaleQDevice& model = Model();
    auto file = Child("BIG.PDC");
    ASSERT_TRUE(file);
    // The user presses Cancel once the bar has moved.
    int32_t seen = 0;
    prompt_.OnProgress([&](int32_t value) {
        // A bar set to zero is not counted, because the first condition fails before `seen` is
        // raised. The cancel is therefore sent from inside the second report of real progress.
        if (value > 0 && ++seen == 2)
            model.Respond(prompt::kRespondCancel);
    });
    const fs::path local = Local("big.pdc");
    EXPECT_EQ(file->CopyTo(com::Bstr::Copy(local.u16string()).Get()), E_FAIL);
    EXPECT_FALSE(fs::exists(local));
    EXPECT_EQ(seen, 2) << "no block was taken after the one that saw the cancel";
    // A flag left set would still be there when the next transfer starts.
    EXPECT_FALSE(CancelSet());
}

TEST_F(CorvaleQTest, EmptyFilesGoBothWays) {
    SimCorvaleQ& sim = StartSim();
    sim.AddFile("EMPTY.PDC", "");
    CorvaleQDevice& model = Model();
    auto file = Child("EMPTY.PDC");
    ASSERT_TRUE(file);
    const fs::path local = Local("empty.pdc");
    EXPECT_EQ(file->CopyTo(com::Bstr::Copy(local.u16string()).Get()), S_OK);
    EXPECT_TRUE(fs::exists(local));
    EXPECT_EQ(fs::file_size(local), 0u);
    // The size from the listing is enough to create the empty local file without asking for a
    // dump.
    EXPECT_EQ(Count(sim.Commands(), "LOG 146"), 0) << "no dump for an empty file";

    EXPECT_EQ(model.CopyEx(PcFile("none.txt", "").Get(), nullptr), S_OK);
    // An upload with no data must still create the file on the receiver.
    ASSERT_TRUE(sim.FindFile("none.txt"));
    EXPECT_EQ(sim.FindFile("none.txt")->bytes, "");
}

TEST_F(CorvaleQTest, UploadSendsBlocksOf256Bytes) {
    // 300 bytes go out as 256 + 44. 512 is an exact multiple and must end after two writes,
    // without an empty third one.
    const std::pair<size_t, std::vector<std::string>> cases[] = {
        {512, {"FILEWRITE DATA.BIN 256", "FILEWRITE DATA.BIN 256"}},
        {300, {"FILEWRITE DATA.BIN 256", "FILEWRITE DATA.BIN 44"}},
    };
    for (const auto& [size, writes] : cases) {
        SCOPED_TRACE(size);
        SimCorvaleQ& sim = StartSim();
        CorvaleQDevice& model = Model();
        const std::string bytes = Pattern(size);
        ASSERT_EQ(model.CopyEx(PcFile("DATA.BIN", bytes).Get(), nullptr), S_OK);
        std::vector<std::string> sent;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // picks the commands that begin with FILEWRITE.
        for (const std::string& line : sim.Commands())
            if (line.rfind("FILEWRITE", 0) == 0)
                sent.push_back(line);
        EXPECT_EQ(sent, writes);
        EXPECT_EQ(sim.FindFile("DATA.BIN")->bytes, bytes);
        model.Terminate();
        model_.reset();
    }
}

TEST_F(CorvaleQTest, UploadOverAnExistingFileAsksFirst) {
    struct Case {
        const char* what;
        HRESULT answer;
        HRESULT result;
        const char* after;
    };
    // The first standard button replaces the file. The second keeps it, and the upload then
    // reports E_FAIL although nothing went wrong on the line.
    const Case cases[] = {
        {"replace", prompt::kStandardButtons[0].runResult, S_OK, "new"},
        {"keep", prompt::kStandardButtons[1].runResult, E_FAIL, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCorvaleQ& sim = StartSim();
        sim.AddFile("JOB.DAT", "old");
        CorvaleQDevice& model = Model();
        prompt_.AnswerRuns({c.answer});
        EXPECT_EQ(model.CopyEx(PcFile("JOB.DAT", "new").Get(), nullptr), c.result);
        EXPECT_EQ(sim.FindFile("JOB.DAT")->bytes, c.after);
        // The last recorded question is taken, since an earlier case may have left one of its own.
        EXPECT_EQ(prompt_.Lines("AddText Overwrite").back(), "AddText Overwrite JOB.DAT?");
        model.Terminate();
        model_.reset();
    }
}

TEST_F(CorvaleQTest, RenameAndDeleteReportWhatTheReceiverAnswered) {
    SimCorvaleQ& sim = StartSim();
    sim.AddFile("A.PDC", "a");
    sim.AddFile("B.PDC", "b");
    CorvaleQDevice& model = Model();
    auto a = Child("A.PDC");
    ASSERT_TRUE(a);
    // B.PDC is taken: the receiver refuses.
    EXPECT_EQ(a->SetName(u"B.PDC"), E_FAIL);
    // VERYLONGNAME is exactly 12 characters, so the whole extension falls off. A rename does not
    // shorten the name to eight and three as an upload does.
    EXPECT_EQ(a->SetName(u"VERYLONGNAME.PDC"), S_OK);
    EXPECT_TRUE(sim.FindFile("VERYLONGNAME")) << "cut to the 12-byte field";

    auto listed = Children();
    ASSERT_EQ(listed.size(), 2u);
    // The pane's children were fetched before this, so one of them now names a file that the
    // receiver no longer has.
    sim.RemoveFile("B.PDC");  // gone behind the pane's back
    std::vector<ISystemInfo*> both = {listed[0].Get(), listed[1].Get()};
    // One failed deletion makes the whole call fail, but it must not keep the other file from
    // being deleted.
    EXPECT_EQ(model.DeleteChildren(both.data(), 2), E_FAIL);
    EXPECT_TRUE(sim.Files().empty()) << "the other file is still deleted";
}

TEST_F(CorvaleQTest, EveryTransferOnADamagingLineEndsIntactOrFailed) {
    SimCorvaleQ::Setup setup;
    setup.options.relay = true;
    setup.options.relayOptions.errorRate = 0.001;
    // A fixed seed for the relay's random damage.
    setup.options.relayOptions.seed = 7;
    SimCorvaleQ& sim = StartSim(setup);
    // One dump block: on this line about half of them arrive whole, and the
    // receiver's protocol resends nothing but a whole series.
    const std::string survey = Pattern(400, 9);
    sim.AddFile("SURVEY1.PDC", survey);
    Model();
    int intact = 0, failed = 0;
    for (int i = 0; i < 12; ++i) {
        // A cancel flag left from an earlier round would end this download for a reason that has
        // nothing to do with the line.
        ClearCancel();
        auto file = Child("SURVEY1.PDC");
        // The listing crosses the same damaging line, so the file may not be found at all. That
        // counts as a clean failure, and the next round begins after a refresh.
        if (!file) {
            ++failed;
            model_->Refresh();
            continue;
        }
        const fs::path local = Local("copy" + std::to_string(i) + ".pdc");
        if (SUCCEEDED(file->CopyTo(com::Bstr::Copy(local.u16string()).Get()))) {
            ++intact;
            // A copy reported as good must match byte for byte; damage may show up as a failure
            // but never as wrong content.
            EXPECT_EQ(ReadAll(local), survey) << "copy " << i;
        } else {
            ++failed;
            EXPECT_FALSE(fs::exists(local)) << "copy " << i;
        }
        model_->Refresh();
    }
    // Without any damaged byte the rounds would prove nothing, and without an intact copy a model
    // that always fails would pass. The number of failures is printed but not checked.
    EXPECT_GT(sim.Damaged(), 0u);
    EXPECT_GT(intact, 0);
    std::printf("damaged bytes %llu, intact %d, failed %d\n", static_cast<unsigned long long>(sim.Damaged()), intact,
                failed);
}

}  // namespace
}  // namespace nerabell::corvaleq::testing

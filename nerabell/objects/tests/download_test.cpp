// Listing and downloading files from the scripted instrument through a
// model, its file objects and the protocol base, with progress recorded by
// a fake prompt; damage on the line, a peer that stops and a cancel.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/pcobjects.h"
#include "nerabell/objects/testing/ackprotocol.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/simdevice.h"
#include "nerabell/objects/tests/simport.h"
#include "platform/os/atomicfile.h"

using namespace nerabell;
using simdev::SimDevice;

namespace {

// The same n and seed give the same bytes, so a test can rebuild or compare contents exactly.
// Bytes from index 256 on are the low eight bits of the generator's output; files of 256 bytes or
// more therefore hold zeros, control characters and high values that a protocol might mistake for
// its own framing.
std::string Bytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i < 256 ? i : random() & 0xFF);  // every byte value first
    return s;
}

// Records what the copy's progress sink hears.
class ProgressLog final : public IProgress {
public:
    HRESULT QueryInterface(REFIID, void** object) override { return *object = nullptr, E_NOINTERFACE; }
    // The counts are fixed because the sink lives on the test's stack: a Release must never delete
    // it, and the test has to keep it alive until the copy returns.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT OnProgress(ULONG bytes) override { return reports.push_back(bytes), S_OK; }
    std::vector<ULONG> reports;
};

// Sorted because a directory iterator promises no order. Comparing the whole list also catches a
// working file that a copy left beside its destination.
std::vector<std::string> Leftovers(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Ties one scripted instrument, one model and one recording prompt to a fresh folder. A test calls
// Start first, then adds files to the instrument, and reaches them through the model.
class DownloadTest : public simdev::testing::SimPortTest {
protected:
    // The order matters: the instrument has to exist before its port path can be mapped, and the
    // model has to exist before it gets its port and prompt. Tests in which the instrument goes
    // silent pass a short read timeout so that they do not wait long.
    void Start(SimDevice::Options options = {}, int32_t readTimeoutMs = 1000) {
        sim_ = std::make_unique<SimDevice>(options);
        MapPort(sim_->PortPath());
        model_ = std::make_unique<simdev::SimModel>(readTimeoutMs);
        model_->Initialize(nullptr, u"\\Devices");
        model_->SetPort(kCom);
        model_->Advise(&prompt_);
        ClearCancel();
    }
    void TearDown() override {
        // The model goes first, while the instrument at the other end of its port still exists,
        // and both go before the base fixture takes down the port mapping.
        model_.reset();
        sim_.reset();
        ClearCancel();
        SimPortTest::TearDown();
    }
    // Finds the file by name and asks the object for its extended file interface. The callers
    // assert the result before using it when a missing file would make the rest of the test
    // meaningless.
    com::Ptr<IFileInfoEx> File(const char16_t* name) {
        com::Ptr<ISystemInfo> found;
        EXPECT_EQ(model_->FindChild(name, found.Out()), S_OK);
        return found.Query<IFileInfoEx>(IID_IFileInfoEx);
    }
    std::string Destination(const std::string& name) { return (folder_ / name).string(); }

    std::unique_ptr<SimDevice> sim_;
    std::unique_ptr<simdev::SimModel> model_;
    simdev::FakePrompt prompt_;
    testsupport::TempDir folder_;
};

}  // namespace

TEST_F(DownloadTest, ListsAndDownloadsIntoAFolderWithProgress) {
    Start();
    const std::string big = Bytes(5000, 1);
    sim_->AddFile("BIG.PDC", big);
    sim_->AddFile("EMPTY.PDC", "");
    sim_->AddFile("RO.TXT", "read only", kAttrReadOnly);

    std::vector<std::string> names;
    // Nothing has asked for a listing yet, so walking the children is what fetches it. The single
    // DIR checked below shows that the walk did so once, not once per child.
    for (const auto& child : AllChildren(*model_->DirectoryFace())) {
        com::Bstr name;
        child->GetName(name.Out());
        names.push_back(name.Utf8());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"RO.TXT", "EMPTY.PDC", "BIG.PDC"}));  // reverse of the listing
    EXPECT_EQ(sim_->Commands(), std::vector<std::string>{"DIR"});

    // Found although the case differs from the name on the instrument.
    com::Ptr<IFileInfoEx> file = File(u"big.pdc");
    ASSERT_TRUE(file);
    ULONG size = 0;
    file->GetSize(&size);
    EXPECT_EQ(size, big.size());
    ProgressLog sink;
    const std::string dest = Destination("BIG.PDC");
    ASSERT_EQ(file->CopyToEx(com::Bstr::Copy(com::Utf8ToWide(dest)).Get(), &sink), S_OK)
        << model_->Protocol()->ErrorText();
    // The comparison covers content and length, so a lost, doubled or padded last block would
    // show.
    EXPECT_EQ(os::ReadWholeFile(dest), big);

    // The prompt saw one group with a bar, a Cancel button and rising percentages.
    const auto log = prompt_.Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "PushPlace");
    EXPECT_EQ(log[1], "AddProgress 100");
    EXPECT_EQ(log[2], "AddButton &Cancel 2");
    EXPECT_EQ(log.back(), "PopPlace");
    const auto percents = prompt_.ProgressValues();
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Together with the sorted check this means strictly rising: the bar is not set again for a
    // block that leaves the percentage where it was.
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());  // each value once
    EXPECT_EQ(percents.back(), 100);
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
    // The sink hears running totals in bytes, not percentages or block sizes, so its last report
    // is the full 5000.
    EXPECT_EQ(sink.reports.back(), big.size());
    EXPECT_EQ(prompt_.Depth(), 0);

    // An empty file, and CopyTo without a sink.
    ASSERT_EQ(File(u"EMPTY.PDC")->CopyTo(com::Bstr::Copy(com::Utf8ToWide(Destination("EMPTY.PDC"))).Get()), S_OK);
    EXPECT_EQ(os::ReadWholeFile(Destination("EMPTY.PDC")), "");
    // RO.TXT was listed but not copied, so exactly the two requested files may be here.
    EXPECT_EQ(Leftovers(folder_.path()), (std::vector<std::string>{"BIG.PDC", "EMPTY.PDC"}));
}

TEST_F(DownloadTest, AFailedDownloadLeavesTheExistingFileAsItWas) {
    // The 300 ms timeout bounds each wait for the instrument once it has gone silent.
    Start({}, 300);
    sim_->AddFile("DATA.PDC", Bytes(3000, 2));
    com::Ptr<IFileInfoEx> file = File(u"DATA.PDC");
    ASSERT_TRUE(file);
    const std::string dest = Destination("DATA.PDC");
    // Puts a file where the download will go. Its text must survive both failures below, which
    // shows that received data does not replace the destination before the transfer is complete.
    ASSERT_TRUE(os::SaveFileAtomically(dest, "the user's own file"));

    sim_->StopAfterBlocks(5);  // the instrument goes silent in the middle of the file
    EXPECT_EQ(file->CopyTo(com::Bstr::Copy(com::Utf8ToWide(dest)).Get()), E_FAIL);
    EXPECT_EQ(model_->Protocol()->ErrorText(), "Error receiving buffer");
    EXPECT_EQ(os::ReadWholeFile(dest), "the user's own file");
    EXPECT_EQ(Leftovers(folder_.path()), std::vector<std::string>{"DATA.PDC"});
    EXPECT_EQ(prompt_.Depth(), 0);

    // A file the instrument does not have.
    sim_ = std::make_unique<SimDevice>();
    // The new instrument has its own port path and no files, so the port is mapped again and the
    // model drops its link to the old one. The file object from the earlier listing is still valid
    // and asks for a name that is now unknown.
    MapPort(sim_->PortPath());
    model_->Disconnect();
    EXPECT_EQ(file->CopyTo(com::Bstr::Copy(com::Utf8ToWide(dest)).Get()), E_FAIL);
    EXPECT_EQ(model_->Protocol()->ErrorText(), "no such file");
    EXPECT_EQ(os::ReadWholeFile(dest), "the user's own file");
}

TEST_F(DownloadTest, CancelFromThePromptEndsTheDownloadWithoutARetry) {
    Start();
    sim_->AddFile("DATA.PDC", Bytes(20000, 3));
    com::Ptr<IFileInfoEx> file = File(u"DATA.PDC");
    ASSERT_TRUE(file);
    const std::string dest = Destination("DATA.PDC");
    ASSERT_TRUE(os::SaveFileAtomically(dest, "old"));
    // Presses the button from inside the transfer, on the first report of 10 percent or more. The
    // callback may press again on later reports, which leaves the flag set all the same.
    prompt_.OnProgress([&](int32_t percent) {
        if (percent >= 10)
            prompt_.Press(prompt::kRespondCancel);  // as the user would
    });
    ProgressLog sink;
    EXPECT_EQ(file->CopyToEx(com::Bstr::Copy(com::Utf8ToWide(dest)).Get(), &sink), E_FAIL);
    EXPECT_TRUE(CancelSet());
    EXPECT_EQ(os::ReadWholeFile(dest), "old");
    const auto commands = sim_->Commands();
    // A cancel must not be taken for a line error: one GET means that the failed copy was not
    // started over.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "GET DATA.PDC"), 1);
    EXPECT_LT(prompt_.ProgressValues().back(), 100);
}

TEST_F(DownloadTest, ALineThatDamagesOneByteInAThousandGivesIntactFilesOrReportedFailures) {
    SimDevice::Options options;
    options.relay = true;
    // With a damage rate of 0.001 and files of 6000 to 12839 bytes, 75356 in all, about 75 damaged
    // bytes are to be expected from the contents alone, well above the 10 asked for at the end.
    // The fixed seed makes the relay's choices repeatable.
    options.relayOptions.errorRate = 0.001;
    options.relayOptions.seed = 37;
    Start(options);
    constexpr int kFiles = 8;
    std::vector<std::string> contents;
    for (int i = 0; i < kFiles; ++i) {
        // Each file has its own length and seed, so contents delivered under the wrong name would
        // not compare equal.
        contents.push_back(Bytes(6000 + 977 * static_cast<size_t>(i), 100 + static_cast<uint32_t>(i)));
        sim_->AddFile("F" + std::to_string(i) + ".BIN", contents.back());
    }
    // The listing itself may need a second try on a damaged line.
    std::vector<com::Ptr<ISystemInfo>> children;
    // Each try drops the link and the old children before listing again, so that a half-finished
    // exchange cannot spoil the next one. After five tries the assertion below ends the test.
    for (int tries = 0; tries < 5 && children.size() != kFiles; ++tries) {
        model_->Disconnect();
        model_->Refresh();
        children = AllChildren(*model_->DirectoryFace());
    }
    ASSERT_EQ(children.size(), static_cast<size_t>(kFiles));

    int intact = 0, failed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "F" + std::to_string(i) + ".BIN";
        const std::string dest = Destination(name);
        com::Ptr<IFileInfoEx> file = File(com::Utf8ToWide(name).c_str());
        ASSERT_TRUE(file);
        // Either outcome is accepted for a single file, but a copy that reports success must be
        // exact, and one that reports failure must leave no file and say why.
        if (file->CopyTo(com::Bstr::Copy(com::Utf8ToWide(dest)).Get()) == S_OK) {
            EXPECT_EQ(os::ReadWholeFile(dest), contents[static_cast<size_t>(i)]) << name;
            ++intact;
        } else {
            EXPECT_FALSE(std::filesystem::exists(dest)) << name;
            EXPECT_FALSE(model_->Protocol() && model_->Protocol()->ErrorText().empty());
            ++failed;
            std::cout << name << " reported failed: " << model_->Protocol()->ErrorText() << "\n";
            model_->Disconnect();  // start the next one on a fresh link
        }
    }
    EXPECT_EQ(intact + failed, kFiles);
    // Without this, a run in which all the copies failed would satisfy the checks in the loop.
    EXPECT_GT(intact, 0);
    EXPECT_GT(sim_->Damaged(), 10u);  // the line did damage the transfers
    std::cout << intact << " intact, " << failed << " failed, " << sim_->Damaged() << " bytes damaged\n";
}

TEST_F(DownloadTest, CopyingADeviceFileIntoAPcFolderDownloadsIt) {
    Start();
    const std::string contents = Bytes(3000, 4);
    sim_->AddFile("JOB.KIN", contents);
    sim_->AddFile("../../OUTSIDE.KIN", "no");  // a hostile name on the instrument
    com::Ptr<IDirectoryInfoEx> folder = com::Ptr<IDirectoryInfoEx>::Share(
        new DirectoryObject(folder_.path(), "folder", "folder", &prompt_));
    ProgressLog sink;
    for (const auto& child : AllChildren(*model_->DirectoryFace()))
        EXPECT_EQ(folder->CopyEx(child.Get(), &sink), S_OK);
    EXPECT_EQ(os::ReadWholeFile(folder_ / "JOB.KIN"), contents);
    // The directory part of the name is dropped, so "../../OUTSIDE.KIN" arrives as OUTSIDE.KIN.
    EXPECT_EQ(os::ReadWholeFile(folder_ / "OUTSIDE.KIN"), "no");  // inside the folder
    EXPECT_EQ(Leftovers(folder_.path()), (std::vector<std::string>{"JOB.KIN", "OUTSIDE.KIN"}));
    // 2 is the length of "no": that file was copied last, and the count starts afresh for each
    // file instead of going on from the 3000 of JOB.KIN.
    EXPECT_EQ(sink.reports.back(), 2u);  // the sink followed the last file
    EXPECT_EQ(prompt_.Depth(), 0);
}

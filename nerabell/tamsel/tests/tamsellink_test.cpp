// The Tamsel protocol object and model against the simulated collector on
// pseudo-terminals: every operation, the standard XMODEM blocks both ways,
// a collector that stops, damaged lines, cancel and over-long listings.

#include <gtest/gtest.h>

#include "testsupport/bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/port/portwrapper.h"
#include "nerabell/tamsel/pcomms.h"
#include "nerabell/tamsel/tamseldevice.h"
#include "nerabell/tamsel/tamsellisting.h"
#include "nerabell/tamsel/testing/tamselsim.h"
#include "platform/com/bstr.h"
#include "platform/os/clock.h"
#include "platform/serial/testing/pty.h"

namespace nerabell::tamsel {
namespace {

namespace fs = std::filesystem;
using testing::TamselSim;



// Waits until the collector has heard `text` after `from` (bounded).
bool HeardEventually(const TamselSim& sim, const std::string& text, size_t from = 0) {
    // The target count is taken before the first search, so bytes that arrive between the two end
    // the first wait instead of being missed. Every further pass asks for one byte more than the
    // last and searches again. The ten seconds bound each single wait, not the whole search, so a
    // collector that keeps hearing bytes can hold this loop longer.
    for (size_t n = sim.Heard().size() + 1; sim.Heard().find(text, from) == std::string::npos; ++n)
        if (!sim.WaitHeard(n, std::chrono::seconds(10))) return false;
    return true;
}

// A PC file as the pane hands it to a model.
class PcFile final : public IFileInfo {
public:
    // Instances live on the test's stack and must outlive the model's use of them, because nothing
    // here counts references.
    explicit PcFile(std::string path) : path_(std::move(path)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        // The comma expression clears the out pointer before the error is returned, as COM
        // requires of a refused query.
        if (riid != IID_IUnknown && riid != IID_ISystemInfo && riid != IID_IFileInfo) return *object = nullptr, E_NOINTERFACE;
        *object = static_cast<IFileInfo*>(this);
        return S_OK;
    }
    // AddRef and Release return a constant and destroy nothing. Counting down to a delete here
    // would free an object that lives on the stack.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetFlags(int32_t* flags) override { return *flags = 0, S_OK; }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    // Allocates a new string for each call, which the caller has to free. The other getters except
    // GetFlags answer E_NOTIMPL, so an upload that succeeds has managed with the path and the
    // flags alone.
    HRESULT GetPath(BSTR* path) override { return *path = com::AllocBstrUtf8(path_), S_OK; }
    HRESULT GetIcon(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetAttributes(int32_t*) override { return E_NOTIMPL; }
    HRESULT SetName(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT GetSize(ULONG*) override { return E_NOTIMPL; }
    HRESULT GetTypeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetModifiedTime(SYSTEMTIME*) override { return E_NOTIMPL; }
    HRESULT CopyTo(LPCOLESTR) override { return E_NOTIMPL; }

private:
    std::string path_;
};

// Joins one simulated collector, the port settings that lead to it and one protocol object. A test
// calls Start first, since that fills settings_, and then Protocol, which gets a pointer to those
// settings. The cancel flag lies outside the fixture and is shared by all tests in the process, so
// it is cleared on the way in and on the way out.
class TamselLink : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        SimPortTest::SetUp();
        ClearCancel();
    }
    void TearDown() override {
        // The protocol object goes before the collector, so it never outlives the other end of its
        // line.
        protocol_.reset();
        sim_.reset();
        ClearCancel();
        SimPortTest::TearDown();
    }

    // The returned reference holds until the next Start or TearDown. A test that runs several
    // rounds resets protocol_ at the end of each, so that no protocol object of an earlier round
    // is left when the collector is replaced.
    TamselSim& Start(TamselSim::Setup setup = {}) {
        setup.options.baud = 9600;
        sim_ = std::make_unique<TamselSim>(setup);
        MapPort(sim_->PortPath());
        settings_.port = kCom;
        settings_.baud = 9600;
        return *sim_;
    }
    PComms& Protocol() {
        // The new object is built before the assignment destroys the old one, so both exist for a
        // moment unless the caller has reset protocol_ first.
        protocol_ = std::make_unique<PComms>(&settings_);
        return *protocol_;
    }
    // Downloads the listed file `name` to `local`; the protocol's result.
    int32_t Download(CommBase& p, const std::string& name, uint32_t size, const fs::path& local) {
        DeviceFileEntry entry;
        SetEntryText(entry.name, name.c_str());
        // The size is the caller's claim and is not looked up in the simulator, which lets a test
        // ask for more bytes than the collector will send.
        entry.size = size;
        SetEntryText(entry.localPath, local.c_str());
        return p.ReceiveFile(&entry);
    }
    fs::path Local(const std::string& name) const { return dir_.path() / name; }
    fs::path Put(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary and is destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed out.
        std::ofstream(Local(name), std::ios::binary) << bytes;
        return Local(name);
    }

    testsupport::TempDir dir_;
    SerialSettings settings_;
    std::unique_ptr<TamselSim> sim_;
    std::unique_ptr<PComms> protocol_;
};

TEST_F(TamselLink, TheModelListsDownloadsUploadsAndDeletesNothing) {
    TamselSim& sim = Start();
    const std::string raw = "TRAVEK\t" + testsupport::RandomBytes(5000, 1);
    sim.AddFile("JOB1.RAW", raw);
    // JOB1 and JOB2 carry different texts so that the listing has to tell the first RAW kind from
    // the others further down.
    sim.SetRawInfo("JOB1.RAW", "Road", "20-3-15");
    sim.AddFile("JOB2.RAW", "TRAVEK\tsecond");
    sim.SetRawInfo("JOB2.RAW", "Bridge", "21-1-2");
    sim.AddFile("CODES.LIB", testsupport::RandomBytes(1024, 2));
    sim.AddFile("ROUTE.WPT", "");
    sim.AddFile("GRID.XFM", testsupport::RandomBytes(3000, 3));

    TamselDevice model;
    ASSERT_EQ(model.Initialize(nullptr, u"\\Devices"), S_OK);
    model.SetPort(kCom);

    // list
    ASSERT_EQ(model.Connect(), S_OK);
    std::vector<std::string> names;
    ASSERT_EQ(model.BeginEnum(), S_OK);
    // Next hands out one reference per child, and the loop's last clause gives it back after the
    // name has been copied.
    for (ISystemInfo* child = nullptr; model.Next(&child) == S_OK; child->Release()) {
        com::Bstr name;
        child->GetName(name.Out());
        names.push_back(name.Utf8());
    }
    model.EndEnum();
    // Sorted because the order of enumeration is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CODES.LIB", "GRID.XFM", "JOB1.RAW", "JOB2.RAW", "ROUTE.WPT"}));

    // list and download, through the model's protocol object
    CommBase& p = *model.Protocol();
    DeviceFileEntry* list = nullptr;
    // A result of 1 means success, and the entries form a linked list that the caller frees with
    // FreeDeviceFileList. The list has to survive the downloads made while walking it.
    ASSERT_EQ(p.GetDirectory(&list), 1) << p.ErrorText();
    int listed = 0;
    for (DeviceFileEntry* e = list; e; e = e->next, ++listed) {
        SCOPED_TRACE(e->name);
        const auto file = sim.FindFile(e->name);
        ASSERT_TRUE(file);
        EXPECT_EQ(e->size, file->bytes.size());
        if (std::string(e->name) == "JOB1.RAW") {
            EXPECT_EQ(KindCodeOf(*e), kKindRawFirst);
            // The three numbers of 20-3-15 go into the DOS date fields as they stand: 20 * 512 + 3
            // * 32 + 15 = 10351.
            EXPECT_EQ(DosDateOf(*e), 10351);
        }
        if (std::string(e->name) == "JOB2.RAW") {
            EXPECT_EQ(KindCodeOf(*e), kKindRawOther);
        }
        const fs::path local = Local(std::string("got-") + e->name);
        // ROUTE.WPT is empty, so this also requires that a transfer of zero bytes succeeds and
        // leaves an empty local file.
        EXPECT_EQ(Download(p, e->name, e->size, local), 1) << p.ErrorText();
        EXPECT_TRUE(testsupport::FileBytes(local) == file->bytes);
    }
    FreeDeviceFileList(list);
    EXPECT_EQ(listed, 5);

    // upload, through the model
    struct Upload {
        const char* file;
        std::string bytes;
        const char* announced;
    } uploads[] = {
        {"NEW.RAW", "TRAVEK\t" + testsupport::RandomBytes(3000, 4), "NEW.RAW"},
        {"route.wpt", testsupport::RandomBytes(2048, 5), "LILG.WPT"},
        {"EMPTY.LIB", "", "EMPTY.LIB"},
    };
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.file);
        PcFile source(Put(u.file, u.bytes).string());
        EXPECT_EQ(model.Copy(&source), S_OK) << model.Protocol()->ErrorText();
        sim.WaitQuiet();  // the collector has stored what it took
        // The announced size is that of the file's own bytes, without the padding of the last
        // block: NEW.RAW is announced with 7 + 3000 = 3007. The second row also shows that the
        // announced name may differ from the name on the PC.
        EXPECT_EQ(sim.Announced().back(), std::make_pair(std::string(u.announced), static_cast<long>(u.bytes.size())));
        const auto got = sim.FindFile(u.announced);
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->bytes == u.bytes);
    }

    // delete: the collector's files cannot be deleted
    EXPECT_EQ(model.DeleteChildren(nullptr, 0), E_FAIL);
    EXPECT_EQ(model.Disconnect(), S_OK);
}

TEST_F(TamselLink, ARawFileWithoutItsHeadIsRefusedBeforeAnythingIsSent) {
    TamselSim& sim = Start();
    PComms& p = Protocol();
    EXPECT_EQ(p.SendFile(Put("BAD.RAW", "not a raw file").c_str()), 0);
    EXPECT_NE(p.ErrorText().find("TRAVEK"), std::string::npos);
    // Not even a wake-up was heard, so the head of the file is checked before the first byte goes
    // out.
    EXPECT_EQ(sim.Heard(), "");
}

// The collector marks its 1024-byte blocks with SOH both ways; standard
// STX blocks are taken as well.
TEST_F(TamselLink, CollectorBlocksBothWaysAndStandardOnes) {
    struct Case {
        const char* what;
        bool standardBlocks, askSum;
    } cases[] = {{"the collector's 1024-byte SOH blocks, CRC", false, false}, {"standard 1024-byte STX blocks, sum", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TamselSim::Setup setup;
        setup.standardBlocks = c.standardBlocks;
        setup.askSum = c.askSum;
        TamselSim& sim = Start(setup);
        // 4000 bytes need four blocks: three full ones hold 3072, and the remaining 928 are filled
        // up to 1024 in the fourth.
        const std::string bytes = testsupport::RandomBytes(4000, 6);
        sim.AddFile("A.XFM", bytes);
        PComms& p = Protocol();
        EXPECT_EQ(Download(p, "A.XFM", 4000, Local("a.xfm")), 1) << p.ErrorText();
        EXPECT_TRUE(testsupport::FileBytes(Local("a.xfm")) == bytes);
        EXPECT_EQ(p.SendFile(Put("B.XFM", bytes).c_str()), 1) << p.ErrorText();
        sim.WaitQuiet();
        ASSERT_TRUE(sim.FindFile("B.XFM"));
        EXPECT_TRUE(sim.FindFile("B.XFM")->bytes == bytes);
        // Four blocks of SOH, number, complement, 1024 bytes and the check.
        const std::string heard = sim.Heard();
        const std::string announce = "receivexmodem\tB.XFM 4000\r\n";
        // The download before has already left bytes in what the collector heard, so the blocks
        // are counted from the end of the upload's announcement.
        const size_t at = heard.find(announce);
        ASSERT_NE(at, std::string::npos);
        // A block takes 3 + 1024 + 2 = 1029 bytes with the CRC and 1028 with the sum. With the CRC
        // the second block therefore starts 1029 bytes after the announcement.
        const size_t blockBytes = 3 + 1024 + (c.askSum ? 1 : 2);
        for (size_t i = 0; i < 4; ++i) {
            const size_t start = at + announce.size() + i * blockBytes;
            ASSERT_LT(start + 2, heard.size());
            // Block numbers start at 1, so the first head is 01 01 FE. SOH is expected in both
            // rounds, because standardBlocks changes only what the collector sends and not what
            // the PC sends.
            const std::string head = {'\x01', static_cast<char>(i + 1), static_cast<char>(~(i + 1))};
            EXPECT_EQ(heard.substr(start, 3), head) << i;
        }
        // EOT follows directly on the fourth block, which also shows that no fifth block was sent
        // and none was repeated.
        EXPECT_EQ(heard[at + announce.size() + 4 * blockBytes], '\x04');
        // Releases the protocol object before the next round replaces the collector it talks to.
        protocol_.reset();
    }
}

TEST_F(TamselLink, FailuresAreReportedNeverSuccess) {
    const std::string bytes = testsupport::RandomBytes(20'000, 7);
    {
        SCOPED_TRACE("the collector stops midway");
        TamselSim& sim = Start();
        sim.AddFile("BIG.RAW", bytes);
        sim.FallSilentAfter(5);
        // The receiver's waits pass at once on a manual clock.
        os::ManualClock clock;
        // The collector runs in real time while the PC's clock is manual. The hook waits for the
        // collector to fall quiet, so that a time-out is not reached while bytes are still on
        // their way.
        clock.SetSettle([&sim] { sim.WaitQuiet(); });
        // The clock is installed for the whole process and lives in this block, so it must be put
        // back before the block ends. The checks in between are EXPECTs for that reason: an ASSERT
        // would return early and leave a pointer to a destroyed clock.
        os::Clock* before = os::SetClock(&clock);
        PComms& p = Protocol();
        EXPECT_EQ(Download(p, "BIG.RAW", 20'000, Local("big.raw")), 0);
        os::SetClock(before);
        EXPECT_EQ(p.ErrorText(), "Error getting response");
        protocol_.reset();
    }
    {
        SCOPED_TRACE("the collector ends before the listed size");
        TamselSim& sim = Start();
        // The collector ends its transfer properly after three blocks, at most 3072 bytes with
        // padding, while the PC expects 20,000. A regular end is thus not enough for success; the
        // listed size has to be reached too.
        sim.AddFile("SHORT.RAW", bytes.substr(0, 3000));
        PComms& p = Protocol();
        EXPECT_EQ(Download(p, "SHORT.RAW", 20'000, Local("short.raw")), 0);
        EXPECT_EQ(p.ErrorText(), "Comms data error");
        protocol_.reset();
    }
    {
        SCOPED_TRACE("a file the collector does not have");
        Start();
        PComms& p = Protocol();
        EXPECT_EQ(Download(p, "NONE.RAW", 10, Local("none.raw")), 0);
        // Nothing sets the cancel flag in this round, yet the text is that of a cancel on the PC,
        // so the text alone does not tell which side ended the transfer.
        EXPECT_EQ(p.ErrorText(), "Transfer cancelled by user.");
        protocol_.reset();
    }
    {
        SCOPED_TRACE("a listing line longer than the collector's buffer");
        TamselSim& sim = Start();
        sim.AddListingLine("*.LIB", std::string(3000, 'L') + "\t5");
        PComms& p = Protocol();
        DeviceFileEntry* list = nullptr;
        EXPECT_EQ(p.GetDirectory(&list), 0);
        // A failed listing hands out no partial list, so there is nothing for the caller to free.
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(p.ErrorText(), "Comms data error");
        protocol_.reset();
    }
    {
        SCOPED_TRACE("the collector refuses every block of an upload");
        TamselSim::Setup setup;
        setup.refuseBlocks = true;
        TamselSim& sim = Start(setup);
        PComms& p = Protocol();
        // The content is a single repeated letter so that the block head counted below cannot turn
        // up inside the data.
        EXPECT_EQ(p.SendFile(Put("R.XFM", std::string(3000, 'x')).c_str()), 0);
        EXPECT_EQ(p.ErrorText(), "Error getting response") << "the collector never took the block";
        sim.WaitQuiet();
        const std::string heard = sim.Heard();
        size_t sends = 0;
        // Every sending of block 1 starts with 01 01 FE, so counting that head counts the
        // attempts.
        for (size_t at = heard.find("\x01\x01\xFE"); at != std::string::npos; at = heard.find("\x01\x01\xFE", at + 1))
            ++sends;
        EXPECT_EQ(sends, 4u) << "the first block and three repeats";
        protocol_.reset();
    }
}

TEST_F(TamselLink, TheCancelFlagStopsBothDirectionsWithCan) {
    TamselSim& sim = Start();
    const std::string bytes = testsupport::RandomBytes(30'000, 8);
    sim.AddFile("BIG.RAW", bytes);
    PComms& p = Protocol();
    // The callback stays installed for the upload further down and cancels that one as well. Ten
    // percent of 30,000 bytes is 3000, reached around the third of some thirty blocks, so both
    // transfers are stopped well before their end.
    p.SetProgressCallback([](int32_t percent) {
        if (percent >= 10) SetCancel();
    });
    EXPECT_EQ(Download(p, "BIG.RAW", 30'000, Local("big.raw")), 0);
    EXPECT_EQ(p.ErrorText(), "Transfer cancelled by user.");
    EXPECT_TRUE(HeardEventually(sim, "\x18\x18\x18\x18\x18"));
    sim.WaitQuiet();  // the collector has stopped sending

    // Without this the flag left by the download would still be set when the upload starts.
    ClearCancel();
    // The download's CAN bytes are already in the heard text; searching from here makes sure that
    // the upload sent its own.
    const size_t before = sim.Heard().size();
    EXPECT_EQ(p.SendFile(Put("UP.XFM", bytes).c_str()), 0);
    EXPECT_EQ(p.ErrorText(), "Transfer cancelled by user.");
    EXPECT_TRUE(HeardEventually(sim, "\x18\x18\x18\x18\x18", before));
    sim.WaitQuiet();
    // A cancelled upload must not be stored, not even the part that had arrived.
    EXPECT_FALSE(sim.FindFile("UP.XFM"));
}

// A block whose complement byte is wrong is refused with NAK after a pause
// that lets the collector end what it was sending; the fourth in a row is
// answered with CAN and the download fails.
TEST_F(TamselLink, DamagedBlocksAreRefusedAfterAPauseAndTheFourthCancels) {
    TamselSim::Setup setup;
    setup.damagedBlocks = true;
    TamselSim& sim = Start(setup);
    sim.AddFile("A.XFM", testsupport::RandomBytes(2000, 9));
    // The pause before each NAK is measured on the process clock, so the manual clock has to be in
    // place before the download starts. The pauses then pass without real waiting and still show
    // up in the answers' times.
    os::ManualClock clock;
    clock.SetSettle([&sim] { sim.WaitQuiet(); });
    os::Clock* before = os::SetClock(&clock);
    PComms& p = Protocol();
    EXPECT_EQ(Download(p, "A.XFM", 2000, Local("a.xfm")), 0);
    os::SetClock(before);
    EXPECT_EQ(p.ErrorText(), "Comms data error");
    sim.WaitQuiet();
    const auto answers = sim.AnswersToDamagedBlocks();
    // An ASSERT, because the answers are indexed below: three NAKs (0x15) and then one CAN (0x18).
    ASSERT_EQ(answers.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i].byte, 0x15) << i;
        EXPECT_GE(answers[i].after, std::chrono::milliseconds(PComms::kRefusePauseMs)) << i;
    }
    EXPECT_EQ(answers[3].byte, 0x18);
}

// A Cancel while a listing line is awaited ends the listing as cancelled,
// not after the time-out as a collector that did not answer.
TEST_F(TamselLink, CancelWhileAListingLineIsAwaitedEndsIt) {
    TamselSim& sim = Start();
    sim.FallSilentAfter(3);  // the wake-ups are answered, the listing never comes
    PComms& p = Protocol();
    // The window's messages run while the line is awaited; the user cancels.
    auto pump = port::SetMessagePump([] { SetCancel(); });
    DeviceFileEntry* list = nullptr;
    EXPECT_EQ(p.GetDirectory(&list), 0);
    port::SetMessagePump(pump);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(p.ErrorText(), "Transfer cancelled by user.");
}

// One byte in a thousand damaged: each transfer ends intact or failed.
TEST_F(TamselLink, ADamagedLineNeverGivesASilentlyWrongFile) {
    int intact = 0;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        TamselSim::Setup setup;
        setup.options.relay = true;
        // 2500 bytes travel in three blocks of 1029 bytes with the CRC, 3087 in all, so about
        // three damaged bytes are to be expected in each transfer before any repeats.
        setup.options.relayOptions.errorRate = 0.001;
        // Fixed seeds from 1 to 3 give each round its own pattern of damage.
        setup.options.relayOptions.seed = seed;
        TamselSim& sim = Start(setup);
        const std::string bytes = testsupport::RandomBytes(2500, seed);
        sim.AddFile("D.XFM", bytes);
        PComms& p = Protocol();
        // A failed download is acceptable here. Only a reported success obliges the local file to
        // match.
        if (Download(p, "D.XFM", 2500, Local("d.xfm")) == 1) {
            ++intact;
            EXPECT_TRUE(testsupport::FileBytes(Local("d.xfm")) == bytes);
        }
        const bool sent = p.SendFile(Put("U.XFM", bytes).c_str()) == 1;
        sim.WaitQuiet();
        if (sent) {
            ++intact;
            ASSERT_TRUE(sim.FindFile("U.XFM"));
            EXPECT_TRUE(sim.FindFile("U.XFM")->bytes == bytes);
        } else {
            // A failed upload may still have been stored whole, for instance when only the last
            // acknowledgement was damaged. What must not exist is a stored file with other bytes.
            EXPECT_FALSE(sim.FindFile("U.XFM") && sim.FindFile("U.XFM")->bytes != bytes);
        }
        // Makes sure the line did damage something, since the round would otherwise prove nothing.
        EXPECT_GT(sim.Damaged(), 0u);
        protocol_.reset();
    }
    // At least one of the six transfers must get through, or a protocol that always fails would
    // pass.
    EXPECT_GT(intact, 0);
}

}  // namespace
}  // namespace nerabell::tamsel

namespace nerabell::tamsel {
namespace {

// The download path against lrzsz's sx (-k: 1024-byte STX blocks and
// 128-byte SOH tails padded with ^Z), over a pseudo-terminal: the block
// sizes of the standard, and the padding cut at the listed size.
TEST_F(TamselLink, DownloadsFromSx) {
    if (!serial::testing::HaveProgram("sx")) {
        // On CI a missing program is a failure, so that this test cannot drop out unnoticed;
        // elsewhere it is skipped.
        if (std::getenv("CI")) FAIL() << "lrzsz is missing on CI (scripts/deps/serial.txt)";
        GTEST_SKIP() << "lrzsz is not installed (scripts/install-deps.sh)";
    }
    struct Case {
        const char* what;
        size_t size;
        std::vector<std::string> options;
    } cases[] = {{"XMODEM-1K", 5000, {"-k"}}, {"128-byte blocks", 1000, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The relay joins two terminals: the port under test is mapped to side A, and sx runs on
        // side B in place of the simulated collector.
        serial::testing::Relay relay;
        MapPort(relay.PathA());
        settings_.port = kCom;
        settings_.baud = 9600;
        const std::string bytes = testsupport::RandomBytes(c.size, 9);
        Put("out.raw", bytes);
        std::vector<std::string> argv = {"sx", "-q"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back("out.raw");
        // sx is started in the temporary folder, which is why its argument is a bare file name.
        serial::testing::ChildOnTty sx(argv, relay.SlaveB(), dir_.path().string());
        PComms& p = Protocol();
        // sx sends the file it was started with, whatever name is in the entry. XMODEM carries no
        // length, so the size given here is what cuts the padding: 5000 bytes arrive as 5120 and
        // 1000 as 1024.
        EXPECT_EQ(Download(p, "OUT.RAW", static_cast<uint32_t>(c.size), Local("got.raw")), 1) << p.ErrorText();
        EXPECT_TRUE(testsupport::FileBytes(Local("got.raw")) == bytes);
        protocol_.reset();
        // An exit code of 0 shows that the sender, too, saw the transfer completed.
        EXPECT_EQ(sx.Wait(60), 0);
    }
}

}  // namespace
}  // namespace nerabell::tamsel

// The Z-Bin protocol object against a scripted collector whose ZMODEM stage
// is lrzsz's sz and rz on the same line: synchronisation, negotiation,
// acknowledged commands, the directory, downloads (a DAT file with its
// index file, a VMX text file) and uploads under base names, by the
// protocol object and by the model with its dialogs.

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "testsupport/bytes.h"

#include "nerabell/core/selectedfiles.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/pathsource.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/vmx/vmxblock.h"
#include "nerabell/zbin/bcomms.h"
#include "nerabell/zbin/zbinmodels.h"
#include "platform/serial/testing/pty.h"

namespace nerabell::zbin {
namespace {

namespace fs = std::filesystem;
using serial::testing::ChildOnTty;
using serial::testing::Relay;



// The collector's side of the line before and after each ZMODEM stage,
// on the relay's side B; `sz`/`rz` run on the same terminal.
class Collector {
public:
    explicit Collector(const Relay& relay) : fd_(relay.SlaveB()) {}

    std::optional<std::string> Read(size_t n, int waitMs = 10000) {
        std::string got;
        while (got.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, waitMs) != 1) return std::nullopt;
            char buf[256];
            ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
            if (r <= 0) return std::nullopt;
            got.append(buf, static_cast<size_t>(r));
        }
        return got;
    }
    bool ReadUntil(std::string_view end) {
        std::string got;
        while (got.size() < 256) {
            auto b = Read(1);
            if (!b) return false;
            got += *b;
            if (got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0) return true;
        }
        return false;
    }
    void Write(std::string_view bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // An acknowledged block from the PC.
    std::optional<std::string> Block(size_t n) {
        auto b = Read(n);
        if (b) Write("\x06");
        return b;
    }
    // A block to the PC until acknowledged: NAK or silence repeat it (the
    // PC refuses a block it missed while its ZMODEM stage ended).
    bool Send(const std::string& block) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Write(block);
            auto a = Read(1, 5000);
            if (a && *a == "\x06") return true;
            if (a && *a == "\x18") return false;
        }
        return false;
    }
    // Lists one VMX file, ROADS (number 3, four records), and answers the
    // command that fetches it with its reply and header; the block is next.
    bool ListAndOfferVmx() {
        return Block(kCommandSize) == CommandBlock(kCmdDirectory, 255) &&
               Send(DirectoryEntryBlock({"roads", 120, kTypeVmx2, 3, 4}, kZBinEntrySize)) &&
               Send(DirectoryEntryBlock({"", 0, 0, 0, 0}, kZBinEntrySize)) &&
               Block(kCommandSize) == CommandBlock(kCmdSendVmx, 3) && Send(ReplyBlock(1)) &&
               Send(FileHeaderBlock({"ROADS.VMX", 120, kTypeVmx2}));
    }
    // Lists one feature-code file, CODES (number 5), and takes the command
    // that fetches it.
    bool ListCodesAndTakeItsCommand() {
        return Connect(2199) && Block(kCommandSize) == CommandBlock(kCmdDirectory, 255) &&
               Send(DirectoryEntryBlock({"codes", 5000, kTypeFcs, 5, 0}, kZBinEntrySize)) &&
               Send(DirectoryEntryBlock({"", 0, 0, 0, 0}, kZBinEntrySize)) &&
               Block(kCommandSize) == CommandBlock(kCmdSendFeatureCodes, 5);
    }
    // The end command (not acknowledged) and a new connection after it.
    bool Reconnect() { return Read(kCommandSize) == CommandBlock(kCmdEnd, 0) && Connect(2199); }
    bool Connect(uint16_t packetSize) {
        if (!ReadUntil(kPcSync)) return false;
        Write(kCollectorSync);
        auto theirs = Read(kNegotiationSize);
        if (!theirs) return false;
        Write(NegotiationBlock({packetSize, "collector"}));
        return true;
    }

private:
    int fd_;
};

class BCommsLrzsz : public simdev::testing::SimPortTest {
protected:
    void SetUp() override {
        if (!serial::testing::HaveProgram("sz") || !serial::testing::HaveProgram("rz")) {
            if (std::getenv("CI")) FAIL() << "lrzsz is missing on CI (scripts/deps/serial.txt)";
            GTEST_SKIP() << "lrzsz is not installed (scripts/install-deps.sh)";
        }
        SimPortTest::SetUp();
        ClearCancel();
        MapPort(relay_.PathA());
        settings_.port = kCom;
        settings_.baud = 38400;
        fs::create_directories(Remote());
        fs::create_directories(Pc());
    }
    void TearDown() override {
        ClearSelectedFiles();
        ClearCancel();
        SimPortTest::TearDown();
    }
    // The PC lists the collector's feature codes, has their download cancelled
    // and lists again; the collector's script ends before the PC closes.
    void ListCancelledDownloadAndListAgain(std::thread& collector) {
        BComms b(&settings_);
        DeviceFileEntry* list = nullptr;
        ASSERT_EQ(b.GetDirectory(&list), 1) << b.ErrorText();
        ASSERT_NE(list, nullptr);
        SetEntryText(list->localPath, (Pc() / "codes.fcs").c_str());
        EXPECT_EQ(b.ReceiveFile(list), 0);
        EXPECT_EQ(b.ErrorText(), "Transfer aborted.");
        FreeDeviceFileList(list);
        ClearCancel();
        list = nullptr;
        EXPECT_EQ(b.GetDirectory(&list), 1) << b.ErrorText();
        FreeDeviceFileList(list);
        collector.join();
    }
    fs::path Remote() const { return dir_.path() / "collector"; }
    fs::path Pc() const { return dir_.path() / "pc"; }

    testsupport::TempDir dir_;
    Relay relay_;
    SerialSettings settings_;
};

TEST_F(BCommsLrzsz, ListsAndDownloadsThroughSz) {
    const std::string dat = testsupport::RandomBytes(30'000, 1), index = testsupport::RandomBytes(700, 2), fcs = testsupport::RandomBytes(5000, 3);
    std::ofstream(Remote() / "proj.dat", std::ios::binary) << dat;
    std::ofstream(Remote() / "proj.ix2", std::ios::binary) << index;
    std::ofstream(Remote() / "codes.fcs", std::ios::binary) << fcs;

    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        auto sz = [&](const char* file) {
            ChildOnTty child({"sz", "-q", file}, relay_.SlaveB(), Remote().string());
            return child.Wait(60) == 0;
        };
        scriptOk = c.Connect(2199) &&
                   // the directory
                   c.Block(kCommandSize) == CommandBlock(kCmdDirectory, 255) &&
                   c.Send(DirectoryEntryBlock({"PROJ", 30'000, kTypeDat, 4, 0}, kZBinEntrySize)) &&
                   c.Send(DirectoryEntryBlock({"codes", 5000, kTypeFcs, 5, 0}, kZBinEntrySize)) &&
                   c.Send(DirectoryEntryBlock({"", 0, 0, 0, 0}, kZBinEntrySize)) &&
                   // the DAT file and its index
                   c.Block(kCommandSize) == CommandBlock(kCmdSendDat, 4) && c.Send(ReplyBlock(1)) &&
                   c.Send(FileHeaderBlock({"PROJ.DAT", 30'000, kTypeDat})) && sz("proj.dat") &&
                   c.Send(FileHeaderBlock({"PROJ.IX2", 700, kTypeDat})) && sz("proj.ix2") &&
                   // the feature-code file
                   c.Block(kCommandSize) == CommandBlock(kCmdSendFeatureCodes, 5) && c.Send(ReplyBlock(1)) &&
                   c.Send(FileHeaderBlock({"CODES.FCS", 5000, kTypeFcs})) && sz("codes.fcs");
    });

    BComms b(&settings_);
    DeviceFileEntry* list = nullptr;
    ASSERT_EQ(b.GetDirectory(&list), 1) << b.ErrorText();
    EXPECT_EQ(b.NegotiatedPacketSize(), 2199);
    std::vector<std::string> names;
    for (DeviceFileEntry* e = list; e; e = e->next) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"PROJ.DAT", "PROJ.VMX", "CODES.FCS"}));

    DeviceFileEntry* e = list;
    SetEntryText(e->localPath, (Pc() / ".proj.dat.part-123456").c_str());  // as the pane stages it
    EXPECT_EQ(b.ReceiveFile(e), 1) << b.ErrorText();
    e = e->next->next;
    SetEntryText(e->localPath, (Pc() / "mine.fcs").c_str());
    EXPECT_EQ(b.ReceiveFile(e), 1) << b.ErrorText();
    FreeDeviceFileList(list);
    collector.join();
    EXPECT_TRUE(scriptOk);
    EXPECT_TRUE(testsupport::FileBytes(Pc() / ".proj.dat.part-123456") == dat);
    EXPECT_TRUE(testsupport::FileBytes(Pc() / "PROJ.ix2") == index);
    EXPECT_TRUE(testsupport::FileBytes(Pc() / "mine.fcs") == fcs);
}

TEST_F(BCommsLrzsz, UploadsFeatureCodesUnderTheirBaseNamesThroughRz) {
    const std::string fcs = testsupport::RandomBytes(9000, 4);
    fs::create_directories(Pc() / "deep" / "folder");
    const fs::path local = Pc() / "deep" / "folder" / "ROADS.FCS";
    std::ofstream(local, std::ios::binary) << fcs;
    std::ofstream(Pc() / "notes.txt") << "not for the collector";

    std::optional<std::string> header;
    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        scriptOk = c.Connect(2199) && c.Block(kCommandSize) == CommandBlock(kCmdReceiveFiles, 1);
        if (!scriptOk) return;
        header = c.Block(kHeaderSize);
        ChildOnTty rz({"rz", "-q", "-y"}, relay_.SlaveB(), Remote().string());
        scriptOk = rz.Wait(60) == 0;
    });

    simdev::FakePrompt prompt;  // outlives the protocol object
    BComms b(&settings_);
    LocalFileRecord second;
    std::string other = (Pc() / "notes.txt").string();
    other.copy(second.path, other.size());
    LocalFileRecord first;
    local.string().copy(first.path, local.string().size());
    first.next = &second;
    b.SetPrompt(&prompt);
    EXPECT_EQ(b.SendFiles(&first), 1) << b.ErrorText();
    EXPECT_EQ(prompt.Lines("AddText File "),
              std::vector<std::string>{"AddText File " + other +
                                       " skipped.\n*** Only FCS and XFM files may copied to the VMX. ***"});
    collector.join();
    EXPECT_TRUE(scriptOk);
    ASSERT_TRUE(header);
    auto h = ParseFileHeader(*header);
    EXPECT_EQ(h->name, "ROADS.FCS");
    EXPECT_EQ(h->size, 9000u);
    EXPECT_EQ(h->type, kTypeFcs);
    // rz wrote the file under its base name in its own folder, nowhere else
    EXPECT_TRUE(testsupport::FileBytes(Remote() / "ROADS.FCS") == fcs);
    EXPECT_FALSE(fs::exists(Remote() / "deep"));
}

TEST_F(BCommsLrzsz, ANegotiationAnsweredWithALargerSizeFails) {
    std::thread collector([&] {
        Collector c(relay_);
        c.Connect(4096);
    });
    BComms b(&settings_);
    EXPECT_EQ(b.PrepareLink(), 0);
    EXPECT_EQ(b.ErrorText(), "Error connecting.");
    collector.join();
}

// A VMX file of the collector: its lines in a VMX block, the sum of the
// lines, or another number for a damaged block.
std::string VmxText(const std::string& lines, std::optional<uint16_t> sum = std::nullopt) {
    return std::string("\x02\r\n") + lines + VmxTrailer(sum.value_or(VmxChecksum(lines)));
}

const std::string kVmxLines = "00NMcollector header\r\n10NMJROADS\r\n08KI1001,100.0,200.0\r\n08KI1002,1,2\r\n";

TEST_F(BCommsLrzsz, VmxFilesArriveAsTextCheckedByTheirSum) {
    struct Case {
        const char* name;
        std::optional<uint16_t> sum;
        int32_t result;
        const char* error;
        std::string file;
    } cases[] = {
        {"the right sum", std::nullopt, 1, "Transfer complete.", kVmxLines},
        {"a wrong sum", 12345, 0, "Bad checksum",
         kVmxLines + "13NMWarning: Bad checksum Internal: 04217 VMX: 12345\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool scriptOk = false;
        std::thread collector([&] {
            Collector col(relay_);
            scriptOk = col.Connect(2199) && col.ListAndOfferVmx();
            if (!scriptOk) return;
            col.Write(VmxText(kVmxLines, c.sum));
            // The text transfer leaves command mode: the PC connects again.
            scriptOk = col.Reconnect();
        });
        BComms b(&settings_);
        std::vector<int32_t> progress;
        b.SetProgressCallback([&](int32_t p) { progress.push_back(p); });
        DeviceFileEntry* list = nullptr;
        ASSERT_EQ(b.GetDirectory(&list), 1) << b.ErrorText();
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list->name, "ROADS.VMX");
        const fs::path local = Pc() / (std::string(c.name) + ".vmx");
        SetEntryText(list->localPath, local.c_str());
        EXPECT_EQ(b.ReceiveFile(list), c.result);
        EXPECT_EQ(b.ErrorText(), c.error);
        EXPECT_TRUE(b.LinkReady()) << "connected again";
        FreeDeviceFileList(list);
        collector.join();
        EXPECT_TRUE(scriptOk);
        EXPECT_EQ(testsupport::FileBytes(local), c.file);
        EXPECT_EQ(progress, (std::vector<int32_t>{25, 50, 75, 100, 100}))
            << "line by line against the four records listed";
    }
}

TEST_F(BCommsLrzsz, CancelEndsAVmxTransferMidwayWithNothingUnderTheFinalName) {
    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        scriptOk = c.Connect(2199) && c.ListAndOfferVmx();
        if (!scriptOk) return;
        // Part of the file, then the collector stops.
        c.Write(std::string("\x02\r\n") + kVmxLines.substr(0, 40));
        scriptOk = c.Reconnect();
    });
    BComms b(&settings_);
    DeviceFileEntry* list = nullptr;
    ASSERT_EQ(b.GetDirectory(&list), 1) << b.ErrorText();
    ASSERT_NE(list, nullptr);
    const fs::path local = Pc() / "roads.vmx";
    SetEntryText(list->localPath, local.c_str());
    // The user cancels as the text arrives: from the PC's side, so the
    // cancel cannot come before the text transfer has begun.
    b.SetProgressCallback([](int32_t) { SetCancel(); });
    EXPECT_EQ(b.ReceiveFile(list), 0);
    EXPECT_EQ(b.ErrorText(), "Transfer aborted.");
    FreeDeviceFileList(list);
    collector.join();
    EXPECT_TRUE(scriptOk);
    EXPECT_TRUE(fs::is_empty(Pc())) << "no partial file, under any name";
}

TEST_F(BCommsLrzsz, ACancelAfterAnAcknowledgedBlockIsReportedAndEndsTheCollectorsTransfer) {
    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        scriptOk = c.ListCodesAndTakeItsCommand();
        if (!scriptOk) return;
        // The user cancels as the reply goes out: the PC acknowledges the
        // block before it looks at the flag.
        SetCancel();
        c.Write(ReplyBlock(1));
        // The collector is told to end, and is connected to again.
        scriptOk = c.ReadUntil(CommandBlock(kCmdEnd, 0)) && c.Connect(2199) &&
                   c.Block(kCommandSize) == CommandBlock(kCmdDirectory, 255) &&
                   c.Send(DirectoryEntryBlock({"", 0, 0, 0, 0}, kZBinEntrySize));
    });
    ListCancelledDownloadAndListAgain(collector);
    if (collector.joinable()) collector.join();
    EXPECT_TRUE(scriptOk);
}

TEST_F(BCommsLrzsz, AReplyThatCameAfterACancelIsPassedOverByTheNextConnection) {
    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        scriptOk = c.ListCodesAndTakeItsCommand();
        if (!scriptOk) return;
        // The user cancels before the reply: the PC gives up and ends the
        // operation, and the reply reaches the line only after that.
        SetCancel();
        scriptOk = c.ReadUntil(CommandBlock(kCmdEnd, 0));
        if (!scriptOk) return;
        c.Write(ReplyBlock(1));
        scriptOk = c.Connect(2199) && c.Block(kCommandSize) == CommandBlock(kCmdDirectory, 255) &&
                   c.Send(DirectoryEntryBlock({"", 0, 0, 0, 0}, kZBinEntrySize));
    });
    ListCancelledDownloadAndListAgain(collector);
    if (collector.joinable()) collector.join();
    EXPECT_TRUE(scriptOk);
}

TEST_F(BCommsLrzsz, TheModelListsDownloadsAndUploadsThroughItsDialog) {
    const std::string fcs = testsupport::RandomBytes(4000, 6);
    const fs::path local = Pc() / "CODES.FCS";
    std::ofstream(local, std::ios::binary) << fcs;
    std::ofstream(Pc() / "plan.txt") << "not for the collector";

    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        // the listing, then the download by the listed file
        scriptOk = c.Connect(2199) && c.ListAndOfferVmx();
        if (!scriptOk) return;
        c.Write(VmxText(kVmxLines));
        scriptOk = c.Reconnect() && c.Block(kCommandSize) == CommandBlock(kCmdReceiveFiles, 1) &&
                   c.Block(kHeaderSize).has_value();
        if (!scriptOk) return;
        ChildOnTty rz({"rz", "-q", "-y"}, relay_.SlaveB(), Remote().string());
        scriptOk = rz.Wait(60) == 0 && c.Read(kCommandSize) == CommandBlock(kCmdEnd, 0);
    });

    VexmorZDevice model;
    simdev::FakePrompt prompt;
    ASSERT_EQ(model.Initialize(nullptr, u"\\Devices"), S_OK);
    model.SetPort(kCom);
    model.Advise(&prompt);
    ASSERT_EQ(model.BeginEnum(), S_OK);
    model.EndEnum();
    com::Ptr<ISystemInfo> child;
    ASSERT_EQ(model.FindChild(u"ROADS.VMX", child.Out()), S_OK);
    const fs::path vmx = Pc() / "roads.vmx";
    EXPECT_EQ(child.Query<IFileInfoEx>(IID_IFileInfoEx)
                  ->CopyToEx(com::Bstr::Copy(com::Utf8ToWide(vmx.string())).Get(), nullptr),
              S_OK);
    EXPECT_EQ(testsupport::FileBytes(vmx), kVmxLines);

    simdev::PathSource source(local.string());
    EXPECT_EQ(model.Copy(&source), S_OK);
    EXPECT_EQ(model.Disconnect(), S_OK);
    collector.join();
    EXPECT_TRUE(scriptOk);
    EXPECT_TRUE(testsupport::FileBytes(Remote() / "CODES.FCS") == fcs);
    for (const char* text : {"SetTitle Vexmor/31 (Z-Bin format) Send", "Connecting...", "Transfer complete."})
        EXPECT_TRUE(prompt.Logged(text)) << text;
    EXPECT_EQ(model.Terminate(), S_OK);
}

TEST_F(BCommsLrzsz, AListingCutShortIsAFailedListingTriedAgainNextTime) {
    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        // One entry, then silence: the end of the list never comes.
        scriptOk = c.Connect(2199) && c.Block(kCommandSize) == CommandBlock(kCmdDirectory, 255) &&
                   c.Send(DirectoryEntryBlock({"roads", 120, kTypeVmx2, 3, 4}, kZBinEntrySize));
    });
    VexmorZDevice model;
    ASSERT_EQ(model.Initialize(nullptr, u"\\Devices"), S_OK);
    model.SetPort(kCom);
    EXPECT_EQ(model.BeginEnum(), E_FAIL);
    collector.join();
    EXPECT_TRUE(scriptOk);
    EXPECT_TRUE(model.NeedsReload()) << "listed again next time";
    EXPECT_EQ(model.Terminate(), S_OK);
}

TEST_F(BCommsLrzsz, AFailedModelConnectionIsTriedAgainNextTime) {
    bool scriptOk = false;
    std::thread collector([&] {
        Collector c(relay_);
        scriptOk = c.Connect(4096) && c.Connect(2199);
    });
    VexmorZDevice model;
    ASSERT_EQ(model.Initialize(nullptr, u"\\Devices"), S_OK);
    model.SetPort(kCom);
    EXPECT_EQ(model.Connect(), E_FAIL);
    EXPECT_EQ(model.Protocol(), nullptr);
    EXPECT_EQ(model.Connect(), S_OK);
    ASSERT_NE(model.Protocol(), nullptr);
    EXPECT_TRUE(model.Protocol()->LinkReady());
    collector.join();
    EXPECT_TRUE(scriptOk);
    EXPECT_EQ(model.Terminate(), S_OK);
}

}  // namespace
}  // namespace nerabell::zbin

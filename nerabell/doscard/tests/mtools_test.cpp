// The DOS card file system checked against mtools, an independent FAT
// implementation, both ways: mtools reads and changes what we wrote, and we
// read and change what mtools wrote.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/imagefile.h"
#include "nerabell/doscard/testing/mtools.h"
#include "nerabell/objects/cancelflag.h"
#include "testsupport/realdata.h"

namespace {

using doscard::DOSCardManager;
using nerabell::DeviceFileEntry;

namespace fs = std::filesystem;

using doscardtest::MtoolsPattern;
using doscardtest::MtoolsRun;
using doscardtest::Outcome;
using doscardtest::Size;
using doscardtest::Slurp;

// Each test gets its own temporary folder with one image file, which the manager and mtools open
// in turn. A manager that has written must be closed before mtools runs, because blocks can be
// held back until the image closes, and a new one is opened once mtools has changed the file.
class MtoolsCheck : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        ORBELLE_REQUIRE_MTOOLS();
        // The cancel flag lives outside the fixture, so it is reset for each test.
        nerabell::ClearCancel();
        image_ = Path("card.img");
    }
    std::string Path(const std::string& name) { return (fs::path(dir_.path()) / name).string(); }
    std::string Local(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is handed on.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    void MtoolsFormat(const std::string& image) {
        const Outcome run = doscardtest::MtoolsFormat(image, GetParam());
        // A failed ASSERT leaves only this helper; the calling test goes on, already marked as
        // failed.
        ASSERT_EQ(run.status, 0) << run.out;
    }
    // The boot block is not ours to interpret; mtools needs one to find
    // the layout, so a card we formatted gets mformat's.
    void GiveBootBlock() {
        const std::string other = Path("boot.img");
        MtoolsFormat(other);
        std::string boot = Slurp(other).substr(0, 256);
        // Opening for reading and writing keeps the rest of the card; an output-only stream would
        // cut the file to nothing first.
        std::fstream card(image_, std::ios::binary | std::ios::in | std::ios::out);
        card.write(boot.data(), 256);
    }
    std::unique_ptr<DOSCardManager> Open() {
        auto device = doscard::ImageFile::Open(image_);
        EXPECT_TRUE(device);
        return std::make_unique<DOSCardManager>(std::move(device), nullptr);
    }
    std::vector<std::string> OurNames(DOSCardManager& manager) {
        DeviceFileEntry* list = nullptr;
        EXPECT_TRUE(manager.ListDirectory(&list));
        std::vector<std::string> names;
        // Names are copied out in list order, which the tests compare, and so outlive the list
        // freed below.
        for (auto* e = list; e; e = e->next)
            names.push_back(e->name);
        nerabell::FreeDeviceFileList(list);
        return names;
    }
    // Copies a file of the current directory, as listed, to the PC.
    bool CopyOut(DOSCardManager& manager, const std::string& name, const std::string& to) {
        DeviceFileEntry* list = nullptr;
        EXPECT_TRUE(manager.ListDirectory(&list));
        bool copied = false;
        for (auto* e = list; e; e = e->next)
            if (!copied && name == e->name) {
                // The target path travels inside the entry, so it has to be set before CopyToPC
                // gets it. A name that is not listed leaves the result false.
                nerabell::SetEntryText(e->localPath, to.c_str());
                copied = manager.CopyToPC(e);
                break;
            }
        nerabell::FreeDeviceFileList(list);
        return copied;
    }
    uint32_t OurFree(DOSCardManager& manager) {
        uint32_t bytes = 0;
        EXPECT_TRUE(manager.GetFreeSpace(&bytes));
        return bytes;
    }
    uint64_t MtoolsFree() { return doscardtest::MtoolsFree(image_); }
    bool Upload(DOSCardManager& manager, const std::string& path) { return manager.SendFile(path.c_str()) == 1; }

    testsupport::TempDir dir_;
    std::string image_;
};

TEST_P(MtoolsCheck, ReadsAndChangesWhatWeWrote) {
    const Size s = GetParam();
    // 40 bytes for each K: 320 bytes on the 8K card, two clusters of 256 with the second partly
    // filled, and 81920 bytes or 320 clusters on the 2048K card.
    const std::string big = MtoolsPattern(static_cast<size_t>(s.sizeK) * 40, 1);
    {
        // The manager owns the device and both end with this block, so held-back writes are in the
        // file before the boot block is patched and mtools reads it.
        auto device = doscard::ImageFile::Create(image_, s.sizeK);
        ASSERT_TRUE(device);
        DOSCardManager manager(std::move(device), nullptr);
        ASSERT_TRUE(manager.Format());
        ASSERT_TRUE(Upload(manager, Local("SMALL.CRD", "hello card\r\n")));
        ASSERT_TRUE(Upload(manager, Local("BIG.CRD", big)));
        // An empty file has a directory entry but no cluster chain, a case of its own for both
        // sides.
        ASSERT_TRUE(Upload(manager, Local("EMPTY.CRD", "")));
        ASSERT_TRUE(Upload(manager, Local("NOEXT", "x")));
        // An entry made by hand with only its name filled in is enough for Rename.
        DeviceFileEntry entry;
        nerabell::SetEntryText(entry.name, "NOEXT");
        ASSERT_TRUE(manager.Rename(&entry, "RENAMED.TXT"));
    }
    GiveBootBlock();
    const Outcome info = MtoolsRun("minfo -i '" + image_ + "' ::");
    ASSERT_EQ(info.status, 0) << info.out;
    const Outcome dir = MtoolsRun("mdir -i '" + image_ + "' ::");
    ASSERT_EQ(dir.status, 0) << dir.out;
    // Base names only, because mdir prints name and extension in separate columns, without the
    // dot.
    for (const char* name : {"SMALL", "BIG", "EMPTY", "RENAMED"})
        EXPECT_NE(dir.out.find(name), std::string::npos) << name << "\n" << dir.out;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"SMALL.CRD", "hello card\r\n"}, {"BIG.CRD", big}, {"EMPTY.CRD", ""}, {"RENAMED.TXT", "x"}}) {
        const std::string out = Path("m-" + name);
        const Outcome copy = MtoolsRun("mcopy -n -i '" + image_ + "' ::/" + name + " '" + out + "'");
        ASSERT_EQ(copy.status, 0) << copy.out;
        EXPECT_EQ(Slurp(out), bytes) << name;
    }
    // Free space agrees, before and after mtools deletes and renames.
    auto manager = Open();
    // On a card we formatted the two counts must be equal; the allowance of two clusters in the
    // next test is for mformat's layout.
    EXPECT_EQ(OurFree(*manager), MtoolsFree());
    // Closed before mtools changes the file, so that no manager keeps working from what it read
    // earlier.
    manager.reset();
    ASSERT_EQ(MtoolsRun("mdel -i '" + image_ + "' ::/BIG.CRD").status, 0);
    ASSERT_EQ(MtoolsRun("mren -i '" + image_ + "' ::/SMALL.CRD ::/OTHER.CRD").status, 0);
    manager = Open();
    // Directory order: OTHER.CRD keeps SMALL.CRD's slot, BIG.CRD's deleted slot is passed over,
    // and RENAMED.TXT stands where NOEXT was uploaded.
    EXPECT_EQ((OurNames(*manager)), (std::vector<std::string>{"OTHER.CRD", "EMPTY.CRD", "RENAMED.TXT"}));
    EXPECT_EQ(OurFree(*manager), MtoolsFree());
    // mtools finds nothing wrong with the chains we wrote.
    const Outcome check = MtoolsRun("mdir -i '" + image_ + "' ::");
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(check.out.find("rror"), std::string::npos) << check.out;
}

TEST_P(MtoolsCheck, WeReadAndChangeWhatMtoolsWrote) {
    const Size s = GetParam();
    MtoolsFormat(image_);
    // 240 bytes on the 8K card, which fit in one cluster; 1920 on the 64K card, which need eight.
    const std::string big = MtoolsPattern(static_cast<size_t>(s.sizeK) * 30, 2);
    Local("data.crd", big);
    Local("note.txt", "note\n");
    Local("inner.txt", "inside");
    ASSERT_EQ(MtoolsRun("mcopy -i '" + image_ + "' '" + Path("data.crd") + "' '" + Path("note.txt") + "' ::/").status, 0);
    ASSERT_EQ(MtoolsRun("mmd -i '" + image_ + "' ::/SUB").status, 0);
    ASSERT_EQ(MtoolsRun("mcopy -i '" + image_ + "' '" + Path("inner.txt") + "' ::/SUB/INNER.TXT").status, 0);
    doscardtest::MarkCard(image_, s);
    auto manager = Open();
    ASSERT_EQ(manager->Status(), 0) << manager->ErrorText();
    EXPECT_EQ((OurNames(*manager)), (std::vector<std::string>{"DATA.CRD", "NOTE.TXT", "SUB"}));
    ASSERT_TRUE(CopyOut(*manager, "DATA.CRD", Path("back.crd"))) << manager->ErrorText();
    EXPECT_EQ(Slurp(Path("back.crd")), big);
    DeviceFileEntry sub;
    nerabell::SetEntryText(sub.name, "SUB");
    ASSERT_TRUE(manager->SetCurrentDirectory(&sub));
    // The "." and ".." entries that a FAT subdirectory starts with must not be listed.
    EXPECT_EQ((OurNames(*manager)), (std::vector<std::string>{"INNER.TXT"}));
    ASSERT_TRUE(CopyOut(*manager, "INNER.TXT", Path("back.crd")));
    EXPECT_EQ(Slurp(Path("back.crd")), "inside");
    // A null entry leads back to the root, where the upload below must land and where SUB is
    // looked up.
    ASSERT_TRUE(manager->SetCurrentDirectory(nullptr));
    // Our geometry leaves the last two clusters mformat counts unused.
    EXPECT_EQ(OurFree(*manager) + 2 * 256, MtoolsFree());

    // Our changes, read by mtools: an upload, a tree delete and a rename.
    ASSERT_TRUE(Upload(*manager, Local("NEW.CRD", MtoolsPattern(1000, 3))));
    // Deleting SUB must also free INNER.TXT's cluster. SUB and its file give back two clusters
    // while the 1000 bytes of NEW.CRD take four, and the last free space check covers both.
    ASSERT_TRUE(manager->Delete("SUB"));
    DeviceFileEntry entry;
    nerabell::SetEntryText(entry.name, "NOTE.TXT");
    ASSERT_TRUE(manager->Rename(&entry, "MEMO.TXT"));
    // Read while the manager is still open, then compared after it has closed and mtools can see
    // the finished image.
    const uint32_t ourFree = OurFree(*manager);
    manager.reset();
    const Outcome dir = MtoolsRun("mdir -i '" + image_ + "' ::");
    EXPECT_EQ(dir.out.find("SUB"), std::string::npos) << dir.out;
    EXPECT_NE(dir.out.find("MEMO"), std::string::npos) << dir.out;
    const Outcome copy = MtoolsRun("mcopy -n -i '" + image_ + "' ::/NEW.CRD '" + Path("m-new") + "'");
    ASSERT_EQ(copy.status, 0) << copy.out;
    EXPECT_EQ(Slurp(Path("m-new")), MtoolsPattern(1000, 3));
    EXPECT_EQ(ourFree + 2 * 256, MtoolsFree());
}

// The values are size in K, FAT blocks, root blocks and descriptor. The 8K and 64K cards have few
// enough clusters for 12-bit FAT entries; the 2048K card, with 8192 blocks, needs 16-bit ones.
INSTANTIATE_TEST_SUITE_P(Cards, MtoolsCheck,
                         ::testing::Values(Size{8, 1, 4, 0xC0}, Size{64, 2, 4, 0xC3}, Size{2048, 64, 32, 0xC8}),
                         [](const auto& info) { return std::to_string(info.param.sizeK) + "K"; });

}  // namespace

// Cards that mtools made, in the card's layout, changed by us step after
// step: after every change mtools lists the card and copies every file byte
// for byte, and can delete and overwrite the files we wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/imagefile.h"
#include "nerabell/doscard/testing/mtools.h"
#include "nerabell/objects/cancelflag.h"
#include "testsupport/realdata.h"

namespace {

using doscard::DOSCardManager;
using doscardtest::MtoolsPattern;
using doscardtest::MtoolsRun;
using doscardtest::Outcome;
using doscardtest::Size;
using doscardtest::Slurp;
using nerabell::DeviceFileEntry;

// Names as shown (UTF-8) and how mtools reaches them (a wildcard stands
// for a byte of the card's own code page).
const std::string kCafe = "CAF\xC3\xA9.CRD";  // "CAF\x82" on the card
// Three characters in five bytes; the accented letter also comes first here, so the first byte of
// the directory entry is outside ASCII too.
const std::string kEte = "\xC3\xA9T\xC3\xA9.CRD";

// Each "?" matches one character, so a pattern works only while no other file on the card fits it.
// That is why CAFE.CRD must not exist beside the renamed file.
std::string MtoolsName(const std::string& shown) {
    if (shown == kCafe)
        return "CAF?.CRD";
    if (shown == kEte)
        return "?T?.CRD";
    return shown;
}

// The map files_ is the model of the card: a test changes the card, makes the same change in the
// map, then calls BothRead, which compares the map with what mtools and our manager read. Managers
// are opened for one step and closed again, so each side starts from the finished image file.
class MtoolsCards : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        ORBELLE_REQUIRE_MTOOLS();
        nerabell::ClearCancel();
        image_ = Path("card.img");
    }
    std::string Path(const std::string& name) { return (std::filesystem::path(dir_.path()) / name).string(); }
    std::string Local(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // Options and card paths both go in the second argument, after the image is named.
    Outcome On(const std::string& command, const std::string& rest) {
        return MtoolsRun(command + " -i '" + image_ + "' " + rest);
    }
    void Put(const std::string& cardPath, const std::string& bytes) {
        // The local file is called "put" each time; the name on the card comes from cardPath
        // alone.
        const Outcome run = On("mcopy", "'" + Local("put", bytes) + "' ::/" + cardPath);
        ASSERT_EQ(run.status, 0) << run.out;
    }
    // Renames a root entry on the card itself, to bytes mtools would not write.
    void RenameRaw(const Size& s, const std::string& from11, const std::string& to11) {
        const std::string card = Slurp(image_);
        // The root follows the boot block and a single FAT, so this holds for cards with one copy.
        // On the 8K card it starts at (1 + 1) * 256 = 512 and runs for four blocks, or 32 entries
        // of 32 bytes.
        const size_t root = static_cast<size_t>(1 + s.fatBlocks) * 256;
        // An entry begins with its 11-byte name, padded with spaces and without a dot, which is
        // the form both arguments must have.
        for (size_t at = root; at < root + static_cast<size_t>(s.rootBlocks) * 256; at += 32)
            if (card.compare(at, 11, from11) == 0) {
                doscardtest::Poke(image_, static_cast<uint32_t>(at), to11);
                return;
            }
        FAIL() << from11 << " not in the root";
    }
    // mtools finds the card sound and every file as expected; so do we.
    void BothRead(const std::string& step) {
        SCOPED_TRACE(step);
        const Outcome dir = On("mdir", "-a ::");
        ASSERT_EQ(dir.status, 0) << dir.out;
        EXPECT_EQ(dir.out.find("rror"), std::string::npos) << dir.out;
        const Outcome sub = On("mdir", "-a ::/SUB");
        // Checked both ways: SUB must be there while the map holds its file, and must be gone once
        // that is erased.
        EXPECT_EQ(sub.status == 0, files_.count("SUB/IN.TXT") == 1) << sub.out;
        size_t rootFiles = 0;
        for (const auto& [name, bytes] : files_) {
            SCOPED_TRACE(name);
            // Names with a slash are left out because the manager below lists only the root. With
            // the seven files of the first step this gives six.
            rootFiles += name.find('/') == std::string::npos;
            const std::string out = Path("m-out");
            // Without this, a copy left by the previous file could be taken for the result of this
            // one.
            std::filesystem::remove(out);
            const Outcome copy = On("mcopy", "-n ::/" + MtoolsName(name) + " '" + out + "'");
            ASSERT_EQ(copy.status, 0) << copy.out;
            EXPECT_TRUE(Slurp(out) == bytes) << "mtools copies other bytes";
        }
        auto manager = Open();
        DeviceFileEntry* list = nullptr;
        ASSERT_TRUE(manager->ListDirectory(&list));
        size_t listed = 0;
        for (auto* e = list; e; e = e->next) {
            // 0x10 is the FAT attribute bit for a directory, so SUB is not counted as a file.
            if (e->attributes & 0x10)
                continue;
            ++listed;
            // Looked up with count first, since files_[...] below would quietly add an empty file
            // for an unknown name.
            ASSERT_EQ(files_.count(e->name), 1u) << e->name;
            const std::string out = Path("our-out");
            nerabell::SetEntryText(e->localPath, out.c_str());
            EXPECT_TRUE(manager->CopyToPC(e)) << e->name << ": " << manager->ErrorText();
            EXPECT_TRUE(Slurp(out) == files_[e->name]) << e->name << ": we copy other bytes";
        }
        nerabell::FreeDeviceFileList(list);
        // The loop above catches a file we list but do not expect; the count catches one that is
        // missing.
        EXPECT_EQ(listed, rootFiles);
        uint32_t ourFree = 0;
        ASSERT_TRUE(manager->GetFreeSpace(&ourFree));
        EXPECT_EQ(ourFree + 2 * 256, doscardtest::MtoolsFree(image_));  // mformat counts two clusters more
    }
    std::unique_ptr<DOSCardManager> Open() {
        auto device = doscard::ImageFile::Open(image_);
        EXPECT_TRUE(device);
        auto manager = std::make_unique<DOSCardManager>(std::move(device), nullptr);
        // Checked at each opening, so a card the manager rejects shows up with its error text
        // before any operation is tried.
        EXPECT_EQ(manager->Status(), 0) << manager->ErrorText();
        return manager;
    }
    // One change of ours, on a manager that is closed afterwards.
    void Change(const std::function<bool(DOSCardManager&)>& change) {
        // The manager is destroyed on return, which brings held-back blocks into the file before
        // BothRead starts mtools.
        auto manager = Open();
        EXPECT_TRUE(change(*manager)) << manager->ErrorText();
    }

    testsupport::TempDir dir_;
    std::string image_;
    std::map<std::string, std::string> files_;
};

TEST_P(MtoolsCards, OurChangesLeaveACardEveryFatToolReads) {
    const Size s = GetParam();
    const Outcome format = doscardtest::MtoolsFormat(image_, s);
    ASSERT_EQ(format.status, 0) << format.out;
    // Files of every kind, one of them fragmented (it fills B's hole first).
    const size_t unit = static_cast<size_t>(s.sizeK) * 12;
    // The expected contents are set before the card is filled. The files are not put in map order,
    // because B.CRD has to lie between A.CRD and C.CRD. B.CRD itself is left out, as it is gone
    // before the first check.
    files_ = {{"EMPTY.CRD", ""}, {"NOEXT", "no extension"}, {"A.CRD", MtoolsPattern(unit, 1)},
              {"C.CRD", MtoolsPattern(300, 3)}, {"FRAG.CRD", MtoolsPattern(unit * 2, 4)},
              {kCafe, "a name in the card's code page"}, {"SUB/IN.TXT", "inside"}};
    for (const char* name : {"EMPTY.CRD", "NOEXT", "A.CRD"})
        Put(name, files_[name]);
    Put("B.CRD", MtoolsPattern(unit, 2));
    Put("C.CRD", files_["C.CRD"]);
    // On the 128K card a unit is 1536 bytes, so this frees six clusters. FRAG.CRD needs twelve,
    // and its chain has to jump over C.CRD for the rest.
    ASSERT_EQ(On("mdel", "::/B.CRD").status, 0);
    Put("FRAG.CRD", files_["FRAG.CRD"]);
    Put("CAFE.CRD", files_[kCafe]);
    // Both strings are 11 bytes. The space after \x82 also ends the escape, which would otherwise
    // take in any hex digit that followed.
    RenameRaw(s, "CAFE    CRD", "CAF\x82    CRD");
    ASSERT_EQ(On("mmd", "::/SUB").status, 0);
    Put("SUB/IN.TXT", "inside");
    doscardtest::MarkCard(image_, s);
    // A check before any change of ours, so that a later failure points to the step just made.
    BothRead("as mtools made it");

    // The extra 77 bytes leave the last cluster partly filled: 1613 bytes on the 128K card are six
    // full clusters and 77 bytes in a seventh.
    const std::string fresh = MtoolsPattern(unit + 77, 5);
    Change([&](DOSCardManager& m) {
        // The records are linked through next and live on this stack frame, which lasts until
        // CopyFiles returns. One call uploads a file of several clusters, an empty one and one
        // without an extension.
        nerabell::LocalFileRecord big, empty, plain;
        nerabell::SetEntryText(big.path, Local("NEW.CRD", fresh).c_str());
        nerabell::SetEntryText(empty.path, Local("NOTHING", "").c_str());
        nerabell::SetEntryText(plain.path, Local("PLAIN", "p").c_str());
        big.next = &empty;
        empty.next = &plain;
        return m.CopyFiles(&big);
    });
    files_["NEW.CRD"] = fresh;
    files_["NOTHING"] = "";
    files_["PLAIN"] = "p";
    BothRead("after uploads");

    // The new content fits in one cluster, so on larger cards the rest of the old chain must be
    // freed; the free space check would show clusters left behind.
    Change([&](DOSCardManager& m) { return m.SendFile(Local("A.CRD", "shorter now").c_str()) == 1; });
    files_["A.CRD"] = "shorter now";
    BothRead("after an upload over a file");

    Change([&](DOSCardManager& m) {
        DeviceFileEntry cafe, plain;
        nerabell::SetEntryText(cafe.name, kCafe.c_str());
        nerabell::SetEntryText(plain.name, "PLAIN");
        return m.Rename(&cafe, kEte) && m.Rename(&plain, "PLAIN.TXT");
    });
    // The contents are copied to the new key before the old one is erased.
    files_[kEte] = files_[kCafe];
    files_.erase(kCafe);
    files_["PLAIN.TXT"] = "p";
    files_.erase("PLAIN");
    BothRead("after renames");

    // One delete has to free a chain in separate pieces, the other a directory together with the
    // file in it.
    Change([&](DOSCardManager& m) { return m.Delete("FRAG.CRD") && m.Delete("SUB"); });
    files_.erase("FRAG.CRD");
    files_.erase("SUB/IN.TXT");
    BothRead("after deletes");

    // mtools changes the files we wrote.
    for (const char* name : {"NOTHING", "PLAIN.TXT"}) {
        // One of these files has no clusters and the other holds a single byte and was renamed by
        // us.
        const Outcome del = On("mdel", std::string("::/") + name);
        EXPECT_EQ(del.status, 0) << name << ": " << del.out;
        files_.erase(name);
    }
    const std::string over = MtoolsPattern(500, 6);
    const Outcome copy = On("mcopy", "-o '" + Local("over", over) + "' ::/NEW.CRD");
    EXPECT_EQ(copy.status, 0) << copy.out;
    files_["NEW.CRD"] = over;
    BothRead("after mtools changed our files");
}

// The sizes cover both FAT widths on each side of the limit of 4085 clusters. The 1024K card has
// 4096 - 1 - 24 - 32 = 4039 data blocks and stays at 12 bits; the 2048K card has 8095 and uses 16.
INSTANTIATE_TEST_SUITE_P(Cards, MtoolsCards,
                         ::testing::Values(Size{8, 1, 4, 0xC0}, Size{128, 3, 8, 0xC4}, Size{1024, 24, 32, 0xC7},
                                           Size{2048, 64, 32, 0xC8}, Size{4096, 128, 32, 0xC9}),
                         [](const auto& info) { return std::to_string(info.param.sizeK) + "K"; });

// A card formatted with a second FAT copy: read in that layout, written with
// both copies alike, and refused for writing once the copies disagree.
TEST(MtoolsCardsTwoFats, CopiesThatDisagreeStopWrites) {
    ORBELLE_REQUIRE_MTOOLS();
    testsupport::TempDir dir;
    const std::string image = (dir / "two.img").string(), local = (dir / "local").string();
    // One card with 12-bit entries and one with 16-bit entries, since the damage below depends on
    // the width.
    for (const Size s : {Size{64, 2, 4, 0xC3}, Size{2048, 64, 32, 0xC8}}) {
        SCOPED_TRACE(s.sizeK);
        const Outcome format = doscardtest::MtoolsFormat(image, s, 2);
        ASSERT_EQ(format.status, 0) << format.out;
        const std::string data = MtoolsPattern(3000, 7);
        std::ofstream(local, std::ios::binary) << data;
        // 3000 bytes take twelve clusters, so the chain runs well past cluster 5, whose entry is
        // cleared later.
        ASSERT_EQ(MtoolsRun("mcopy -i '" + image + "' '" + local + "' ::/DATA.CRD").status, 0);
        doscardtest::MarkCard(image, s, 2);
        {
            DOSCardManager manager(doscard::ImageFile::Open(image), nullptr);
            ASSERT_EQ(manager.Status(), 0) << manager.ErrorText();
            DeviceFileEntry* list = nullptr;
            ASSERT_TRUE(manager.ListDirectory(&list));
            ASSERT_TRUE(list && !list->next);
            EXPECT_STREQ(list->name, "DATA.CRD");
            const std::string out = (dir / "out").string();
            nerabell::SetEntryText(list->localPath, out.c_str());
            EXPECT_TRUE(manager.CopyToPC(list));
            nerabell::FreeDeviceFileList(list);
            EXPECT_EQ(Slurp(out), data);
            // The same local path is used again, so the upload arrives as LOCAL beside DATA.CRD.
            std::ofstream(local, std::ios::binary) << "more";
            ASSERT_EQ(manager.SendFile(local.c_str()), 1) << manager.ErrorText();
        }
        const Outcome more = MtoolsRun("mtype -i '" + image + "' ::/LOCAL");
        EXPECT_EQ(more.out, "more");
        // The second copy loses the end of DATA.CRD's chain.
        const std::string card = Slurp(image);
        // Past the boot block and the first copy: (1 + 2) * 256 = 768 on the 64K card.
        const uint32_t second = static_cast<uint32_t>(1 + s.fatBlocks) * 256;
        // Both offsets reach cluster 5's entry. With 16 bits it is bytes 10 and 11. With 12 bits
        // clusters 4 and 5 share bytes 6 to 8, and clearing 7 and 8 removes entry 5 and the top
        // four bits of entry 4, already zero when it points to cluster 5.
        doscardtest::Poke(image, second + (s.descriptor == 0xC8 ? 2 * 5 : 7), std::string(2, '\0'));
        const std::string damaged = Slurp(image);
        // Makes sure the bytes really changed; otherwise the copies would still agree and the
        // refusals below would prove nothing.
        ASSERT_NE(damaged, card);
        DOSCardManager manager(doscard::ImageFile::Open(image), nullptr);
        EXPECT_NE(manager.SendFile(local.c_str()), 1);
        EXPECT_EQ(manager.Status(), doscard::kErrDamaged);
        EXPECT_NE(manager.ErrorText().find("two copies of the allocation table differ"), std::string::npos)
            << manager.ErrorText();
        // Deleting is refused as well as sending, although DATA.CRD's chain is still whole in the
        // first copy.
        EXPECT_FALSE(manager.Delete("DATA.CRD"));
        EXPECT_TRUE(Slurp(image) == damaged);
    }
}

}  // namespace

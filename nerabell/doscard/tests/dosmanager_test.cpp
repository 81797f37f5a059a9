// The DOS card file system on a card in memory: format, copies both ways,
// chains, delete, rename, free space, and damaged cards.

#include "nerabell/doscard/dosmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <strings.h>

#include "nerabell/doscard/testing/memorydevice.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "testsupport/realdata.h"

namespace {

using doscard::DOSCardManager;
using doscardtest::MemoryDevice;
using nerabell::DeviceFileEntry;

// The byte at i is i * 31 + seed, cut to eight bits: seed 1 gives 1, 32, 63. As 31 is odd, 256
// bytes in a row hold each value once, and then the run repeats. Files in one test get different
// seeds, so their bytes differ at every position.
std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
    return s;
}

// Fixture that reaches the card by two ways: through the manager, as a user does, and straight
// into the memory behind device_. The direct way sees only what has been written back, and changes
// made by it need a Reopen before the manager is sure to see them.
class DosCard : public ::testing::Test {
public:
    // A formatted card of `sizeK` K; the manager is made over it.
    void Make(int32_t sizeK, bool format = true) {
        // The manager takes ownership of the device, and device_ stays a plain pointer into it. A
        // second Make in the same test destroys the earlier manager and its card, so pointers got
        // from Block() before it no longer hold.
        device_ = new MemoryDevice(sizeK);
        manager_ = std::make_unique<DOSCardManager>(std::unique_ptr<doscard::BlockDevice>(device_), &prompt_);
        if (format) {
            // A failed ASSERT leaves only Make, not the test that called it; the test goes on with
            // an unformatted card.
            ASSERT_TRUE(manager_->Format());
        }
        // The cancel flag is shared by the whole process. One left set by an earlier test would
        // stop the copies of this one.
        nerabell::ClearCancel();
    }
    void TearDown() override { nerabell::ClearCancel(); }
    std::string Local(const std::string& name, const std::string& bytes) {
        const std::string path = (std::filesystem::path(dir_.path()) / name).string();
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are on disk before the path is handed out. Binary mode keeps line ends in a pattern as
        // they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Upload(const std::string& path) { return manager_->SendFile(path.c_str()) == 1; }
    // Copies card file `name` of the current directory (as listed) to the PC.
    bool Download(const std::string& name, const std::string& to) {
        // The file is looked up in a fresh listing, and the first name that matches wins, so this
        // helper cannot reach the second of two equal names. A name that is not listed gives
        // false, just as a failed copy does.
        DeviceFileEntry* list = nullptr;
        if (!manager_->ListDirectory(&list))
            return false;
        bool copied = false;
        for (auto* e = list; e; e = e->next)
            if (!copied && strcasecmp(e->name, name.c_str()) == 0) {
                // CopyToPC takes its target from the entry's localPath, so that must be set first.
                // The entry belongs to the list, which is why the list is freed only after the
                // copy.
                nerabell::SetEntryText(e->localPath, to.c_str());
                copied = manager_->CopyToPC(e);
                break;
            }
        nerabell::FreeDeviceFileList(list);
        return copied;
    }
    // Keeps the order of the listing, and the tests compare whole vectors, so they also check
    // which directory slot a file took. A failed listing marks the test as failed but still
    // returns.
    std::vector<std::pair<std::string, uint32_t>> List() {
        DeviceFileEntry* list = nullptr;
        EXPECT_TRUE(manager_->ListDirectory(&list));
        std::vector<std::pair<std::string, uint32_t>> out;
        for (auto* e = list; e; e = e->next)
            out.emplace_back(e->name, e->size);
        nerabell::FreeDeviceFileList(list);
        return out;
    }
    uint32_t Free() {
        uint32_t bytes = 0;
        EXPECT_TRUE(manager_->GetFreeSpace(&bytes));
        return bytes;
    }
    // Two 12-bit entries share three bytes, starting at block 1. With cluster 2 pointing to 3 and
    // cluster 3 ending the chain, bytes 3 to 5 are 03 F0 FF: entry 2 is 03 plus the low half of
    // F0, giving 0x003, and entry 3 is the high half of F0 plus FF, giving 0xFFF.
    uint16_t Fat12(uint32_t c) {
        const uint8_t* f = device_->Block(1);
        const uint32_t at = (c / 2) * 3;
        return static_cast<uint16_t>(c % 2 == 0 ? f[at] | ((f[at + 1] & 0x0F) << 8) : (f[at + 1] >> 4) | (f[at + 2] << 4));
    }
    // Sets a 12-bit FAT entry on the card itself (a damaged card).
    void PokeFat12(uint32_t c, uint16_t v) {
        // The middle byte belongs to both entries of a pair, so only one half of it is replaced;
        // writing it whole would damage the neighbour as well. The manager may hold an older copy
        // of the FAT, so callers follow this with Reopen.
        uint8_t* f = device_->Block(1);
        const uint32_t at = (c / 2) * 3;
        if (c % 2 == 0) {
            f[at] = static_cast<uint8_t>(v);
            f[at + 1] = static_cast<uint8_t>((f[at + 1] & 0xF0) | ((v >> 8) & 0x0F));
        } else {
            f[at + 1] = static_cast<uint8_t>((f[at + 1] & 0x0F) | ((v & 0x0F) << 4));
            f[at + 2] = static_cast<uint8_t>(v >> 4);
        }
    }
    // A fresh manager over the same card, as after reconnecting.
    void Reopen() {
        // The copy comes before the reset, because the reset destroys the device being copied. The
        // new manager starts with an empty cache, so what it reads afterwards comes from the
        // card's bytes.
        auto* device = new MemoryDevice(*device_);
        manager_.reset();
        device_ = device;
        manager_ = std::make_unique<DOSCardManager>(std::unique_ptr<doscard::BlockDevice>(device_), &prompt_);
    }

    // Members are destroyed from the last to the first, so the manager goes before the prompt it
    // holds a pointer to. device_ is not deleted here, as the manager owns the card.
    testsupport::TempDir dir_;
    simdev::FakePrompt prompt_;
    MemoryDevice* device_ = nullptr;
    std::unique_ptr<DOSCardManager> manager_;
};

TEST_F(DosCard, FormatLaysOutAnEmptyFileSystem) {
    Make(8);
    const uint8_t* card = device_->bytes.data();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(card[i], 0) << i;
    // The first FAT byte is the descriptor for the card's size, 0xC0 for 8 K. Together the three
    // bytes fill entries 0 and 1, which is why data clusters count from 2.
    EXPECT_EQ(card[256], 0xC0);
    EXPECT_EQ(card[257], 0xFF);
    EXPECT_EQ(card[258], 0xFF);
    for (uint32_t c = 2; c < 26; ++c)
        EXPECT_EQ(Fat12(c), 0) << c;
    // The 256-byte FAT block has room for 170 whole entries, but the card has only 24 data
    // clusters, numbers 2 to 25. The rest are marked as taken so that they are never handed out.
    for (uint32_t c = 26; c < 170; ++c)
        EXPECT_EQ(Fat12(c), 0xFFF) << c;
    // The root directory follows the boot block and one FAT block, so it starts at block 2. Its
    // four blocks hold 4 * 256 / 32 = 32 entries.
    for (int e = 0; e < 32; ++e) {
        const uint8_t* entry = card + 2 * 256 + e * 32;
        EXPECT_EQ(entry[0], 0);
        EXPECT_EQ(entry[31], 0xE5);
    }
    EXPECT_EQ(manager_->Status(), 0);
    EXPECT_EQ(Free(), 24u * 256);
    EXPECT_TRUE(List().empty());
}

TEST_F(DosCard, FilesGoThroughClusterChains) {
    Make(64);
    const std::string data = Pattern(300, 1);
    ASSERT_TRUE(Upload(Local("a.crd", data)));
    // Clusters 2 and 3 (blocks 7 and 8), chained; the entry names cluster 2.
    EXPECT_EQ(Fat12(2), 3);
    EXPECT_EQ(Fat12(3), 0xFFF);
    // A 64 K card has two FAT blocks, so its root starts at block 3 instead of 2, and cluster 2
    // lies at block 1 + 2 + 4 = 7.
    const uint8_t* entry = device_->Block(3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), 11), std::string("A       CRD", 11));
    EXPECT_EQ(entry[26] | (entry[27] << 8), 2);
    EXPECT_EQ(entry[28] | (entry[29] << 8), 300);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(device_->Block(7)), 256), data.substr(0, 256));
    EXPECT_EQ(Free(), (247u - 2) * 256);

    // Larger files both ways, with whole blocks never read before written.
    const std::string big = Pattern(10000, 2);
    // The first upload has already brought in the FAT and root blocks, so any further read would
    // be of a data block. 10000 bytes are 39 whole blocks and 16 bytes more, so the partly filled
    // last block must not be read either.
    const int reads = device_->reads;
    ASSERT_TRUE(Upload(Local("big.crd", big)));
    EXPECT_EQ(device_->reads, reads);
    Reopen();
    const std::string out = (std::filesystem::path(dir_.path()) / "out.bin").string();
    ASSERT_TRUE(Download("BIG.CRD", out));
    EXPECT_EQ(Slurp(out), big);
    ASSERT_TRUE(Download("a.crd", out));
    EXPECT_EQ(Slurp(out), data);

    // Writing a name that exists frees its chain and reuses its entry.
    ASSERT_TRUE(Upload(Local("A.CRD", "short")));
    // A.CRD still comes first because it took over the slot of a.crd. Its five bytes need one
    // cluster, so cluster 3 of the old two-cluster chain is free again.
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"A.CRD", 5}, {"BIG.CRD", 10000}}));
    EXPECT_EQ(Fat12(3), 0);

    // An empty file: no cluster, size 0; deleting it frees nothing.
    const uint32_t before = Free();
    ASSERT_TRUE(Upload(Local("EMPTY", "")));
    // Entries are 32 bytes long and the first two are in use, so the new file lands at byte 64.
    const uint8_t* third = device_->Block(3) + 64;
    EXPECT_EQ(third[26] | (third[27] << 8), 0);
    EXPECT_EQ(Free(), before);
    ASSERT_TRUE(manager_->Delete("EMPTY"));
    EXPECT_EQ(Free(), before);
    ASSERT_TRUE(manager_->Delete("big.crd"));
    // The 10000 bytes took 40 clusters, the last one only partly filled, and all of them come
    // back.
    EXPECT_EQ(Free(), before + 40 * 256);
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(DosCard, UploadQuestionsAndFailures) {
    Make(8);
    // Another extension than .crd asks first; Cancel skips the file. A file
    // without extension is written without a question.
    prompt_.AnswerRuns({1});
    // The records live on the stack and are linked by hand: notes.txt first, then PLAIN. That
    // PLAIN arrives shows that a skipped file does not end the run.
    nerabell::LocalFileRecord noExt, txt;
    nerabell::SetEntryText(noExt.path, Local("PLAIN", "x").c_str());
    nerabell::SetEntryText(txt.path, Local("notes.txt", "y").c_str());
    txt.next = &noExt;
    // A file the user chose to skip does not count as a failure, so the result is still true.
    EXPECT_TRUE(manager_->CopyFiles(&txt));
    EXPECT_EQ(prompt_.Lines("Run").size(), 1u);
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"PLAIN", 1}}));

    // A full root directory: error 90, no entry, and the copy reports failure.
    for (int i = 1; i < 32; ++i)
        ASSERT_TRUE(Upload(Local("F" + std::to_string(i) + ".crd", "")));
    // PLAIN and the 31 empty files fill all 32 root entries but use just one cluster. So it is the
    // directory that runs out here, not the data area.
    EXPECT_FALSE(Upload(Local("LAST.crd", "z")));
    EXPECT_EQ(manager_->Status(), doscard::kErrNoDirectoryEntry);
    EXPECT_EQ(List().size(), 32u);

    // A card that runs full: the cut file is not left under its name.
    Make(8);
    // 30 clusters are asked of a card that has 24, so the copy fails part of the way through. The
    // free space checked below shows that the clusters it had taken are given back.
    EXPECT_FALSE(Upload(Local("HUGE.crd", Pattern(30 * 256, 3))));
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(Free(), 24u * 256);
}

TEST_F(DosCard, RenameKeepsNamesUniqueAndValid) {
    Make(8);
    ASSERT_TRUE(Upload(Local("ONE.CRD", "1")));
    ASSERT_TRUE(Upload(Local("TWO.CRD", "2")));
    DeviceFileEntry one;
    nerabell::SetEntryText(one.name, "ONE.CRD");
    struct Case {
        const char* name;
        bool ok;
    };
    // The cases build on each other. A refused name must leave the file as it was, and an accepted
    // one becomes the name that the next case starts from. LONGNAME1 has nine letters where the
    // field holds eight, and is still accepted.
    const Case cases[] = {{"TWO.CRD", false}, {"..", false}, {".", false}, {"", false},     {"A*B.CRD", false},
                          {"LONGNAME1.CRD", true},           {"x.c", true}, {"one.crd", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager_->Rename(&one, c.name), c.ok);
    }
    // A lower-case new name is stored as given.
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"one.crd", 1}, {"TWO.CRD", 1}}));
}

// A directory made by hand: an entry with the directory bit whose cluster
// holds ".", ".." and the children.
void MakeEntry(uint8_t* at, const char* name11, uint8_t attributes, uint16_t cluster, uint32_t size) {
    // The name must be exactly 11 bytes, eight for the name and three for the extension, padded
    // with spaces and without a dot. Bytes of the entry that are not set here keep their old
    // content.
    std::memcpy(at, name11, 11);
    at[11] = attributes;
    // Numbers are stored low byte first, so cluster 10 becomes 0A 00.
    at[26] = static_cast<uint8_t>(cluster);
    at[27] = static_cast<uint8_t>(cluster >> 8);
    for (int i = 0; i < 4; ++i)
        at[28 + i] = static_cast<uint8_t>(size >> (8 * i));
}

TEST_F(DosCard, DirectoriesListAndDeleteAsTrees) {
    Make(64);
    ASSERT_TRUE(Upload(Local("TOP.CRD", "t")));
    // SUB (cluster 10, size 0 as FAT tools write it) holds ".", "..", a file
    // and DEEP (cluster 11), which holds a file.
    const uint32_t block10 = 2 + 4 + 10 - 1, block11 = block10 + 1;
    // On a 64 K card cluster c lies at block c + 5, so clusters 10 and 11 are blocks 15 and 16.
    // SUB goes into the second root entry, behind TOP.CRD.
    MakeEntry(device_->Block(3) + 32, "SUB        ", 0x10, 10, 0);
    device_->Block(3)[64] = 0;
    MakeEntry(device_->Block(block10), ".          ", 0x10, 10, 0);
    // Cluster 0 in ".." stands for the root directory, which has no cluster number of its own.
    MakeEntry(device_->Block(block10) + 32, "..         ", 0x10, 0, 0);
    MakeEntry(device_->Block(block10) + 64, "IN      TXT", 0x20, 12, 3);
    MakeEntry(device_->Block(block10) + 96, "DEEP       ", 0x10, 11, 0);
    MakeEntry(device_->Block(block11), ".          ", 0x10, 11, 0);
    MakeEntry(device_->Block(block11) + 32, "..         ", 0x10, 10, 0);
    MakeEntry(device_->Block(block11) + 64, "LEAF    TXT", 0x20, 13, 4);
    std::memcpy(device_->Block(block10 + 2), "abc", 3);
    // Each of the four is a chain of one cluster. Left at 0 they would count as free, and the free
    // space compared below would not change by four clusters.
    for (uint32_t c : {10u, 11u, 12u, 13u})
        PokeFat12(c, 0xFFF);
    Reopen();
    // TOP.CRD and the four clusters made by hand are in use, so 242 of the 247 clusters are free
    // here and 246 after the delete.
    const uint32_t before = Free();

    DeviceFileEntry sub, deep;
    nerabell::SetEntryText(sub.name, "SUB");
    nerabell::SetEntryText(deep.name, "DEEP");
    ASSERT_TRUE(manager_->SetCurrentDirectory(&sub));
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"IN.TXT", 3}, {"DEEP", 0}}));
    const std::string out = (std::filesystem::path(dir_.path()) / "in.txt").string();
    ASSERT_TRUE(Download("IN.TXT", out));
    EXPECT_EQ(Slurp(out), "abc");
    // DEEP is looked up in the current directory, so this works only after the step into SUB.
    ASSERT_TRUE(manager_->SetCurrentDirectory(&deep));
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"LEAF.TXT", 4}}));

    // Deleting SUB from the root removes the tree, skipping "." and "..".
    ASSERT_TRUE(manager_->SetCurrentDirectory(nullptr));
    ASSERT_TRUE(manager_->Delete("SUB"));
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"TOP.CRD", 1}}));
    EXPECT_EQ(Free(), before + 4 * 256);
}

TEST_F(DosCard, DamagedCardsFailInBoundedTime) {
    struct Case {
        const char* what;
        // The damage gets the fixture as an argument, so device_ is read when it runs, after Make
        // has put in a new card for the case.
        std::function<void(DosCard&)> damage;
    };
    // The file's chain is 2, 3, 4, and the last valid cluster is 248, so 4000 is outside. In the
    // last case the high byte of the first cluster turns 2 into 0x0F02, which is 3842. In the
    // fourth the chain ends after one cluster, though 700 bytes need three.
    const Case cases[] = {
        {"chain loops", [](DosCard& t) { t.PokeFat12(3, 2); }},
        {"chain leaves the data area", [](DosCard& t) { t.PokeFat12(3, 4000); }},
        {"chain points to cluster 1", [](DosCard& t) { t.PokeFat12(2, 1); }},
        {"chain shorter than the size", [](DosCard& t) { t.PokeFat12(2, 0xFFF); }},
        {"chain runs into a free cluster", [](DosCard& t) { t.PokeFat12(3, 0); }},
        {"first cluster out of range", [](DosCard& t) { t.device_->Block(3)[27] = 0x0F; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(64);
        ASSERT_TRUE(Upload(Local("A.CRD", Pattern(700, 4))));  // clusters 2, 3, 4
        c.damage(*this);
        Reopen();
        const std::string out = (std::filesystem::path(dir_.path()) / "a.out").string();
        std::filesystem::remove(out);
        EXPECT_FALSE(Download("A.CRD", out));
        EXPECT_EQ(manager_->Status(), doscard::kErrDamaged);
        EXPECT_FALSE(std::filesystem::exists(out));  // nothing under the final name
        EXPECT_FALSE(manager_->ErrorText().empty());
        manager_->Delete("A.CRD");  // ends, whatever it answers
    }
}

TEST_F(DosCard, DirectoriesThatNestWithoutEndAreRefused) {
    Make(64);
    // LOOP's cluster 10 holds an entry LOOP that names cluster 10 again.
    const uint32_t block10 = 2 + 4 + 10 - 1;
    MakeEntry(device_->Block(3), "LOOP       ", 0x10, 10, 0);
    MakeEntry(device_->Block(block10), "LOOP       ", 0x10, 10, 0);
    // The cluster chain itself is sound and ends at once. Only following the folders shows the
    // damage, as each LOOP leads into the same cluster again.
    PokeFat12(10, 0xFFF);
    Reopen();
    EXPECT_FALSE(manager_->Delete("LOOP"));
    EXPECT_EQ(manager_->Status(), doscard::kErrDamaged);
    EXPECT_EQ(List().size(), 1u);  // nothing was half deleted
}

TEST_F(DosCard, CardErrorsAreReportedNotHidden) {
    Make(8);
    device_->failWrites = true;
    EXPECT_FALSE(Upload(Local("A.CRD", "data")));
    EXPECT_NE(manager_->Status(), 0);
    EXPECT_FALSE(manager_->Format());

    // A sequential card, and a card without the file system.
    device_ = new MemoryDevice(64, false);
    manager_ = std::make_unique<DOSCardManager>(std::unique_ptr<doscard::BlockDevice>(device_), &prompt_);
    EXPECT_EQ(manager_->Status(), doscard::kNotFormatted);
    device_ = new MemoryDevice(64);
    manager_ = std::make_unique<DOSCardManager>(std::unique_ptr<doscard::BlockDevice>(device_), &prompt_);
    EXPECT_EQ(manager_->Status(), doscard::kNotFormatted);
    DeviceFileEntry* list = nullptr;
    EXPECT_FALSE(manager_->ListDirectory(&list));
    // Formatting clears the state in the same manager, with no need to reopen the card.
    ASSERT_TRUE(manager_->Format());
    EXPECT_EQ(manager_->Status(), 0);
}

TEST_F(DosCard, CancelStopsACopy) {
    Make(64);
    ASSERT_TRUE(Upload(Local("A.CRD", Pattern(5000, 5))));
    const std::string out = (std::filesystem::path(dir_.path()) / "a.out").string();
    // The flag is set from the progress callback, so the cancel arrives while the copy is running
    // and not before it. TearDown clears it again.
    manager_->SetProgressCallback([](int32_t) { nerabell::SetCancel(); });
    EXPECT_FALSE(Download("A.CRD", out));
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace

namespace {

TEST_F(DosCard, ANameHeldTwiceCopiesTheListedEntry) {
    Make(8);
    ASSERT_TRUE(Upload(Local("A.CRD", "first")));
    ASSERT_TRUE(Upload(Local("B.CRD", "second one")));
    // A damaged card: the second entry renamed on the card to the first's name.
    std::memcpy(device_->Block(2) + 32, "A       CRD", 11);
    Reopen();
    DeviceFileEntry* list = nullptr;
    ASSERT_TRUE(manager_->ListDirectory(&list));
    ASSERT_TRUE(list && list->next);
    const std::string out = (std::filesystem::path(dir_.path()) / "second").string();
    // Works on the listed entry itself, since Download would stop at the first A.CRD.
    nerabell::SetEntryText(list->next->localPath, out.c_str());
    EXPECT_TRUE(manager_->CopyToPC(list->next));
    EXPECT_EQ(Slurp(out), "second one");
    nerabell::FreeDeviceFileList(list);
}

}  // namespace

namespace {

TEST_F(DosCard, ANameMadeSafeIsNotTakenForAnotherFile) {
    Make(8);
    ASSERT_TRUE(Upload(Local("A_B.CRD", "the real A_B")));
    ASSERT_TRUE(Upload(Local("C.CRD", "x")));
    // The second entry's name holds a slash on the card: listed as A_B.CRD too.
    std::memcpy(device_->Block(2) + 32, "A/B     CRD", 11);
    Reopen();
    DeviceFileEntry* list = nullptr;
    ASSERT_TRUE(manager_->ListDirectory(&list));
    ASSERT_TRUE(list && list->next);
    EXPECT_STREQ(list->next->name, "A_B.CRD");
    const std::string out = (std::filesystem::path(dir_.path()) / "ab").string();
    nerabell::SetEntryText(list->next->localPath, out.c_str());
    // The two entries look alike in the listing but differ on the card. The copy is refused, so
    // the bytes of the real A_B.CRD cannot end up under the name of the other file.
    EXPECT_FALSE(manager_->CopyToPC(list->next));
    EXPECT_FALSE(std::filesystem::exists(out));
    nerabell::FreeDeviceFileList(list);
}

}  // namespace

namespace {

// A name field of 11 bytes as it stands on the card.
std::string Field(const uint8_t* entry) { return std::string(reinterpret_cast<const char*>(entry), 11); }

TEST_F(DosCard, NamesAndEmptyFilesAreWrittenAsFatWritesThem) {
    Make(8);
    ASSERT_TRUE(Upload(Local("NOEXT", "")));
    ASSERT_TRUE(Upload(Local("ab.c", "x")));
    // Points into the card's own memory, so the checks below see a change only once the operation
    // has written it back.
    const uint8_t* root = device_->Block(2);
    EXPECT_EQ(Field(root), "NOEXT      ");
    EXPECT_EQ(root[26] | root[27] << 8, 0);  // an empty file has no cluster
    EXPECT_EQ(Field(root + 32), "AB      C  ");
    DeviceFileEntry entry;
    nerabell::SetEntryText(entry.name, "AB.C");
    ASSERT_TRUE(manager_->Rename(&entry, "XY"));
    // The new name has no extension, so the old C must be overwritten with a space; otherwise the
    // file would read as XY.C.
    EXPECT_EQ(Field(root + 32), "XY         ");
}

TEST_F(DosCard, EmptyFilesOfOlderVersionsStillRead) {
    Make(8);
    ASSERT_TRUE(Upload(Local("OLD.CRD", "")));
    ASSERT_TRUE(Upload(Local("KEEP.CRD", "kept")));
    // A first cluster this far out of range is damage for a file with content, but a file of size
    // 0 has no chain to follow, so it is accepted here.
    device_->Block(2)[26] = 0xFF;  // first cluster 0xFFFF, as once written
    device_->Block(2)[27] = 0xFF;
    Reopen();
    const uint32_t before = Free();
    const std::string out = (std::filesystem::path(dir_.path()) / "old").string();
    ASSERT_TRUE(Download("OLD.CRD", out));
    EXPECT_EQ(Slurp(out), "");
    ASSERT_TRUE(Upload(Local("NEW.CRD", "n")));  // the card counts as sound
    ASSERT_TRUE(manager_->Delete("OLD.CRD"));
    // NEW.CRD takes one cluster and deleting OLD.CRD gives none back, so exactly 256 bytes are
    // missing.
    EXPECT_EQ(Free(), before - 256);
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"KEEP.CRD", 4}, {"NEW.CRD", 1}}));
}

TEST_F(DosCard, NamesWithTheCardsOwnBytesAreFoundByThem) {
    Make(8);
    ASSERT_TRUE(Upload(Local("CAFE.CRD", "cafe")));
    ASSERT_TRUE(Upload(Local("OTHER.CRD", "other")));
    std::memcpy(device_->Block(2), "CAF\x82    CRD", 11);  // 0x82: e acute on the card
    Reopen();
    // The listing turns the card's byte 0x82 into the two UTF-8 bytes C3 A9. Names passed back in
    // go the other way, which is how the calls below find the entry.
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"CAF\xC3\xA9.CRD", 4}, {"OTHER.CRD", 5}}));
    const std::string out = (std::filesystem::path(dir_.path()) / "cafe").string();
    ASSERT_TRUE(Download("CAF\xC3\xA9.CRD", out)) << manager_->ErrorText();
    EXPECT_EQ(Slurp(out), "cafe");
    DeviceFileEntry entry;
    nerabell::SetEntryText(entry.name, "CAF\xC3\xA9.CRD");
    ASSERT_TRUE(manager_->Rename(&entry, "\xC3\xA9T\xC3\xA9.CRD")) << manager_->ErrorText();
    // Rename keeps the small letter as 0x82, whereas an upload writes the capital, 0x90. The entry
    // passed in gets the new name too, so it can be used for the next call.
    EXPECT_EQ(Field(device_->Block(2)), "\x82T\x82     CRD");
    EXPECT_STREQ(entry.name, "\xC3\xA9T\xC3\xA9.CRD");
    ASSERT_TRUE(manager_->Delete("\xC3\xA9T\xC3\xA9.CRD")) << manager_->ErrorText();
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"OTHER.CRD", 5}}));
}

TEST_F(DosCard, ANameStandsOnceWhateverItsCase) {
    // Small letters beyond ASCII are written as the code page's capitals, so
    // the second copy replaces the first instead of standing beside it.
    struct Case {
        const char* small;
        const char* capital;
        const char* field;  // the entry's name bytes
    };
    // The sigma stands at the front on purpose: in a FAT directory a first name byte of 0xE5 means
    // a deleted entry, so the small letter stored as it is would make the file vanish.
    const Case cases[] = {
        {"caf\xC3\xA9.crd", "CAF\xC3\x89.CRD", "CAF\x90    CRD"},  // e acute: 0x82 -> 0x90
        {"\xCF\x83x.crd", "\xCE\xA3X.CRD", "\xE4X      CRD"},      // sigma: 0xE5 -> 0xE4, never a deleted mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capital);
        Make(8);
        ASSERT_TRUE(Upload(Local(c.small, "first"))) << manager_->ErrorText();
        ASSERT_TRUE(Upload(Local(c.capital, "second!"))) << manager_->ErrorText();
        EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{c.capital, 7}}));
        EXPECT_EQ(Field(device_->Block(2)), c.field);
        const std::string out = (std::filesystem::path(dir_.path()) / "out").string();
        // The helper's strcasecmp folds only ASCII letters, so it needs the capital form as
        // listed. Delete, below, is given the small form and has to fold it by itself.
        ASSERT_TRUE(Download(c.capital, out));
        EXPECT_EQ(Slurp(out), "second!");
        ASSERT_TRUE(manager_->Delete(c.small)) << manager_->ErrorText();
        EXPECT_TRUE(List().empty());
    }
}

TEST_F(DosCard, ADamagedCardIsNotWrittenToAndStillReads) {
    // A.CRD holds clusters 2-4, B.CRD 5-6, the folder DIR cluster 7.
    struct Case {
        const char* what;
        const char* said;
        std::function<void(DosCard&)> damage;
    };
    // B's chain is 5, 6, so four cases change the entry of cluster 6 and the last one puts DIR
    // into its own folder. The chain of A stays whole in all of them, which is why A can still be
    // read at the end.
    const Case cases[] = {
        {"B runs into A's tail", "B.CRD shares clusters with A.CRD", [](DosCard& t) { t.PokeFat12(6, 3); }},
        {"B loops", "chain of B.CRD runs in a loop", [](DosCard& t) { t.PokeFat12(6, 5); }},
        {"B runs into a free cluster", "chain of B.CRD runs into free space", [](DosCard& t) { t.PokeFat12(6, 20); }},
        {"B leaves the card", "chain of B.CRD leaves the card", [](DosCard& t) { t.PokeFat12(6, 0xF00); }},
        {"a folder holds itself", "folder DIR contains itself",
         [](DosCard& t) { MakeEntry(t.device_->Block(2 + 4 + 7 - 1) + 64, "DIR        ", 0x10, 7, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(64);
        ASSERT_TRUE(Upload(Local("A.CRD", Pattern(700, 6))));
        ASSERT_TRUE(Upload(Local("B.CRD", Pattern(400, 7))));
        // Cluster 7 is block 12 on a 64 K card. DIR takes the third root entry, after A.CRD and
        // B.CRD.
        const uint32_t folderBlock = 2 + 4 + 7 - 1;
        MakeEntry(device_->Block(3) + 64, "DIR        ", 0x10, 7, 0);
        MakeEntry(device_->Block(folderBlock), ".          ", 0x10, 7, 0);
        MakeEntry(device_->Block(folderBlock) + 32, "..         ", 0x10, 0, 0);
        PokeFat12(7, 0xFFF);
        Reopen();
        // Shows that the folder made by hand is accepted, so the refusals further down come from
        // the damage alone.
        ASSERT_TRUE(Upload(Local("C.CRD", "c")));  // sound so far
        ASSERT_TRUE(manager_->Delete("C.CRD"));
        c.damage(*this);
        Reopen();
        const std::vector<uint8_t> card = device_->bytes;
        DeviceFileEntry a;
        nerabell::SetEntryText(a.name, "A.CRD");
        // All three changes are tried before anything is checked. The status and text below are
        // therefore those left after the rename, the last of them.
        const bool changed[] = {Upload(Local("C.CRD", "c")), manager_->Delete("A.CRD"), manager_->Rename(&a, "Z.CRD")};
        for (bool ok : changed) {
            EXPECT_FALSE(ok);
        }
        EXPECT_EQ(manager_->Status(), doscard::kErrDamaged);
        EXPECT_NE(manager_->ErrorText().find(c.said), std::string::npos) << manager_->ErrorText();
        EXPECT_NE(manager_->ErrorText().find("FAT tool"), std::string::npos) << manager_->ErrorText();
        Reopen();
        EXPECT_TRUE(device_->bytes == card);  // nothing written
        const std::string out = (std::filesystem::path(dir_.path()) / "a.out").string();
        ASSERT_TRUE(Download("A.CRD", out));
        EXPECT_EQ(Slurp(out), Pattern(700, 6));
    }
}

TEST_F(DosCard, AFullCardIsSaidToBeFull) {
    Make(8);
    ASSERT_TRUE(Upload(Local("A.CRD", Pattern(20 * 256, 8))));
    // A.CRD leaves 4 of the 24 clusters, one fewer than B.CRD needs. The clusters B.CRD had taken
    // must be free again afterwards.
    EXPECT_FALSE(Upload(Local("B.CRD", Pattern(5 * 256, 9))));
    EXPECT_EQ(manager_->Status(), doscard::kErrCardFull);
    EXPECT_NE(manager_->ErrorText().find("The card is full"), std::string::npos) << manager_->ErrorText();
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"A.CRD", 20 * 256}}));
    EXPECT_EQ(Free(), 4u * 256);
}

TEST_F(DosCard, AFileNobodyAllowedIsNotReportedCopied) {
    device_ = new MemoryDevice(8);
    // Without a prompt nobody can answer the question about notes.txt. It is left out, and unlike
    // a skip chosen by the user this makes CopyFiles return false, although A.CRD has been copied
    // and stays.
    manager_ = std::make_unique<DOSCardManager>(std::unique_ptr<doscard::BlockDevice>(device_), nullptr);
    ASSERT_TRUE(manager_->Format());
    nerabell::LocalFileRecord crd, txt;
    nerabell::SetEntryText(crd.path, Local("A.CRD", "a").c_str());
    nerabell::SetEntryText(txt.path, Local("notes.txt", "t").c_str());
    crd.next = &txt;
    EXPECT_FALSE(manager_->CopyFiles(&crd));
    EXPECT_EQ(manager_->Status(), doscard::kErrNotCopied);
    EXPECT_NE(manager_->ErrorText().find("notes.txt"), std::string::npos);
    EXPECT_EQ((List()), (std::vector<std::pair<std::string, uint32_t>>{{"A.CRD", 1}}));
}

TEST_F(DosCard, AnOperationWritesTheCardBackOnce) {
    Make(64);
    nerabell::LocalFileRecord files[3];
    for (int i = 0; i < 3; ++i) {
        nerabell::SetEntryText(files[i].path, Local("F" + std::to_string(i) + ".CRD", Pattern(600, i)).c_str());
        files[i].next = i < 2 ? &files[i + 1] : nullptr;
    }
    // Counted from here, so that commits made while the card was set up are left out.
    const int commits = device_->commits;
    ASSERT_TRUE(manager_->CopyFiles(files));
    // One commit covers the whole list of three files, not one for each file.
    EXPECT_EQ(device_->commits, commits + 1);
    ASSERT_TRUE(manager_->Delete("F1.CRD"));
    EXPECT_EQ(device_->commits, commits + 2);
}

}  // namespace

// A card image file is written in place, in the order that keeps every
// file whole: an operation that stops at any block write (a pulled cable)
// or a program that dies there leaves each file that was on the card as it
// was, the one being replaced old or new, by mtools' reading and by
// fsck.fat's (lost clusters of the file being written aside).

#include "nerabell/doscard/imagefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "nerabell/doscard/dosmanager.h"
#include "nerabell/doscard/testing/fsckfat.h"
#include "nerabell/doscard/testing/memorydevice.h"
#include "nerabell/doscard/testing/mtools.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;
using doscardtest::MtoolsPattern;
using doscardtest::Slurp;

constexpr int32_t kCardK = 512;
const doscard::CardGeometry kGeometry = *doscard::GeometryForSize(kCardK);
// Larger than the cache: its blocks leave it before the operation ends.
constexpr size_t kBig = 130000;

// An image file whose writes stop at the `stopAt`-th (counted from 0):
// refused, or the program ends there.
class StoppingDevice final : public doscard::BlockDevice {
public:
    StoppingDevice(std::unique_ptr<doscard::BlockDevice> image, int stopAt, bool die)
        : owned_(std::move(image)), image_(owned_.get()), stopAt_(stopAt), die_(die) {}
    StoppingDevice(doscard::BlockDevice& image, int stopAt) : image_(&image), stopAt_(stopAt), die_(false) {}
    int32_t Status(doscard::CardStatus* status) override { return image_->Status(status); }
    int32_t ReadBlock(uint32_t block, uint8_t* data) override { return image_->ReadBlock(block, data); }
    int32_t WriteBlock(uint32_t block, const uint8_t* data) override {
        if (writes_++ >= stopAt_) {
            if (die_)
                ::_exit(3);
            return 2005;
        }
        return image_->WriteBlock(block, data);
    }
    int32_t Clear() override { return image_->Clear(); }
    int32_t SetWriteProtect(bool on) override { return image_->SetWriteProtect(on); }
    int32_t Commit() override { return image_->Commit(); }
    int Writes() const { return writes_; }

private:
    std::unique_ptr<doscard::BlockDevice> owned_;
    doscard::BlockDevice* image_;
    int stopAt_;
    bool die_;
    int writes_ = 0;
};

// What a file may be after a stopped operation: one of these contents, or
// absent (nullopt).
using Allowed = std::map<std::string, std::vector<std::optional<std::string>>>;

class CardImageFile : public ::testing::Test {
protected:
    void SetUp() override {
        ORBELLE_REQUIRE_MTOOLS();
        if (doscardtest::MtoolsRun("fsck.fat --help").out.find("fsck") == std::string::npos) {
            if (std::getenv("CI"))
                FAIL() << "fsck.fat is missing (scripts/deps/cards.txt)";
            GTEST_SKIP() << "fsck.fat is not installed";
        }
        image_ = (dir_ / "card.img").string();
        const doscardtest::Size size{kCardK, kGeometry.fatBlocks, kGeometry.rootBlocks, kGeometry.descriptor};
        ASSERT_EQ(doscardtest::MtoolsFormat(image_, size).status, 0);
        doscardtest::MarkCard(image_, size);
        for (const auto& [name, bytes] : files_)
            ASSERT_TRUE(Put(image_, Local(name, bytes)));
        base_ = Slurp(image_);
        ASSERT_EQ(Check(image_, Whole()), "");
    }

    std::string Local(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir_ / "pc");
        const std::string path = (dir_ / "pc" / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static bool Put(const std::string& image, const std::string& local) {
        doscard::DOSCardManager manager(doscard::ImageFile::Open(image), nullptr);
        return manager.SendFile(local.c_str()) == 1;
    }
    void Restore() const {
        std::ofstream(image_, std::ios::binary | std::ios::trunc)
            .write(base_.data(), static_cast<std::streamsize>(base_.size()));
    }
    Allowed Whole() const {
        Allowed allowed;
        for (const auto& [name, bytes] : files_)
            allowed[name] = {bytes};
        return allowed;
    }

    // "" when fsck.fat finds nothing but lost clusters and mtools lists and
    // reads exactly what `allowed` allows; else what differs.
    std::string Check(const std::string& image, const Allowed& allowed) {
        return Check(image, Slurp(image), allowed);
    }
    // The same for a card held in memory (`bytes`), written to `image` when
    // it has to be read.
    std::string Check(const std::string& image, std::string_view bytes, const Allowed& allowed) {
        // Images alike but for free clusters read alike to both tools: most
        // stops of a long write differ only in blocks nothing reaches yet.
        std::string key = LiveBytes(bytes);
        for (const auto& [name, states] : allowed)
            key += "|" + name + std::to_string(states.size());
        const auto seen = checked_.find(key);
        if (seen != checked_.end())
            return seen->second;
        if (Slurp(image) != bytes)
            std::ofstream(image, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return checked_[key] = RunTools(image, allowed);
    }

    // The boot block, FAT and root, and every cluster the FAT holds used.
    static std::string LiveBytes(std::string_view card) {
        const size_t dataStart = (1u + kGeometry.fatBlocks + kGeometry.rootBlocks) * 256u;
        std::string live(card.substr(0, dataStart));
        live.reserve(card.size());
        const auto* fat = reinterpret_cast<const uint8_t*>(card.data()) + 256;
        for (uint32_t c = 2; c < kGeometry.clusters + 2u; ++c) {
            const uint8_t* b = fat + c / 2 * 3;
            const int entry = c % 2 == 0 ? b[0] | ((b[1] & 0x0F) << 8) : (b[1] >> 4) | (b[2] << 4);
            if (entry != 0)
                live.append(card.substr(dataStart + (c - 2) * 256u, 256));
        }
        return live;
    }

    std::string RunTools(const std::string& image, const Allowed& allowed) {
        std::ostringstream problems;
        const auto fsck = doscardtest::FsckCard(image, kGeometry);
        std::istringstream lines(fsck.out);
        for (std::string line; std::getline(lines, line);) {
            const bool expected = line.rfind("fsck.fat ", 0) == 0 || line.find("files, ") != std::string::npos ||
                                  line.find("unused clusters") != std::string::npos ||
                                  line.rfind("Leaving filesystem unchanged", 0) == 0 || line.empty();
            if (!expected)
                problems << "fsck.fat: " << line << "\n";
        }
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        const auto listing = doscardtest::MtoolsRun("mdir -b -i '" + image + "' ::");
        std::string sources;
        for (const auto& [name, states] : allowed)
            if (listing.out.find("::/" + name + "\n") != std::string::npos)
                sources += " '::" + name + "'";
        if (!sources.empty())
            doscardtest::MtoolsRun("mcopy -n -i '" + image + "'" + sources + " '" + out.string() + "/'");
        for (const auto& [name, states] : allowed) {
            std::optional<std::string> found;
            if (fs::exists(out / name))
                found = Slurp((out / name).string());
            if (std::find(states.begin(), states.end(), found) == states.end())
                problems << name << (found ? " holds " + std::to_string(found->size()) + " bytes not allowed"
                                           : " is missing") << "\n";
        }
        return problems.str();
    }

    testsupport::TempDir dir_;
    std::string image_, base_;
    std::map<std::string, std::string> checked_;
    const std::map<std::string, std::string> files_{
        {"A.CRD", MtoolsPattern(3000, 1)}, {"B.CRD", MtoolsPattern(700, 2)}, {"C.CRD", MtoolsPattern(5000, 3)}};
};

TEST(CardImageBlocks, WrittenAndReadBackByteForByte) {
    // Writes held back in runs and reads served a run at a time: a block
    // rewritten inside a run, a run longer than one write, a block read
    // ahead and then written, the last block, all reach the file as written.
    testsupport::TempDir dir;
    const std::string path = (dir / "card.img").string();
    auto image = doscard::ImageFile::Create(path, 1024);
    ASSERT_TRUE(image);
    std::string expected(1024 * 1024, '\0');
    uint8_t block[doscard::kBlockSize], back[doscard::kBlockSize];
    int step = 0;
    const auto write = [&](uint32_t b) {
        std::memset(block, (static_cast<int>(b) * 7 + ++step) & 0xFF, sizeof block);
        ASSERT_EQ(image->WriteBlock(b, block), 0);
        expected.replace(static_cast<size_t>(b) * 256, 256, reinterpret_cast<const char*>(block), 256);
        ASSERT_EQ(image->ReadBlock(b, back), 0);
        ASSERT_EQ(std::memcmp(back, block, sizeof back), 0) << b;
    };
    ASSERT_EQ(image->ReadBlock(3, back), 0);  // blocks 3 on read ahead
    for (uint32_t b : {0u, 1u, 2u, 1u, 3u, 5u, 4095u})
        write(b);
    for (uint32_t b = 700; b < 1300; ++b)
        write(b);
    write(4);
    EXPECT_EQ(image->ReadBlock(4096, back), 2000);
    ASSERT_EQ(image->Commit(), 0);
    EXPECT_TRUE(Slurp(path) == expected);
    // From block 3 on first: those were read ahead before they were written.
    for (uint32_t i = 0; i < 4096; ++i) {
        const uint32_t b = (i + 3) % 4096;
        ASSERT_EQ(image->ReadBlock(b, back), 0);
        ASSERT_EQ(std::memcmp(back, expected.data() + static_cast<size_t>(b) * 256, sizeof back), 0) << b;
    }
    write(6);  // held back, then written when the image closes
    image.reset();
    EXPECT_TRUE(Slurp(path) == expected);
}

TEST_F(CardImageFile, AWriteStoppedAtAnyBlockLeavesEveryFileWhole) {
    struct Case {
        const char* what;
        std::function<bool(doscard::DOSCardManager&)> run;
        std::string file;                    // the file the operation changes
        std::optional<std::string> changed;  // what it holds after the whole operation
    };
    const std::string big = MtoolsPattern(kBig, 4), newB = MtoolsPattern(4000, 5);
    const std::string bigPath = Local("D.CRD", big), newBPath = Local("B.CRD", newB);
    const Case cases[] = {
        {"a new file larger than the cache", [&](auto& m) { return m.SendFile(bigPath.c_str()) == 1; }, "D.CRD", big},
        {"a file replaced", [&](auto& m) { return m.SendFile(newBPath.c_str()) == 1; }, "B.CRD", newB},
        {"a file deleted", [](auto& m) { return m.Delete("A.CRD"); }, "A.CRD", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Allowed allowed = Whole();
        allowed[c.file] = {files_.count(c.file) ? std::optional(files_.at(c.file)) : std::nullopt, c.changed};
        Restore();
        int total = 0;
        {
            auto device = std::make_unique<StoppingDevice>(doscard::ImageFile::Open(image_), 1 << 30, false);
            StoppingDevice* counted = device.get();
            doscard::DOSCardManager manager(std::move(device), nullptr);
            ASSERT_TRUE(c.run(manager)) << manager.ErrorText();
            total = counted->Writes();
        }
        Allowed done = Whole();
        done[c.file] = {c.changed};
        ASSERT_EQ(Check(image_, done), "");
        // The same blocks in the same order reach a card in a reader, held
        // in memory here.
        doscardtest::MemoryDevice card(kCardK);
        for (int stopAt = 0; stopAt < total; ++stopAt) {
            SCOPED_TRACE(stopAt);
            std::memcpy(card.bytes.data(), base_.data(), base_.size());
            {
                doscard::DOSCardManager manager(std::make_unique<StoppingDevice>(card, stopAt), nullptr);
                EXPECT_FALSE(c.run(manager));
                EXPECT_NE(manager.ErrorId(), 0);
            }
            const std::string_view bytes(reinterpret_cast<const char*>(card.bytes.data()), card.bytes.size());
            ASSERT_EQ(Check(image_, bytes, allowed), "");
        }
    }
}

TEST_F(CardImageFile, AProgramThatDiesLeavesTheOldFileOrTheNewOneAndNothingBeside) {
    // Replaced by a file larger than the cache: old clusters are freed,
    // new ones taken and written while the operation goes on.
    const std::string big = MtoolsPattern(kBig, 6);
    const std::string local = Local("B.CRD", big);
    Allowed allowed = Whole();
    allowed["B.CRD"] = {files_.at("B.CRD"), big};
    // Through the data, the FAT, the directory, the freed clusters, and
    // (the last) to the end.
    constexpr int kToTheEnd = 1 << 20;
    for (int stopAt : {0, 1, 200, 499, 505, 508, 509, 510, 511, kToTheEnd}) {
        SCOPED_TRACE(stopAt);
        Restore();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            doscard::DOSCardManager manager(
                std::make_unique<StoppingDevice>(doscard::ImageFile::Open(image_), stopAt, true), nullptr);
            manager.SendFile(local.c_str());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), stopAt == kToTheEnd ? 0 : 3);
        if (stopAt == kToTheEnd)
            allowed["B.CRD"] = {big};
        ASSERT_EQ(Check(image_, allowed), "");
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.is_regular_file())
                beside.push_back(entry.path().filename().string());
        EXPECT_EQ(beside, std::vector<std::string>{"card.img"});
    }
}

TEST_F(CardImageFile, AnImageReachedByALinkStaysTheLinkWithItsMode) {
    const fs::path target = dir_ / "cards" / "real.img", link = dir_ / "link.img";
    fs::create_directories(target.parent_path());
    fs::copy_file(image_, target);
    ::chmod(target.c_str(), 0600);
    fs::create_symlink(target, link);
    const std::string bytes = MtoolsPattern(1234, 7);
    ASSERT_TRUE(Put(link.string(), Local("E.CRD", bytes)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Allowed allowed = Whole();
    allowed["E.CRD"] = {bytes};
    EXPECT_EQ(Check(target.string(), allowed), "");
}

}  // namespace

// The staged file's leftovers of a killed writer, its descriptor and a
// destination that is a link.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/stagedfile.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteAll(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

// The next writer of a name removes what a killed one left for it, and
// nothing of a writer still at work nor of another name.
TEST(StagedFile, AKilledWritersLeftoverGoesWithTheNextWriterOfTheName) {
    testsupport::TempDir dir;
    const std::string dest = (dir / "SITE.09O").string(), other = (dir / "SITE.09N").string();
    ASSERT_TRUE(os::SaveFileAtomically(dest, "earlier"));
    os::StagedFile live(dest);
    ASSERT_TRUE(live.Ready());
    for (const std::string& name : {dest, other}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            os::StagedFile dying(name);
            WriteAll(dying.Descriptor(), "half");
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }
    ASSERT_EQ(Names(dir.path()).size(), 4u);  // the file, two leftovers, the live one's

    os::StagedFile next(dest);
    ASSERT_TRUE(next.Ready());
    const std::vector<std::string> left = Names(dir.path());
    ASSERT_EQ(left.size(), 4u);  // the other name's leftover stays for its own writer
    EXPECT_TRUE(fs::exists(live.TempPath()));
    EXPECT_TRUE(fs::exists(next.TempPath()));
    EXPECT_EQ(os::ReadWholeFile(dest), "earlier");

    ASSERT_TRUE(WriteAll(live.Descriptor(), "live"));
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(os::ReadWholeFile(dest), "live");
    os::StagedFile(other).CommitWithoutSyncLosableOnPowerCut();
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{fs::path(next.TempPath()).filename().string(), "SITE.09N",
                                                           "SITE.09O"}));
}

// Written through its descriptor or a stream on it, never opened again by
// name; a link keeps leading to the file, which keeps its mode.
TEST(StagedFile, WritesThroughItsDescriptorAndKeepsALinkAndTheMode) {
    testsupport::TempDir dir;
    const fs::path target = dir / "card.img", link = dir / "card-link.img";
    ASSERT_TRUE(os::SaveFileAtomically(target, "old image"));
    ::chmod(target.c_str(), 0600);
    fs::create_symlink(target, link);

    os::StagedFile staged(link.string());
    ASSERT_TRUE(staged.Ready());
    // Renamed away meanwhile: the descriptor still writes the staged file.
    const std::string moved = staged.TempPath() + ".moved";
    ASSERT_EQ(::rename(staged.TempPath().c_str(), moved.c_str()), 0);
    std::FILE* stream = staged.OpenStream();
    ASSERT_NE(stream, nullptr);
    std::fputs("new ", stream);
    ASSERT_EQ(std::fclose(stream), 0);
    ASSERT_TRUE(WriteAll(staged.Descriptor(), "image"));
    EXPECT_EQ(os::ReadWholeFile(moved), "new image");
    ASSERT_EQ(::rename(moved.c_str(), staged.TempPath().c_str()), 0);
    ASSERT_TRUE(staged.Commit());

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(os::ReadWholeFile(link), "new image");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"card-link.img", "card.img"}));

    // Dropped uncommitted: the file as it was, nothing beside it.
    { os::StagedFile dropped(target.string()); WriteAll(dropped.Descriptor(), "dropped"); }
    EXPECT_EQ(os::ReadWholeFile(target), "new image");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"card-link.img", "card.img"}));
}

// Files committed together: all in place, or, when one cannot be, none after
// a failed check and only those before a failed rename.
TEST(StagedFile, FilesCommittedTogetherGoInPlaceAllOrUpToTheOneThatFailed) {
    enum Spoil { kNone, kOneAlreadyInPlace, kSecondsTemporaryGone };
    const struct {
        Spoil spoil;
        int failed;  // index of the file reported, -1 for none
        std::vector<std::string> after;
    } cases[] = {
        {kNone, -1, {"new a", "new b", "new c"}},
        {kOneAlreadyInPlace, 2, {"old a", "old b", "new c"}},
        {kSecondsTemporaryGone, 1, {"new a", "old b", "(none)"}},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        fs::create_directory(dir / "sub");
        const fs::path paths[] = {dir / "a.txt", dir / "sub" / "b.txt", dir / "c.txt"};
        ASSERT_TRUE(os::SaveFileAtomically(paths[0], "old a"));
        ASSERT_TRUE(os::SaveFileAtomically(paths[1], "old b"));
        os::StagedFile a(paths[0].string()), b(paths[1].string()), cc(paths[2].string());
        ASSERT_TRUE(WriteAll(a.Descriptor(), "new a") && WriteAll(b.Descriptor(), "new b") &&
                    WriteAll(cc.Descriptor(), "new c"));
        if (c.spoil == kOneAlreadyInPlace) {
            ASSERT_TRUE(cc.Commit());
        }
        if (c.spoil == kSecondsTemporaryGone) {
            ASSERT_EQ(::unlink(b.TempPath().c_str()), 0);
        }

        const std::vector<os::StagedFile*> files = {&a, &b, &cc};
        os::StagedFile* failed = os::StagedFile::CommitTogether(files);
        EXPECT_EQ(failed, c.failed < 0 ? nullptr : files[static_cast<size_t>(c.failed)]) << c.spoil;
        std::vector<std::string> now;
        for (const fs::path& p : paths)
            now.push_back(os::ReadWholeFile(p).value_or("(none)"));
        EXPECT_EQ(now, c.after) << c.spoil;
        if (c.spoil == kNone) {
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "c.txt", "sub"}));
            EXPECT_EQ(Names(dir / "sub"), (std::vector<std::string>{"b.txt"}));
        }
    }
}

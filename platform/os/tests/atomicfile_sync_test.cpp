// Which saves wait for the disk. A file the user keeps is synced, and then
// its folder, so that the renamed file survives a crash; a scratch copy is
// not. Both replace the file the same way. The program has a test of its
// own: it stands in for fsync to see every call.

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

namespace {

struct Synced {
    std::filesystem::path path;
    bool folder;
};
std::vector<Synced> synced;

}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    std::error_code ec;
    synced.push_back({std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec), S_ISDIR(st.st_mode)});
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

TEST(Sync, TheUsersFileAndItsFolderAreSyncedAScratchCopyIsNot) {
    struct Case {
        const char* name;
        bool (*save)(const std::filesystem::path&, const std::string&, std::string*);
        bool durable;
    };
    const Case cases[] = {{"user's file", &os::SaveFileAtomically, true}, {"scratch copy", &os::SaveScratchFile, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const auto fresh = dir / "NEW.DBF", kept = dir / "KEPT.DBF";
        ASSERT_TRUE(c.save(kept, "old", nullptr));
        std::filesystem::permissions(kept, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        synced.clear();
        ASSERT_TRUE(c.save(fresh, "fresh", nullptr));
        if (c.durable) {
            ASSERT_EQ(synced.size(), 2u);
            EXPECT_FALSE(synced[0].folder) << "the new bytes first";
            EXPECT_EQ(synced[0].path.parent_path(), dir.path());
            EXPECT_TRUE(synced[1].folder) << "then the rename";
            EXPECT_EQ(synced[1].path, dir.path());
        } else {
            EXPECT_TRUE(synced.empty());
        }
        ASSERT_TRUE(c.save(kept, "new", nullptr));

        // The same files either way: the bytes, the permissions kept or the
        // usual ones, and no temporary left beside them.
        EXPECT_EQ(os::ReadWholeFile(fresh), "fresh");
        EXPECT_EQ(os::ReadWholeFile(kept), "new");
        EXPECT_EQ(std::filesystem::status(fresh).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        EXPECT_EQ(std::filesystem::status(kept).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
}

}  // namespace

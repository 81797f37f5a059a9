// Which saves wait for the disk. A file the user keeps is synced, and then
// its folder, so that the renamed file survives a crash; a scratch copy is
// not. Both replace the file the same way. The program has a test of its
// own: it stands in for fsync to see every call.
// Files committed together wait for the disk once: every file is synced
// before any is renamed, then each folder once.

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/stagedfile.h"
#include "testsupport/realdata.h"

namespace {

struct Synced {
    std::filesystem::path path;
    bool folder;
    int placed;  // of `destinations`, how many were in place at the call
};
std::vector<Synced> synced;
std::vector<std::filesystem::path> destinations;

}  // namespace

extern "C" int fsync(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    std::error_code ec;
    int placed = 0;
    for (const auto& d : destinations)
        placed += std::filesystem::exists(d, ec);
    synced.push_back({std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec), S_ISDIR(st.st_mode),
                      placed});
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

TEST(Sync, FilesCommittedTogetherAreSyncedBeforeAnyRenameAndEachFolderOnce) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    destinations = {dir / "SITE.09O", dir / "SITE.09N", dir / "sub" / "SITE.09G"};
    os::StagedFile obs(destinations[0].string()), nav(destinations[1].string()), glo(destinations[2].string());
    for (os::StagedFile* f : {&obs, &nav, &glo})
        ASSERT_EQ(::write(f->Descriptor(), "x", 1), 1);

    synced.clear();
    EXPECT_EQ(os::StagedFile::CommitTogether({&obs, &nav, &glo}), nullptr);
    std::vector<std::string> files, folders;
    for (const Synced& s : synced) {
        if (s.folder) {
            EXPECT_EQ(s.placed, 3) << s.path << " synced before every rename";
            folders.push_back(s.path.string());
        } else {
            EXPECT_EQ(s.placed, 0) << s.path << " synced after a rename";
            EXPECT_TRUE(folders.empty()) << s.path << " synced after a folder";
            files.push_back(s.path.filename().string());
        }
    }
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(folders, (std::vector<std::string>{dir.path().string(), (dir / "sub").string()}));
    destinations.clear();
}

}  // namespace

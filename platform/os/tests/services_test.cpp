// Paths, temporary files, string tables, debug output and the clock.
#include <fstream>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/os/debugout.h"
#include "platform/os/paths.h"
#include "platform/os/stringtable.h"
#include "platform/os/tempfile.h"
#include "platform/os/tests/child_process.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace {

// Slashes at the end are reduced to one or one is added; the root stays a single slash and does
// not become two.
TEST(Paths, FolderTextEndsWithOneSlash) {
    EXPECT_EQ(os::FolderText("/a/b"), "/a/b/");
    EXPECT_EQ(os::FolderText("/a/b//"), "/a/b/");
    EXPECT_EQ(os::FolderText("/"), "/");
}

TEST(Paths, ProgramFileIsThisTest) {
    // Tied to the name of the test program: renaming the build target means changing this text.
    EXPECT_EQ(os::ProgramFile().filename(), "platform_os_tests");
}

TEST(Paths, FindsFilesWhateverTheCase) {
    testsupport::TempDir dir;
    std::ofstream(dir / "ellips.dat") << "x";
    // Two names that differ only in case, so the test needs a file system that tells them apart.
    std::ofstream(dir / "Datums.DAT") << "x";
    std::ofstream(dir / "datums.dat") << "x";
    // The answer carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(os::FindFileNoCase(dir.path(), "ELLIPS.DAT"), dir / "ellips.dat");
    EXPECT_EQ(os::FindFileNoCase(dir.path(), "datums.dat"), dir / "datums.dat");  // exact first
    EXPECT_EQ(os::FindFileNoCase(dir.path(), "PRJTYPES.DAT"), std::nullopt);
    // A missing folder gives no result, just as a missing file does, and does not throw.
    EXPECT_EQ(os::FindFileNoCase(dir / "nofolder", "x"), std::nullopt);
}

TEST(Paths, LayoutFollowsProgramAndEnvironment) {
    ostest::ScopedEnv env;
    env.Set("XDG_DATA_HOME", "/x/data").Set("XDG_CONFIG_HOME", "/x/config").Set("TMPDIR", "/x/tmp");
    // Unset first, since a value from the surrounding environment would hide the folder derived
    // from the program's path.
    env.Set("ORBELLE_SHARE_DIR", nullptr);
    auto l = os::FolderLayout::ForProgram("/opt/orbelle/bin/trelvun32");
    // Derived from the program's place: /opt/orbelle/bin/trelvun32 leads up past bin to
    // /opt/orbelle, and share/orbelle is added.
    EXPECT_EQ(l.shareFolder, "/opt/orbelle/share/orbelle");
    EXPECT_EQ(l.userDataFolder, "/x/data/orbelle");
    EXPECT_EQ(l.userConfigFolder, "/x/config/orbelle");
    EXPECT_EQ(l.tempFolder, "/x/tmp");
    // The variable now wins over the program's path, and without TMPDIR the temporary folder is
    // /tmp. Both changes take effect at the next call.
    env.Set("ORBELLE_SHARE_DIR", "/src/share").Set("TMPDIR", nullptr);
    EXPECT_EQ(os::FolderLayout::ForProgram("/opt/orbelle/bin/trelvun32").shareFolder, "/src/share");
    EXPECT_EQ(os::TempFolder(), "/tmp");
}

TEST(TempFile, UniqueZeroMakesDistinctEmptyFiles) {
    testsupport::TempDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        // With the number 0 the call picks a free name and creates the file, which keeps the next
        // call from choosing the same one.
        auto name = os::MakeTempFileName(dir.path(), "VST", 0);
        ASSERT_TRUE(name);
        EXPECT_EQ(std::filesystem::path(*name).parent_path(), dir.path());
        EXPECT_EQ(std::filesystem::path(*name).filename().string().substr(0, 3), "VST");
        EXPECT_EQ(std::filesystem::file_size(*name), 0u);
        names.insert(*name);
    }
    EXPECT_EQ(names.size(), 3u);
    // With a number given, the name is only composed: the first three letters of the prefix, then
    // the number in hex, so ABCDEF and 0x1A2B give ABC1A2B.TMP. Nothing is created, as the next
    // check shows.
    EXPECT_EQ(os::MakeTempFileName(dir.path(), "ABCDEF", 0x1A2B), dir.path().string() + "/ABC1A2B.TMP");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ABC1A2B.TMP"));
    EXPECT_EQ(os::MakeTempFileName(dir / "missing", "VST", 0), std::nullopt);
}

// Scratch files (working copies of tables) go with their process: at its
// end, or, when it ended without removing them, at the next program's start.
TEST(TempFile, ScratchFolderGoesWithItsProcess) {
    testsupport::TempDir temp;
    ostest::ScopedEnv env;
    env.Set("TMPDIR", temp.path().c_str());
    // A process that has ended: its number names a folder nobody removes.
    const pid_t ended = ostest::StartChild([] {});
    ASSERT_TRUE(ostest::ChildSucceeded(ended));
    // Named as a scratch folder of that process would be, with a file inside, so that removal has
    // to cope with a folder that is not empty.
    const std::filesystem::path left = temp / ("orbelle-scratch-" + std::to_string(ended));
    std::filesystem::create_directories(left);
    std::ofstream(left / "VST1234.TMP") << "working copy";
    std::filesystem::create_directories(temp / "orbelle-scratch-1");  // a process that runs (init)
    const pid_t child = ostest::StartChild([] {
        const std::filesystem::path& folder = os::ScratchFolder();
        // Failures inside the child are thrown, so that they end it unsuccessfully and the
        // parent's check reports them.
        if (folder.filename() != "orbelle-scratch-" + std::to_string(getpid())) throw std::runtime_error("name");
        if (!os::MakeTempFileName(folder, "VST", 0)) throw std::runtime_error("no scratch file");
        // A forked child's normal end leaves its parent's folder alone.
        if (const pid_t grandchild = ostest::StartChild([] { std::exit(0); }); !ostest::ChildSucceeded(grandchild))
            throw std::runtime_error("a forked child failed");
        if (!std::filesystem::exists(folder)) throw std::runtime_error("a forked child removed its parent's folder");
        std::exit(0);  // the normal end of a program, static objects and all
    });
    ASSERT_TRUE(ostest::ChildSucceeded(child));
    // Asking for its own scratch folder made the child clear away the one whose process had ended.
    // Its own went at its exit, while the folder numbered 1 stays because that process is running.
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_FALSE(std::filesystem::exists(temp / ("orbelle-scratch-" + std::to_string(child))));
    EXPECT_TRUE(std::filesystem::exists(temp / "orbelle-scratch-1"));
}

TEST(StringTable, LoadsByNumberWithinTheBuffer) {
    static const os::StringEntry entries[] = {{220, "Orbelle"}, {221, "Version %s"}};
    static const os::ResourceModule module{"test", entries};
    // Room for seven characters and the terminator. "Version %s" is cut to "Version", while
    // "Orbelle" just fits; the returned length leaves the terminator out.
    char buf[8];
    EXPECT_EQ(os::LoadString(&module, 221, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Version");
    EXPECT_EQ(os::LoadString(&module, 220, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Orbelle");
    // An unknown number and a missing module both give length 0.
    EXPECT_EQ(os::LoadString(&module, 222, buf, sizeof buf), 0);
    EXPECT_EQ(os::LoadString(nullptr, 220, buf, sizeof buf), 0);
}

TEST(DebugOutput, GoesToTheInstalledSink) {
    std::string got;
    auto old = os::SetDebugOutputSink([&](std::string_view t) { got += t; });
    os::OutputDebugString("one ");
    os::OutputDebugString("two");
    // The sink refers to the local string, so the earlier one must be back before this test
    // returns.
    os::SetDebugOutputSink(old);
    EXPECT_EQ(got, "one two");
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    using namespace std::chrono;
    os::ManualClock manual(system_clock::time_point(seconds(1'000'000)));
    os::Clock* old = os::SetClock(&manual);
    auto t0 = os::CurrentClock().Monotonic();
    // Returns without real waiting and moves both times on by 600 seconds, from 1,000,000 to
    // 1,000,600.
    os::CurrentClock().SleepFor(minutes(10));
    EXPECT_EQ(os::CurrentClock().Now(), system_clock::time_point(seconds(1'000'600)));
    EXPECT_EQ(os::CurrentClock().Monotonic() - t0, minutes(10));
    // The installed clock is a local object, so the old one goes back before it is destroyed.
    os::SetClock(old);
    EXPECT_NE(&os::CurrentClock(), &manual);
}

// A wait on the manual clock: ready at once costs no time; otherwise the
// peers settle first, and what they produced still counts before the time
// moves on.
TEST(Clock, ManualClockLetsPeersSettleBeforeTimePasses) {
    using namespace std::chrono;
    os::ManualClock manual;
    const auto t0 = manual.Monotonic();
    // No settle function is set yet, so this wait adds nothing to the count checked at the end.
    EXPECT_TRUE(manual.AwaitFor(seconds(5), [](milliseconds) { return true; }));
    EXPECT_EQ(manual.Monotonic(), t0);

    bool replied = false;
    int settles = 0;
    manual.SetSettle([&] {
        ++settles;
        replied = true;  // the peer answers while we look away
    });
    // Not ready at first; the settle call sets the reply, and the second look finds it before any
    // time has passed.
    EXPECT_TRUE(manual.AwaitFor(seconds(5), [&](milliseconds) { return replied; }));
    EXPECT_EQ(manual.Monotonic(), t0);
    // Never ready, so the whole five seconds pass on the manual clock before the wait gives up.
    EXPECT_FALSE(manual.AwaitFor(seconds(5), [](milliseconds) { return false; }));
    EXPECT_EQ(manual.Monotonic() - t0, seconds(5));
    manual.SleepFor(seconds(1));
    // One settle for the wait that got its reply, one for the wait that ran out and one for the
    // sleep.
    EXPECT_EQ(settles, 3);
}

}  // namespace

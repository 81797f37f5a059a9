// Local-grid control point files.

#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "indep/project/binrec.h"
#include "indep/project/localgrd/lgrdfile.h"
#include "indep/project/localgrd/tests/pointlist.h"
#include "indep/project/tests/programfolders.h"
#include "testsupport/realdata.h"

namespace fs = std::filesystem;

namespace {

VProjectionDef gridDefinition(int16_t id) {
    VProjectionDef d;
    d.id = id;
    d.type = kProjTypeLocalGrid;
    binrec::setField(d.name, "Site grid");
    return d;
}

// The constructor marks the geographic slot valid; the two typed components mark local x and y
// valid but not z. Height 55 is there to show what the file does with heights.
VLocalGridCoord point(const char* name, double x, double y) {
    VLocalGridCoord p(name, VCoordinate(0.1, 0.7, 55));
    p.SetComponent(kLgSlotLocal, x, kLgX);
    p.SetComponent(kLgSlotLocal, y, kLgY);
    return p;
}


TEST(LocalGridFile, NamesFromTheDefinitionId) {
    EXPECT_EQ(VLocalGridFileMgr::FileName(7), "LGR00007.GRD");
    // The cast yields -1, so this expects the id to be read as unsigned 16 bits, not printed with
    // a minus sign.
    EXPECT_EQ(VLocalGridFileMgr::FileName(static_cast<int16_t>(65535)), "LGR65535.GRD");
}

TEST(LocalGridFile, WithoutAFolderInTheUsersSystemFolder) {
    // This folder outlives the test, unlike the temporary folders used below, so the test must
    // remove its file itself at the end.
    const fs::path user = projtest::programFolders->UserSystemFolder();
    VLocalGridProjMgr projects;
    VLocalGridFileMgr* grid = projects.GetOrCreate(gridDefinition(7), true);
    EXPECT_EQ(fs::path(grid->GetPath()), user / "LGR00007.GRD");
    PointList list;
    list.points = {point("P1", 1, 2)};
    grid->LoadPoints(&list);
    ASSERT_TRUE(projects.SaveAll());
    VLocalGridFileMgr reader(gridDefinition(7), false);
    // No Load() is called here: the count below is expected once the reader and an iterator over
    // it have been built.
    VLocalGridIterFile it(reader);
    EXPECT_EQ(reader.GetPointCount(), 1u);
    fs::remove(user / "LGR00007.GRD");
}

TEST(LocalGridFile, PointsSurviveWriteAndRead) {
    testsupport::TempDir dir;
    VLocalGridFileMgr writer(gridDefinition(1001), true, dir.path().string());
    PointList list;
    list.points = {point("P1", 1, 2), point("P2", 3, 4), point("P3", 5, 6)};
    // Disables the second point to show that the flag does not survive the file: P2 is expected
    // back enabled.
    list.points[1].Enable(0);
    writer.LoadPoints(&list);
    ASSERT_TRUE(writer.Save());
    // 128 + 32 bytes stand before the points and each point takes 64: 160 + 3 * 64 = 352. The byte
    // offsets in the tests below rest on the same layout.
    EXPECT_EQ(fs::file_size(dir / "LGR01001.GRD"), 352u);

    VLocalGridFileMgr reader(gridDefinition(1001), false, dir.path().string());
    VLocalGridIterFile it(reader);
    ASSERT_EQ(reader.GetPointCount(), 3u);
    const VLocalGridCoord& p = reader.GetPoint(1);
    EXPECT_STREQ(p.GetName(), "P2");
    EXPECT_TRUE(p.IsEnabled());
    // The height of 55 given by point() comes back as 0.
    EXPECT_EQ(p.GetGeographic(), VCoordinate(0.1, 0.7, 0));
    EXPECT_EQ(p.GetLocal(), VCoordinate(3, 4, 0));
    // Status bytes are compared with those of the written points, so a value must return with the
    // same valid and stale bits, not just the same number.
    EXPECT_EQ(p.GetStatus(kLgSlotGeographic), list.points[1].GetStatus(kLgSlotGeographic));
    EXPECT_EQ(p.GetStatus(kLgSlotLocal), list.points[1].GetStatus(kLgSlotLocal));
    // The mapping slot was not set before writing and must not look valid after reading.
    EXPECT_EQ(p.GetStatus(kLgSlotMapping), 0);
}

TEST(LocalGridFile, DamagedHeadersLoadNothing) {
    testsupport::TempDir dir;
    VLocalGridFileMgr writer(gridDefinition(9), true, dir.path().string());
    PointList list;
    list.points = {point("P1", 1, 2)};
    writer.LoadPoints(&list);
    ASSERT_TRUE(writer.Save());
    const fs::path file = dir / "LGR00009.GRD";
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // Changes a single byte behind the first 128, so the file keeps its length and only its
        // content can give the damage away.
        f.seekp(128 + 4);
        f.put(31);
    }
    VLocalGridFileMgr reader(gridDefinition(9), false, dir.path().string());
    EXPECT_FALSE(reader.Load());
    EXPECT_EQ(reader.GetPointCount(), 0u);
    // Now the file ends inside its first 128 bytes, which covers a read that comes up short.
    fs::resize_file(file, 100);
    EXPECT_FALSE(reader.Load());
}

// A NaN or infinite coordinate loaded and made every fitted parameter NaN.
TEST(LocalGridFile, PointsThatAreNoNumberMakeTheFileDamaged) {
    testsupport::TempDir dir;
    const fs::path file = dir / "LGR00009.GRD";
    // Each pass writes the file anew, so exactly one coordinate is bad at a time: 0 and 2 become
    // NaN, 1 and 3 infinity.
    for (std::size_t coordinate = 0; coordinate < 4; ++coordinate) {
        VLocalGridFileMgr writer(gridDefinition(9), true, dir.path().string());
        PointList list;
        list.points = {point("P1", 1, 2), point("P2", 3, 4)};
        writer.LoadPoints(&list);
        ASSERT_TRUE(writer.Save());
        {
            // Longitude, latitude, local x, local y of the second point.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            // Skips the 160 leading bytes and the first point's 64, then 8 bytes per coordinate:
            // local x, number 2, lies at 224 + 16 = 240.
            f.seekp(static_cast<std::streamoff>(128 + 32 + 64 + 8 * coordinate));
            unsigned char bytes[8];
            bytefield::PutLE<double>(bytes, coordinate % 2 ? std::numeric_limits<double>::infinity()
                                                           : std::numeric_limits<double>::quiet_NaN());
            f.write(reinterpret_cast<const char*>(bytes), 8);
        }
        VLocalGridFileMgr reader(gridDefinition(9), false, dir.path().string());
        EXPECT_FALSE(reader.Load()) << coordinate;
        // The first point is intact, yet it must not be kept either: a damaged file yields no
        // points at all.
        EXPECT_EQ(reader.GetPointCount(), 0u);
    }
}

TEST(LocalGridFile, SavingWithoutPointsRemovesTheFile) {
    testsupport::TempDir dir;
    VLocalGridProjMgr projects(dir.path().string());
    projects.MarkModified(gridDefinition(3));  // no file yet: still a success
    EXPECT_TRUE(projects.SaveAll());
    // Starting from -1 proves that CountFiles writes both counts, since 0 is the expected result.
    int write = -1, remove = -1;
    std::vector<VLocalGridProjMgrErrorInfoStruct> failures;
    projects.CountFiles(&write, &remove, &failures);
    EXPECT_EQ(write, 0);
    EXPECT_EQ(remove, 0);
    EXPECT_TRUE(failures.empty());
}

TEST(LocalGridFile, FailedSaveLeavesWhatIsThereAndIsCounted) {
    testsupport::TempDir dir;
    VLocalGridProjMgr projects(dir.path().string());
    PointList list;
    list.points = {point("P1", 1, 2)};
    // A folder in the place of the file cannot be replaced.
    fs::create_directories(dir / "LGR00004.GRD" / "keep");
    // Its target is a folder that is not empty, so this save has to fail, while the one for id 6
    // can succeed.
    projects.GetOrCreate(gridDefinition(4), true)->LoadPoints(&list);
    projects.GetOrCreate(gridDefinition(6), true)->LoadPoints(&list);
    EXPECT_FALSE(projects.SaveAll());
    EXPECT_TRUE(fs::is_directory(dir / "LGR00004.GRD" / "keep"));
    EXPECT_TRUE(fs::exists(dir / "LGR00006.GRD"));  // saving goes on after a failure
    int write = 0, remove = 0;
    std::vector<VLocalGridProjMgrErrorInfoStruct> failures;
    projects.CountFiles(&write, &remove, &failures);
    // Only the failed file still waits to be written; the saved one no longer counts.
    EXPECT_EQ(write, 1);
    EXPECT_EQ(remove, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, (dir / "LGR00004.GRD").string());
    EXPECT_STREQ(failures[0].name.c_str(), "Site grid");
}

TEST(LocalGridFile, ChangedBaseDefinitionReachesItsLocalGrids) {
    testsupport::TempDir dir;
    VLocalGridProjMgr projects(dir.path().string());
    VProjectionDef base;
    base.id = 12;
    base.type = 9;
    base.datumId = 10008;
    VProjectionDef grid = gridDefinition(13);
    // The grid gets its own copy of the base, so the edits to `base` below can reach it through
    // UpdateBaseDefinition alone.
    grid.AttachBaseDefinition(new VProjectionDef(base), true);
    VLocalGridFileMgr* manager = projects.GetOrCreate(grid, true);
    base.datumId = 10001;
    base.params[0] = 0.5;
    // The id is still 12 while datum and parameter have changed, so the call has to find the grid
    // by its base's id.
    projects.UpdateBaseDefinition(base);
    const VProjectionDef* updated = manager->GetProjectionDef();
    // The grid definition's own datum must follow the base, not just the attached copy.
    EXPECT_EQ(updated->datumId, 10001);
    ASSERT_NE(updated->GetBaseDefinition(), nullptr);
    EXPECT_TRUE(*updated->GetBaseDefinition() == base);
}

TEST(LocalGridFile, ParametersLiveInTheDefinition) {
    testsupport::TempDir dir;
    VLocalGridFileMgr manager(gridDefinition(5), true, dir.path().string());
    VLocalGridParams in;
    in.SetShifts(10, -20, 3);
    in.SetRotation(0.25);
    in.SetScale(2.0);
    manager.SetParams(in);
    // The definition holds the reciprocal of the scale, 1 / 2.0. Both numbers are exact in binary,
    // so the test can ask for equality.
    EXPECT_EQ(manager.GetProjectionDef()->unitFactor, 0.5);
    VLocalGridParams out;
    manager.GetParams(&out);
    // This operator compares bit patterns, so the shifts, rotation and scale must return without
    // any rounding.
    EXPECT_TRUE(out == in);
}

}  // namespace

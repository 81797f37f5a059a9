/*
 * Checks the text views against a second reader and against fixed text. Schedule files, both
 * stored samples and one written by the test, are dumped here and by the Python script, and the
 * two texts must match exactly. The samples must also survive a round trip byte for byte. The
 * group test builds a store in a temporary folder with its own registry file, so it leaves the
 * user's settings alone.
 */
#include "win/apps/dunmoth/quintabe/tools/dumps.h"

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "platform/os/tests/child_process.h"
#include "testsupport/realdata.h"
#include "win/winext/regist.h"

namespace {

namespace fs = std::filesystem;

// The independent reader: python3's struct module (testdata/schedule/sch.py).
std::string PythonDump(const fs::path& file) {
    // 2>&1 puts Python's error messages into the output, so a failed run shows its reason in the
    // test report. The single quotes keep paths with blanks in one piece.
    int status = 0;
    const fs::path script = testsupport::testdataRoot() / "schedule" / "sch.py";
    std::string out = ostest::RunCommand("python3 '" + script.string() + "' dump '" + file.string() + "' 2>&1", &status);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    // The failure text can never equal a dump, which starts with "type", so a script that does not
    // run fails the comparison.
    return status == 0 ? out : "<sch.py failed: " + out + ">";
}

TEST(ScheduleDumpTest, GoldenFilesReadTheSameInPython) {
    for (const char* name : {"empty.SCH", "plain3.SCH", "is2.SCH"}) {
        const fs::path file = testsupport::testdataRoot() / "schedule" / name;
        const ScheduleFileContents schedule = ReadScheduleFile(file);
        ASSERT_TRUE(schedule.valid) << name << ": " << schedule.error;
        EXPECT_EQ(DumpSchedule(schedule), PythonDump(file)) << name;
        std::string bytes, error;
        ASSERT_TRUE(RoundTripSchedule(file, &bytes, &error)) << error;
        EXPECT_EQ(bytes, os::ReadWholeFile(file)) << name;
    }
}

TEST(ScheduleDumpTest, WrittenFilesReadTheSameInPython) {
    // The values are picked to strain the formatters: characters that need escaping, negative and
    // tiny numbers, fractions with no exact binary form, and the smallest 32-bit integer.
    ScheduleInformationBlock s;
    SetFieldText(s.name, "Mixed\"\\");
    s.site.siteStatus = 1;
    SetFieldText(s.site.siteName, "caf\xc3\xa9 site");
    SetFieldText(s.site.antennaNumber, "0123456789abcdef");
    s.site.antennaHeight = -0.1;
    s.site.reserved[7] = 0xAB;
    s.position.positionStatus = 2;
    s.position.time = 1.0 / 3;
    s.position.longitude = -1e-300;
    // An hour is 360000 units of the time of week, so the session runs from 23 h to 1 h.
    s.start = GPSTEMPS(2345, 23 * 360000);
    s.stop = GPSTEMPS(2345, 1 * 360000);  // rolls over to the next day
    s.weekdays[0] = s.weekdays[6] = 0xFF;
    s.reserved1 = INT32_MIN;
    for (int i = 0; i < 4; ++i) {
        LogInfoStruct log;
        log.logIndex = 12 + i;
        log.port = 1 + i;
        log.trigger = i % 2;
        log.period = 0.05 * i;
        log.offset = 1e-5 * i;
        SetFieldText(log.description, std::string(109, static_cast<char>('a' + i)));
        s.logs.push_back(log);
    }
    // A session with an empty name sits between two full ones, so a reader that loses its place in
    // it goes wrong on the third.
    ScheduleInformationBlock empty;
    SetFieldText(empty.name, "");
    testsupport::TempDir dir;
    const fs::path file = dir / "W.SCH";
    std::string error;
    ASSERT_TRUE(WriteScheduleFile(file, 7, std::vector{s, empty, s}, &error)) << error;
    const ScheduleFileContents schedule = ReadScheduleFile(file);
    ASSERT_TRUE(schedule.valid) << schedule.error;
    // The stop at 1 h lies before the start at 23 h and comes back a day later: 1 + 24 = 25 h.
    EXPECT_EQ(schedule.sessions[0].stop.GetTimeOfWeek(), 25 * 360000);
    EXPECT_EQ(DumpSchedule(schedule), PythonDump(file));
}

TEST(GroupsToolTest, ListsAndShowsTheStore) {
    testsupport::TempDir dir;
    os::FolderLayout layout;
    layout.programFile = dir / "groups";
    layout.userConfigFolder = dir.path();
    layout.userDataFolder = layout.shareFolder = layout.tempFolder = dir.path();
    VDirectoryServer server(layout);
    os::RegistryStore registry(dir / "registry.ini");
    // The type is set before the store is made, since it selects the dialect whose group names are
    // expected below.
    PRegistryHelper(registry, "Software\\Travek\\Orbelle").SetDWord("ConfigType", 2);
    VQuintabeGroupHelper store(&server, registry);
    store.EnsureDefaultGroups();
    EXPECT_EQ(ListGroups(store),
              "1_IS=Powerup\n2_IS=Static\n3_IS=RTK_Base\n4_IS=CMR_Base\n5_IS=RTCM_1819\n6_IS=DGPS_Base\n");
    EXPECT_EQ(ShowGroup(store, "DGPS_Base"),
              "group DGPS_Base\n"
              "  log 1 index=10 trigger=1 period=1 offset=0 port=2 description=\"RTCM differential corrections\"\n"
              "  site status=0 name=\"0\" model=\"0\" height=0 number=\"0\" minsats=4 cutoff=0 autolog=0 "
              "reserved=0000000000000000\n"
              "  position status=2 lat=0 lon=0 height=0 time=0.025000000000000001 horizontal=0 vertical=0\n");
    // The first 28 characters are the heading, its line end and one blank of the next line's
    // indent; the records themselves are left open.
    EXPECT_EQ(ShowGroup(store, "Nothing").substr(0, 28), "group Nothing (not listed)\n ");
}

}  // namespace

/*
 * Tests the schedule file format from both ends: bytes built in memory are read back, golden files
 * are read and rewritten byte for byte, and the writer is given input it has to refuse. Writing
 * follows a fixed order of receiver type, header, count and sessions, and a file on disk changes
 * when Close is called. Damaged input is made with a helper that goes round the writer's checks,
 * because the writer would not produce it. Apart from the golden files and the last test, the work
 * stays in memory.
 */
#include "win/apps/dunmoth/quintabe/schedfile.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

namespace {

namespace fs = std::filesystem;

ScheduleInformationBlock Session(const char* name, int logs) {
    ScheduleInformationBlock s;
    SetFieldText(s.name, name);
    s.site.minSats = 4;
    // Times are in hundredths of a second, so 360000 is one hour and this session runs from 8:00
    // to 9:00.
    s.start = GPSTEMPS(0, 8 * 360000);
    s.stop = GPSTEMPS(0, 9 * 360000);
    s.weekdays[1] = 1;
    for (int i = 0; i < logs; ++i) {
        LogInfoStruct log;
        // Indexes count up from 0, so small lists are valid in both dialects and a test can break
        // one field at a time.
        log.logIndex = i;
        log.port = 1;
        log.trigger = 1;
        log.period = 1;
        s.logs.push_back(log);
    }
    return s;
}

ScheduleInformationBlock FarStart() {
    ScheduleInformationBlock s = Session("Static", 0);
    // Starts at hour 58 while the stop stays at hour 9. Even a stop moved one day on, to hour 33,
    // comes before the start.
    s.start = GPSTEMPS(0, 2 * 24 * 360000 + 10 * 360000);
    return s;
}

// A schedule's bytes: the header of the given revision, the count text as
// given and the sessions.
std::string ScheduleBytes(int receiverType, const std::string& countText,
                          const std::vector<ScheduleInformationBlock>& sessions) {
    TFileSchedule file(std::string(), std::ios::out);
    file.SetReceiverType(receiverType);
    file.WriteHeader();
    // The count and the sessions are appended by hand instead of through SetCount and WriteBlocks,
    // which would refuse the invalid ones that the reader tests need.
    std::ostringstream body;
    body << countText;
    for (const auto& s : sessions) WriteScheduleBlock(body, s);
    return file.Bytes() + body.str();
}

ScheduleFileContents Read(const std::string& bytes) {
    TFileSchedule file(bytes, std::ios::in);
    return ReadScheduleFile(file);
}

std::string Golden(const char* name) {
    // A missing golden file yields text that is no valid schedule, so the tests fail on a check
    // instead of on an empty optional.
    return os::ReadWholeFile(testsupport::testdataRoot() / "schedule" / name).value_or("<missing>");
}

TEST(ScheduleFileTest, GoldenFilesReadAndWriteBackByteForByte) {
    for (const char* name : {"empty.SCH", "plain3.SCH", "is2.SCH"}) {
        const std::string bytes = Golden(name);
        const ScheduleFileContents schedule = Read(bytes);
        ASSERT_TRUE(schedule.valid) << name << ": " << schedule.error;
        TFileSchedule copy(std::string(), std::ios::out);
        // The type is taken from the file just read because it decides the revision bytes in the
        // header; another type would break the byte comparison.
        copy.SetReceiverType(schedule.receiverType);
        copy.WriteHeader();
        copy.SetCount(static_cast<short>(schedule.sessions.size()));
        ASSERT_TRUE(copy.WriteBlocks(schedule.sessions)) << copy.ErrorText();
        EXPECT_EQ(copy.Bytes(), bytes) << name;
    }
    const ScheduleFileContents plain = Read(Golden("plain3.SCH"));
    EXPECT_EQ(plain.receiverType, 1);
    ASSERT_EQ(plain.sessions.size(), 3u);
    EXPECT_EQ(FieldText(plain.sessions[0].name), "Static");
    EXPECT_EQ(FieldText(plain.sessions[0].site.antennaModel), "AT502");
    EXPECT_EQ(plain.sessions[0].position.latitude, -33.5);
    ASSERT_EQ(plain.sessions[0].logs.size(), 3u);
    EXPECT_EQ(plain.sessions[0].logs[0].period, 10.0);
    EXPECT_EQ(plain.sessions[1].logs[1].offset, 0.5);
    // Reserved fields are carried through reading and writing, not zeroed.
    EXPECT_EQ(plain.sessions[2].reserved2, -1);
    // Receiver type 6 is the IS dialect, whose logs go up to index 15.
    const ScheduleFileContents is = Read(Golden("is2.SCH"));
    EXPECT_EQ(is.receiverType, 6);
    EXPECT_EQ(is.sessions[0].logs[2].logIndex, 15);
    EXPECT_EQ(Read(Golden("empty.SCH")).sessions.size(), 0u);
}

TEST(ScheduleFileTest, LayoutOfTheHeaderCountAndSessions) {
    const std::string empty = ScheduleBytes(1, "0", {});
    EXPECT_EQ(empty.size(), 129u);
    // The length is given because the text contains a null that would otherwise end it.
    EXPECT_EQ(empty.substr(0, 18), std::string("Quintabe Schedule\0", 18));
    // Byte 60 is the end-of-file mark, 61 to 67 the maker tag, 68 the file type, and 69 and 70 the
    // revision. The literal holds 11 characters, so the twelfth compared byte is its own
    // terminator and byte 71 must be zero.
    EXPECT_EQ(empty.substr(60, 12), std::string("\x1AVELMORA\0\x02\x01", 12));  // type 0, revision 2.1
    EXPECT_EQ(empty.back(), '0');

    TFileSchedule file(std::string(), std::ios::out);
    file.WriteHeader();  // no receiver type given: revision 2.1
    file.SetCount(2);
    const std::vector<ScheduleInformationBlock> sessions = {Session("A", 0), Session("B", 3)};
    ASSERT_TRUE(file.WriteBlocks(sessions));
    // 128 bytes of header, one digit of count, 198 bytes for a session without logs and 624 for
    // one with three. A log therefore takes (624 - 198) / 3 = 142 bytes.
    EXPECT_EQ(file.Bytes().size(), 128u + 1 + 198 + 624);
    EXPECT_EQ(Read(file.Bytes()).receiverType, 1);
}

TEST(ScheduleFileTest, CountMustBeZeroToThirtyFive) {
    const std::vector<ScheduleInformationBlock> many(36, Session("Static", 0));
    struct Case {
        std::string count;
        std::size_t sessions;
        bool valid;
    } cases[] = {{"0", 0, true},   {"35", 35, true},  {" \n3", 3, true}, {"36", 36, false},
                 {"37", 36, false}, {"-1", 0, false}, {"", 0, false},    {"99999999", 0, false}};
    for (const auto& c : cases) {
        const std::vector<ScheduleInformationBlock> sessions(many.begin(), many.begin() + c.sessions);
        const ScheduleFileContents schedule = Read(ScheduleBytes(2, c.count, sessions));
        EXPECT_EQ(schedule.valid, c.valid) << "count '" << c.count << "': " << schedule.error;
        // A refused file gives back no sessions, not the ones read before the problem was found.
        EXPECT_EQ(schedule.sessions.size(), c.valid ? c.sessions : 0u) << c.count;
    }
    EXPECT_EQ(Read(ScheduleBytes(2, "36", many)).error, "The file claims 36 sessions; a schedule holds 0 to 35");
}

TEST(ScheduleFileTest, HeaderChecks) {
    // Receiver type 3 gives revision 2.3, so changing byte 69 alone makes 3.3 and byte 70 alone
    // makes 2.9. The major number must be 2, while an unfamiliar minor number is accepted.
    std::string bytes = ScheduleBytes(3, "0", {});
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        bool valid;
    } cases[] = {
        {"as written", [](std::string&) {}, true},
        {"another file type", [](std::string& b) { b[68] = 5; }, true},
        {"file type 37", [](std::string& b) { b[68] = 37; }, false},
        {"no end-of-file byte", [](std::string& b) { b[60] = 0; }, false},
        {"other maker tag", [](std::string& b) { b[61] = 'X'; }, false},
        {"revision 3.3", [](std::string& b) { b[69] = 3; }, false},
        {"revision 2.9", [](std::string& b) { b[70] = 9; }, true},
        {"short header", [](std::string& b) { b.resize(100); }, false},
    };
    for (const auto& c : cases) {
        std::string changed = bytes;
        c.change(changed);
        EXPECT_EQ(Read(changed).valid, c.valid) << c.what;
    }
    // Type 8 is no receiver type: revision 0.0, which no reader accepts.
    const ScheduleFileContents eight = Read(ScheduleBytes(8, "0", {}));
    EXPECT_FALSE(eight.valid);
    EXPECT_EQ(eight.error, "The file's revision is 0.0; a schedule file has revision 2");
    // A tab between the header and the count is skipped like any white space, and the type still
    // comes from the header.
    EXPECT_EQ(Read(bytes.substr(0, 128) + std::string(1, '\x09') + "0").receiverType, 3);
}

TEST(ScheduleFileTest, StopBeforeStartEndsTheNextDay) {
    ScheduleInformationBlock night = Session("Static", 1);
    night.start = GPSTEMPS(0, 22 * 360000);
    night.stop = GPSTEMPS(0, 2 * 360000);
    const std::string first = ScheduleBytes(1, "1", {night});
    const ScheduleFileContents once = Read(first);
    ASSERT_TRUE(once.valid) << once.error;
    // 22:00 to 2:00 passes midnight, so a day is added to the stop: 2 + 24 = 26 hours, with the
    // week unchanged.
    EXPECT_EQ(once.sessions[0].stop.GetTimeOfWeek(), 26 * 360000);
    EXPECT_EQ(once.sessions[0].stop.GetWeek(), 0);
    // Written again, it stays as it is.
    EXPECT_EQ(Read(ScheduleBytes(1, "1", once.sessions)).sessions, once.sessions);

    // Adding a day means adding 8640000, and just 10 units are left below the limit.
    night.stop = GPSTEMPS(0, INT32_MAX - 10);
    night.start = GPSTEMPS(100, 0);
    EXPECT_FALSE(Read(ScheduleBytes(1, "1", {night})).valid);  // would leave the 32-bit time

    // Ending a day later would still be before the start: refused, not moved
    // by a day at every read.
    night.start = GPSTEMPS(0, 3 * 24 * 360000 + 22 * 360000);
    night.stop = GPSTEMPS(0, 2 * 360000);
    const ScheduleFileContents far = Read(ScheduleBytes(1, "1", {night}));
    EXPECT_FALSE(far.valid);
    EXPECT_NE(far.error.find("starts more than a day after it stops"), std::string::npos) << far.error;
}

TEST(ScheduleFileTest, EverySessionIsCheckedInTheFilesDialect) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        int receiverType;
        std::function<void(ScheduleInformationBlock&)> change;
        bool valid;
    } cases[] = {
        {"as made", 1, [](auto&) {}, true},
        {"port 4", 1, [](auto& s) { s.logs[0].port = 4; }, true},
        {"port 0", 1, [](auto& s) { s.logs[0].port = 0; }, false},
        {"port 5", 1, [](auto& s) { s.logs[1].port = 5; }, false},
        {"trigger 2", 1, [](auto& s) { s.logs[0].trigger = 2; }, false},
        {"period 3600", 1, [](auto& s) { s.logs[0].period = 3600; }, true},
        {"period 3600.5", 1, [](auto& s) { s.logs[0].period = 3600.5; }, false},
        {"period NaN", 1, [nan](auto& s) { s.logs[0].period = nan; }, false},
        {"plain index 11", 1, [](auto& s) { s.logs[0].logIndex = 11; }, true},
        {"plain index 12", 4, [](auto& s) { s.logs[0].logIndex = 12; }, false},
        {"IS index 15", 2, [](auto& s) { s.logs[0].logIndex = 15; }, true},
        {"IS index 16", 7, [](auto& s) { s.logs[0].logIndex = 16; }, false},
        {"negative index", 2, [](auto& s) { s.logs[0].logIndex = -1; }, false},
        {"position status 3", 1, [](auto& s) { s.position.positionStatus = 3; }, true},
        {"position status 4", 1, [](auto& s) { s.position.positionStatus = 4; }, false},
        {"latitude -90", 1, [](auto& s) { s.position.latitude = -90; }, true},
        {"latitude 90.001", 1, [](auto& s) { s.position.latitude = 90.001; }, false},
        {"longitude -360", 1, [](auto& s) { s.position.longitude = -360; }, true},
        {"longitude NaN", 1, [nan](auto& s) { s.position.longitude = nan; }, false},
        {"height -1000.5", 1, [](auto& s) { s.position.height = -1000.5; }, false},
        {"time 100", 1, [](auto& s) { s.position.time = 100; }, true},
        {"horizontal -0.1", 1, [](auto& s) { s.position.horizontal = -0.1; }, false},
        {"vertical 101", 1, [](auto& s) { s.position.vertical = 101; }, false},
        {"site status 2", 1, [](auto& s) { s.site.siteStatus = 2; }, false},
        {"antenna height 100.5", 1, [](auto& s) { s.site.antennaHeight = 100.5; }, false},
        {"minimum satellites 10", 1, [](auto& s) { s.site.minSats = 10; }, false},
        {"elevation mask 90", 1, [](auto& s) { s.site.eCutoff = 90; }, true},
        {"elevation mask -1", 1, [](auto& s) { s.site.eCutoff = -1; }, false},
    };
    for (const auto& c : cases) {
        ScheduleInformationBlock bad = Session("Static", 2);
        c.change(bad);
        // The changed session comes second, behind a good one, so the number in the message is
        // tested too and a reader that checks just the first session is caught.
        const ScheduleFileContents schedule = Read(ScheduleBytes(c.receiverType, "2", {Session("Ok", 1), bad}));
        EXPECT_EQ(schedule.valid, c.valid) << c.what << ": " << schedule.error;
        if (!c.valid) {
            EXPECT_EQ(schedule.error.rfind("Session 2 has ", 0), 0u) << schedule.error;
        }
    }
    ScheduleInformationBlock bad = Session("Static", 2);
    bad.logs[1].port = 5;
    // The check on its own names no session; the reader puts "Session 2 " in front. Logs are
    // counted from 1 in the text, so logs[1] is log 2.
    EXPECT_EQ(SessionProblem(bad, QuintabeDialect::Plain), "has in log 2 the port 5, outside 1 to 4");
}

TEST(ScheduleFileTest, ACutOrDamagedFileNeverReadsAsValid) {
    const std::string whole = Golden("plain3.SCH");
    ASSERT_TRUE(Read(whole).valid);
    // Tries every shorter length, so a cut inside the header, the count, a session or a log has to
    // be noticed.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(Read(whole.substr(0, size)).valid) << "cut to " << size;

    // The first session's log count, at 129 + 186.
    for (int32_t count : {-1, 4, INT32_MAX}) {
        std::string damaged = whole;
        // Stores the count with its lowest byte first, as the file does, whatever the byte order
        // of the machine.
        for (int i = 0; i < 4; ++i) damaged[129 + 186 + i] = static_cast<char>(count >> (8 * i));
        const ScheduleFileContents schedule = Read(damaged);
        EXPECT_FALSE(schedule.valid) << count;
        EXPECT_NE(schedule.error.find("Session 1"), std::string::npos) << schedule.error;
    }
}

TEST(ScheduleFileTest, WriterRefusesWhatCouldNotBeReadBack) {
    testsupport::TempDir dir;
    const fs::path path = dir / "S.SCH";
    // The old content is the witness: after each refusal the file must still read "old", so
    // opening it for output must not truncate it.
    ASSERT_TRUE(os::SaveFileAtomically(path, "old"));
    struct Case {
        const char* what;
        std::vector<ScheduleInformationBlock> sessions;
        short count;
        int receiverType;
        const char* error;
    } cases[] = {
        {"36 sessions", std::vector<ScheduleInformationBlock>(36, Session("Static", 0)), 36, 1,
         "A schedule holds at most 35 sessions, not 36"},
        {"count beyond the sessions", {Session("Static", 0)}, 2, 7, "The count 2 is more than the 1 sessions given"},
        {"name with a leading digit", {Session("Static", 0), Session("2STATIC", 1)}, 2, 3,
         "Session 2 is named \"2STATIC\": a configuration name must not begin with a digit"},
        {"receiver type 8", {Session("Static", 0)}, 1, 8,
         "The receiver type is not one of 1 to 7, so the schedule could not be read back"},
        {"start two days after the stop", {FarStart()}, 1, 1, "Session 1 starts more than a day after it stops"},
    };
    for (const auto& c : cases) {
        TFileSchedule file(path, std::ios::out);
        file.SetReceiverType(c.receiverType);
        file.WriteHeader();
        file.SetCount(c.count);
        EXPECT_FALSE(file.WriteBlocks(c.sessions)) << c.what;
        // Once WriteBlocks has refused, Close must fail as well instead of saving a partial
        // schedule, and the first error text has to survive it.
        EXPECT_FALSE(file.Close()) << c.what;
        EXPECT_EQ(file.ErrorText(), c.error);
        EXPECT_EQ(os::ReadWholeFile(path), "old") << c.what;
    }
    std::string error;
    EXPECT_FALSE(WriteScheduleFile(path, 1, std::vector<ScheduleInformationBlock>(40, Session("S", 0)), &error));
    EXPECT_EQ(os::ReadWholeFile(path), "old");

    {  // Nothing is saved without Close.
        TFileSchedule file(path, std::ios::out);
        file.WriteHeader();
        file.SetCount(0);
        EXPECT_TRUE(file.WriteBlocks({}));
    }
    EXPECT_EQ(os::ReadWholeFile(path), "old");

    const std::vector<ScheduleInformationBlock> sessions = {Session("Static", 2), Session("RTK", 0)};
    ASSERT_TRUE(WriteScheduleFile(path, 5, sessions, &error)) << error;
    const ScheduleFileContents back = ReadScheduleFile(path);
    ASSERT_TRUE(back.valid) << back.error;
    EXPECT_EQ(back.receiverType, 5);
    ASSERT_EQ(back.sessions.size(), 2u);
    EXPECT_EQ(back.sessions[0].logs, sessions[0].logs);
    // Session leaves logCount unset, so the 2 read back shows that the writer stores the length of
    // the log list.
    EXPECT_EQ(back.sessions[0].logCount, 2);
    // A file that cannot be opened is reported like a damaged one, through the valid flag and the
    // error text, not by an exception.
    EXPECT_FALSE(ReadScheduleFile(dir / "missing.SCH").valid);
    EXPECT_EQ(ReadScheduleFile(dir / "missing.SCH").error, "The schedule file cannot be opened");
}

}  // namespace

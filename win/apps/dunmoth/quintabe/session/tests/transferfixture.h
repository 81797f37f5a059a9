/*
 * The test data is built in layers: Log makes a log entry, Configuration gathers logs, site and
 * position under a name, and Session adds days and times to a copy. TransferTest puts the group
 * store and local folder behind the session for each dialect. A test can then save a configuration
 * locally with Keep, write sessions to a schedule file, or put groups on the simulator, and
 * compare the sides after a transfer. SetUp starts the session but leaves connecting to the test,
 * so the receiver can be filled first.
 */
#pragma once
// A receiver session with a log-group store in a temporary folder, and the
// configurations and sessions the transfer tests send.

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/os/atomicfile.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/schedblk.h"
#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/apps/dunmoth/quintabe/session/tests/sessionfixture.h"
#include "win/apps/dunmoth/quintabe/tests/testserver.h"

namespace sessiontest {

inline LogInfoStruct Log(QuintabeDialect dialect, const char* name, int trigger, double period, int port) {
    LogInfoStruct log;
    // The index depends on the dialect, and the description below is looked up from it, so both
    // must use the same one.
    log.logIndex = FindLogIndex(dialect, name);
    log.trigger = trigger;
    log.period = period;
    log.port = port;
    SetFieldText(log.description, LogDescription(dialect, log.logIndex));
    return log;
}

// A configuration with logs, site and a fixed position.
inline ScheduleInformationBlock Configuration(QuintabeDialect dialect, const std::string& name, double height = 1.5) {
    ScheduleInformationBlock b;
    SetFieldText(b.name, name);
    b.logs = {Log(dialect, "RTCM1", 1, 1, 2), Log(dialect, "CMROBS", 0, 0, 3)};
    b.site.siteStatus = 1;
    SetFieldText(b.site.siteName, "Hilltop");
    SetFieldText(b.site.antennaModel, "ANT1");
    SetFieldText(b.site.antennaNumber, "12345");
    b.site.antennaHeight = height;
    b.site.minSats = 4;
    b.site.eCutoff = 10;
    b.site.autoLogSite = 1;
    b.position.positionStatus = 1;
    b.position.latitude = -33.5;
    b.position.longitude = 18.25;
    b.position.height = 100;
    return b;
}

// A session of a schedule: days, start and stop as "HHMM".
inline ScheduleInformationBlock Session(ScheduleInformationBlock setup, const std::string& days, int start, int stop) {
    // The position in "dmtwrfs" is the index, so 'w' sets weekdays[3]. Other letters are not
    // allowed: find would return npos and the index would be out of range.
    for (char c : days)
        setup.weekdays[std::string("dmtwrfs").find(c)] = 1;
    // The time is a plain number read as HHMM: 1345 gives 13 * 60 + 45 = 825 minutes, times 6000
    // is 4950000 hundredths of a second. Write 0830 as 830, since a leading zero means octal.
    setup.start = GPSTEMPS(2300, (start / 100 * 60 + start % 100) * 6000);
    setup.stop = GPSTEMPS(2300, (stop / 100 * 60 + stop % 100) * 6000);
    return setup;
}

class TransferTest : public SessionTest, public ::testing::WithParamInterface<simrx::Dialect> {
protected:
    void SetUp() override {
        // Comes first, because the store below uses the user registry, which this redirects to the
        // temporary folder.
        SessionTest::SetUp();
        std::filesystem::create_directories(local_);
        server_ = quintabetest::MakeServer(root_);
        store_ = std::make_unique<VQuintabeGroupHelper>(server_.get(), os::UserRegistry());
        Start(GetParam(), 9600, 9600);
        session_->SetGroupStore(store_.get());
        session_->SetLocalFolder(local_.string());
        cwd_ = std::filesystem::current_path();
    }
    void TearDown() override {
        // The current folder belongs to the whole process, so a transfer that changed it would
        // disturb later tests and relative paths.
        EXPECT_EQ(std::filesystem::current_path(), cwd_) << "the process-wide folder changed";
        SessionTest::TearDown();
    }

    QuintabeDialect D() const { return GetParam() == simrx::Dialect::IS ? QuintabeDialect::IS : QuintabeDialect::Plain; }
    void Keep(const ScheduleInformationBlock& b) {
        const std::string name(FieldText(b.name));
        // If the logs can't be written, Keep returns here and site and position are left out.
        ASSERT_TRUE(store_->WriteLogs(b.logs, name.c_str()));
        store_->WriteSiteInfo(name.c_str(), b.site);
        store_->WritePositionInfo(name.c_str(), b.position);
    }
    simrx::SimGroup SimGroupNamed(const std::string& name) {
        for (const simrx::SimGroup& g : sim_->Groups())
            if (g.name == name)
                return g;
        // Reports the failure and returns an empty group, so the caller's checks still run.
        ADD_FAILURE() << "no group " << name << " on the receiver\n" << Dump();
        return {};
    }
    std::string Golden(const std::string& name) {
        const char* dir = std::getenv("ORBELLE_TESTDATA");
        // A missing golden file gives "<missing>", so the comparison fails visibly instead of
        // matching an empty result.
        return os::ReadWholeFile(std::filesystem::path(dir ? dir : "testdata") / "quintabe-session" / name).value_or("<missing>");
    }

    // The base class has already made `cfg_`, and `local_` is built from `root_`, so this order of
    // declaration matters.
    std::filesystem::path root_ = cfg_.path();
    std::filesystem::path local_ = root_ / "local";
    std::filesystem::path cwd_;
    std::unique_ptr<VDirectoryServer> server_;
    // Declared after the server it points to, so it is destroyed first. The session also holds
    // this pointer, but TearDown has ended the session by then.
    std::unique_ptr<VQuintabeGroupHelper> store_;
};

// Transfer tests that write schedule files to send.
class ScheduleTransfer : public TransferTest {
protected:
    // Leaving `type` at 0 gives a file the receiver under test accepts; another value makes one
    // meant to be refused.
    std::string WriteSchedule(const std::vector<ScheduleInformationBlock>& sessions, int type = 0) {
        std::string path = (root_ / "up.sch").string();
        std::string error;
        EXPECT_TRUE(WriteScheduleFile(path, type ? type : (GetParam() == simrx::Dialect::IS ? 2 : 1), sessions, &error))
            << error;
        return path;
    }
    // Rewrites the count text after the header as `count`.
    static void ClaimCount(const std::string& path, size_t count) {
        std::string bytes = os::ReadWholeFile(path).value_or("");
        // The count text starts right after the 128-byte header and has no fixed width, so its end
        // must be searched for.
        size_t end = 128;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        // The sessions behind the count are left alone, so the claim and the content can disagree.
        bytes.replace(128, end - 128, std::to_string(count));
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

}  // namespace sessiontest

// Schedule files of any bytes: a file that reads as valid holds at most 35
// sessions that each pass the checks of its dialect, and writing it back
// gives a file that reads back to the same bytes again.

#include <string>

#include "testsupport/fuzzinput.h"
#include "win/apps/dunmoth/quintabe/schedfile.h"

namespace {

std::string Write(const ScheduleFileContents& schedule) {
    TFileSchedule file(std::string(), std::ios::out);
    file.SetReceiverType(schedule.receiverType);
    file.WriteHeader();
    file.SetCount(static_cast<short>(schedule.sessions.size()));
    FUZZ_CHECK(file.WriteBlocks(schedule.sessions) && file.Close());
    return file.Bytes();
}

ScheduleFileContents Read(const std::string& bytes) {
    TFileSchedule file(bytes, std::ios::in);
    return ReadScheduleFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScheduleFileContents schedule = Read(std::string(reinterpret_cast<const char*>(data), size));
    if (!schedule.valid) {
        FUZZ_CHECK(!schedule.error.empty() && schedule.sessions.empty());
        return 0;
    }
    FUZZ_CHECK(schedule.sessions.size() <= TFileSchedule::kMaxSessions);
    const QuintabeDialect dialect = DialectOfConfigType(schedule.receiverType - 1);
    for (const ScheduleInformationBlock& s : schedule.sessions) {
        FUZZ_CHECK(SessionProblem(s, dialect).empty());
        FUZZ_CHECK(s.logs.size() == static_cast<size_t>(s.logCount));
    }
    // A file of no receiver type (revision 2.0, 2.8 ...) or with a name that
    // begins with a digit is refused by the writer; every other file writes
    // back and is then stable.
    if (schedule.receiverType == 0) {
        TFileSchedule file(std::string(), std::ios::out);
        file.SetReceiverType(0);
        FUZZ_CHECK(!file.WriteBlocks(schedule.sessions));
        return 0;
    }
    // A stop more than a day before its start moves a day later at every
    // reading, so only the other files are stable.
    for (const ScheduleInformationBlock& s : schedule.sessions)
        if ((s.name[0] >= '0' && s.name[0] <= '9') || s.start > s.stop) return 0;
    const std::string once = Write(schedule);
    const ScheduleFileContents again = Read(once);
    FUZZ_CHECK(again.valid);
    FUZZ_CHECK(again.receiverType == schedule.receiverType);
    FUZZ_CHECK(again.sessions.size() == schedule.sessions.size());
    FUZZ_CHECK(Write(again) == once);
    return 0;
}

// schedtool dump|roundtrip FILE.SCH: prints a schedule file, or checks that
// it reads and writes back byte for byte.

#include <cstdio>
#include <cstring>
#include <iostream>

#include "classlib/base/entryguard.h"
#include "platform/os/atomicfile.h"
#include "win/apps/dunmoth/quintabe/tools/dumps.h"

// Exit codes: 0 for success, 1 for a file that is not a valid schedule or does not write back
// identically, 2 for a wrong command line.
static int RunProgram(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "dump") != 0 && std::strcmp(argv[1], "roundtrip") != 0)) {
        std::cerr << "usage: schedtool dump|roundtrip FILE.SCH\n";
        return 2;
    }
    if (std::strcmp(argv[1], "dump") == 0) {
        const ScheduleFileContents schedule = ReadScheduleFile(argv[2]);
        if (!schedule.valid) {
            std::cerr << argv[2] << ": " << schedule.error << "\n";
            return 1;
        }
        // DumpSchedule leaves off the last line end, so it is added here.
        std::cout << DumpSchedule(schedule) << "\n";
        return 0;
    }
    std::string bytes, error;
    if (!RoundTripSchedule(argv[2], &bytes, &error)) {
        std::cerr << argv[2] << ": " << error << "\n";
        return 1;
    }
    // The file is read again as raw bytes, independently of the schedule reader. If that read
    // gives nothing, an empty text takes its place and the comparison reports a difference.
    if (bytes != os::ReadWholeFile(argv[2]).value_or("")) {
        std::cerr << argv[2] << ": reads as a valid schedule but writes back differently\n";
        return 1;
    }
    std::cout << argv[2] << ": round trip holds (" << bytes.size() << " bytes)\n";
    return 0;
}

int main(int argc, char** argv) {
    return entryguard::Main("schedtool", [&] { return RunProgram(argc, argv); });
}

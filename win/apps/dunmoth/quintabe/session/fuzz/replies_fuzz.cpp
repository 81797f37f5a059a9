// A receiver's reply of any bytes (the first byte picks the dialect), read
// the ways the session reads replies: a group record parses into logs of the
// dialect's table whose commands are clean single lines; schedule records
// keep clean names; the record walk and the failure test hold.

#include <string>
#include <string_view>
#include <vector>

#include "testsupport/fuzzinput.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/session/groupwire.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool is = data[0] & 1;
    const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
    const QuintabeDialect dialect = is ? QuintabeDialect::IS : QuintabeDialect::Plain;

    ScheduleInformationBlock block;
    SetFieldText(block.name, "X");
    if (wire::ParseGroupRecord(reply, is, &block)) {
        for (const LogInfoStruct& log : block.logs)
            FUZZ_CHECK(LogName(dialect, log.logIndex) != nullptr);
        std::vector<std::string> commands;
        FUZZ_CHECK(wire::ConfigurationCommands(block, "X", is, &commands));
        for (const std::string& c : commands)
            FUZZ_CHECK(wire::Printable(c));
    } else {
        FUZZ_CHECK(block.logs.empty());
    }

    const char mark = is ? '#' : '$';
    for (std::string_view record : wire::Records(reply, mark)) {
        FUZZ_CHECK(!record.empty() && record[0] == mark);
        wire::ScheduleRecord r;
        if (is ? wire::ParseIsScheduleRecord(record, &r) : wire::ParsePlainScheduleRecord(record, &r))
            FUZZ_CHECK(!r.group.empty() && wire::Printable(r.group));
    }
    (void)wire::IsFailureReply(reply);
    for (const std::string& t : wire::SplitTokens(reply, ", "))
        FUZZ_CHECK(!t.empty() && t.find_first_of(", ") == std::string::npos);
    return 0;
}

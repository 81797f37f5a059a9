#pragma once
// The text rules of the receiver command dialects: command forms and the
// small parsers the replies need.

#include <string>
#include <string_view>
#include <vector>

struct ReceiverSerialSettings;

namespace wire {

// Reply loops stop after this many lines whatever the receiver sends.
inline constexpr int kMaxReplyLines = 2000;

// The port command of a dialect at `baud`:
// "COM%d %ld, %c, %d, %d, CTS, OFF" or "COM COM%d %ld %c %d %d CTS OFF".
std::string PortCommand(bool is, const ReceiverSerialSettings& s, long baud);
// Whether a probe reply shows a receiver. Plain: 'C' first, 'o' second or
// 'm' third, but not the echo of `command` itself; IS: CR LF "<OK" in any
// case.
bool ProbeAnswered(bool is, const std::string& reply, const std::string& command);

// No control characters: a receiver's text that may go into a command line,
// a settings file or a file name.
bool Printable(std::string_view text);
// The text without its control characters.
std::string WithoutControls(std::string_view text);

bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Tokens between any of the separator characters, empty ones skipped.
std::vector<std::string> SplitTokens(std::string_view text, std::string_view separators);
// The text after the n-th comma up to the next comma ("" when absent).
std::string Field(std::string_view line, int n);
// The text between the double quotes that follow the first ';'.
std::string QuotedAfterSemicolon(std::string_view line);
// A receiver's refusal: "<ERROR" or a "$MSGA" reply with CMDFAIL.
bool IsFailureReply(std::string_view reply);

}  // namespace wire

namespace wire {

// One session record of a schedule reply.
struct ScheduleRecord {
    int number = 0;
    std::string group, start, stop;
};
// "$SCHA,%d,%[^,*],%[^,*],%[^,*],..." (the text from the '$').
bool ParsePlainScheduleRecord(std::string_view record, ScheduleRecord* out);
// "...;%d,\"%[^\"*]\",\"%[^\"*]\",\"%[^\"*]\"" (the text from the '#').
bool ParseIsScheduleRecord(std::string_view record, ScheduleRecord* out);
// The records of a reply: the text from each `mark` to the next.
std::vector<std::string_view> Records(std::string_view reply, char mark);

}  // namespace wire

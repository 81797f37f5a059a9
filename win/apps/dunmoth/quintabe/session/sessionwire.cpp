/*
 * Builds the commands a receiver is sent and takes its replies apart, in functions over text that
 * keep no state between calls. The schedule parsers eat a view from the front through TakeUntil,
 * Take and TakeNumber, so each step starts where the last one stopped and the first mismatch ends
 * the parse. Records cuts a whole reply into the pieces those parsers expect. Its views point into
 * the reply, while the other functions that return text return copies.
 */
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"

#include <cstdio>

#include "win/apps/dunmoth/quintabe/session/receiversession.h"

namespace wire {

namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string PortCommand(bool is, const ReceiverSerialSettings& s, long baud) {
    char text[96];
    // The settings count ports from zero and the command from one: externalPort 0 at 9600 with
    // 'N', 8 and 1 gives "COM1 9600, N, 8, 1, CTS, OFF" in the plain form.
    std::snprintf(text, sizeof text,
                  is ? "COM COM%d %ld %c %d %d CTS OFF" : "COM%d %ld, %c, %d, %d, CTS, OFF",
                  s.externalPort + 1, baud, s.ParityLetter(), s.dataBits, s.stopBits);
    return text;
}

bool ProbeAnswered(bool is, const std::string& reply, const std::string& command) {
    if (reply.empty())
        return false;
    if (is)
        return StartsWithNoCase(reply, "\r\n<OK");
    // Our own command coming back (a line that echoes) is not a receiver.
    if (reply.compare(0, command.size(), command) == 0)
        return false;
    // One letter in its place is enough, so a reply whose first byte was garbled, such as "?om1",
    // still counts.
    return reply[0] == 'C' || (reply.size() > 1 && reply[1] == 'o') || (reply.size() > 2 && reply[2] == 'm');
}

namespace {
// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
}  // namespace

bool Printable(std::string_view text) {
    for (char c : text)
        if (IsControl(c))
            return false;
    return true;
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!IsControl(c))
            out += c;
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string> SplitTokens(std::string_view text, std::string_view separators) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = text.find_first_not_of(separators, i);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        i = end;
    }
    return tokens;
}

std::string Field(std::string_view line, int n) {
    size_t at = 0;
    // For "a,b,c", n = 1 gives "b" and n = 0 gives "a", the text before the first comma. An empty
    // field and a missing one both give "".
    for (int i = 0; i < n; ++i) {
        at = line.find(',', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    size_t end = line.find(',', at);
    return std::string(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

std::string QuotedAfterSemicolon(std::string_view line) {
    size_t semi = line.find(';');
    // The quote must follow the semicolon directly; a line without it, or without a closing quote,
    // gives "".
    if (semi == std::string_view::npos || semi + 1 >= line.size() || line[semi + 1] != '"')
        return {};
    size_t close = line.find('"', semi + 2);
    if (close == std::string_view::npos)
        return {};
    return std::string(line.substr(semi + 2, close - semi - 2));
}

// Looks at every position, since the refusal may come after an echo or other text. CMDFAIL counts
// only on the same line as its "$MSGA".
bool IsFailureReply(std::string_view reply) {
    for (size_t i = 0; i < reply.size(); ++i) {
        if (StartsWithNoCase(reply.substr(i), "<ERROR"))
            return true;
        if (StartsWithNoCase(reply.substr(i), "$MSGA") &&
            reply.substr(i, reply.find('\n', i) - i).find("CMDFAIL") != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace wire

namespace wire {

namespace {

// Reads up to (not including) any of `stops`; false when nothing was read.
bool TakeUntil(std::string_view* text, std::string_view stops, std::string* out) {
    // An empty field is a failure, and then neither the text nor the output changes.
    size_t end = text->find_first_of(stops);
    if (end == std::string_view::npos)
        end = text->size();
    if (end == 0)
        return false;
    *out = std::string(text->substr(0, end));
    text->remove_prefix(end);
    return true;
}

bool Take(std::string_view* text, char c) {
    if (text->empty() || text->front() != c)
        return false;
    text->remove_prefix(1);
    return true;
}

bool TakeNumber(std::string_view* text, int* out) {
    size_t i = 0;
    bool negative = !text->empty() && (*text)[0] == '-';
    if (negative)
        ++i;
    long value = 0;
    size_t digits = 0;
    // Nine digits at most keep the value within an int. Further digits stay in the text, so a
    // ten-digit number fails at the comma the callers expect next.
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9' && digits < 9; ++i, ++digits)
        value = value * 10 + ((*text)[i] - '0');
    if (digits == 0)
        return false;
    *out = static_cast<int>(negative ? -value : value);
    text->remove_prefix(i);
    return true;
}

}  // namespace

// The number, group and times are written as they are read, so after a false return the record may
// be partly filled.
bool ParsePlainScheduleRecord(std::string_view r, ScheduleRecord* out) {
    std::string type;
    if (!TakeUntil(&r, ",", &type) || !Take(&r, ',') || !TakeNumber(&r, &out->number) || !Take(&r, ','))
        return false;
    if (!TakeUntil(&r, ",*", &out->group) || !Take(&r, ','))
        return false;
    if (!TakeUntil(&r, ",*", &out->start) || !Take(&r, ','))
        return false;
    return TakeUntil(&r, ",*", &out->stop) && Printable(out->group);
}

bool ParseIsScheduleRecord(std::string_view r, ScheduleRecord* out) {
    size_t semi = r.find(';');
    if (semi == std::string_view::npos)
        return false;
    r.remove_prefix(semi + 1);
    if (!TakeNumber(&r, &out->number) || !Take(&r, ','))
        return false;
    std::string* fields[] = {&out->group, &out->start, &out->stop};
    for (int i = 0; i < 3; ++i) {
        // The comma stands only between fields, so it is not asked for before the first. An empty
        // pair of quotes fails in TakeUntil, which also refuses the record 0,"","","" of an empty
        // schedule.
        if ((i > 0 && !Take(&r, ',')) || !Take(&r, '"') || !TakeUntil(&r, "\"*", fields[i]) || !Take(&r, '"'))
            return false;
    }
    return Printable(out->group);
}

// Each record begins with its mark, and text before the first mark is dropped. The views are valid
// only as long as the reply's own storage.
std::vector<std::string_view> Records(std::string_view reply, char mark) {
    std::vector<std::string_view> records;
    size_t at = reply.find(mark);
    while (at != std::string_view::npos) {
        size_t next = reply.find(mark, at + 1);
        records.push_back(reply.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        at = next;
    }
    return records;
}

}  // namespace wire

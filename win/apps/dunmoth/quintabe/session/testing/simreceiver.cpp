/*
 * Plays a receiver at the far end of a serial line or socket: it gathers bytes up to CR LF, runs
 * the line as a command on its own groups, schedule and speed, and writes the answer in one of two
 * dialects. Serve reads, Handle records the line and applies planned refusals, HandleCommon takes
 * what the dialects share, and HandlePlain or HandleIS takes the rest. Serve holds StateMutex
 * while a command runs, so the handlers and their helpers use the state without locking. The
 * public calls that read or change that state from outside take the lock themselves.
 */
#include "win/apps/dunmoth/quintabe/session/testing/simreceiver.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"
#include "platform/serial/port.h"

namespace simrx {

namespace {

// Matched exactly as sent: "RGED" is a known log, "rged" is refused.
const char* const kPlainLogs[] = {"PRTKB", "REPB", "RGED", "RASB", "CMROBS", "CMRREF",
                                  "RTCAOBS", "RTCAREF", "RTCM1", "RTCM3", "RTCM22", "RTCM1819"};
// HandleIS puts the sent name in capitals before it looks here, so entries must be in capitals to
// be found.
const char* const kIsLogs[] = {"RTKPOSB", "RAWEPHEMB", "RANGECMPB", "ALMANACB", "IONUTCB", "CMROBS",
                               "CMRREF", "CMRPLUS", "RTCAOBS", "RTCAREF", "RTCM1", "RTCM1819",
                               "RTCM3", "RTCM22", "RTCM1004", "RTCM1006",
                               // the HLQ Hv series' further logs
                               "EXTLEVELSB", "GLOALMANACB", "GLOCLOCKB", "GLOEPHEMERISB", "RTCA1", "RTCAOBS2",
                               "RTCM2021", "RTCM32", "RTCM1012", "RTKPOS", "RXSTATUSEVENTB", "GPGGA", "GPGSV",
                               "GPGSA", "GPVTG", "GPZDA", "RTCM1033"};
// The IS group ports, as "groupcom"/"groupinterfacemode" and the group logs name them.
const char* const kIsPorts[] = {"COM1", "COM2", "AUX", "XCOM2", "XCOM3"};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool Same(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Words between blanks; a word in double quotes may hold blanks.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> t;
    size_t i = 0;
    while (i < line.size()) {
        size_t s = line.find_first_not_of(' ', i);
        if (s == std::string::npos)
            break;
        // A quoted word ends at the first blank after its closing quote and keeps its quotes: the
        // line "a b" c gives "a b" with the quotes, then c. A quote that is never closed takes the
        // rest of the line.
        size_t e = line.find(' ', s);
        if (line[s] == '"') {
            const size_t close = line.find('"', s + 1);
            e = close == std::string::npos ? std::string::npos : line.find(' ', close);
        }
        t.push_back(line.substr(s, e == std::string::npos ? std::string::npos : e - s));
        i = e == std::string::npos ? line.size() : e;
    }
    return t;
}

bool Number(const std::string& text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "12x" fails because strtod stops at the 'x'. Empty text
    // needs its own test, since there strtod stops at the terminator at once.
    return !text.empty() && end && *end == '\0';
}

bool Integer(const std::string& text, int* out) {
    double d = 0;
    // A whole number in decimal form passes, so "5.0" gives 5 and "5.5" is refused.
    if (!Number(text, &d) || d != static_cast<int>(d))
        return false;
    *out = static_cast<int>(d);
    return true;
}

// "a,b,c" (and the plain dialect's ",0,0" tail) into three numbers.
bool Triple(const std::string& text, double out[3]) {
    // Empty parts are kept, so "1,,3" has three parts and then fails in Number. In the five-part
    // form the last two parts are not looked at.
    std::vector<std::string> parts;
    size_t i = 0;
    for (;;) {
        size_t e = text.find(',', i);
        parts.push_back(text.substr(i, e == std::string::npos ? std::string::npos : e - i));
        if (e == std::string::npos)
            break;
        i = e + 1;
    }
    if (parts.size() != 3 && parts.size() != 5)
        return false;
    for (int k = 0; k < 3; ++k)
        if (!Number(parts[static_cast<size_t>(k)], &out[k]))
            return false;
    return true;
}

bool ValidBaud(long baud) {
    return baud == 9600 || baud == 19200 || baud == 38400 || baud == 57600 || baud == 115200;
}

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
    // Longer output is cut at 511 characters, so replies of varying length are built by appending
    // one Text result for each log, port or session.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// An IS text field: two double quotes when empty.
std::string IsText(const std::string& s) { return s.empty() ? "\"\"" : s; }

// The two low bits hold the position status and the next one the mode: a fixed position (1) in a
// kinematic group gives 5.
int ModeFlags(const SimGroup& g) { return (g.positionStatus & 3) | (g.kinematic ? 4 : 0); }

// The reverse of the port numbers AddLog gives out, so the two must change together. Port 3, the
// file, falls to the default.
const char* PortText(int port) {
    switch (port) {
    case 1: return "COM1";
    case 2: return "COM2";
    case 4: return "AUX";
    case 5: return "XCOM2";
    case 6: return "XCOM3";
    default: return "FILE";
    }
}

// A port word of an IS group, in capitals; empty when it is none.
std::string IsPort(const std::string& word) {
    const std::string upper = Upper(word);
    for (const char* p : kIsPorts)
        if (upper == p)
            return upper;
    return "";
}

}  // namespace

// The receiver keeps its own speed rule: a port command's speed is noted
// even when it is sent at another speed and so not heard.
SimReceiver::SimReceiver(Dialect dialect, uint32_t baud) : SimInstrument({}), dialect_(dialect), baud_(baud) {
    // Starts in the body, when the members that Serve uses have been initialised.
    Start();
}

namespace {
serial::testing::SimInstrument::Options Carrier(bool socket) {
    serial::testing::SimInstrument::Options options;
    options.socket = socket;
    return options;
}
}  // namespace

// With a socket there is no line speed to compare, so Handle uses socket_ to skip the speed test
// and hears each line.
SimReceiver::SimReceiver(Dialect dialect, uint32_t baud, bool socket)
    : SimInstrument(Carrier(socket)), dialect_(dialect), baud_(baud), socket_(socket) {
    Start();
}

void SimReceiver::SetVersion(const SimVersion& version) {
    std::lock_guard lock(StateMutex());
    version_ = version;
}

// Serving has to end here, while the members still exist; by the time the base destructor runs
// they are gone.
SimReceiver::~SimReceiver() { Stop(); }

uint32_t SimReceiver::Baud() const {
    std::lock_guard lock(StateMutex());
    return baud_;
}
// A pty master reports its slave's settings.
bool SimReceiver::RtsCtsOn() const {
    termios t{};
    // Also false when the settings cannot be read.
    return ::tcgetattr(LineFd(), &t) == 0 && (t.c_cflag & CRTSCTS);
}
bool SimReceiver::XonXoffOn() const {
    termios t{};
    return ::tcgetattr(LineFd(), &t) == 0 && (t.c_iflag & IXON);
}

bool SimReceiver::Asleep() const {
    std::lock_guard lock(StateMutex());
    return asleep_;
}
bool SimReceiver::ScheduleEnabled() const {
    std::lock_guard lock(StateMutex());
    return enabled_;
}
// Returns a copy, so a caller can go through it without the lock while further commands come in.
std::vector<std::string> SimReceiver::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}
std::vector<uint32_t> SimReceiver::ProbeSpeeds() const {
    std::lock_guard lock(StateMutex());
    return probeSpeeds_;
}
std::vector<SimGroup> SimReceiver::Groups() const {
    std::lock_guard lock(StateMutex());
    return groups_;
}
std::vector<SimSession> SimReceiver::Schedule() const {
    std::lock_guard lock(StateMutex());
    return schedule_;
}
void SimReceiver::AddGroup(const SimGroup& group) {
    std::lock_guard lock(StateMutex());
    groups_.push_back(group);
}
void SimReceiver::AddSession(const SimSession& session) {
    std::lock_guard lock(StateMutex());
    schedule_.push_back(session);
}
void SimReceiver::FailNext(const std::string& prefix, int error) {
    std::lock_guard lock(StateMutex());
    // Kept in small letters because Handle compares it with the line in small letters. A second
    // call with the same prefix replaces the error number of the first.
    failNext_[Lower(prefix)] = error;
}

bool SimReceiver::WaitForCommands(size_t count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(StateMutex());
    // The count is the total in commands_, not the number of new ones. Serve holds the lock until
    // Handle returns, so a command that satisfies the wait has already been carried out and
    // answered. False means the time ran out first.
    return heard_.wait_for(lock, bound, [&] { return commands_.size() >= count; });
}

void SimReceiver::Serve() {
    // Takes at most one byte a call and returns when none came, so a line builds up in pending_
    // over many calls.
    std::optional<uint8_t> byte = ReadByte(20);
    if (!byte)
        return;
    pending_.push_back(static_cast<char>(*byte));
    // Only CR LF ends a line; a lone CR or LF stays part of it. An empty line goes on to Handle as
    // well, where it is recorded but gets no answer.
    if (pending_.size() < 2 || pending_.compare(pending_.size() - 2, 2, "\r\n") != 0)
        return;
    std::string line = pending_.substr(0, pending_.size() - 2);
    pending_.clear();
    std::lock_guard lock(StateMutex());
    Handle(line);
    // Wakes the waiters even when the line was not recorded; they check the count again
    // themselves.
    heard_.notify_all();
}

void SimReceiver::Ok() { Write(dialect_ == Dialect::IS ? "\r\n<OK\r\n" : "$MSGA,0000,OK\r\n"); }

// The error number shows only in the plain form: Fail(3, "invalid log") gives
// "$MSGA,3001,CMDFAIL,0003,invalid log" there and "<ERROR:invalid log" in the IS form.
// wire::IsFailureReply recognises both.
void SimReceiver::Fail(int error, const std::string& text) {
    if (dialect_ == Dialect::IS)
        Write("\r\n<ERROR:" + text + "\r\n");
    else
        Write(Text("$MSGA,3001,CMDFAIL,%04d,%s\r\n", error, text.c_str()));
}

void SimReceiver::Handle(const std::string& line) {
    // A speed that cannot be read counts as 0.
    const uint32_t speed = serial::SpeedOf(LineFd()).value_or(0);
    const std::vector<std::string> t = Tokens(line);
    // Port commands must have "COM" in capitals, unlike the other command words, which are
    // compared without case.
    const bool portCommand = !t.empty() && t[0].compare(0, 3, "COM") == 0;
    // This has to stand before the speed test, which returns early.
    if (portCommand)
        probeSpeeds_.push_back(speed);
    if (!socket_ && speed != baud_)
        return;  // sent at another speed: noise here
    // Recorded before anything is decided, so refused, unknown and empty lines are in the list
    // too.
    commands_.push_back(line);
    if (t.empty())
        return;
    // A planned refusal works once: the entry is erased, and the same command is carried out
    // normally the next time. The error number is copied first because erasing destroys the entry.
    for (auto it = failNext_.begin(); it != failNext_.end(); ++it) {
        if (Lower(line).compare(0, it->first.size(), it->first) == 0) {
            int error = it->second;
            failNext_.erase(it);
            Fail(error, "refused");
            return;
        }
    }
    // Set anew by each command that gets this far: "sleep" alone sets it, while "sleep off" or any
    // other command clears it.
    asleep_ = Same(line, "sleep");
    // True means the command was dealt with, even if by a refusal, so the dialect handlers must
    // not answer it again.
    if (HandleCommon(t, line))
        return;
    if (dialect_ == Dialect::IS)
        HandleIS(t, line);
    else
        HandlePlain(t, line);
}

// Commands both dialects take alike (only the reply forms differ).
bool SimReceiver::HandleCommon(const std::vector<std::string>& t, const std::string& line) {
    const std::string first = Lower(t[0]);
    const std::string second = t.size() > 1 ? Lower(t[1]) : "";
    int port = 0, data = 0, stop = 0, used = 0;
    long baud = 0;
    char parity = 0;
    const char* form = dialect_ == Dialect::IS ? "COM COM%d %ld %c %d %d CTS OFF%n"
                                               : "COM%d %ld, %c, %d, %d, CTS, OFF%n";
    if (t[0].compare(0, 3, "COM") == 0) {
        // The five conversions are done before the closing "CTS, OFF" is compared, so a result of
        // 5 does not prove the line is complete. The count from %n does: it stays 0 if the ending
        // differs and falls short of the line's length if text follows. "COM1 9600, N, 8, 1, CTS,
        // OFF" must give 28.
        if (std::sscanf(line.c_str(), form, &port, &baud, &parity, &data, &stop, &used) == 5 &&
            static_cast<size_t>(used) == line.size() && ValidBaud(baud)) {
            // The plain answer begins with "Com", not "COM", so wire::ProbeAnswered does not take
            // it for an echo of the command.
            if (dialect_ == Dialect::IS)
                Write("\r\n<OK\r\n");
            else
                Write(Text("Com%d %ld,%c,%d,%d,CTS,OFF\r\n", port, baud, parity, data, stop));
            // From here on a serial line must run at the new speed for the next command to be
            // heard.
            baud_ = static_cast<uint32_t>(baud);
        } else {
            Fail(1, "Invalid command");
        }
        return true;
    }
    if (first == "schedule" && t.size() == 1)
        return SendPlainSchedule(), true;
    if (first == "sleep") {
        if (second == "off")
            Ok();
        return true;  // going to sleep: no answer
    }
    if (first == "unlogall" || (first == "schedule" && second == "enable")) {
        // A bare "unlogall" shares this branch only for its answer and leaves enabled_ as it was.
        enabled_ = enabled_ || second == "enable";
        Ok();
        return true;
    }
    if (first == "schedule" && second == "clear") {
        schedule_.clear();
        enabled_ = false;
        Ok();
        return true;
    }
    if (first == "freset") {
        // The schedule is emptied along with the groups, so the in-use test of "group clear" is
        // not needed here.
        schedule_.clear();
        enabled_ = false;
        ClearGroups();
        Ok();
        return true;
    }
    if (first == "group" && second == "clear") {
        // Sessions refer to groups by name, so a clear is refused while there are sessions that
        // could lose their group.
        if (!schedule_.empty())
            Fail(5, "groups in use");
        else {
            ClearGroups();
            Ok();
        }
        return true;
    }
    if (first == "group" && second == "del" && t.size() == 3) {
        // The search comes first because the erase below needs an element that exists; find_if
        // would otherwise return the end, which must not be erased.
        if (!FindGroup(t[2]))
            Fail(2, "no such group");
        else if (InSchedule(t[2])) {
            // The plain dialect sends a second line after this refusal, so a client that stops
            // reading at the first finds the other one ahead of its next answer.
            Fail(5, "group in use");
            if (dialect_ == Dialect::Plain)
                Write("<Error: the group is used by the schedule\r\n");
        } else {
            groups_.erase(std::find_if(groups_.begin(), groups_.end(),
                                       [&](const SimGroup& g) { return Same(g.name, t[2]); }));
            Ok();
        }
        return true;
    }
    // Nothing has been written at this point, so the dialect handler gives the only answer.
    return false;
}

void SimReceiver::HandlePlain(const std::vector<std::string>& t, const std::string& line) {
    const std::string first = Lower(t[0]);
    if (first == "group" && t.size() == 1)
        return SendPlainGroups();
    if (Lower(line) == "pdc log groupa") {
        Write("PDC LOG GROUPA\r\n");
        for (const SimGroup& g : groups_) {
            // The fixed fields come first, then five for each log. The record holds no log count,
            // so a reader has to go on to the end of the line. The port is a number here, where
            // the IS record has its name.
            std::string r = Text("$PDCGRPA,%s,0,%s,%s,%.4f,%d,%d,%x,0,0,%.9f,%.9f,%.4f,0,%s,0,0,0,0",
                                 g.name.c_str(), g.antennaNumber.c_str(), g.antennaModel.c_str(),
                                 g.antennaHeight, g.cutoff, g.minSats, ModeFlags(g), g.position[0],
                                 g.position[1], g.position[2], g.siteName.c_str());
            for (const SimLog& l : g.logs)
                r += Text(",%s,%s,%.2f,%d,0", l.name.c_str(), l.trigger.c_str(), l.period, l.port);
            Write(r + "\r\n");
        }
        // Closes the list, and is sent alone when there are no groups.
        Write("$PDCGRPA,GRP_NUL,0\r\n");
        return;
    }
    if (first == "schedule" && t.size() >= 4 && Lower(t[1]) == "add") {
        // The name is word 2 of "schedule add NAME TIMES". AddScheduleEntry has already answered
        // when it refuses, so only the success is answered here.
        if (AddScheduleEntry(t, 2))
            Ok();
        return;
    }
    if (first == "group" && t.size() >= 4 && Lower(t[1]) == "add") {
        // Adding a setting creates the group if it is new. On null GroupFor has already sent the
        // refusal, and a second answer would put the client out of step.
        SimGroup* g = GroupFor(t[2]);
        if (!g)
            return;
        // The test for four words makes this range valid; it is empty when nothing follows the
        // setting's name.
        std::vector<std::string> args(t.begin() + 4, t.end());
        const std::string what = Lower(t[3]);
        bool ok = false;
        // The values are one word, as in "pos fix 1,2,3". Any first word other than "fix" gives
        // status 2.
        if (what == "pos" && args.size() == 2) {
            ok = Triple(args[1], g->position);
            g->positionStatus = Lower(args[0]) == "fix" ? 1 : 2;
        } else if (std::find(std::begin(kPlainLogs), std::end(kPlainLogs), t[3]) != std::end(kPlainLogs)) {
            // log, then "onchanged 0.0", "ontime P" or "P", then the port
            if (!args.empty()) {
                // The port is the last word and what is left is the trigger: "RGED ontime 15 COM2"
                // gives port COM2 and the trigger "ontime", "15".
                std::string port = args.back();
                args.pop_back();
                ok = AddLog(g, t[3], port, args);
            }
        } else {
            ok = GroupSetting(g, what, args);
        }
        if (ok)
            Ok();
        else
            Fail(3, "invalid group setting");
        return;
    }
    Fail(1, "Invalid command");
}

void SimReceiver::HandleIS(const std::vector<std::string>& t, const std::string& line) {
    const std::string first = Lower(t[0]);
    // The "log" requests are compared as whole lines, so an extra word or blank makes them invalid
    // commands.
    if (Lower(line) == "log groupdefa")
        return SendIsGroups();
    if (Lower(line) == "log versionb")
        return SendVersion();
    if (Lower(line) == "log groupcomconfiga")
        return SendIsPortConfig();
    if (first == "currentgroup" && t.size() == 2) {
        if (!FindGroup(t[1]))
            return Fail(2, "no such group");
        // The group is kept by name and not by pointer, because adding or deleting groups can move
        // the elements of groups_. It limits "log groupdefa" to one group and picks the group for
        // "log groupcomconfiga".
        currentGroup_ = t[1];
        return Ok();
    }
    if (Lower(line) == "log schdefa") {
        Write("\r\n<OK\r\n");
        return SendIsSchedule();
    }
    if (first == "scheduleadd" && t.size() >= 3) {
        // Here the name is word 1, as "scheduleadd" is a single word.
        if (AddScheduleEntry(t, 1))
            Ok();
        return;
    }
    if (first == "group" && t.size() == 3 && Lower(t[1]) == "add") {
        // Needs its own test because GroupFor returns an existing group without complaint. In the
        // plain dialect, adding to an existing group is the normal case.
        if (FindGroup(t[2]))
            Fail(4, "group exists");
        else if (GroupFor(t[2]))
            Ok();
        return;
    }
    if (first == "grouplog" && t.size() >= 6 && Lower(t[1]) == "add") {
        SimGroup* g = GroupFor(t[2]);
        if (!g)
            return;
        // The words are NAME, port, log, then the trigger, so the port comes before the log,
        // unlike in the plain form. The test for six words means there is at least one trigger
        // word.
        std::vector<std::string> trigger(t.begin() + 5, t.end());
        const std::string name = Upper(t[4]);
        const bool known = std::find(std::begin(kIsLogs), std::end(kIsLogs), name) != std::end(kIsLogs);
        if (known && AddLog(g, name, t[3], trigger))
            Ok();
        else
            Fail(3, "invalid log");
        return;
    }
    // group<setting> set NAME args...
    if (first.compare(0, 5, "group") == 0 && t.size() >= 4 && Lower(t[1]) == "set") {
        SimGroup* g = GroupFor(t[2]);
        if (!g)
            return;
        std::vector<std::string> args(t.begin() + 3, t.end());
        // Leaves the setting's own name: "groupecutoff" gives "ecutoff".
        const std::string what = first.substr(5);
        // Translates to the names GroupSetting knows, so both dialects share one set of checks:
        // "groupantheight" is handled as "aheight".
        static const std::map<std::string, std::string> kPlainName = {
            {"ecutoff", "ecutoff"}, {"satlimit", "satlimit"}, {"antheight", "aheight"},
            {"antsn", "asn"},       {"anttype", "atype"},     {"mode", "mode"}};
        bool ok = false;
        if (what == "interfacemode" || what == "com" || what == "dgpstxid" || what == "sitename") {
            ok = PortSetting(g, what, args);
            if (ok && what == "interfacemode")
                g->interfaces.push_back(line.substr(line.find(t[2]) + t[2].size() + 1));
        } else if (what == "fixpos" && args.size() == 3) {
            // The position as three separate words; the form with commas in one word is handled
            // further down.
            ok = Number(args[0], &g->position[0]) && Number(args[1], &g->position[1]) &&
                 Number(args[2], &g->position[2]);
            g->positionStatus = 1;
        } else if (what == "posave" && args.size() == 1 && args[0].find(',') == std::string::npos) {
            // the averaging time in hours
            ok = Number(args[0], &g->position[0]);
            g->position[1] = g->position[2] = 0;
            g->positionStatus = 2;
        } else if (what == "fixpos" || what == "posave") {
            // One word with commas, such as "1,2,3", for either command; only the status tells
            // them apart afterwards.
            ok = args.size() == 1 && Triple(args[0], g->position);
            g->positionStatus = what == "fixpos" ? 1 : 2;
        } else if (auto it = kPlainName.find(what); it != kPlainName.end()) {
            ok = GroupSetting(g, it->second, args);
        }
        if (ok)
            Ok();
        else
            Fail(3, "invalid group setting");
        // A setting that is not in the table has left ok false and was refused like a bad value.
        return;
    }
    Fail(1, "Invalid Command");
}

// The IS port and base settings: "groupcom set G port baud parity data stop
// handshake", "groupinterfacemode set G port rx [tx [responses]]" (an
// interface-mode line with only the port names the old form, kept as sent),
// "groupdgpstxid set G format id", "groupsitename set G name".
bool SimReceiver::PortSetting(SimGroup* g, const std::string& what, const std::vector<std::string>& args) {
    if (what == "dgpstxid") {
        if (args.size() != 2)
            return false;
        g->idFormat = args[0];
        g->stationId = args[1];
        return true;
    }
    if (what == "sitename") {
        if (args.size() != 1)
            return false;
        g->siteName = args[0];
        return true;
    }
    if (args.empty())
        return false;
    const std::string port = IsPort(args[0]);
    if (what == "com") {
        int data = 0, stop = 0;
        double baud = 0;
        // All values are checked before ports[port] below, which creates the entry, so a refused
        // line leaves no port behind. Parity and handshake are taken as sent, in capitals.
        if (port.empty() || args.size() != 6 || !Number(args[1], &baud) || !ValidBaud(static_cast<long>(baud)) ||
            !Integer(args[3], &data) || !Integer(args[4], &stop))
            return false;
        SimPortConfig& c = g->ports[port];
        c.baud = static_cast<uint32_t>(baud);
        c.parity = Upper(args[2]);
        c.dataBits = data;
        c.stopBits = stop;
        c.handshake = Upper(args[5]);
        return true;
    }
    // interfacemode
    if (port.empty())
        return true;  // another receiver's port words: kept as sent only
    if (args.size() < 2)
        return false;
    SimPortConfig& c = g->ports[port];
    c.rxMode = Upper(args[1]);
    // Without a transmit mode the port gets "NONE", which also replaces one set earlier.
    c.txMode = args.size() > 2 ? Upper(args[2]) : "NONE";
    return true;
}

bool SimReceiver::GroupSetting(SimGroup* g, const std::string& what, const std::vector<std::string>& args) {
    // Each of these settings takes exactly one word. A missing or extra one is refused before the
    // group is touched.
    if (args.size() != 1)
        return false;
    const std::string& a = args[0];
    if (what == "ecutoff")
        return Integer(a, &g->cutoff);
    if (what == "satlimit")
        return Integer(a, &g->minSats);
    if (what == "aheight")
        return Number(a, &g->antennaHeight);
    if (what == "asn") {
        g->antennaNumber = a;
        return true;
    }
    if (what == "atype") {
        g->antennaModel = a;
        return true;
    }
    // Another mode word does not match here and falls through to the refusal at the end.
    if (what == "mode" && (Same(a, "static") || Same(a, "kinematic"))) {
        g->kinematic = Same(a, "kinematic");
        return true;
    }
    return false;
}

bool SimReceiver::AddLog(SimGroup* g, const std::string& log, const std::string& port,
                         const std::vector<std::string>& trigger) {
    // The log is built aside and added only at the end, so a refused port or trigger leaves the
    // group's list unchanged.
    SimLog l;
    l.name = log;
    // The numbers are the ones PortText turns back into names. AUX, XCOM2 and XCOM3 exist only in
    // the IS dialect; the plain one refuses them.
    if (Same(port, "COM1"))
        l.port = 1;
    else if (Same(port, "COM2"))
        l.port = 2;
    else if (Same(port, "FILE"))
        l.port = 3;
    else if (dialect_ == Dialect::IS && Same(port, "AUX"))
        l.port = 4;
    else if (dialect_ == Dialect::IS && Same(port, "XCOM2"))
        l.port = 5;
    else if (dialect_ == Dialect::IS && Same(port, "XCOM3"))
        l.port = 6;
    else
        return false;
    // A single "onchanged" or "onnew" has to be tried before the single number further down, where
    // it would fail as a number.
    if (trigger.size() == 1 && (Same(trigger[0], "onchanged") || Same(trigger[0], "onnew"))) {
        l.trigger = Upper(trigger[0]);
    } else if (trigger.size() == 2 && (Same(trigger[0], "onchanged") || Same(trigger[0], "ontime"))) {
        l.trigger = Same(trigger[0], "onchanged") ? "ONCHANGED" : "ONTIME";
        if (!Number(trigger[1], &l.period))
            return false;
    } else if (trigger.size() == 1) {
        // A number alone is the period: "15" sets 15 and leaves the trigger at its default. No
        // trigger words at all are accepted too and leave both defaults.
        if (!Number(trigger[0], &l.period))
            return false;
    } else if (!trigger.empty()) {
        return false;
    }
    g->logs.push_back(l);
    return true;
}

void SimReceiver::SendPlainGroups() {
    Write("GROUPS\r\n");
    // Gives each group's name and number of logs only; the settings come with "pdc log groupa".
    for (const SimGroup& g : groups_)
        Write(Text("$GRPA,%s,%zu\r\n", g.name.c_str(), g.logs.size()));
    Write("$MSGA,0000,OK\r\n");
}

void SimReceiver::SendIsGroups() {
    Write("\r\n<OK\r\n");
    for (size_t i = 0; i < groups_.size(); ++i) {
        const SimGroup& g = groups_[i];
        // With a current group chosen, only its record is sent; without one, all groups are
        // listed.
        if (!currentGroup_.empty() && !Same(g.name, currentGroup_))
            continue;
        // The first number counts down the groups still to come: three groups listed in full carry
        // 2, 1 and 0. The last is the log count, which tells a reader how many blocks of eight
        // fields follow.
        std::string r = Text("#GROUPDEFA,COM1,%zu,0.0,FINE,0,0.000,00000000,0000,0;\"%s\",0,%s,%s,%.4f,%d,%d,%x,0,"
                             "%.9f,%.9f,%.4f,0,%s,%s,%s,0,0,0,0,0,%zu",
                             groups_.size() - 1 - i, g.name.c_str(), IsText(g.antennaNumber).c_str(),
                             IsText(g.antennaModel).c_str(), g.antennaHeight, g.cutoff, g.minSats,
                             ModeFlags(g), g.position[0], g.position[1], g.position[2],
                             IsText(g.siteName).c_str(), IsText(g.idFormat).c_str(), IsText(g.stationId).c_str(),
                             g.logs.size());
        for (const SimLog& l : g.logs)
            r += Text(",%s,%s,%.2f,%s,0,0,0,0", l.name.c_str(), l.trigger.c_str(), l.period, PortText(l.port));
        // The digits after '*' are the same for each record and are not computed from it.
        Write(r + "*1a2b3c4d\r\n");
    }
}

// "log versionb": the card's and the product's components, each 108 bytes
// (type, model at 4, software version at 52).
void SimReceiver::SendVersion() {
    // Keeps four bytes free at the front for the component count, which is filled in at the end.
    std::string message(4, '\0');
    uint32_t count = 0;
    auto component = [&](uint32_t type, const std::string& model, const std::string& version) {
        std::string record(108, '\0');
        bytefield::PutLE(record.data(), type);
        // Replaces as many bytes as it writes, so the record stays 108 long and the later offsets
        // hold. Shorter text leaves zeros behind it, and text over 16 characters is cut.
        record.replace(4, std::min<size_t>(model.size(), 16), model.substr(0, 16));
        record.replace(52, std::min<size_t>(version.size(), 16), version.substr(0, 16));
        message += record;
        ++count;
    };
    if (version_.card)
        component(1, version_.cardModel, version_.cardVersion);
    if (version_.product)
        component(0x3A7A0005, version_.productModel, version_.productVersion);
    // Both components give a count of 2 and a message of 4 + 2 * 108 = 220 bytes; with neither,
    // only the zero count is sent.
    bytefield::PutLE(message.data(), count);
    Write(oemframe::MakeOem4Log(37, message));
}

// "log groupcomconfiga": the current group's five ports, 14 fields each
// (port, 0, speed, parity, data bits, stop bits, handshake, 0, 0, receive
// and transmit modes, 0, 0, 0); nothing but the answer without a current group.
void SimReceiver::SendIsPortConfig() {
    Write("\r\n<OK\r\n");
    // The current group may have been deleted since it was chosen; its name then finds nothing,
    // and the result is the same as with none chosen.
    const SimGroup* g = currentGroup_.empty() ? nullptr : FindGroup(currentGroup_);
    if (!g)
        return;
    std::string r = Text("#GROUPCOMCONFIGA,COM1,0,0.0,FINE,0,0.000,00000000,0000,0;\"%s\",%zu", g->name.c_str(),
                         std::size(kIsPorts));
    for (const char* port : kIsPorts) {
        // Looks the port up without creating it, so that asking does not change the group. A port
        // never set is reported with the default values.
        auto it = g->ports.find(port);
        const SimPortConfig c = it == g->ports.end() ? SimPortConfig{} : it->second;
        r += Text(",%s,0,%u,%s,%d,%d,%s,0,0,%s,%s,0,0,0", port, c.baud, c.parity.c_str(), c.dataBits, c.stopBits,
                  c.handshake.c_str(), c.rxMode.c_str(), c.txMode.c_str());
    }
    Write(r + "*1a2b3c4d\r\n");
}

// "schedule": the same "$SCHA" records in both dialects.
void SimReceiver::SendPlainSchedule() {
    Write("SCHEDULE\r\n");
    for (size_t i = 0; i < schedule_.size(); ++i) {
        const SimSession& s = schedule_[i];
        // Sessions are numbered from 1 by their place in the list, so the numbers shift when the
        // list changes.
        Write(Text("$SCHA,%zu,%s,%s,%s,0\r\n", i + 1, s.group.c_str(), s.start.c_str(), s.stop.c_str()));
    }
    // Cutting the reply at '$' makes a record of this line too. wire::ParsePlainScheduleRecord
    // refuses it, because no comma follows the "OK".
    Write("$MSGA,0000,OK\r\n");
}

// "log schdefa": every session in one line; an empty schedule still sends
// one record.
void SimReceiver::SendIsSchedule() {
    std::string r;
    for (size_t i = 0; i < schedule_.size(); ++i) {
        const SimSession& s = schedule_[i];
        // No line break separates the records, so a reader has to cut the line at each '#'.
        r += Text("#SCHDEFA,COM1,0,0.0,FINE,0,0.000,00000000,0000,0;%zu,\"%s\",\"%s\",\"%s\"", i + 1,
                  s.group.c_str(), s.start.c_str(), s.stop.c_str());
    }
    // The record has number 0 and empty texts. wire::ParseIsScheduleRecord refuses it, since each
    // field needs at least one character, and so an empty schedule reads as no sessions.
    if (r.empty())
        r = "#SCHDEFA,COM1,0,0.0,FINE,0,0.000,00000000,0000,0;0,\"\",\"\",\"\"";
    Write(r + "\r\n");
}

// The pointer leads into groups_ and must not be kept across a command that adds or deletes
// groups. Names match without regard to case.
SimGroup* SimReceiver::FindGroup(const std::string& name) {
    for (SimGroup& g : groups_)
        if (Same(g.name, name))
            return &g;
    return nullptr;
}

// Finds the group or creates it. On null the refusal has been sent, so a caller must not answer
// again. The limits on name length and number of groups are tested only when a group would be
// created.
SimGroup* SimReceiver::GroupFor(const std::string& name) {
    if (SimGroup* g = FindGroup(name))
        return g;
    if (name.size() > kMaxNameLength) {
        Fail(6, "group name too long");
        return nullptr;
    }
    if (groups_.size() >= kMaxGroups) {
        Fail(7, "too many groups");
        return nullptr;
    }
    groups_.push_back(SimGroup{});
    groups_.back().name = name;
    return &groups_.back();
}

bool SimReceiver::InSchedule(const std::string& name) const {
    return std::any_of(schedule_.begin(), schedule_.end(), [&](const SimSession& s) { return Same(s.group, name); });
}

bool SimReceiver::AddScheduleEntry(const std::vector<std::string>& t, size_t from) {
    // NAME then "<days>HHMM,HHMM"
    if (t.size() != from + 2 || !FindGroup(t[from])) {
        // A wrong number of words gets this same answer.
        Fail(3, "no such group");
        return false;
    }
    if (schedule_.size() >= kMaxSessions) {
        Fail(8, "schedule full");
        return false;
    }
    const std::string& times = t[from + 1];
    size_t comma = times.find(',');
    // At least four characters must stand before the comma, with any days in front of them, and
    // exactly four after it. "0800,0930" passes, while "800,0930" and "0800,930" are refused. The
    // characters are not checked to be digits.
    if (comma == std::string::npos || comma < 4 || times.size() - comma - 1 != 4) {
        Fail(3, "invalid schedule entry");
        return false;
    }
    // The days stay in front of the start time, in the one text that the schedule replies send
    // back.
    schedule_.push_back({t[from], times.substr(0, comma), times.substr(comma + 1)});
    return true;
}

void SimReceiver::ClearGroups() {
    // The group "powerup" survives each clearing, and it still counts towards kMaxGroups.
    std::erase_if(groups_, [](const SimGroup& g) { return !Same(g.name, "powerup"); });
}

}  // namespace simrx

// Schedule transfer: a schedule file sent to the receiver as configurations
// and entries, and the receiver's schedule fetched into "Schedule.sch".
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/schedblk.h"
#include "win/apps/dunmoth/quintabe/schedfile.h"
#include "win/apps/dunmoth/quintabe/session/receiversession.h"
#include "win/apps/dunmoth/quintabe/session/sessiontexts.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"
#include "win/comm/portdrv/portdrv.h"

namespace {

constexpr char kWeekdayLetters[] = "dmtwrfs";
constexpr int kAnswerLimit = 199;

// Hours and minutes of a time of day kept in hundredths of a second.
void HourMinute(const GPSTEMPS& t, int* hour, int* minute) {
    int32_t tod = t.GetTimeOfWeek() % kTicksPerDay;
    if (tod < 0)
        tod += kTicksPerDay;
    *hour = tod / 360000;
    *minute = tod / 6000 % 60;
}

// "<letters>HHMM": the weekday letters (start field only) and the time.
// A field without letters still gives its last four digits.
bool ReadTimeField(const std::string& field, bool weekdays, ScheduleInformationBlock* block, GPSTEMPS* time) {
    if (field.size() < 4)
        return false;
    const std::string digits = field.substr(field.size() - 4);
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    if (weekdays) {
        for (size_t i = 0; i + 4 < field.size(); ++i) {
            char c = field[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            for (int d = 0; d < 7; ++d)
                if (c == kWeekdayLetters[d])
                    block->weekdays[d] = 1;
        }
    }
    const int hour = (digits[0] - '0') * 10 + (digits[1] - '0');
    const int minute = (digits[2] - '0') * 10 + (digits[3] - '0');
    *time = GPSTEMPS(time->GetWeek(), (hour * 60 + minute) * 60 * 100);
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

bool ReceiverSession::DownloadSchedule(bool listing) {
    const bool is = IsDialect();
    if (listing)
        return ListSchedule(is);
    std::string reply;
    if (!QuerySchedule(is, &reply))
        return false;
    sink_.BeginWait(SessionText(1533));
    int count = 0;
    for (std::string_view record : wire::Records(reply, is ? '#' : '$')) {
        std::string_view type = record.substr(0, record.find(','));
        if (is ? type != "#SCHDEFA" : type == "$MSGA")
            break;
        wire::ScheduleRecord r;
        if (!(is ? wire::ParseIsScheduleRecord(record, &r) : wire::ParsePlainScheduleRecord(record, &r)))
            break;
        if (count == kSessionSlots) {
            Status(SessionText(kTextTooManySessions));
            break;  // the slots hold 35: the rest is not kept
        }
        ScheduleInformationBlock& slot = blocks_[static_cast<size_t>(++count)];
        slot = ScheduleInformationBlock{};
        SetFieldText(slot.name, r.group);
        ReadTimeField(r.start, true, &slot, &slot.start);
        ReadTimeField(r.stop, false, &slot, &slot.stop);
        busy_ = false;
        const FetchResult got = FetchSessionConfiguration(count);
        if (got != FetchResult::Fetched) {
            slot.name[0] = '\0';
            Status(SessionText(got == FetchResult::Failed ? 1577 : 1613));
            busy_ = false;
            sink_.EndWait();
            return got == FetchResult::Cancelled;
        }
        busy_ = true;
        // The upload's name rule put a digit in front: take it off again.
        if (slot.name[0] >= '0' && slot.name[0] <= '9')
            SetFieldText(slot.name, Upper(std::string(FieldText(slot.name)).substr(1)));
    }
    sink_.EndWait();

    std::string path = (std::filesystem::path(localFolder_) / "Schedule.sch").string();
    if (std::filesystem::exists(path)) {
        FileExistsAnswer answer = sink_.FileExists(&path);
        if (answer == FileExistsAnswer::Cancel) {
            Status(SessionText(1613));
            busy_ = false;
            return true;
        }
    }
    const int32_t type = ConfigType();
    int fileType = type + 1;
    if (is && (type < 0 || type > 6))
        fileType = 2;
    std::string error;
    if (!WriteScheduleFile(path, fileType, std::span(blocks_).subspan(1, static_cast<size_t>(count)), &error)) {
        sink_.Message(error, SessionText(220), SinkButtons::Ok, SinkIcon::Error);
        busy_ = false;
        return false;
    }
    Status(SessionText(1581) + " \"" + path + "\"");
    busy_ = false;
    return true;
}

// Reads slot n's configuration from the receiver into the store; asks first
// when the store already holds a group of that name (No keeps the local one
// and takes its set-up into the slot).
ReceiverSession::FetchResult ReceiverSession::FetchSessionConfiguration(int n) {
    ScheduleInformationBlock& slot = blocks_[static_cast<size_t>(n)];
    const std::string name(FieldText(slot.name));
    if (Store().HasGroup(name.c_str())) {
        SinkAnswer a = sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel,
                                     SinkIcon::Question);
        if (a == SinkAnswer::Cancel)
            return FetchResult::Cancelled;
        if (a == SinkAnswer::No) {
            ScheduleInformationBlock local = slot;
            FillBlockFromStore(n, name);
            slot.start = local.start;
            slot.stop = local.stop;
            std::copy(std::begin(local.weekdays), std::end(local.weekdays), std::begin(slot.weekdays));
            return FetchResult::Fetched;
        }
    }
    return ReadConfiguration(n) ? FetchResult::Fetched : FetchResult::Failed;
}

bool ReceiverSession::UploadSchedule(const std::string& path) {
    if (!connected_ || busy_)
        return false;
    busy_ = true;
    const bool is = IsDialect();
    auto refuse = [&](int text) {
        sink_.Message(SessionText(text), SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
        busy_ = false;
        return false;
    };
    const ScheduleFileContents file = ReadScheduleFile(std::filesystem::path(path));
    const int n = static_cast<int>(file.sessions.size());
    if (!file.valid || n > kSessionSlots)
        return refuse(1586);
    if (n == 0)
        return refuse(1591);
    if (int text = RefusedReceiverType(is, file.receiverType))
        return refuse(text);
    for (int i = 0; i < n; ++i)
        blocks_[static_cast<size_t>(i + 1)] = file.sessions[static_cast<size_t>(i)];
    if (n < kSessionSlots)
        blocks_[static_cast<size_t>(n + 1)].name[0] = '\0';

    // What can be checked here is checked before anything on the receiver
    // is cleared.
    const int distinct = DistinctSetups(n);
    if (distinct > kNamesSentSize) {
        sink_.Message(SessionText(kTextTooManyConfigurations), SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
        busy_ = false;
        return false;
    }
    if (!LogsFitDialect(n, is))
        return refuse(1586);

    UploadProgress progress;
    progress.configurations = distinct;
    progress.entries = n;
    PortDrainInput(port_.get());
    const int replies = is ? 2 : 1;
    const unsigned size = is ? 1000 : 200;
    if (!Send("schedule clear", 1000)) {
        busy_ = false;
        return false;
    }
    for (int i = 0; i < replies; ++i)
        ReadLine(size, 5000);
    if (!ClearReceiverGroups(is, n)) {
        ReportUploadFailure(SessionText(1587), progress);
        return false;
    }
    ClearNamesSent();
    int extra = 0;
    for (int j = 1; j <= n; ++j) {
        int same = 0;
        for (int k = j - 1; k >= 1 && !same; --k)
            if (SameSessionSetup(blocks_[static_cast<size_t>(j)], blocks_[static_cast<size_t>(k)]))
                same = k;
        if (same) {
            nameAsSent_[static_cast<size_t>(j)] = nameAsSent_[static_cast<size_t>(same)];
            continue;
        }
        if (!WriteConfiguration(j)) {
            ReportUploadFailure(SessionText(1587), progress);
            return false;
        }
        ++progress.configurationsSent;
        if (j > 1)
            ++extra;
    }
    ClearNamesSent();
    Status("");
    Status(SessionText(1588));
    if (!(is ? SendScheduleEntryIS(&progress) : SendScheduleEntry(&progress))) {
        ReportUploadFailure(SessionText(1589), progress);
        return false;
    }
    Status("");
    Status(SessionText(1590));
    if (extra > 2) {
        sink_.BeginWait(SessionText(1532));
        Pause((extra + 1) * timing_.secondPerExtraMs);
        sink_.EndWait();
    }
    busy_ = false;
    ListReceiverContents();
    if (!ReceiverHolds("Schedule.sch")) {
        sink_.Message(SessionText(1592), SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
        return true;
    }
    if (!Send("schedule enable", 1000))
        return false;
    for (int i = 0; i < replies; ++i)
        ReadLine(size, 5000);
    return true;
}

int ReceiverSession::RefusedReceiverType(bool is, int type) {
    if (!is) {
        switch (type) {
        case 1: case 4: return 0;
        case 7: return 1540;
        case 6: return 1542;
        case 5: return 1782;
        case 3: return 1786;
        case 2: return 1528;
        default: return 1586;
        }
    }
    switch (type) {
    case 2: case 3: case 5: case 6: case 7: return 0;
    case 1: return 1529;
    case 4: return 1784;
    default: return 1586;
    }
}

int ReceiverSession::DistinctSetups(int n) const {
    int distinct = 0;
    for (int j = 1; j <= n; ++j) {
        bool seen = false;
        for (int k = j - 1; k >= 1 && !seen; --k)
            seen = SameSessionSetup(blocks_[static_cast<size_t>(j)], blocks_[static_cast<size_t>(k)]);
        distinct += seen ? 0 : 1;
    }
    return distinct;
}

bool ReceiverSession::LogsFitDialect(int n, bool is) const {
    const QuintabeDialect dialect = is ? QuintabeDialect::IS : QuintabeDialect::Plain;
    for (int j = 1; j <= n; ++j)
        for (const LogInfoStruct& log : blocks_[static_cast<size_t>(j)].logs)
            if (!LogName(dialect, log.logIndex))
                return false;
    return true;
}

// Deletes the receiver's groups: all at once when the schedule has a
// "powerup" session, else one by one, never "powerup".
bool ReceiverSession::ClearReceiverGroups(bool is, int n) {
    const int replies = is ? 2 : 1;
    const unsigned size = is ? 1000 : 200;
    bool powerup = false;
    for (int j = 1; j <= n; ++j)
        powerup = powerup || wire::EqualNoCase(FieldText(blocks_[static_cast<size_t>(j)].name), "powerup");
    if (powerup) {
        if (!Send("group clear", 1000))
            return false;
        for (int i = 0; i < replies; ++i)
            ReadLine(size, 5000);
        return true;
    }
    std::vector<std::string> names;
    if (!is) {
        if (!Send("group", 1000))
            return false;
        ReadLine(size, 5000);
        size_t total = 0;
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            std::string line = ReadLine(size, 5000);
            if (!wire::StartsWithNoCase(line, "$GRPA"))
                break;
            std::string name = wire::Field(line, 1);
            total += name.size() + 1;
            if (total <= 127)
                names.push_back(name);
        }
    } else {
        if (!Send("log groupdefa", 1000))
            return false;
        ReadLine(size, 5000);
        ReadLine(size, 5000);
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            std::string line = ReadLine(size, 5000);
            size_t hash = line.find('#');
            if (hash == std::string::npos)
                break;
            std::string_view record = std::string_view(line).substr(hash);
            names.push_back(wire::QuotedAfterSemicolon(record));
            if (wire::Field(record, 2).compare(0, 1, "0") == 0 && wire::Field(record, 2).size() == 1)
                break;  // the last record: none still to come
        }
    }
    for (const std::string& name : names) {
        if (name.empty() || !wire::Printable(name) || wire::EqualNoCase(name, "powerup"))
            continue;
        if (!Send("GROUP DEL " + name, 1000))
            return false;
        for (int i = 0; i < replies; ++i)
            ReadLine(size, 5000);
    }
    return true;
}

std::string ReceiverSession::ScheduleEntry(int i) const {
    const ScheduleInformationBlock& b = blocks_[static_cast<size_t>(i)];
    std::string entry = nameAsSent_[static_cast<size_t>(i)] + " ";
    for (int d = 0; d < 7; ++d)
        if (b.weekdays[d])
            entry += kWeekdayLetters[d];
    int h1 = 0, m1 = 0, h2 = 0, m2 = 0;
    HourMinute(b.start, &h1, &m1);
    HourMinute(b.stop, &h2, &m2);
    char times[32];
    std::snprintf(times, sizeof times, "%02d%02d,%02d%02d ", h1, m1, h2, m2);
    return entry + times;
}

bool ReceiverSession::SendScheduleEntry(UploadProgress* progress) {
    PortDrainInput(port_.get());
    for (int i = 1; i <= kSessionSlots && blocks_[static_cast<size_t>(i)].name[0]; ++i) {
        if (!Send("schedule add " + ScheduleEntry(i), 1000))
            return false;
        ++progress->entriesSent;
    }
    std::string answer;
    for (;;) {
        int c = PortReadCharTimed(port_.get(), 500);
        if (c < 0)
            break;
        if (static_cast<int>(answer.size()) < kAnswerLimit)
            answer += static_cast<char>(c);
    }
    if (!wire::IsFailureReply(answer))
        return true;
    // A refused entry: the receiver does not hold the schedule as sent.
    size_t at = answer.find("CMDFAIL,");
    if (at != std::string::npos && answer.compare(at + 8, 4, "0004") == 0)
        sink_.Message(SessionText(1592), SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
    progress->entriesSent = 0;
    return false;
}

bool ReceiverSession::SendScheduleEntryIS(UploadProgress* progress) {
    PortDrainInput(port_.get());
    for (int i = 1; i <= kSessionSlots && blocks_[static_cast<size_t>(i)].name[0]; ++i) {
        if (!Send("scheduleadd " + ScheduleEntry(i), 1000))
            return false;
        std::string reply = ReadLine(50, 5000) + "\n" + ReadLine(50, 5000);
        if (wire::IsFailureReply(reply))
            return false;
        ++progress->entriesSent;
    }
    return true;
}

// The failure message, with what the receiver holds now, and the receiver
// listed again so that its tree shows it.
void ReceiverSession::ReportUploadFailure(const std::string& what, const UploadProgress& p) {
    std::string state = SessionText(kTextUploadState);
    char counts[160];
    std::snprintf(counts, sizeof counts, state.c_str(), p.configurationsSent, p.configurations, p.entriesSent,
                  p.entries);
    busy_ = false;
    ListReceiverContents();
    sink_.Message(what + "\n\n" + counts, SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
}

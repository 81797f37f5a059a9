// Configuration transfer: one log group sent as group commands, or read
// back from the receiver's group records into the log-group store.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/base/numparse.h"
#include "indep/strutil/numtext.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/session/receiversession.h"
#include "win/apps/dunmoth/quintabe/session/sessiontexts.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"
#include "win/comm/portdrv/portdrv.h"

namespace {

constexpr int kNameLimit = 9;  // a receiver group name

std::string Real(double value) { return strFormatFixed(value, 6); }

std::string Triple(double a, double b, double c) { return Real(a) + "," + Real(b) + "," + Real(c); }

// The comma-separated fields of a record.
std::vector<std::string> Fields(std::string_view text) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        size_t comma = text.find(',', at);
        fields.emplace_back(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos)
            return fields;
        at = comma + 1;
    }
}

const std::string& At(const std::vector<std::string>& f, size_t n) {
    static const std::string kEmpty;
    return n < f.size() ? f[n] : kEmpty;
}

double RealOf(const std::string& text) {
    double v = 0;
    return boParseDouble(text.c_str(), &v) ? v : 0;
}

int IntOf(const std::string& text) {
    int32_t v = 0;
    return boParseLong(text.c_str(), &v) ? v : 0;
}

int HexOf(const std::string& text) {
    int v = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        v = (v << 4) | d;
    }
    return v;
}

// The dialect's log index of a name (case ignored); -1 when unknown.
int LogIndexOf(QuintabeDialect dialect, const std::string& name) {
    for (int i = 0; i < LogNameCount(dialect); ++i)
        if (wire::EqualNoCase(LogName(dialect, i), name))
            return i;
    return -1;
}

// The shared part of both record layouts: the site and position fields,
// counted from 1 after the record's separator.
struct RecordLayout {
    size_t number, model, height, cutoff, minSats, flags, word, reals, site;
};
constexpr RecordLayout kPlainLayout{3, 4, 5, 6, 7, 8, 10, 11, 15};
constexpr RecordLayout kIsLayout{3, 4, 5, 6, 7, 8, 0, 10, 14};

void ParseSiteAndPosition(const std::vector<std::string>& f, const RecordLayout& l, bool is,
                          ScheduleInformationBlock* block) {
    auto text = [&](size_t n) {
        const std::string& t = At(f, n);
        return is && t == "\"\"" ? std::string() : t;
    };
    StaticSiteInfoBlock& site = block->site;
    PositionInfoBlock& pos = block->position;
    site = StaticSiteInfoBlock{};
    pos = PositionInfoBlock{};
    SetFieldText(site.antennaNumber, text(l.number));
    SetFieldText(site.antennaModel, text(l.model));
    site.antennaHeight = RealOf(At(f, l.height));
    site.eCutoff = IntOf(At(f, l.cutoff));
    site.minSats = IntOf(At(f, l.minSats));
    const int flags = HexOf(At(f, l.flags));
    pos.positionStatus = flags & 3;
    site.autoLogSite = (flags & 4) ? 0 : 1;
    if (l.word) {
        uint32_t word = static_cast<uint32_t>(IntOf(At(f, l.word)));
        for (int i = 0; i < 4; ++i)
            pos.reserved[i] = static_cast<uint8_t>(word >> (8 * i));
    }
    const double a = RealOf(At(f, l.reals)), b = RealOf(At(f, l.reals + 1)), c = RealOf(At(f, l.reals + 2));
    if (pos.positionStatus == 1) {
        pos.latitude = a, pos.longitude = b, pos.height = c;
    } else {
        pos.time = a, pos.horizontal = b, pos.vertical = c;
    }
    SetFieldText(site.siteName, text(l.site).substr(0, 32));
    site.siteStatus = (!FieldText(site.antennaNumber).empty() || !FieldText(site.antennaModel).empty() ||
                       !FieldText(site.siteName).empty() || site.antennaHeight > 0 || site.eCutoff > 0 ||
                       site.minSats > 0)
                          ? 1
                          : 0;
}

// One log entry; false when its name or trigger word is unknown.
bool ParseLog(QuintabeDialect dialect, const std::string& name, const std::string& trigger,
              const std::string& period, const std::string& port, bool portIsText, LogInfoList* logs) {
    LogInfoStruct log;
    log.logIndex = LogIndexOf(dialect, name);
    if (log.logIndex < 0)
        return false;
    if (wire::EqualNoCase(trigger, "ONCHANGED")) {
        log.trigger = 0;
    } else if (wire::EqualNoCase(trigger, "ONTIME")) {
        log.trigger = 1;
        log.period = RealOf(period);
    } else {
        return false;
    }
    if (portIsText)
        log.port = wire::EqualNoCase(port, "COM1") ? 1 : wire::EqualNoCase(port, "COM2") ? 2 : 3;
    else
        log.port = IntOf(port) == 1 ? 1 : IntOf(port) == 2 ? 2 : 3;
    SetFieldText(log.description, LogDescription(dialect, log.logIndex));
    logs->push_back(log);
    return true;
}

// The IS interface protocol for a log's description; "" for none.
const char* InterfaceProtocol(std::string_view description) {
    if (wire::StartsWithNoCase(description, "RTCA"))
        return "rtca";
    if (wire::StartsWithNoCase(description, "RTCM v3"))
        return "rtcmv3";
    if (wire::StartsWithNoCase(description, "RTCM"))
        return "rtcm";
    if (wire::StartsWithNoCase(description, "Trimble"))
        return "cmr";
    return "";
}

// The commands that create block `b` on the receiver under the name `n`;
// false when a log is not in the dialect's table.
bool ConfigurationCommands(const ScheduleInformationBlock& b, const std::string& n, bool is,
                           std::vector<std::string>* out) {
    const QuintabeDialect dialect = is ? QuintabeDialect::IS : QuintabeDialect::Plain;
    for (const LogInfoStruct& log : b.logs) {
        const char* logName = LogName(dialect, log.logIndex);
        if (!logName)
            return false;
        const std::string period = Real(log.period);
        if (!is) {
            std::string c = "group add " + n + " " + logName + " ";
            c += log.trigger == 0 ? "onchanged 0.0" : log.trigger == 1 ? "ontime " + period : log.trigger == 2 ? period : "";
            c += log.port == 1 ? " COM1" : log.port == 2 ? " COM2" : log.port == 3 ? " FILE" : "";
            out->push_back(c);
            continue;
        }
        const char* protocol = InterfaceProtocol(FieldText(log.description));
        if ((log.port == 1 || log.port == 2) && *protocol)
            out->push_back("groupinterfacemode set " + n + (log.port == 1 ? " com1" : " com2") + " none " + protocol +
                           " on");
        out->push_back("grouplog add " + n + (log.port == 1 ? " COM1 " : log.port == 2 ? " COM2 " : " FILE ") + logName +
                       (log.trigger == 0 ? " onchanged 0.0" : log.trigger == 1 ? " ontime " + period : ""));
    }
    // The site, mode and position settings: plain "group add N what v",
    // IS "groupwhat set N v".
    auto set = [&](const char* plainWhat, const char* isWhat, const std::string& value) {
        out->push_back(is ? std::string("group") + isWhat + " set " + n + " " + value
                          : "group add " + n + " " + plainWhat + " " + value);
    };
    const StaticSiteInfoBlock& s = b.site;
    if (s.siteStatus) {
        set("ecutoff", "ecutoff", std::to_string(s.eCutoff));
        set("satlimit", "satlimit", std::to_string(s.minSats));
        set("aheight", "antheight", Real(s.antennaHeight));
        if (!FieldText(s.antennaNumber).empty())
            set("asn", "antsn", std::string(FieldText(s.antennaNumber)));
        if (!FieldText(s.antennaModel).empty())
            set("atype", "anttype", std::string(FieldText(s.antennaModel)));
    }
    set("mode", "mode", s.autoLogSite ? "static" : "kinematic");
    const PositionInfoBlock& p = b.position;
    if (p.positionStatus == 1)
        set("pos fix", "fixpos", Triple(p.latitude, p.longitude, p.height) + (!is && n == "RTCM_1819" ? ",0,0" : ""));
    else if (p.positionStatus != 0)
        set("pos ave", "posave", Triple(p.time, p.horizontal, p.vertical));
    return true;
}

}  // namespace

VQuintabeGroupHelper& ReceiverSession::Store() {
    if (!store_) {
        ownStore_ = std::make_unique<VQuintabeGroupHelper>();
        store_ = ownStore_.get();
    }
    return *store_;
}

void ReceiverSession::ClearNamesSent() {
    namesSent_.fill(std::string());
    namesSentCount_ = 0;
}

bool ReceiverSession::NameToSend(int a, std::string* sent) {
    if (namesSentCount_ >= kNamesSentSize)
        return false;  // the receiver table holds ten: refuse the eleventh
    const std::string name(FieldText(blocks_[a].name));
    const bool taken = std::find(namesSent_.begin(), namesSent_.end(), name) != namesSent_.end();
    // The count digit takes one of the nine places a receiver name has.
    *sent = taken ? std::to_string(namesSentCount_) + name.substr(0, kNameLimit - 1) : name.substr(0, kNameLimit);
    namesSent_[static_cast<size_t>(namesSentCount_)] = *sent;
    return true;
}

void ReceiverSession::NoteNameSent(int a, const std::string& sent) {
    nameAsSent_[static_cast<size_t>(a)] = sent;
    ++namesSentCount_;
}

bool ReceiverSession::Command(const std::string& command, int replies, unsigned size) {
    if (!Send(command, 1000))
        return false;
    std::string reply;
    for (int i = 0; i < replies; ++i)
        reply += ReadLine(size, 5000) + "\n";
    return !wire::IsFailureReply(reply);
}

bool ReceiverSession::WriteConfiguration(int a) {
    PortDrainInput(port_);
    std::string n;
    if (!NameToSend(a, &n)) {
        Status(SessionText(kTextTooManyConfigurations));
        return false;
    }
    const bool is = IsDialect();
    std::vector<std::string> commands;
    if (!ConfigurationCommands(blocks_[static_cast<size_t>(a)], n, is, &commands))
        return false;
    for (const std::string& c : commands)
        if (!Command(c, is ? 2 : 1, 100))
            return false;
    NoteNameSent(a, n);
    return true;
}

void ReceiverSession::FillBlockFromStore(int a, const std::string& name) {
    ScheduleInformationBlock& b = blocks_[a];
    b = ScheduleInformationBlock{};
    SetFieldText(b.name, name);
    VQuintabeGroupHelper& store = Store();
    b.site = store.ReadSiteInfo(name.c_str());
    b.position = store.ReadPositionInfo(name.c_str());
    b.logs = store.ReadLogs(name.c_str());
}

void ReceiverSession::UploadConfiguration(const std::string& name) {
    if (!connected_ || busy_)
        return;
    busy_ = true;
    PortDrainInput(port_);
    const bool is = IsDialect();
    if (!(is ? AskReplaceOnReceiverIS(name) : AskReplaceOnReceiverPlain(name))) {
        busy_ = false;
        return;
    }
    Status(SessionText(1609, name));
    ClearNamesSent();
    FillBlockFromStore(0, name);
    Status(WriteConfiguration(0) ? SessionText(1610, name) : SessionText(1611, name));
    busy_ = false;
}

// The plain group records up to "GRP_NUL": whether `name` is among them and
// may be replaced (deleted on the receiver), or is not there at all.
bool ReceiverSession::AskReplaceOnReceiverPlain(const std::string& name) {
    if (!Send("pdc log groupa", 1000))
        return false;
    ReadLine(300, 5000);
    // Reads records up to the closing one; false on a line without a comma.
    auto readToEnd = [&] {
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            std::string line = ReadLine(300, 3000);
            if (line.find(',') == std::string::npos) {
                Status(SessionText(1577));
                return false;
            }
            if (wire::EqualNoCase(wire::Field(line, 1), "GRP_NUL"))
                return true;
        }
        return false;
    };
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(300, 3000);
        if (line.find(',') == std::string::npos) {
            Status(SessionText(1577));
            return false;
        }
        std::string recordName = wire::Field(line, 1);
        if (wire::EqualNoCase(recordName, "GRP_NUL"))
            return true;
        if (!wire::EqualNoCase(recordName, name))
            continue;
        const bool replace = sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel,
                                           SinkIcon::Question) == SinkAnswer::Yes;
        if (!readToEnd() || !replace)
            return false;
        Send("group del " + name, 500);
        ReadLine(300, 5000);
        if (ReadLine(300, 1000).empty())
            return true;
        sink_.Message(SessionText(1559), SessionText(1602), SinkButtons::Ok, SinkIcon::Warning);
        return false;
    }
    return false;
}

bool ReceiverSession::AskReplaceOnReceiverIS(const std::string& name) {
    if (!Send("log groupdefa", 1000))
        return false;
    ReadLine(1000, 5000);
    ReadLine(1000, 5000);
    auto readToSilence = [&] {
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            bool ok = false;
            ReadLine(1000, 3000, &ok);
            if (!ok)
                return;
        }
    };
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(1000, 3000);
        if (line.find(';') == std::string::npos) {
            // Not on the receiver: create it.
            return Command("group add " + name, 2, 100);
        }
        if (!wire::EqualNoCase(wire::QuotedAfterSemicolon(line), name))
            continue;
        const bool replace = sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel,
                                           SinkIcon::Question) == SinkAnswer::Yes;
        readToSilence();
        if (!replace)
            return false;
        Send("group del " + name, 500);
        ReadLine(300, 5000);
        if (!wire::StartsWithNoCase(ReadLine(300, 1000), "<ERROR"))
            return true;
        sink_.Message(SessionText(1559), SessionText(1602), SinkButtons::Ok, SinkIcon::Warning);
        return false;
    }
    return false;
}

void ReceiverSession::DownloadConfiguration(const std::string& name) {
    if (!connected_ || busy_)
        return;
    busy_ = true;
    VQuintabeGroupHelper& store = Store();
    std::string listed;
    for (int n = 1; store.GetGroupNameByKey(listed, store.GroupKey(n).c_str()); ++n) {
        if (!wire::EqualNoCase(listed, name))
            continue;
        if (sink_.Message(SessionText(1605, name), SessionText(1614), SinkButtons::YesNoCancel, SinkIcon::Question) !=
            SinkAnswer::Yes) {
            busy_ = false;
            return;
        }
        break;  // replaced only once the receiver's record has been read
    }
    Status(SessionText(1607, name));
    blocks_[0] = ScheduleInformationBlock{};
    SetFieldText(blocks_[0].name, name);
    busy_ = false;
    if (!ReadConfiguration(0)) {
        Status(SessionText(1572, name));
        return;
    }
    sink_.ConfigurationReceived(name);
    Status(SessionText(1608, name));
}

bool ReceiverSession::ReadConfiguration(int a) {
    if (!connected_ || busy_)
        return false;
    busy_ = true;
    PortDrainInput(port_);
    const bool is = IsDialect();
    bool ok = is ? ReadConfigurationIS(a) : ReadConfigurationPlain(a);
    if (ok)
        ok = SaveBlockToStore(a);
    busy_ = false;
    return ok;
}

bool ReceiverSession::ReadConfigurationPlain(int a) {
    ScheduleInformationBlock& block = blocks_[a];
    const std::string name(FieldText(block.name));
    if (!Send("pdc log groupa", 1000))
        return false;
    ReadLine(300, 5000);
    std::string found;
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(300, 3000);
        size_t comma = line.find(',');
        if (comma == std::string::npos) {
            Status(SessionText(1577));
            return false;
        }
        std::string recordName = wire::Field(line, 1);
        if (found.empty()) {
            if (wire::EqualNoCase(recordName, "GRP_NUL"))
                return false;
            if (wire::EqualNoCase(recordName, name))
                found = line.substr(comma + 1);
            continue;
        }
        if (wire::StartsWithNoCase(recordName, "GRP_NUL"))
            break;
    }
    if (found.empty())
        return false;
    // Fields from 1; index 0 is the group name.
    std::vector<std::string> f = Fields(found);
    f.insert(f.begin(), std::string());
    ParseSiteAndPosition(f, kPlainLayout, false, &block);
    block.logs.clear();
    for (size_t at = 20; at < f.size() && !f[at].empty(); at += 5) {
        if (!ParseLog(QuintabeDialect::Plain, f[at], At(f, at + 1), At(f, at + 2), At(f, at + 3), false, &block.logs)) {
            block.logs.clear();
            return false;
        }
    }
    return true;
}

bool ReceiverSession::ReadConfigurationIS(int a) {
    ScheduleInformationBlock& block = blocks_[a];
    const std::string name(FieldText(block.name));
    if (!Send("log groupdefa", 1000))
        return false;
    ReadLine(1000, 5000);
    ReadLine(1000, 5000);
    std::string found;
    for (int guard = 0; guard < wire::kMaxReplyLines && found.empty(); ++guard) {
        std::string line = ReadLine(1000, 3000);
        if (line.find(';') == std::string::npos) {
            Status(SessionText(1577));
            return false;
        }
        if (wire::EqualNoCase(wire::QuotedAfterSemicolon(line), name))
            found = line.substr(line.find(';') + 1);
    }
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        bool ok = false;
        ReadLine(300, 3000, &ok);
        if (!ok)
            break;
    }
    std::vector<std::string> f = Fields(found);
    f.insert(f.begin(), std::string());
    ParseSiteAndPosition(f, kIsLayout, true, &block);
    block.logs.clear();
    const int count = IntOf(At(f, 22));
    for (int i = 0; i < count; ++i) {
        size_t at = 23 + static_cast<size_t>(i) * 8;
        if (At(f, at).empty())
            break;
        if (!ParseLog(QuintabeDialect::IS, f[at], At(f, at + 1), At(f, at + 2), At(f, at + 3), true, &block.logs)) {
            block.logs.clear();
            return false;
        }
    }
    return true;
}

// Writes the block's group into the store, replacing one of that name.
bool ReceiverSession::SaveBlockToStore(int a) {
    const ScheduleInformationBlock& b = blocks_[a];
    const std::string name(FieldText(b.name));
    VQuintabeGroupHelper& store = Store();
    if (store.HasGroup(name.c_str()))
        store.DeleteGroup(name.c_str());
    if (!store.WriteLogs(b.logs, name.c_str()))
        return false;
    store.WriteSiteInfo(name.c_str(), b.site);
    store.WritePositionInfo(name.c_str(), b.position);
    return true;
}

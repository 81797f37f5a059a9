// Connecting, listing, deleting, resetting and disconnecting.
#include "win/apps/dunmoth/quintabe/session/receiversession.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/os/registry.h"
#include "platform/serial/port.h"
#include "win/apps/dunmoth/params/apputsh.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/session/sessiontexts.h"
#include "win/apps/dunmoth/quintabe/session/sessionwire.h"
#include "win/comm/portdrv/portdrv.h"

namespace {

// NextBaudRate walks this list from the end, so the fastest speed is tried first.
constexpr long kBaudList[] = {9600, 19200, 38400};
constexpr long kHighestSwitchBaud = 38400;
const char* const kScheduleItem = "Schedule.sch";

}  // namespace

char ReceiverSerialSettings::ParityLetter() const {
    switch (parity) {
    case 1: return 'O';
    case 2: return 'E';
    default: return 'N';
    }
}

const char* ReceiverSerialSettings::FlowName() const {
    switch (flowControl) {
    case 1: return "CTS";
    case 2: return "XON";
    default: return "N";
    }
}

ReceiverSerialSettings ReadReceiverSerialSettings(VUtilityApplicationHelper& helper) {
    ReceiverSerialSettings s;
    s.pcPort = helper.GetPcPort();
    s.speed = helper.GetSpeed();
    s.externalPort = helper.GetExternalPort();
    s.parity = helper.GetParity();
    s.flowControl = helper.GetFlowControl();
    s.stopBits = helper.GetStopBits();
    s.dataBits = helper.GetDataBits();
    return s;
}

ReceiverSession::ReceiverSession(ReceiverSessionSink& sink, SettingsSource settings)
    : sink_(sink), settingsSource_(std::move(settings)) {
    // The callback keeps this session's address, so the object must not move; the header deletes
    // copying. Every wait given waits_ can hand control to the sink.
    waits_.SetIdle([this] { return sink_.Idle(); });
}

ReceiverSession::~ReceiverSession() { ClosePort(); }

int32_t ReceiverSession::ConfigType() { return ReadConfigType(os::UserRegistry()); }

// The registry is read on every call, so two calls within one operation can differ if the value
// changes. Methods that take `is` hold on to the answer they were given.
bool ReceiverSession::IsDialect() { return DialectOfConfigType(ConfigType()) == QuintabeDialect::IS; }

bool ReceiverSession::ReceiverHolds(const std::string& text) const {
    return std::any_of(items_.begin(), items_.end(), [&](const ReceiverItem& i) { return i.text == text; });
}

// ---- port helpers ----

void ReceiverSession::OpenPort(long baud) {
    // Success is not judged here; callers look at the port's status through CheckPortStatus.
    port_ = PortOpenWin32(settings_.pcPort, baud, settings_.ParityLetter(), settings_.dataBits,
                          settings_.stopBits, &waits_);
}

void ReceiverSession::ClosePort() {
    if (port_)
        port_->Close();
    port_.reset();
}

bool ReceiverSession::Send(const std::string& command, int timeoutMs) {
    // Without a port nothing is written and the result is false, so callers need no check of their
    // own.
    return port_ && PortWriteString(port_.get(), command.c_str(), kPortCrLf, timeoutMs) == 0;
}

// Each read is judged by itself: an earlier over-long reply must not make
// every later read look failed through the sticky status.
std::string ReceiverSession::ReadLine(unsigned size, int timeoutMs, bool* ok) {
    std::vector<char> buffer(size + 1, '\0');
    if (port_)
        port_->ClearStatus();
    int r = port_ ? PortReadLine(port_.get(), buffer.data(), size, kPortCrLf, timeoutMs) : kPortNotSupported;
    if (ok)
        *ok = r == 0;
    // The length comes from the port's count, not from the result, so what arrived before a failed
    // read is still returned. A caller that must tell the two apart passes ok.
    return port_ ? std::string(buffer.data(), static_cast<size_t>(port_->count)) : std::string();
}

// An IS receiver answers a command with two lines (an empty one, then
// "<OK" or "<ERROR..."): both are read, so that no answer is left behind to
// be taken for the next command's.
std::string ReceiverSession::ReadReply(unsigned size, int timeoutMs) {
    std::string reply = ReadLine(size, timeoutMs);
    if (IsDialect())
        reply += "\n" + ReadLine(size, timeoutMs);
    return reply;
}

std::string ReceiverSession::ReadRaw(unsigned size, int timeoutMs) {
    std::vector<char> buffer(size + 1, '\0');
    if (port_)
        port_->ClearStatus();
    // Reads with no line-end flag, and only kPortNotSupported gives an empty result by itself;
    // after a time-out the bytes that did arrive are returned for ProbeAnswered to judge.
    if (!port_ || PortReadLine(port_.get(), buffer.data(), size, 0, timeoutMs) == kPortNotSupported)
        return {};
    return std::string(buffer.data(), static_cast<size_t>(port_->count));
}

void ReceiverSession::Pause(int ms) { PortDelayMs(waits_, ms); }

void ReceiverSession::AddItem(const std::string& text, int level, ReceiverItemKind kind) {
    ReceiverItem item{text, level, kind};
    // The list and the sink's tree are filled together and cleared together in ClearItems;
    // ReceiverHolds answers from the list alone.
    items_.push_back(item);
    sink_.AddReceiverItem(item);
}

void ReceiverSession::ClearItems() {
    items_.clear();
    sink_.ClearReceiverTree();
}

// Ports count from 0 in the settings, so pcPort 4 reads "COM5".
std::string ReceiverSession::Com() const { return "COM" + std::to_string(settings_.pcPort + 1); }

std::string ReceiverSession::NextPortLabel() const {
    // Asks the source afresh, because settings_ still holds what the last connect used.
    const int port = settingsSource_().pcPort;
    return "COM" + std::to_string(port + 1) + " (" + serial::DevicePathOfIndex(port) + ")";
}

// ---- connect ----

long ReceiverSession::NextBaudRate(long configured) {
    // Position -1 means both not started and exhausted. With 38400 configured the calls give
    // 19200, 9600 and then -1; with 9600 they give 38400, 19200 and then -1. A further call would
    // start over, so the caller must stop at -1.
    searchPosition_ = searchPosition_ == -1 ? 2 : searchPosition_ - 1;
    if (searchPosition_ >= 0 && kBaudList[searchPosition_] == configured)
        --searchPosition_;
    return searchPosition_ < 0 ? -1 : kBaudList[searchPosition_];
}

bool ReceiverSession::CheckPortStatus(bool report) {
    // A missing port is treated like an unsupported one.
    int status = port_ ? port_->status : kPortNotSupported;
    if (status == 0)
        return true;
    std::string message;
    switch (status) {
    case kPortInvalidNumber:
    case kPortNotFound:
    case kPortNotSupported: message = Com() + SessionText(1501); break;
    case kPortInUse: message = Com() + SessionText(1594); break;
    case kPortNoMemory: message = SessionText(1595) + Com() + "."; break;
    case kPortUnsupportedType: message = SessionText(1503); break;
    case kPortInvalidArgument:
    case kPortBadParity: message = SessionText(1596); break;
    case kPortBadBaud: message = SessionText(1599); break;
    case kPortBadDataBits: message = SessionText(1597); break;
    case kPortBadStopBits: message = SessionText(1598); break;
    default: message = SessionText(1502); break;
    }
    // report silences only the message: a bad status clears connected_ and busy_ and tells the
    // sink in either case.
    if (report)
        Status(message);
    connected_ = false;
    busy_ = false;
    sink_.ConnectionChanged(false);
    return false;
}

// Serves both dialects: the registry value decides at this moment which form the whole search
// uses.
bool ReceiverSession::ConnectPlain() { return IsDialect() ? ConnectIS() : Connect(false); }

bool ReceiverSession::ConnectIS() { return Connect(true); }

bool ReceiverSession::Connect(bool is) {
    busy_ = true;
    // Settings and search state are renewed on every attempt, so that a second try starts at the
    // configured speed and searchGaveUp_ speaks of this attempt only.
    settings_ = settingsSource_();
    searchPosition_ = -1;
    foundBaud_ = -1;
    searchGaveUp_ = false;
    const long configured = settings_.speed;
    auto at = [&](long baud) { return Com() + " at " + std::to_string(baud); };

    Status(SessionText(1547) + at(configured));
    OpenPort(configured);
    // Old bytes are dropped in both directions, so that none can pass for the answer to the first
    // probe.
    PortDrainInput(port_.get());
    port_->PurgeTx();
    long baud = configured;
    for (;;) {
        // An unusable port ends the search at once, as other speeds would not help. The silent
        // check after the loop then returns false without a second message.
        if (!CheckPortStatus(true))
            break;
        // The probe is the port command for the speed the PC is using right now, so a receiver
        // that understands it is asked to stay at that speed.
        std::string command = wire::PortCommand(is, settings_, baud);
        Send(command, 1000);
        Pause(timing_.pauseMs);
        std::string reply = ReadRaw(100, timing_.probeReadMs);
        if (wire::ProbeAnswered(is, reply, command)) {
            Status(SessionText(1545) + at(baud));
            break;
        }
        Status(SessionText(1593) + at(baud));
        baud = NextBaudRate(configured);
        if (baud == -1) {
            Status(SessionText(1546));
            searchGaveUp_ = true;
            busy_ = false;
            connected_ = false;
            sink_.ConnectionChanged(false);
            return false;  // the port stays open, as the search left it
        }
        Status(SessionText(1547) + at(baud));
        // The port has to be closed before it can be opened again at the next speed.
        ClosePort();
        OpenPort(baud);
        PortDrainInput(port_.get());
        port_->PurgeTx();
    }
    if (!CheckPortStatus(false)) {
        busy_ = false;
        connected_ = false;
        return false;
    }
    // Remembers the speed the receiver was found at, before any switch, for RestorePortSetting to
    // put back.
    foundBaud_ = baud;
    // A receiver found at 9600 with 19200 configured is moved to 19200. A configured speed above
    // 38400 is brought down to 38400 even when the receiver answered at it.
    if (baud != configured || baud > kHighestSwitchBaud) {
        long target = std::min(configured, kHighestSwitchBaud);
        Status(SessionText(1544) + std::to_string(target));
        // Goes out at the old speed. The pause and the read come before the port is reopened, so
        // that the command and its answer are not cut off by the change.
        Send(wire::PortCommand(is, settings_, target), 1000);
        Pause(timing_.pauseMs);
        ReadRaw(100, 1000);
        ClosePort();
        OpenPort(target);
        baud = target;
        if (!CheckPortStatus(true))
            return false;
    }
    PortDrainInput(port_.get());
    port_->PurgeTx();
    // The configured handshake, not RTS/CTS whatever the setting.
    if (settings_.flowControl == 1)
        port_->SetRtsCts(1);
    else if (settings_.flowControl == 2)
        port_->SetXonXoff(1);
    char text[120];
    std::snprintf(text, sizeof text, "%s, %ld, %d, %c, %d, %s", Com().c_str(), baud, settings_.dataBits,
                  settings_.ParityLetter(), settings_.stopBits, settings_.FlowName());
    Status(SessionText(1556) + text);
    connected_ = true;
    busy_ = false;
    sink_.ConnectionChanged(true);
    return true;
}

void ReceiverSession::CmConnect() {
    // Waits let the sink run, so the button can be pressed again while an operation is under way;
    // such a press is ignored.
    if (busy_)
        return;
    if (connected_) {
        Disconnect();
        return;
    }
    sink_.BeginWait("");
    // One failure is followed by a pause and a second full search. Its result is not used here,
    // since connected_ and searchGaveUp_ carry it.
    if (!ConnectPlain()) {
        Status(SessionText(1693));
        ClosePort();
        Pause(timing_.retryPauseMs);
        ConnectPlain();
    }
    // Tells silence at every speed from a port that could not be used, which CheckPortStatus has
    // already reported.
    if (!connected_ && searchGaveUp_) {
        // Nothing answered: a listing could only fail, without saying why.
        std::string text = SessionText(1700);
        // Each part replaces the first "%s" still in the text, so the message must hold two: the
        // port name, then the device path.
        for (const std::string& part : {Com(), serial::DevicePathOfIndex(settings_.pcPort)})
            text.replace(text.find("%s"), 2, part);
        Status(text);
        ClosePort();
        busy_ = false;
        sink_.ConnectionChanged(false);
        sink_.EndWait();
        return;
    }
    if (!connected_)
        busy_ = true;
    // An answered probe is not enough: when the contents cannot be listed, the connection is given
    // up and the port closed. Without a connection BeginListing returns false, which leads to the
    // same clean-up.
    if (ListReceiverContents()) {
        Send("sleep off", 1000);
        // The answer is read only to take it off the line; its text is not looked at.
        ReadLine(8, 5000);
    } else {
        if (connected_)
            Status(SessionText(1504));
        connected_ = false;
        ClosePort();
    }
    busy_ = false;
    sink_.ConnectionChanged(connected_);
    sink_.EndWait();
}

void ReceiverSession::Disconnect() {
    sink_.BeginWait("");
    // Both this command and the speed change need the open port, so they come before ClosePort.
    Send("sleep", 1000);
    RestorePortSetting();
    ClosePort();
    connected_ = false;
    busy_ = false;
    Status(SessionText(1558));
    ClearItems();
    sink_.ConnectionChanged(false);
    sink_.EndWait();
}

void ReceiverSession::RestorePortSetting() {
    // Nothing is sent when no receiver was found or when it was already at the configured speed.
    // Found at 9600 with 19200 configured, it is told to return to 9600.
    if (foundBaud_ < 0 || settings_.speed == foundBaud_)
        return;
    // The dialect's own form: an IS receiver does not take the plain one.
    Send(wire::PortCommand(IsDialect(), settings_, foundBaud_), 1000);
    Status(SessionText(1505));
}

// ---- listing ----

bool ReceiverSession::ListReceiverContents() { return IsDialect() ? ListIS() : ListPlain(); }

// The schedule item and the heading, then the group query sent; false
// (not busy) when any of it failed.
bool ReceiverSession::BeginListing(bool is) {
    Status(SessionText(1506));
    ClearItems();
    // Comes before the heading is added, so that the schedule item stands above the
    // configurations.
    if (!ListSchedule(is)) {
        Status(SessionText(1578));
        return false;
    }
    AddItem("Configurations", 0, ReceiverItemKind::Configurations);
    if (!connected_ || busy_)
        return false;
    // Stays set on success: ListPlain and ListIS must clear it on every way out, or all later
    // commands are refused.
    busy_ = true;
    PortDrainInput(port_.get());
    if (!Send(is ? "log groupdefa" : "group", 1000)) {
        busy_ = false;
        return false;
    }
    return true;
}

bool ReceiverSession::ListPlain() {
    if (!BeginListing(false))
        return false;
    ReadLine(400, 5000);
    // The limit keeps a receiver that never sends the closing line from holding the loop for ever.
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(400, 3000);
        std::vector<std::string> tokens = wire::SplitTokens(line, ", ");
        if (!tokens.empty() && tokens[0] == "$MSGA") {
            sink_.RemoveLastStatus();
            Status(SessionText(1507));
            busy_ = false;
            return true;
        }
        // Silence or a line of one token before "$MSGA" counts as failure, though the items added
        // so far stay in the list.
        if (tokens.size() < 2)
            break;
        // A listed name is later put into commands such as "group del", so one with unprintable
        // characters is left out.
        if (wire::Printable(tokens[1]))
            AddItem(tokens[1], 1, ReceiverItemKind::Configuration);
    }
    Status(SessionText(1578));
    busy_ = false;
    return false;
}

bool ReceiverSession::ListIS() {
    if (!BeginListing(true))
        return false;
    ReadLine(1000, 5000);
    ReadLine(1000, 5000);
    for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
        std::string line = ReadLine(1000, 3000);
        // No closing line is looked for here: the first line without a semicolon, or a time-out,
        // ends the list. An empty list is therefore a success, unlike in ListPlain.
        if (line.empty() || line.find(';') == std::string::npos)
            break;
        std::string name = wire::QuotedAfterSemicolon(line);
        if (!name.empty() && name[0] != ' ' && wire::Printable(name))
            AddItem(name, 1, ReceiverItemKind::Configuration);
    }
    sink_.RemoveLastStatus();
    Status(SessionText(1507));
    busy_ = false;
    return true;
}

// ---- delete, delete all, reset ----

void ReceiverSession::CmDeleteOnReceiver(const std::string& item) {
    if (!connected_ || busy_)
        return;
    // Set before the question is asked, so that another command arriving while it is open is
    // refused.
    busy_ = true;
    PortDrainInput(port_.get());
    if (sink_.Message(SessionText(1570, item), SessionText(220), SinkButtons::YesNoCancel,
                      SinkIcon::Question) != SinkAnswer::Yes) {
        busy_ = false;
        return;
    }
    auto failed = [&] {
        sink_.Message(SessionText(1566, item), SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
    };
    if (item == kScheduleItem) {
        Send("schedule", 500);
        ReadLine(128, 5000);
        // The names must be gathered before "schedule clear", while the receiver can still list
        // the entries that use them.
        std::vector<std::string> names;
        for (int guard = 0; guard < wire::kMaxReplyLines; ++guard) {
            std::string line = ReadLine(128, 5000);
            if (!wire::StartsWithNoCase(line, "$SCHA"))
                break;
            // Names are cut to nine characters, and below they are collected without regard to
            // case, ten at most, so a group used by several entries is deleted once.
            std::string name = wire::Field(line, 2).substr(0, 9);
            bool known = std::any_of(names.begin(), names.end(),
                                     [&](const std::string& n) { return wire::EqualNoCase(n, name); });
            if (!known && names.size() < 10 && wire::Printable(name))
                names.push_back(name);
        }
        // A failed write is reported, but the remaining steps still run.
        if (!Send("schedule clear", 500))
            failed();
        ReadReply(128, 5000);
        for (const std::string& name : names) {
            // The group of this name is left on the receiver even when the schedule uses it.
            if (wire::EqualNoCase(name, "powerup"))
                continue;
            Send("group del " + name, 500);
            ReadReply(128, 5000);
        }
    } else {
        PortDrainInput(port_.get());
        if (!Send("group del " + item, 500))
            failed();
        ReadLine(128, 5000);
        bool ok = false;
        // The second line gets only a short wait. Silence counts as success, and only a line that
        // starts with "<Error" is reported.
        std::string second = ReadLine(128, 500, &ok);
        if (ok && wire::StartsWithNoCase(second, "<Error"))
            sink_.Message(SessionText(1601), SessionText(1602), SinkButtons::Ok, SinkIcon::Warning);
    }
    // Must be cleared before the listing, because BeginListing refuses to query while it is set.
    busy_ = false;
    ListReceiverContents();
}

void ReceiverSession::CmDeleteAllOnReceiver() {
    if (!connected_ || busy_)
        return;
    busy_ = true;
    PortDrainInput(port_.get());
    // With nothing listed no question is asked and nothing is sent.
    if (!items_.empty() && sink_.Message(SessionText(1571), SessionText(220), SinkButtons::YesNoCancel,
                                         SinkIcon::Question) == SinkAnswer::Yes) {
        // The schedule goes first, then the groups its entries name; each answer is read before
        // the next command.
        for (const char* command : {"schedule clear", "group clear"}) {
            if (!Send(command, 500))
                sink_.Message(SessionText(1567), SessionText(220), SinkButtons::Ok, SinkIcon::Warning);
            ReadReply(128, 5000);
        }
        busy_ = false;
        ListReceiverContents();
    }
    busy_ = false;
}

void ReceiverSession::CmResetReceiver() {
    if (!connected_ || busy_)
        return;
    busy_ = true;
    PortDrainInput(port_.get());
    if (sink_.Message(SessionText(1499), SessionText(220), SinkButtons::YesNo, SinkIcon::Warning) !=
        SinkAnswer::Yes) {
        busy_ = false;
        return;
    }
    if (!Send("freset", 500))
        sink_.Message(SessionText(1502), SessionText(220), SinkButtons::Ok, SinkIcon::Error);
    ReadLine(128, 5000);
    // CmConnect returns at once while busy, so without this the port would stay open and the
    // session would still count as connected.
    busy_ = false;
    CmConnect();  // connected: this disconnects
}

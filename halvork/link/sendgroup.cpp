// Sending a configuration as the receiver's POWERUP group: the command lines
// are built first (every text checked), then sent one by one, each answer
// checked.

#include <cstdio>

#include "halvork/core/catalogue.h"
#include "halvork/link/receiver.h"
#include "platform/os/textcase.h"
#include "indep/strutil/numtext.h"

namespace halvork {

namespace {

constexpr const char* kGroup = "POWERUP";
// Same order as ISGroup::RoverPorts, since GroupCommands pairs entry i with port i.
const char* const kRoverPortNames[5] = {"COM1", "COM2", "AUX", "XCOM2", "XCOM3"};

// No double quote and no control character: a text can neither end its
// quotes nor start another command.
bool PlainText(std::string_view ansi) {
    // The loop variable must be unsigned: as signed char, bytes from 0x80 up would be negative and
    // be refused by c < 0x20. The five values above 0x7F are the ones Windows-1252 leaves
    // undefined.
    for (unsigned char c : ansi)
        if (c == '"' || c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            return false;
    return true;
}

// A stored text fit for a command: all of it in the receiver's 8-bit set
// and plain.
bool CommandText(std::u16string_view text, std::string* out) {
    // Over-long texts are refused here, before any conversion is tried.
    if (text.size() > kMaxConvert)
        return false;
    std::string ansi = WideToAnsi(text);
    // The round trip catches characters the 8-bit set lacks: a substitute or a dropped character
    // comes back different, so the text is refused instead of being sent altered.
    if (AnsiToWide(ansi) != text || !PlainText(ansi))
        return false;
    *out = std::move(ansi);
    return true;
}

std::string Int(long v) { return std::to_string(v); }

}  // namespace

// Adds the line end and only collects the line; nothing reaches the port until SendGroup walks the
// finished list.
void ISReceiver::Queue(std::string line) { pending_.push_back(std::move(line) + "\r\n"); }

// A refused text leaves *out as it was, and the caller still queues its line. The failure travels
// through unsafe_, which makes GroupCommands drop the whole list, so a caller need not check
// anything here.
void ISReceiver::QueueText(std::u16string_view text, std::string* out) {
    if (!CommandText(text, out))
        unsafe_ = true;
}

// For words that are already narrow strings, so no conversion is checked. The word is stored even
// when it is refused; unsafe_ alone keeps it from being sent.
void ISReceiver::QueueWord(std::string word, std::string* out) {
    if (!PlainText(word))
        unsafe_ = true;
    *out = std::move(word);
}

void ISReceiver::QueueLogs(const std::vector<Log>& logs) {
    for (const Log& log : logs) {
        std::string port, message, trigger;
        QueueWord(LogPortName(log), &port);
        QueueWord(LogMessageName(log), &message);
        QueueWord(LogTriggerText(log), &trigger);
        Queue("grouplog add " + std::string(kGroup) + " " + port + " " + message + " " + trigger);
    }
}

bool ISReceiver::SendGroupGeneral(const FileLog& file) {
    // With file logging off, neither the satellite limit, antenna data nor group mode is queued.
    // The result is true on both paths; a refused text shows only in unsafe_.
    if (!file.Enabled)
        return true;
    std::string antSn, site;
    QueueText(file.AntSN, &antSn);
    Queue("groupsatlimit set " + std::string(kGroup) + " " + Int(file.MinSat));
    Queue("groupantheight set " + std::string(kGroup) + " " + strFormatFixed(file.AntHgt, 6));
    Queue("groupantsn set " + std::string(kGroup) + " \"" + antSn + "\"");
    if (file.PtOnStartup) {
        QueueText(file.PtName, &site);
        Queue("groupmode set " + std::string(kGroup) + " static");
        Queue("groupsitename set " + std::string(kGroup) + " \"" + site + "\"");
    } else {
        Queue("groupmode set " + std::string(kGroup) + " kinematic");
    }
    QueueLogs(file.Logs);
    return true;
}

// The receiver's order: speed, parity, data bits, stop bits, handshake.
void ISReceiver::QueueGroupCom(const ComPortSettings& s, const std::string& name) {
    std::string parity, flow;
    QueueWord(ParityText(s.Parity), &parity);
    QueueWord(FlowCommandText(s.Flow), &flow);
    Queue("groupcom set " + std::string(kGroup) + " " + name + " " + Int(s.Speed) + " " + parity + " " +
          Int(s.DataBits) + " " + Int(s.StopBits) + " " + flow);
}

void ISReceiver::QueueCorrectionsPort(const ComPortCorrections& port, const std::string& name, bool settings) {
    // CorrType 0 means an unused port: no settings, mode or logs are queued.
    if (port.CorrType == 0)
        return;
    // Line settings go out only for ports whose caller passes true, here com1 and com2. On the
    // others CustomSetting has no effect.
    if (settings && port.CustomSetting)
        QueueGroupCom(port.Settings, name);
    std::string mode;
    QueueWord(InterfaceModeOfFormat(port), &mode);
    // The first word is the receive mode, fixed for a port that sends corrections; the second is
    // the transmit mode, taken from the port's format.
    Queue("groupinterfacemode set " + std::string(kGroup) + " " + name + " VAVUZOD " + mode);
    QueueLogs(port.Logs);
}

bool ISReceiver::SendGroupCom1(const ComPortCorrections& port) {
    QueueCorrectionsPort(port, "com1", true);
    return true;
}
bool ISReceiver::SendGroupCom2(const ComPortCorrections& port) {
    QueueCorrectionsPort(port, "com2", true);
    return true;
}
bool ISReceiver::SendGroupAux(const ComPortCorrections& port) {
    QueueCorrectionsPort(port, "aux", false);
    return true;
}
bool ISReceiver::SendGroupBluetoothPort(const ComPortCorrections& port, const std::string& name) {
    QueueCorrectionsPort(port, name, false);
    return true;
}

bool ISReceiver::SendGroupRoverPort(const ComPortRoverSettings& port, const std::string& name) {
    // RoverPortUsage picks the commands: 0 sets the receive mode for incoming corrections, 1 adds
    // the port's logs, and 2 queues nothing at all, not even custom settings.
    if (port.CorrType == 0 || port.RoverPortUsage == 2)
        return true;
    if (port.CustomSetting)
        QueueGroupCom(port.Settings, name);
    if (port.RoverPortUsage == 0) {
        std::string format;
        QueueText(port.RecFormat, &format);
        // Mirror image of the corrections port: here the format is the receive word and the
        // transmit word is the fixed one.
        Queue("groupinterfacemode set " + std::string(kGroup) + " " + name + " " + format + " VAVUZOD off");
    }
    if (port.RoverPortUsage == 1)
        QueueLogs(port.Logs);
    return true;
}

bool ISReceiver::SendGroupBase(const RTKBaseLog& base) {
    if (!base.Enabled)
        return true;
    // A base either sends its known position or has the receiver average one. AvgMin is in minutes
    // and the command takes hours, so 3 minutes become 3 / 60 = 0.05.
    if (base.FixedPos)
        Queue("groupfixpos set " + std::string(kGroup) + " " + strFormatFixed(base.Position.Latitude(), 9) + " " +
              strFormatFixed(base.Position.Longitude(), 9) + " " + strFormatFixed(base.Position.Height(), 9));
    else
        Queue("groupposave set " + std::string(kGroup) + " " + strFormatFixed(base.AvgMin / 60.0, 6));
    std::string format, id;
    QueueText(base.Format, &format);
    QueueText(base.Id, &id);
    // The station id command is given plain CMR for both spellings of the CMR+ format, in any
    // letter case. Only this local copy changes; base.Format stays as it was.
    if (os::EqualsNoCase(format, "CMR+") || os::EqualsNoCase(format, "CMRPLUS"))
        format = "CMR";
    Queue("groupdgpstxid set " + std::string(kGroup) + " " + format + " " + id);
    return true;
}

// Builds the complete list without sending. The helpers append to pending_ in call order and
// report bad text through unsafe_, so both are reset first; otherwise an earlier refusal would
// carry over into this group.
std::optional<std::vector<std::string>> ISReceiver::GroupCommands(const ISGroup& group) {
    pending_.clear();
    unsafe_ = false;
    // Deleting first clears what an earlier group of this name held. This line must stay at index
    // 0, the one place where SendGroup accepts a refusal.
    Queue("group del " + std::string(kGroup));
    Queue("group add " + std::string(kGroup));
    Queue("groupecutoff set " + std::string(kGroup) + " " + Int(group.ElevationMask));
    SendGroupGeneral(group.File);
    if (group.GroupType == 2)
        for (int i = 0; i < 5; ++i)
            SendGroupRoverPort(group.RoverPorts[i], kRoverPortNames[i]);
    if (group.RtkBase.Enabled) {
        SendGroupBase(group.RtkBase);
        SendGroupCom1(group.CorrectionPorts[0]);
        SendGroupCom2(group.CorrectionPorts[1]);
        SendGroupAux(group.CorrectionPorts[2]);
        SendGroupBluetoothPort(group.CorrectionPorts[3], "XCOM2");
        SendGroupBluetoothPort(group.CorrectionPorts[4], "XCOM3");
    }
    std::vector<std::string> lines;
    // The swap comes before the check, so pending_ ends up empty for a refused group too.
    lines.swap(pending_);
    if (unsafe_)
        return std::nullopt;
    return lines;
}

// The group deletion may be refused (there was no group); every later line
// must be taken, or the receiver is left with a partial group.
bool ISReceiver::SendGroup(const ISGroup& group) {
    if (!port_.IsOpen() || !group.HasName())
        return false;
    // The whole list is built before the first line goes out, so a refused text leaves the group
    // on the receiver untouched.
    std::optional<std::vector<std::string>> lines = GroupCommands(group);
    if (!lines)
        return false;
    for (size_t i = 0; i < lines->size(); ++i) {
        const Response r = SendChecked((*lines)[i]);
        // For the first line any answer will do, but no answer at all ends the sending at every
        // index. From index 1 on only Ok counts.
        if (r == Response::None || (i > 0 && r != Response::Ok))
            return false;
    }
    port_.Flush();
    return true;
}

}  // namespace halvork

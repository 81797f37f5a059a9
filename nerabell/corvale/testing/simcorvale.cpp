/*
 * Plays the receiver's side of the conversation from a Setup that can also make it misbehave.
 * Serve gathers bytes into line_ until a carriage return, records the line and hands it to Handle,
 * which matches it case-sensitively and writes the reply. Unknown commands, speed changes and
 * deletions get no answer. The recorded commands are shared with the caller of Commands, so both
 * sides take the state mutex.
 */
#include "nerabell/corvale/testing/simcorvale.h"

#include <cstdio>
#include <cstdlib>

#include "platform/protocol/checksum.h"

namespace nerabell::corvale::testing {

// Start waits for the constructor body because Serve uses setup_, line_ and commands_, which must
// exist by then. The destructor calls Stop before they are destroyed.
SimCorvale::SimCorvale(Setup setup) : SimInstrument(setup.options), setup_(std::move(setup)) { Start(); }

SimCorvale::~SimCorvale() { Stop(); }

std::vector<std::string> SimCorvale::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}

std::string SimCorvale::Checked(const std::string& text) {
    const size_t from = text.find('$') == std::string::npos ? 0 : text.find('$') + 1;
    const uint8_t sum = checksum::Xor8(reinterpret_cast<const uint8_t*>(text.data()) + from, text.size() - from);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return text + "*" + hex;
}

std::string SimCorvale::Prompt() const { return "COM" + std::to_string(setup_.portDigit) + ">\r\n"; }

void SimCorvale::Serve() {
    auto b = ReadByte(100);
    if (!b)
        return;
    if (*b != '\r') {
        // Bytes past 512 are dropped until the next carriage return, so noise cannot grow the line
        // without end.
        if (line_.size() < 512)
            line_.push_back(static_cast<char>(*b));
        return;
    }
    std::string line;
    line.swap(line_);
    {
        std::lock_guard lock(StateMutex());
        commands_.push_back(line);
    }
    Handle(line);
}

void SimCorvale::Handle(const std::string& line) {
    if (line == "version") {
        const std::string& noise = setup_.beforeVersion;
        Write(noise + "OEM3 CORVALE 3.49\r\n" + (setup_.promptAfterVersion ? noise + Prompt() : std::string()));
        return;
    }
    if (line.rfind("COM", 0) == 0 && line.size() > 5) {
        // Offset 5 skips "COM1 ", which assumes a one-digit port, and strtoul stops at the comma:
        // "COM1 115200,n,8" gives 115200.
        SetBaud(static_cast<uint32_t>(std::strtoul(line.c_str() + 5, nullptr, 10)));
        return;
    }
    if (line == "pdc log statusb") {
        std::string block(84, '\0');
        // Both lengths are capped at 13, so the block stays 84 bytes whatever the name's length.
        block.replace(40, std::min<size_t>(setup_.logging.size(), 13), setup_.logging.substr(0, 13));
        Write(Prompt() + block);
        return;
    }
    if (line == "DIR") {
        std::string reply = Prompt();
        if (!setup_.card) {
            reply += Checked("$MSGA,NO CARD") + "\r\n";
        } else {
            for (const auto& [name, file] : Files())
                reply += Checked("$DIRA," + name + "," + std::to_string(file.bytes.size()) + ",0") + "\r\n";
            reply += Checked("$DIRA,FREEMEM,123456") + "\r\n";
        }
        // The cut counts the prompt too: with "COM1>" and CR LF, a listingCut of 7 sends no
        // listing line.
        Write(reply.substr(0, setup_.listingCut));
        return;
    }
    if (line == "PDC LOG STATUSA") {
        Write(Prompt() + Checked("$PDCA,1,2,3,0,0") + "\r\n");
        return;
    }
    if (line.rfind("DUMP ", 0) == 0) {
        auto file = FindFile(line.substr(5));
        if (!file) {
            Write("Invalid file\r\n");
            return;
        }
        // Unlike listingCut, dumpCut counts file bytes only, so the prompt is still sent whole.
        const std::string bytes = file->bytes.substr(0, setup_.dumpCut);
        Write(setup_.promptAfterDump ? Prompt() + bytes : bytes);
        return;
    }
    if (line.rfind("DEL ", 0) == 0) {
        RemoveFile(line.substr(4));
        return;
    }
    if (line.rfind("GROUP DEL ", 0) == 0) {
        RemoveFile(line.substr(10) + ".grp");
        return;
    }
    if (line.rfind("SCHEDULE DEL ", 0) == 0) {
        // The command lacks the group, so files are matched by their ending: "MORNING" removes
        // "TEAM-MORNING.sch" and the same schedule of every other group.
        const std::string schedule = "-" + line.substr(13) + ".sch";
        for (const auto& [name, file] : Files())
            if (name.size() > schedule.size() && name.compare(name.size() - schedule.size(), schedule.size(), schedule) == 0)
                RemoveFile(name);
    }
}

}  // namespace nerabell::corvale::testing

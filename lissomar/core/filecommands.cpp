/*
 * Turns directory, delete, format and model requests into ASCII command lines on a ReceiverLink
 * and turns what comes back into entries, tokens and text ids. Nothing is kept between calls, so
 * the link carries all the state. Commands and answers are tied by order and time alone: a command
 * goes out, SendCommand pauses, and the next bytes read are taken as its answer.
 */
#include "lissomar/core/filecommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "lissomar/core/strings.h"

namespace lissomar {

namespace {
constexpr Millis kDirectoryRead{1000};
// More logs than any card holds files: a receiver that keeps sending ends the list.
constexpr size_t kMaxEntries = 4096;
}  // namespace

// The name goes unquoted into a command line, so a space or line break in it would alter the
// command. The 12 matches the width of DirectoryEntry::name.
bool IsSafeReceiverFileName(std::string_view name) {
    if (name.empty() || name.size() > 12 || name == "." || name == "..")
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// A 12-character name fills its field without a zero, hence the bounded length.
std::string EntryName(const DirectoryEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

std::string DateText(const DirectoryEntry& e) {
    char text[64];
    // Date 20090902 splits into 2009, 902 / 100 = 9 and 2; the padding makes it "2009:09:02".
    std::snprintf(text, sizeof text, "%u:%02u:%02u %02u:%02u:%02u", e.date / 10000, (e.date % 10000) / 100,
                  e.date % 100, e.time / 10000, (e.time % 10000) / 100, e.time % 100);
    return text;
}

// A size of 0xFFFFFFFF shows as "-1".
std::string SizeText(const DirectoryEntry& e) { return std::to_string(static_cast<int32_t>(e.size)); }

DirectoryEntry EntryFromMessage(const uint8_t* message, size_t length) {
    // Going through a zeroed 28-byte copy lets the fixed offsets below be read from a message of
    // any length.
    uint8_t raw[sizeof(DirectoryEntry)] = {};
    std::memcpy(raw, message, std::min(length, sizeof raw));
    DirectoryEntry e{};
    std::memcpy(e.name, raw, sizeof e.name);
    e.size = bytefield::GetLE<uint32_t>(raw + 12);
    e.other = bytefield::GetLE<uint32_t>(raw + 16);
    e.date = bytefield::GetLE<uint32_t>(raw + 20);
    e.time = bytefield::GetLE<uint32_t>(raw + 24);
    return e;
}

std::vector<DirectoryEntry> ListDirectory(ReceiverLink& link) {
    std::vector<DirectoryEntry> entries;
    link.SendCommand("log direntb\r\n");
    Oem4Log log;
    // The budget is per log, so the end of a list costs one wait of a second.
    while (entries.size() < kMaxEntries && link.ReadLog(&log, kDirectoryRead))
        entries.push_back(EntryFromMessage(log.Message(), log.MessageLength()));
    if (entries.size() == 1 && entries[0].name[0] == 0)
        entries.clear();
    return entries;
}

bool DeleteReceiverFile(ReceiverLink& link, const std::string& name) {
    if (!IsSafeReceiverFileName(name))
        return false;
    // True means the command was tried, not that the receiver deleted the file.
    link.SendCommand("del file " + name + "\r\n");
    return true;
}

std::vector<DirectoryEntry> FormatCard(ReceiverLink& link) {
    link.SendCommand("disk format\r\n");
    link.Pause(Millis(2000));
    return ListDirectory(link);
}

void OpenBluetoothSession(ReceiverLink& link) {
    // Logs are stopped first, as Drain returns only once a look brings nothing.
    link.SendCommand("unlogall thisport\r\n");
    link.Pause(Millis(200));
    link.SendCommand("interfacemode thisport VAVUZOD VAVUZOD OFF\r\n");
    link.Drain();
}

std::string QueryModelSerial(ReceiverLink& link) {
    // Old input could hold "RX" or "DX" and be taken for the answer.
    link.PurgeInput();
    link.SendCommand("log versiona\r\n");
    link.Pause(Millis(500));
    const std::string text = link.ReadText(512, link.LookTimeout());
    if (text.find("RX") != std::string::npos)
        return "RX";
    if (text.find("DX") != std::string::npos)
        return "DX";
    return "UNKNOWN";
}

uint32_t ModelTextFromToken(std::string_view token) {
    if (token == "DX")
        return kTextModelDx;
    if (token == "RX")
        return kTextModelRx;
    return kTextModelR;
}

// DX is looked for first, so a name with both gives DX; the case must match.
uint32_t ModelTextFromName(std::u16string_view name) {
    if (name.find(u"DX") != std::u16string_view::npos)
        return kTextModelDx;
    if (name.find(u"RX") != std::u16string_view::npos)
        return kTextModelRx;
    return kTextModelR;
}

}  // namespace lissomar

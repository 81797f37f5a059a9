/*
 * Plays two receivers for tests, each taking one request per Serve call, recording it, and sending
 * back what Answer returns. Answer works on copies of the card state and file list taken at its
 * start. What tests read or set is reached under StateMutex, while the open file, its read
 * position and the directory page belong to Answer alone and last from one request to the next. A
 * file therefore has to be opened before its data is asked for, and directory pages come in order
 * from the first.
 */
#include "nerabell/qnt/testing/qntsim.h"

#include <cstdio>

#include "classlib/base/bytefield.h"
#include "platform/protocol/checksum.h"

namespace qntsim {

namespace {

// Bounds each read, so Serve returns to its caller when no request comes.
constexpr int kWaitMs = 50;

char Letter(const std::string& name) {
    // The extension runs from the first dot, so "SITE1.QNT" gives 'Z'; a name without a dot has an
    // empty one and gives '?'.
    const std::string ext = name.substr(name.find('.') == std::string::npos ? name.size() : name.find('.'));
    if (ext == ".QNT")
        return 'Z';
    if (ext == ".QN2")
        return 'Y';
    if (ext == ".DWQ")
        return 'A';
    return '?';
}

std::string Extension(char letter) {
    switch (letter) {
        case 'Z': return ".QNT";
        case 'Y': return ".QN2";
        case 'A': return ".DWQ";
        default: return "";
    }
}

// A 13-byte directory entry: 7 name characters padded with `pad`, the type
// letter, one unused byte, the size.
std::string DirEntry(const std::string& name, char pad, char letter, uint32_t size) {
    // "SITE1" with pad '*' becomes "SITE1**"; a name over 7 characters is cut. With the letter,
    // the zero byte and four size bytes the entry is 13 bytes long.
    std::string entry = name.substr(0, 7);
    entry.resize(7, pad);
    entry += letter;
    entry += '\0';
    char bytes[4];
    bytefield::PutLE<uint32_t>(bytes, size);
    entry.append(bytes, 4);
    return entry;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char pair[3];
    for (char c : bytes) {
        // The cast to uint8_t keeps a negative char from widening to eight digits: 0xE5 would
        // become FFFFFFE5 and be cut to "FF" by the three-byte buffer.
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        out += pair;
    }
    return out + "\r";
}

std::string Status(const CardState& card) {
    // Bytes 2 and 3 are left zero for the caller's flags, which the two receivers place
    // differently.
    std::string s(9, '\0');
    bytefield::PutLE<uint16_t>(s.data(), card.sizeCode);
    bytefield::PutLE<uint32_t>(s.data() + 4, card.freeBytes);
    return s;
}

}  // namespace

// Serve is virtual and uses this class's members, so serving starts only when they are built, and
// the destructor stops it before they go.
QntvxSim::QntvxSim(Options options) : SimInstrument(options) { Start(); }
QntvxSim::~QntvxSim() { Stop(); }

// Returns a copy made under the lock, so the caller can go through it while Serve adds more
// commands.
std::vector<std::string> QntvxSim::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}
CardState QntvxSim::Card() const {
    std::lock_guard lock(StateMutex());
    return card_;
}
void QntvxSim::SetCard(const CardState& card) {
    std::lock_guard lock(StateMutex());
    card_ = card;
}
void QntvxSim::SetBlockLimit(size_t bytes) {
    std::lock_guard lock(StateMutex());
    blockLimit_ = bytes;
}
void QntvxSim::SetReady(uint8_t value) {
    std::lock_guard lock(StateMutex());
    ready_ = value;
}

void QntvxSim::Serve() {
    std::optional<std::string> line = ReadUntil("\r", 256, kWaitMs);
    if (!line)
        return;
    // Drops the closing "\r", so that Answer can compare whole commands.
    line->pop_back();
    {
        std::lock_guard lock(StateMutex());
        commands_.push_back(*line);
    }
    const std::string reply = Answer(*line);
    // Only ".CMD" has an empty answer, and it gets no reply at all.
    if (!reply.empty())
        Write(Hex(reply));
}

std::string QntvxSim::Answer(const std::string& command) {
    const CardState card = Card();
    const auto files = Files();
    auto word = [&](const std::string& prefix) { return command.rfind(prefix, 0) == 0; };
    if (command == ".CMD")
        return {};
    if (command == ".DRDY") {
        std::lock_guard lock(StateMutex());
        // Without a card the answer is 17, whatever SetReady has set.
        return std::string(1, static_cast<char>(card.present ? ready_ : 17));
    }
    if (command == ".ECMD")
        return std::string(1, '\0');
    if (word(".DIR ")) {
        // ".DIR 0" starts again at the first page; any other ".DIR" gives the page after the last
        // one sent.
        if (command == ".DIR 0")
            dirPage_ = 0;
        std::string reply;
        size_t index = 0;
        for (const auto& [name, file] : files) {
            // The division gives the entry's page, so entries 16 to 31 are on page 1. The index
            // has to advance for skipped entries as well.
            if (index++ / 16 != dirPage_)
                continue;
            reply += DirEntry(name.substr(0, name.find('.')), '*', Letter(name),
                              static_cast<uint32_t>(file.bytes.size()));
        }
        // A page is 16 entries of 13 bytes, and a short one is filled with zeros to 208. With 20
        // files the first page ends in 1 for more to come, and the second holds 4 entries and ends
        // in 0.
        reply.resize(208, '\0');
        reply += static_cast<char>(files.size() > (dirPage_ + 1) * 16 ? 1 : 0);
        ++dirPage_;
        return reply;
    }
    if (command == ".CARDSTAT") {
        std::string s = Status(card);
        s[2] = static_cast<char>((card.writeProtected ? 0x08 : 0) | (card.batteryLow ? 0x01 : 0) |
                                 (card.eprom ? 0x40 : 0));
        return s.substr(0, 8);
    }
    if (word(".PROTECT ")) {
        CardState changed = card;
        // A last character of 'S' protects the card; any other one enables writing.
        changed.writeProtected = command.back() == 'S';
        SetCard(changed);
        return std::string(1, '\0');
    }
    if (command == ".INIT") {
        if (card.writeProtected)
            return std::string(1, 19);
        // The loop runs over the local copy of the list, so removing files does not disturb it.
        for (const auto& entry : files)
            RemoveFile(entry.first);
        return std::string(1, '\0');
    }
    // The card names of ".DEL" and ".OPEN": 7 characters padded with '*'
    // and the type letter.
    auto displayed = [](const std::string& cardName) {
        if (cardName.size() != 8)
            return std::string();
        // "SITE1**Z" becomes "SITE1.QNT", the name under which the file list keeps it.
        std::string name = cardName.substr(0, 7);
        while (!name.empty() && name.back() == '*')
            name.pop_back();
        return name + Extension(cardName[7]);
    };
    if (word(".DEL ")) {
        if (card.writeProtected)
            return std::string(1, 21);
        return std::string(1, RemoveFile(displayed(command.substr(5))) ? 0 : 2);
    }
    if (word(".OPEN ")) {
        const std::string name = displayed(command.substr(6));
        if (!FindFile(name))
            return std::string(1, 2);
        // The ".UPLD" requests that follow read from this file. A failed ".OPEN" returns earlier
        // and leaves the previous one open.
        openName_ = name;
        openAt_ = 0;
        return std::string(1, '\0');
    }
    if (word(".UPLD ")) {
        const std::optional<File> file = FindFile(openName_);
        // The length is given because the literal contains a zero byte, which would otherwise end
        // the string.
        if (!file)
            return std::string("\x02\x00", 2);
        const size_t asked = std::stoul(command.substr(command.rfind(' ') + 1));
        size_t limit;
        {
            std::lock_guard lock(StateMutex());
            limit = blockLimit_;
        }
        // A block is the smaller of what was asked and the limit. With a limit of 1000 and larger
        // requests, a 2500-byte file goes out as 1000, 1000 and 500 bytes, and only the last block
        // carries the end mark 1.
        const std::string data = file->bytes.substr(openAt_, std::min(asked, limit));
        openAt_ += data.size();
        return data + static_cast<char>(openAt_ >= file->bytes.size() ? 1 : 0) + '\0';
    }
    return std::string(1, 2);
}

Qnt2Sim::Qnt2Sim(Options options) : SimInstrument(options) { Start(); }
Qnt2Sim::~Qnt2Sim() { Stop(); }

std::vector<uint8_t> Qnt2Sim::Codes() const {
    std::lock_guard lock(StateMutex());
    return codes_;
}
CardState Qnt2Sim::Card() const {
    std::lock_guard lock(StateMutex());
    return card_;
}
void Qnt2Sim::SetCard(const CardState& card) {
    std::lock_guard lock(StateMutex());
    card_ = card;
}
void Qnt2Sim::RefuseNext(int count) {
    std::lock_guard lock(StateMutex());
    refuse_ = count;
}
void Qnt2Sim::BadSumNext(int count) {
    std::lock_guard lock(StateMutex());
    badSum_ = count;
}

void Qnt2Sim::Serve() {
    std::optional<uint8_t> byte = ReadByte(kWaitMs);
    // Any byte other than 0x02 is dropped, one per call, until a frame start turns up.
    if (!byte || *byte != 0x02)
        return;
    std::optional<std::string> header = ReadExact(5, kWaitMs);
    if (!header)
        return;
    const uint16_t length = bytefield::GetLE<uint16_t>(header->data() + 3);
    // The length counts 4 bytes besides the data, so a smaller value would wrap around in the
    // subtractions below.
    if (length < 4 || length > 600)
        return;
    // What remains is the data, the sum and one closing byte: a length of 6 means 2 data bytes and
    // 4 bytes to read.
    std::optional<std::string> rest = ReadExact(length - 4u + 2, kWaitMs);
    if (!rest)
        return;
    const auto code = static_cast<uint8_t>((*header)[2]);
    const std::string data = rest->substr(0, length - 4u);
    // The sum covers the code, the two length bytes and the data, but not the three bytes before
    // them.
    const std::string summed = header->substr(2) + data;
    const bool sound = checksum::Sum8(reinterpret_cast<const uint8_t*>(summed.data()), summed.size()) ==
                       static_cast<uint8_t>((*rest)[length - 4u]);
    bool refuse = !sound, spoil = false;
    {
        std::lock_guard lock(StateMutex());
        // A request with a bad sum is refused without being recorded, while one refused through
        // RefuseNext is recorded if its sum is right.
        if (sound)
            codes_.push_back(code);
        if (refuse_ > 0)
            refuse = true, --refuse_;
        if (badSum_ > 0)
            spoil = true, --badSum_;
    }
    std::string body;
    // A reply carries the request's code plus one, so 0xB4 is answered with 0xB5. A refusal
    // carries 21 and no data, and as Answer is not run, it changes no card, file or page.
    uint8_t replyCode = static_cast<uint8_t>(code + 1);
    if (refuse)
        replyCode = 21;
    else
        body = Answer(code, data);
    std::string frame = "\x02\x89\x05";
    std::string summedPart(1, static_cast<char>(replyCode));
    // The length goes low byte first: a directory body of 209 bytes gives 213, sent as 0xD5 and
    // 0x00.
    summedPart += static_cast<char>((body.size() + 4) & 0xFF);
    summedPart += static_cast<char>((body.size() + 4) >> 8);
    summedPart += body;
    uint8_t sum = checksum::Sum8(reinterpret_cast<const uint8_t*>(summedPart.data()), summedPart.size());
    // Adding 1 gives a wrong sum in every case, as 255 wraps to 0.
    if (spoil)
        sum = static_cast<uint8_t>(sum + 1);
    frame += summedPart;
    frame += static_cast<char>(sum);
    frame += '\x03';
    Write(frame);
}

std::string Qnt2Sim::Answer(uint8_t code, const std::string& data) {
    const CardState card = Card();
    const auto files = Files();
    const std::string ok(1, '\0');
    switch (code) {
        case 0xB0:
        case 0xB2:
            // The body is empty, but Serve still sends a frame with the reply code.
            return {};
        case 0xB4: {
            if (data.size() != 2)
                return ok;
            const char area = data[0];
            // A second byte of 0 goes back to the first page; any other value continues with the
            // next.
            if (data[1] == 0)
                page_ = 0;
            std::vector<std::pair<std::string, uint32_t>> listed;
            for (const auto& [name, file] : files)
                if (name[0] == area)
                    listed.emplace_back(name, static_cast<uint32_t>(file.bytes.size()));
            std::string reply;
            for (size_t i = page_ * 16; i < listed.size() && i < (page_ + 1) * 16; ++i) {
                const std::string& name = listed[i].first;
                // Takes off the area letter and the extension: "CSITE1.QNT" is listed as "SITE1".
                const std::string bare = name.substr(1, name.find('.') - 1);
                reply += DirEntry(bare, area == 'C' ? '*' : ' ', area == 'C' ? Letter(name) : ' ', listed[i].second);
            }
            reply.resize(208, '\0');
            // The mark is the reverse of the QNTVX one: here 1 means the last page and 0 that more
            // follow.
            reply += static_cast<char>(listed.size() <= (page_ + 1) * 16 ? 1 : 0);
            ++page_;
            return reply;
        }
        case 0xB6: {
            if (data.size() != 9)
                return std::string(1, 1);
            std::string bare = data.substr(1, 7);
            while (!bare.empty() && (bare.back() == '*' || bare.back() == ' '))
                bare.pop_back();
            // 'C', "SITE1**" and 'Z' give "CSITE1.QNT". Outside the card the letter is ignored and
            // the extension is ".QN2", so 'R' and "DATA" padded with spaces give "RDATA.QN2".
            const std::string name = data[0] + bare + (data[0] == 'C' ? Extension(data[8]) : ".QN2");
            if (!FindFile(name))
                return std::string(1, 1);
            openName_ = name;
            openAt_ = 0;
            return ok;
        }
        case 0xB8:
            return ok;
        case 0xBA: {
            const std::optional<File> file = FindFile(openName_);
            if (!file || data.empty())
                return {};
            // A count byte of 0 stands for 256, which one byte cannot hold. A 300-byte file asked
            // for this way comes as 256 and then 44 bytes.
            const size_t wanted = data[0] == 0 ? 256 : static_cast<uint8_t>(data[0]);
            const std::string bytes = file->bytes.substr(openAt_, wanted);
            openAt_ += bytes.size();
            const bool more = openAt_ < file->bytes.size();
            // The card says 0 while more follows, the memory 1.
            const bool card = openName_[0] == 'C';
            return bytes + static_cast<char>(card ? (more ? 0 : 1) : (more ? 1 : 0));
        }
        case 0xC0: {
            if (card.writeProtected)
                return std::string(1, 21);
            if (data.size() != 9)
                return std::string(1, 1);
            std::string bare = data.substr(0, 7);
            while (!bare.empty() && bare.back() == '*')
                bare.pop_back();
            // The request names no area; the "C" put in front limits deletion to files on the
            // card.
            return std::string(1, RemoveFile("C" + bare + Extension(data[7])) ? 0 : 1);
        }
        case 0xC2:
            if (card.writeProtected)
                return std::string(1, 19);
            // Only files of the area named by the first data byte are removed; without data
            // nothing is removed and the answer is still 0.
            for (const auto& entry : files)
                if (!data.empty() && entry.first[0] == data[0])
                    RemoveFile(entry.first);
            return ok;
        case 0xC4: {
            std::string s = Status(card);
            // Bit 0x02 is set in every status. The eprom flag goes into byte 3 here, while the
            // QNTVX has it in byte 2.
            s[2] = static_cast<char>(0x02 | (card.writeProtected ? 0x08 : 0) | (card.batteryLow ? 0x01 : 0));
            s[3] = static_cast<char>(card.eprom ? 0x40 : 0);
            return s;
        }
        case 0xC6: {
            CardState changed = card;
            // Only data of exactly "S" protects the card; anything else, empty data included,
            // enables writing.
            changed.writeProtected = data == "S";
            SetCard(changed);
            return ok;
        }
        default:
            return std::string(1, 1);
    }
}

}  // namespace qntsim

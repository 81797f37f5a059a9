/*
 * Plays the reader's side of the card protocol for tests. Serve() takes one frame off the line,
 * undoes its escapes and checks its sum; Answer() picks the outcome by the command's name and
 * operation, and Reply() frames the echo, status and data. The sequential read position, the open
 * file, the directory page and the banks persist between commands, so order matters: a file is
 * opened before it is read or written, and a bank is chosen before its blocks. The test's calls
 * lock StateMutex() because commands may be served meanwhile.
 */
#include "nerabell/dwq/testing/simreader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/os/hexdigits.h"

namespace dwqsim {

namespace {

constexpr uint8_t kStx = 0x02, kEtx = 0x03, kEsc = 0x0F;
constexpr size_t kBlock = 256;
constexpr uint32_t kBankBlocks = 4095;

// Fills the digits from the right and drops what does not fit: 300 in six digits is 00012C, in two
// digits 2C.
std::string Hex(uint32_t value, int digits) {
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<size_t>(i)] = os::HexDigit(value);
    return out;
}

uint32_t ParseHex(const std::string& text) {
    uint32_t v = 0;
    for (char c : text)
        v = v * 16 + static_cast<uint32_t>(os::HexValue(c));
    return v;
}

uint8_t Sum(const std::string& bytes) {
    uint8_t s = 0;
    for (char c : bytes)
        s = static_cast<uint8_t>(s + static_cast<uint8_t>(c));
    return s;
}

}  // namespace

// The image is opened before Start(), so block commands find it from the first frame on. If the
// open fails, fd_ stays -1 and BLK answers 0x13, while named files still work.
SimReader::SimReader(Options options, Card card) : SimInstrument(options), card_(std::move(card)) {
    if (!card_.imagePath.empty())
        fd_ = ::open(card_.imagePath.c_str(), O_RDWR | O_CLOEXEC);
    Start();
}

// Stop() goes first: Serve() uses this class's members and the image, so serving has to end before
// they go away.
SimReader::~SimReader() {
    Stop();
    if (fd_ >= 0)
        ::close(fd_);
}

void SimReader::SetSequential(std::string data) {
    std::lock_guard lock(StateMutex());
    sequential_ = std::move(data);
}

std::string SimReader::Sequential() const {
    std::lock_guard lock(StateMutex());
    return sequential_;
}

int SimReader::Count(const std::string& name) const {
    std::lock_guard lock(StateMutex());
    auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
}

void SimReader::ResetCounts() {
    std::lock_guard lock(StateMutex());
    counts_.clear();
}

void SimReader::FailBlockWrites(bool fail) {
    std::lock_guard lock(StateMutex());
    failBlockWrites_ = fail;
}

bool SimReader::WriteProtected() const {
    std::lock_guard lock(StateMutex());
    return card_.writeProtected;
}

bool SimReader::FileOpen() const {
    std::lock_guard lock(StateMutex());
    return !openName_.empty();
}

void SimReader::Serve() {
    // A frame: STX, the escaped command, ETX, two checksum digits, CR LF.
    std::optional<uint8_t> byte = ReadByte(50);
    // A byte other than STX is dropped and ends the call, so noise between frames is passed over
    // byte by byte.
    if (!byte || *byte != kStx)
        return;
    std::string command;
    bool escaped = false;
    for (;;) {
        byte = ReadByte(1000);
        if (!byte || command.size() > 1024)
            return;
        // Tested before ETX and STX, so an escaped byte is not taken for a control byte. Clearing
        // the top bit restores it: 0F 83 becomes 03.
        if (escaped) {
            command += static_cast<char>(*byte & 0x7F);
            escaped = false;
        } else if (*byte == kEsc) {
            escaped = true;
        } else if (*byte == kEtx) {
            break;
        } else if (*byte == kStx) {
            // A bare STX starts the command over, so a frame broken off midway does not spoil the
            // one after it.
            command.clear();
        } else {
            command += static_cast<char>(*byte);
        }
    }
    std::optional<std::string> tail = ReadExact(4, 1000);
    if (!tail)
        return;
    const uint8_t check = static_cast<uint8_t>(ParseHex(tail->substr(0, 2)));
    // The sum runs over the unescaped command. The characters of 0100MR,SME,00000000 add up to
    // 1053, with STX and ETX 1058, which is 22 hex modulo 256; the check DE brings that to zero.
    // Answer() needs 19 characters for its fixed fields.
    if (static_cast<uint8_t>(kStx + Sum(command) + kEtx + check) != 0 || command.size() < 19) {
        Reply(command, 0x25);
        return;
    }
    Answer(command);
}

void SimReader::Reply(const std::string& command, int status, const std::string& data) {
    std::string body = command.substr(0, 19);
    // A refused command may be shorter than the echo; filling it up keeps the status at its fixed
    // place.
    body.resize(19, '?');
    body += ",Y,";
    body += Hex(static_cast<uint32_t>(status), 2);
    std::string frame(1, static_cast<char>(kStx));
    frame += body;
    for (char c : data) {
        const auto b = static_cast<uint8_t>(c);
        if (b == kStx || b == kEtx || b == kEsc) {
            frame += static_cast<char>(kEsc);
            frame += static_cast<char>(b | 0x80);
        } else {
            frame += c;
        }
    }
    frame += static_cast<char>(kEtx);
    // Escapes do not count: a data byte 03 travels as 0F 83 but adds 3.
    const auto check = static_cast<uint8_t>(-(kStx + Sum(body) + Sum(data) + kEtx));
    frame += Hex(check, 2);
    frame += "\r\n";
    Write(frame);
}

// An eight-character name makes a 16-character entry: ABCDEFGH with 300 bytes is listed as
// ABCDEFGH0000012C. A page of 256 thus holds 16 whole entries.
std::string SimReader::Directory() const {
    std::string out;
    for (const auto& [name, file] : Files())
        out += name.substr(0, 8) + "00" + Hex(static_cast<uint32_t>(file.bytes.size()), 6);
    return out;
}

void SimReader::Answer(const std::string& command) {
    // Fields are found by place: operation at 4, name at 7, eight argument characters from 11, and
    // a payload from 20, after a comma.
    const std::string op = command.substr(4, 2);
    const std::string name = command.substr(7, 3);
    {
        // The lock ends with this block, since Sequential() and later steps take it again.
        // Counting precedes the card checks, so refused commands count too.
        std::lock_guard lock(StateMutex());
        ++counts_[name];
    }
    const bool fileCard = card_.format == 'E';
    const std::string cardName = command.size() >= 19 ? command.substr(11, 8) : std::string();
    auto freeBytes = [&] {
        size_t used = Sequential().size();
        for (const auto& [n, f] : Files())
            used += f.bytes.size();
        const size_t total = static_cast<size_t>(card_.sizeK) * 1024;
        return used > total ? 0 : total - used;
    };
    auto reply = [&](int status, const std::string& data = {}) { Reply(command, status, data); };

    if (name == "SME") {
        // A 64K file card gives 64 * 4 - 2 = 254, or 00FE; empty and write-protected, its whole
        // reply is 00FE0A00010000. Being ahead of the presence check, this answers for a missing
        // card too, with size 0000.
        const uint32_t code = static_cast<uint32_t>(card_.sizeK) * 4 - (card_.format == 'E' ? 2 : 1);
        uint32_t flags = (card_.present ? 0x02 : 0) | (card_.writeProtected ? 0x08 : 0) | (card_.batteryLow ? 0x01 : 0);
        reply(0, Hex(card_.present ? code : 0, 4) + Hex(flags, 2) + "00" + Hex(static_cast<uint32_t>(freeBytes()), 6));
        return;
    }
    if (name == "WHO")
        return reply(0, card_.reader);
    if (!card_.present)
        return reply(0x11);
    const bool write = op == "MW" || op == "MF" || op == "MD" || op == "MN" || op == "MM" ||
                       (op == "MO" && name != "FRD" && name != "SQR");
    // CWP has to pass, or protection could not be lifted again; BNK only selects a bank.
    if (write && card_.writeProtected && name != "CWP" && name != "BNK")
        return reply(0x15);
    if (name == "CWP") {
        {
            std::lock_guard guard(StateMutex());
            card_.writeProtected = command.back() == 'S';
        }
        return reply(0);
    }
    if (name == "MRE")
        return reply(0, Hex(static_cast<uint32_t>(freeBytes()), 6));
    if (name == "SWP") {
        const size_t size = Sequential().size();
        // 600 bytes are two full blocks and 88 bytes, sent as 00D58.
        return reply(0, Hex(static_cast<uint32_t>(11 + size / kBlock), 3) + Hex(size % kBlock, 2));
    }
    if (name == "SRC" && op == "MF") {
        SetSequential({});
        return reply(0);
    }
    if (name == "SQR") {
        sequentialRead_ = 0;
        return reply(0);
    }
    if (name == "SEQ" && op == "MR") {
        // Two hex digits cannot hold 256, so 00 asks for that many. Past the end the reply is
        // empty, still with status 0.
        const uint32_t count = ParseHex(command.substr(17, 2));
        const std::string all = Sequential();
        const std::string part = sequentialRead_ < all.size() ? all.substr(sequentialRead_, count ? count : 256) : "";
        sequentialRead_ += part.size();
        return reply(0, part);
    }
    if ((name == "SEQ" || name == "SRC") && op == "MW") {
        {
            std::lock_guard guard(StateMutex());
            sequential_ += command.substr(20);
        }
        return reply(0);
    }
    if (name == "FLA")
        return reply(FindFile(cardName) ? 0 : 0x56);
    if (name == "FIL" && op == "MF") {
        for (const auto& [n, f] : Files())
            RemoveFile(n);
        return reply(0);
    }
    if (op == "MO" && (name == "FRD" || name == "FWR" || name == "FAP")) {
        if (!openName_.empty())
            return reply(0x54);
        if (name == "FRD" && !FindFile(cardName))
            return reply(0x56);
        // FWR puts in an empty file even when the name exists; FAP does so only for a missing name
        // and keeps the bytes already there.
        if (name == "FWR" || !FindFile(cardName))
            AddFile(cardName, {});
        {
            std::lock_guard guard(StateMutex());
            openName_ = cardName;
            openRead_ = 0;
        }
        return reply(0);
    }
    if (name == "FIL" && op == "MC") {
        {
            std::lock_guard guard(StateMutex());
            openName_.clear();
        }
        return reply(0);
    }
    if (name == "FIL" && op == "MR") {
        auto file = openName_.empty() ? std::nullopt : FindFile(openName_);
        if (!file)
            return reply(0x52);
        if (openRead_ >= file->bytes.size())
            return reply(0x52);
        const std::string part = file->bytes.substr(openRead_, 256);
        openRead_ += part.size();
        // Status 1 marks a short last block: 300 bytes come as 256 with status 0, then 44 with
        // status 1. A file of 512 bytes gives two full blocks with status 0, and only the next
        // read tells the end, with 0x52.
        return reply(part.size() < 256 ? 1 : 0, part);
    }
    if (name == "FIL" && op == "MW") {
        auto file = openName_.empty() ? std::nullopt : FindFile(openName_);
        if (!file)
            return reply(0x56);
        AddFile(openName_, file->bytes + command.substr(20));
        return reply(0);
    }
    if (name == "FIL" && op == "MD")
        return reply(RemoveFile(cardName) ? 0 : 0x56);
    if (name == "FIL" && op == "MN") {
        auto file = FindFile(cardName);
        if (!file || command.size() < 28)
            return reply(0x56);
        // Removing before adding keeps the file when the new name equals the old one.
        RemoveFile(cardName);
        AddFile(command.substr(20, 8), file->bytes);
        return reply(0);
    }
    if (name == "DIR") {
        const std::string all = Directory();
        if (all.empty())
            return reply(0x5A);
        // A final 0 restarts the listing; other requests go on to the next page. Twenty files make
        // 320 characters: a full page with status 0, then 64 characters with status 1.
        if (command.back() == '0')
            dirPage_ = 0;
        const size_t at = dirPage_ * 256;
        ++dirPage_;
        if (at >= all.size())
            return reply(1);
        return reply(at + 256 >= all.size() ? 1 : 0, all.substr(at, 256));
    }
    if (name == "BNK") {
        // The bank is decimal, unlike the hex block position, and reads and writes each keep their
        // own.
        const uint32_t bank = static_cast<uint32_t>(std::stoul(command.substr(command.rfind(',') + 1)));
        (op == "MR" ? readBank_ : writeBank_) = bank;
        return reply(0);
    }
    if (name == "BLK") {
        if (fd_ < 0 || !fileCard)
            return reply(0x13);
        const uint32_t position = ParseHex(command.substr(11, 3));
        // Position 007 in bank 1 is block 4095 + 7 = 4102, at byte 1050112 of the image.
        const uint32_t block = (op == "MR" ? readBank_ : writeBank_) * kBankBlocks + position;
        const off_t at = static_cast<off_t>(block) * static_cast<off_t>(kBlock);
        if (block >= static_cast<uint32_t>(card_.sizeK) * 4)
            return reply(0x41);
        if (op == "MR") {
            std::string data(kBlock, '\0');
            if (::pread(fd_, data.data(), kBlock, at) != static_cast<ssize_t>(kBlock))
                return reply(0x41);
            return reply(0, data);
        }
        if (failBlockWrites_ || command.size() != 20 + kBlock)
            return reply(0x41);
        if (::pwrite(fd_, command.data() + 20, kBlock, at) != static_cast<ssize_t>(kBlock))
            return reply(0x41);
        return reply(0);
    }
    if (name == "CLR") {
        // Only the image is zeroed; named files and the sequential area stay. Without an image the
        // command simply succeeds.
        if (fd_ >= 0) {
            const std::vector<char> zero(kBlock, 0);
            for (uint32_t b = 0; b < static_cast<uint32_t>(card_.sizeK) * 4; ++b)
                if (::pwrite(fd_, zero.data(), kBlock, static_cast<off_t>(b) * static_cast<off_t>(kBlock)) < 0)
                    return reply(0x41);
        }
        return reply(0);
    }
    reply(0x41);
}

}  // namespace dwqsim

/*
 * Plays the receiver's side of the link for tests: it answers $PASH command lines, host-mode byte
 * commands and XMODEM downloads. Serve handles one command per call, and hostMode_ decides whether
 * it goes to Line or to Host. Files sit in one store: a host receiver's entries are an 80-byte
 * header followed by data words under a numeric key, the others use "DIR/NAME" keys. Line keeps
 * the current directory and the FIRST/NEXT list between commands. The test's settings, the memory
 * image and the logs are shared under StateMutex.
 */
#include "nerabell/hlq/testing/simhlq.h"

#include <algorithm>
#include <cstdio>
#include <fnmatch.h>

#include "platform/protocol/checksum.h"

namespace nerabell::hlq::testing {

namespace {

// The wait for a new command; when nothing arrives in this time, Serve and Host return without
// having done anything.
constexpr int kLineWaitMs = 50;
// The rest of a command once it has begun: generous, so that a PC slowed by
// a loaded machine never finds the receiver out of step.
constexpr int kCommandWaitMs = 10000;
constexpr uint32_t kMemoryFirst = 4010, kMemoryWords = 1121;

// The code is the index into the table: '5' gives 9600. Other characters give 0, which Line takes
// as no valid rate.
uint32_t RateOf(char code) {
    static const uint32_t rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return code >= '0' && code <= '9' ? rates[code - '0'] : 0;
}

char CodeOf(uint32_t rate) {
    static const uint32_t rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 10; ++i)
        if (rates[i] == rate)
            return static_cast<char>('0' + i);
    return '0';
}

// Overwrites n bytes in place, most significant first: 0x1234 with n = 2 writes 12 34. The string
// must already reach to at + n, and n may be at most 4.
void PutBe(std::string* b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        (*b)[at + i] = static_cast<char>(v >> (8 * (n - 1 - i)));
}

// Each char goes through uint8_t first; where char is signed, a byte of 0x80 or more would
// otherwise spread its sign over the higher bytes.
uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t{static_cast<uint8_t>(b[at])} << 24 | uint32_t{static_cast<uint8_t>(b[at + 1])} << 16 |
           uint32_t{static_cast<uint8_t>(b[at + 2])} << 8 | static_cast<uint8_t>(b[at + 3]);
}

// Empty fields are kept so that positions stay fixed, and even an empty line gives one field,
// which is why Line may read f[0] unchecked.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            return fields;
        at = comma + 1;
    }
}

}  // namespace

std::string WithChecksum(const std::string& body) {
    uint8_t x = 0;
    // The sum starts after the "$": "$AB" gives 41 xor 42 = 03, sent as "$AB*03".
    for (size_t i = 1; i < body.size(); ++i)
        x ^= static_cast<uint8_t>(body[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
    return body + tail;
}

SimHlq::SimHlq(Kind kind, Options options)
    : SimInstrument(options), kind_(kind), memory_(2 * kMemoryWords, '\0'), iono_(76, '\0') {
    for (size_t i = 0; i < memory_.size(); ++i)
        memory_[i] = static_cast<char>(i * 7 + 3);
    // The pattern also puts 10 and 13 at positions 3 and 4, so a PC that reads the block up to a
    // line end, and not by its length, stops too early.
    for (size_t i = 0; i < iono_.size(); ++i)
        iono_[i] = static_cast<char>(i == 10 ? 0x06 : i * 3 + 1);  // an ACK byte inside the data
    // Start comes last because the fills above take no lock.
    Start();
}

// Stopping here, in the destructor's body, ends the serving before the members it uses are
// destroyed.
SimHlq::~SimHlq() { Stop(); }

std::string SimHlq::AddHostFile(const std::string& site, uint16_t week, uint32_t seconds, const std::string& words) {
    uint32_t start = 0;
    {
        std::lock_guard lock(StateMutex());
        start = nextAddress_;
        // Addresses count words, not bytes. The gap of 0x100 words keeps files apart: 10 bytes
        // take 5 words and the next file starts 261 words on, so a read past a file's end gives
        // zeros.
        nextAddress_ += static_cast<uint32_t>(words.size() / 2) + 0x100;
    }
    std::string header(80, '\0');
    // Every position gets its own value, so a test can tell whether the bytes the PC does not
    // interpret were carried over unchanged.
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<char>(0xA0 + i);
    PutBe(&header, 0, start, 4);
    PutBe(&header, 4, static_cast<uint32_t>(words.size() / 2), 4);
    for (size_t i = 0; i < 4; ++i)
        header[8 + i] = i < site.size() ? site[i] : ' ';
    PutBe(&header, 14, week, 2);
    PutBe(&header, 16, seconds, 4);
    AddHostFile(header, words);
    return header;
}

// The header is stored as given. It must be 80 bytes long, and its length field must not exceed
// the words supplied, because HostWords indexes the data by that field.
void SimHlq::AddHostFile(const std::string& header, const std::string& words) {
    char key[24];
    // The file count serves as the next free key, which works because a delete renumbers the rest.
    // Zero padding makes text order equal number order, "002" before "010".
    std::snprintf(key, sizeof key, "%03zu", Files().size());
    AddFile(key, header + words);
}

std::vector<std::pair<uint32_t, uint32_t>> SimHlq::HostReads() const {
    std::lock_guard lock(StateMutex());
    return hostReads_;
}

// An image shorter than 2242 bytes turns the memory area off: HostWords then looks for those
// addresses in the files and otherwise gives zeros.
void SimHlq::SetMemory(std::string bytes) {
    std::lock_guard lock(StateMutex());
    memory_ = std::move(bytes);
}

void SimHlq::SetIonosphere(std::string bytes) {
    std::lock_guard lock(StateMutex());
    iono_ = std::move(bytes);
}

std::vector<std::string> SimHlq::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}

char SimHlq::LastRequest() const {
    std::lock_guard lock(StateMutex());
    return lastRequest_;
}

void SimHlq::SetLongBlocks(bool on) {
    std::lock_guard lock(StateMutex());
    longBlocks_ = on;
}

void SimHlq::SetSumOnCrcRequest(bool on) {
    std::lock_guard lock(StateMutex());
    sumOnCrc_ = on;
}

// The first perBlock sendings of each block carry a wrong check. SendXmodem gives up after 12
// tries, so 11 still lets the file through and 12 does not.
void SimHlq::SetBadChecks(int perBlock) {
    std::lock_guard lock(StateMutex());
    badChecks_ = perBlock;
}

std::vector<std::string> SimHlq::HostFiles() const {
    std::vector<std::string> files;
    for (const auto& [name, file] : Files())
        files.push_back(file.bytes);
    return files;
}

void SimHlq::SetControlBytesInReplies(bool on) {
    std::lock_guard lock(StateMutex());
    controlBytes_ = on;
}

void SimHlq::Reply(const std::string& body) {
    std::string line = WithChecksum(body);
    bool control = false;
    {
        std::lock_guard lock(StateMutex());
        control = controlBytes_;
    }
    // The stray bytes fall before the line and after its eighth character, inside the reply's tag.
    // The checksum was formed before and does not cover them, so the PC must drop them before
    // checking.
    if (control)
        line = "\x06" + line.substr(0, 8) + "\x15\x06" + line.substr(8);
    Write(line);
}

void SimHlq::Serve() {
    if (hostMode_) {
        Host();
        return;
    }
    std::optional<std::string> line = ReadUntil("\r\n", 512, kLineWaitMs);
    if (!line)
        return;
    // A zero byte that asks a receiver to leave host mode may come first.
    const size_t dollar = line->find('$');
    if (dollar == std::string::npos)
        return;
    // Cuts off what precedes the "$" and the two line-end bytes.
    Line(line->substr(dollar, line->size() - dollar - 2));
}

// Every line is logged before it is judged, so Commands() also shows refused ones. The branch
// order matters: set commands that no branch claims are acknowledged at the end, while unclaimed
// queries are refused.
void SimHlq::Line(const std::string& line) {
    {
        std::lock_guard lock(StateMutex());
        commands_.push_back(line);
    }
    const std::vector<std::string> f = Split(line);
    const std::string& verb = f.size() > 1 ? f[1] : f[0];
    const bool query = f[0] == "$PASHQ";
    if (query && verb == "PRT") {
        Reply(std::string("$PASHR,PRT,A,") + CodeOf(Baud()));
    } else if (query && verb == "RID") {
        Reply(kind_ == Kind::Host         ? "$PASHR,RID,ZM,30,ZC00,BD00"
              : kind_ == Kind::Series     ? "$PASHR,RID,UZ,30,UE00,ZC00"
                                          : "$PASHR,RID,UZ,30,UF00,ZC00");
    } else if (!query && verb == "SPD" && f.size() == 4 && f[3].size() == 1 && RateOf(f[3][0])) {
        // The acknowledgement goes out before the switch, so the PC gets it at the old rate and
        // changes its own afterwards.
        Ack();
        SetBaud(RateOf(f[3][0]));
    } else if (!query && verb == "HOS" && kind_ == Kind::Host) {
        Reply("$PASHR,HOS,ACK");
        hostMode_ = true;
    } else if (query && verb == "ION") {
        std::string iono;
        {
            std::lock_guard lock(StateMutex());
            iono = iono_;
        }
        // Written directly, not through Reply, so no stray bytes are mixed in and the check is a
        // fixed "*00". With 76 data bytes the answer is 11 + 76 + 5 = 92 bytes.
        Write("$PASHR,ION," + iono + "*00\r\n");
    } else if (!query && verb == "CLM") {
        for (const auto& [name, file] : Files())
            RemoveFile(name);
        Ack();
    } else if (query && verb == "FLS") {
        Reply("$PASHR,FLS,0," + std::to_string(Files().size()) + ",1024");
    } else if (query && verb == "CRS") {
        Reply("$PASHR,CRS,42");
    } else if (verb == "FIL" && f.size() >= 3) {
        const std::string& op = f[2];
        if (!query && op == "D" && f.size() == 4 && kind_ == Kind::Host) {
            std::vector<std::string> files = HostFiles();
            const size_t n = static_cast<size_t>(std::stoul(f[3]));
            if (n == 999) {
                files.clear();
            } else if (n < files.size()) {
                files.erase(files.begin() + static_cast<long>(n));
            } else {
                Nak();
                return;
            }
            // All files are stored again under fresh keys, since files are addressed by position:
            // after deleting 1 of 0 to 2, the old 2 becomes 1 and the next added file gets the
            // free key "002".
            for (const auto& [name, file] : Files())
                RemoveFile(name);
            for (size_t i = 0; i < files.size(); ++i) {
                char key[24];
                std::snprintf(key, sizeof key, "%03zu", i);
                AddFile(key, files[i]);
            }
            Ack();
        } else if (!query && op == "STOP") {
            Ack();
        } else if (!query && op == "CHDIR" && f.size() == 4 && !f[3].empty() && f[3][0] == '\\') {
            const std::string dir = f[3].substr(1);
            bool exists = dir.empty();
            // A directory exists only through the files in it. The "/" in the comparison keeps
            // DAY12 from matching DAY123, and a lone backslash leads back to the root.
            for (const auto& [name, file] : Files())
                exists = exists || name.rfind(dir + "/", 0) == 0;
            if (exists) {
                cwd_ = dir;
                Ack();
            } else {
                Nak();
            }
        } else if (query && op == "FIRST" && f.size() >= 4) {
            // The list is built once here and NEXT only walks it; a NEXT before any FIRST finds it
            // empty and reports NOMATCH.
            matches_ = Matches(f[3]);
            next_ = 0;
            Found();
        } else if (query && op == "NEXT") {
            Found();
        } else if (!query && op == "DELETE" && f.size() == 4) {
            if (RemoveFile(cwd_.empty() ? f[3] : cwd_ + "/" + f[3]))
                Ack();
            else
                Nak();
        } else if (!query && op == "DOWNLOAD" && f.size() == 5) {
            std::optional<File> file = FindFile(cwd_.empty() ? f[3] : cwd_ + "/" + f[3]);
            // A file that is found gets no Ack: the next thing on the line is the XMODEM exchange,
            // which the PC has to open.
            if (file)
                SendXmodem(file->bytes);
            else
                Nak();
        } else {
            Nak();
        }
    } else if (!query && kind_ != Kind::Host && verb == "HOS") {
        // Must stand before the general Ack below, or a receiver without host mode would seem to
        // accept it.
        Nak();
    } else if (!query) {
        Ack();
    } else {
        Nak();
    }
}

std::vector<std::string> SimHlq::Matches(const std::string& pattern) const {
    std::vector<std::string> names;
    const std::string prefix = cwd_.empty() ? "" : cwd_ + "/";
    for (const auto& [key, file] : Files()) {
        if (key.rfind(prefix, 0) != 0)
            continue;
        std::string rest = key.substr(prefix.size());
        const size_t slash = rest.find('/');
        if (slash != std::string::npos)
            rest = rest.substr(0, slash) + "/";  // a directory of the root
        // As on the receiver, "*.*" also takes a name without a dot.
        const std::string bare = rest.substr(0, rest.find('/'));
        // "DAY*.*" is tried again as "DAY*", so it also finds the directory DAY123.
        const bool dotless = pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
                             ::fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), bare.c_str(), 0) == 0;
        // Several files of one directory shorten to the same "DAY123/", which is listed once.
        if ((::fnmatch(pattern.c_str(), bare.c_str(), 0) == 0 || dotless) &&
            std::find(names.begin(), names.end(), rest) == names.end())
            names.push_back(rest);
    }
    return names;
}

void SimHlq::Found() {
    if (next_ >= matches_.size()) {
        Reply("$PASHR,FIL,0,NOMATCH");
        return;
    }
    const std::string name = matches_[next_++];
    const bool directory = name.back() == '/';
    const std::string shown = directory ? name.substr(0, name.size() - 1) : name;
    size_t size = 0;
    if (!directory)
        size = FindFile(cwd_.empty() ? name : cwd_ + "/" + name)->bytes.size();
    // The flags are field 11, where IsPlainFileFlags looks at the second to fifth characters from
    // the right: "0000010" fails as a directory, "0000001" passes as a file. The size comes last
    // and so carries the checksum.
    Reply("$PASHR,FIL,0,OK,0," + shown + ",0,0,0,0," + (directory ? "0000010" : "0000001") + "," +
          std::to_string(size));
}

void SimHlq::SendXmodem(const std::string& bytes) {
    std::optional<uint8_t> request;
    // Up to 200 waits of 50 ms give the PC about 10 seconds to ask; each unrelated byte uses up
    // one turn.
    for (int i = 0; i < 200 && !request; ++i) {
        request = ReadByte(kLineWaitMs);
        if (request && *request != 'C' && *request != 0x15)
            request.reset();
    }
    if (!request)
        return;
    bool crc = *request == 'C';
    size_t size = 128;
    {
        std::lock_guard lock(StateMutex());
        lastRequest_ = static_cast<char>(*request);
        // With sumOnCrc_ set, a PC that asked with 'C' still gets one-byte sums, while
        // LastRequest() keeps reporting the 'C'.
        crc = crc && !sumOnCrc_;
        size = longBlocks_ ? 1024 : 128;
    }
    uint8_t number = 1;
    // The block number starts at 1 and wraps from 255 to 0. An empty file sends no block and goes
    // straight to the end mark.
    for (size_t at = 0; at < bytes.size(); at += size, ++number) {
        std::string data = bytes.substr(at, size);
        // The last block is filled up: 300 bytes take three blocks of 128, the third with 44 data
        // bytes and 84 of padding, so the PC must cut the file to its listed size.
        data.resize(size, '\x1A');
        std::string block{size == 1024 ? '\x02' : '\x01', static_cast<char>(number), static_cast<char>(~number)};
        block += data;
        const auto* d = reinterpret_cast<const uint8_t*>(data.data());
        if (crc) {
            const uint16_t c = checksum::Crc16Xmodem(d, size);
            block.push_back(static_cast<char>(c >> 8));
            block.push_back(static_cast<char>(c));
        } else {
            block.push_back(static_cast<char>(checksum::Sum8(d, size)));
        }
        int bad = 0;
        {
            std::lock_guard lock(StateMutex());
            bad = badChecks_;
        }
        for (int tries = 0;; ++tries) {
            if (tries >= 12 || Stopping())
                return;
            std::string sent = block;
            // Only the copy is damaged, so a later try can send the block intact. Flipping bits
            // with a nonzero mask is certain to change the check.
            if (tries < bad)
                sent.back() = static_cast<char>(sent.back() ^ 0x5A);
            Write(sent);
            std::optional<uint8_t> answer;
            // Other bytes, such as a repeated 'C', are skipped. Silence for 5 seconds or a cancel
            // (0x18) abandons the file without an end mark.
            while ((answer = ReadByte(5000)) && *answer != 0x06 && *answer != 0x15 && *answer != 0x18) {
            }
            if (!answer || *answer == 0x18)
                return;
            if (*answer == 0x06)
                break;
        }
    }
    // Any answer other than an ACK brings the end mark again, up to ten times, which suits a PC
    // that refuses the first one; silence ends the transfer.
    for (int tries = 0; tries < 10; ++tries) {
        Write(std::string(1, '\x04'));
        std::optional<uint8_t> answer = ReadByte(5000);
        if (!answer || *answer == 0x06)
            return;
    }
}

// Returns exactly two bytes per word, high byte first. The memory image wins over files at the
// same address, and words that belong to neither are zero. Word 4012 comes from bytes 4 and 5 of
// the image.
std::string SimHlq::HostWords(uint32_t address, uint32_t count) const {
    std::string out;
    std::string memory;
    {
        std::lock_guard lock(StateMutex());
        memory = memory_;
    }
    for (uint32_t w = address; w < address + count; ++w) {
        char hi = 0, lo = 0;
        if (w >= kMemoryFirst && w < kMemoryFirst + kMemoryWords && memory.size() >= 2 * kMemoryWords) {
            hi = memory[2 * (w - kMemoryFirst)];
            lo = memory[2 * (w - kMemoryFirst) + 1];
        } else {
            for (const std::string& file : HostFiles()) {
                const uint32_t start = Be32(file, 0), length = Be32(file, 4);
                if (w >= start && w < start + length) {
                    // The data follows the 80-byte header, so the word five after the start is at
                    // bytes 90 and 91.
                    hi = file[80 + 2 * (w - start)];
                    lo = file[80 + 2 * (w - start) + 1];
                    break;
                }
            }
        }
        out.push_back(hi);
        out.push_back(lo);
    }
    return out;
}

void SimHlq::Host() {
    std::optional<uint8_t> command = ReadByte(kLineWaitMs);
    if (!command)
        return;
    switch (*command) {
    case 0x00:
        hostMode_ = false;
        Write(std::string(1, '\x06'));
        return;
    case 0x02: {
        Write(std::string(1, '\x02'));
        std::optional<uint8_t> index = ReadByte(kCommandWaitMs);
        if (!index)
            return;
        std::vector<std::string> files = HostFiles();
        // An index past the last file gets an all-zero header, whose length of 0 tells the PC that
        // the list has ended.
        Write(*index < files.size() ? files[*index].substr(0, 80) : std::string(80, '\0'));
        return;
    }
    case 0x04: {
        Write(std::string(1, '\x04'));
        std::optional<std::string> request = ReadExact(6, kCommandWaitMs);
        if (!request)
            return;
        auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>((*request)[i])); };
        // Unlike the headers, requests come least significant byte first: AA 0F 00 00 8D 00 asks
        // for 141 words from 4010 and is answered with 282 bytes.
        const uint32_t address = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        const uint32_t count = byte(4) | byte(5) << 8;
        {
            std::lock_guard lock(StateMutex());
            hostReads_.emplace_back(address, count);
        }
        Write(HostWords(address, count));
        return;
    }
    case '$': {
        // A command line while in host mode: the receiver is still in host
        // mode and takes none (what a PC that lost track would see).
        Discard();
        return;
    }
    default:
        return;
    }
}

}  // namespace nerabell::hlq::testing

/*
 * Plays the collector's end of the feature-code protocol for tests. Serve waits for the PC's
 * synchronisation, answers it, echoes the negotiation and then hands each command to
 * SendDirectory, SendFile or TakeFiles until the end command or a long silence. The types, the
 * damage count and the taken headers are shared between the test's calls and the serving code, so
 * they are touched only under StateMutex.
 */
#include "nerabell/zbin/testing/featuresim.h"

#include "nerabell/zbin/zbinblocks.h"

namespace nerabell::zbin::testing {

namespace {
constexpr int kWaitMs = 3000;
}

// Started in the constructor body, once the members Serve uses exist, and stopped in the
// destructor body before they are destroyed.
FeatureSim::FeatureSim(Options options) : SimInstrument(options) { Start(); }
FeatureSim::~FeatureSim() { Stop(); }

void FeatureSim::SetType(const std::string& name, uint16_t type) {
    std::lock_guard lock(StateMutex());
    types_[name] = type;
}

void FeatureSim::DamageNextBlocks(int count) {
    std::lock_guard lock(StateMutex());
    damage_ = count;
}

std::vector<std::string> FeatureSim::Headers() const {
    std::lock_guard lock(StateMutex());
    return headers_;
}

bool FeatureSim::Ack() {
    auto b = ReadByte(kWaitMs);
    return b && *b == 0x06;
}

// Anything but an ACK, silence included, costs an attempt, so a silent PC holds this up for three
// waits of 3 seconds.
bool FeatureSim::SendAcked(const std::string& block) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        Write(block);
        if (Ack()) return true;
    }
    return false;
}

// Acknowledges on length alone; the content is left to the caller.
std::optional<std::string> FeatureSim::TakeBlock(size_t size) {
    auto b = ReadExact(size, kWaitMs);
    if (b) Write("\x06");
    return b;
}

void FeatureSim::SendDirectory() {
    // Numbers count from 1 in the order of Files(), and SendFile turns them back into a position
    // the same way. Adding a file between listing and request can therefore shift them.
    uint16_t number = 1;
    for (const auto& [name, file] : Files()) {
        uint16_t type = 8;
        {
            std::lock_guard lock(StateMutex());
            if (auto it = types_.find(name); it != types_.end()) type = it->second;
        }
        if (!SendAcked(DirectoryEntryBlock({name, static_cast<uint32_t>(file.bytes.size()), type, number++, 0},
                                           kFeatureEntrySize)))
            return;
    }
    SendAcked(DirectoryEntryBlock({}, kFeatureEntrySize));
}

void FeatureSim::SendFile(uint16_t number) {
    const auto files = Files();
    if (number == 0 || number > files.size()) {
        SendAcked(ReplyBlock(0));
        return;
    }
    auto it = std::next(files.begin(), number - 1);
    const std::string& bytes = it->second.bytes;
    if (!SendAcked(ReplyBlock(1)) || !SendAcked(FileHeaderBlock({it->first, static_cast<uint32_t>(bytes.size()), 8})))
        return;
    // Pieces of 512 bytes stay below both sizes FComms negotiates, 1024 and 2048. A file of 1200
    // bytes goes as 512, 512 and 176.
    for (size_t at = 0; at < bytes.size(); at += 512) {
        const std::string data = bytes.substr(at, 512);
        if (!SendAcked(DataHeaderBlock(data))) return;
        bool damage = false;
        {
            std::lock_guard lock(StateMutex());
            if (damage_ > 0) damage = damage_-- > 0;
        }
        if (damage) {
            std::string bad = data;
            // The data header already sent carries the CRC of the intact data, so one flipped bit
            // makes the check fail. After the refusal the intact block follows without a new
            // header.
            bad[0] = static_cast<char>(bad[0] ^ 0x20);
            Write(bad);
            if (Ack()) continue;  // the PC took a damaged block
        }
        if (!SendAcked(data)) return;
    }
}

void FeatureSim::TakeFiles(uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        auto header = TakeBlock(kHeaderSize);
        if (!header) return;
        const FileHeader h = *ParseFileHeader(*header);
        {
            std::lock_guard lock(StateMutex());
            headers_.push_back(h.name);
        }
        std::string bytes;
        while (bytes.size() < h.size) {
            auto head = ReadExact(kDataHeaderSize, kWaitMs);
            if (!head) return;
            auto dh = ParseDataHeader(*head);
            if (!dh) return;
            Write("\x06");
            auto data = ReadExact(dh->length, kWaitMs);
            // Data that fails its check is refused and ends the whole take, with no second try.
            if (!data || !DataMatches(*dh, *data)) {
                Write("\x15");
                return;
            }
            Write("\x06");
            bytes += *data;
        }
        AddFile(h.name.empty() ? "UNNAMED.FCS" : h.name + ".FCS", bytes);
        // The header that follows a complete file is taken once; the next
        // one is refused with CAN.
        if (TakeBlock(kHeaderSize) && ReadExact(kHeaderSize, kWaitMs)) Write("\x18");
    }
}

void FeatureSim::Serve() {
    std::string line;
    while (!Stopping()) {
        auto b = ReadByte(100);
        if (!b) continue;
        line += static_cast<char>(*b);
        // Keeps only the latest 64 bytes, so the synchronisation is found after any amount of
        // noise. kPcSync must not be longer than this, or it would never match.
        if (line.size() > 64) line.erase(0, line.size() - 64);
        if (line.size() >= kPcSync.size() && line.compare(line.size() - kPcSync.size(), kPcSync.size(), kPcSync) == 0) {
            line.clear();
            Write(kCollectorSync);
            auto neg = ReadExact(kNegotiationSize, kWaitMs);
            if (!neg) continue;
            Write(*neg);  // the PC's size suits the collector
            for (;;) {
                // Without a full command in 30 seconds the session ends, and the PC has to
                // synchronise again.
                auto cmd = ReadExact(kCommandSize, 30'000);
                if (!cmd || Stopping()) break;
                // Code and parameter are little-endian: bytes 0x34 0x12 give 0x1234. The uint8_t
                // casts stop a byte above 0x7F from being sign-extended into the high half.
                const uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>((*cmd)[2]) | static_cast<uint8_t>((*cmd)[3]) << 8);
                const uint16_t parameter = static_cast<uint16_t>(static_cast<uint8_t>((*cmd)[4]) | static_cast<uint8_t>((*cmd)[5]) << 8);
                if (code == kCmdFeatureEnd) break;
                Write("\x06");
                if (code == kCmdDirectory) SendDirectory();
                else if (code == kCmdSendFeatureCodes || code == kCmdSendDat) SendFile(parameter);
                else if (code == kCmdReceiveFiles) TakeFiles(parameter);
            }
        }
    }
}

}  // namespace nerabell::zbin::testing

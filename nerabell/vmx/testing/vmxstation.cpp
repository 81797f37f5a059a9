/*
 * Plays the instrument's end of two protocols for tests. Each Serve call handles at most one
 * exchange and returns after a short wait when nothing comes. Tests set and read the state under
 * StateMutex; Serve takes the same lock for short stretches and releases it before writing to the
 * line. Received data ends up as files of the simulated instrument.
 */
#include "nerabell/vmx/testing/vmxstation.h"

#include "nerabell/vmx/vmxblock.h"

namespace vmxsim {

namespace {
constexpr int kWaitMs = 50;
constexpr int kLineWaitMs = 2000;
constexpr char kAck = 0x06, kNak = 0x15;
}  // namespace

// Start comes in the constructor body, once the members Serve uses exist, and Stop in the
// destructor body, before they are destroyed.
VmxMemory::VmxMemory(Options options) : SimInstrument(options) { Start(); }
VmxMemory::~VmxMemory() { Stop(); }

// The block is only queued here and goes out in a later Serve; a second call before then replaces
// it.
void VmxMemory::SendBlock(std::string lines, std::optional<uint32_t> checksum) {
    const uint16_t sum = nerabell::VmxChecksum(lines);
    std::string block = "\x02\r\n" + lines;
    // A given value is sent as it is, so a test can send a wrong trailer; 198 goes out as ETX,
    // 00198, CR LF.
    if (checksum) {
        char trailer[16];
        std::snprintf(trailer, sizeof trailer, "\x03%05u\r\n", static_cast<unsigned>(*checksum));
        block += trailer;
    } else {
        block += nerabell::VmxTrailer(sum);
    }
    std::lock_guard lock(StateMutex());
    outgoing_ = std::move(block);
}

std::vector<bool> VmxMemory::BlockSums() const {
    std::lock_guard lock(StateMutex());
    return sums_;
}

void VmxMemory::Serve() {
    std::optional<std::string> outgoing;
    {
        std::lock_guard lock(StateMutex());
        outgoing.swap(outgoing_);
    }
    if (outgoing) {
        Write(*outgoing);
        return;
    }
    // Bytes other than STX are dropped, one per call.
    std::optional<uint8_t> byte = ReadByte(kWaitMs);
    if (byte && *byte == nerabell::kVmxStx)
        Receive();
}

void VmxMemory::Receive() {
    if (!ReadUntil("\r\n", 2, kLineWaitMs))
        return;
    std::string lines;
    for (;;) {
        std::optional<std::string> line = ReadUntil("\n", 4096, kLineWaitMs);
        if (!line)
            return;  // the PC stopped midway: nothing is stored
        // The trailer is not added to lines, so the sum covers the block's lines alone. A block
        // with a wrong sum is stored too and only marked false.
        if (!line->empty() && static_cast<uint8_t>((*line)[0]) == nerabell::kVmxEtx) {
            const std::optional<uint32_t> value = nerabell::VmxTrailerValue(*line);
            const bool sound = value && *value == nerabell::VmxChecksum(lines);
            std::lock_guard lock(StateMutex());
            sums_.push_back(sound);
            ++blocks_;
            break;
        }
        lines += *line;
    }
    int number;
    {
        std::lock_guard lock(StateMutex());
        number = blocks_;
    }
    AddFile("BLOCK" + std::to_string(number), lines);
}

KorStation::KorStation(Options options) : SimInstrument(options) { Start(); }
KorStation::~KorStation() { Stop(); }

void KorStation::SetIdentity(std::string line) {
    std::lock_guard lock(StateMutex());
    identity_ = std::move(line);
}
void KorStation::NakXf(int count) {
    std::lock_guard lock(StateMutex());
    nakXf_ = count;
}
void KorStation::RefuseClear(bool refuse) {
    std::lock_guard lock(StateMutex());
    refuseClear_ = refuse;
}
void KorStation::NakAfterLines(int lines) {
    std::lock_guard lock(StateMutex());
    ackLeft_ = lines;
}
std::vector<std::string> KorStation::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}

void KorStation::Serve() {
    std::optional<std::string> line = ReadUntil("\r\n", 4096, kWaitMs);
    if (!line)
        return;
    line->resize(line->size() - 2);
    std::unique_lock lock(StateMutex());
    if (*line == "Xf" || *line == "A" || *line == "Xt")
        commands_.push_back(*line);
    if (*line == "Xf") {
        // Xf ends an upload: the next acknowledged data line starts a new UPLOAD file.
        uploading_ = false;
        const bool nak = nakXf_ > 0;
        if (nak)
            --nakXf_;
        lock.unlock();
        Write(std::string(1, nak ? kNak : kAck));
        return;
    }
    if (*line == "A") {
        const std::string identity = identity_;
        lock.unlock();
        Write("A");
        Write(identity + "\r\n");
        return;
    }
    if (*line == "Xt") {
        const bool refuse = refuseClear_;
        lock.unlock();
        if (!refuse)
            for (const auto& file : Files())
                RemoveFile(file.first);
        Write(std::string(1, refuse ? kNak : kAck));
        return;
    }
    // ackLeft_ counts the lines still to be acknowledged: set to 2, two lines get ACK and later
    // ones NAK until it is set again. The initial -1 is never counted down, so every line is
    // acknowledged.
    if (ackLeft_ == 0) {
        lock.unlock();
        Write(std::string(1, kNak));
        return;
    }
    if (ackLeft_ > 0)
        --ackLeft_;
    if (!uploading_) {
        uploading_ = true;
        ++uploads_;
    }
    const std::string name = "UPLOAD" + std::to_string(uploads_);
    lock.unlock();
    // The line is stored before its ACK goes out, so a sender that has the ACK finds it in the
    // file.
    const std::string so_far = FindFile(name) ? FindFile(name)->bytes : std::string();
    AddFile(name, so_far + *line + "\r\n");
    Write(std::string(1, kAck));
}

}  // namespace vmxsim

/*
 * Plays the receiver's end of the packet protocol, one request per call of Serve: it reads a
 * frame, lets ParsePacket check it, acts on it and answers. File bytes live in the base's list,
 * while `entries_` and `order_` hold the directory, so adding and deleting must change both. The
 * setters and Serve share these fields under StateMutex, which Serve lets go around the base's
 * file calls and before it sends an answer.
 */
#include "nerabell/qn3/testing/simqn3.h"

#include <algorithm>

#include "nerabell/qn3/qn3packet.h"

namespace nerabell::qn3::testing {

namespace {

void PutLe(std::string* s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        s->push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

// Started from this body because the virtual Serve resolves to this class only once the base is
// built.
SimQn3::SimQn3(Options options) : SimInstrument(options) { Start(); }

// Stops while the fields Serve uses still exist; they are destroyed after this body.
SimQn3::~SimQn3() { Stop(); }

void SimQn3::AddQn3File(const std::string& name, uint32_t number, std::string bytes, int32_t sizeKb) {
    // Rounds up: 3000 bytes give 4023 / 1024 = 3 KB, an empty file 0.
    const uint32_t kb = sizeKb >= 0 ? static_cast<uint32_t>(sizeKb) : static_cast<uint32_t>((bytes.size() + 1023) / 1024);
    AddFile(name, std::move(bytes));
    std::lock_guard lock(StateMutex());
    entries_[name] = {number, kb};
    // A delete names an index into this list. Add a name once only, or it stands twice here and
    // once in `entries_`.
    order_.push_back(name);
}

void SimQn3::RefuseReads(int count) {
    std::lock_guard lock(StateMutex());
    refuse_ = count;
}

void SimQn3::AnnounceExtra(int extra) {
    std::lock_guard lock(StateMutex());
    extra_ = extra;
}

// Keep `records` between 1 and 10: ten take 240 bytes, eleven would take 264 and pass kMaxData.
void SimQn3::SetRecordsPerBlock(int records) {
    std::lock_guard lock(StateMutex());
    perBlock_ = records;
}

int SimQn3::Requests() const {
    std::lock_guard lock(StateMutex());
    return requests_;
}

void SimQn3::Send(uint8_t type, const std::string& payload) { Write(FramePacket(type, payload)); }

// Call with StateMutex held, as it reads `extra_`. Directory blocks and file blocks both pass
// through here.
std::string SimQn3::DataPayload(bool more, const std::string& data) const {
    std::string p{'\x01', '\x02'};
    PutLe(&p, 0x1234, 2);
    p.push_back(more ? 1 : 0);
    p.push_back('\0');
    PutLe(&p, static_cast<uint32_t>(data.size()) + static_cast<uint32_t>(extra_), 2);
    p += data;
    if (data.size() % 2)
        p.push_back('\0');  // the pad byte
    return p;
}

void SimQn3::Serve() {
    // Any other byte is dropped and the call ends, so noise is passed one byte per call.
    std::optional<uint8_t> start = ReadByte(50);
    if (!start || *start != 0x02)
        return;
    std::optional<std::string> head = ReadExact(5, 1000);
    if (!head)
        return;
    const size_t length = static_cast<uint8_t>((*head)[3]) | static_cast<size_t>(static_cast<uint8_t>((*head)[4])) << 8;
    if (length < 4 || length > 64)
        return;
    // The head already took type and length, 3 of the counted bytes, and the end byte is not
    // counted: length 10 leaves 8 to read.
    std::optional<std::string> rest = ReadExact(length - 3 + 1, 1000);  // payload, check, end
    if (!rest)
        return;
    const std::string frame = "\x02" + *head + *rest;
    Packet packet;
    size_t used = 0;
    if (ParsePacket(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), &packet, &used) != Parse::Ok) {
        Send(kRefusal, "\0\0");
        return;
    }
    std::unique_lock lock(StateMutex());
    ++requests_;
    if (packet.type == 0x49 && packet.payload.size() == 4) {
        const size_t position = packet.payload[1];
        if (position >= order_.size()) {
            lock.unlock();
            Send(kRefusal, std::string(2, '\0'));
            return;
        }
        const std::string name = order_[position];
        order_.erase(order_.begin() + static_cast<long>(position));
        entries_.erase(name);
        lock.unlock();
        RemoveFile(name);
        Send(0x06, std::string(2, '\0'));
        return;
    }
    if (packet.type != 0x10 || packet.payload.size() != 6)
        return;
    const uint8_t command = packet.payload[0], second = packet.payload[2], first = packet.payload[3];
    const uint16_t counter = static_cast<uint16_t>(packet.payload[4] | packet.payload[5] << 8);
    // Directory reads use up refusals as well as file reads.
    const bool refuse = command == kRead && refuse_ > 0;
    if (refuse)
        --refuse_;
    std::string reply;
    bool ok = true;
    if (command == kConnect) {
        reply = std::string("R2.10 QN3 ") + std::string(16, '\0');
    } else if (command == kStatus) {
        reply.assign(14, '\x11');
    } else if (command == kRead && first == 255) {
        const size_t from = size_t{counter} * static_cast<size_t>(perBlock_);
        std::string data;
        for (size_t i = from; i < order_.size() && i < from + static_cast<size_t>(perBlock_); ++i) {
            const Entry& e = entries_[order_[i]];
            std::string record;
            PutLe(&record, e.number, 4);
            PutLe(&record, e.sizeKb, 4);
            std::string name = order_[i];
            name.resize(8, ' ');
            record += name;
            record.append(8, '\0');
            data += record;
        }
        reply = DataPayload(from + static_cast<size_t>(perBlock_) < order_.size(), data);
    } else if (command == kRead && first == 32) {
        std::string name;
        for (const auto& [n, e] : entries_)
            if ((e.number & 0xFF) == second)
                name = n;
        lock.unlock();
        std::optional<File> file = name.empty() ? std::nullopt : FindFile(name);
        // Taken again because DataPayload reads `extra_`.
        lock.lock();
        if (!file) {
            ok = false;
        } else {
            const size_t from = size_t{counter} * kMaxData;
            // Block 2 of a 600-byte file starts at 512 and carries 88 bytes, with `more` false; a
            // block past the end is empty.
            const std::string data = from < file->bytes.size() ? file->bytes.substr(from, kMaxData) : "";
            reply = DataPayload(from + kMaxData < file->bytes.size(), data);
        }
    } else {
        ok = false;
    }
    lock.unlock();
    // A refused read is acknowledged too; the refusal only replaces the data reply.
    Send(0x06, std::string(2, '\0'));
    if (!ok || refuse)
        Send(kRefusal, std::string(2, '\0'));
    else
        Send(0x10, reply);
}

}  // namespace nerabell::qn3::testing

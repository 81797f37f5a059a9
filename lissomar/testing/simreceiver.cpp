/*
 * Plays the receiver's end of the protocol on its own thread. Serve reads one command line,
 * records it and passes it to Handle, which answers with logs or changes the card or the speed. A
 * transfer command enters Transfer, which calls StopHeard before each block so that commands
 * arriving meanwhile are still heard. The header and transfer commands act on the file chosen by
 * the last currentfile, so that must come first. The recorded commands are shared with the test's
 * thread under the state mutex.
 */
#include "lissomar/testing/simreceiver.h"

#include <cstring>

#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"

namespace lissomar::testing {

namespace {

constexpr uint16_t kVersionId = 37, kAnswerId = 1, kFileHeaderId = 147, kBlockId = 8192;

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    bytefield::PutLE(s.data(), v);
    return s;
}

}  // namespace

std::string MakeLog(uint16_t id, std::string_view message) { return oemframe::MakeOem4Log(id, message); }

// The message is the index, the data's length and then the data, so a block of 1024 bytes makes a
// message of 1032.
std::string MakeBlockLog(uint32_t index, std::string_view data) {
    std::string message = Le32(index) + Le32(static_cast<uint32_t>(data.size()));
    message.append(data);
    return MakeLog(kBlockId, message);
}

// The base is initialised before setup_, so it reads the argument before the move empties it. The
// thread starts in the body, once the members that Serve uses exist.
SimHvReceiver::SimHvReceiver(Setup setup)
    : SimInstrument(Options{setup.baud, false, {}, setup.mischief, setup.socket}), setup_(std::move(setup)) {
    Start();
}

// Stopped here because the base's destructor would run after this class's members and its Serve
// are gone.
SimHvReceiver::~SimHvReceiver() { Stop(); }

std::vector<std::string> SimHvReceiver::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}

void SimHvReceiver::AddCardFile(const std::string& name, std::string bytes, uint32_t date, uint32_t time) {
    // The file list keeps a time; the date and time fields ride in it.
    AddFile(name, std::move(bytes), 0x20, static_cast<int64_t>(date) * 1'000'000 + time);
}

void SimHvReceiver::Serve() {
    std::optional<std::string> line = ReadUntil("\r\n", 512, 100);
    if (!line)
        return;
    line->resize(line->size() - 2);
    {
        // Released before Handle, which may run a whole transfer and call back into the test; a
        // callback that asks for Commands would otherwise lock the same mutex again.
        std::lock_guard lock(StateMutex());
        commands_.push_back(*line);
    }
    Handle(*line);
}

void SimHvReceiver::Handle(const std::string& c) {
    if (c == "log versionb") {
        Write(MakeLog(kVersionId, std::string(4, '\1')));
    } else if (c == "log versiona") {
        Write("#VERSIONA," + setup_.port + ",0,55.0,FINESTEERING,1520,1.0,00000000,0000,0;1,GPSCARD,\"HvK-" +
              setup_.model + "\",\"SN1234\",\"3.910\"*12345678\r\n");
    } else if (c.rfind("com ", 0) == 0) {
        // The speed follows the last space: "com COM1 115200" sets 115200.
        const size_t space = c.rfind(' ');
        SetBaud(static_cast<uint32_t>(std::stoul(c.substr(space + 1))));
    } else if (c == "log direntb") {
        const auto files = Files();
        // An empty card still answers, with a single entry of zeros.
        if (files.empty())
            Write(MakeLog(setup_.directoryId, std::string(28, '\0')));
        for (const auto& [name, file] : files) {
            std::string entry(28, '\0');
            // A shorter name is padded with zeros; one of 12 characters or more fills the field
            // and has no terminator.
            std::memcpy(entry.data(), name.data(), std::min<size_t>(name.size(), 12));
            bytefield::PutLE(entry.data() + 12, static_cast<uint32_t>(file.bytes.size()));
            // Undoes the packing in AddCardFile: 20090902231037 divided by 1,000,000 gives the
            // date 20090902, and the remainder is the time 231037.
            bytefield::PutLE(entry.data() + 20, static_cast<uint32_t>(file.mtime / 1'000'000));
            bytefield::PutLE(entry.data() + 24, static_cast<uint32_t>(file.mtime % 1'000'000));
            Write(MakeLog(setup_.directoryId, entry));
        }
    } else if (c.rfind("del file ", 0) == 0) {
        RemoveFile(c.substr(9));
    } else if (c == "disk format") {
        for (const auto& [name, file] : Files())
            RemoveFile(name);
    } else if (c.rfind("currentfile", 0) == 0) {
        // Skips "currentfile" and one space, 12 characters. A bare "currentfile" clears the choice
        // and gets no answer.
        current_ = c.size() > 12 ? c.substr(12) : "";
        if (!current_.empty())
            Write(MakeLog(kAnswerId, "OK"));
    } else if (c == "log filehdrb") {
        if (auto file = FindFile(current_)) {
            std::string message(16, '\0');
            // headerSize changes only the size announced, not the blocks sent, so a test can make
            // the two disagree.
            bytefield::PutLE(message.data() + 12,
                             setup_.headerSize.value_or(static_cast<uint32_t>(file->bytes.size())));
            Write(MakeLog(kFileHeaderId, message));
        }
    } else if (c == "log filetransferb") {
        Transfer();
    }
}

bool SimHvReceiver::StopHeard() {
    while (std::optional<uint8_t> b = ReadByte(0)) {
        // Kept in a member because a line may arrive in pieces between blocks: "unlog" before one
        // block and the rest before the next still stops the transfer.
        pending_.push_back(static_cast<char>(*b));
        if (pending_.size() >= 2 && pending_.compare(pending_.size() - 2, 2, "\r\n") == 0) {
            std::string line = pending_.substr(0, pending_.size() - 2);
            pending_.clear();
            {
                std::lock_guard lock(StateMutex());
                commands_.push_back(line);
            }
            if (line.rfind("unlogall", 0) == 0)
                return true;
            Handle(line);
        }
    }
    return false;
}

void SimHvReceiver::Transfer() {
    std::optional<File> file = FindFile(current_);
    if (!file)
        return;
    const std::string& bytes = file->bytes;
    // Rounds up: 2500 bytes in blocks of 1024 give 3523 / 1024 = 3 blocks, the last holding 452
    // bytes. An empty file gives none. The block size must not be 0.
    const size_t blocks = (bytes.size() + setup_.blockSize - 1) / setup_.blockSize;
    auto block = [&](size_t i) {
        return MakeBlockLog(static_cast<uint32_t>(i), std::string_view(bytes).substr(i * setup_.blockSize,
                                                                                    setup_.blockSize));
    };
    const Mischief& m = setup_.mischief;
    const bool mangled = m.drop > 0 || m.duplicate > 0 || m.swap > 0;
    std::vector<std::string> order;
    // Mangle needs the whole sequence at once and may change its length; otherwise blocks are
    // built one at a time as they are sent.
    if (mangled) {
        for (size_t i = 0; i < blocks; ++i)
            order.push_back(block(i));
        order = Mangle(std::move(order));
    }
    const size_t count = mangled ? order.size() : blocks;
    for (size_t i = 0; i < count && !Stopping(); ++i) {
        // The count runs on across transfers, so once the limit is reached a repeated transfer
        // sends nothing either.
        if (setup_.blocksBeforeQuiet >= 0 && blocksSent_ >= setup_.blocksBeforeQuiet)
            return;
        if (StopHeard())
            return;
        Write(mangled ? order[i] : block(i));
        // Compared for equality after the write, so the call happens once, when that block is
        // already out.
        if (++blocksSent_ == setup_.callAfterBlocks && setup_.call)
            setup_.call();
    }
}

}  // namespace lissomar::testing

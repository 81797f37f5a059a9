/*
 * Plays the receiver's side of the link: Serve takes one incoming byte and decides whether it
 * starts a binary message or belongs to a text line. Complete messages go to Handle, which notes
 * the command, replies, and for a log request sends the log after the reply. The command list, the
 * refusals and the pending block drop are shared with the test through StateMutex, while the files
 * live in the base class. A dump depends on an earlier select, since SendLog reads the name which
 * that command stored.
 */
#include "nerabell/corvaleq/testing/simcorvaleq.h"

#include <algorithm>
#include <cstring>

namespace nerabell::corvaleq::testing {

namespace {

std::string NameField(const uint8_t* p) {
    // A name that fills the whole field has no terminating zero, so the length is bounded by the
    // field.
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), kNameField));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    uint8_t b[4];
    PutLe32(b, x);
    v.insert(v.end(), b, b + 4);
}

}  // namespace

// Serving starts in the constructor's body, when all the members that Serve uses have been built.
SimCorvaleQ::SimCorvaleQ(Setup setup) : SimInstrument(setup.options), setup_(setup) { Start(); }

// Stopped here because the members and the Serve override are gone by the time the base's
// destructor runs.
SimCorvaleQ::~SimCorvaleQ() { Stop(); }

std::vector<std::string> SimCorvaleQ::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}

void SimCorvaleQ::DropBlockOfNextDump(size_t index) {
    std::lock_guard lock(StateMutex());
    dropIndex_ = static_cast<int>(index);
}

void SimCorvaleQ::Refuse(uint16_t id) {
    std::lock_guard lock(StateMutex());
    refused_.push_back(id);
}

// Takes StateMutex itself, so callers must have let go of it.
void SimCorvaleQ::Note(std::string line) {
    std::lock_guard lock(StateMutex());
    commands_.push_back(std::move(line));
}

void SimCorvaleQ::Serve() {
    auto first = ReadByte(100);
    if (!first)
        return;
    if (*first == kSync[0]) {
        bool given = false;
        CorvaleQMessage m;
        // Hands the byte already taken from the line back to the parser first, then reads on,
        // waiting up to 500 ms for each further byte.
        const auto next = [&]() -> std::optional<uint8_t> {
            if (!given)
                return given = true, first;
            return ReadByte(500);
        };
        if (ReadMessage(next, &m, 4) == ReadResult::Ok)
            Handle(m);
        // A message that does not parse is dropped without a reply or a note.
        return;
    }
    if (*first == '\r') {
        std::string line = text_;
        text_.clear();
        // Lines end at the carriage return, so the line feed of a "\r\n" lands at the start of the
        // next line and is removed here, as are zero bytes.
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\0'; }),
                   line.end());
        if (line.empty())
            return;
        Note("TEXT " + line);
        if (line == "unlogall thisport") {
            // The count runs over the simulator's whole life. Without a handler the second request
            // is answered like the first; with one, the handler runs and nothing is written.
            if (++unlogs_ == 2 && setup_.handshakeHeard)
                setup_.handshakeHeard();
            else
                Write(setup_.beforeOk + "\r\n<OK\r\n[" + setup_.prompt + "]");
        }
        return;
    }
    // Caps a run of bytes with no carriage return; what exceeds 256 is discarded until one
    // arrives.
    if (text_.size() < 256)
        text_.push_back(static_cast<char>(*first));
}

std::string SimCorvaleQ::Log(uint16_t id, const std::vector<uint8_t>& payload, uint16_t sequence) {
    CorvaleQMessage m;
    BeginMessage(m, id);
    m.bytes[kOffPort] = setup_.portAddress;
    PutLe16(m.bytes + kOffSequence, sequence);
    AppendBytes(m, payload.data(), payload.size());
    const size_t n = FinishMessage(m);
    return std::string(reinterpret_cast<const char*>(m.bytes), n);
}

void SimCorvaleQ::Reply(const CorvaleQMessage& command, bool ok) {
    CorvaleQMessage r;
    BeginMessage(r, command.Id());
    r.bytes[kOffType] = kTypeResponse;
    r.bytes[kOffPort] = setup_.portAddress;
    // The payload is a four-byte code, 1 for success and 20 for refusal, followed by the two
    // letters.
    AppendU32(r, ok ? 1 : 20);
    AppendBytes(r, reinterpret_cast<const uint8_t*>(ok ? "OK" : "NO"), 2);
    const size_t n = FinishMessage(r);
    Write(std::string_view(reinterpret_cast<const char*>(r.bytes), n));
}

void SimCorvaleQ::SendLog(uint16_t id) {
    if (id == kVersion) {
        const std::string text = kVersionText;
        Write(Log(kVersion, std::vector<uint8_t>(text.begin(), text.end()), 0));
        return;
    }
    if (id == kRxStatus) {
        std::vector<uint8_t> p;
        Put32(p, 0);
        Put32(p, 4);
        // Pads to 40 bytes, so the word telling whether there is a flash disk always sits at
        // offset 40.
        p.resize(40, 0);
        Put32(p, setup_.flashDisk ? 0x8 : 0x1);
        Put32(p, 0);
        Write(Log(kRxStatus, p, 0));
        return;
    }
    if (id == kDirEnt) {
        const auto files = Files();
        std::string all;
        // An empty disk still sends one entry, all zeros and with sequence 0, so the reader sees
        // the listing end.
        if (files.empty())
            all = Log(kDirEnt, std::vector<uint8_t>(28, 0), 0);
        uint16_t left = static_cast<uint16_t>(files.size());
        for (const auto& [name, file] : files) {
            std::vector<uint8_t> p(kNameField, 0);
            std::memcpy(p.data(), name.data(), std::min(name.size(), kNameField));
            Put32(p, static_cast<uint32_t>(file.bytes.size()));
            Put32(p, 0);
            Put32(p, 20260315);
            Put32(p, 134501);
            // The sequence is the number of entries still to come: three files go out as 2, 1, 0.
            all += Log(kDirEnt, p, --left);
        }
        Write(all);
        return;
    }
    if (id == kFileDump || id == kFileTransfer) {
        const auto file = FindFile(selected_);
        const std::string bytes = file ? file->bytes : std::string();
        std::vector<std::string> blocks;
        // Rounds up, with at least one block for an empty or missing file. One byte more than
        // kDumpDataMax makes two blocks, with sequences 1 and 0.
        const size_t count = std::max<size_t>(1, (bytes.size() + kDumpDataMax - 1) / kDumpDataMax);
        for (size_t i = 0; i < count; ++i) {
            const std::string part = bytes.substr(std::min(bytes.size(), i * kDumpDataMax), kDumpDataMax);
            std::vector<uint8_t> p;
            Put32(p, 0);
            Put32(p, static_cast<uint32_t>(part.size()));
            p.insert(p.end(), part.begin(), part.end());
            blocks.push_back(Log(id, p, static_cast<uint16_t>(count - 1 - i)));
        }
        int drop = -1;
        {
            std::lock_guard lock(StateMutex());
            // Taking the index also resets it to -1, so only one series is affected; an index past
            // the last block is used up without effect.
            std::swap(drop, dropIndex_);
        }
        if (drop >= 0 && static_cast<size_t>(drop) < blocks.size())
            blocks.erase(blocks.begin() + drop);
        std::string all;
        // Mangle gets the series as separate blocks, before they are joined into one write.
        for (const std::string& b : Mangle(std::move(blocks)))
            all += b;
        Write(all);
    }
}

void SimCorvaleQ::Handle(const CorvaleQMessage& m) {
    const uint8_t* p = m.Payload();
    const uint16_t len = m.Length();
    bool refused = false;
    {
        // Held only for the lookup, because Note locks the same mutex.
        std::lock_guard lock(StateMutex());
        refused = std::find(refused_.begin(), refused_.end(), m.Id()) != refused_.end();
    }
    if (refused) {
        Note("REFUSED " + std::to_string(m.Id()));
        Reply(m, false);
        return;
    }
    switch (m.Id()) {
    case kLog: {
        const uint16_t log = len >= 6 ? GetLe16(p + 4) : 0;
        Note("LOG " + std::to_string(log));
        Reply(m, true);
        SendLog(log);
        return;
    }
    case kCom: {
        const uint32_t baud = len >= 8 ? GetLe32(p + 4) : 0;
        Note("COM " + std::to_string(baud));
        // The OK is written before the speed changes, so it goes out at the speed the command came
        // in.
        Reply(m, true);
        SetBaud(baud);
        return;
    }
    case kFileDelete: {
        // A first word of 1 deletes the named file; with other values every file goes.
        const bool one = len >= 16 && GetLe32(p) == 1;
        const std::string name = len >= 16 ? NameField(p + 4) : std::string();
        Note(one ? "FILEDELETE " + name : "FILEDELETE *");
        bool ok = true;
        if (one)
            ok = RemoveFile(name);
        else
            for (const auto& [n, f] : Files())
                RemoveFile(n);
        Reply(m, ok);
        return;
    }
    case kFilePrepare:
        Note("FILEPREPARE " + (len >= 20 ? NameField(p + 8) : std::string()));
        Reply(m, true);
        return;
    case kFileSelect: {
        const std::string name = len >= 20 ? NameField(p) : std::string();
        Note("FILESELECT " + name);
        const bool ok = FindFile(name).has_value();
        // An unknown name is refused and leaves the earlier selection in place.
        if (ok) {
            std::lock_guard lock(StateMutex());
            selected_ = name;
        }
        Reply(m, ok);
        return;
    }
    case kFileRename: {
        const std::string from = len >= 24 ? NameField(p) : std::string();
        const std::string to = len >= 24 ? NameField(p + kNameField) : std::string();
        Note("FILERENAME " + from + " " + to);
        auto file = FindFile(from);
        // Refuses a missing source, an empty new name and a name already taken, which includes
        // renaming a file to itself.
        const bool ok = file && !to.empty() && !FindFile(to);
        if (ok) {
            RemoveFile(from);
            AddFile(to, file->bytes);
        }
        Reply(m, ok);
        return;
    }
    case kFileWrite: {
        const std::string name = len >= 16 ? NameField(p) : std::string();
        const uint32_t n = len >= 16 ? GetLe32(p + kNameField) : 0;
        Note("FILEWRITE " + name + " " + std::to_string(n));
        // The length is tested first: below 16, the unsigned subtraction would wrap and let any
        // count through.
        const bool ok = len >= 16 && n <= len - 16u && !name.empty();
        if (ok) {
            auto file = FindFile(name);
            // Each write appends, so two writes of 256 bytes to a new name leave a file of 512.
            AddFile(name, (file ? file->bytes : std::string()) + std::string(reinterpret_cast<const char*>(p + 16), n));
        }
        Reply(m, ok);
        return;
    }
    case kDumpMode:
        Note("DUMPMODE " + std::to_string(len >= 8 ? GetLe32(p + 4) : 0));
        Reply(m, true);
        return;
    default:
        Note("UNKNOWN " + std::to_string(m.Id()));
        Reply(m, false);
    }
}

}  // namespace nerabell::corvaleq::testing

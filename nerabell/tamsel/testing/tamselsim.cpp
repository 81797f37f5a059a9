/*
 * Plays the collector at the far end of a test line. Serve() gathers bytes into a command line and
 * answers it: a blank line with OK, DIR with a listing, and the two transfer commands by running
 * XMODEM, normally through Link, which reads and writes the simulator's own line. A transfer runs
 * inside the command loop, so its bytes are not taken for commands meanwhile. The setup chooses
 * normal or misbehaving transfers, and StateMutex() guards the listing details and records that
 * callers set or read.
 */
#include "nerabell/tamsel/testing/tamselsim.h"

#include <cstdlib>

#include "nerabell/port/xmodem.h"
#include "platform/os/clock.h"
#include "platform/protocol/checksum.h"

namespace nerabell::tamsel::testing {

namespace {
constexpr int kWaitMs = 100;
constexpr int kTransferWaitMs = 3000;

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// The engine on the instrument's side of the line.
class TamselSim::Link : public port::XModem {
public:
    Link(TamselSim* sim, const Options& o) : XModem(o), sim_(sim) {}

protected:
    // Hands over one byte per call however large max is. 0 means the time ran out; -1 means the
    // simulator is stopping, or max left no room.
    int32_t LinkRead(uint8_t* buffer, int32_t max, int timeoutMs) override {
        if (max <= 0 || sim_->Stopping()) return -1;
        auto b = sim_->ReadByte(timeoutMs);
        if (!b) return sim_->Stopping() ? -1 : 0;
        buffer[0] = *b;
        return 1;
    }
    int32_t LinkWrite(const uint8_t* data, int32_t length) override {
        sim_->Write(std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(length)));
        return length;
    }
    void LinkPurge() override { sim_->Discard(); }

private:
    TamselSim* sim_;
};

// Start() runs in the body, after setup_ has its value, and the destructor calls Stop() while the
// members still exist.
TamselSim::TamselSim(Setup setup) : SimInstrument(setup.options), setup_(setup) { Start(); }
TamselSim::~TamselSim() { Stop(); }

void TamselSim::SetRawInfo(const std::string& name, const std::string& text, const std::string& date) {
    std::lock_guard lock(StateMutex());
    rawInfo_[name] = {text, date};
}

// Give the mask in upper case, such as *.RAW: Listing() looks the lines up under Upper(mask).
void TamselSim::AddListingLine(const std::string& mask, const std::string& line) {
    std::lock_guard lock(StateMutex());
    extraLines_.emplace(mask, line);
}

std::vector<std::pair<std::string, long>> TamselSim::Announced() const {
    std::lock_guard lock(StateMutex());
    return announced_;
}

void TamselSim::Listing(const std::string& mask) {
    const std::string ext = Upper(mask.size() > 1 ? mask.substr(1) : mask);  // ".RAW"
    std::string reply;
    for (const auto& [name, file] : Files()) {
        if (name.size() <= ext.size() || Upper(name.substr(name.size() - ext.size())) != ext) continue;
        const std::string stem = name.substr(0, name.size() - ext.size());
        if (ext == ".RAW") {
            // Stands in for a file without SetRawInfo(); a 1500-byte A.RAW is then listed as A,
            // Job, 20-3-15 and 1500 with TABs between.
            std::pair<std::string, std::string> info{"Job", "20-3-15"};
            {
                std::lock_guard lock(StateMutex());
                if (auto it = rawInfo_.find(name); it != rawInfo_.end()) info = it->second;
            }
            reply += stem + "\t" + info.first + "\t" + info.second + "\t" + std::to_string(file.bytes.size()) + "\r\n";
        } else {
            reply += stem + "\t" + std::to_string(file.bytes.size()) + "\r\n";
        }
    }
    {
        std::lock_guard lock(StateMutex());
        auto [from, to] = extraLines_.equal_range(Upper(mask));
        for (auto it = from; it != to; ++it) reply += it->second + "\r\n";
    }
    // The extra CR LF is the empty line that ends a listing, so a mask with nothing to list gets
    // just that.
    Write(reply + "\r\n");
}

void TamselSim::SendFileTo(const std::string& name) {
    auto file = FindFile(name);
    if (!file) {
        Write("\x18\x18");
        return;
    }
    if (setup_.damagedBlocks) {
        SendDamagedBlocks(file->bytes);
        return;
    }
    port::XModem::Options o;
    o.blockSize = 1024;
    o.longSoh = !setup_.standardBlocks;
    o.pad = 0;
    o.timeoutMs = kTransferWaitMs;
    Link link(this, o);
    size_t at = 0;
    const std::string& bytes = file->bytes;
    link.Send([&](uint8_t* buffer, size_t max) -> int64_t {
        size_t n = std::min(max, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<int64_t>(n);
    });
}

void TamselSim::ReceiveFileFrom(const std::string& name, long size) {
    {
        std::lock_guard lock(StateMutex());
        // Recorded before the transfer, so Announced() also shows files that were refused or broke
        // off; only a complete one reaches AddFile().
        announced_.emplace_back(name, size);
    }
    if (setup_.refuseBlocks) {
        RefuseBlocks();
        return;
    }
    port::XModem::Options o;
    o.check = setup_.askSum ? port::XModem::Check::Sum8 : port::XModem::Check::Crc16;
    o.size = size;
    o.longSoh = true;
    o.timeoutMs = kTransferWaitMs;
    Link link(this, o);
    std::string bytes;
    if (link.Receive([&](const uint8_t* d, size_t n) {
            bytes.append(reinterpret_cast<const char*>(d), n);
            return true;
        }) == port::XModem::kDone)
        AddFile(name, bytes);
}

void TamselSim::RefuseBlocks() {
    // Asked with 'C': SOH, number, complement, 1024 bytes and the CRC.
    constexpr size_t kBlock = 3 + 1024 + 2;
    Write("C");
    while (!Stopping()) {
        size_t got = 0;
        // All 1029 bytes are read before the NAK, so that the rest of a refused block is not
        // mistaken for the start of the next.
        for (; got < kBlock; ++got) {
            auto b = ReadByte(kTransferWaitMs);
            if (!b || (got == 0 && *b != 0x01)) return;  // the PC gave up (CAN) or fell quiet
        }
        Write("\x15");
    }
}

std::vector<TamselSim::Answer> TamselSim::AnswersToDamagedBlocks() const {
    std::lock_guard lock(StateMutex());
    return damagedAnswers_;
}

void TamselSim::SendDamagedBlocks(const std::string& bytes) {
    // An XMODEM receiver asks for CRC blocks with 'C'; any other first byte, or none within three
    // seconds, ends this without a block sent.
    auto request = ReadByte(kTransferWaitMs);
    if (!request || *request != 'C') return;
    // SOH, number 1, a complement that is not 0xFE, 1024 bytes, the CRC.
    std::string data = bytes.substr(0, 1024);
    data.resize(1024, '\0');
    const uint16_t crc = checksum::Crc16Xmodem(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const std::string block = std::string("\x01\x01\x00") + data + static_cast<char>(crc >> 8) + static_cast<char>(crc & 0xFF);
    while (!Stopping()) {
        // The same bytes go out again after each NAK. The clock is read once Write() returns, so
        // the recorded delay runs from there to the answer.
        Write(block);
        const auto sent = os::CurrentClock().Monotonic();
        auto answer = ReadByte(kTransferWaitMs);
        if (!answer) return;
        {
            std::lock_guard lock(StateMutex());
            damagedAnswers_.push_back(
                {*answer, std::chrono::duration_cast<std::chrono::milliseconds>(os::CurrentClock().Monotonic() - sent)});
        }
        if (*answer != 0x15) return;  // anything but NAK ends it (CAN)
    }
}

void TamselSim::Serve() {
    std::string text;
    while (!Stopping()) {
        auto byte = ReadByte(kWaitMs);
        if (!byte) continue;
        // Only LF ends a command. Once 4096 characters are held, the rest is dropped up to that
        // LF.
        if (*byte != '\n') {
            // Control bytes left from a transfer (CANs) are no command.
            if (text.size() < 4096 && (*byte >= 0x20 || *byte == '\r' || *byte == '\t')) text += static_cast<char>(*byte);
            continue;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The single space that GetDirectory() sends ahead of the wake-up arrives here with the
        // first CR LF, and the line still gets its OK.
        if (text.find_first_not_of(' ') == std::string::npos) {
            Write("OK\r\n");
        } else if (text.rfind("DIR ", 0) == 0) {
            Listing(text.substr(4));
        } else if (text.rfind("sendxmodem\t", 0) == 0) {
            SendFileTo(text.substr(11));
        } else if (text.rfind("receivexmodem\t", 0) == 0) {
            const std::string rest = text.substr(14);
            // Split at the last space, so a name may hold spaces: "A B.RAW 1500" gives "A B.RAW"
            // and 1500.
            const size_t space = rest.rfind(' ');
            if (space != std::string::npos)
                ReceiveFileFrom(rest.substr(0, space), std::strtol(rest.c_str() + space + 1, nullptr, 10));
        }
        text.clear();
    }
}

}  // namespace nerabell::tamsel::testing

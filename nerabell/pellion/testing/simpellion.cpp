/*
 * Plays the receiver's side of the frame protocol for tests. Serve() takes one command frame or,
 * when none is waiting, sends one block of the running stream; Handle() acknowledges a frame and
 * answers it by its id, passing transfer commands on to HandleTransfer(). Opening a file loads
 * openBytes_, starting fills stream_ from it, and Serve() then drains stream_ through streamAt_.
 * What tests set or read from outside is guarded by StateMutex(). ReceiverFile() builds file
 * contents, and IrdaBridge pumps bytes between an infrared peer and a pseudo-terminal.
 */
#include "nerabell/pellion/testing/simpellion.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "indep/ncmc/ncmc.h"
#include "platform/irda/testing/simbackend.h"

namespace nerabell::pellion::testing {
namespace {

constexpr int kByteGapMs = 500;

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Takes its own copy, so the caller's frame stays as it was.
std::string Sealed(Frame f)
{
    ncmc::Seal(f);
    return AsString(f);
}

// Reads a fixed field of 8 bytes, which the frame must hold from `at` on. A shorter name ends at
// its first NUL; without one, find() gives npos and all 8 characters are kept.
std::string NameAt(const Frame& f, size_t at)
{
    std::string s(reinterpret_cast<const char*>(f.data() + at), 8);
    return s.substr(0, s.find('\0'));
}

}  // namespace

SimPellion::SimPellion(Config config) : SimInstrument(config.options), config_(config)
{
    commandRate_ = config.options.baud;
    // Comes last, when commandRate_ and the other members that Serve() uses are set.
    Start();
}

// Stopping has to happen here: the members Serve() works on are destroyed before the base class
// destructor runs.
SimPellion::~SimPellion() { Stop(); }

void SimPellion::SetFileTime(const std::string& name, uint16_t week, uint32_t seconds)
{
    std::lock_guard lock(StateMutex());
    times_[name] = {week, seconds};
}

std::vector<int> SimPellion::Modes() const
{
    std::lock_guard lock(StateMutex());
    return modes_;
}

std::vector<uint32_t> SimPellion::Requested() const
{
    std::lock_guard lock(StateMutex());
    return requested_;
}

bool SimPellion::PoweredOff() const
{
    std::lock_guard lock(StateMutex());
    return poweredOff_;
}

bool SimPellion::AwaitPoweredOff(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(StateMutex());
    // The predicate is tested before the first wait, so a power-off heard earlier returns at once;
    // it also absorbs spurious wake-ups.
    return changed_.wait_for(lock, bound, [this] { return poweredOff_; });
}

std::vector<uint32_t> SimPellion::RateChanges() const
{
    std::lock_guard lock(StateMutex());
    return rates_;
}

std::optional<Frame> SimPellion::ReadFrame(int waitMs)
{
    // A byte other than the start byte is consumed and dropped, so after noise each call moves on
    // by one byte until a frame begins.
    auto start = ReadByte(waitMs);
    if (!start || *start != ncmc::kStart)
        return std::nullopt;
    // A frame's bytes come back to back: a pause means a damaged length.
    auto header = ReadExact(3, kByteGapMs);
    if (!header)
        return std::nullopt;
    Frame f = {ncmc::kStart};
    f.insert(f.end(), header->begin(), header->end());
    // Two bytes follow the f[3] counted ones: with f[3] = 10 this reads 12 bytes, for a frame of
    // 16.
    auto rest = ReadExact(size_t{f[3]} + 2, kByteGapMs);
    if (!rest)
        return std::nullopt;
    f.insert(f.end(), rest->begin(), rest->end());
    const size_t n = ncmc::FrameAt(f);
    if (n == 0)
        return std::nullopt;  // damaged: never answered
    f.resize(n);
    return f;
}

void SimPellion::Reply(const Frame& frame) { Write(Sealed(frame)); }

void SimPellion::Serve()
{
    const bool streaming = streamAt_ < stream_.size();
    // While streaming the wait is zero, so a command is noticed between two blocks without slowing
    // them. A handled command ends the turn, which lets a stop take effect before another block
    // goes out.
    if (auto frame = ReadFrame(streaming ? 0 : 200)) {
        Handle(*frame);
        return;
    }
    if (streamAt_ < stream_.size())
        Write(AsString([&] {
            Frame f = stream_[streamAt_++];
            ncmc::Seal(f);
            return f;
        }()));
}

// Reads times_ without locking, so the caller must hold StateMutex().
DirectoryEntry SimPellion::EntryOf(const std::string& name, const File& file) const
{
    DirectoryEntry e;
    e.name = name;
    e.size = static_cast<uint32_t>(file.bytes.size());
    e.flags = file.attributes & 0x20 ? 0 : 0x4;
    auto t = times_.find(name);
    if (t != times_.end()) {
        e.week1 = e.week2 = t->second.first;
        e.seconds1 = e.seconds2 = t->second.second;
    }
    return e;
}

// Blocks count from 1. With 450 bytes and a block size of 200, block 3 starts at 400 and holds 50
// bytes; block 4 would start at 600, past the end, and comes out empty.
Frame SimPellion::Block(uint32_t number) const
{
    const size_t s = config_.blockSize;
    const size_t from = size_t{number - 1} * s;
    const std::string part = from < openBytes_.size() ? openBytes_.substr(from, s) : std::string();
    return DataBlockFrame(number, std::span(reinterpret_cast<const uint8_t*>(part.data()), part.size()));
}

void SimPellion::Handle(const Frame& frame)
{
    const uint8_t id = frame[1];
    // Sent before any answer, and also for ids and subcommands that get no other reply.
    Reply(AckFrame(std::span(&id, 1)));
    switch (id) {
    case kMsgIdentify:
        Reply(frame);
        return;
    case kMsgInformation:
        Reply(InformationFrame(kProduct, kSerialBcd, kFirmware));
        return;
    case kMsgRate: {
        // The low seven bits count steps of 300: 0x40 gives 64 * 300 = 19200.
        const uint32_t rate = (frame[4] & 0x7Fu) * 300;
        {
            std::lock_guard lock(StateMutex());
            rates_.push_back(rate);
        }
        // Kept so that closing a transfer can return to this rate.
        commandRate_ = rate;
        SetBaud(rate);
        return;
    }
    case kMsgFileSystem:
        break;
    default:
        return;
    }
    switch (frame[4]) {
    case kSubDelete: {
        const std::string name = NameAt(frame, 6);
        if (name == kEraseAllName) {
            for (const auto& [n, f] : Files())
                RemoveFile(n);
            if (config_.answerErase)
                Reply(NewFrame(kMsgEraseDone, 10));
        } else {
            RemoveFile(name);
        }
        return;
    }
    case kSubDirectory: {
        const std::string name = NameAt(frame, 5);
        std::string reply;
        // Fetched before StateMutex() is taken; the lock below is there for times_, which
        // EntryOf() reads.
        const auto files = Files();
        {
            std::lock_guard lock(StateMutex());
            for (const auto& [n, f] : files)
                if (name.empty() || name == n)
                    reply += Sealed(DirectoryEntryFrame(EntryOf(n, f)));
        }
        Write(reply);
        return;
    }
    case kSubSummary: {
        MemorySummary s;
        for (const auto& [n, f] : Files()) {
            s.used += static_cast<uint32_t>(f.bytes.size());
            ++s.files;
        }
        s.free = config_.memoryFree;
        Reply(SummaryFrame(s));
        return;
    }
    case kSubPowerOff: {
        std::lock_guard lock(StateMutex());
        poweredOff_ = true;
        changed_.notify_all();
        return;
    }
    case kSubTransfer:
        HandleTransfer(frame);
        return;
    default:
        return;
    }
}

void SimPellion::HandleTransfer(const Frame& frame)
{
    const auto mode = static_cast<Mode>(frame[5]);
    const uint32_t block = bytefield::GetLE<uint32_t>(frame.data() + 6);
    {
        std::lock_guard lock(StateMutex());
        modes_.push_back(frame[5]);
        if (mode == Mode::kBlock)
            requested_.push_back(block);
    }
    switch (mode) {
    case Mode::kOpen: {
        open_ = NameAt(frame, 12);
        const auto file = FindFile(open_);
        openBytes_ = file ? file->bytes : std::string();
        const auto s = config_.blockSize;
        // Rounds up: 450 bytes at 200 give 649 / 200 = 3. A missing or empty file gives 0 blocks,
        // so starting it streams nothing.
        const auto blocks = static_cast<uint32_t>((openBytes_.size() + s - 1) / s);
        Reply(TransferInfoFrame({blocks, config_.blockSize}));
        // The new rate is applied after the reply above is written, so the sender hears the block
        // count at the old rate.
        const uint32_t rate = bytefield::GetLE<uint32_t>(frame.data() + 20);
        if (rate != 0 && config_.options.baud != 0)  // a receiver that hears at any rate keeps doing so
            SetBaud(rate);
        return;
    }
    case Mode::kStart: {
        const auto s = config_.blockSize;
        const auto blocks = static_cast<uint32_t>((openBytes_.size() + s - 1) / s);
        std::vector<std::string> all;
        for (uint32_t b = 1; b <= blocks; ++b)
            all.push_back(AsString(Block(b)));
        // A second start replaces what was left of the first stream and begins again at block 1.
        stream_.clear();
        for (const std::string& b : Mangle(std::move(all)))
            stream_.emplace_back(b.begin(), b.end());
        streamAt_ = 0;
        return;
    }
    case Mode::kStop:
        stream_.clear();
        streamAt_ = 0;
        return;
    case Mode::kBlock:
        Reply(Block(block));
        return;
    case Mode::kClose:
        open_.clear();
        SetBaud(commandRate_);
        return;
    default:
        return;
    }
}

std::string ReceiverFile(const std::vector<Frame>& frames, const std::vector<uint8_t>& header, size_t before)
{
    Frame description = NewFrame(kMsgFileSystem, 5 + 160);
    description[4] = kSubDescription;
    std::copy_n(header.begin(), std::min<size_t>(header.size(), 160), description.begin() + 5);
    std::string file(14, '\x55');
    // Runs one step past the last frame so that `before` may equal frames.size(), which puts the
    // description at the end. With three frames and `before` 1 the order is frame 0, description,
    // frames 1 and 2.
    for (size_t i = 0; i <= frames.size(); ++i) {
        if (i == before)
            file += Sealed(description);
        if (i < frames.size())
            file += Sealed(frames[i]);
    }
    return file;
}

}  // namespace nerabell::pellion::testing

namespace nerabell::pellion::testing {

IrdaBridge::IrdaBridge(irda::testing::SimBackend& backend, const std::string& ptyPath)
{
    // Non-blocking, so that Run() can serve both directions in one thread: a read with nothing
    // waiting returns at once.
    fd_ = ::open(ptyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    // The thread keeps a reference to the backend, which must therefore outlive the bridge.
    thread_ = std::thread([this, &backend] { Run(backend); });
}

IrdaBridge::~IrdaBridge()
{
    stop_ = true;
    // Joined before the descriptor is closed, since Run() reads and writes it until it returns.
    thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void IrdaBridge::Run(irda::testing::SimBackend& backend)
{
    std::shared_ptr<irda::testing::SimPeer> peer;
    while (!stop_ && !peer)
        peer = backend.Peer(0, 50);
    while (!stop_ && peer) {
        const std::string in = peer->Take(4096, 10);
        for (size_t done = 0; done < in.size();) {
            // A write may take only part of the data, or nothing when the terminal is full. The
            // rest is tried again until it has gone or the bridge is stopping.
            const ssize_t n = ::write(fd_, in.data() + done, in.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (stop_)
                return;
        }
        char buf[512];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0)
            peer->Send(std::string(buf, static_cast<size_t>(n)));
    }
}

}  // namespace nerabell::pellion::testing

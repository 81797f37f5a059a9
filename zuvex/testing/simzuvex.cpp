/*
 * Plays the receiver's side of an NCMC exchange: a Serve call reads one frame from the line, has
 * ncmc::FrameAt check it, and passes it to Handle, which records, acknowledges and then answers or
 * applies it. Tests steer and inspect the simulator through small accessors that share its state
 * with the serving code under StateMutex. Send takes that mutex too, so Handle copies what it
 * needs under the lock and releases it before sending.
 */
#include "zuvex/testing/simzuvex.h"

#include <cmath>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "indep/ncmc/ncmc.h"
#include "zuvex/messages.h"

namespace zuvex::testing {

namespace {
constexpr int kByteGapMs = 50;
}  // namespace

// Mask, rate and alarm differ from the defaults of Settings (10.00 against 10.49 degrees, 1
// against 15, 2 against 1), so a reset shows in Current().
SimZuvex::Settings SimZuvex::Factory()
{
    Settings s;
    s.maskHundredths = 1000;
    s.rate = 1;
    s.alarm = 2;
    return s;
}

SimZuvex::SimZuvex(uint32_t baud) : SimInstrument(Options{baud, false, {}, {}}) { Start(); }

// Stopping cannot be left to the base destructor: by then this class's members and its Serve
// override are gone.
SimZuvex::~SimZuvex() { Stop(); }

SimZuvex::Settings SimZuvex::Current() const
{
    std::lock_guard lock(StateMutex());
    return settings_;
}

void SimZuvex::Set(const Settings& settings)
{
    std::lock_guard lock(StateMutex());
    settings_ = settings;
}

void SimZuvex::Ignore(uint8_t id)
{
    std::lock_guard lock(StateMutex());
    ignored_.insert(id);
}

bool SimZuvex::CarriedValuesKept() const
{
    std::lock_guard lock(StateMutex());
    return carriedKept_;
}

int SimZuvex::Resets() const
{
    std::lock_guard lock(StateMutex());
    return resets_;
}

std::vector<uint8_t> SimZuvex::FramesHeard() const
{
    std::lock_guard lock(StateMutex());
    return heard_;
}

void SimZuvex::AckAs(uint8_t id, uint8_t named)
{
    std::lock_guard lock(StateMutex());
    ackAs_[id] = named;
}

void SimZuvex::NoiseBeforeFrames(std::string bytes)
{
    std::lock_guard lock(StateMutex());
    noise_ = std::move(bytes);
}

void SimZuvex::Send(uint8_t id, const std::vector<uint8_t>& payload)
{
    std::string noise;
    {
        std::lock_guard lock(StateMutex());
        noise = noise_;
    }
    const std::vector<uint8_t> frame = ncmc::Encode(id, payload);
    Write(noise + std::string(frame.begin(), frame.end()));
}

void SimZuvex::Serve()
{
    // A byte that is not the start byte is dropped, and the next call looks at the one after it.
    const auto start = ReadByte(200);
    if (!start || *start != ncmc::kStart)
        return;
    const auto header = ReadExact(3, kByteGapMs);
    if (!header)
        return;
    std::vector<uint8_t> frame = {ncmc::kStart};
    frame.insert(frame.end(), header->begin(), header->end());
    const auto rest = ReadExact(size_t{frame[3]} + ncmc::kSumSize, kByteGapMs);
    if (!rest)
        return;
    frame.insert(frame.end(), rest->begin(), rest->end());
    // A frame that fails the check is dropped unrecorded and unacknowledged, as if it had not been
    // heard.
    const size_t n = ncmc::FrameAt(frame);
    if (n == 0)
        return;
    frame.resize(n);
    Handle(frame);
}

void SimZuvex::Handle(const std::vector<uint8_t>& frame)
{
    const uint8_t id = frame[1];
    const uint8_t* p = frame.data() + ncmc::kHeaderSize;
    const size_t n = frame[3];
    Settings s;
    uint8_t acked = id;
    {
        std::lock_guard lock(StateMutex());
        heard_.push_back(id);
        if (ignored_.count(id))
            return;
        s = settings_;
        if (const auto as = ackAs_.find(id); as != ackAs_.end())
            acked = as->second;
    }
    // The acknowledgement goes out before the reply or the change, even when no branch below knows
    // the id and length.
    Send(ncmc::kMsgAck, {acked, 0, 0, 0, 0});

    std::vector<uint8_t> reply;
    if (id == 49 && n == 0) {
        reply.assign(40, 0);
        // 10.49 degrees is 1049 = 0x0419, so bytes 19 and 20 become 19 04.
        bytefield::PutLE(&reply[19], s.maskHundredths);
    } else if (id == 45 && n == 0) {
        reply.assign(95, 0);
        std::memcpy(&reply[0], s.software.data(), std::min<size_t>(s.software.size(), 14));
        std::memcpy(&reply[32], s.boot.data(), std::min<size_t>(s.boot.size(), 14));
    } else if (id == 70 && n == 1 && p[0] == 3) {
        reply.assign(32, 0);
        reply[0] = 3;
        bytefield::PutLE(&reply[18], s.rate);
        bytefield::PutLE(&reply[20], s.at20);
        reply[24] = s.at24;
        reply[25] = s.alarm;
        reply[26] = s.at26;
        reply[27] = s.at27;
        reply[28] = s.at28;
    }
    if (!reply.empty()) {
        Send(id, reply);
        return;
    }

    std::lock_guard lock(StateMutex());
    if (id == 81 && n == 12) {
        // The mask arrives in radians as a float: 0.0872665 gives about 5.0000 degrees, and
        // rounding makes that exactly 500.
        const double degrees = bytefield::GetLE<float>(p) * 180.0 / (4.0 * std::atan(1.0));
        settings_.maskHundredths = static_cast<uint16_t>(std::lround(degrees * 100));
    } else if (id == 70 && n == 18 && p[0] == 4) {
        settings_.rate = bytefield::GetLE<uint16_t>(p + 1);
        settings_.alarm = p[12];
        // One mismatch keeps the flag false from then on. Status offsets 20, 24, 26, 27 and 28
        // come back at 3, 11, 13, 14 and 15.
        carriedKept_ = carriedKept_ && bytefield::GetLE<int16_t>(p + 3) == s.at20 && p[11] == s.at24 &&
                       p[13] == s.at26 && p[14] == s.at27 && p[15] == s.at28;
    } else if (id == 70 && n == 8 && p[0] == 5 && std::memcmp(p + 1, kResetGuard, 5) == 0) {
        // Carried values and version texts stay as they were set.
        const Settings factory = Factory();
        settings_.maskHundredths = factory.maskHundredths;
        settings_.rate = factory.rate;
        settings_.alarm = factory.alarm;
        ++resets_;
    }
}

}  // namespace zuvex::testing

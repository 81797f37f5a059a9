/*
 * Turns status bits into messages when they change. Each reporter is a small state machine fed one
 * bit per log, and its state picks the text, so a first occurrence can read differently from a
 * repeat. The bank sets up its reporters in the constructor, mostly from a table, then deals the
 * bits of each status word out to them. Reporters remember the previous bit, so the same bank must
 * be kept from log to log and see the words in order.
 */
#include "classlib/log/oem4hdr/nbitsequence.h"

#include "classlib/log/nformat.h"

void NBitSequence::Reset()
{
    // -1 means no bit seen yet: the next Update takes its bit as a first sighting, not as a
    // change.
    state_ = -1;
    previousBit_ = 0;
    pending_ = 0;
    kind_ = kNone;
    for (int i = 0; i < 3; ++i)
        text_[i].severity = 0;
}

// Leaves the state alone, so texts swapped in mid-run carry on from the current state; a fresh
// start needs Reset first.
void NBitSequence::Setup(int s1, const char* t1, int s2, const char* t2)
{
    text_[0] = {s1, t1};
    text_[1] = {s2, t2};
    kind_ = kTwoTexts;
}

void NBitSequence::Setup(int s1, const char* t1, int s2, const char* t2, int s3, const char* t3)
{
    text_[0] = {s1, t1};
    text_[1] = {s2, t2};
    text_[2] = {s3, t3};
    kind_ = kThreeTexts;
}

void NBitSequence::Setup(int s1, const char* t1, int s2, const char* t2, int s3, const char* t3,
                         int s4, const char* t4)
{
    text_[0] = {s1, t1};
    text_[1] = {s2, t2};
    text_[2] = {s3, t3};
    text_[3] = {s4, t4};
    kind_ = kFourTexts;
}

void NBitSequence::Update(nDataMsg& msg, int bit)
{
    // States: 1 set at first, 2 clear, 3 set again, 4 clear again, after which 3 and 4 alternate.
    // A first 0 enters state 2 silently, so bits 0, 1, 0, 1 give states 2, 3, 4, 3 and three
    // messages.
    if (state_ == -1) {
        state_ = bit ? 1 : 2;
        pending_ = bit ? 1 : 0;
    } else if (bit != previousBit_) {
        state_ = state_ == 4 ? 3 : state_ + 1;
        pending_ = 1;
    }
    if (pending_) {
        // Stays -1 for a reporter with no texts, which still steps its state but adds no message.
        int index = -1;
        switch (kind_) {
        case kTwoTexts:
            index = (state_ == 1 || state_ == 3) ? 0 : 1;
            break;
        case kThreeTexts:
            // States 2 and 4 share the middle text; only a repeated set bit gets the third.
            index = state_ == 1 ? 0 : state_ == 3 ? 2 : 1;
            break;
        case kFourTexts:
            index = state_ - 1;
            break;
        default:
            break;
        }
        if (index >= 0)
            msg.Add(text_[index].severity, nFormat("field %d %s indicates %s", 1,
                                                   "Header: receiver status",
                                                   text_[index].text));
        pending_ = 0;
    }
    previousBit_ = bit;
}

namespace {

struct TwoTexts {
    int setSeverity;
    const char* set;
    int clearSeverity;
    const char* clear;
};

// Reporters 0-17, 19-22 and 24-30; 18 and 23 have more texts.
constexpr TwoTexts kTable[NSelfTstOem4::kReporters] = {
    {3, "an error", 1, "no error"},
    {3, "temperature out of spec", 1, "temperature okay"},
    {3, "voltage warning", 1, "voltage okay"},
    {1, "antenna not powered", 1, "antenna powered"},
    {3, "low noise amplifier failed", 1, "low noise amplifier okay"},
    {3, "antenna open", 1, "antenna not open"},
    {2, "antenna shorted", 1, "antenna not shorted"},
    {3, "CPU overload", 1, "CPU okay"},
    {3, "COM 1 overflow", 1, "COM 1 not overflowing"},
    {3, "COM 2 overflow", 1, "COM 2 not overflowing"},
    {3, "COM 3 overflow", 1, "COM 3 not overflowing"},
    {3, "USB overflow", 1, "USB not overflowing"},
    {3, "SDLC overflow", 1, "SDLC not overflowing"},
    {3, "IRDA overflow", 1, "IRDA not overflowing"},
    {3, "RF L1 jamming", 1, "no RF L1 jamming"},
    {3, "L1 AGC out of range", 1, "L1 AGC within range"},
    {3, "RF L2 jamming", 1, "no RF L2 jamming"},
    {3, "L2 AGC out of range", 1, "L2 AGC within range"},
    {0, nullptr, 0, nullptr},
    {2, "no position calculated", 1, "position calculated"},
    {1, "position not fixed", 1, "position fixed"},
    {3, "clock steering disabled", 1, "clock steering enabled"},
    {1, "clock model invalid", 1, "clock model valid"},
    {0, nullptr, 0, nullptr},
    {3, "stack warning", 1, "stack warning cleared"},
    {3, "memory warning", 1, "memory warning cleared"},
    {3, "message queue warning", 1, "message warning cleared"},
    {3, "message warning", 1, "message warning cleared"},
    {1, "aux3 bit set", 1, "aux3 bit clear"},
    {1, "aux2 bit set", 1, "aux2 bit clear"},
    {1, "aux1 bit set", 1, "aux1 bit clear"},
};

}  // namespace

NSelfTstOem4::NSelfTstOem4()
{
    for (int i = 0; i < kReporters; ++i) {
        const TwoTexts& t = kTable[i];
        if (t.set)
            reporters_[i].Setup(t.setSeverity, t.set, t.clearSeverity, t.clear);
    }
    // Texts follow states 1 to 4: a bit that starts clear and is then set reports "almanac
    // disappeared", not "no almanac".
    reporters_[18].Setup(1, "no almanac", 1, "an almanac present", 3, "almanac disappeared", 3,
                         "almanac is back");
    reporters_[23].Setup(1, "external oscillator locked", 3, "external oscillator not locked", 3,
                         "external oscillator locked again");
}

void NSelfTstOem4::Update(nDataMsg& msg, unsigned int word)
{
    statusWord_ = word;
    for (int k = 0; k < kReporters; ++k) {
        // Skips bit 28: reporter 28 reads bit 29 and reporter 30 reads bit 31.
        const int bit = k < 28 ? k : k + 1;
        reporters_[k].Update(msg, static_cast<int>((word >> bit) & 1u));
    }
}

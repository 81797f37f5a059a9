#pragma once
// Simulated QNT receivers on the one instrument simulator: QntvxSim answers
// the dot commands in hexadecimal pairs, Qnt2Sim the card frames. Both keep
// their card in the base's file list under the displayed names ("SITE1.QNT"
// for the QNTVX card; "CSITE1.QNT" on the QNT2 card, "RDATA.QN2" in its
// memory) and record every command they heard.

#include <string>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace qntsim {

struct CardState {
    bool present = true;
    bool writeProtected = false;
    bool batteryLow = false;
    bool eprom = false;
    uint16_t sizeCode = 254;
    uint32_t freeBytes = 40000;
};

class QntvxSim final : public serial::testing::SimInstrument {
public:
    explicit QntvxSim(Options options = {});
    ~QntvxSim() override;

    std::vector<std::string> Commands() const;
    CardState Card() const;
    void SetCard(const CardState& card);
    // Data bytes per ".UPLD" reply at most (the receiver's own block).
    void SetBlockLimit(size_t bytes);
    // Answers ".DRDY" with this first byte (1: ready).
    void SetReady(uint8_t value);

private:
    void Serve() override;
    std::string Answer(const std::string& command);

    std::vector<std::string> commands_;
    CardState card_;
    size_t blockLimit_ = 1000;
    uint8_t ready_ = 1;
    std::string openName_;
    size_t openAt_ = 0;
    size_t dirPage_ = 0;
};

class Qnt2Sim final : public serial::testing::SimInstrument {
public:
    explicit Qnt2Sim(Options options = {});
    ~Qnt2Sim() override;

    // The command codes heard, in order.
    std::vector<uint8_t> Codes() const;
    CardState Card() const;
    void SetCard(const CardState& card);
    // Answers the next `count` requests with reply code 21 (refused).
    void RefuseNext(int count);
    // Spoils the sum of the next `count` replies.
    void BadSumNext(int count);

private:
    void Serve() override;
    std::string Answer(uint8_t code, const std::string& data);

    std::vector<uint8_t> codes_;
    CardState card_;
    int refuse_ = 0, badSum_ = 0;
    std::string openName_;
    size_t openAt_ = 0;
    size_t page_ = 0;
};

}  // namespace qntsim

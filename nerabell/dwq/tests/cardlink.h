#pragma once
// Tests that speak to the simulated reader through the port wrapper: the
// reader is mapped to COM7 and a port opened on it at the reader's speed.

#include <memory>
#include <string>

#include "nerabell/dwq/cardbase.h"
#include "nerabell/dwq/testing/simreader.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/tests/simport.h"

namespace dwqtest {

class CardLinkTest : public simdev::testing::SimPortTest {
protected:
    void StartReader(dwqsim::SimReader::Card card, serial::testing::SimInstrument::Options options = {}) {
        if (options.baud == 0)
            options.baud = 9600;
        sim_ = std::make_unique<dwqsim::SimReader>(options, std::move(card));
        MapPort(sim_->PortPath());
        nerabell::ClearCancel();
    }
    // A port on the reader with a short read time-out (the reader answers at once).
    nerabell::port::PortHandle OpenPort(int32_t readTimeoutMs = 3000, int32_t baud = 9600) {
        nerabell::port::PortSettings settings;
        settings.portIndex = kCom - 1;
        settings.baud = baud;
        settings.dataBits = 8;
        settings.parity = nerabell::port::kParityNone;
        settings.stopBits = nerabell::port::kStopOne;
        settings.readTimeout = readTimeoutMs;
        settings.receiveBufferSize = 2048;
        settings.sendBufferSize = 2048;
        port_ = nerabell::port::PortOpen(&settings);
        return port_;
    }
    void TearDown() override {
        if (port_)
            nerabell::port::PortClose(port_);
        port_ = nullptr;
        sim_.reset();
        nerabell::ClearCancel();
        SimPortTest::TearDown();
    }
    // A card with the given files (card name -> bytes).
    dwq::CardBase Card() {
        dwq::CardBase card;
        dwq::CardInit(&card, port_, nullptr);
        return card;
    }

    std::unique_ptr<dwqsim::SimReader> sim_;
    nerabell::port::PortHandle port_ = nullptr;
};

// The records of `texts` as they lie on a card: text, comma, checksum, blank.
inline std::string Records(const std::vector<std::string>& texts) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& t : texts) {
        const uint8_t c = dwq::RecordChecksum(t);
        out += t + "," + hex[c >> 4] + hex[c & 15] + " ";
    }
    return out;
}

}  // namespace dwqtest

#pragma once
// A simulated configuration receiver on the common simulator base: it hears
// NCMC frames at its one speed, acknowledges each, answers the requests for
// its status, configuration and version, and takes new settings and the
// factory reset.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace zuvex::testing {

class SimZuvex final : public serial::testing::SimInstrument {
public:
    struct Settings {
        uint16_t maskHundredths = 1049;
        uint16_t rate = 15;
        uint8_t alarm = 1;
        // Values the configuration carries that a new configuration must keep.
        uint8_t carried[7] = {0x34, 0x12, 0, 0, 0x5A, 0x0B, 0x0C};
        std::string software = "PLN-SW 3.10";
        std::string boot = "PLN-BOOT 1.02";
    };
    // The factory configuration a reset restores.
    static Settings Factory();

    explicit SimZuvex(uint32_t baud);
    ~SimZuvex() override;

    Settings Current() const;
    void Set(const Settings& settings);
    // Frames of this id are heard but never acknowledged or answered.
    void Ignore(uint8_t id);
    // A new configuration whose carried values differ from the status.
    bool CarriedValuesKept() const;
    int Resets() const;
    // The ids of the frames heard whole, in order.
    std::vector<uint8_t> FramesHeard() const;
    // Sends these bytes before every frame it sends (line noise).
    void NoiseBeforeFrames(std::string bytes);

protected:
    void Serve() override;

private:
    void Handle(const std::vector<uint8_t>& frame);
    void Send(uint8_t id, const std::vector<uint8_t>& payload);

    Settings settings_;
    std::set<uint8_t> ignored_;
    std::vector<uint8_t> heard_;
    std::string noise_;
    bool carriedKept_ = true;
    int resets_ = 0;
};

}  // namespace zuvex::testing

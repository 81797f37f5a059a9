#pragma once
// A simulated configuration receiver on the common simulator base: it hears
// NCMC frames at its one speed, acknowledges each, answers the requests for
// its status, configuration and version, and takes new settings and the
// factory reset.

#include <cstdint>
#include <map>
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
        // Values of the configuration status (by offset) that a new
        // configuration must carry unchanged.
        int16_t at20 = 0x1234;
        uint8_t at24 = 0x5A, at26 = 0x0B, at27 = 0x0C, at28 = 0x0D;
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
    // Frames of this id are acknowledged naming `named` instead.
    void AckAs(uint8_t id, uint8_t named);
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
    std::map<uint8_t, uint8_t> ackAs_;
    std::vector<uint8_t> heard_;
    std::string noise_;
    bool carriedKept_ = true;
    int resets_ = 0;
};

}  // namespace zuvex::testing

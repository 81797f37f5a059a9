#pragma once
// What the link tests share: a manual clock that waits for the simulated
// receiver, the message boxes collected, the Bluetooth backend simulated.

#include <memory>
#include <string>
#include <vector>

#include "halvork/link/notice.h"
#include "halvork/link/receiver.h"
#include "platform/bluetooth/testing/simbackend.h"
#include "platform/os/clock.h"
#include "win/apps/dunmoth/quintabe/session/testing/simreceiver.h"

namespace halvork::testing {

struct Boxes {
    Boxes() {
        previous = SetNoticeBox([this](const std::string& text, const std::string& caption, unsigned style) {
            shown.push_back(text);
            captions.push_back(caption);
            styles.push_back(style);
        });
    }
    ~Boxes() { SetNoticeBox(previous); }
    NoticeBox previous;
    std::vector<std::string> shown, captions;
    std::vector<unsigned> styles;
};

// The receiver's address in record order, and as the backend lists it.
inline constexpr uint8_t kAddress[6] = {0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
inline constexpr const char* kAddressText = "00:11:22:33:44:55";

// A simulated receiver of the series on a pty (at `baud`) or a socket pair
// (reached through the simulated Bluetooth backend), and a manual clock
// that lets it settle.
class SimLink {
public:
    explicit SimLink(uint32_t baud, bool socket = false)
        : sim(std::make_unique<simrx::SimReceiver>(simrx::Dialect::IS, baud, socket)) {
        clock.SetSettle([this] { sim->WaitQuiet(); });
        previousClock = os::SetClock(&clock);
        if (socket) {
            backend.Install();
            bluetooth::Device d;
            d.address = *bluetooth::Address::Parse(kAddressText);
            backend.AddDevice(d, [this] { return sim->SocketEnd(); });
        }
    }
    ~SimLink() {
        sim.reset();
        os::SetClock(previousClock);
    }
    std::string Port() const { return sim->PortPath(); }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Monotonic() - start);
    }

    os::ManualClock clock;
    os::Clock* previousClock = nullptr;
    const std::chrono::steady_clock::time_point start = clock.Monotonic();
    transport::WaitContext waits{&clock};
    bluetooth::testing::SimBackend backend;
    std::unique_ptr<simrx::SimReceiver> sim;
};

}  // namespace halvork::testing

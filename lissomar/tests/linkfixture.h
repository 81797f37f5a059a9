#pragma once
// A receiver simulator on a socket pair, a link to it over the byte
// transport and a manual clock that waits for the receiver to settle.

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "lissomar/core/receiverlink.h"
#include "lissomar/testing/simreceiver.h"
#include "platform/os/clock.h"
#include "platform/transport/rfcommtransport.h"

namespace lissomar::testing {

struct SocketLink {
    explicit SocketLink(SimHvReceiver::Setup setup)
        : sim(std::make_unique<SimHvReceiver>([&] {
              setup.socket = true;
              return setup;
          }())),
          fd(sim->SocketEnd()),
          transport(fd),
          waits(&clock),
          link(transport, waits, LinkKind::Bluetooth) {
        // A transfer streams: the clock waits while bytes are coming or the
        // receiver is busy, and moves on only once it has fallen silent.
        clock.SetSettle([this] { sim->WaitQuietOrReadable(fd); });
    }
    ~SocketLink() {
        sim.reset();
        ::close(fd);
    }

    os::ManualClock clock;
    std::unique_ptr<SimHvReceiver> sim;
    int fd;
    transport::RfcommTransport transport;
    transport::WaitContext waits;
    ReceiverLink link;
};

}  // namespace lissomar::testing

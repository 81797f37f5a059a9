#pragma once
// The port of a VMX-family instrument: the settings record's port, speed and
// framing with the hardware handshake.

#include "nerabell/objects/devicefileentry.h"
#include "nerabell/port/portwrapper.h"
#include "platform/transport/transport.h"

namespace nerabell {

// The open port, or null (the wrapper's last error says why). `readWait`
// takes the port's read time-out as the wait for each byte.
port::PortHandle OpenVmxPort(const SerialSettings* settings, transport::Millis* readWait);

}  // namespace nerabell

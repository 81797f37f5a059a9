/*
 * Opens the serial port an instrument is on and tells the caller how long to wait for a byte.
 */
#include "nerabell/vmx/vmxport.h"

namespace nerabell {

port::PortHandle OpenVmxPort(const SerialSettings* settings, transport::Millis* readWait) {
    port::PortSettings record;
    // Settings count ports from 1, the wrapper from 0: port 3 becomes index 2, and missing
    // settings give -1.
    record.portIndex = static_cast<int32_t>(settings ? settings->port : 0) - 1;
    if (settings) {
        record.baud = static_cast<int32_t>(settings->baud);
        record.dataBits = settings->dataBits;
        record.parity = settings->parity;
        record.stopBits = settings->stopBits;
    }
    record.receiveBufferSize = 2048;
    record.sendBufferSize = 2048;
    port::PortHandle port = port::PortIndexValid(record.portIndex) ? port::PortOpen(&record) : nullptr;
    if (!port)
        return nullptr;
    port::PortSetHandshake(port, 1);
    port::PortSettings open;
    // Without a positive time-out from the port the caller's own value stands.
    if (port::PortGetConfig(port, &open) && open.readTimeout > 0)
        *readWait = transport::Millis(open.readTimeout);
    return port;
}

}  // namespace nerabell

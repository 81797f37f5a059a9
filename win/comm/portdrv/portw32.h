#pragma once
// The serial back end's own record (named after the back end the receiver
// programs know; it runs over the serial layer).

#include <memory>

#include "platform/transport/fdtransport.h"

struct Win32PortRecord {
    int receiveSize = 0;
    unsigned transmitSize = 0;
    // The line as last prepared (the device control block).
    long baud = 0;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
    bool outX = false, inX = false;  // XON/XOFF
    bool ctsFlow = false, dsrFlow = false;
    int dtrControl = 1, rtsControl = 1;  // 0 off, 1 on, 2 handshake
    unsigned errors = 0;                 // accumulated CE_ bits
    unsigned short baseAddress = 0;
    std::unique_ptr<transport::SerialTransport> device;
};

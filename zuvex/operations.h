#pragma once
// The receiver operations of the configuration window without its
// windows: each connects, exchanges its frames, writes its progress into
// the status lines and disconnects again.

#include <cstdint>
#include <functional>
#include <string>

#include "zuvex/link.h"

namespace zuvex {

// The window's settings fields.
struct ConfigValues {
    int32_t rate = 10;   // seconds, 0..600
    int32_t mask = 5;    // whole degrees, 0..90
    uint8_t alarm = 2;   // 0 off, 1 low, 2 high
};

// The status box: the link's lines plus emptying it.
class StatusBox : public StatusLines {
public:
    virtual void Clear() = 0;
};

// Text 3004, 3002 or 3003 for the alarm code.
std::string AlarmVolumeText(int code);

class ConfigOperations {
public:
    ConfigOperations(ReceiverLink& link, StatusBox& status) : link_(link), status_(status) {}

    // `show` gets the values read while the link is still open.
    bool DetectCurrent(const std::function<void(const ConfigValues&)>& show);
    // After the inputs were checked.
    bool ApplyNew(const ConfigValues& values);
    bool ResetAll();
    bool ReadVersionInfo();

    bool SendElevationMask(int32_t mask);
    bool SendConfiguration(int32_t rate, uint8_t alarm);

private:
    bool Fail(uint32_t text);
    ReceiverLink& link_;
    StatusBox& status_;
};

}  // namespace zuvex

#pragma once
// The three receiver operations of the configuration manager: send a
// configuration as the receiver's POWERUP group, clear that group, download
// it. Each finds the receiver (serial port or Bluetooth), checks its model
// and, for sending, its firmware's limits, and shows every failure. The
// progress window is a view the engine writes its caption and text to.

#include <filesystem>
#include <string>

#include "halvork/link/receiver.h"

namespace halvork {

class TransmissionView {
public:
    virtual ~TransmissionView() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // Sets the label and repaints at once (the wait blocks the event loop).
    virtual void SetInfoText(const std::string& text) = 0;
    // The hourglass while an operation runs; false restores the cursor from before.
    virtual void SetBusy(bool busy) = 0;
};

inline constexpr int kMaxConfigurationLogs = 20;
// The logs a send counts: the file's, and the base's or the rover's ports'.
int CountedLogs(const ISGroup& group);

class TransmissionEngine {
public:
    TransmissionEngine(TransmissionView& view, transport::WaitContext& waits, std::filesystem::path libraryFolder = {});

    // kind 1: a serial port (`port`); any other: Bluetooth (`address`, record order).
    bool SendConfiguration(uint8_t kind, const std::string& port, const uint8_t address[6], const ISGroup& group);
    bool DownloadConfigurationSerial(const std::string& port, ISGroup* group);
    bool DownloadConfigurationBluetooth(const uint8_t address[6], ISGroup* group);
    bool ClearConfiguration(uint8_t kind, const std::string& port, const uint8_t address[6]);

    bool FindReceiverSerial(const std::string& port, ISReceiver& link);
    bool FindReceiverBluetooth(const uint8_t address[6], ISReceiver& link);
    // Shows the mismatch message and returns false when the receiver's model
    // does not suit the configuration type the library was opened for.
    bool CheckReceiverModel(const ISReceiver& link);

private:
    template <class Steps>
    bool Guarded(const char* title, ISReceiver& link, Steps steps);
    bool Download(bool serial, const std::string& port, const uint8_t address[6], ISGroup* group);

    TransmissionView& view_;
    transport::WaitContext& waits_;
    std::filesystem::path libraryFolder_;
};

}  // namespace halvork

#pragma once
// The link to the receiver: the serial port with its search over the seven
// speeds, or an infrared link to a named device; frames sent with a wait for
// their acknowledgement, replies received, and the two request-and-reply
// exchanges. Progress goes to the window's status lines. One link is open
// at a time, for one user operation.
//
// Frames are found in what arrives by their start byte, header and sum, so
// a stray byte or a stale frame on the line costs one frame, not every
// exchange after it; only an acknowledgement (id 126) naming the message
// counts, and a reply must carry the expected id and length.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/irda/irda.h"
#include "platform/transport/transport.h"
#include "zuvex/messages.h"

namespace zuvex {

// The window's status box as the link writes it.
class StatusLines {
public:
    virtual ~StatusLines() = default;
    // Appends a line; its index.
    virtual int AddLine(const std::string& line) = 0;
    virtual void AppendTo(int index, const std::string& text) = 0;
};

inline constexpr std::array<int32_t, 7> kBaudCycle = {1200, 2400, 9600, 19200, 38400, 57600, 115200};
inline constexpr int32_t kInitialBaud = 19200;
inline constexpr size_t kIrdaNameSize = 22;
inline constexpr char kIrdaService[] = "GPS RECEIVER";

// Statuses of the serial port as the status texts know them.
enum PortStatus : int32_t {
    kPortOk = 0,
    kPortNotFound = -14,
    kPortInUse = -3,
    kPortUnrecognised = -6,
    kPortNoMemory = -5,
    kPortBadBaud = -25,
    kPortFailed = -1,
};

// Reads frames until `accept` takes one (true) or the deadline passes (or
// the link fails). Frames are read by the one NCMC reader and its resync
// rule; a sound frame that is not wanted is dropped whole. Never reads past
// the frame being assembled, so nothing of a following frame is lost; a
// frame under way is finished after the deadline, but no new one is begun.
// `accept` gets the frame's length without its sum, which follows it.
using FrameTest = std::function<bool(const uint8_t* frame, size_t length)>;
bool AwaitFrame(transport::ByteTransport& link, transport::WaitContext& waits, const transport::Deadline& deadline,
                const FrameTest& accept);

// The time limits of the protocol (ms).
inline constexpr int kWriteMs = 500, kSerialAckMs = 1000, kSerialReplyMs = 300, kIrdaWaitMs = 10'000;

class ReceiverLink {
public:
    enum class Mode { Serial, Infrared };

    ReceiverLink(StatusLines& status, transport::WaitContext& waits);
    ~ReceiverLink();
    ReceiverLink(const ReceiverLink&) = delete;
    ReceiverLink& operator=(const ReceiverLink&) = delete;

    // The link state the window keeps.
    int brand = 0;
    Mode mode = Mode::Serial;
    int32_t portIndex = 0;  // COM(portIndex + 1); -1 for infrared
    int32_t currentBaud = kInitialBaud;
    std::string irdaDeviceName;

    // By the mode.
    bool Connect();
    void Disconnect();
    bool Send(const NCMCMessage& message);
    bool Receive(NCMCMessage& message);

    bool ConnectSerial();
    void DisconnectSerial();
    bool ConnectIrDA();
    void DisconnectIrDA();
    irda::IrdaHandle GetIrdaLink();
    void CloseIrdaLink();

    bool CheckPortStatus(bool show);
    // The first rate of a search (the current baud).
    int32_t FindBaudIndex();
    // The next rate of the cycle; false when it has come round.
    bool NextBaudRate(int32_t* rate);

    bool SendMessageSerial(const NCMCMessage& message);
    bool SendMessageIrDA(const NCMCMessage& message);
    bool ReceiveMessageSerial(NCMCMessage& message);
    bool ReceiveMessageIrDA(NCMCMessage& message);

    bool ReadStatusConfig(NCMCMsgStatusConfig& status);
    // The elevation mask in whole degrees.
    bool ReadReceiverStatus(int* maskDegrees);

    bool SerialOpen() const { return port_ != nullptr; }
    // For tests and fuzzing: serial mode over a link of the caller's.
    void OpenOver(std::unique_ptr<transport::ByteTransport> link);
    bool IrdaOpen() const { return link_ != nullptr; }
    // The rates the searches tried, in order (for the status and for tests).
    const std::vector<int32_t>& TriedRates() const { return tried_; }

private:
    void OpenPort(int32_t baud);
    void ClosePort();
    bool SendOver(transport::ByteTransport& link, const NCMCMessage& message, int ackMs);
    bool ReceiveOver(transport::ByteTransport& link, NCMCMessage& message, int waitMs);

    StatusLines& status_;
    transport::WaitContext& waits_;
    std::unique_ptr<transport::ByteTransport> port_;
    bool portMade_ = false;
    int32_t portStatus_ = kPortOk;
    size_t baudPosition_ = 0;
    irda::IrdaHandle link_ = nullptr;
    uint8_t irdaDeviceId_[4] = {};
    std::vector<int32_t> tried_;
};

// Infrared devices in range: 0, or E_FAIL when there are none or the
// search failed.
inline constexpr int32_t kSOk = 0;
inline constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057u);
int32_t ListIrdaDeviceNames(std::vector<std::string>& names);
// The id of the first device whose name equals `name` exactly.
int32_t FindIrdaDeviceId(const std::string& name, uint8_t* id);
bool IrdaDevicePresent();

}  // namespace zuvex

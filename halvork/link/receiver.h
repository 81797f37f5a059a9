#pragma once
// The command link to one receiver of the series: finds it on a serial port
// over a list of speeds or reaches it over Bluetooth, identifies it from its
// VERSION log, sends command lines and takes binary logs from the stream.

#include <array>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "halvork/core/group.h"
#include "halvork/link/comport.h"

namespace halvork {

inline constexpr int kLogAreaSize = 2048;
inline constexpr uint16_t kVersionLogId = 37;
inline constexpr uint32_t kReceiverCardComponent = 1;
inline constexpr uint32_t kProductComponent = 0x3A7A0005;
inline constexpr int kVersionRecordSize = 108;
// The component count and six records.
inline constexpr int kVersionWorkArea = 4 + 6 * kVersionRecordSize;

// The leading decimal number of a version text of at most 16 characters
// ("3.2" -> 3.2, "2.000a" -> 2.0), 0 when it has none; read locale-free.
double VersionNumber(std::string_view text);

// What a VERSION log says the receiver can do.
struct Capabilities {
    uint8_t model = 0;  // 1: the HalvorE DX
    bool glonass = false, rtcmV3 = false, glonassCorrections = false;
    bool operator==(const Capabilities&) const = default;
};
// From a VERSION log's body (at most kVersionWorkArea bytes are looked at),
// given the model the link knew before this reply (kept when the body names
// no product).
Capabilities ReadCapabilities(const uint8_t* body, int bytes, uint8_t modelBefore);
// From a whole VERSION log of `logBytes` bytes: only the body the log holds
// is read, whatever its length field and component count say.
Capabilities CapabilitiesOfLog(const uint8_t* log, int logBytes, uint8_t modelBefore);

// What a receiver's answer to one command said.
enum class Response { Ok, Refused, None };

class ISReceiver {
public:
    explicit ISReceiver(transport::WaitContext& waits, std::filesystem::path libraryFolder = {});
    virtual ~ISReceiver();
    ISReceiver(const ISReceiver&) = delete;
    ISReceiver& operator=(const ISReceiver&) = delete;

    bool ConnectSerial(const std::string& portName);
    bool GetCurrentBaudRateAndPort(const std::string& portName);
    // `address` in record order, as the known-receivers list keeps it.
    bool ConnectBluetooth(const uint8_t address[6]);
    void Disconnect();

    // One command line with its "\r\n", then the 200 ms pause.
    bool SendCommand(std::string_view line);
    // A wide command line, sent as Windows-1252 text; the result is dropped.
    void SendWideCommand(std::u16string_view line);
    bool ReadLog(uint32_t timeoutMs);
    uint16_t GetLogId() const;
    bool ReadVersion();
    static bool FindVersionComponent(const uint8_t* body, int bodyBytes, uint32_t type, int* index);

    // Sends "group del POWERUP" and checks the receiver took it.
    bool DeleteGroup();

    // Makes `group` the receiver's POWERUP group; false when the port is not
    // open, the group has no name, a text cannot be sent, or the receiver
    // refused a line.
    bool SendGroup(const ISGroup& group);
    // The command lines SendGroup sends, each with its "\r\n"; nullopt
    // when a text holds a double quote, a control character or a character
    // outside the receiver's 8-bit set.
    std::optional<std::vector<std::string>> GroupCommands(const ISGroup& group);
    // The parts of the group (queued by GroupCommands).
    bool SendGroupGeneral(const FileLog& file);
    bool SendGroupCom1(const ComPortCorrections& port);
    bool SendGroupCom2(const ComPortCorrections& port);
    bool SendGroupAux(const ComPortCorrections& port);
    bool SendGroupBluetoothPort(const ComPortCorrections& port, const std::string& name);
    bool SendGroupRoverPort(const ComPortRoverSettings& port, const std::string& name);
    bool SendGroupBase(const RTKBaseLog& base);

    // Reads the receiver's POWERUP group into `group` (normally a new one).
    bool DownloadGroup(ISGroup* group);

    // Sends one line and waits for the receiver's "<OK" or "<ERROR".
    Response SendChecked(std::string_view line);

    CComPort& Port() { return port_; }
    const uint8_t* LogArea() const { return log_.data(); }

    int nBaudRate = 0;
    bool bSupportsGlonass = false;
    bool bSupportsRtcmV3 = false;
    bool bSupportsGlonassCorrections = false;
    uint8_t nReceiverModel = 0;

private:
    Response AwaitResponse();
    void Queue(std::string line);
    // A stored text or a catalogue word for a command; one that cannot be
    // sent marks the whole group unsafe.
    void QueueText(std::u16string_view text, std::string* out);
    void QueueWord(std::string word, std::string* out);
    void QueueLogs(const std::vector<Log>& logs);
    void QueueGroupCom(const ComPortSettings& settings, const std::string& name);
    void QueueCorrectionsPort(const ComPortCorrections& port, const std::string& name, bool settings);
    // What has come after a request, until a read brings nothing, each read
    // `pauseMs` after the last; the buffer is emptied.
    std::string CollectReply(int pauseMs);

    CComPort port_;
    std::string portName_;
    std::array<uint8_t, kLogAreaSize> log_{};
    int logBytes_ = 0;
    uint8_t address_[6] = {};
    std::vector<std::string> pending_;
    bool unsafe_ = false;
};

}  // namespace halvork

#pragma once
// The link layer of a Pellion receiver: opening the serial or infrared link
// of the model's settings, frames sent with and without acknowledgement,
// frames read back with the resync rule, the search for the receiver's rate,
// the rate change, identification, and the messages the model and the
// download exchange. Everything runs on the caller's thread; results are
// HRESULTs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "indep/ncmc/ncmc.h"
#include "nerabell/pellion/linkport.h"
#include "nerabell/pellion/messages.h"
#include "platform/com/hresult.h"

namespace nerabell::pellion {

enum class LinkKind : uint8_t { kSerial = 1, kIrda = 2 };

// What the model's settings give the link.
struct LinkSettings {
    uint32_t word = 0x42A10;
    int32_t port = 1;         // COM number, 1-based
    std::string irdaName;     // the chosen infrared device
};

// The link kind and the rate of a settings word; nullopt unless exactly one
// bit of the group is set.
std::optional<LinkKind> LinkKindOf(uint32_t word);
std::optional<uint32_t> ConfiguredRate(uint32_t word);
// Data bits, parity and stop bits of the word for a serial line at `rate`.
std::optional<SerialLine> SerialLineOf(const LinkSettings& settings, uint32_t rate);

// Rates tried, in order, when the receiver's rate is unknown: 69 of them.
std::vector<uint32_t> ProbeRates();

// The rate the command link runs at: never above 19200.
inline uint32_t CommandRate(uint32_t rate) { return rate > 19200 ? 19200 : rate; }

class Link {
public:
    // `onIrdaFailure` runs when a write on the infrared link fails (the model
    // disconnects).
    explicit Link(std::function<void()> onIrdaFailure = {});
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    HRESULT Open(const LinkSettings& settings, uint32_t rate);
    void Close();
    bool IsOpen() const { return port_ != nullptr; }
    // For tests: a link over a port of the test's own.
    void OpenOver(std::unique_ptr<LinkPort> port, LinkKind kind, const LinkSettings& settings);
    LinkKind Kind() const { return kind_; }

    // Each model operation starts without bytes left from the one before.
    void BeginOperation() { reader_.Clear(); }

    HRESULT SetPortRate(uint32_t rate);
    HRESULT Send(const uint8_t* data, size_t length, bool flush);
    // Fills byte 3, sends the frame and then its sum.
    HRESULT SendFrame(const Frame& frame, bool flush);
    // SendFrame with flush, then (serial) the acknowledgement of its id.
    HRESULT SendCommand(const Frame& frame);
    // The frame and its sum sent at each probe rate until acknowledged.
    HRESULT SendFrameProbing(const Frame& frame);
    // Success unless cancelled, acknowledged or not (what follows decides).
    HRESULT ProbeSend(const uint8_t* data, size_t length);

    HRESULT ReadFrame(Frame& frame, size_t limit);
    // Frames are read and dropped until one carries `id`.
    HRESULT ReadMessage(Frame& frame, size_t limit, uint8_t id);
    HRESULT WaitAck(uint8_t id);

    // Moves the receiver's command link to the configured rate (capped at
    // 19200), sent at `sendRate` or (0) probed.
    HRESULT ChangeReceiverRate(uint32_t sendRate);
    HRESULT ConnectSerial(bool identify);
    HRESULT Identify();
    const Identity& LastIdentity() const { return identity_; }

    // Messages.
    HRESULT RequestDirectory(std::string_view name);
    HRESULT ReadDirectoryEntry(DirectoryEntry* entry);
    HRESULT RequestMemorySummary();
    HRESULT ReadMemorySummary(MemorySummary* summary);
    HRESULT SendTransferControl(Mode mode, std::string_view name, bool flush, uint32_t block, uint32_t rate);
    HRESULT SendKeepAlive();
    // The next data message (transfer sub-message) within 2 s.
    HRESULT ReadDataMessage(Frame& frame);
    HRESULT SendDelete(std::string_view name);
    HRESULT ReadEraseReply();
    HRESULT PowerOff();

    const LinkSettings& Settings() const { return settings_; }

private:
    std::unique_ptr<LinkPort> port_;
    LinkKind kind_ = LinkKind::kSerial;
    LinkSettings settings_;
    ncmc::NcmcReader reader_;
    Identity identity_;
    std::function<void()> onIrdaFailure_;
};

}  // namespace nerabell::pellion

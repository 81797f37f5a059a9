/*
 * Talks to a receiver over a serial or infrared port in framed messages. Open or OpenOver supplies
 * the port; on a serial line, ConnectSerial then brings both ends to one rate and identifies the
 * receiver. Requests go out through SendFrame or SendCommand, and replies come back through
 * ReadMessage, which drops frames with other ids, so each request's reply should be read before
 * the next request is sent. The port, its kind, the settings and the reader's buffered bytes are
 * shared by all these steps, and the global cancel flag ends the waiting.
 */
#include "nerabell/pellion/link.h"

#include <bit>

#include "nerabell/core/settingsword.h"
#include "nerabell/objects/cancelflag.h"
#include "platform/os/clock.h"

namespace nerabell::pellion {
namespace {

using std::chrono::milliseconds;
namespace sw = nerabell::settings;

// Each setting is a group of bits of which exactly one may be set. With mask 6, word 2 gives 2,
// while words 0 and 6 give nothing, so a missing or contradictory choice is refused instead of
// guessed.
std::optional<uint32_t> OneBit(uint32_t word, uint32_t mask)
{
    const uint32_t bits = word & mask;
    if (std::popcount(bits) != 1)
        return std::nullopt;
    return bits;
}

// The sentence that wakes a receiver whose identification failed.
constexpr std::string_view kWakeSentence = "$PMCAG,000,6*5E\r\n";

}  // namespace

std::optional<LinkKind> LinkKindOf(uint32_t word)
{
    const auto bit = OneBit(word, sw::kLinkMask);
    if (!bit)
        return std::nullopt;
    return *bit == sw::kLinkSerial ? LinkKind::kSerial : LinkKind::kIrda;
}

std::optional<uint32_t> ConfiguredRate(uint32_t word)
{
    static constexpr std::pair<uint32_t, uint32_t> kRates[] = {
        {sw::kBaud300, 300},     {sw::kBaud1200, 1200},   {sw::kBaud2400, 2400},     {sw::kBaud4800, 4800},
        {sw::kBaud9600, 9600},   {sw::kBaud19200, 19200}, {sw::kBaud38400, 38400},   {sw::kBaud57600, 57600},
        {sw::kBaud115200, 115200}, {sw::kBaud230400, 230400}};
    const auto bit = OneBit(word, sw::kBaudMask);
    if (!bit)
        return std::nullopt;
    for (const auto& [b, rate] : kRates)
        if (b == *bit)
            return rate;
    // Reached when the bit lies in the mask but has no rate in the table.
    return std::nullopt;
}

std::optional<SerialLine> SerialLineOf(const LinkSettings& settings, uint32_t rate)
{
    const auto data = OneBit(settings.word, sw::kDataBitsMask);
    const auto parity = OneBit(settings.word, sw::kParityMask);
    const auto stop = OneBit(settings.word, sw::kStopBitsMask);
    if (!data || !parity || !stop)
        return std::nullopt;
    SerialLine line;
    // Ports count from 1 in the settings and from 0 in the line: port 1 becomes index 0.
    line.portIndex = settings.port - 1;
    line.baud = rate;
    line.dataBits = *data == sw::kDataBits7 ? 7 : 8;
    line.parity = *parity == sw::kParityEven ? port::kParityEven
                  : *parity == sw::kParityOdd ? port::kParityOdd
                                               : port::kParityNone;
    line.stopBits = *stop == sw::kStopBits2 ? port::kStopTwo : port::kStopOne;
    return line;
}

// Five rates to try first, then each multiple of 300 from 19200 down to 300, 64 more, so 19200 and
// 9600 come up twice. The loop stops when `r` reaches 0, before the unsigned value could wrap.
std::vector<uint32_t> ProbeRates()
{
    std::vector<uint32_t> rates = {19200, 9600, 115200, 57600, 38400};
    for (uint32_t r = 19200; r >= 300; r -= 300)
        rates.push_back(r);
    return rates;
}

// The reader fetches bytes through whatever port is open at that moment, and without one its reads
// fail. The callback keeps `this`, so a Link must stay at its address.
Link::Link(std::function<void()> onIrdaFailure)
    : reader_({[this](uint8_t* b) { return port_ && port_->ReadByte(b); }, [] { return CancelSet(); }}),
      onIrdaFailure_(std::move(onIrdaFailure))
{
}

Link::~Link() = default;

HRESULT Link::Open(const LinkSettings& settings, uint32_t rate)
{
    // An open link is kept as it is and the new settings and rate are ignored; call Close first to
    // change them.
    if (port_)
        return S_OK;
    const auto kind = LinkKindOf(settings.word);
    if (!kind)
        return E_FAIL;
    std::unique_ptr<LinkPort> port;
    if (*kind == LinkKind::kSerial) {
        const auto line = SerialLineOf(settings, rate);
        if (!line)
            return E_FAIL;
        port = OpenSerialLink(*line);
    } else {
        port = OpenIrdaLink(settings.irdaName);
    }
    if (!port)
        return E_FAIL;
    OpenOver(std::move(port), *kind, settings);
    return S_OK;
}

void Link::OpenOver(std::unique_ptr<LinkPort> port, LinkKind kind, const LinkSettings& settings)
{
    port_ = std::move(port);
    kind_ = kind;
    settings_ = settings;
    // Bytes buffered from an earlier port must not be taken for the start of a frame on this one.
    reader_.Clear();
}

void Link::Close()
{
    port_.reset();
    reader_.Clear();
}

HRESULT Link::SetPortRate(uint32_t rate)
{
    if (!port_)
        return E_FAIL;
    // Only serial lines have a rate to set; for infrared the call succeeds without doing anything.
    if (kind_ != LinkKind::kSerial)
        return S_OK;
    return port_->SetRate(rate) ? S_OK : E_FAIL;
}

HRESULT Link::Send(const uint8_t* data, size_t length, bool flush)
{
    if (!port_)
        return E_FAIL;
    if (port_->Write(data, length, flush))
        return S_OK;
    if (kind_ == LinkKind::kIrda && onIrdaFailure_)
        onIrdaFailure_();
    return E_FAIL;
}

// Seals a copy, so the caller's frame stays unchanged and can be sent again. The last two bytes
// follow in a write of their own, and the caller's `flush` applies to the first write only.
HRESULT Link::SendFrame(const Frame& frame, bool flush)
{
    Frame sealed = frame;
    if (!ncmc::Seal(sealed))
        return E_INVALIDARG;
    const HRESULT hr = Send(sealed.data(), sealed.size() - 2, flush);
    if (FAILED(hr))
        return hr;
    return Send(sealed.data() + sealed.size() - 2, 2, false);
}

// Byte 1 of a frame is its message id, which the acknowledgement must list. Only serial links wait
// for one; over infrared, success means no more than that the frame was written.
HRESULT Link::SendCommand(const Frame& frame)
{
    const HRESULT hr = SendFrame(frame, true);
    if (FAILED(hr) || kind_ != LinkKind::kSerial)
        return hr;
    return WaitAck(frame[1]);
}

HRESULT Link::SendFrameProbing(const Frame& frame)
{
    Frame sealed = frame;
    if (!ncmc::Seal(sealed))
        return E_INVALIDARG;
    return ProbeSend(sealed.data(), sealed.size());
}

// Sends the same bytes at one rate after another until the receiver acknowledges them, and leaves
// the port at that rate. If no rate brings an answer the result is still S_OK, and only a cancel
// or a bad call fails; callers learn from their next exchange whether the receiver is there.
HRESULT Link::ProbeSend(const uint8_t* data, size_t length)
{
    if (!port_ || length < 2)
        return E_FAIL;
    for (uint32_t rate : ProbeRates()) {
        if (CancelSet())
            return E_FAIL;
        SetPortRate(rate);  // a refused rate leaves the old one; the attempt is made all the same
        // Drops what came in at the previous rate, which would be misread as the answer to this
        // attempt.
        reader_.Clear();
        if (FAILED(Send(data, length, true)))
            continue;
        uint8_t first = 0;
        if (port_->AwaitByte(milliseconds(50), &first) && first == ncmc::kStart && SUCCEEDED(WaitAck(data[1])))
            return S_OK;
    }
    return CancelSet() ? E_FAIL : S_OK;
}

HRESULT Link::ReadFrame(Frame& frame, size_t limit)
{
    if (!port_)
        return E_FAIL;
    return reader_.ReadFrame(frame, limit) == ncmc::NcmcReader::Status::kOk ? S_OK : E_FAIL;
}

// Has no time limit of its own: it ends with the wanted id, a failed read or a cancel.
HRESULT Link::ReadMessage(Frame& frame, size_t limit, uint8_t id)
{
    for (;;) {
        if (CancelSet())
            return E_FAIL;
        const HRESULT hr = ReadFrame(frame, limit);
        if (FAILED(hr))
            return hr;
        if (frame[1] == id)
            return S_OK;
    }
}

// The first acknowledgement decides. If it does not list `id`, the wait fails without looking for
// another.
HRESULT Link::WaitAck(uint8_t id)
{
    Frame frame;
    const HRESULT hr = ReadMessage(frame, kAckLimit, kMsgAck);
    if (FAILED(hr))
        return hr;
    return AckLists(frame, id) ? S_OK : E_FAIL;
}

// A `sendRate` of 0 means that the receiver's present rate is unknown and must be probed; any
// other value is the rate to send the command at. The settings are checked first, so the receiver
// is not switched to a rate this side could not use.
HRESULT Link::ChangeReceiverRate(uint32_t sendRate)
{
    const auto rate = ConfiguredRate(settings_.word);
    if (!rate || !SerialLineOf(settings_, *rate))
        return E_FAIL;
    // The command link never runs above 19200, so that is the rate commanded.
    const auto rateByte = RateByte(CommandRate(*rate));
    if (!rateByte)
        return E_FAIL;
    const Frame frame = RateFrame(*rateByte);
    if (sendRate != 0) {
        SetPortRate(sendRate);
        const HRESULT hr = SendFrame(frame, true);
        if (FAILED(hr))
            return hr;
        // No acknowledgement is awaited on this path, so the pause gives the receiver time before
        // the port changes rate.
        Pause(milliseconds(50));
    } else {
        const HRESULT hr = SendFrameProbing(frame);
        if (FAILED(hr))
            return hr;
    }
    // Must come last, since the command itself has to travel at the old rate.
    return SetPortRate(CommandRate(*rate));
}

// With `identify` false it only opens the port. Otherwise it probes for the receiver, sets the
// rate and identifies it; if that fails, it sends the wake sentence at the probe rates, commands
// the rate again at 9600 without probing, and makes one last attempt.
HRESULT Link::ConnectSerial(bool identify)
{
    HRESULT hr = Open(settings_, 9600);
    if (FAILED(hr) || !identify)
        return hr;
    hr = ChangeReceiverRate(0);
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(Identify()))
        return S_OK;
    hr = ProbeSend(reinterpret_cast<const uint8_t*>(kWakeSentence.data()), kWakeSentence.size());
    if (FAILED(hr))
        return hr;
    hr = ChangeReceiverRate(9600);
    if (FAILED(hr))
        return hr;
    return Identify();
}

HRESULT Link::Identify()
{
    HRESULT hr = SendCommand(IdentifyFrame(kIdentText));
    if (FAILED(hr))
        return hr;
    Frame frame;
    hr = ReadMessage(frame, kIdentifyLimit, kMsgIdentify);
    if (FAILED(hr))
        return hr;
    // The reply must repeat the text in bytes 4 to 11, hence the minimum of 12 bytes, checked
    // before they are read.
    if (frame.size() < 12 || std::string_view(reinterpret_cast<const char*>(frame.data() + 4), 8) != kIdentText)
        return E_FAIL;
    hr = SendCommand(InformationRequest());
    if (FAILED(hr))
        return hr;
    hr = ReadMessage(frame, kInformationLimit, kMsgInformation);
    if (FAILED(hr))
        return hr;
    const auto id = ReadIdentity(frame);
    if (!id)
        return E_FAIL;
    // Set only once both exchanges have succeeded; a failed attempt leaves the earlier identity in
    // place.
    identity_ = *id;
    return S_OK;
}

HRESULT Link::RequestDirectory(std::string_view name) { return SendCommand(DirectoryQuery(name)); }

HRESULT Link::ReadDirectoryEntry(DirectoryEntry* entry)
{
    Frame frame;
    const HRESULT hr = ReadMessage(frame, kDirectoryLimit, kMsgFileSystem);
    if (FAILED(hr))
        return hr;
    // The namespace is needed: inside the class the bare name would find this method, not the free
    // function that decodes the frame.
    const auto e = pellion::ReadDirectoryEntry(frame);
    if (!e)
        return E_FAIL;
    *entry = *e;
    return S_OK;
}

HRESULT Link::RequestMemorySummary() { return SendCommand(SummaryRequest()); }

HRESULT Link::ReadMemorySummary(MemorySummary* summary)
{
    Frame frame;
    const HRESULT hr = ReadMessage(frame, kSummaryLimit, kMsgFileSystem);
    if (FAILED(hr))
        return hr;
    // Directory entries and summaries share one message id, so only decoding shows whether this
    // was a summary; any other content fails.
    const auto s = ReadSummary(frame);
    if (!s)
        return E_FAIL;
    *summary = *s;
    return S_OK;
}

// Does not wait for an acknowledgement, unlike the requests sent through SendCommand.
HRESULT Link::SendTransferControl(Mode mode, std::string_view name, bool flush, uint32_t block, uint32_t rate)
{
    return SendFrame(TransferFrame(mode, name, block, rate), flush);
}

HRESULT Link::SendKeepAlive() { return SendTransferControl(Mode::kKeepAlive, "", false, 1, 0); }

// Skips file-system messages whose byte 4 is not the transfer kind. The two seconds are checked
// only after such a message, so a transfer message that arrives later is still accepted.
HRESULT Link::ReadDataMessage(Frame& frame)
{
    os::Clock& clock = os::CurrentClock();
    const auto start = clock.Monotonic();
    for (;;) {
        const HRESULT hr = ReadMessage(frame, kDataLimit, kMsgFileSystem);
        if (FAILED(hr))
            return hr;
        if (frame.size() > 4 && frame[4] == kSubTransfer)
            return S_OK;
        if (clock.Monotonic() - start >= std::chrono::seconds(2))
            return E_FAIL;
    }
}

HRESULT Link::SendDelete(std::string_view name) { return SendFrame(DeleteFrame(name), true); }

// The arrival of the id is the whole answer; the frame's content is not looked at.
HRESULT Link::ReadEraseReply()
{
    Frame frame;
    return ReadMessage(frame, kEraseReplyLimit, kMsgEraseDone);
}

HRESULT Link::PowerOff()
{
    const HRESULT hr = SendFrame(PowerOffFrame(), true);
    // The pause follows a failed send too, and the result is that of the send.
    Pause(milliseconds(500));
    return hr;
}

}  // namespace nerabell::pellion

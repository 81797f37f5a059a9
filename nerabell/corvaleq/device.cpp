#include "nerabell/corvaleq/device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/cancelwaits.h"
#include "nerabell/objects/instrumentwait.h"
#include "nerabell/objects/texts.h"
#include "nerabell/port/porttransport.h"
#include "platform/com/ptr.h"
#include "platform/os/clock.h"
#include "platform/protocol/linkio.h"

namespace nerabell::corvaleq {

namespace {

constexpr int32_t kFlags = 0xA3A;
constexpr int32_t kFlagsWhileUnsure = 0x30;
constexpr int32_t kCapabilities = 0x1B3FF0;
constexpr auto kSearchLimit = std::chrono::seconds(40);
constexpr auto kMatchLimit = std::chrono::seconds(10);
constexpr int kTries = 3;
constexpr int kProbeDepthLimit = 4;

constexpr int32_t kTextOperationFailed = 255;
constexpr int32_t kTextWarning = 1003;

std::chrono::steady_clock::time_point Now() { return os::CurrentClock().Monotonic(); }

}  // namespace

com::Bstr Text(int32_t id, const std::string& arg) {
    std::string text = LoadText(static_cast<uint32_t>(id));
    if (auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    return com::Bstr::Copy(com::Utf8ToWide(text));
}

const ModelRow CorvaleQDevice::kTavarin61Q = {"CorvaleQDevice", 4520, 4521, 4831, 0, kFlags, true, kCapabilities,
                                              0x82A10};
const ModelRow CorvaleQDevice::kTavarin62 = {"CorvaleQDevice", 4522, 4523, 4834, 0, kFlags, true, kCapabilities,
                                             0x82A10};

CorvaleQDevice::CorvaleQDevice(const ModelRow& row) : row_(row) { WatchCancel(waits_); }

CorvaleQDevice::~CorvaleQDevice() { ClosePort(); }

HRESULT CorvaleQDevice::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    ClosePort();
    connected_ = searching_ = atPowerUpSettings_ = listingIncomplete_ = noFlashDisk_ = false;
    lastReplyPort_ = 0;
    return InitModel(owner, parentPath, row_.nameId, row_.iconId, row_.filterId);
}

HRESULT CorvaleQDevice::Terminate() {
    OldDevices::Terminate();
    return Disconnect();
}

HRESULT CorvaleQDevice::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = listingIncomplete_ || noFlashDisk_ ? kFlagsWhileUnsure : kFlags;
    return S_OK;
}

HRESULT CorvaleQDevice::GetCommCapabilities(int32_t* capabilities) {
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = kCapabilities;
    return S_OK;
}

// --- port ---------------------------------------------------------------

HRESULT CorvaleQDevice::OpenPort() {
    if (port_)
        return S_OK;
    int32_t word = 0;
    GetCommSettings(&word);
    SerialSettings s;
    if (!DecodeSettingsWord(atPowerUpSettings_ ? kDefaultSettingsWord : static_cast<uint32_t>(word), &s))
        return E_FAIL;
    int32_t portNumber = 0;
    GetPort(&portNumber);
    port::PortSettings ps;
    ps.portIndex = portNumber - 1;
    if (ps.portIndex < 0 || !port::PortIndexValid(ps.portIndex))
        return E_FAIL;
    ps.baud = static_cast<int32_t>(s.baud);
    ps.dataBits = s.dataBits;
    ps.parity = s.parity;
    ps.stopBits = s.stopBits == 2 ? port::kStopTwo : port::kStopOne;
    ps.readTimeout = timings_.readTimeoutMs;
    ps.writeTimeout = 5000;
    ps.receiveBufferSize = 2048;
    ps.sendBufferSize = s.baud <= 9600 ? 2048 : 1024;
    port_ = port::PortOpen(&ps);
    if (!port_)
        return E_FAIL;
    port::PortSetHandshake(port_, 0);
    return S_OK;
}

void CorvaleQDevice::ClosePort() {
    if (port_)
        port::PortClose(port_);
    port_ = nullptr;
}

bool CorvaleQDevice::Write(const void* data, size_t n) {
    return port_ && port::PortWrite(port_, static_cast<const uint8_t*>(data), static_cast<int32_t>(n)) ==
                        static_cast<int32_t>(n);
}

bool CorvaleQDevice::ReadByte(uint8_t* byte) {
    if (!port_)
        return false;
    port::PortTransport link(port_);
    size_t got = 0;
    return transport::Read(link, waits_, byte, 1, &got, waits_.After(transport::Millis(timings_.readTimeoutMs))) ==
               transport::Io::Ok &&
           got == 1;
}

// --- link ---------------------------------------------------------------

HRESULT CorvaleQDevice::ReadMessageFromPort(CorvaleQMessage* message) {
    if (!port_)
        return E_FAIL;
    const auto next = [this]() -> std::optional<uint8_t> {
        uint8_t b = 0;
        if (!ReadByte(&b))
            return std::nullopt;
        return b;
    };
    const ReadResult r = ReadMessage(next, message);
    if (r == ReadResult::TooLong)
        SetCancel();  // the link is out of step; the operation ends
    return r == ReadResult::Ok ? S_OK : E_FAIL;
}

HRESULT CorvaleQDevice::ReadReply(const CorvaleQMessage& sent) {
    // Logs still on their way from an earlier request (the rest of a broken
    // dump series) are passed over: only a response answers a command.
    constexpr int kLogsPassedOver = 4096;
    CorvaleQMessage reply;
    for (int logs = 0;; ++logs) {
        if (FAILED(ReadMessageFromPort(&reply)))
            return E_FAIL;
        if ((reply.Type() & kTypeResponse) || logs == kLogsPassedOver)
            break;
    }
    if (std::memcmp(sent.bytes, reply.bytes, 6) == 0 && reply.Type() == kTypeResponse)
        lastReplyPort_ = reply.PortAddress();
    return IsOkResponse(sent, reply) ? S_OK : E_FAIL;
}

HRESULT CorvaleQDevice::Exchange(CorvaleQMessage& message, int depth) {
    for (int tries = 0;; ++tries) {
        if (CancelSet())
            return E_FAIL;
        if (tries == kTries) {
            SetCancel();
            Warn(kTextOperationFailed);
            return E_ABORT;
        }
        if (!connected_)
            if (HRESULT hr = Connect(); FAILED(hr))
                return hr;
        if (HRESULT hr = OpenPort(); FAILED(hr))
            return hr;
        port::PortFlushRx(port_);
        const size_t n = FinishMessage(message);
        HRESULT hr = Write(message.bytes, n) ? ReadReply(message) : E_FAIL;
        if (SUCCEEDED(hr))
            return hr;
        if (searching_)
            return hr;
        // A receiver that answers the probe is alive: the command itself failed.
        if (SUCCEEDED(ProbeReceiver(depth, nullptr)))
            return hr;
        Disconnect();
    }
}

HRESULT CorvaleQDevice::ProbeReceiver(int depth, RxStatus* status) {
    return depth >= kProbeDepthLimit ? S_OK : StatusExchange(depth + 1, status);
}

HRESULT CorvaleQDevice::StatusExchange(int depth, RxStatus* status) {
    CorvaleQMessage m;
    BuildLog(m, kRxStatus);
    if (HRESULT hr = Exchange(m, depth); FAILED(hr))
        return hr;
    CorvaleQMessage log;
    if (FAILED(ReadMessageFromPort(&log)))
        return E_FAIL;
    auto parsed = ParseRxStatus(log);
    if (!parsed)
        return E_FAIL;
    if (status)
        *status = *parsed;
    return S_OK;
}

void CorvaleQDevice::BreakReceiverPort() {
    if (FAILED(OpenPort()))
        return;
    // The pauses end at a Cancel: the search looks at it right after.
    const auto cancelled = [] { return CancelSet(); };
    const int32_t pauses[] = {1500, 250};
    for (int32_t pause : pauses) {
        if (cancelled())
            break;
        port::PortSendBreak(port_, timings_.breakMs, cancelled);
        port::PortWaitMs(port_, static_cast<uint32_t>(pause), cancelled);
    }
    ClosePort();
}

HRESULT CorvaleQDevice::FindReceiver() {
    searching_ = true;
    InstrumentWait shown(*this, std::chrono::duration_cast<std::chrono::seconds>(kSearchLimit));
    SerialSettings powerUp;
    const uint32_t searchBaud = DecodeSettingsWord(kDefaultSettingsWord, &powerUp) ? powerUp.baud : 0;
    ClosePort();
    atPowerUpSettings_ = true;
    HRESULT result = OpenPort();
    RxStatus status;
    if (SUCCEEDED(result)) {
        static constexpr char kUnlog[] = "unlogall thisport\r\n";  // sent with its zero
        Write(kUnlog, sizeof kUnlog);
        const auto t0 = Now();
        for (;;) {
            shown.Trying(searchBaud);
            if (CancelSet()) {
                // The user stopped the search: the window asks nothing more.
                result = E_ABORT;
                break;
            }
            BreakReceiverPort();
            if (Now() - t0 > kSearchLimit || CancelSet()) {
                // Later exchanges of this operation stop at once.
                result = CancelSet() ? E_ABORT : E_FAIL;
                SetCancel();
                break;
            }
            if (SUCCEEDED(ProbeReceiver(0, &status)) && status.auxStatus2 != 0)
                break;
        }
    }
    atPowerUpSettings_ = false;
    if (SUCCEEDED(result) && status.port != kPortUsb)
        result = MatchReceiverPort();
    searching_ = false;
    return result;
}

HRESULT CorvaleQDevice::MatchReceiverPort() {
    int32_t word = 0;
    GetCommSettings(&word);
    SerialSettings s;
    if (!DecodeSettingsWord(static_cast<uint32_t>(word), &s))
        return E_FAIL;
    PortSetting setting{s.baud, s.parity == kSerialParityNone ? 0u : s.parity, s.dataBits, s.stopBits};
    CorvaleQMessage m;
    BuildCom(m, setting);
    const auto deadline = Now() + kMatchLimit;
    while (FAILED(Exchange(m, 0))) {
        ClosePort();
        if (Now() > deadline || CancelSet())
            return E_FAIL;
        if (FAILED(OpenPort()))
            return E_FAIL;
    }
    // The receiver answered at its old speed before it switched: the PC's
    // port follows to the stored settings.
    ClosePort();
    if (FAILED(OpenPort()))
        return E_FAIL;
    return Write("\r", 1) ? S_OK : E_FAIL;
}

HandshakeAnswer ReadHandshakeAnswer(transport::ByteTransport& link, transport::WaitContext& waits,
                                    transport::Millis wait) {
    using transport::Io;
    constexpr size_t kNoiseBound = 4096;
    std::string first, rest;
    Io io = protocol::AwaitMark(link, waits, "\r\n<OK\r\n[", kNoiseBound, wait);
    if (io == Io::Ok)
        io = protocol::ReadCount(link, waits, 1, wait, &first);
    const char* known = nullptr;
    if (io == Io::Ok) {
        known = first[0] == 'C' ? "OM" : first[0] == 'U' ? "SB" : first[0] == 'X' ? "COM" : nullptr;
        if (!known)
            return HandshakeAnswer::UnknownPrompt;
        io = protocol::ReadCount(link, waits, std::strlen(known), wait, &rest);
    }
    if (io == Io::Stopped)
        return HandshakeAnswer::Cancelled;
    if (io != Io::Ok)
        return HandshakeAnswer::Missing;
    return rest == known ? HandshakeAnswer::Ok : HandshakeAnswer::UnknownPrompt;
}

HRESULT CorvaleQDevice::Handshake() {
    port::PortFlushRx(port_);
    static constexpr char kUnlog[] = "unlogall thisport\r";  // sent with its zero
    if (!Write(kUnlog, sizeof kUnlog))
        return E_FAIL;
    port::PortTransport link(port_);
    switch (ReadHandshakeAnswer(link, waits_, transport::Millis(timings_.readTimeoutMs))) {
    case HandshakeAnswer::Ok:
        return S_OK;
    case HandshakeAnswer::Cancelled:
        return E_ABORT;  // the user's cancel, not a failed connection
    default:
        return E_FAIL;
    }
}

HRESULT CorvaleQDevice::Connect() {
    if (connected_)
        return S_OK;
    connected_ = true;
    HRESULT hr = FindReceiver();
    if (SUCCEEDED(hr))
        hr = OpenPort();
    if (SUCCEEDED(hr))
        hr = Handshake();
    if (FAILED(hr)) {
        // The next exchange searches again rather than trusting a dead link.
        Disconnect();
        return hr;
    }
    PrepareFile("");
    return S_OK;
}

HRESULT CorvaleQDevice::Disconnect() {
    connected_ = false;
    ClosePort();
    return S_OK;
}

void CorvaleQDevice::Warn(int32_t id, const std::string& arg) {
    com::Ptr<IPrompt> prompt = com::Ptr<IPrompt>::Share(Prompt());
    if (!prompt)
        return;
    prompt->PushPlace();
    prompt->Clear();
    prompt->SetIcon(prompt::kIconWarning);
    prompt->SetTitle(Text(kTextWarning).Get());
    prompt->AddText(Text(id, arg).Get());
    prompt->Run(prompt::kOk);
    prompt->PopPlace();
}

// --- commands -------------------------------------------------------------

HRESULT CorvaleQDevice::RequestDirectory() {
    CorvaleQMessage m;
    BuildLog(m, kDirEnt);
    return Exchange(m, 0);
}

HRESULT CorvaleQDevice::QueryStatus(RxStatus* status) { return StatusExchange(0, status); }

HRESULT CorvaleQDevice::QueryVersion(std::string* log) {
    CorvaleQMessage m;
    BuildLog(m, kVersion);
    if (HRESULT hr = Exchange(m, 0); FAILED(hr))
        return hr;
    CorvaleQMessage reply;
    if (FAILED(ReadMessageFromPort(&reply)) || reply.Id() != kVersion)
        return E_FAIL;
    if (log)
        log->assign(reinterpret_cast<const char*>(reply.bytes), size_t{reply.HeaderLength()} + reply.Length());
    return S_OK;
}

HRESULT CorvaleQDevice::RequestDump() {
    CorvaleQMessage m;
    BuildLog(m, DumpLog());
    return Exchange(m, 0);
}

HRESULT CorvaleQDevice::SetDumpMode(uint32_t phase) {
    if (row_.variant == 1)
        return S_OK;
    CorvaleQMessage m;
    BuildDumpMode(m, phase);
    return Exchange(m, 300);
}

HRESULT CorvaleQDevice::SelectFile(const char* name) {
    CorvaleQMessage m;
    BuildFileSelect(m, name);
    return Exchange(m, 0);
}

HRESULT CorvaleQDevice::PrepareFile(const char* name) {
    CorvaleQMessage m;
    BuildFilePrepare(m, name);
    return Exchange(m, 0);
}

HRESULT CorvaleQDevice::RenameFile(const char* from, const char* to) {
    CorvaleQMessage m;
    BuildFileRename(m, from, to);
    return Exchange(m, 0);
}

HRESULT CorvaleQDevice::DeleteFile(const char* name) {
    CorvaleQMessage m;
    BuildFileDelete(m, name);
    return Exchange(m, 0);
}

HRESULT CorvaleQDevice::WriteFile(const char* name, const uint8_t* data, uint32_t n) {
    CorvaleQMessage m;
    BuildFileWrite(m, name, data, n);
    return Exchange(m, 0);
}

}  // namespace nerabell::corvaleq

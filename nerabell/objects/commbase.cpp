#include "nerabell/objects/commbase.h"

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/texts.h"

namespace nerabell {

CommBase::CommBase(const SerialSettings* settings) : settings_(settings) {
    waits_.SetIdle([] {
        port::PumpMessages();
        return CancelSet() ? transport::WaitContext::kCancelled : 0;
    });
}

CommBase::~CommBase() { ClosePort(); }

void CommBase::StoreError(const char* text) { errorText_ = text ? text : LoadText(kErrUnknown); }

void CommBase::StoreError(int32_t id) {
    errorText_ = LoadText(static_cast<uint32_t>(id));
    errorId_ = id;
}

int32_t CardCodeTextId(int32_t code) {
    if (code >= 256)
        return code;
    switch (code) {
    case 17:
        return 2001;  // no card
    case 19:
    case 21:
        return 2021;  // write protected
    case 20:
    case 25:
    case 80:
    case 83:
    case 84:
        return 2500 + code;
    default:
        return 2000;
    }
}

void CommBase::StoreErrorCode(int32_t code) { StoreError(CardCodeTextId(code)); }

void CommBase::ClosePort() {
    link_.reset();
    if (port_)
        port::PortClose(port_);
    port_ = nullptr;
}

int32_t CommBase::OpenPort() {
    ClosePort();
    if (!settings_)
        return 0;
    port::PortSettings record;
    record.portIndex = static_cast<int32_t>(settings_->port) - 1;
    record.baud = static_cast<int32_t>(settings_->baud);
    record.dataBits = settings_->dataBits;
    record.parity = settings_->parity;
    record.stopBits = settings_->stopBits;
    record.writeTimeout = kWriteTimeoutMs;
    record.readTimeout = readTimeoutMs_;
    record.receiveBufferSize = 2048;
    record.sendBufferSize = settings_->baud <= 9600 ? 2048 : 1024;
    if (!port::PortIndexValid(record.portIndex)) {
        errorText_ = LoadText(kErrOpenPort);
        return 0;
    }
    port_ = port::PortOpen(&record);
    if (!port_) {
        port::PortSettings back;
        port::PortGetConfig(nullptr, &back);
        errorText_ = LoadText(kErrOpenPort) + " " + std::to_string(back.lastError);
        errorId_ = kErrOpenPort;
        return 0;
    }
    port::PortSetHandshake(port_, 0);
    link_ = std::make_unique<port::PortTransport>(port_);
    return 1;
}

int32_t CommBase::WaitAck() {
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        reply_ = 0;
        if (!port::PortReadByte(port_, &reply_)) {
            reply_ = 0;
            continue;
        }
        switch (reply_) {
            case kEot:
            case kAck:
                return 1;
            case kNak:
                StoreError(kErrCommsData);
                return 0;
            case kCan:
                StoreError(kErrAborted);
                return 0;
            default:
                break;
        }
    }
    StoreError(kErrNoResponse);
    return 0;
}

int32_t CommBase::SendBlock(const uint8_t* data, int32_t length) {
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        if (CancelSet())
            return 0;
        const int32_t queued = port::PortWrite(port_, data, length);
        if (CancelSet())
            return 0;
        if (queued == 0)
            continue;
        WaitAck();
        if (reply_ == kCan)
            return 0;
        if (reply_ == kAck)
            return 1;
    }
    return 0;
}

int32_t CommBase::ReceiveBlock(uint8_t* buffer, int32_t count, const BlockCheck& check) {
    const int32_t got = port::PortRead(port_, buffer, count);
    int32_t result = 0;
    if (got == count && (!check || check(buffer, count))) {
        result = port::PortPutByte(port_, kAck) ? 1 : 0;
    } else {
        // Whatever is left of a damaged or short block goes, so that the
        // block sent again is read from its start.
        port::PortFlushRx(port_);
        port::PortPutByte(port_, kNak);
        StoreError(got == 0 ? kErrReceiveBuffer : kErrCommsData);
    }
    if (CancelSet())
        result = 0;
    return result;
}

void CommBase::SetPrompt(IPrompt* prompt) { prompt_ = com::Ptr<IPrompt>::Share(prompt); }

}  // namespace nerabell

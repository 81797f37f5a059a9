/*
 * Exchanges acknowledged blocks over one serial port and keeps the last failure for the caller to
 * read. OpenPort must succeed first, because it creates the transport that SendBlock, WaitAck and
 * ReceiveBlock work on. Those three start from the rules of BlockRules, change them for their own
 * purpose and turn the outcome of the exchange into 1 or 0. The cancel flag is tested around the
 * block exchanges and not inside their waits.
 */
#include "nerabell/objects/commbase.h"

#include <algorithm>
#include <string>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/cancelwaits.h"
#include "nerabell/objects/texts.h"
#include "platform/protocol/linkio.h"

namespace nerabell {

CommBase::CommBase(const SerialSettings* settings) : settings_(settings) {
    WatchCancel(waits_);
    blockWaits_.SetIdle([] {
        port::PumpMessages();
        return 0;
    });
}

CommBase::~CommBase() { ClosePort(); }

// Only the text changes here; errorId_ keeps whatever number an earlier error left.
void CommBase::StoreError(const char* text) { errorText_ = text ? text : LoadText(kErrUnknown); }

void CommBase::StoreError(int32_t id) {
    errorText_ = LoadText(static_cast<uint32_t>(id));
    errorId_ = id;
}

// For example 80 gives 2580, 21 gives 2021, 18 gives the general 2000, and 3080 passes through
// unchanged.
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

// The transport was built on the port handle, so it goes before the handle is closed. Clearing
// port_ lets OpenPort and the destructor call this again without closing a handle twice.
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
    // The settings count ports from 1 and the wrapper from 0, so port 3 becomes index 2.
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
        // A failed open leaves no handle to ask, so the configuration is read with a null one and
        // its error number is put after the text.
        port::PortGetConfig(nullptr, &back);
        errorText_ = LoadText(kErrOpenPort) + " " + std::to_string(back.lastError);
        errorId_ = kErrOpenPort;
        return 0;
    }
    port::PortSetHandshake(port_, 0);
    link_ = std::make_unique<port::PortTransport>(port_);
    return 1;
}

// One try only, because SendBlock counts its attempts itself in order to report each answer. CAN
// is the stop byte for all three exchanges; the callers append what else they need.
protocol::ExchangeRules CommBase::BlockRules() const {
    protocol::ExchangeRules rules;
    rules.tries = 1;
    rules.replyWait = ReadWait();
    rules.perByte = true;
    rules.answerReads = retryCount_;
    rules.replies.stop = std::string(1, static_cast<char>(kCan));
    return rules;
}

int32_t CommBase::WaitAck() {
    if (!link_) {
        StoreError(kErrNoResponse);
        return 0;
    }
    protocol::ExchangeRules rules = BlockRules();
    // EOT is added to the bytes that count as success, whereas SendBlock adds the same byte to the
    // refusals.
    rules.replies.done += static_cast<char>(kEot);
    switch (protocol::AwaitReply(*link_, blockWaits_, rules, &reply_)) {
        case protocol::Exchange::Done:
            return 1;
        case protocol::Exchange::Refused:
            StoreError(kErrCommsData);
            return 0;
        case protocol::Exchange::Ended:
            StoreError(kErrAborted);
            return 0;
        default:
            StoreError(kErrNoResponse);
            return 0;
    }
}

int32_t CommBase::SendBlock(const uint8_t* data, int32_t length) {
    if (!link_)
        return 0;
    // An EOT acknowledges no block: it is sent again.
    protocol::ExchangeRules rules = BlockRules();
    rules.replies.refused += static_cast<char>(kEot);
    rules.stop = [] { return CancelSet(); };
    const std::string block(reinterpret_cast<const char*>(data), static_cast<size_t>(std::max(length, 0)));
    // The count covers all transmissions: with retryCount_ at 3 the block goes out at most three
    // times. Refused and NoAnswer go round again, the other failures return at once.
    for (int32_t attempt = 0; attempt < retryCount_; ++attempt) {
        // Each answer is reported as it comes: a NAK's text stays after a later ACK.
        switch (protocol::SendBlock(*link_, blockWaits_, block, rules, &reply_)) {
            case protocol::Exchange::Done:
                return 1;
            case protocol::Exchange::Refused:
                // Only a NAK stores a text; after an EOT the block is repeated and the earlier
                // text stays.
                if (reply_ == kNak)
                    StoreError(kErrCommsData);
                break;
            case protocol::Exchange::Ended:
                StoreError(kErrAborted);
                return 0;
            case protocol::Exchange::NoAnswer:
                StoreError(kErrNoResponse);
                break;
            // This outcome comes from the cancel test in rules.stop, and it leaves the error text
            // as it was.
            case protocol::Exchange::Stopped:
                return 0;
            case protocol::Exchange::Failed:
                StoreError(kErrNoResponse);
                return 0;
        }
    }
    return 0;
}

int32_t CommBase::ReceiveBlock(uint8_t* buffer, int32_t count, const BlockCheck& check) {
    if (!link_) {
        StoreError(kErrReceiveBuffer);
        return 0;
    }
    const auto length = static_cast<size_t>(std::max(count, 0));
    protocol::Framer::Rules shape;
    // The length is fixed beforehand, so the framer needs nothing from the bytes to find the end
    // of a block. The check below is captured by reference, which holds because the framer does
    // not outlive this call.
    shape.frameLength = [length](const uint8_t*) { return length; };
    if (check)
        shape.check = [&check](const uint8_t* block, size_t n) { return check(block, static_cast<int32_t>(n)); };
    shape.maxFrame = length;
    protocol::Framer framer(std::move(shape));
    protocol::ExchangeRules rules = BlockRules();
    rules.dropDamaged = true;
    protocol::Framer::Frame block;
    int32_t result = 0;
    switch (protocol::ReceiveBlock(*link_, blockWaits_, framer, rules, &block)) {
        case protocol::Exchange::Done:
            // The buffer is written only for a sound block, so a failed read leaves its old
            // content.
            std::copy(block.begin(), block.end(), buffer);
            result = 1;
            break;
        case protocol::Exchange::NoAnswer:
            StoreError(kErrReceiveBuffer);
            break;
        default:
            StoreError(kErrCommsData);
            break;
    }
    // Tested after the exchange, so a cancelled call can return 0 although the block was answered
    // and copied to the buffer.
    if (CancelSet())
        result = 0;
    return result;
}

void CommBase::SetPrompt(IPrompt* prompt) { prompt_ = com::Ptr<IPrompt>::Share(prompt); }

}  // namespace nerabell

/*
 * Plays the instrument's side of the block protocol. Serve gathers bytes into a whole block,
 * HandleBlock chooses the one-byte answer and runs a new command through Execute, and SendReply
 * sends the result block by block, reading the PC's answers itself. While an upload is open,
 * blocks go to TakeUploadBlock first. State shared with the test thread is guarded by StateMutex,
 * and pacing has a mutex of its own, so a paced wait does not hold up the test's queries.
 */
#include "nerabell/objects/testing/simdevice.h"

#include <charconv>

#include "nerabell/objects/testing/ackframe.h"

namespace simdev {

namespace {

// `text` cut into payloads of a block each.
void Chunk(const std::string& text, std::vector<std::string>* out) {
    // An empty text adds no payload, which matters because an empty block would end the reply
    // early. One byte more than kPayload gives two payloads, the second of one byte.
    for (size_t at = 0; at < text.size(); at += kPayload)
        out->push_back(text.substr(at, kPayload));
}

}  // namespace

namespace {
serial::testing::SimInstrument::Options BaseOptions(const SimDevice::Options& options) {
    serial::testing::SimInstrument::Options base;
    base.relay = options.relay;
    base.relayOptions = options.relayOptions;
    return base;
}
}  // namespace

// Start comes in the body, once the members that Serve uses exist.
SimDevice::SimDevice(Options options) : SimInstrument(BaseOptions(options)) { Start(); }

// Stops the instrument while the members and the Serve override are still there; the base
// destructor would be too late.
SimDevice::~SimDevice() { Stop(); }

// An empty list still counts as a script: it replaces the command table and leaves each block
// unanswered.
void SimDevice::ScriptReplies(std::vector<int> replies) {
    std::lock_guard lock(StateMutex());
    script_ = std::move(replies);
    scriptNext_ = 0;
}

void SimDevice::SendRaw(const std::string& bytes) { Write(bytes); }

void SimDevice::StopAfterBlocks(int blocks) {
    std::lock_guard lock(StateMutex());
    stopAfter_ = blocks;
}

void SimDevice::Pace(bool on) {
    {
        std::lock_guard lock(paceMutex_);
        paced_ = on;
        released_ = false;
    }
    paceWake_.notify_all();
}

void SimDevice::Release() {
    {
        std::lock_guard lock(paceMutex_);
        released_ = true;
    }
    paceWake_.notify_all();
}

// Uses up the banked release. It is a flag and not a count, so two releases before one wait let a
// single write through.
void SimDevice::AwaitTurn() {
    std::unique_lock lock(paceMutex_);
    // Polls for Stop(), which does not know this wait.
    while (paced_ && !released_ && !Stopping())
        paceWake_.wait_for(lock, std::chrono::milliseconds(50));
    released_ = false;
}

size_t SimDevice::BlocksHeard() const {
    std::lock_guard lock(StateMutex());
    return blocks_;
}

std::vector<std::string> SimDevice::Commands() const {
    std::lock_guard lock(StateMutex());
    return commands_;
}

size_t SimDevice::UploadReceived() const {
    std::lock_guard lock(StateMutex());
    return upload_ ? upload_->bytes.size() : 0;
}

// Called with StateMutex held and an upload open. On false the upload is gone, and HandleBlock
// goes on to treat the same block as a command.
bool SimDevice::TakeUploadBlock(const Block& block, int* answer) {
    Upload& up = *upload_;
    const bool data = block.payload.empty() || block.payload[0] == '+';
    if (up.expected == 1 && !data && block.seq == lastCommandSeq_) {
        *answer = kAck;  // the PUT again after a lost ACK
        return true;
    }
    // With block 3 expected, a second block 2 is acknowledged but not appended, so its bytes are
    // not stored twice.
    if (up.expected > 1 && block.seq == static_cast<uint8_t>(up.expected - 1)) {
        *answer = kAck;  // sent again after a lost ACK
        return true;
    }
    if (block.seq != up.expected || !data) {
        upload_.reset();  // the PC gave the upload up: nothing of it is kept
        return false;
    }
    ++up.expected;
    if (!block.payload.empty()) {
        // Position 1 skips the leading "+", which keeps a data payload from ever being empty and
        // so from looking like the end.
        up.bytes.append(block.payload, 1);
        *answer = kAck;
        return true;
    }
    // Compared before the bytes are moved out. The reset below must come last, because `up` refers
    // into upload_.
    const bool whole = up.bytes.size() == up.size;
    if (whole)
        AddFile(up.name, std::move(up.bytes));
    *answer = whole ? kAck : kCan;
    upload_.reset();
    return true;
}

void SimDevice::Serve() {
    // A block cut short by a pause is dropped, so that the next one is read
    // from its start.
    std::optional<uint8_t> byte = ReadByte(pending_.empty() ? 20 : 300);
    if (!byte) {
        pending_.clear();
        return;
    }
    pending_.push_back(static_cast<char>(*byte));
    if (pending_.size() == kBlockSize) {
        std::string block;
        // Emptied before the block is handled, since handling may read further bytes from the
        // line.
        block.swap(pending_);
        HandleBlock(block);
    }
}

void SimDevice::HandleBlock(const std::string& bytes) {
    int answer = -1;
    std::optional<std::string> command;
    const bool silent = Silent();
    {
        std::lock_guard lock(StateMutex());
        // Counts damaged blocks and those left unanswered too.
        ++blocks_;
        if (script_) {
            answer = scriptNext_ < script_->size() ? (*script_)[scriptNext_++] : -1;
        } else if (!silent) {
            std::optional<Block> block = DecodeBlock(bytes);
            if (!block) {
                answer = kNak;
            } else if (upload_ && TakeUploadBlock(*block, &answer)) {
                // a block of the upload
            } else if (block->seq == lastCommandSeq_) {
                answer = kAck;  // a repeat after a lost ACK: not run again
            } else {
                answer = kAck;
                lastCommandSeq_ = block->seq;
                commands_.push_back(block->payload);
                command = block->payload;
            }
        }
    }
    std::optional<std::vector<std::string>> reply;
    // Runs outside the lock, as a PUT takes StateMutex itself, and before the ACK is written, so
    // the upload is open by the time the PC hears it.
    if (command)
        reply = Execute(*command);  // none: answered by the ACK alone

    if (answer >= 0) {
        AwaitTurn();
        Write(std::string(1, static_cast<char>(answer)));
    }
    if (reply)
        if (std::optional<std::string> next = SendReply(*reply))
            HandleBlock(*next);
}

std::optional<std::vector<std::string>> SimDevice::Execute(const std::string& command) {
    std::vector<std::string> reply;
    if (command == "DIR") {
        std::string listing;
        for (const auto& [name, file] : Files())
            listing += name + "\t" + std::to_string(file.bytes.size()) + "\t" + std::to_string(file.attributes) + "\n";
        Chunk(listing, &reply);
    } else if (command.rfind("GET ", 0) == 0) {
        std::optional<File> file = FindFile(command.substr(4));
        if (!file) {
            reply.push_back("ER no such file");
        } else {
            reply.push_back("OK " + std::to_string(file->bytes.size()));
            Chunk(file->bytes, &reply);
        }
    } else if (command.rfind("PUT ", 0) == 0) {
        // Answered by the ACK alone; the file's blocks follow.
        const size_t space = command.rfind(' ');
        size_t size = 0;
        const char* end = command.data() + command.size();
        if (space <= 4 || std::from_chars(command.data() + space + 1, end, size).ptr != end) {
            reply.push_back("ER bad command");
            return reply;
        }
        std::lock_guard lock(StateMutex());
        upload_ = Upload{command.substr(4, space - 4), size, {}, 1};
        return std::nullopt;
    } else {
        reply.push_back("ER unknown command");
    }
    return reply;
}

// Called for each sending, repeats included. After StopAfterBlocks(2) two calls return false and
// count down to 0; the third silences the instrument.
bool SimDevice::CountReplyBlock() {
    {
        std::lock_guard lock(StateMutex());
        if (stopAfter_ > 0) {
            --stopAfter_;
            return false;
        }
        if (stopAfter_ < 0)
            return false;
    }
    FallSilentAfter(0);
    return true;
}

std::optional<std::string> SimDevice::SendReply(const std::vector<std::string>& payloads) {
    std::vector<std::string> all = payloads;
    all.emplace_back();  // the empty block that ends the reply
    std::optional<std::string> interrupted;
    for (size_t i = 0; i < all.size() && !interrupted; ++i) {
        // Numbers start at 1 for each reply: two payloads go out as blocks 1 and 2, and the empty
        // block as 3.
        const std::string block = EncodeBlock(static_cast<uint8_t>(i + 1), all[i]);
        bool acknowledged = false;
        for (int tries = 0; tries < kTries && !acknowledged && !interrupted; ++tries) {
            if (Stopping() || Silent() || CountReplyBlock())
                return std::nullopt;
            AwaitTurn();
            Write(block);
            // A NAK or no answer at all leads to the same block again, until the tries are used
            // up.
            std::optional<uint8_t> answer = ReadByte(static_cast<int>(kAnswerWait.count()));
            if (answer == kAck) {
                acknowledged = true;
            } else if (answer && *answer != kNak) {
                // Out of step: take what the PC sends. A whole new command
                // means it has given this reply up; anything else is noise,
                // and the block goes again.
                std::string heard(1, static_cast<char>(*answer));
                while (heard.size() < kBlockSize)
                    if (std::optional<uint8_t> more = ReadByte(100))
                        heard.push_back(static_cast<char>(*more));
                    else
                        break;
                if (heard.size() == kBlockSize && DecodeBlock(heard))
                    interrupted = heard;
            }
        }
        if (!acknowledged && !interrupted)
            break;  // given up
    }
    std::lock_guard lock(StateMutex());
    // Without this, a new command that happens to carry the previous one's number would be taken
    // for a repeat and only acknowledged.
    lastCommandSeq_ = -1;  // whatever comes next is a new command
    return interrupted;
}

}  // namespace simdev

#include "nerabell/objects/testing/simdevice.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "nerabell/objects/testing/ackframe.h"

namespace simdev {

namespace {

// `text` cut into payloads of a block each.
void Chunk(const std::string& text, std::vector<std::string>* out) {
    for (size_t at = 0; at < text.size(); at += kPayload)
        out->push_back(text.substr(at, kPayload));
}

}  // namespace

SimDevice::SimDevice(Options options) {
    if (options.relay) {
        relay_ = std::make_unique<serial::testing::Relay>(options.relayOptions);
        fd_ = relay_->SlaveB();
    } else {
        pty_ = std::make_unique<serial::testing::PtyPair>();
        fd_ = pty_->Master();
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

SimDevice::~SimDevice() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

const std::string& SimDevice::PortPath() const { return relay_ ? relay_->PathA() : pty_->SlavePath(); }

void SimDevice::AddFile(const std::string& name, const std::string& bytes, uint8_t attributes) {
    std::lock_guard lock(mutex_);
    files_[name] = File{bytes, attributes};
}

void SimDevice::ScriptReplies(std::vector<int> replies) {
    std::lock_guard lock(mutex_);
    script_ = std::move(replies);
    scriptNext_ = 0;
}

void SimDevice::SendRaw(const std::string& bytes) { Write(bytes); }

void SimDevice::StopAfterBlocks(int blocks) {
    std::lock_guard lock(mutex_);
    stopAfter_ = blocks;
}

std::string SimDevice::Heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
}

size_t SimDevice::BlocksHeard() const {
    std::lock_guard lock(mutex_);
    return blocks_;
}

std::vector<std::string> SimDevice::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

bool SimDevice::WaitHeard(size_t bytes, std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return heardChanged_.wait_for(lock, bound, [&] { return heard_.size() >= bytes; });
}

void SimDevice::WaitQuiet() const { gate_.WaitQuiet(fd_); }

bool SimDevice::Stopping() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

std::optional<uint8_t> SimDevice::ReadByte(int waitMs) {
    // In slices, so that a stop is seen while the PC is silent.
    for (int waited = 0; waited < waitMs; waited += 20) {
        if (Stopping())
            return std::nullopt;
        uint8_t byte = 0;
        if (::read(fd_, &byte, 1) == 1) {
            Heard(byte);
            return byte;
        }
        pollfd pfd{fd_, POLLIN, 0};
        gate_.Poll(&pfd, std::min(20, waitMs - waited));
    }
    return std::nullopt;
}

void SimDevice::Heard(uint8_t byte) {
    std::lock_guard lock(mutex_);
    heard_.push_back(static_cast<char>(byte));
    heardChanged_.notify_all();
}

void SimDevice::Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !Stopping()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, 20);
    }
}

void SimDevice::Run() {
    std::string pending;
    while (!Stopping()) {
        // A block cut short by a pause is dropped, so that the next one is
        // read from its start.
        std::optional<uint8_t> byte = ReadByte(pending.empty() ? 20 : 300);
        if (!byte) {
            pending.clear();
            continue;
        }
        pending.push_back(static_cast<char>(*byte));
        if (pending.size() == kBlockSize) {
            HandleBlock(pending);
            pending.clear();
        }
    }
}

void SimDevice::HandleBlock(const std::string& bytes) {
    int answer = -1;
    std::optional<std::vector<std::string>> reply;
    {
        std::lock_guard lock(mutex_);
        ++blocks_;
        if (script_) {
            answer = scriptNext_ < script_->size() ? (*script_)[scriptNext_++] : -1;
        } else if (!silent_) {
            std::optional<Block> block = DecodeBlock(bytes);
            if (!block) {
                answer = kNak;
            } else if (block->seq == lastCommandSeq_) {
                answer = kAck;  // a repeat after a lost ACK: not run again
            } else {
                answer = kAck;
                lastCommandSeq_ = block->seq;
                commands_.push_back(block->payload);
                reply = Execute(block->payload);
            }
        }
    }
    if (answer >= 0)
        Write(std::string(1, static_cast<char>(answer)));
    if (reply)
        if (std::optional<std::string> next = SendReply(*reply))
            HandleBlock(*next);
}

std::vector<std::string> SimDevice::Execute(const std::string& command) {
    std::vector<std::string> reply;
    if (command == "DIR") {
        std::string listing;
        for (const auto& [name, file] : files_)
            listing += name + "\t" + std::to_string(file.bytes.size()) + "\t" + std::to_string(file.attributes) + "\n";
        Chunk(listing, &reply);
    } else if (command.rfind("GET ", 0) == 0) {
        auto it = files_.find(command.substr(4));
        if (it == files_.end()) {
            reply.push_back("ER no such file");
        } else {
            reply.push_back("OK " + std::to_string(it->second.bytes.size()));
            Chunk(it->second.bytes, &reply);
        }
    } else {
        reply.push_back("ER unknown command");
    }
    return reply;
}

bool SimDevice::Silent() {
    std::lock_guard lock(mutex_);
    if (stopAfter_ == 0)
        silent_ = true;
    else if (stopAfter_ > 0)
        --stopAfter_;
    return silent_;
}

std::optional<std::string> SimDevice::SendReply(const std::vector<std::string>& payloads) {
    std::vector<std::string> all = payloads;
    all.emplace_back();  // the empty block that ends the reply
    std::optional<std::string> interrupted;
    for (size_t i = 0; i < all.size() && !interrupted; ++i) {
        const std::string block = EncodeBlock(static_cast<uint8_t>(i + 1), all[i]);
        bool acknowledged = false;
        for (int tries = 0; tries < kTries && !acknowledged && !interrupted; ++tries) {
            if (Stopping() || Silent())
                return std::nullopt;
            Write(block);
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
    std::lock_guard lock(mutex_);
    lastCommandSeq_ = -1;  // whatever comes next is a new command
    return interrupted;
}

}  // namespace simdev

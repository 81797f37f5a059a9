#pragma once
// A simulated Pellion receiver on a pseudo-terminal: it hears at one rate
// only (the PC's rate search must find it), acknowledges every frame, echoes
// the identification, answers the memory summary, the directory, delete and
// erase, and streams a file's blocks (dropped, duplicated and swapped as the
// options' mischief says), sending single blocks on request.
//
// Files are the receiver's bytes under names of at most 8 characters.

#include <atomic>
#include <condition_variable>
#include <set>
#include <string>
#include <thread>

#include "nerabell/pellion/messages.h"
#include "platform/serial/testing/siminstrument.h"

namespace nerabell::pellion::testing {

class SimPellion final : public serial::testing::SimInstrument {
public:
    struct Config {
        Options options;        // options.baud: the rate the receiver hears at first
        uint8_t blockSize = 200;
        uint32_t memoryFree = 1'000'000;
        bool answerErase = true;  // false: the erase never reports done
    };
    explicit SimPellion(Config config);
    ~SimPellion() override;

    // GPS week and seconds of a file's time stamps (both the same).
    void SetFileTime(const std::string& name, uint16_t week, uint32_t seconds);

    // Transfer commands heard (mode numbers in order), blocks asked for singly,
    // whether the receiver was told to power off, rates the link was set to.
    std::vector<int> Modes() const;
    std::vector<uint32_t> Requested() const;
    bool PoweredOff() const;
    std::vector<uint32_t> RateChanges() const;
    // Waits (bounded) until the receiver was told to power off.
    bool AwaitPoweredOff(std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

    // What the receiver answers to its information request.
    static constexpr const char* kProduct = "PLR";
    static constexpr uint32_t kSerialBcd = 0x20071234;
    static constexpr const char* kFirmware = "2A7";

protected:
    void Serve() override;

private:
    std::optional<Frame> ReadFrame(int waitMs);
    void Reply(const Frame& frame);
    void Handle(const Frame& frame);
    void HandleTransfer(const Frame& frame);
    Frame Block(uint32_t number) const;
    DirectoryEntry EntryOf(const std::string& name, const File& file) const;

    Config config_;
    uint32_t commandRate_ = 0;
    std::string open_;          // the file open for transfer
    std::string openBytes_;
    std::vector<Frame> stream_;  // blocks still to stream
    size_t streamAt_ = 0;
    std::map<std::string, std::pair<uint16_t, uint32_t>> times_;
    std::vector<int> modes_;
    std::vector<uint32_t> requested_;
    std::vector<uint32_t> rates_;
    bool poweredOff_ = false;
    mutable std::condition_variable_any changed_;
};

// A receiver file for tests: 14 leading bytes, then `frames` with the
// file-description frame (whose payload begins with `header`, the first 78
// bytes of the local file) put after `before` of them.
std::string ReceiverFile(const std::vector<Frame>& frames, const std::vector<uint8_t>& header, size_t before);

}  // namespace nerabell::pellion::testing

namespace irda::testing {
class SimBackend;
}

namespace nerabell::pellion::testing {

// Puts a simulated receiver behind the simulated infrared stack: the first
// connection made to the backend is joined to the receiver's pseudo-terminal
// (the receiver then hears at any rate).
class IrdaBridge {
public:
    IrdaBridge(irda::testing::SimBackend& backend, const std::string& ptyPath);
    ~IrdaBridge();
    IrdaBridge(const IrdaBridge&) = delete;
    IrdaBridge& operator=(const IrdaBridge&) = delete;

private:
    void Run(irda::testing::SimBackend& backend);

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace nerabell::pellion::testing

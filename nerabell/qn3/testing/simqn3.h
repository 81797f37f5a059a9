#pragma once
// A simulated receiver of the QN3 packet protocol: it acknowledges each
// request, answers connect, status and reads (the directory in blocks of
// ten 24-byte records, a file in blocks of 256 bytes, picked by the block
// counter) and deletes by position. Its files are the base's file list,
// named by their 8-character names, numbered by AddQn3File.

#include <cstdint>
#include <map>
#include <string>

#include "platform/serial/testing/siminstrument.h"

namespace nerabell::qn3::testing {

class SimQn3 : public serial::testing::SimInstrument {
public:
    explicit SimQn3(Options options);
    ~SimQn3() override;

    // A file of the receiver's memory under `number`; its listed size is
    // `sizeKb` (its length rounded up to KB unless given).
    void AddQn3File(const std::string& name, uint32_t number, std::string bytes, int32_t sizeKb = -1);
    // The next `count` data replies are refusals (NAK).
    void RefuseReads(int count);
    // Data replies announce this many more bytes than they carry.
    void AnnounceExtra(int extra);
    // Directory blocks carry this many records (10 unless set).
    void SetRecordsPerBlock(int records);
    int Requests() const;

protected:
    void Serve() override;

private:
    struct Entry {
        uint32_t number;
        uint32_t sizeKb;
    };
    void Send(uint8_t type, const std::string& payload);
    std::string DataPayload(bool more, const std::string& data) const;

    std::map<std::string, Entry> entries_;  // by name, guarded by StateMutex
    std::vector<std::string> order_;
    int refuse_ = 0, extra_ = 0, perBlock_ = 10, requests_ = 0;
};

}  // namespace nerabell::qn3::testing

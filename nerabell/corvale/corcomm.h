#pragma once
// The protocol object of the receivers that take text commands: finds the
// receiver's speed (a "version" probe at each rate), switches it to the
// configured one, lists its logging card, downloads a file as the receiver
// dumps it and deletes files by their kind. It uploads nothing.

#include <cstdint>
#include <cstdio>
#include <string>

#include "nerabell/objects/commbase.h"
#include "nerabell/objects/instrumentwait.h"
#include "platform/transport/transport.h"

namespace nerabell::corvale {

// Error texts (string numbers).
inline constexpr int32_t kErrCommunications = 2051;
inline constexpr int32_t kErrFileReadLength = 2082;
inline constexpr int32_t kErrFile = 3005;
inline constexpr int32_t kErrSend = 3051;
inline constexpr int32_t kErrAbortedByUser = 4500;
inline constexpr int32_t kErrNoAnswer = 4507;

class CorComm : public CommBase {
public:
    CorComm(const SerialSettings* settings, int32_t iconOffset, int32_t readTimeoutMs = 2000);

    // "UNLOGALL".
    int32_t EndOperation() override;
    // Finds the receiver's speed and brings it to the configured one.
    int32_t PrepareLink() override;
    int32_t SendFiles(const LocalFileRecord* list) override;
    int32_t SendFile(const char* path) override;
    int32_t ReceiveFile(DeviceFileEntry* entry) override;
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress* progress) override;
    int32_t GetDirectory(DeviceFileEntry** list) override;
    // Deletes by the name's kind; a kind the receiver cannot delete is left
    // alone and the result is 0.
    int32_t DeleteFile(const char* name);

    bool NoCard() const { return noCard_; }
    bool ListingIncomplete() const { return listingIncomplete_; }
    int PortDigit() const { return portDigit_; }
    // The speed the receiver answered at in the last search.
    uint32_t FoundBaud() const { return foundBaud_; }

private:
    int32_t SendCommand(const std::string& text);
    // A line up to CR LF, without them; `max` bytes at most.
    int32_t ReadLine(std::string* line, size_t max);
    int32_t ReadCheckedLine(std::string* line, size_t max);
    // `n` bytes, written to `out` when given; the first `keep` of them also
    // go to `into` when given.
    int32_t ReadBlock(std::string* into, FILE* out, uint32_t n, IProgress* progress, size_t keep = SIZE_MAX);
    // `silenceAnswers`: a prompt that never comes (the receiver has answered
    // already) is a success that leaves the port digit as it was.
    int32_t ReadPrompt(bool silenceAnswers = false);
    int32_t SetPortBaud(uint32_t rate);
    int32_t ProbeBaud(uint32_t rate);
    int32_t FindBaud(uint32_t* rate, InstrumentWait* shown = nullptr);
    // Drops what the port holds; gives up when the line never falls quiet.
    void Drain();
    int32_t ResetReceiver();
    int32_t ListFiles(DeviceFileEntry** list);
    // The file the receiver dumps after its prompt, onto the entry's path.
    int32_t ReceiveDump(const DeviceFileEntry& entry, IProgress* progress);

    int portDigit_ = 1;
    bool receiving_ = false;
    bool noCard_ = false;
    bool listingIncomplete_ = false;
    int32_t iconOffset_;
    uint32_t foundBaud_ = 0;
};

}  // namespace nerabell::corvale

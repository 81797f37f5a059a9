#pragma once
// The receiver-output scanner: finds, checks and classifies the next or the
// previous complete message of a receiver data file.
//
// Framing: OEM3-style "$" lines (XOR checksum) and binary logs (AA 44 11),
// OEM4-style "#" lines (CRC-32) and binary logs (AA 44 12), NMEA sentences,
// and the replies, prompts and mode switches a receiver prints while it is
// commanded. A candidate that fails a test costs one byte, so the scanner
// resynchronises on the next byte that can start a message; every length read
// from the input is checked against the bytes present.

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

#include "classlib/io/ncfile.h"
#include "classlib/log/nlogcodes.h"
#include "classlib/log/nserdat.h"

class NOutUnknown {
public:
    static constexpr int kMaxMessage = 8192;
    static constexpr int kMaxLine = 8191;
    static constexpr int kBlock = 8192;
    // Bytes a forward scan asks the file for at a time.
    static constexpr int kForwardRead = 128 * 1024;
    static_assert(nSerDat::kSize - kForwardRead >= 2 * kMaxMessage);

    NOutUnknown();
    NOutUnknown(const NOutUnknown&) = delete;
    NOutUnknown& operator=(const NOutUnknown&) = delete;

    // Forgets everything buffered; call it after moving the file position.
    void Reset();

    int GetLogCode() const { return code_; }
    // The framed message from its first byte: an ASCII line with its line feed
    // and a NUL after it, or a binary message with its checksum or CRC.
    const unsigned char* GetMessage() const { return message_; }
    int GetMessageLength() const { return messageLength_; }
    int GetMessageClass() const { return class_; }
    // Stream offset of the current message's first byte.
    int64_t GetMessageOffset() const { return raw_.BaseOffset() + raw_.Mark(); }
    const nSerDat& RawBuffer() const { return raw_; }
    // Candidates that were complete but failed their checksum or CRC.
    int64_t GetChecksumFailures() const { return checksumFailures_; }

    // Stream offsets of the CRC-checked messages found so far in one input,
    // in rising order. Scanners that share them, on the same bytes, take a
    // message found at such an offset without checking it again: every pass
    // of a conversion over the input checks each message once in all.
    class CheckedFrames {
    public:
        // `cursor` is the asking scanner's place in the offsets, kept
        // between its questions.
        bool Holds(int64_t offset, size_t& cursor) const;
        // Offsets below the last one taken are left out.
        void Take(int64_t offset);

    private:
        std::vector<int64_t> offsets_;
    };
    // Kept through Reset; null (the default) checks every message.
    void ShareCheckedFrames(std::shared_ptr<CheckedFrames> frames)
    {
        checked_ = std::move(frames);
        checkedCursor_ = 0;
    }

protected:
    enum ScanState { kFresh = 0, kDelivered = 1, kWaiting = 3 };
    enum LineResult { kLine = 1, kIncomplete = 3, kNotALine = 4 };

    // Frames a line starting at the mark; lineLength counts its bytes (with the
    // line feed when kLine).
    int ReadLine(int& lineLength) const;
    void SkipBytes(int n) { raw_.SeekFromMark(n); }
    // Copies n bytes from the mark into the current message (NUL after them).
    void TakeMessage(int n);

    nSerDat raw_;
    int scanState_ = kFresh;
    int code_ = 0;
    unsigned char message_[kMaxMessage + 1];
    int messageLength_ = 0;
    int class_ = N_MSG_NONE;
    int64_t checksumFailures_ = 0;
    std::shared_ptr<CheckedFrames> checked_;
    size_t checkedCursor_ = 0;
    // Stream offsets of the last run of line bytes ReadLine found (text
    // characters and CR): [textFrom_, textTo_). Forgotten by Reset.
    mutable int64_t textFrom_ = 0;
    mutable int64_t textTo_ = 0;
};

class NOut : public virtual NOutUnknown {
public:
    NOut() = default;

    // 1 when a new message is current; 2 at the end of the file (code 0).
    // Any seekable stream: a file, or bytes in memory.
    int ReadNext(std::istream& file);
    // 1 when the message before the current one is current; 0 at the start.
    int ReadPrevious(std::istream& file);

private:
    enum Outcome { kDeliver, kSkip, kWait };

    // Takes the rest of bytes held in memory into the window without copying
    // them; false for a file (or when the window still holds bytes of its own).
    bool ViewHeldBytes(std::istream& file);
    // 1 framed, 3 more bytes needed. At the end of the input a candidate that
    // needs more bytes is passed over, so bytes after it are still examined.
    int ScanForward(bool atEnd);
    // Frames the candidate at the mark. Backward searches consider only "$",
    // "#" and binary candidates, and a binary one must end by limitEnd.
    Outcome FrameCandidate(bool backward, int64_t limitEnd);
    Outcome FrameBinary(bool backward, int64_t limitEnd);
    Outcome FrameDollar(int lineLength);
    Outcome FramePrompt();
    Outcome FrameTextReply(unsigned char first);
    Outcome Deliver(int length, int cls, int code);
    // Whether the message at the mark passes its CRC, known already or
    // asked of the test; a forward scan records what passed.
    template <class Test>
    bool CrcPasses(bool forward, Test&& test);

    void ClassifyOem3Ascii();
    void ClassifyOem4Ascii();
    void ClassifyOem3Binary();
    void ClassifyOem4Binary();
};
